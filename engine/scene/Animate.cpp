/*
 * Converts the action's progress from 0 to 1 into a frame index and puts that frame on the target
 * sprite. The constructor prepares the frame start times, startWithTarget resets the progress
 * state, and update moves through the frames until stop restores the original if one was saved.
 */
#include "engine/scene/Animate.h"

#include <cmath>

#include "engine/scene/Sprite.h"

namespace lune {

namespace {
// Zero loops counts as one, for both the duration and the passes in update.
unsigned loopsOf(const Animation* a) { return a->loops() == 0 ? 1 : a->loops(); }
}  // namespace

Animate* Animate::create(Animation* animation) {
    if (!animation || animation->frames().empty()) return nullptr;
    return autoreleased(new Animate(animation));
}

Animate::Animate(Animation* animation) : IntervalAction(animation->duration() * float(loopsOf(animation))) {
    assignRetained(animation_, animation);
    const float total = animation->totalDelayUnits();
    float acc = 0;
    for (const AnimationFrame* f : animation->frames()) {
        // Delays of 1, 2 and 1 units give starts of 0, 0.25 and 0.75. With a total of zero, all
        // frames start at 0.
        splitTimes_.push_back(total > 0 ? acc / total : 0);
        acc += f->delayUnits();
    }
}

Animate::~Animate() {
    releaseAndClear(original_);
    releaseAndClear(animation_);
}

void Animate::startWithTarget(ActionTarget* target) {
    IntervalAction::startWithTarget(target);
    releaseAndClear(original_);
    if (auto* s = dynamic_cast<Sprite*>(target); s && animation_->restoreOriginalFrame()) assignRetained(original_, s->spriteFrame());
    nextFrame_ = 0;
    current_ = -1;
    executedLoops_ = 0;
}

void Animate::show(int index) {
    current_ = index;
    if (auto* s = dynamic_cast<Sprite*>(target())) s->setSpriteFrame(animation_->frames()[std::size_t(index)]->spriteFrame());
}

void Animate::update(float t) {
    const int n = int(animation_->frames().size());
    // The end is handled apart, because a whole number of passes has a fraction of 0 and would
    // select the first frame again.
    if (t >= 1.0f) {
        if (current_ != n - 1) show(n - 1);
        return;
    }
    // With 2 loops, t = 0.6 gives 1.2: loop 1, at 0.2 of its pass.
    float pass = t * float(loopsOf(animation_));
    const unsigned loop = unsigned(pass);
    if (loop > executedLoops_) {
        nextFrame_ = 0;
        executedLoops_ = loop;
    }
    pass -= std::floor(pass);
    // After a long step, each frame passed over is still shown in turn, ending on the one due now.
    for (int i = nextFrame_; i < n; ++i) {
        if (splitTimes_[std::size_t(i)] > pass) break;
        nextFrame_ = i + 1;
        show(i);
    }
}

void Animate::stop() {
    if (auto* s = dynamic_cast<Sprite*>(target()); s && original_) s->setSpriteFrame(original_);
    releaseAndClear(original_);
    IntervalAction::stop();
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames;
    // Frames are cloned, so the reversed animation does not share them with this one.
    for (auto it = animation_->frames().rbegin(); it != animation_->frames().rend(); ++it) frames.push_back((*it)->clone());
    Animation* a = Animation::create(frames, animation_->delayPerUnit(), animation_->loops());
    a->setRestoreOriginalFrame(animation_->restoreOriginalFrame());
    return create(a);
}

}  // namespace lune
