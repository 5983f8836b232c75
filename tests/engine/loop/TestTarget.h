// A plain ActionTarget for the loop tests: stores every property and records removals.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/AutoreleasePool.h"
#include "engine/loop/ActionManager.h"
#include "engine/loop/ActionTarget.h"

namespace lune::test {

class TestTarget : public ActionTarget {
public:
    explicit TestTarget(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~TestTarget() override {
        if (destroyed_) ++*destroyed_;
    }

    Point position() const override { return pos; }
    void setPosition(Point p) override { pos = p; }
    float scaleX() const override { return sx; }
    float scaleY() const override { return sy; }
    void setScaleX(float s) override { sx = s; }
    void setScaleY(float s) override { sy = s; }
    float rotation() const override { return rot; }
    void setRotation(float d) override { rot = d; }
    uint8_t opacity() const override { return alpha; }
    void setOpacity(uint8_t o) override { alpha = o; }
    Rgb color() const override { return col; }
    void setColor(Rgb c) override { col = c; }
    bool isVisible() const override { return visible; }
    void setVisible(bool v) override { visible = v; }
    // Like a node: cleanup stops its actions, and a parent's reference (if any) is dropped.
    void removeFromParent(bool cleanup) override {
        ++removals;
        lastCleanup = cleanup;
        if (cleanup && manager) manager->removeAllActionsFromTarget(this);
        if (hasParent) {
            hasParent = false;
            release();
        }
    }

    Point pos;
    float sx = 1, sy = 1, rot = 0;
    uint8_t alpha = 255;
    Rgb col;
    bool visible = true;
    int removals = 0;
    bool lastCleanup = false;
    bool hasParent = false;
    ActionManager* manager = nullptr;

private:
    int* destroyed_;
};

// A manager of its own and one target it drives; a test may take the target over (set it to null).
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        target = new TestTarget(&destroyed);
        target->manager = &manager;
    }
    void TearDown() override {
        manager.reset();
        if (target) target->release();
        AutoreleasePool::current().drain();
    }
    void run(Action* a) { manager.addAction(a, target, false); }

    ActionManager manager;
    int destroyed = 0;
    TestTarget* target = nullptr;
};

}  // namespace lune::test

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/loop/Action.h"

namespace lune::test {

// What a ProbeAction saw, in order.
struct ProbeEvent {
    std::string name;
    char kind;  // 's' start, 'u' update, 'x' stop
    float t;
};

// An interval action that only records its calls into a shared journal.
class ProbeAction : public IntervalAction {
public:
    ProbeAction(std::string name, float duration, std::vector<ProbeEvent>* journal)
        : IntervalAction(duration), name_(std::move(name)), journal_(journal) {}
    void startWithTarget(ActionTarget* target) override {
        IntervalAction::startWithTarget(target);
        journal_->push_back({name_, 's', 0});
    }
    void update(float t) override { journal_->push_back({name_, 'u', t}); }
    void stop() override {
        journal_->push_back({name_, 'x', 0});
        IntervalAction::stop();
    }
    ProbeAction* clone() const override { return autoreleased(new ProbeAction(name_, duration(), journal_)); }
    ProbeAction* reverse() const override { return clone(); }

private:
    std::string name_;
    std::vector<ProbeEvent>* journal_;
};

inline ProbeAction* probe(std::string name, float duration, std::vector<ProbeEvent>* journal) {
    return autoreleased(new ProbeAction(std::move(name), duration, journal));
}

}  // namespace lune::test
