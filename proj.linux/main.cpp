// The desktop program: runs the game in a window on the real clock, or headless with manual
// stepping. Options are parsed in DesktopOptions; everything else lives in the engine and the game.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/DirectStart.h"
#include "Classes/devtools/AnimViewer.h"
#include "Classes/net/DesktopPlatform.h"
#include "Classes/loader/DataPack.h"
#include "Classes/app/GameConfig.h"
#include "proj.linux/DesktopOptions.h"
#include "proj.linux/lab/LabBattle.h"
#include "proj.linux/lab/LabPlayer.h"
#include "proj.linux/lab/LabMain.h"
#include "Classes/script/LuaManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightRecord.h"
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
#include "engine/resources/KeyValueStore.h"
#include "engine/scene/Stage.h"

namespace {

// The game server's settings from the options: the signing suffix and the start-up XML's address.
void applyServerOptions(const DesktopOptions& opt) {
    if (!opt.signSuffix.empty()) HttpParsing::setSignSuffix(opt.signSuffix);
    ServerStart::setStartupXmlUrl(opt.server);
    LoaderManager::setUpdatePublicKey(opt.updatePublicKey);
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

// The run's temporary writable directory, if it has one (removed however the run ends).
std::string g_temporaryWritable;

// Stops a run that goes on too long on the wall clock (a script that never returns cannot be
// stopped from inside the frame loop): one line, then the process ends with its own status.
class WallClockGuard {
public:
    WallClockGuard(double seconds, std::string what) : what_(std::move(what)) {
        if (seconds <= 0) return;
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) return;
            std::fprintf(stderr, "tamberlune: %s went over its time limit of %.0f s (wall clock)\n", what_.c_str(), seconds);
            std::fflush(stderr);
            std::error_code ec;
            if (!g_temporaryWritable.empty()) std::filesystem::remove_all(g_temporaryWritable, ec);
            std::_Exit(kExitTimeLimit);
        });
    }
    ~WallClockGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// A writable directory the run can use: made if needed, a directory, and takes a file.
bool usableDirectory(const std::string& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        why = std::filesystem::exists(dir, ec) ? "not a directory" : (ec ? ec.message() : "cannot be made");
        return false;
    }
    std::string probe = dir;
    if (probe.back() != '/') probe += '/';
    probe += ".tamberlune-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// An output file that can be written (made empty now; the run writes it whole).
bool writableFile(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

// What the run wrote on the way that did not reach its file (empty: everything did).
std::string failedOutput() {
    if (!lune::KeyValueStore::lastFailedFlush().empty())
        return "cannot save the settings \"" + lune::KeyValueStore::lastFailedFlush() + "\"";
    if (!FightRecord::failedPath().empty()) return "cannot write the battle log \"" + FightRecord::failedPath() + "\"";
    return {};
}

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
    // The game opens its title unless a script of the developer's runs instead, or the viewer; given
    // a server it goes the start-up road (the start-up XML, the update, then the scripts), else it
    // plays from its packaged tables.
    if (opt.script.empty() && !opt.viewer) {
        if (opt.offline || opt.server.empty()) DirectStart::install();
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
    std::string reason;
    int frames = opt.frames;
    if (!opt.script.empty()) {
        WallClockGuard guard(effectiveTimeLimit(opt), "script " + opt.script);
        std::string error;
        if (!LuaManage::runMainScript(opt.script, &error)) {
            status = kExitError;
            reason = "script " + opt.script + " failed: " + error;
        }
        frames = opt.framesGiven && status == 0 ? opt.frames : 0;
    }
    if (opt.viewer && !AnimViewer::open(opt.resources + "/luaScript/runner.lua")) status = 1;
    if (!opt.screenshot.empty()) view->requestScreenshot(opt.screenshot, screenshotRequestFrame(opt));
    // A window runs until it is closed unless a frame count (or a script) says otherwise.
    const bool untilClosed = view->isWindow() && !opt.framesGiven && opt.script.empty();
    const int ran = untilClosed ? view->run(0) : (frames > 0 ? view->run(frames) : 0);
    view->writePendingScreenshots();
    if (status == 0 && opt.script.empty() && !DirectStart::failure().empty()) {
        status = kExitError;
        reason = DirectStart::failure();
    }
    for (const std::string& path : view->failedScreenshots()) {
        if (!reason.empty()) break;
        reason = "cannot write the screenshot \"" + path + "\"";
        status = kExitError;
    }
    Tamberlune_releaseGame();
    Platform::install(nullptr);
    lune::Audio::instance().setBackend(nullptr);
    sound.reset();
    lune::Stage::instance().reset();
    lune::AutoreleasePool::current().drain();
    view->close();
    if (reason.empty() && !failedOutput().empty()) {
        reason = failedOutput();
        status = kExitError;
    }
    if (!reason.empty()) std::fprintf(stderr, "tamberlune: %s\n", reason.c_str());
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
    WallClockGuard guard(effectiveTimeLimit(opt), "battle " + opt.battle);
    std::string error;
    std::vector<std::string> squad;
    std::map<std::string, int> levels;
    if (!LuaManage::runMainScript(scripts, &error)) {
        reason = "the battle scripts '" + scripts + "' did not load: " + error;
        status = kExitError;
    } else if (!opt.battleSquad.empty() && !lab::readSquadFile(opt.battleSquad, squad, levels, reason)) {
        status = kExitError;
    } else if (!opt.battleSquad.empty() &&
               !LuaManage::sharedHD(true)->callScriptFor<std::string>("Runner_useSquad", lab::squadJson(squad),
                                                                      lab::levelsJson(levels))) {
        // As the lab plays its battles: this squad at these levels and no progress.
        reason = "the battle scripts cannot take the squad";
        status = kExitError;
    } else {
        lab::usePlayer(opt.battlePlayer);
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
        if (status == FightRunner::kEnded && !reason.empty()) status = kExitError;
    }
    Tamberlune_releaseGame();
    Platform::install(nullptr);
    lune::Audio::instance().setBackend(nullptr);
    sound.reset();
    lune::Stage::instance().reset();
    lune::AutoreleasePool::current().drain();
    if (view) view->close();
    // The record is closed with the battle layer: only now is it known to be whole.
    if (status == 0 && !failedOutput().empty()) {
        status = kExitError;
        reason = failedOutput();
    }
    if (status != 0) std::fprintf(stderr, "tamberlune: %s\n", reason.c_str());
    if (summary.levelKnown) std::printf("tamberlune: %s\n", FightRunner::summaryLine(opt.battle, summary).c_str());
    return status;
}

// A temporary writable directory, removed with everything in it when the run ends.
class TemporaryWritable {
public:
    bool make(std::string& why) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamberlune-run-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            why = std::strerror(errno);
            return false;
        }
        path_ = pattern;
        g_temporaryWritable = path_;
        return true;
    }
    const std::string& path() const { return path_; }
    ~TemporaryWritable() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    // The battle lab has options of its own.
    if (argc > 1 && std::string(argv[1]) == "--lab")
        return lab::labMain(std::vector<std::string>(argv + 2, argv + argc), {"/proc/self/exe", "--lab"});
    DesktopOptions opt;
    std::string error;
    if (!parseDesktopOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "tamberlune: %s (see --help)\n", error.c_str());
        return kExitUsage;
    }
    if (opt.help) {
        std::printf("%s", desktopUsage().c_str());
        return kExitOk;
    }
    lune::FileUtils& files = lune::FileUtils::instance();
    TemporaryWritable temporary;
    std::string writable = opt.writable.empty() ? files.writablePath() : opt.writable;
    if (usesTemporaryWritable(opt) || (opt.writable.empty() && !opt.profile.empty())) {
        if (!temporary.make(error)) {
            std::fprintf(stderr, "tamberlune: cannot make a temporary writable directory (%s)\n", error.c_str());
            return kExitError;
        }
        writable = temporary.path();
    }
    if (!usableDirectory(writable, error)) {
        std::fprintf(stderr, "tamberlune: cannot use \"%s\" as the writable directory (%s)\n", writable.c_str(),
                     error.c_str());
        return kExitError;
    }
    files.setWritablePath(writable);
    if (!opt.profile.empty()) lune::KeyValueStore::setFilePathOverride(opt.profile);
    // Outputs that cannot be written are known before anything runs.
    if (!opt.battleLog.empty() && !writableFile(opt.battleLog, error)) {
        std::fprintf(stderr, "tamberlune: cannot write the battle log \"%s\" (%s)\n", opt.battleLog.c_str(),
                     error.c_str());
        return kExitError;
    }
    if (!opt.screenshotDir.empty() && !usableDirectory(opt.screenshotDir, error)) {
        std::fprintf(stderr, "tamberlune: cannot write screenshots into \"%s\" (%s)\n", opt.screenshotDir.c_str(),
                     error.c_str());
        return kExitError;
    }
    // The writable directory comes first (downloads replace packaged files), then the packaged
    // resources, then the generated art and the packed tables.
    files.setSearchPaths({opt.resources, opt.art, TAMBERLUNE_CONTENT_DIR});
    return opt.battle.empty() ? runGame(opt) : runBattle(opt);
}
