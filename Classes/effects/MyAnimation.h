// A frame animation that reports its frames: plays an engine animation on a sprite and calls the
// frame callback with (label, frame, total frames) for every frame number it reaches, in order, and
// the complete callback at the end of every pass. Frames count from 1.
//
// Split times: frame i is shown once the played fraction of a pass reaches (delay units before
// frame i) / (all delay units). A looped role animation restarts through its sprite's gotoAndStop.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/loop/Action.h"
#include "engine/resources/Animation.h"

// A callback of a role action: a target object and one of its methods taking (label, frame, total).
// The target is not retained.
struct RoleActionCallback {
    using Method = void (lune::Object::*)(const std::string& label, int frame, int total);
    lune::Object* target = nullptr;
    Method method = nullptr;

    explicit operator bool() const { return target && method; }
    void operator()(const std::string& label, int frame, int total) const {
        if (target && method) (target->*method)(label, frame, total);
    }
    bool operator==(const RoleActionCallback& o) const { return target == o.target && method == o.method; }
};

// RoleActionCallback for a method of any object class.
template <class T>
RoleActionCallback roleActionCallback(T* target, void (T::*method)(const std::string&, int, int)) {
    return RoleActionCallback{target, static_cast<RoleActionCallback::Method>(method)};
}

class MyAnimation : public lune::IntervalAction {
public:
    // Null for a null animation.
    static MyAnimation* create(lune::Animation* animation, const std::string& label);
    ~MyAnimation() override;

    void setAnimation(lune::Animation* animation);
    lune::Animation* animation() const { return animation_; }

    // Reports f through the frame callback and makes it the now frame.
    void setNowFrame(int f);
    // setNowFrame(f), and the next frame to show and the time played put on frame f.
    void setBeginFrame(int f);
    void runCompleteAction();
    void runframeEventAction();

    void startWithTarget(lune::ActionTarget* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    void update(float t) override;
    void stop() override;
    MyAnimation* reverse() const override;
    MyAnimation* clone() const override;

    bool paused = false;
    float speed = 1;
    bool loop = false;

    int nowFrame() const { return nowFrame_; }
    int totalFrames() const { return totalFrames_; }
    const std::string& label() const { return label_; }
    void setLabel(const std::string& l) { label_ = l; }
    const lune::Rect& contentRect() const { return contentRect_; }
    double playedTime() const { return elapsed_; }
    const std::vector<float>& splitTimes() const { return splitTimes_; }

    RoleActionCallback completeCallback;
    RoleActionCallback frameCallback;

private:
    MyAnimation();
    void showFrame(std::size_t index);

    lune::Animation* animation_ = nullptr;
    std::vector<float> splitTimes_;
    std::size_t nextFrame_ = 0;
    unsigned executedLoops_ = 0;
    lune::SpriteFrame* origFrame_ = nullptr;
    lune::Rect contentRect_;
    int nowFrame_ = 0;
    int totalFrames_ = 0;
    std::string label_;
    double elapsed_ = 0;
    bool done_ = false;
    unsigned runs_ = 0;  // bumped by every start and stop: a callback that restarts us ends the update
};
