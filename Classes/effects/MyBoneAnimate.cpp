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
    // The movement starts before its first frame, which the first update reports.
    nowFrame_ = 0;
    passCompleted_ = false;
    return ok;
}

void MyBoneAnimate::report(int frame) {
    nowFrame_ = frame;
    if (frameCallback) frameCallback(label_, frame, totalFrames_);
}

void MyBoneAnimate::gotoAndPlay(int frameIndex) {
    lune::ArmatureAnimation::gotoAndPlay(frameIndex);
    ++plays_;
    passCompleted_ = false;
    report(frameIndex + 1);
}

void MyBoneAnimate::completePass() {
    passCompleted_ = true;
    runCompleteAction();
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
    // A callback that plays another label or jumps ends this update's reports.
    auto changed = [&] { return plays_ != plays || isPaused(); };
    if (c > nowFrame_) {
        while (nowFrame_ < c) {
            report(nowFrame_ + 1);
            if (changed()) return;
        }
    } else if (c < nowFrame_) {
        // A loop wrapped, or a jump went past the end: the rest of the pass and its end (unless
        // already given), then the new pass from 1. A jump past the end has no rest to report.
        if (nowFrame_ <= totalFrames_) {
            while (nowFrame_ < totalFrames_) {
                report(nowFrame_ + 1);
                if (changed()) return;
            }
            if (!passCompleted_) {
                completePass();
                if (changed()) return;
            }
        }
        nowFrame_ = 0;
        passCompleted_ = false;
        while (nowFrame_ < c) {
            report(nowFrame_ + 1);
            if (changed()) return;
        }
    }
    // Once per pass, also when the pass began on its last frame or the new pass reached it.
    if (c >= totalFrames_ && !passCompleted_) completePass();
}
