// Plays frame animation data on a sprite: each frame shows for its delay units times the seconds
// per unit, the whole run `loops` times; with restore-original-frame the sprite gets back the
// frame it had when the action started once the action stops.
#pragma once

#include <vector>

#include "engine/loop/Action.h"
#include "engine/resources/Animation.h"

namespace lune {

class Sprite;

class Animate : public IntervalAction {
public:
    // Null for null or empty animation data.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* animation() const { return animation_; }
    // Index of the frame shown last (-1 before the first).
    int currentFrameIndex() const { return current_; }

    void startWithTarget(ActionTarget* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    // The frames in reverse order, same timing.
    Animate* reverse() const override;

private:
    explicit Animate(Animation* animation);
    void show(int index);

    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_;  // start of each frame as a fraction of one pass
    SpriteFrame* original_ = nullptr;
    int nextFrame_ = 0;
    int current_ = -1;
    unsigned executedLoops_ = 0;
};

}  // namespace lune
