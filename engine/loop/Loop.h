// The frame loop (one per process).
//
// One frame: client->onFrameBegin(dt) (input), scheduler.update(dt) (actions, per-frame updates,
// timers, all on game time = dt × time scale; skipped while paused), client->onFrameDraw(), then
// the autorelease pool is drained. With the manual clock, step(dt) runs exactly one frame and
// nothing reads the wall clock; the real clock's run() measures frame times itself.
#pragma once

#include <cstdint>

#include "engine/loop/ActionManager.h"
#include "engine/loop/Scheduler.h"

namespace lune {

struct FrameClient {
    virtual ~FrameClient() = default;
    // Before timers and actions, with the frame's real time (input is processed here).
    virtual void onFrameBegin(float dt) { (void)dt; }
    // After timers and actions.
    virtual void onFrameDraw() {}
    // Called by run() in place of frames while the loop is stopped, so the platform can keep
    // polling its events (a window coming back to the foreground).
    virtual void onIdle() {}
};

enum class ClockKind { Manual, Real };

class Loop {
public:
    static Loop& instance();

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }

    void setFrameClient(FrameClient* client) { client_ = client; }
    FrameClient* frameClient() const { return client_; }

    // Seconds per frame of stepFrames() and run(); values <= 0 are refused.
    void setFrameInterval(float seconds);
    float frameInterval() const { return interval_; }

    void setClock(ClockKind k) { clock_ = k; }
    ClockKind clock() const { return clock_; }

    // Exactly one frame of dt real seconds (negative counts as 0). Does nothing while stopped.
    void step(float dt);
    // n frames of frameInterval().
    void stepFrames(int n);

    // Background and foreground: a stopped loop runs no frames at all.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Paused: frames still run, draw and drain the pool, but game time stands still.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // The global time scale; forwards to the scheduler.
    void setTimeScale(float s) { scheduler_.setTimeScale(s); }
    float timeScale() const { return scheduler_.timeScale(); }

    // Runs frames until end() is requested. Real clock: one frame per frameInterval() of wall
    // time, sleeping in between, each frame getting the measured time (at most kMaxRealStep, so a
    // stall does not fast-forward the game). Manual clock: frames of frameInterval() back to back.
    // While stopped it calls the client's onIdle() instead; stopped with no client it returns.
    void run();
    static constexpr float kMaxRealStep = 0.25f;

    // Requests the end of the application; run() returns after the current frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    uint64_t frameCount() const { return frames_; }
    // Game seconds elapsed: the sum of dt × time scale over the frames that were not paused.
    double elapsed() const { return elapsed_; }

    // Back to a fresh state: manual clock, interval 1/60, scale 1, no client, scheduler and actions
    // emptied, running and not paused, not ending, counters at 0.
    void reset();

private:
    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    Scheduler scheduler_;
    ActionManager actions_;
    FrameClient* client_ = nullptr;
    float interval_ = 1.0f / 60;
    ClockKind clock_ = ClockKind::Manual;
    bool animating_ = true;
    bool paused_ = false;
    bool ending_ = false;
    bool inFrame_ = false;
    uint64_t frames_ = 0;
    double elapsed_ = 0;
};

}  // namespace lune
