#include "Classes/effects/MyBoneAnimate.h"

MyBoneAnimate* MyBoneAnimate::create(lune::Armature* armature) {
    return lune::autoreleased(new MyBoneAnimate(armature));
}

bool MyBoneAnimate::play(const std::string& label, int fadeIn, int tween, int loop, int easing) {
    (void)fadeIn, (void)tween, (void)easing;
    label_ = label;
    ++plays_;
    const bool ok = lune::ArmatureAnimation::play(label, loop < 0 ? -1 : (loop > 0 ? 1 : 0));
    totalFrames_ = rawDuration();
    return ok;
}

void MyBoneAnimate::report(int frame) {
    nowFrame_ = frame;
    if (frameCallback) frameCallback(label_, frame, totalFrames_);
}

void MyBoneAnimate::gotoAndPlay(int frameIndex) {
    lune::ArmatureAnimation::gotoAndPlay(frameIndex);
    ++plays_;
    report(frameIndex + 1);
}

void MyBoneAnimate::runCompleteAction() {
    if (completeCallback) completeCallback(label_, nowFrame_, totalFrames_);
}

void MyBoneAnimate::runframeEventAction() {
    if (frameCallback) frameCallback(label_, nowFrame_, totalFrames_);
}

void MyBoneAnimate::update(float dt) {
    lune::ArmatureAnimation::update(dt);
    if (isPaused() || dt == 0 || totalFrames_ <= 0) return;
    const unsigned plays = plays_;
    int c = currentFrameIndex() + 1;
    if (c > totalFrames_) c = totalFrames_;
    const int d = c - nowFrame_;
    if (d == 0) return;
    // A callback that plays another label or jumps ends this update's reports.
    auto changed = [&] { return plays_ != plays || isPaused(); };
    if (d >= 1) {
        while (nowFrame_ < c) {
            report(nowFrame_ + 1);
            if (changed()) return;
        }
        if (c >= totalFrames_) runCompleteAction();
        return;
    }
    // A loop wrapped: the rest of the pass, its end (unless already reported), then the new pass.
    if (nowFrame_ < totalFrames_) {
        while (nowFrame_ < totalFrames_) {
            report(nowFrame_ + 1);
            if (changed()) return;
        }
        runCompleteAction();
        if (changed()) return;
    }
    nowFrame_ = 0;
    while (nowFrame_ < c) {
        report(nowFrame_ + 1);
        if (changed()) return;
    }
}
