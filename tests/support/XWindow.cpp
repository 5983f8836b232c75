#include "tests/support/XWindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/scene/Stage.h"

namespace lune::test {

std::string XWindow::start(int width, int height) {
#if defined(__SANITIZE_ADDRESS__)
    // SDL's X11 client libraries keep allocations the leak checker reports; the window is tested
    // in the plain build.
    skipped_ = true;
    return "window tests run in the build without sanitizers";
#endif
    std::string error;
    if (!server_.start(error, width, height)) {
        skipped_ = error == "absent";
        return skipped_ ? "Xvfb is not installed" : "cannot start Xvfb: " + error;
    }
    xdotool_ = findProgram("xdotool");
    if (xdotool_.empty()) {
        skipped_ = true;
        return "xdotool is not installed";
    }
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    if (old) oldDisplay_ = old;
    setenv("DISPLAY", server_.display().c_str(), 1);
    displaySet_ = true;
    return "";
}

bool XWindow::open(const char* title) {
    if (!view.open(Size(640, 960), title)) return false;
    Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    return true;
}

void XWindow::close() {
    view.close();
    if (!displaySet_) return;
    displaySet_ = false;
    if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else unsetenv("DISPLAY");
}

void XWindow::send(const std::string& args) {
    const std::string cmd = xdotool_ + " " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (int i = 0; i < 4; ++i) {
        SDL_Delay(15);
        ASSERT_TRUE(view.pumpEvents());
    }
    view.run(1);
}

}  // namespace lune::test
