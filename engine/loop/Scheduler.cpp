/*
 * Runs game-time callbacks for targets. Each target with something scheduled has one Record, found
 * through index_, which holds its per-frame Update and its keyed Timers. Callbacks may change the
 * lists that update() is walking, so during a pass (updating_ is true) removals only set a removed
 * flag and dirty_, and new updates wait in pendingUpdates_. The end of update() then runs
 * mergePending() and, if dirty_, compact(). Outside a pass, updates and timers are freed at once,
 * while an emptied record still waits for the next compaction.
 */
#include "engine/loop/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/Timing.h"

namespace lune {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    reset();
    compact();
    for (Record* r : records_) {
        for (Timer* t : r->timers) delete t;
        delete r;
    }
    for (Update* u : updates_) delete u;
    for (Update* u : pendingUpdates_) delete u;
}

Scheduler::Record* Scheduler::find(Object* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

Scheduler::Record* Scheduler::obtain(Object* target, bool paused) {
    if (Record* r = find(target)) return r;
    auto* r = new Record();
    r->target = target;
    r->paused = paused;
    records_.push_back(r);
    index_.emplace(target, r);
    return r;
}

Scheduler::Timer* Scheduler::findTimer(Record* r, const std::string& key) const {
    for (Timer* t : r->timers) {
        if (!t->removed && t->key == key) return t;
    }
    return nullptr;
}

// Retires a record with neither an update nor live timers. It leaves index_ at once, so a callback
// that schedules the target again in the same pass gets a new record, and with it a new paused
// state: a pause does not outlive the last thing scheduled.
void Scheduler::dropIfEmpty(Record* r) {
    if (r->removed || r->update || r->liveTimers > 0) return;
    // The record itself goes at the next compaction; it holds no callbacks.
    r->removed = true;
    index_.erase(r->target);
    dirty_ = true;
}

void Scheduler::insertUpdate(Update* u) {
    // upper_bound puts u behind those of equal priority: into priorities 0, 0, 5 a new 0 goes to
    // index 2. Ties keep their scheduling order because pendingUpdates_ is merged front to back.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), u,
                                [](const Update* a, const Update* b) { return a->priority < b->priority; });
    updates_.insert(pos, u);
}

void Scheduler::removeUpdate(Record* r) {
    Update* u = r->update;
    if (!u) return;
    // The record lets go first, so hasUpdate() turns false at once and a new Update can take the
    // slot while the old one still waits for deletion.
    r->update = nullptr;
    u->removed = true;
    if (updating_) {
        dirty_ = true;  // its callback may be running
        return;
    }
    for (auto* list : {&updates_, &pendingUpdates_}) {
        auto it = std::find(list->begin(), list->end(), u);
        if (it != list->end()) list->erase(it);
    }
    delete u;
}

void Scheduler::scheduleUpdate(Object* target, int priority, bool paused, Callback fn) {
    if (!LUNE_CHECK(target != nullptr && fn != nullptr, "scheduleUpdate needs a target and a callback")) return;
    Record* r = obtain(target, paused);
    // There is no dropIfEmpty() after this removal, so the record and its paused state survive the
    // replacement.
    removeUpdate(r);
    auto* u = new Update{target, r, priority, nextOrder_++, std::move(fn)};
    r->update = u;
    if (updating_) {
        pendingUpdates_.push_back(u);
    } else {
        insertUpdate(u);
    }
}

void Scheduler::unscheduleUpdate(Object* target) {
    Record* r = find(target);
    if (!r) return;
    removeUpdate(r);
    dropIfEmpty(r);
}

bool Scheduler::hasUpdate(Object* target) const {
    Record* r = find(target);
    return r && r->update;
}

// Also run when an existing key is scheduled again. Once the timer has fired, the next mark counts
// from the last one and the delay no longer matters: with lastAt 1.0 and a new interval of 0.25,
// nextAt becomes 1.25. A non-finite, negative or tiny interval becomes 0, meaning every frame.
void Scheduler::configure(Timer* t, float interval, unsigned repeat, float delay) {
    t->interval = (std::isfinite(interval) && interval > timing::kZeroDuration) ? interval : 0.0;
    t->delay = (std::isfinite(delay) && delay > 0) ? delay : 0.0;
    t->repeat = repeat;
    t->nextAt = t->fired == 0 ? (t->delay > 0 ? t->delay : t->interval) : t->lastAt + t->interval;
}

void Scheduler::schedule(Callback fn, Object* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (!LUNE_CHECK(target != nullptr && fn != nullptr, "schedule needs a target and a callback")) return;
    Record* r = obtain(target, paused);
    if (Timer* t = findTimer(r, key)) {
        if (t->firing) {
            // Replacing a function while it runs would destroy it under its own feet.
            t->pendingFn = std::move(fn);
            t->hasPendingFn = true;
        } else {
            t->fn = std::move(fn);
        }
        configure(t, interval, repeat, delay);
        // A lowered repeat may leave nothing owed: after 3 firings, repeat 2 allows 2 + 1 = 3, so
        // the timer goes now instead of firing a fourth time.
        if (repeat != kForever && t->fired >= static_cast<uint64_t>(repeat) + 1) {
            removeTimer(r, t);
            dropIfEmpty(r);
        }
        return;
    }
    auto* t = new Timer();
    t->key = key;
    t->fn = std::move(fn);
    // pass_ is at least 1 during a pass, so 0 marks a timer that may run in the very next update.
    // A timer made in a callback carries the current pass number, and update() skips it until the
    // following pass.
    t->bornPass = updating_ ? pass_ : 0;
    configure(t, interval, repeat, delay);
    r->timers.push_back(t);
    ++r->liveTimers;
}

void Scheduler::scheduleOnce(Callback fn, Object* target, const std::string& key, float delay) {
    schedule(std::move(fn), target, key, 0, 0, delay, false);
}

void Scheduler::removeTimer(Record* r, Timer* t) {
    if (t->removed) return;
    t->removed = true;
    // Counted down at once, so dropIfEmpty() can judge the record while the marked timer is still
    // in the vector.
    --r->liveTimers;
    if (updating_) {
        dirty_ = true;
        return;
    }
    auto it = std::find(r->timers.begin(), r->timers.end(), t);
    if (it != r->timers.end()) r->timers.erase(it);
    delete t;
}

void Scheduler::unschedule(const std::string& key, Object* target) {
    Record* r = find(target);
    if (!r) return;
    if (Timer* t = findTimer(r, key)) removeTimer(r, t);
    dropIfEmpty(r);
}

bool Scheduler::isScheduled(const std::string& key, Object* target) const {
    Record* r = find(target);
    return r && findTimer(r, key) != nullptr;
}

void Scheduler::unscheduleAllForTarget(Object* target) {
    Record* r = find(target);
    if (!r) return;
    removeUpdate(r);
    // Backwards, because outside a pass removeTimer() erases from this vector, and erasing at i
    // does not shift the entries still to be visited.
    for (std::size_t i = r->timers.size(); i-- > 0;) {
        if (i < r->timers.size()) removeTimer(r, r->timers[i]);
    }
    dropIfEmpty(r);
}

void Scheduler::pauseTarget(Object* target) {
    if (Record* r = find(target)) r->paused = true;
}

void Scheduler::resumeTarget(Object* target) {
    if (Record* r = find(target)) r->paused = false;
}

bool Scheduler::isTargetPaused(Object* target) const {
    Record* r = find(target);
    return r && r->paused;
}

// A scale of 0 is accepted: per-frame callbacks still run, with a dt of 0.
void Scheduler::setTimeScale(float s) {
    if (!LUNE_CHECK(std::isfinite(s) && s >= 0, "time scale must be a finite number >= 0")) return;
    timeScale_ = s;
}

// Adds dt to the timer's clock and fires once for each mark passed. With interval 0.5 and a dt of
// 1.25 it fires for 0.5 and 1.0, each call getting 0.5, and leaves nextAt at 1.5.
void Scheduler::fireTimer(Record* r, Timer* t, float dt) {
    t->elapsed += dt;
    while (!t->removed && timing::reached(t->elapsed, t->nextAt)) {
        const bool perFrame = t->interval == 0;
        // The first call covers the whole wait: with delay 2 and interval 0.5 it gets 2, later
        // calls 0.5.
        const float callDt = perFrame ? dt : static_cast<float>(t->fired == 0 ? t->nextAt : t->interval);
        // The marks and the count move before the call, so a callback that schedules its own key
        // again has configure() count from this firing.
        t->lastAt = t->nextAt;
        t->nextAt += t->interval;
        ++t->fired;
        if (t->repeat != kForever && t->fired >= static_cast<uint64_t>(t->repeat) + 1) {
            // Gone before its last call, so the callback may schedule the same key afresh.
            removeTimer(r, t);
            dropIfEmpty(r);
        }
        t->firing = true;
        // The callback may unschedule this timer or its whole target. During a pass both are only
        // marked, so t and r can still be read afterwards.
        t->fn(callDt);
        t->firing = false;
        if (t->hasPendingFn) {
            t->fn = std::move(t->pendingFn);
            t->pendingFn = nullptr;
            t->hasPendingFn = false;
        }
        // With interval 0 nextAt does not move, so a per-frame timer would loop here forever
        // without the break. If the callback paused its target, the firings still owed come after
        // it resumes, since elapsed is kept.
        if (perFrame || r->removed || r->paused) break;
    }
}

void Scheduler::update(float dt) {
    if (updating_) {
        assertSoft("scheduler update re-entered");
        return;
    }
    const float real = (std::isfinite(dt) && dt > 0) ? dt : 0.0f;
    const float scaled = real * timeScale_;
    updating_ = true;
    ++pass_;
    if (actions_) actions_->update(scaled);
    // New updates wait in pendingUpdates_, so this list does not grow during the pass.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        Update* u = updates_[i];
        if (u->removed || u->record->paused) continue;
        u->fn(scaled);
    }
    // Callbacks may append records and timers and so reallocate these vectors; both loops
    // therefore use indices and read size() each time.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record* r = records_[i];
        if (r->removed || r->paused) continue;
        for (std::size_t j = 0; j < r->timers.size(); ++j) {
            Timer* t = r->timers[j];
            if (t->removed || t->bornPass == pass_) continue;
            fireTimer(r, t, scaled);
            if (r->removed || r->paused) break;
        }
    }
    updating_ = false;
    mergePending();
    if (dirty_) compact();
}

// Frees the removed updates in the pending list itself, since compact() does not look there.
void Scheduler::mergePending() {
    for (Update* u : pendingUpdates_) {
        if (u->removed) {
            delete u;
        } else {
            insertUpdate(u);
        }
    }
    pendingUpdates_.clear();
}

void Scheduler::compact() {
    dirty_ = false;
    // erase_if calls its predicate exactly once per element, so deleting inside it frees each
    // pointer once.
    std::erase_if(updates_, [](Update* u) {
        if (!u->removed) return false;
        delete u;
        return true;
    });
    std::erase_if(records_, [](Record* r) {
        std::erase_if(r->timers, [](Timer* t) {
            if (!t->removed) return false;
            delete t;
            return true;
        });
        if (!r->removed) return false;
        for (Timer* t : r->timers) delete t;
        delete r;
        return true;
    });
}

void Scheduler::reset() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record* r = records_[i];
        if (!r->removed) unscheduleAllForTarget(r->target);
    }
    timeScale_ = 1.0f;
    // Called from a callback, reset() only marks; update() frees everything at its end and
    // finishes the pass with the dt it has already scaled.
    if (!updating_) {
        mergePending();
        compact();
    }
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const Record* r : records_) {
        if (!r->removed) n += r->liveTimers;
    }
    return n;
}

std::size_t Scheduler::updateCount() const {
    std::size_t n = 0;
    for (const Record* r : records_) {
        if (!r->removed && r->update) ++n;
    }
    return n;
}

}  // namespace lune
