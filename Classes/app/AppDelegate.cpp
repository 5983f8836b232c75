#include "Classes/app/AppDelegate.h"

#include <cstdlib>

#include "Classes/effects/EffUtil.h"
#include "Classes/app/GameConfig.h"
#include "Classes/script/LuaManage.h"
#include "Classes/app/Manage.h"
#include "Classes/devtools/GridEditor.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/UI_play.h"
#include "engine/audio/Audio.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Stage.h"
#include "engine/script/ScriptEngine.h"

AppDelegate::AppDelegate(long seed) : m_seed(seed) { srand48(seed); }

AppDelegate::~AppDelegate() {
    lune::Audio::instance().end();
    // The script handlers live in the script engine. The host points at that engine, so it goes with
    // it rather than outliving it.
    LuaManage::purgeShared();
    lune::ScriptEngine::destroyInstance();
}

AppDelegate::DesignChoice AppDelegate::chooseDesignResolution(lune::Size frame) {
    const double w = frame.width, h = frame.height;
    // h / w < 1.48 without the rounding of a division: exactly 1.48 takes the second branch.
    if (h * 100.0 < w * 148.0) return {{640.0f, 960.0f}, lune::FitPolicy::ShowAll};
    return {{640.0f, static_cast<float>(h * 640.0 / w)}, lune::FitPolicy::ExactFit};
}

bool AppDelegate::onLaunchFinished() {
    lune::Stage& stage = lune::Stage::instance();
    const DesignChoice choice = chooseDesignResolution(stage.viewport().frameSize());
    stage.viewport().setDesignResolution(choice.size, choice.policy);
    lune::Loop::instance().setFrameInterval(1.0f / static_cast<float>(gameFrameRate));
    stage.runScene(Manage::scene());
    FightLayer::installAsBattleBuilder();
    UI_play::installInBattle();
    GridEditor::installKey();
    return true;
}

void AppDelegate::onEnteredBackground() {
    lune::Loop::instance().stopAnimation();
    lune::Audio::instance().pauseMusic();
}

void AppDelegate::onWillEnterForeground() {
    lune::Loop::instance().startAnimation();
    lune::Audio::instance().resumeMusic();
    // The graphics context may have been lost while in the background.
    EffUtil::reloadGraySprite();
}

extern "C" void Tamberlune_releaseGame() { Manage::deleteGame(); }
