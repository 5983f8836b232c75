/*
 * Plays an engine animation on a sprite and reports frame numbers through callbacks. step turns
 * elapsed time into a fraction of the whole duration; update scales it by speed and loop count,
 * then shows each frame whose split time has been reached. Once the scaled fraction reaches 1, the
 * complete callback runs. Callbacks may stop or restart the action, so start and stop bump a run
 * counter that update checks after each frame report.
 */
#include "Classes/effects/MyAnimation.h"

#include <algorithm>
#include <cmath>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/loop/Timing.h"
#include "engine/scene/Sprite.h"

MyAnimation::MyAnimation() : lune::IntervalAction(0) {}

MyAnimation::~MyAnimation() {
    lune::releaseAndClear(animation_);
    lune::releaseAndClear(origFrame_);
}

MyAnimation* MyAnimation::create(lune::Animation* animation, const std::string& label) {
    if (!animation) return nullptr;
    auto* a = new MyAnimation();
    a->label_ = label;
    a->setAnimation(animation);
    return lune::autoreleased(a);
}

// Split times are shares of one pass, while the duration covers all loops. Delay units 1, 1, 2
// give 0, 0.25 and 0.5; a zero total puts every frame at 0, so all are due at once.
void MyAnimation::setAnimation(lune::Animation* animation) {
    if (!animation) return;
    lune::assignRetained(animation_, animation);
    const auto& frames = animation->frames();
    setDuration(animation->duration() * static_cast<float>(animation->loops()));
    totalFrames_ = static_cast<int>(frames.size());
    splitTimes_.clear();
    const float all = animation->totalDelayUnits();
    float before = 0;
    for (const lune::AnimationFrame* f : frames) {
        splitTimes_.push_back(all > 0 ? before / all : 0.0f);
        before += f->delayUnits();
    }
    if (!frames.empty() && frames.back()->spriteFrame()) contentRect_ = frames.back()->spriteFrame()->rect();
}

void MyAnimation::setNowFrame(int f) {
    nowFrame_ = f;
    if (frameCallback) frameCallback(label_, f, totalFrames_);
}

// Call it after the start, which sets the time and next frame back to zero. With f = 3 and two
// delays of 0.1 s before it, nextFrame_ becomes index 2 and elapsed_ 0.2, so the next update shows
// frame 3 without reporting it again.
void MyAnimation::setBeginFrame(int f) {
    setNowFrame(f);
    nextFrame_ = f > 0 ? static_cast<std::size_t>(f - 1) : 0;
    double units = 0;
    if (animation_) {
        const auto& frames = animation_->frames();
        for (int i = 0; i < f - 1 && i < static_cast<int>(frames.size()); ++i) units += frames[i]->delayUnits();
        elapsed_ = units * animation_->delayPerUnit();
    }
}

void MyAnimation::runCompleteAction() {
    if (completeCallback) completeCallback(label_, nowFrame_, totalFrames_);
}

void MyAnimation::runframeEventAction() {
    if (frameCallback) frameCallback(label_, nowFrame_, totalFrames_);
}

void MyAnimation::startWithTarget(lune::ActionTarget* target) {
    lune::IntervalAction::startWithTarget(target);
    ++runs_;
    elapsed_ = 0;
    done_ = false;
    lune::releaseAndClear(origFrame_);
    if (animation_ && animation_->restoreOriginalFrame()) {
        if (auto* s = dynamic_cast<lune::Sprite*>(target)) lune::assignRetained(origFrame_, s->spriteFrame());
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void MyAnimation::step(float dt) {
    if (done_) return;
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    float t = 1.0f;
    if (duration_ > lune::timing::kZeroDuration && !lune::timing::reached(elapsed_, duration_)) {
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    } else {
        // Set before update, since a callback there may restart the action and the restart's false
        // must survive.
        done_ = true;
    }
    update(t);
}

namespace {
// Role and effect sprites redo their colour and show rate on every frame change.
void displayFrame(lune::ActionTarget* target, lune::SpriteFrame* frame) {
    if (auto* role = dynamic_cast<SpriteBase*>(target)) role->setDisplayFrame(frame);
    else if (auto* eff = dynamic_cast<EffBase*>(target)) eff->setDisplayFrame(frame);
    else if (auto* s = dynamic_cast<lune::Sprite*>(target)) s->setSpriteFrame(frame);
}
}  // namespace

void MyAnimation::showFrame(std::size_t index) {
    lune::SpriteFrame* frame = animation_->frames()[index]->spriteFrame();
    // A frame without a picture leaves the old one showing, but update still counts it.
    if (!frame) return;
    contentRect_ = frame->rect();
    displayFrame(target_, frame);
}

void MyAnimation::update(float t) {
    if (paused || !animation_ || !target_) return;
    const unsigned run = runs_;
    t *= speed;
    // An ending update skips the loop arithmetic: t stays at 1 or more, so the frames left in the
    // pass are all shown.
    const bool ending = !(t < 1.0f);
    if (!ending) {
        t *= static_cast<float>(animation_->loops());
        // With two loops, t = 0.6 becomes 1.2: one whole pass is over, frames start again from 1,
        // and 0.2 is compared with the split times.
        const auto whole = static_cast<unsigned>(t);
        if (whole > executedLoops_) {
            nextFrame_ = 0;
            setNowFrame(1);
            ++executedLoops_;
            if (runs_ != run) return;  // a callback stopped or restarted the animation
        }
        t = t - std::floor(t);
    }
    // Frame boundaries land on round times that float sums miss by a hair.
    const float eps = static_cast<float>(lune::timing::tolerance(duration_) / std::max(1e-6f, duration_));
    const std::size_t count = animation_->frames().size();
    // A long step can pass several split times; those frames are shown and reported one after
    // another.
    while (nextFrame_ < count && t + eps >= splitTimes_[nextFrame_]) {
        showFrame(nextFrame_);
        ++nextFrame_;
        while (nowFrame_ < static_cast<int>(nextFrame_)) {
            setNowFrame(nowFrame_ + 1);
            if (runs_ != run) return;
        }
    }
    if (!ending) return;
    lune::ActionTarget* target = target_;
    if (loop) {
        if (auto* role = dynamic_cast<SpriteBase*>(target)) role->gotoAndStop(label_, 1, true);
    }
    runCompleteAction();
}

void MyAnimation::stop() {
    if (origFrame_ && target_) displayFrame(target_, origFrame_);
    lune::releaseAndClear(origFrame_);
    ++runs_;
    lune::IntervalAction::stop();
}

MyAnimation* MyAnimation::reverse() const {
    if (!animation_) return nullptr;
    std::vector<lune::AnimationFrame*> frames;
    for (auto it = animation_->frames().rbegin(); it != animation_->frames().rend(); ++it) frames.push_back((*it)->clone());
    lune::Animation* a = lune::Animation::create(frames, animation_->delayPerUnit(), animation_->loops());
    a->setRestoreOriginalFrame(animation_->restoreOriginalFrame());
    return create(a, label_);
}

// The copy starts with default speed, loop and callbacks, as in reverse, but also with an empty
// label.
MyAnimation* MyAnimation::clone() const { return animation_ ? create(animation_->clone(), "") : nullptr; }
