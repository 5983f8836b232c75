// The game's desktop window on an X server of the test's own, driven by the real pointer and keys
// (xdotool), for window tests. DISPLAY names that server while the window is open.
#pragma once

#include <string>

#include "engine/platform/WindowView.h"
#include "tests/support/XServer.h"

namespace lune::test {

class XWindow {
public:
    // Starts the X server and finds xdotool. Empty when ready; otherwise why not, and skipped()
    // tells a missing tool or a sanitizer build (the test is skipped) from a failure.
    std::string start(int width = 800, int height = 1100);
    bool skipped() const { return skipped_; }
    // The window, 640 x 960, showing the design at one pixel a unit.
    bool open(const char* title);
    // The window goes and DISPLAY is as it was.
    void close();
    ~XWindow() { close(); }
    // Runs xdotool with these arguments against the server, then lets the window take what it
    // sent and draws one frame.
    void send(const std::string& args);

    WindowView view;

private:
    XServer server_;
    std::string xdotool_;
    bool displaySet_ = false;
    bool hadDisplay_ = false;
    std::string oldDisplay_;
    bool skipped_ = false;
};

}  // namespace lune::test
