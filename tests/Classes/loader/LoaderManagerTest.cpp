// The loader's caches: held sprite sheets through purges, widget trees handed out again or cloned,
// the effect map, armature loading before a battle with its completion events, the role names a
// battle needs, and the script functions that reach them (with their log texts).
#include "tests/Classes/effects/EffectsFixture.h"

#include <functional>

#include "Classes/effects/EffBase.h"
#include "Classes/script/EventData.h"
#include "Classes/app/GameConfig.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/ModelProBase.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Array.h"
#include "engine/loop/Actions.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UILayer.h"

namespace lune::test {
namespace {

// The same string is the file's path below the resources and the key of its cached instances.
constexpr const char* kLayout = "ui/test/UI_Test_1.ExportJson";

// Each test gets a fresh loader and a script journal that records the loading screen calls and
// raised events in one sequence, so that their relative order can be compared as a single text.
// The helpers write small sheets, layouts and armatures into the test's own resources.
class LoaderManagerTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        LoaderManager::setRoleSources({});
        loader = LoaderManager::getInstance();
        // One journal for the scripts' calls and the events they are told of, in order.
        run(R"(
            Journal = {}
            local function note(s) Journal[#Journal + 1] = s end
            function addLoad(b) note("addLoad:" .. tostring(b)) end
            function removeMe(b) note("removeMe:" .. tostring(b)) end
            function respondEvent(name) note(name) end
        )");
    }
    // The worker is waited for first, so that no file is still being loaded while the loader and
    // the engine are taken down. current() is asked instead of the member because a test may
    // already have deleted the loader, and getInstance() would make a new one.
    void TearDown() override {
        ArmatureDataManager::instance().waitForWorker();
        if (LoaderManager* l = LoaderManager::current()) l->deleteMe();
        LoaderManager::setRoleSources({});
        EffectsFixture::TearDown();
    }

    // The entries are joined on the script side and read back through a global. An empty journal
    // gives an empty text.
    std::string journal() {
        run("JournalText = table.concat(Journal, ' ')");
        return globalString("JournalText");
    }
    void clearJournal() { run("Journal = {}"); }

    // "<dir>/<base>.png" and ".plist" with frames "<base>_a.png", "<base>_b.png".
    void writeCommonSheet(const std::string& base) {
        // "ui/common" gives "common". Without a slash, find_last_of returns npos, and adding one
        // wraps to 0, so the whole name is kept.
        const std::string leaf = base.substr(base.find_last_of('/') + 1);
        writeSheet(base, {{leaf + "_a.png", Rgba(255, 0, 0, 255)}, {leaf + "_b.png", Rgba(0, 0, 255, 255)}});
    }
    // Drains the frame's autorelease pool first: new frames are owed to it until the frame ends.
    SpriteFrame* frame(const std::string& name) {
        AutoreleasePool::current().drain();
        SpriteFrameCache& cache = SpriteFrameCache::instance();
        // The cache is asked first, so a name that is not cached comes back as null, which the
        // tests use to see that a frame has gone.
        return cache.hasSpriteFrame(name) ? cache.spriteFrameByName(name) : nullptr;
    }
    // Textures are keyed by full path, so the name is resolved first. A file that cannot be found
    // gives null, just like a picture that is not cached.
    Texture* texture(const std::string& name) {
        const std::string path = FileUtils::instance().fullPathForFilename(name);
        return path.empty() ? nullptr : TextureCache::instance().textureForKey(path);
    }
    // The order matters: the pool is drained so that its pending references do not make a frame
    // look used, and frames go before textures because every frame holds a reference to its
    // picture.
    static void purge() {
        AutoreleasePool::current().drain();
        SpriteFrameCache::instance().removeUnusedSpriteFrames();
        TextureCache::instance().removeUnusedTextures();
    }

    // A panel with a button, and a nested panel holding another button and an image.
    void writeLayout(const std::string& file = kLayout) {
        using B = LayoutBuilder;
        // The titles get "font/other.ttf" so that the loader's change to normalFontName can be
        // seen. One button sits directly below the root and one a level deeper, which lets the
        // tests check that searches, clones and the font change reach nested widgets.
        B root = B::panel("root").size(200, 100);
        root.add(B::button("Button_ok").position(50, 50).title("OK", "font/other.ttf", 20, Rgb::white(), false));
        B inner = B::panel("inner").size(100, 50);
        inner.add(B::button("Button_inner").position(10, 10).title("In", "font/other.ttf", 20, Rgb::white(), false));
        inner.add(B::imageView("img").position(30, 30));
        root.add(inner);
        FileUtils::instance().createDirectory(resources_ + "ui/test");
        // A failed assertion here leaves only this helper; the calling test goes on and fails at
        // its own checks.
        ASSERT_TRUE(root.save(resources_ + file));
    }
    // Null means that there is no dictionary yet or no list for this file. A list that was emptied
    // comes back as a list with a count of 0, and the tests rely on that difference.
    static Array* cachedInstances(const std::string& file) {
        if (!LoaderManager::allUiWidgetDic) return nullptr;
        return dynamic_cast<Array*>(LoaderManager::allUiWidgetDic->objectForKey(file));
    }

    // "armature/<role>.ExportJson" with one bone drawn from the sheet "armature/<role>.plist".
    void writeArmature(const std::string& role) {
        // The frame is named "<role>/body.png", and the bone's display must use exactly that name
        // to find its picture. The sheet is listed by file name alone, as it lies beside the
        // armature file.
        writeSheet("armature/" + role, {{role + "/body.png", Rgba(0, 255, 0, 255)}});
        ArmatureFile file;
        file.sheets = {role + ".plist"};
        ArmatureData a;
        a.name = role;
        a.addBone("body").addDisplay(role + "/body.png");
        a.addMovement("standby", 2, true);
        file.armatures.push_back(a);
        ASSERT_TRUE(writeArmatureFile(resources_ + "armature/" + role + ".ExportJson", file));
    }
    // Steps frames (letting the worker finish first) until done() or the bound.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 120) {
        // Waiting for the worker on each turn keeps the bound independent of how fast files load:
        // only the frames that deliver results are counted.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            ArmatureDataManager::instance().waitForWorker();
            stepFrames(1);
        }
        // The condition is asked once more, so running out of frames returns false and a success
        // on the last frame still returns true.
        return done();
    }

    // A plain pointer that does not own the loader. After deleteMe() a test must clear it or fetch
    // the new instance before using it again.
    LoaderManager* loader = nullptr;
};

// ---- sprite sheets -------------------------------------------------------------------------------

TEST_F(LoaderManagerTest, HeldSheetSurvivesPurgesUntilItsOneRemove) {
    writeCommonSheet("ui/common");
    LoaderManager::addSpriteFrameRes("ui/common.plist", "ui/common.png");
    EXPECT_EQ(LoaderManager::retainResMap["ui/common.plist"], "ui/common.png");
    ASSERT_NE(frame("common_a.png"), nullptr);
    EXPECT_EQ(frame("common_a.png")->refCount(), 2u);  // the cache's and the hold's

    // With two references the frame does not count as unused, so the purge has to leave it, and
    // with it the picture it draws from.
    purge();
    ASSERT_NE(frame("common_a.png"), nullptr) << "a held sheet is kept by purges";
    ASSERT_NE(frame("common_b.png"), nullptr);
    ASSERT_NE(texture("ui/common.png"), nullptr);

    // Holding is not counted: the second add changes nothing, and one remove lets go.
    LoaderManager::addSpriteFrameRes("ui/common.plist", "ui/common.png");
    EXPECT_EQ(frame("common_a.png")->refCount(), 2u);
    LoaderManager::removeSpriteFrameRes("ui/common.plist", "ui/common.png");
    EXPECT_EQ(LoaderManager::retainResMap["ui/common.plist"], "");
    // Two adds and one remove bring the count from 2 to 1. Were holds counted, it would still be 2
    // here and the purge below would keep the sheet.
    EXPECT_EQ(frame("common_a.png")->refCount(), 1u);
    purge();
    EXPECT_EQ(frame("common_a.png"), nullptr);
    EXPECT_EQ(frame("common_b.png"), nullptr);
    EXPECT_EQ(texture("ui/common.png"), nullptr) << "the picture goes with its frames";

    // Removing what is not held does nothing.
    LoaderManager::removeSpriteFrameRes("ui/common.plist", "ui/common.png");
    LoaderManager::removeSpriteFrameRes("ui/never.plist", "ui/never.png");
    // count() is used because indexing the map would itself insert an empty entry for the name.
    EXPECT_EQ(LoaderManager::retainResMap.count("ui/never.plist"), 0u);
}

TEST_F(LoaderManagerTest, UnheldSheetGoesAtThePurge) {
    // This is the counterpart to the held sheets: the frames are cached without the loader, so
    // only the cache refers to them and a purge drops them. Without this behaviour the survival
    // checks in the other tests would prove nothing.
    writeCommonSheet("ui/loose");
    SpriteFrameCache::instance().addSpriteFramesWithFile("ui/loose.plist");
    ASSERT_NE(frame("loose_a.png"), nullptr);
    purge();
    EXPECT_EQ(frame("loose_a.png"), nullptr);
}

TEST_F(LoaderManagerTest, RemoveGivesBackTheFramesItTookEvenWhenTheCacheReplacedThem) {
    writeCommonSheet("ui/common");
    LoaderManager::addSpriteFrameRes("ui/common.plist", "ui/common.png");
    // The frame now has three references: the cache's, the loader's and this one. Replacing it in
    // the cache leaves two, and the loader's remove leaves one.
    Ref<SpriteFrame> held(frame("common_a.png"));
    // Someone puts a frame of their own under that name: the cache now holds a new frame.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(held->texture(), held->rect()), "common_a.png");
    SpriteFrame* fresh = frame("common_a.png");
    ASSERT_NE(fresh, held.get());
    EXPECT_EQ(fresh->refCount(), 1u);

    // The loader must release the frame objects it took and not look them up by name again. A
    // lookup would find the fresh frame and take away the cache's only reference, while the old
    // frame would never be released.
    LoaderManager::removeSpriteFrameRes("ui/common.plist", "ui/common.png");
    EXPECT_EQ(held->refCount(), 1u) << "only this test's reference is left on the frame the hold took";
    ASSERT_EQ(frame("common_a.png"), fresh);
    EXPECT_EQ(fresh->refCount(), 1u) << "the cache's new frame keeps its one reference";
}

TEST_F(LoaderManagerTest, MissingSheetIsRecordedButHoldsNothing) {
    // The record is made although no frames could be loaded, so the matching remove runs on a
    // sheet with nothing to release and must cope with that.
    LoaderManager::addSpriteFrameRes("ui/none.plist", "ui/none.png");
    EXPECT_EQ(LoaderManager::retainResMap["ui/none.plist"], "ui/none.png");
    LoaderManager::removeSpriteFrameRes("ui/none.plist", "ui/none.png");
    EXPECT_EQ(LoaderManager::retainResMap["ui/none.plist"], "");
}

// Loading a sheet that someone already holds keeps the cached frames: the holds stay on the frames
// the cache hands out, and a purge after one hold lets go leaves them cached under the other.
TEST_F(LoaderManagerTest, AddingAHeldSheetAgainKeepsTheCachedFrames) {
    struct Case {
        const char* name;
        std::function<void()> holdForTheRun;
    };
    // These are the two ways a sheet is held for the whole run. retainCommonRes only holds frames
    // that are already cached, so the second case has to load the sheet first.
    const Case cases[] = {
        {"preloaded", [] { LoaderManager::initSpriteFrames("ui/common"); }},
        {"common", [] {
             ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common.plist"));
             LoaderManager::retainCommonRes("ui/common.plist");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCommonSheet("ui/common");
        c.holdForTheRun();
        // The addresses are kept to compare identity. The hold keeps both frames alive, so a later
        // match means the same object and not a new one at a reused address.
        SpriteFrame* a = frame("common_a.png");
        SpriteFrame* b = frame("common_b.png");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);

        LoaderManager::addSpriteFrameRes("ui/common.plist", "ui/common.png");
        EXPECT_EQ(frame("common_a.png"), a) << "the cached frame object stays";
        EXPECT_EQ(frame("common_b.png"), b);
        // This gives up only the hold made by addSpriteFrameRes. The run's hold is separate, so
        // the purge that follows must still find the frames in use.
        LoaderManager::removeSpriteFrameRes("ui/common.plist", "ui/common.png");
        purge();
        EXPECT_EQ(frame("common_a.png"), a) << "still held for the run";
        EXPECT_EQ(frame("common_b.png"), b);
        EXPECT_NE(texture("ui/common.png"), nullptr);
        // Loading the sheet again must not swap the cached frames, or the existing hold would stay
        // on objects the cache no longer hands out.
        LoaderManager::initSpriteFrames("ui/common");  // the preload step again
        EXPECT_EQ(frame("common_a.png"), a);

        // Start the next case from an empty loader and cache.
        loader->deleteMe();
        // The holds ended with the loader, so emptying the frame cache drops the remaining
        // references and the purge can then take the picture. The next case writes the same files,
        // and leftovers would hide whether its own hold works.
        SpriteFrameCache::instance().removeAllSpriteFrames();
        purge();
        loader = LoaderManager::getInstance();
    }
}

// An empty picture name still adds the sheet's frames, with the sheet's own picture, and holds
// them; the picture itself is not held, and the one remove lets the frames go.
TEST_F(LoaderManagerTest, EmptyPictureNameStillAddsTheFrames) {
    writeCommonSheet("ui/common");
    LoaderManager::addSpriteFrameRes("ui/common.plist", "");
    ASSERT_NE(frame("common_a.png"), nullptr);
    ASSERT_NE(frame("common_b.png"), nullptr);
    EXPECT_EQ(frame("common_a.png")->texture(), texture("ui/common.png"));
    // The record looks the same as that of a sheet already let go, so it cannot show whether the
    // frames are held. The purge below does that.
    EXPECT_EQ(LoaderManager::retainResMap["ui/common.plist"], "") << "recorded with its empty picture";
    purge();
    ASSERT_NE(frame("common_a.png"), nullptr) << "the frames are held";
    EXPECT_EQ(texture("ui/common.png")->refCount(), 3u) << "the cache's and the two frames', no hold of its own";

    // The empty picture name is passed again, matching the add. Once the frames are gone nothing
    // but the cache refers to the picture, so the same purge drops it as well.
    LoaderManager::removeSpriteFrameRes("ui/common.plist", "");
    purge();
    EXPECT_EQ(frame("common_a.png"), nullptr);
    EXPECT_EQ(texture("ui/common.png"), nullptr);
}

TEST_F(LoaderManagerTest, RetainCommonResHoldsTheCachedFramesTheListNames) {
    writeCommonSheet("ui/common");
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("ui/common.plist"));
    cache.removeSpriteFrameByName("common_b.png");  // not cached: skipped
    LoaderManager::retainCommonRes("ui/common.plist");
    LoaderManager::retainCommonRes("ui/unreadable.plist");  // does nothing
    // One reference is the cache's and one is the hold's, so the unreadable list added nothing.
    EXPECT_EQ(frame("common_a.png")->refCount(), 2u);
    purge();
    EXPECT_NE(frame("common_a.png"), nullptr);
    // The hold did not load the missing frame again: retaining works on what is cached and never
    // fills gaps.
    EXPECT_EQ(frame("common_b.png"), nullptr);

    // The loader's teardown lets go of what it held.
    loader->deleteMe();
    loader = nullptr;
    purge();
    EXPECT_EQ(frame("common_a.png"), nullptr);
}

TEST_F(LoaderManagerTest, InitSpriteFramesPreloadsAHeldSheetAndAlwaysAdvances) {
    writeCommonSheet("ui/pre");
    // The step starts at 4 with the flag raised, so both effects of a preload show: the count
    // moves to 5 and then 6, and the flag is cleared each time.
    LoaderManager::loadCount = 4;
    LoaderManager::loadingAsset = true;
    // The preload step caches the picture first.
    ASSERT_NE(TextureCache::instance().addImage("ui/pre.png"), nullptr);
    // The name is given without an extension; the frames and the picture are both found from it.
    LoaderManager::initSpriteFrames("ui/pre");
    EXPECT_EQ(LoaderManager::loadCount, 5);
    EXPECT_FALSE(LoaderManager::loadingAsset);
    ASSERT_NE(frame("pre_a.png"), nullptr);
    EXPECT_EQ(frame("pre_a.png")->texture(), texture("ui/pre.png"));
    purge();
    EXPECT_NE(frame("pre_b.png"), nullptr) << "preloaded sheets are held for the run";

    // The first call cleared the flag, so it is raised again to show that a failed step clears it
    // as well. A step that did not advance would leave the preload waiting.
    LoaderManager::loadingAsset = true;
    LoaderManager::initSpriteFrames("ui/missing");
    EXPECT_EQ(LoaderManager::loadCount, 6) << "a missing sheet only advances the step";
    EXPECT_FALSE(LoaderManager::loadingAsset);
}

TEST_F(LoaderManagerTest, TeardownReleasesHeldSheetsAndEmptiesTheMaps) {
    writeCommonSheet("ui/common");
    LoaderManager::addSpriteFrameRes("ui/common.plist", "ui/common.png");
    // The maps are static and would outlive the instance, so each one is given content here to
    // show that deleteMe() empties it.
    LoaderManager::effResDic["boom"] = "eff/boom";
    writeLayout();
    ASSERT_NE(LoaderManager::getUIWidgetByName(kLayout), nullptr);
    loader->deleteMe();
    loader = nullptr;
    EXPECT_TRUE(LoaderManager::retainResMap.empty());
    EXPECT_TRUE(LoaderManager::effResDic.empty());
    EXPECT_EQ(LoaderManager::allUiWidgetDic, nullptr);
    EXPECT_EQ(LoaderManager::current(), nullptr);
    // The sheet was never removed by name, so the frames can only go if the teardown released the
    // hold itself.
    purge();
    EXPECT_EQ(frame("common_a.png"), nullptr);
}

// ---- widget trees --------------------------------------------------------------------------------

TEST_F(LoaderManagerTest, LayoutIsReusedWhenOffScreenAndClonedWhenAllAreInUse) {
    writeLayout();
    Node* screen = Node::create();
    scene->addChild(screen);

    UIWidget* first = LoaderManager::getUIWidgetByName(kLayout);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.contains(std::string("getUIWidgetByName: ") + kLayout + "________"));
    EXPECT_EQ(LoaderManager::getUIWidgetByName(kLayout), first) << "off screen: the same instance again";

    screen->addChild(first);
    UIWidget* second = LoaderManager::getUIWidgetByName(kLayout);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ASSERT_NE(second->findWidgetByName("Button_inner"), nullptr) << "a deep clone";
    ASSERT_EQ(cachedInstances(kLayout)->count(), 2u);

    screen->addChild(second);
    first->removeFromParent();
    // What the last screen did to the tree: changed it, added to it, took from it, bound it.
    first->setOpacity(77);
    first->findWidgetByName("Button_ok")->setVisible(false);
    first->findWidgetByName("Button_ok")->setPosition(0, 0);
    auto* okButton = dynamic_cast<UIButton*>(first->findWidgetByName("Button_ok"));
    okButton->setTitleText("Later");
    okButton->setTouchHandler([](UIWidget*, TouchEventKind) {});
    first->findWidgetByName("inner")->addChild(Node::create(), 10, 4242);  // a plain node
    first->findWidgetByName("inner")->addChild(UIButton::create(), 11, 4343);  // a widget of its own
    first->findWidgetByName("img")->removeFromParent();
    first->runAction(act::moveBy(5, Point(100, 0)));
    UIWidget* third = LoaderManager::getUIWidgetByName(kLayout);
    EXPECT_EQ(third, first) << "the same instance, put back as its file gives it";
    EXPECT_EQ(third->opacity(), 255);
    UIWidget* ok = third->findWidgetByName("Button_ok");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_EQ(ok->position(), Point(50, 50));
    EXPECT_EQ(dynamic_cast<UIButton*>(ok)->titleText(), "OK");
    EXPECT_FALSE(ok->hasTouchHandler());
    UIWidget* inner = third->findWidgetByName("inner");
    EXPECT_EQ(inner->getChildByTag(4242), nullptr);
    EXPECT_EQ(inner->getChildByTag(4343), nullptr);
    ASSERT_NE(third->findWidgetByName("img"), nullptr) << "the lost widget made anew";
    EXPECT_EQ(third->findWidgetByName("img")->position(), Point(30, 30));
    EXPECT_EQ(third->numberOfRunningActions(), 0u);
    EXPECT_EQ(cachedInstances(kLayout)->count(), 2u);

    // A clone made while every instance is in use starts from the file too.
    screen->addChild(third);
    second->setOpacity(12);
    UIWidget* fourth = LoaderManager::getUIWidgetByName(kLayout);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->opacity(), 255);
}

TEST_F(LoaderManagerTest, EveryButtonBelowGetsTheGameFontAndAShadow) {
    writeLayout();
    UIWidget* tree = LoaderManager::getUIWidgetByName(kLayout);
    ASSERT_NE(tree, nullptr);
    // One button is a child of the root and the other lies in the nested panel, so the loader has
    // to walk the whole tree.
    for (const char* name : {"Button_ok", "Button_inner"}) {
        auto* button = dynamic_cast<UIButton*>(tree->findWidgetByName(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->titleFontName(), normalFontName) << name;
        EXPECT_TRUE(button->isTitleShadowEnabled()) << name;
    }
    // A clone made for a second use carries the same look.
    scene->addChild(tree);
    // The tree is on the scene now, so this request returns a clone, and the clone must have the
    // shadow without any further call by the user.
    UIWidget* copy = LoaderManager::getUIWidgetByName(kLayout);
    auto* button = dynamic_cast<UIButton*>(copy->findWidgetByName("Button_inner"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTitleShadowEnabled());

    // The font comes from the tunable at the time of the call.
    normalFontName = "font/other2.ttf";
    auto* loose = UIButton::create();
    UIWidget* holder = UIWidget::create();
    holder->addChild(loose);
    // Called directly on a tree the loader never saw, so the font is set by this function alone
    // and does not depend on the layout file.
    setGuiBttonFont(holder);
    EXPECT_EQ(loose->titleFontName(), "font/other2.ttf");
    // A null tree is accepted and does nothing.
    setGuiBttonFont(nullptr);
}

TEST_F(LoaderManagerTest, RemoveUIWidgetByNameForgetsTheInstances) {
    writeLayout();
    UIWidget* first = LoaderManager::getUIWidgetByName(kLayout);
    // This reference keeps the first tree alive after the loader forgets it. Otherwise its memory
    // could be reused and the new tree might have the same address, which would break the
    // comparison below.
    Ref<UIWidget> keep(first);
    LoaderManager::removeUIWidgetByName(kLayout);
    // The list stays in the dictionary and is only emptied, so later calls must handle a list
    // without entries as well as a missing one.
    ASSERT_NE(cachedInstances(kLayout), nullptr);
    EXPECT_EQ(cachedInstances(kLayout)->count(), 0u);
    EXPECT_EQ(getFreeUiByName(kLayout), nullptr) << "an empty list hands out nothing";
    UIWidget* fresh = LoaderManager::getUIWidgetByName(kLayout);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first) << "read from the file again";
    // The new tree went into the list that was emptied, so it is the only entry.
    EXPECT_EQ(cachedInstances(kLayout)->count(), 1u);
    LoaderManager::removeUIWidgetByName("ui/test/never.ExportJson");  // nothing cached: nothing happens
}

TEST_F(LoaderManagerTest, GetFreeUiByNameAnswersOnlyFromTheCache) {
    EXPECT_EQ(getFreeUiByName(kLayout), nullptr) << "no dictionary yet";
    writeLayout();
    EXPECT_EQ(LoaderManager::getUIWidgetByName("ui/test/missing.ExportJson"), nullptr);
    // If a failed read left an entry behind, later requests could not tell it from a file that was
    // read.
    EXPECT_EQ(cachedInstances("ui/test/missing.ExportJson"), nullptr) << "a failed read caches nothing";
    EXPECT_EQ(getFreeUiByName(kLayout), nullptr) << "not read yet";
    UIWidget* tree = LoaderManager::getUIWidgetByName(kLayout);
    EXPECT_EQ(getFreeUiByName(kLayout), tree);
    scene->addChild(tree);
    // With its only instance on the scene, this function makes a clone itself and appends it to
    // the list. It therefore changes the cache, although it never reads a file.
    UIWidget* copy = getFreeUiByName(kLayout);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, tree);
    EXPECT_EQ(cachedInstances(kLayout)->count(), 2u);
    EXPECT_EQ(cachedInstances(kLayout)->lastObject(), copy);
}

// ---- effects -------------------------------------------------------------------------------------

TEST_F(LoaderManagerTest, EffectMapAnswersEffectSprites) {
    LoaderManager::effResDic["boom"] = "effect/sheet_1";
    EXPECT_EQ(LoaderManager::getEffResName("boom"), "effect/sheet_1");
    // An effect without an entry gives an empty name, not an error.
    EXPECT_EQ(LoaderManager::getEffResName("fizz"), "");
    EXPECT_EQ(EffBase::effSheetFor("boom"), "effect/sheet_1") << "effect sprites ask the loader";
}

// ---- armatures before a battle -------------------------------------------------------------------

TEST_F(LoaderManagerTest, FrameAnimationsOnlyCompleteAtOnce) {
    // A role with res_type "1" has no armature file to load, while "2" asks for
    // "armature/<role>.ExportJson".
    setRoleRecord("knight", "res_type", "1");
    // Also the empty list, and one whose every armature is loaded already.
    writeArmature("mage");
    // Loading the file directly here means that the later request finds it present and has nothing
    // left for the worker.
    ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFile("armature/mage.ExportJson"));
    setRoleRecord("mage", "res_type", "2");
    Json::Value frameOnly(Json::arrayValue);
    frameOnly.append("knight");
    // This role has no record at all, and it must not hold up the completion either.
    frameOnly.append("nobody");
    Json::Value loaded(Json::arrayValue);
    loaded.append("mage");
    for (const Json::Value& list : {frameOnly, Json::Value(Json::arrayValue), loaded}) {
        clearJournal();
        loader->loadAnimationByListData(list, "enterFightByEndLoad");
        // No frame is stepped before this check, so the whole sequence has to happen inside the
        // call: the screen is added, removed, and then the general event comes before the caller's
        // own.
        EXPECT_EQ(journal(), "addLoad:false removeMe:true animationLoadComplete enterFightByEndLoad") << list.size();
        EXPECT_FALSE(loader->isAnimationLoading());
        // The caller's event name is cleared after use, so it cannot be raised again by a later
        // load.
        EXPECT_EQ(loader->animationEventName(), "");
    }
    EXPECT_TRUE(log.hasLine("now percent: 1.000000"));
}

TEST_F(LoaderManagerTest, ArmaturesLoadAsynchronouslyAndCompleteOnce) {
    writeArmature("hero");
    writeArmature("mage");
    setRoleRecord("hero", "res_type", "2");
    setRoleRecord("mage", "res_type", "2");
    setRoleRecord("knight", "res_type", "1");
    // The counters watch native listeners, while the journal watches the script side. Both must be
    // told exactly once.
    int completions = 0, named = 0;
    Ref<Object> listener(autoreleased(new Object()));
    EventData::addEventListener(listener.get(), [&](Object*) { ++completions; }, "animationLoadComplete");
    EventData::addEventListener(listener.get(), [&](Object*) { ++named; }, "enterFightByEndLoad");

    Json::Value list(Json::arrayValue);
    // "hero" is listed twice and "knight" needs no armature, so four entries come down to two
    // files. Waiting for one result per entry would never finish.
    for (const char* r : {"hero", "knight", "mage", "hero"}) list.append(r);
    loader->loadAnimationByListData(list, "enterFightByEndLoad");
    EXPECT_TRUE(loader->isAnimationLoading());
    EXPECT_EQ(journal(), "addLoad:false") << "nothing completes before the worker is done";
    EXPECT_EQ(completions, 0);

    // A second call while loading is refused; the first completes normally.
    loader->loadAnimationByListData(list, "other");
    EXPECT_TRUE(log.hasLine("is animation loading"));
    EXPECT_EQ(loader->animationEventName(), "enterFightByEndLoad");

    ASSERT_TRUE(stepUntil([&] { return completions > 0; }));
    // The extra frames give a wrong second completion the chance to show up before the counts are
    // checked.
    stepFrames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(journal(), "addLoad:false removeMe:true animationLoadComplete enterFightByEndLoad");
    EXPECT_TRUE(ArmatureDataManager::instance().isFileLoaded("armature/hero.ExportJson"));
    EXPECT_TRUE(ArmatureDataManager::instance().isFileLoaded("armature/mage.ExportJson"));
    EXPECT_EQ(log.countContaining("now percent: 1.000000"), 1u);
    EXPECT_FALSE(loader->isAnimationLoading());
    // The listeners refer to local variables of this test, so they must be gone before it returns.
    EventData::removeAllEventListener(listener.get());
}

TEST_F(LoaderManagerTest, AFailedArmatureFileStillCompletesOnce) {
    setRoleRecord("ghost", "res_type", "2");  // no such file
    Json::Value list(Json::arrayValue);
    list.append("ghost");
    // With an empty event name only the general completion event is raised.
    loader->loadAnimationByListData(list, "");
    ASSERT_TRUE(stepUntil([&] { return !loader->isAnimationLoading(); }));
    // The failed file must count as finished, or the loading screen would never be removed. A few
    // more frames show that it is not reported twice.
    stepFrames(3);
    EXPECT_EQ(journal(), "addLoad:false removeMe:true animationLoadComplete");
    EXPECT_FALSE(ArmatureDataManager::instance().isFileLoaded("armature/ghost.ExportJson"));
}

TEST_F(LoaderManagerTest, ALoadOutlivingItsLoaderTellsNobody) {
    writeArmature("hero");
    setRoleRecord("hero", "res_type", "2");
    Json::Value list(Json::arrayValue);
    list.append("hero");
    loader->loadAnimationByListData(list, "enterFightByEndLoad");
    // The load is still running when its loader goes away. Its results arrive later, when another
    // loader exists that never asked for them.
    loader->deleteMe();
    loader = LoaderManager::getInstance();  // a new loader (teardown and a restart)
    // The wait looks at the armature manager, because the new loader has no load of its own to
    // wait for.
    ASSERT_TRUE(stepUntil([] { return !ArmatureDataManager::instance().isLoading(); }));
    stepFrames(3);
    // Only the old loader's opening call is recorded. The late result must neither close a screen
    // nor raise an event on behalf of the new loader.
    EXPECT_EQ(journal(), "addLoad:false");
    EXPECT_FALSE(log.contains("now percent"));
    EXPECT_FALSE(loader->isAnimationLoading());
}

TEST_F(LoaderManagerTest, ProgressReports) {
    loader->dataLoaded(0.5f);
    EXPECT_TRUE(log.hasLine("now percent: 0.500000"));
    EXPECT_EQ(journal(), "") << "below 1 nothing happens";
    // A report of 1 with no load running is logged and still raises the event.
    loader->dataLoaded(1);
    EXPECT_TRUE(log.hasLine("Async animation loading errow"));
    // No removeMe and no second event appear, because no load had opened a screen or named an
    // event of its own.
    EXPECT_EQ(journal(), "animationLoadComplete");
}

TEST_F(LoaderManagerTest, AListenerMayStartTheNextLoadWithItsOwnEvent) {
    setRoleRecord("knight", "res_type", "1");
    Json::Value list(Json::arrayValue);
    list.append("knight");
    Ref<Object> listener(autoreleased(new Object()));
    // The flag lets the listener start just one further load.
    bool again = true;
    EventData::addEventListener(listener.get(), [&](Object*) {
        if (!again) return;
        again = false;
        loader->loadAnimationByListData(list, "second");
    }, "first");
    loader->loadAnimationByListData(list, "first");
    // The inner load runs completely while "first" is being raised: the native listener comes
    // before the script, so the script notes "second" and only then "first". For this the outer
    // load must already have cleared its loading state and event name, or the inner call would be
    // refused.
    EXPECT_EQ(journal(), "addLoad:false removeMe:true animationLoadComplete addLoad:false removeMe:true "
                         "animationLoadComplete second first");
    EventData::removeAllEventListener(listener.get());
}

// ---- role names ----------------------------------------------------------------------------------

class RoleNamesTest : public LoaderManagerTest {
protected:
    // The base fixture is set up first, because it creates the script state that these functions
    // are defined in. Each id asked for is noted in Asked, so a test can tell whether the fallback
    // was requested.
    void SetUp() override {
        LoaderManagerTest::SetUp();
        // Source role models by id: "<id>_role", with a changed form for ids ending in "x".
        run(R"(
            Asked = {}
            function HeroDataModel_getSourceRoleModelByID(id)
                Asked[#Asked + 1] = id
                local m = ModelBase:new()
                m:setRoleName(id == "yingxiong_20001" and "fallback" or (id .. "_role"))
                if string.sub(id, -1) == "x" then m:setStringValueDic("changeRole_name", id .. "_changed") end
                return m
            end
            -- Ids may come as numbers: they are asked for as whole-number texts.
            function GuideDataModel_getBeadInitIDArr() return {"g1", 2002, "g2x"} end
        )");
        player = ModelProBase::create();
        opponent = ModelProBase::create();
    }
    // The changed name is set only when one is given, so a plain role has no such value at all.
    ModelBase* role(const std::string& name, const std::string& changed = "") {
        ModelBase* m = ModelBase::create();
        m->setRoleName(name);
        if (!changed.empty()) m->setStringValueDic("changeRole_name", changed);
        return m;
    }
    // Turns the JSON list into plain texts so that content and order are compared in one step.
    static std::vector<std::string> texts(const Json::Value& v) {
        std::vector<std::string> out;
        for (const Json::Value& x : v) out.push_back(x.asString());
        return out;
    }
    // The tests tell the two apart by address only, so they carry no data.
    Ref<ModelProBase> player, opponent;
};

TEST_F(RoleNamesTest, ATeamOfTwoGetsTheFallbackHeroToo) {
    ModelBase* a = role("hero_a");
    ModelBase* b = role("hero_b", "hero_b2");
    LoaderManager::RoleSources sources;
    sources.teamRoles = [&](Object* p) {
        // Only this player has a team; anyone else, including a null player, gets an empty one.
        return p == player.get() ? std::vector<ModelBase*>{a, b} : std::vector<ModelBase*>{};
    };
    LoaderManager::setRoleSources(sources);
    // Each role gives its name and then its changed name if it has one, in team order. The three
    // names are followed by the fallback, whose model is asked for by id from the script.
    EXPECT_EQ(loader->getNeedLoadRoleNameByPlayer(player.get(), 1),
              (std::vector<std::string>{"hero_a", "hero_b", "hero_b2", "fallback"}));
    // No player, no team: only the fallback.
    EXPECT_EQ(loader->getNeedLoadRoleNameByPlayer(nullptr, 1), (std::vector<std::string>{"fallback"}));
}

TEST_F(RoleNamesTest, FifteenNamesNeedNoFallback) {
    std::vector<ModelBase*> team;
    // The names run from r0 to r14. They are all different, so the list has fifteen entries.
    for (int i = 0; i < 15; ++i) team.push_back(role("r" + std::to_string(i)));
    LoaderManager::RoleSources sources;
    sources.teamRoles = [&](Object*) { return team; };
    LoaderManager::setRoleSources(sources);
    const auto names = loader->getNeedLoadRoleNameByPlayer(player.get(), 1);
    EXPECT_EQ(names.size(), 15u);
    // First makes sure that the journal of ids exists, so that the length of 0 read below means
    // that nothing was asked for.
    EXPECT_EQ(globalType("Asked"), "table");
    run("AskedCount = #Asked");
    EXPECT_EQ(globalNumber("AskedCount"), 0) << "the fallback was not asked for";
}

TEST_F(RoleNamesTest, TheTutorialLineUpReplacesTheTeamInModeOne) {
    Ref<ModelProBase> step(ModelProBase::create());
    // The value 3 marks the tutorial screen whose line-up replaces the team; the value 2 further
    // down does not.
    step->setIntValueDic("uiNameIndex", 3, true);
    ModelBase* a = role("hero_a");
    LoaderManager::RoleSources sources;
    sources.nowGuideData = [&] { return step.get(); };
    sources.teamRoles = [&](Object*) { return std::vector<ModelBase*>{a}; };
    LoaderManager::setRoleSources(sources);
    // The ids are "g1", 2002 and "g2x". The number is asked for as "2002", without a decimal part,
    // and only "g2x" ends in "x" and so adds a changed name. The team's hero_a must not appear.
    EXPECT_EQ(loader->getNeedLoadRoleNameByPlayer(player.get(), 1),
              (std::vector<std::string>{"g1_role", "2002_role", "g2x_role", "g2x_changed", "fallback"}));
    // Mode 2 (an opponent) and another tutorial screen use the team.
    EXPECT_EQ(loader->getNeedLoadRoleNameByPlayer(player.get(), 2), (std::vector<std::string>{"hero_a", "fallback"}));
    // The source returns this same object, so changing it is enough and the sources need not be
    // set again.
    step->setIntValueDic("uiNameIndex", 2, true);
    EXPECT_EQ(loader->getNeedLoadRoleNameByPlayer(player.get(), 1), (std::vector<std::string>{"hero_a", "fallback"}));
}

TEST_F(RoleNamesTest, AllRoleNamesAreUniqueNonEmptyAndTheOpponentFollows) {
    ModelBase* a = role("hero_a");
    ModelBase* blank = role("");
    ModelBase* c = role("hero_c", "hero_a");
    ModelBase* d = role("hero_d");
    LoaderManager::RoleSources sources;
    sources.currentPlayer = [&]() -> Object* { return player.get(); };
    sources.teamRoles = [&](Object* p) {
        return p == player.get() ? std::vector<ModelBase*>{a, blank, c} : std::vector<ModelBase*>{d, a};
    };
    LoaderManager::setRoleSources(sources);
    // The team gives hero_a, an empty name, hero_c and hero_a again as a changed name. The empty
    // one and the repeat are dropped, and the fallback follows.
    EXPECT_EQ(texts(loader->getNeedLoadAllRoleName()), (std::vector<std::string>{"hero_a", "hero_c", "fallback"}));

    // The added source is passed in by setting the sources again. Now the opponent's hero_d and
    // hero_a come after the player's names, and only hero_d is new.
    sources.pvpOpponent = [&]() -> Object* { return opponent.get(); };
    LoaderManager::setRoleSources(sources);
    const Json::Value all = loader->getNeedLoadAllRoleName();
    EXPECT_TRUE(all.isArray());
    EXPECT_EQ(texts(all), (std::vector<std::string>{"hero_a", "hero_c", "fallback", "hero_d"}));
}

// ---- script functions ----------------------------------------------------------------------------

TEST_F(LoaderManagerTest, DataFileFunctionsWithTheirLogTexts) {
    // The table is stored in the packed form, so the script function has to decode it before it
    // returns the JSON text.
    writeFile(resources_ + "config/levels.mData", JsonUtil::encryptWithZipAndBase32("{\"a\": 1}"));
    run("text = ModelControl_parse_mData('config/levels.mData')");
    EXPECT_TRUE(log.hasLine("lua getName===config/levels.mData"));
    EXPECT_NE(globalString("text").find("\"a\""), std::string::npos);

    run("missing = ModelControl_parse_mData('config/none.mData')");
    EXPECT_EQ(globalType("missing"), "nil");
    EXPECT_TRUE(log.hasLine(" [ ERROR ]-------------------    \tfailed  not get data form file name=\n\tconfig/none.mData"));
    // A table in place of the file name is refused with a different log text than a missing file,
    // but both return nil.
    run("bad = ModelControl_parse_mData({})");
    EXPECT_EQ(globalType("bad"), "nil");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] ModelControl_parse_mData return empty!"));

    run("JsonUtil_saveJsonFile({}, {a = 1})");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] JsonUtil_saveJsonFile - must have filename"));
    // The second argument is a text and not a table, so no file may be created.
    run("JsonUtil_saveJsonFile('notTable.myData', 'text')");
    EXPECT_FALSE(FileUtils::instance().isFileExist(writable_ + "notTable.myData"));
    run("JsonUtil_saveJsonFile('rec.myData', {level = 7, name = 'x'})");
    EXPECT_TRUE(FileUtils::instance().isFileExist(writable_ + "rec.myData"));
    run("back = JsonUtil_ParseJsonFromFile('rec.myData')");
    // The script gets the file's content as JSON text, not as a table, so it is parsed here to
    // read the level back.
    EXPECT_EQ(JsonUtil::JsonFromJsonStr(globalString("back"))["level"].asInt(), 7);
    run("none = JsonUtil_ParseJsonFromFile('nothing.myData')");
    // A missing file gives a text that parses to the failure value, so callers have to test for
    // that and not for nil.
    EXPECT_TRUE(JsonUtil::isFailure(JsonUtil::JsonFromJsonStr(globalString("none"))));
    // A name leading out of the writable directory writes nothing.
    run("JsonUtil_saveJsonFile('../outside.myData', {a = 1})");
    EXPECT_FALSE(FileUtils::instance().isFileExist(dir.path() + "/outside.myData"));

    run("have, lacks = JsonUtil_checkFileHave('config/levels.mData'), JsonUtil_checkFileHave('config/no.mData')");
    EXPECT_EQ(globalType("have"), "boolean");
    // Comparing with true and false, and not just testing for truth, shows that real booleans come
    // back.
    run("assert(have == true and lacks == false)");

    struct Case {
        const char* call;
        const char* line;
    };
    for (const Case& c : {
             Case{"JsonUtil_ParseJsonFromFile({})", "[LUA ERROR] JsonUtil_ParseJsonFromFile - arg0 is must to be string"},
             Case{"JsonUtil_checkFileHave()", "[LUA ERROR] JsonUtil_checkFileHave - arg0 is must to be string"},
         }) {
        // The log is cleared for each case, so the line found must come from this call.
        log.clear();
        run(std::string("r = ") + c.call);
        EXPECT_TRUE(log.hasLine(c.line)) << c.call;
        EXPECT_EQ(globalType("r"), "nil") << c.call;
    }
}

TEST_F(LoaderManagerTest, CacheFunctionsWithTheirLogTexts) {
    writeLayout();
    writeCommonSheet("ui/common");
    // The tree reaches the script as a plain "Object", so it has to be cast to "UIWidget" before
    // its own methods can be called. It was never put on a scene, so the second request returns
    // the same tree, and the same native object must compare equal in the script too.
    run(R"(
        w = getVellumStudioExprotJson('ui/test/UI_Test_1.ExportJson')
        wType = tolua.type(w)
        button = tolua.cast(w, "UIWidget"):findWidgetByName("Button_ok")
        again = rawequal(getVellumStudioExprotJson('ui/test/UI_Test_1.ExportJson'), w)
    )");
    EXPECT_EQ(globalString("wType"), "Object");
    EXPECT_EQ(globalType("button"), "userdata");
    run("assert(again)");
    run("LoaderManager_removeUIWidgetByName('ui/test/UI_Test_1.ExportJson')");
    EXPECT_EQ(cachedInstances(kLayout)->count(), 0u);

    run("LoaderManager_addSpriteFrameRes('ui/common.plist', 'ui/common.png')");
    EXPECT_EQ(LoaderManager::retainResMap["ui/common.plist"], "ui/common.png");
    run("LoaderManager_removeSpriteFrameRes('ui/common.plist', 'ui/common.png')");
    EXPECT_EQ(LoaderManager::retainResMap["ui/common.plist"], "");

    setRoleRecord("knight", "res_type", "1");
    // Drops whatever the earlier calls may have noted, so the comparison covers this load alone.
    clearJournal();
    run("LoadManager_loadAnimationByListData({'knight'})");
    EXPECT_EQ(journal(), "addLoad:false removeMe:true animationLoadComplete") << "no event of the caller's";

    struct Case {
        const char* call;
        const char* line;
    };
    for (const Case& c : {
             Case{"getVellumStudioExprotJson({})", "[LUA ERROR] getVellumStudioExprotJson - arg0 is must to be string"},
             Case{"LoaderManager_removeUIWidgetByName()",
                  "[LUA ERROR] LoaderManager_removeUIWidgetByName - arg0 is must to be string"},
             Case{"LoaderManager_addSpriteFrameRes('a.plist')",
                  "[LUA ERROR] LoaderManager_addSpriteFrameRes - arg0 is must to be string"},
             Case{"LoaderManager_removeSpriteFrameRes({}, 'a.png')",
                  "[LUA ERROR] LoaderManager_removeSpriteFrameRes - arg0 is must to be string"},
             Case{"LoadManager_loadAnimationByListData('knight')",
                  "[LUA ERROR] LoadManager_loadAnimationByListData - arg0 is must to be table"},
         }) {
        log.clear();
        run(std::string("r = ") + c.call);
        EXPECT_TRUE(log.hasLine(c.line)) << c.call;
        EXPECT_EQ(globalType("r"), "nil") << c.call;
    }
    // The refused call had a valid first argument, yet it must not leave a record. count() is used
    // because indexing would create the entry.
    EXPECT_EQ(LoaderManager::retainResMap.count("a.plist"), 0u);
}

TEST_F(LoaderManagerTest, WidgetLayerAndArrayFunctions) {
    writeLayout();
    writeCommonSheet("ui/common");
    SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common.plist");
    UIWidget* tree = LoaderManager::getUIWidgetByName(kLayout);
    auto* button = dynamic_cast<UIButton*>(tree->findWidgetByName("Button_ok"));
    auto* image = dynamic_cast<UIImageView*>(tree->findWidgetByName("img"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(image, nullptr);
    UILayer* layer = UILayer::create();
    // The layer is not added to any scene, so this reference keeps it alive for the whole test.
    Ref<UILayer> keepLayer(layer);
    ScriptEngine* engine = ScriptEngine::instance();
    // All three are pushed as "Object", so the script's type name says nothing about their real
    // class. The functions must check the native object itself.
    engine->pushObject(button, "Object");
    lua_setglobal(L, "btn");
    engine->pushObject(image, "Object");
    lua_setglobal(L, "img");
    engine->pushObject(layer, "Object");
    lua_setglobal(L, "layer");

    // Three arguments: nothing happens and nothing comes back.
    run("r3 = UIButton_loadTexture(btn, 'common_a.png', 'common_b.png')");
    EXPECT_EQ(globalType("r3"), "nil");
    EXPECT_TRUE(button->normalImage().empty());
    // The result is typed "UIButton" although the argument was pushed as "Object", so the script
    // can call button methods on it without a cast.
    run("r4 = UIButton_loadTexture(btn, 'common_a.png', 'common_b.png', 'common_a.png'); t4 = tolua.type(r4)");
    EXPECT_EQ(globalString("t4"), "UIButton");
    // The arguments are taken in the order normal, pressed, disabled, and each is read as the name
    // of a sprite frame, not of a picture file.
    EXPECT_EQ(button->normalImage(), ImageRef::frame("common_a.png"));
    EXPECT_EQ(button->pressedImage(), ImageRef::frame("common_b.png"));
    EXPECT_EQ(button->disabledImage(), ImageRef::frame("common_a.png"));

    // Without a picture name the call does nothing and returns nothing.
    run("i1 = UIImageView_loadTexture(img)");
    EXPECT_EQ(globalType("i1"), "nil");
    run("i2 = UIImageView_loadTexture(img, 'common_b.png'); t2 = tolua.type(i2)");
    EXPECT_EQ(globalString("t2"), "UIImageView");
    EXPECT_EQ(image->image(), ImageRef::frame("common_b.png"));
    log.clear();
    run("x = UIButton_loadTexture(img, 'a', 'b', 'c')");
    EXPECT_TRUE(log.hasLine("Invalid Native Object")) << "an image is not a button";

    run("UILayer_SetSwallowsTouches(layer, false)");
    EXPECT_FALSE(layer->swallowsTouches());
    run("UILayer_SetSwallowsTouches(layer, true)");
    EXPECT_TRUE(layer->swallowsTouches());
    run("UILayer_SetSwallowsTouches(layer)");
    EXPECT_FALSE(layer->swallowsTouches()) << "an absent flag is false";
    run("UILayer_SetSwallowsTouches(layer, 1)");
    EXPECT_FALSE(layer->swallowsTouches()) << "a non-boolean is false";
    // A button is a native object of the wrong class and 3 is no object at all; both must be
    // refused with the same line.
    for (const char* call : {"UILayer_SetSwallowsTouches(btn, true)", "UILayer_SetSwallowsTouches(3)"}) {
        log.clear();
        run(call);
        EXPECT_TRUE(log.hasLine("[LUA ERROR] return value is not UILayer type")) << call;
    }

    // The index 1.7 is cut down to 1 and finds the second entry. Rounding would give 2, which is
    // out of range for two entries. rawequal shows that the first entry comes back as the very
    // object that was put in.
    run(R"(
        arr = Array:create()
        arr:addObject(btn)
        arr:addObject(img)
        first = Array_objectAtIndex(arr, 0)
        second = Array_objectAtIndex(arr, 1.7)
        sameFirst = rawequal(first, btn)
        n = arr:count()
    )");
    run("assert(sameFirst)");
    EXPECT_EQ(globalNumber("n"), 2);
    EXPECT_EQ(globalType("second"), "userdata");
    // Valid indices run from 0 to count - 1, so 2 is just past the end and -1 just before the
    // start.
    for (const char* call : {"Array_objectAtIndex(arr, 2)", "Array_objectAtIndex(arr, -1)"}) {
        log.clear();
        run(std::string("r = ") + call);
        EXPECT_TRUE(log.hasLine("index out of range in getObjectAtIndex()")) << call;
        EXPECT_EQ(globalType("r"), "nil") << call;
    }
    log.clear();
    run("r = Array_objectAtIndex(arr, 'x')");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] Array_objectAtIndex - arg0 is must to be int"));
    log.clear();
    // A native object that is not an array is refused before the index is used.
    run("r = Array_objectAtIndex(btn, 0)");
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
    EXPECT_EQ(globalType("r"), "nil");
}

// The script-side view of the same functions, run as a script file like the other script tests.
TEST_F(LoaderManagerTest, ScriptFilePasses) {
    // The layout, the sheet and the role record are prepared first, because the script file
    // expects to find them.
    writeLayout();
    writeCommonSheet("ui/common");
    setRoleRecord("knight", "res_type", "1");
    const std::string scripts = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/";
    // The folder is set as a global before the run, so the script can find other files beside it.
    lua_pushstring(L, scripts.c_str());
    lua_setglobal(L, "SCRIPT_DIR");
    std::string error;
    EXPECT_TRUE(host->runScriptFile(scripts + "loader.lua", &error)) << error;
}

}  // namespace
}  // namespace lune::test
