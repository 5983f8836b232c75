// A desktop window (SDL2) showing the framebuffer at the loop's frame rate, each frame advancing
// the game by one frame interval (like headless frames). The left mouse button
// is the single touch, Escape is the back key, closing the window ends the program, and a resized
// window resizes the frame (the viewport keeps its design-resolution policy).
#pragma once

#include <functional>

#include "engine/platform/View.h"

struct SDL_Window;
union SDL_Event;

namespace lune {

class WindowView : public PlatformView {
public:
    WindowView() = default;
    ~WindowView() override;

    // False, with a log line, when there is no display or SDL cannot make the window.
    bool open(Size frame, const std::string& title) override;
    void close() override;
    int run(int maxFrames) override;
    bool isWindow() const override { return true; }

    // Handles the events waiting in the queue; false once the window was asked to close.
    bool pumpEvents();
    // Shows the framebuffer in the window now.
    void present();
    // One event, as pumpEvents() handles it (tests feed synthetic events).
    void handleEvent(const SDL_Event& e);
    // The frame changed size: resize the framebuffer and the viewport's frame.
    void resizeFrame(int width, int height);

    SDL_Window* window() const { return window_; }
    // Where the window's content is on the screen.
    bool contentPosition(int& x, int& y) const;
    bool isTouching() const { return touching_; }
    // Called with n for a press of the function key Fn (1 to 12), between frames.
    void setFunctionKeyHandler(std::function<void(int n)> handler) { functionKey_ = std::move(handler); }

private:
    SDL_Window* window_ = nullptr;
    bool touching_ = false;
    bool closing_ = false;
    std::function<void(int)> functionKey_;
};

}  // namespace lune
