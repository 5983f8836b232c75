# The build list of the game's library for ndk-build: every source of the library, by name.
# Written by scripts/android_mk.sh; tests/jni/AndroidBuildListTest.cpp checks it against the tree.
# The third-party libraries (LuaJIT, tolua++, jsoncpp, zlib, expat, libpng, FreeType, libcurl,
# nettle) come in as prebuilt modules of the Android toolchain's own tree.
LOCAL_PATH := $(call my-dir)

# The engine layer.
include $(CLEAR_VARS)
LOCAL_MODULE := lune_engine_static
LOCAL_MODULE_FILENAME := liblune_engine
LOCAL_SRC_FILES := \
    ../../engine/armature/Armature.cpp \
    ../../engine/armature/ArmatureAnimation.cpp \
    ../../engine/armature/ArmatureData.cpp \
    ../../engine/armature/ArmatureDataManager.cpp \
    ../../engine/armature/Bone.cpp \
    ../../engine/audio/Audio.cpp \
    ../../engine/core/Array.cpp \
    ../../engine/core/AutoreleasePool.cpp \
    ../../engine/core/Dictionary.cpp \
    ../../engine/core/Geometry.cpp \
    ../../engine/core/JsonText.cpp \
    ../../engine/core/Log.cpp \
    ../../engine/core/LogText.cpp \
    ../../engine/core/NotificationCenter.cpp \
    ../../engine/core/Object.cpp \
    ../../engine/core/String.cpp \
    ../../engine/core/Utf8.cpp \
    ../../engine/core/WholeFile.cpp \
    ../../engine/input/KeyDispatcher.cpp \
    ../../engine/input/Touch.cpp \
    ../../engine/input/TouchDispatcher.cpp \
    ../../engine/input/TouchListener.cpp \
    ../../engine/loop/Action.cpp \
    ../../engine/loop/ActionManager.cpp \
    ../../engine/loop/Actions.cpp \
    ../../engine/loop/Application.cpp \
    ../../engine/loop/Ease.cpp \
    ../../engine/loop/Loop.cpp \
    ../../engine/loop/Scheduler.cpp \
    ../../engine/net/HttpClient.cpp \
    ../../engine/platform/Jni.cpp \
    ../../engine/platform/View.cpp \
    ../../engine/render/BlendFunc.cpp \
    ../../engine/render/Image.cpp \
    ../../engine/render/Renderer.cpp \
    ../../engine/render/ShaderProgram.cpp \
    ../../engine/render/Texture.cpp \
    ../../engine/resources/Animation.cpp \
    ../../engine/resources/AnimationCache.cpp \
    ../../engine/resources/BitmapFont.cpp \
    ../../engine/resources/FileUtils.cpp \
    ../../engine/resources/Font.cpp \
    ../../engine/resources/KeyValueStore.cpp \
    ../../engine/resources/Plist.cpp \
    ../../engine/resources/SpriteFrame.cpp \
    ../../engine/resources/SpriteFrameCache.cpp \
    ../../engine/resources/TextureCache.cpp \
    ../../engine/scene/Animate.cpp \
    ../../engine/scene/BitmapLabel.cpp \
    ../../engine/scene/ClippingNode.cpp \
    ../../engine/scene/ColorLayerDraw.cpp \
    ../../engine/scene/Layer.cpp \
    ../../engine/scene/Menu.cpp \
    ../../engine/scene/MotionStreak.cpp \
    ../../engine/scene/NineSliceSprite.cpp \
    ../../engine/scene/Node.cpp \
    ../../engine/scene/ProgressTimer.cpp \
    ../../engine/scene/RenderTexture.cpp \
    ../../engine/scene/Scene.cpp \
    ../../engine/scene/Sprite.cpp \
    ../../engine/scene/Stage.cpp \
    ../../engine/scene/TextLabel.cpp \
    ../../engine/scene/Viewport.cpp \
    ../../engine/script/Binding.cpp \
    ../../engine/script/EngineBindings.cpp \
    ../../engine/script/ScriptEngine.cpp \
    ../../engine/script/ScriptJson.cpp \
    ../../engine/script/UiBindings.cpp \
    ../../engine/ui/Layout.cpp \
    ../../engine/ui/ScrollView.cpp \
    ../../engine/ui/UILayer.cpp \
    ../../engine/ui/Widget.cpp \
    ../../engine/ui/Widgets.cpp
LOCAL_C_INCLUDES := $(LOCAL_PATH)/../..
LOCAL_EXPORT_C_INCLUDES := $(LOCAL_PATH)/../..
LOCAL_CPPFLAGS := -std=c++20
LOCAL_EXPORT_LDLIBS := -llog -lGLESv2 -lz
include $(BUILD_STATIC_LIBRARY)

# The game: its classes and the entry glue.
include $(CLEAR_VARS)
LOCAL_MODULE := tamberlune
LOCAL_MODULE_FILENAME := libtamberlune
LOCAL_SRC_FILES := \
    main.cpp \
    ../../Classes/app/AppDelegate.cpp \
    ../../Classes/app/BlockLayer.cpp \
    ../../Classes/app/DirectStart.cpp \
    ../../Classes/app/EventClock.cpp \
    ../../Classes/app/GameConfig.cpp \
    ../../Classes/app/InstanceBasic.cpp \
    ../../Classes/app/LayerBase.cpp \
    ../../Classes/app/LayerManage.cpp \
    ../../Classes/app/Manage.cpp \
    ../../Classes/app/ScriptRegistration.cpp \
    ../../Classes/battle/BattleBoard.cpp \
    ../../Classes/battle/EffLayer.cpp \
    ../../Classes/battle/FightLayer.cpp \
    ../../Classes/battle/FightManage.cpp \
    ../../Classes/battle/FightPlayerData.cpp \
    ../../Classes/battle/FightRecord.cpp \
    ../../Classes/battle/FightRunner.cpp \
    ../../Classes/battle/FightSkillStage.cpp \
    ../../Classes/battle/Fight_creatBead.cpp \
    ../../Classes/battle/LevelData.cpp \
    ../../Classes/battle/LineEff.cpp \
    ../../Classes/battle/UI_play.cpp \
    ../../Classes/bindings/LuaActionWrapper.cpp \
    ../../Classes/bindings/LuaBeadAttackBindings.cpp \
    ../../Classes/bindings/LuaClassBindings.cpp \
    ../../Classes/bindings/LuaContentBindings.cpp \
    ../../Classes/bindings/LuaEffectBindings.cpp \
    ../../Classes/bindings/LuaFightBindings.cpp \
    ../../Classes/bindings/LuaGuideBindings.cpp \
    ../../Classes/bindings/LuaModelBindings.cpp \
    ../../Classes/bindings/LuaRegisterFunc.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Battle.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Devtools.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Fight.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Loader.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Models.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Net.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Platform.cpp \
    ../../Classes/bindings/LuaRegisterFunc_Skill.cpp \
    ../../Classes/bindings/LuaSkillBindings.cpp \
    ../../Classes/bindings/LuaWidgetBindings.cpp \
    ../../Classes/combat/Bead.cpp \
    ../../Classes/combat/BeadAttack.cpp \
    ../../Classes/combat/BuffControl.cpp \
    ../../Classes/combat/Fight_skill.cpp \
    ../../Classes/combat/HitPipeline.cpp \
    ../../Classes/combat/RoleHead_fight.cpp \
    ../../Classes/combat/SkillBubbles.cpp \
    ../../Classes/combat/SkillData.cpp \
    ../../Classes/combat/Tips_skill.cpp \
    ../../Classes/combat/TurnProgress.cpp \
    ../../Classes/devtools/AnimViewer.cpp \
    ../../Classes/devtools/GridEditor.cpp \
    ../../Classes/effects/EffBase.cpp \
    ../../Classes/effects/EffFlash.cpp \
    ../../Classes/effects/EffShake.cpp \
    ../../Classes/effects/EffStreak.cpp \
    ../../Classes/effects/EffUtil.cpp \
    ../../Classes/effects/GravityEase.cpp \
    ../../Classes/effects/MyAnimation.cpp \
    ../../Classes/effects/MyArmature.cpp \
    ../../Classes/effects/MyBoneAnimate.cpp \
    ../../Classes/effects/SpriteBase.cpp \
    ../../Classes/guide/GuideData.cpp \
    ../../Classes/guide/GuideManage.cpp \
    ../../Classes/guide/UI_Guide.cpp \
    ../../Classes/guide/UI_talkInfo.cpp \
    ../../Classes/loader/DataPack.cpp \
    ../../Classes/loader/GameVersion.cpp \
    ../../Classes/loader/JournalWriter.cpp \
    ../../Classes/loader/LanManager.cpp \
    ../../Classes/loader/LoaderManager.cpp \
    ../../Classes/loader/LoaderRoad.cpp \
    ../../Classes/loader/MyXmlParser.cpp \
    ../../Classes/loader/UI_Loading.cpp \
    ../../Classes/loader/UpdateSignature.cpp \
    ../../Classes/models/AurinModel.cpp \
    ../../Classes/models/BagModel.cpp \
    ../../Classes/models/BeadModel.cpp \
    ../../Classes/models/BuffModel.cpp \
    ../../Classes/models/EncryptUtil.cpp \
    ../../Classes/models/FriendModel.cpp \
    ../../Classes/models/ModelBase.cpp \
    ../../Classes/models/ModelControl.cpp \
    ../../Classes/models/ModelProBase.cpp \
    ../../Classes/models/PlayerControl.cpp \
    ../../Classes/models/PlayerModel.cpp \
    ../../Classes/models/ProAddValues.cpp \
    ../../Classes/models/PropModel.cpp \
    ../../Classes/models/RoleModel.cpp \
    ../../Classes/models/TransformType.cpp \
    ../../Classes/models/WireCodec.cpp \
    ../../Classes/models/ZipCodec.cpp \
    ../../Classes/net/DesktopPlatform.cpp \
    ../../Classes/net/GameInfo.cpp \
    ../../Classes/net/HttpParsing.cpp \
    ../../Classes/net/JniPlatform.cpp \
    ../../Classes/net/Platform.cpp \
    ../../Classes/net/PlatformTools.cpp \
    ../../Classes/net/Server.cpp \
    ../../Classes/net/ServerStart.cpp \
    ../../Classes/script/EventData.cpp \
    ../../Classes/script/JsonObject.cpp \
    ../../Classes/script/JsonUtil.cpp \
    ../../Classes/script/LuaArray.cpp \
    ../../Classes/script/LuaDictionary.cpp \
    ../../Classes/script/LuaManage.cpp \
    ../../Classes/script/LuaUtil.cpp \
    ../../Classes/script/ScriptCallFormat.cpp \
    ../../Classes/widgets/ButtonModule.cpp \
    ../../Classes/widgets/CustomScrollView.cpp \
    ../../Classes/widgets/HTMLLabelTTF.cpp \
    ../../Classes/widgets/MyButton.cpp \
    ../../Classes/widgets/MyMenuItem.cpp \
    ../../Classes/widgets/MyNode.cpp \
    ../../Classes/widgets/MyRect.cpp \
    ../../Classes/widgets/StarShow.cpp \
    ../../Classes/widgets/TipsBase.cpp \
    ../../Classes/widgets/UILuaButton.cpp \
    ../../Classes/widgets/smallAlert.cpp
LOCAL_C_INCLUDES := $(LOCAL_PATH)/../..
LOCAL_CPPFLAGS := -std=c++20
LOCAL_WHOLE_STATIC_LIBRARIES := lune_engine_static
include $(BUILD_SHARED_LIBRARY)
