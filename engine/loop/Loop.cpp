#include "engine/loop/Loop.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"

namespace lune {

Loop& Loop::instance() {
    static Loop loop;
    return loop;
}

Loop::Loop() { scheduler_.setActionManager(&actions_); }

// Members are still alive here, so targets released by the reset may call back into the loop.
Loop::~Loop() { reset(); }

void Loop::setFrameInterval(float seconds) {
    if (!LUNE_CHECK(std::isfinite(seconds) && seconds > 0, "frame interval must be positive")) return;
    interval_ = seconds;
}

void Loop::step(float dt) {
    if (!animating_) return;
    if (!LUNE_CHECK(!inFrame_, "frame step inside a frame")) return;
    const float real = (std::isfinite(dt) && dt > 0) ? dt : 0.0f;
    inFrame_ = true;
    ++frames_;
    if (client_) client_->onFrameBegin(real);
    if (!paused_) {
        // Same product as the scheduler forms, so elapsed() matches what actions saw.
        const float scaled = real * scheduler_.timeScale();
        scheduler_.update(real);
        elapsed_ += scaled;
    }
    if (client_) client_->onFrameDraw();
    AutoreleasePool::current().drain();
    inFrame_ = false;
}

void Loop::stepFrames(int n) {
    for (int i = 0; i < n; ++i) step(interval_);
}

void Loop::run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!ending_) {
        if (clock_ == ClockKind::Manual) {
            if (animating_) {
                step(interval_);
            } else if (client_) {
                client_->onIdle();
            } else {
                // No frames and no client: nothing could ever start the loop again.
                assertSoft("run: the loop is stopped and has no client");
                return;
            }
            continue;
        }
        const auto frameStart = Clock::now();
        const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval_));
        if (!animating_) {
            if (client_) client_->onIdle();
            std::this_thread::sleep_until(frameStart + budget);
            last = Clock::now();  // the time in the background is not game time
            continue;
        }
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        if (dt > kMaxRealStep) dt = kMaxRealStep;
        step(dt);
        std::this_thread::sleep_until(frameStart + budget);
    }
}

void Loop::reset() {
    actions_.reset();
    scheduler_.reset();
    scheduler_.setActionManager(&actions_);
    scheduler_.setTimeScale(1.0f);
    client_ = nullptr;
    interval_ = 1.0f / 60;
    clock_ = ClockKind::Manual;
    animating_ = true;
    paused_ = false;
    ending_ = false;
    frames_ = 0;
    elapsed_ = 0;
}

}  // namespace lune
