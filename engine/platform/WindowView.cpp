#include "engine/platform/WindowView.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Stage.h"

namespace lune {

namespace {

// The engine's code of a key for the key listeners; 0 for keys they do not get (Escape is the back key).
int keyCode(SDL_Keycode k) {
    if (k >= SDLK_F1 && k <= SDLK_F12) return key::kF1 + static_cast<int>(k - SDLK_F1);
    switch (k) {
        case SDLK_UP: return key::kUp;
        case SDLK_DOWN: return key::kDown;
        case SDLK_LEFT: return key::kLeft;
        case SDLK_RIGHT: return key::kRight;
        case SDLK_RETURN: return key::kEnter;
        case SDLK_BACKSPACE: return key::kBackspace;
        case SDLK_ESCAPE: return 0;
        default: break;
    }
    return k >= 32 && k < 127 ? static_cast<int>(k) : 0;
}

}  // namespace


WindowView::~WindowView() { close(); }

bool WindowView::open(Size frame, const std::string& title) {
    if (!displayAvailable()) {
        log("WindowView: no display to open a window on");
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("WindowView: SDL video did not start: %s", SDL_GetError());
        return false;
    }
    const int w = int(frame.width), h = int(frame.height);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        log("WindowView: cannot make a %dx%d window: %s", w, h, SDL_GetError());
        // close() copes with a half-opened view, so each failure from here on can use it to undo
        // the steps already done.
        close();
        return false;
    }
    if (!PlatformView::open(frame, title)) {
        close();
        return false;
    }
    closing_ = false;
    touching_ = false;
    return true;
}

void WindowView::close() {
    // The renderer is detached from the stage first, then the window goes, and the video subsystem
    // it depends on comes last.
    PlatformView::close();
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // Each window has its own connection to the display (the display may differ the next time).
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowView::contentPosition(int& x, int& y) const {
    if (!window_) return false;
    SDL_GetWindowPosition(window_, &x, &y);
    return true;
}

void WindowView::resizeFrame(int width, int height) {
    if (!renderer_ || width <= 0 || height <= 0) return;
    // SDL can send both RESIZED and SIZE_CHANGED for one resize; the second finds the size already
    // set and stops here.
    if (width == renderer_->width() && height == renderer_->height()) return;
    renderer_->resize(width, height);
    Stage::instance().viewport().setFrameSize(Size(float(width), float(height)));
}

void WindowView::handleEvent(const SDL_Event& e) {
    Viewport& vp = Stage::instance().viewport();
    TouchDispatcher& touches = TouchDispatcher::instance();
    switch (e.type) {
        case SDL_QUIT:
            closing_ = true;
            Loop::instance().end();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                closing_ = true;
                Loop::instance().end();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                resizeFrame(e.window.data1, e.window.data2);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !touching_) {
                touching_ = true;
                touches.touchBegan(vp.frameToDesign(Point(float(e.button.x), float(e.button.y))));
            }
            break;
        case SDL_MOUSEMOTION:
            if (touching_) touches.touchMoved(vp.frameToDesign(Point(float(e.motion.x), float(e.motion.y))));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && touching_) {
                touching_ = false;
                touches.touchEnded(vp.frameToDesign(Point(float(e.button.x), float(e.button.y))));
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) KeyDispatcher::instance().backPressed();
            if (functionKey_ && !e.key.repeat && e.key.keysym.sym >= SDLK_F1 && e.key.keysym.sym <= SDLK_F12)
                functionKey_(static_cast<int>(e.key.keysym.sym - SDLK_F1) + 1);
            if (const int k = keyCode(e.key.keysym.sym)) KeyDispatcher::instance().keyPressed(k);
            break;
        default:
            break;
    }
}

// Empties the whole queue even after a close request. closing_ stays set until the next open(), so
// later calls return false as well.
bool WindowView::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    return !closing_;
}

void WindowView::present() {
    if (!window_ || !renderer_) return;
    // Fetched anew for each frame, because SDL invalidates the window surface when the window is
    // resized.
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    Image& fb = renderer_->target();
    // Wraps the framebuffer's memory without copying it, at 4 bytes per pixel in R, G, B, A byte
    // order, so the pixels must stay in place until src is freed.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(fb.data(), fb.width(), fb.height(), 32, fb.width() * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!src) return;
    // SDL blends surfaces that have alpha by default, which would multiply the already
    // premultiplied colours by alpha again; NONE copies them as they are.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect dst{0, 0, fb.width(), fb.height()};
    // The blit does not scale, so any part of the window outside the framebuffer would otherwise
    // keep old pixels.
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_BlitSurface(src, nullptr, screen, &dst);
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurface(window_);
}

int WindowView::run(int maxFrames) {
    if (!window_ || !renderer_) return 0;
    using clock = std::chrono::steady_clock;
    Loop& loop = Loop::instance();
    int ran = 0;
    auto next = clock::now();
    while ((maxFrames <= 0 || ran < maxFrames) && !loop.isEnding()) {
        // Input is handled before the frame, so the frame sees it, and a close request ends the
        // run without drawing another.
        if (!pumpEvents()) break;
        const auto interval = std::chrono::duration<double>(loop.frameInterval() > 0 ? loop.frameInterval() : 1.0 / 60);
        // Unlike a headless run, a paused window keeps waiting, since an event may start the loop
        // again. These rounds do not count towards maxFrames, and resetting the deadline keeps the
        // pause from counting as lag.
        if (!loop.isAnimating()) {
            std::this_thread::sleep_for(interval);
            next = clock::now();
            continue;
        }
        // Every frame advances the game by one frame interval, as headless frames do, so the
        // window and the headless program show the same pictures; pacing keeps it at the frame
        // rate (a machine that falls behind runs the game slower rather than skipping).
        const float dt = loop.frameInterval();
        runOneFrame(dt);
        present();
        ++ran;
        // The deadline advances from the previous one, not from now, so the work time is absorbed:
        // with a 20 ms interval and 8 ms of work, the sleep is 12 ms.
        next += std::chrono::duration_cast<clock::duration>(interval);
        const auto after = clock::now();
        if (next > after) std::this_thread::sleep_until(next);
        else next = after;  // fell behind: do not try to catch up
    }
    writePendingScreenshots();
    return ran;
}

}  // namespace lune
