// The animation of a role's armature: plays movements by label and reports, after every update,
// each frame number (1-based) the playhead reached since the previous report, in order and across
// a loop wrap, then the end of the movement: once for every pass that reaches its last frame.
#pragma once

#include <string>

#include "Classes/effects/MyAnimation.h"
#include "engine/armature/ArmatureAnimation.h"

class MyBoneAnimate : public lune::ArmatureAnimation {
public:
    static MyBoneAnimate* create(lune::Armature* armature);

    // Plays the movement named label; loop -1 takes the movement's own flag. The fade-in, tween and
    // easing arguments of exported movements are taken as they are (movements are keyed per frame).
    bool play(const std::string& label, int fadeIn = -1, int tween = -1, int loop = -1, int easing = 10000);
    // Jumps to a frame index (0-based) and reports it, 1-based.
    void gotoAndPlay(int frameIndex);
    void runCompleteAction();
    void runframeEventAction();
    void update(float dt) override;

    const std::string& label() const { return label_; }
    int nowFrame() const { return nowFrame_; }
    int totalFrames() const { return totalFrames_; }

    RoleActionCallback completeCallback;
    RoleActionCallback frameCallback;

private:
    explicit MyBoneAnimate(lune::Armature* armature) : lune::ArmatureAnimation(armature) {}
    void report(int frame);
    void completePass();

    std::string label_;
    int nowFrame_ = 0;
    int totalFrames_ = 0;
    unsigned plays_ = 0;  // counts plays and jumps, so reports stop when a callback starts another
    bool passCompleted_ = false;  // the complete callback came for the pass being played
};
