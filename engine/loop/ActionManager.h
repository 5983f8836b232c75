// Runs the actions of every target, one step per frame.
//
// The manager retains a target while it has actions and releases it when the last one ends or is
// removed; it retains each action while it runs. Adding and removing actions (of any target) from
// inside an action's callback is safe: a removed action is stopped at once and never stepped
// again, and an action added during an update starts stepping with the next update. Removing an
// action calls its stop(), as finishing does. The per-frame update allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/loop/Action.h"

namespace lune {

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target. `paused` applies when the target has no actions yet;
    // otherwise the target keeps its current paused state. An action already running is refused.
    void addAction(Action* action, ActionTarget* target, bool paused);
    void removeAllActionsFromTarget(ActionTarget* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, ActionTarget* target);       // the first with the tag
    void removeAllActionsByTag(int tag, ActionTarget* target);
    Action* getActionByTag(int tag, ActionTarget* target) const;
    std::size_t numberOfRunningActions(ActionTarget* target) const;
    void pauseTarget(ActionTarget* target);
    void resumeTarget(ActionTarget* target);
    bool isTargetPaused(ActionTarget* target) const;
    // Number of targets that have actions.
    std::size_t targetCount() const { return index_.size(); }

    // Steps every running action by dt seconds of game time.
    void update(float dt);
    // Stops and drops every action, releasing every target.
    void reset();

private:
    struct Slot {
        Action* action;      // null once removed
        uint64_t addedPass;  // actions added during a pass wait for the next one
    };
    struct Element {
        ActionTarget* target = nullptr;
        std::vector<Slot> slots;
        std::size_t live = 0;
        bool paused = false;
        bool removed = false;
    };

    Element* find(ActionTarget* target) const;
    // Takes the action out of its slot, stops it and drops the manager's reference.
    void removeSlot(Element* e, std::size_t i);
    // Detaches an element that has no live actions left and releases its target (later, when
    // an update is running).
    void retire(Element* e);
    void compact();
    void releasePending();

    std::vector<Element*> elements_;  // in order of arrival: the stepping order
    std::unordered_map<ActionTarget*, Element*> index_;
    std::vector<Element*> spare_;     // recycled elements, keeping their slot capacity
    // Released at the end of a pass: the action on the stack may be among them, and its target.
    std::vector<Action*> actionsLater_;
    std::vector<ActionTarget*> releaseLater_;
    uint64_t pass_ = 0;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace lune
