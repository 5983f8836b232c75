// The desktop program: runs the game headless with manual stepping (and, with the drawing layer, in a
// window). Options are parsed in DesktopOptions; everything else lives in the engine and the game.
#include <cstdio>
#include <cstdlib>

#include "AppDelegate.h"
#include "DesktopOptions.h"
#include "LuaManage.h"
#include "Manage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"

namespace {

int runHeadless(const DesktopOptions& opt) {
    lune::Loop& loop = lune::Loop::instance();
    loop.setClock(lune::ClockKind::Manual);
    lune::Stage::instance().viewport().setFrameSize(opt.frameSize);

    AppDelegate app(opt.seed);
    if (!app.onLaunchFinished()) {
        std::fprintf(stderr, "tamberlune: launch failed\n");
        return 1;
    }
    int status = 0;
    int frames = opt.frames;
    if (!opt.script.empty()) {
        status = LuaManage::runMainScript(opt.script) ? 0 : 1;
        frames = opt.framesGiven && status == 0 ? opt.frames : 0;
    }
    int ran = 0;
    while (ran < frames && !loop.isEnding()) {
        loop.step(loop.frameInterval());
        ++ran;
    }
    Tamberlune_releaseGame();
    lune::Stage::instance().reset();
    lune::AutoreleasePool::current().drain();
    std::printf("tamberlune: ran %d frames (%.2f s of game time), seed %ld\n", ran, loop.elapsed(), opt.seed);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    DesktopOptions opt;
    std::string error;
    if (!parseDesktopOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "tamberlune: %s\n\n%s", error.c_str(), desktopUsage().c_str());
        return 2;
    }
    if (opt.help) {
        std::printf("%s", desktopUsage().c_str());
        return 0;
    }
    lune::FileUtils& files = lune::FileUtils::instance();
    if (!opt.writable.empty()) files.setWritablePath(opt.writable);
    else files.setWritablePath(files.writablePath());
    files.setSearchPaths({opt.resources});
    return runHeadless(opt);
}
