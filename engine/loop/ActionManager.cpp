#include "engine/loop/ActionManager.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace lune {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    reset();
    for (Element* e : elements_) delete e;
    for (Element* e : spare_) delete e;
}

ActionManager::Element* ActionManager::find(ActionTarget* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, ActionTarget* target, bool paused) {
    if (!LUNE_CHECK(action != nullptr && target != nullptr, "addAction needs an action and a target")) return;
    // One action object cannot run twice at once: its state would be shared.
    if (!LUNE_CHECK(!action->isRunning(), "action is already running")) return;
    Element* e = find(target);
    if (!e) {
        if (spare_.empty()) {
            e = new Element();
        } else {
            e = spare_.back();
            spare_.pop_back();
        }
        e->target = target;
        e->paused = paused;
        e->removed = false;
        e->live = 0;
        e->slots.clear();
        target->retain();
        elements_.push_back(e);
        index_.emplace(target, e);
    }
    action->retain();
    e->slots.push_back({action, updating_ ? pass_ : 0});
    ++e->live;
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Element* e, std::size_t i) {
    Action* a = e->slots[i].action;
    if (!a) return;
    e->slots[i].action = nullptr;
    --e->live;
    dirty_ = true;
    if (a->isRunning()) a->stop();
    if (updating_) {
        actionsLater_.push_back(a);
    } else {
        a->release();
    }
}

void ActionManager::retire(Element* e) {
    if (e->removed) return;
    e->removed = true;
    dirty_ = true;
    index_.erase(e->target);
    // While an update runs, an action of some target may still be on the stack; its target
    // must outlive the pass.
    if (updating_) {
        releaseLater_.push_back(e->target);
    } else {
        e->target->release();
    }
}

void ActionManager::removeAllActionsFromTarget(ActionTarget* target) {
    Element* e = find(target);
    if (!e) return;
    // Only what is there now: a stop() that starts a new action on the target keeps it.
    const std::size_t n = e->slots.size();
    for (std::size_t i = 0; i < n && !e->removed; ++i) removeSlot(e, i);
    if (!e->removed && e->live == 0) retire(e);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->originalTarget());
    if (!e) return;
    for (std::size_t i = 0; i < e->slots.size(); ++i) {
        if (e->slots[i].action == action) {
            removeSlot(e, i);
            break;
        }
    }
    if (!e->removed && e->live == 0) retire(e);
}

void ActionManager::removeActionByTag(int tag, ActionTarget* target) {
    if (!LUNE_CHECK(tag != Action::kInvalidTag, "invalid action tag")) return;
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->slots.size(); ++i) {
        Action* a = e->slots[i].action;
        if (a && a->tag() == tag) {
            removeSlot(e, i);
            break;
        }
    }
    if (!e->removed && e->live == 0) retire(e);
}

void ActionManager::removeAllActionsByTag(int tag, ActionTarget* target) {
    if (!LUNE_CHECK(tag != Action::kInvalidTag, "invalid action tag")) return;
    Element* e = find(target);
    if (!e) return;
    const std::size_t n = e->slots.size();
    for (std::size_t i = 0; i < n && !e->removed; ++i) {
        Action* a = e->slots[i].action;
        if (a && a->tag() == tag) removeSlot(e, i);
    }
    if (!e->removed && e->live == 0) retire(e);
}

Action* ActionManager::getActionByTag(int tag, ActionTarget* target) const {
    if (!LUNE_CHECK(tag != Action::kInvalidTag, "invalid action tag")) return nullptr;
    Element* e = find(target);
    if (!e) return nullptr;
    for (const Slot& s : e->slots) {
        if (s.action && s.action->tag() == tag) return s.action;
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActions(ActionTarget* target) const {
    Element* e = find(target);
    return e ? e->live : 0;
}

void ActionManager::pauseTarget(ActionTarget* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(ActionTarget* target) {
    if (Element* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(ActionTarget* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    if (updating_) {
        assertSoft("action manager update re-entered");
        return;
    }
    updating_ = true;
    ++pass_;
    // Targets that arrive during the pass only hold actions that wait for the next one.
    const std::size_t count = elements_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Element* e = elements_[i];
        if (e->removed || e->paused) continue;
        // Slots only grow during a pass, so indices stay valid.
        for (std::size_t j = 0; j < e->slots.size(); ++j) {
            Action* a = e->slots[j].action;
            if (!a || e->slots[j].addedPass == pass_) continue;
            if (!a->isRunning()) {  // stopped by hand: nothing left to step
                removeSlot(e, j);
                continue;
            }
            a->step(dt);
            if (e->slots[j].action == a && a->isDone()) removeSlot(e, j);
            if (e->removed || e->paused) break;
        }
        if (!e->removed && e->live == 0) retire(e);
    }
    updating_ = false;
    if (dirty_) compact();
    releasePending();
}

void ActionManager::releasePending() {
    // Releasing may destroy actions and targets, whose destructors may come back here; with the
    // pass over, whatever they remove is released at once and not queued.
    for (std::size_t i = 0; i < actionsLater_.size(); ++i) actionsLater_[i]->release();
    actionsLater_.clear();
    for (std::size_t i = 0; i < releaseLater_.size(); ++i) releaseLater_[i]->release();
    releaseLater_.clear();
}

void ActionManager::compact() {
    dirty_ = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (e->removed) {
            e->slots.clear();
            e->target = nullptr;
            spare_.push_back(e);
            continue;
        }
        std::erase_if(e->slots, [](const Slot& s) { return s.action == nullptr; });
        elements_[out++] = e;
    }
    elements_.resize(out);
}

void ActionManager::reset() {
    // Snapshot by index: stop() callbacks may add targets, which are dropped too.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        Element* e = elements_[i];
        if (!e->removed) removeAllActionsFromTarget(e->target);
        if (!e->removed) {
            // Actions started by a stop() while resetting.
            for (std::size_t j = 0; j < e->slots.size(); ++j) removeSlot(e, j);
            retire(e);
        }
    }
    if (!updating_) {
        compact();
        releasePending();
    }
}

}  // namespace lune
