// Per-frame updates and keyed timers of targets, all on game time (real time × time scale).
//
// Order within one update: the action manager (when one is attached), then the per-frame updates
// by priority (lower first; equal priorities in order of scheduling), then the timers in the order
// their targets were first scheduled. The scheduler does not retain targets: a target unschedules
// itself before it is destroyed. Scheduling and unscheduling from inside a callback is safe;
// whatever is scheduled during an update starts counting with the next update.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace lune {

class ActionManager;

class Scheduler {
public:
    static constexpr unsigned kForever = 0xffffffffu;
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update of a target, called with the frame's game time. Scheduling a target that
    // already has one replaces it (new priority and callback).
    void scheduleUpdate(Object* target, int priority, bool paused, Callback fn);
    void unscheduleUpdate(Object* target);
    bool hasUpdate(Object* target) const;

    // Timer keyed per target. It fires first when `delay` seconds have passed (with no delay:
    // after one interval), then every `interval` seconds (0: every frame), 1 + repeat times in
    // all (kForever: until unscheduled). Time is accumulated, not reset at each firing, so a
    // timer does not drift, and a step longer than the interval fires it as often as it is owed,
    // each call getting the interval as its dt. A per-frame timer gets the frame's time and fires
    // once per update. Scheduling an existing key again updates the callback, interval, repeat and
    // delay but keeps the time counted and the firings so far.
    // `paused` applies when the target has nothing scheduled yet; otherwise the target keeps its
    // current paused state.
    void schedule(Callback fn, Object* target, const std::string& key, float interval, unsigned repeat, float delay,
                  bool paused);
    void scheduleOnce(Callback fn, Object* target, const std::string& key, float delay);
    void unschedule(const std::string& key, Object* target);
    bool isScheduled(const std::string& key, Object* target) const;
    void unscheduleAllForTarget(Object* target);

    // Pausing a target holds its update and its timers (their time stands still).
    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(Object* target) const;

    // The global time scale ("gameSpeed"). Negative or non-finite values are refused.
    void setTimeScale(float s);
    float timeScale() const { return timeScale_; }

    // The action manager updated first in every update, on game time (not owned).
    void setActionManager(ActionManager* manager) { actions_ = manager; }
    ActionManager* actionManager() const { return actions_; }

    // dt in real seconds; everything runs on dt × timeScale.
    void update(float dt);
    // Drops every update and timer (the action manager stays attached) and sets the scale to 1.
    void reset();

    // Number of live timers and updates (for tests and tools).
    std::size_t timerCount() const;
    std::size_t updateCount() const;

private:
    struct Record;
    struct Timer {
        std::string key;
        Callback fn;
        Callback pendingFn;  // a replacement arriving while fn runs
        bool hasPendingFn = false;
        bool firing = false;
        bool removed = false;
        double interval = 0;
        double delay = 0;
        unsigned repeat = 0;
        double elapsed = 0;  // game time since scheduling
        double nextAt = 0;   // elapsed time of the next firing
        double lastAt = 0;   // elapsed time of the last firing
        unsigned fired = 0;
        uint64_t bornPass = 0;
    };
    struct Update {
        Object* target;
        Record* record;
        int priority;
        uint64_t order;
        Callback fn;
        bool removed = false;
    };
    struct Record {
        Object* target = nullptr;
        bool paused = false;
        bool removed = false;
        Update* update = nullptr;
        std::vector<Timer*> timers;
        std::size_t liveTimers = 0;
    };

    Record* find(Object* target) const;
    Record* obtain(Object* target, bool paused);
    Timer* findTimer(Record* r, const std::string& key) const;
    void configure(Timer* t, float interval, unsigned repeat, float delay);
    void removeTimer(Record* r, Timer* t);
    void removeUpdate(Record* r);
    void insertUpdate(Update* u);
    void dropIfEmpty(Record* r);
    void fireTimer(Record* r, Timer* t, float dt);
    void mergePending();
    void compact();

    std::vector<Update*> updates_;   // sorted by (priority, order)
    std::vector<Update*> pendingUpdates_;
    std::vector<Record*> records_;   // in order of first scheduling
    std::unordered_map<Object*, Record*> index_;
    ActionManager* actions_ = nullptr;
    float timeScale_ = 1.0f;
    uint64_t pass_ = 0;
    uint64_t nextOrder_ = 0;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace lune
