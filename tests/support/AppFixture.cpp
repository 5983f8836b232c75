/*
 * Puts the process-wide singletons the game uses into a known state before each test and unwinds
 * them afterwards. SetUp puts the loop on a manual clock, so tests advance it through step and
 * stepFrames. buildRootScene is a separate call, so a test that needs no application skips the
 * launch.
 */
#include "tests/support/AppFixture.h"

#include <cstdlib>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/InstanceBasic.h"
#include "Classes/app/Manage.h"
#include "engine/audio/Audio.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/KeyValueStore.h"
#include "engine/scene/Stage.h"

namespace lune::test {

void AppFixture::SetUp() {
    resetGameConfig();
    Loop::instance().reset();
    Loop::instance().setClock(ClockKind::Manual);
    Loop::instance().setFrameInterval(kFrame);
    Stage::instance().reset();
    Stage::instance().viewport().setFrameSize({640, 960});
    Stage::instance().viewport().setDesignResolution({640, 960}, FitPolicy::ShowAll);
    TouchDispatcher::instance().reset();
    KeyDispatcher::instance().reset();
    NotificationCenter::instance().reset();
    Audio::instance().reset();
    // Seeds the process-wide drand48 family, so its sequence does not depend on which tests ran
    // before.
    srand48(kSeed);
    writable_ = dir.path() + "/writable/";
    FileUtils::instance().setWritablePath(writable_);
    FileUtils::instance().setSearchPaths({std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR});
}

void AppFixture::TearDown() {
    // The check covers tests that never started a game.
    if (Manage::getInstance()) Manage::deleteGame();
    Stage::instance().reset();
    app.reset();
    // Drained after the stage and application are gone, so objects they autoreleased on the way
    // out are let go too.
    AutoreleasePool::current().drain();
    Loop::instance().reset();
    TouchDispatcher::instance().reset();
    KeyDispatcher::instance().reset();
    NotificationCenter::instance().reset();
    InstanceBasic::destroyInstanceArr();
    KeyValueStore::destroyInstance();
    FileUtils::instance().reset();
    Audio::instance().reset();
    resetGameConfig();
}

void AppFixture::buildRootScene(float frameWidth, float frameHeight) {
    Stage::instance().viewport().setFrameSize({frameWidth, frameHeight});
    app = std::make_unique<AppDelegate>(kSeed);
    // A failed ASSERT leaves only this function; the calling test runs on unless it checks
    // HasFatalFailure.
    ASSERT_TRUE(app->onLaunchFinished());
}

void AppFixture::stepFrames(int n) {
    for (int i = 0; i < n; ++i) Loop::instance().step(kFrame);
}

void AppFixture::step(float dt) { Loop::instance().step(dt); }

}  // namespace lune::test
