// The desktop program: runs the game in a window on the real clock, or headless with manual
// stepping. Options are parsed in DesktopOptions; everything else lives in the engine and the game.
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/DirectStart.h"
#include "Classes/devtools/AnimViewer.h"
#include "Classes/net/DesktopPlatform.h"
#include "Classes/loader/DataPack.h"
#include "Classes/app/GameConfig.h"
#include "proj.linux/DesktopOptions.h"
#include "proj.linux/lab/LabMain.h"
#include "Classes/script/LuaManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/loader/LanManager.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/ServerStart.h"
#include "Classes/script/JsonUtil.h"
#include "engine/audio/MixerAudio.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/core/Log.h"
#include "engine/platform/View.h"
#include "engine/platform/WindowView.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"

namespace {

// The game server's settings from the options: the signing suffix and the start-up XML's address.
void applyServerOptions(const DesktopOptions& opt) {
    if (!opt.signSuffix.empty()) HttpParsing::setSignSuffix(opt.signSuffix);
    ServerStart::setStartupXmlUrl(opt.server);
}

// --realtime: a per-frame update that sleeps until the wall clock has caught up with the frame,
// so headless game time runs no faster than real time (a server's answers arrive in real time).
class RealtimePacer {
public:
    void start() {
        next_ = std::chrono::steady_clock::now();
        lune::Loop::instance().scheduler().scheduleUpdate(&target_, 1000, false, [this](float) { pace(); });
    }
    ~RealtimePacer() { lune::Loop::instance().scheduler().unscheduleUpdate(&target_); }

private:
    void pace() {
        const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(lune::Loop::instance().frameInterval()));
        next_ += frame;
        const auto now = std::chrono::steady_clock::now();
        if (next_ > now) std::this_thread::sleep_until(next_);
        else next_ = now;  // behind: no catching up in a burst
    }
    lune::Object target_;
    std::chrono::steady_clock::time_point next_;
};

int runGame(const DesktopOptions& opt) {
    lune::Loop& loop = lune::Loop::instance();
    std::unique_ptr<lune::PlatformView> view = lune::openView(opt.view, opt.frameSize, "Tamberlune");
    if (!view) {
        std::fprintf(stderr, "tamberlune: cannot open a window (is a display available?)\n");
        return 1;
    }
    loop.setClock(view->isWindow() ? lune::ClockKind::Real : lune::ClockKind::Manual);
    // The platform of the desktop: a local account; web pages open in the window, headless they are logged.
    Platform::install(std::make_unique<DesktopPlatform>(view->isWindow()));
    // The window is heard; headless runs only record what the game asked to play.
    std::unique_ptr<lune::MixerAudio> sound;
    if (view->isWindow()) {
        sound.reset(lune::MixerAudio::open(
            [](const std::string& name) { return lune::FileUtils::instance().fullPathForFilename(name); }));
        lune::Audio::instance().setBackend(sound.get());
    }

    Debug_Test = opt.devLog;
    applyServerOptions(opt);
    // The game opens its title unless a script of the developer's runs instead, or the viewer; with
    // a server it first goes the start-up road (the start-up XML, the update, then the scripts).
    if (opt.script.empty() && !opt.viewer) {
        if (opt.offline) DirectStart::install();
        else LoaderManager::installRoad();
    }
    if (auto* window = dynamic_cast<lune::WindowView*>(view.get())) {
        // F5: the game again from the title, with the tables packed afresh from their sources.
        window->setFunctionKeyHandler([](int n) {
            if (n != 5) return;
            for (const std::string& e : DataPack::packDirectory(TAMBERLUNE_TABLE_SOURCES, TAMBERLUNE_CONTENT_DIR).errors)
                lune::log("datapack: %s", e.c_str());
            DirectStart::restart();
        });
    }
    AppDelegate app(opt.seed);
    if (!app.onLaunchFinished()) {
        std::fprintf(stderr, "tamberlune: launch failed\n");
        return 1;
    }
    RealtimePacer pacer;
    if (opt.realtime && !view->isWindow()) pacer.start();
    int status = 0;
    int frames = opt.frames;
    if (!opt.script.empty()) {
        status = LuaManage::runMainScript(opt.script) ? 0 : 1;
        frames = opt.framesGiven && status == 0 ? opt.frames : 0;
    }
    if (opt.viewer && !AnimViewer::open(opt.resources + "/luaScript/runner.lua")) status = 1;
    if (!opt.screenshot.empty()) view->requestScreenshot(opt.screenshot, screenshotRequestFrame(opt));
    // A window runs until it is closed unless a frame count (or a script) says otherwise.
    const bool untilClosed = view->isWindow() && !opt.framesGiven && opt.script.empty();
    const int ran = untilClosed ? view->run(0) : (frames > 0 ? view->run(frames) : 0);
    view->writePendingScreenshots();
    for (const std::string& path : view->failedScreenshots()) {
        std::fprintf(stderr, "tamberlune: cannot write the screenshot \"%s\"\n", path.c_str());
        status = 1;
    }
    Tamberlune_releaseGame();
    Platform::install(nullptr);
    lune::Audio::instance().setBackend(nullptr);
    sound.reset();
    lune::Stage::instance().reset();
    lune::AutoreleasePool::current().drain();
    view->close();
    std::printf("tamberlune: ran %d frames (%.2f s of game time), seed %ld\n", ran, loop.elapsed(), opt.seed);
    return status;
}

// One battle through the battle layer: headless without drawing unless a window or screenshots
// are asked for; one summary line; 0 when the battle ended, 1 on an error, 2 when it stalled.
int runBattle(const DesktopOptions& opt) {
    lune::Loop& loop = lune::Loop::instance();
    std::unique_ptr<lune::PlatformView> view;
    if (opt.view == lune::ViewKind::Window || opt.screenshotEvery > 0) {
        view = lune::openView(opt.view == lune::ViewKind::Window ? lune::ViewKind::Window : lune::ViewKind::Headless,
                              opt.frameSize, "Tamberlune");
        if (!view) {
            std::fprintf(stderr, "tamberlune: cannot open a window (is a display available?)\n");
            return 1;
        }
    } else {
        lune::Stage::instance().viewport().setFrameSize(opt.frameSize);
    }
    loop.setClock(view && view->isWindow() ? lune::ClockKind::Real : lune::ClockKind::Manual);
    std::unique_ptr<lune::MixerAudio> sound;
    if (view && view->isWindow()) {
        sound.reset(lune::MixerAudio::open(
            [](const std::string& name) { return lune::FileUtils::instance().fullPathForFilename(name); }));
        lune::Audio::instance().setBackend(sound.get());
    }
    Debug_Test = opt.devLog;
    Platform::install(std::make_unique<DesktopPlatform>(view && view->isWindow()));
    AppDelegate app(opt.seed);
    if (!app.onLaunchFinished()) {
        std::fprintf(stderr, "tamberlune: launch failed\n");
        return 1;
    }
    const std::string scripts =
        opt.script.empty() ? opt.resources + "/luaScript/runner.lua" : opt.script;
    int status = 0;
    std::string reason;
    FightRunner::Summary summary;
    if (!LuaManage::runMainScript(scripts)) {
        reason = "the battle scripts '" + scripts + "' did not load";
        status = 1;
    } else {
        FightRunner::Options run;
        run.level = opt.battle;
        run.autoPlay = opt.autoPlay;
        run.speed = opt.speed;
        run.logPath = opt.battleLog;
        run.frameSeconds = loop.frameInterval();
        long long frame = 0;
        if (view) {
            run.stepFrame = [&](float) {
                view->run(1);
                ++frame;
                if (opt.screenshotEvery > 0 && frame % opt.screenshotEvery == 0) {
                    char name[64];
                    std::snprintf(name, sizeof name, "/battle_%06lld.png", frame);
                    if (!view->saveScreenshot(opt.screenshotDir + name) && reason.empty())
                        reason = "cannot write the screenshot \"" + opt.screenshotDir + name + "\"";
                }
            };
        }
        // Seeded again just before the battle, as the battle lab seeds each of its battles, so a
        // lab line replays here whatever the launch drew.
        srand48(opt.seed);
        status = FightRunner::run(run, summary, reason);
        if (status == FightRunner::kEnded && !reason.empty()) status = 1;
    }
    Tamberlune_releaseGame();
    Platform::install(nullptr);
    lune::Audio::instance().setBackend(nullptr);
    sound.reset();
    lune::Stage::instance().reset();
    lune::AutoreleasePool::current().drain();
    if (view) view->close();
    if (status != 0) std::fprintf(stderr, "tamberlune: %s\n", reason.c_str());
    std::printf("tamberlune: %s\n", FightRunner::summaryLine(opt.battle, summary).c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The battle lab has options of its own.
    if (argc > 1 && std::string(argv[1]) == "--lab")
        return lab::labMain(std::vector<std::string>(argv + 2, argv + argc), {"/proc/self/exe", "--lab"});
    DesktopOptions opt;
    std::string error;
    if (!parseDesktopOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "tamberlune: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (opt.help) {
        std::printf("%s", desktopUsage().c_str());
        return 0;
    }
    lune::FileUtils& files = lune::FileUtils::instance();
    if (!opt.writable.empty()) files.setWritablePath(opt.writable);
    else files.setWritablePath(files.writablePath());
    // The writable directory comes first (downloads replace packaged files), then the packaged
    // resources, then the generated art and the packed tables.
    files.setSearchPaths({opt.resources, opt.art, TAMBERLUNE_CONTENT_DIR});
    return opt.battle.empty() ? runGame(opt) : runBattle(opt);
}
