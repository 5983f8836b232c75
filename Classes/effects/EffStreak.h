// A trail of fading ghost images behind a moving role: every interval a copy of the role's current
// frame is placed at the followed node's position (plus an offset), tinted, and faded out. The
// layer sits in the followed node's parent, one z order below it.
#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Layer.h"

class SpriteBase;

class EffStreak : public lune::Layer {
public:
    // Null when the followed node has no parent to put the streak in.
    static EffStreak* creatMe(SpriteBase* role, lune::Node* followed, float fadeTime, float interval, lune::Rgb color,
                              lune::Point offset);
    ~EffStreak() override;

    // Places one ghost (called every interval).
    void step(float dt);
    // The frame name a ghost of the role's current frame uses: "<role>_<label>/NNNN" with the frame
    // number minus one, or the "_1" form of the label when the first is not cached.
    static std::string ghostFrameName(const SpriteBase* role);

private:
    EffStreak() = default;
    SpriteBase* role_ = nullptr;      // retained
    lune::Node* followed_ = nullptr;  // retained
    float fadeTime_ = 0;
    float interval_ = 0;
    lune::Rgb color_;
    lune::Point offset_;
};
