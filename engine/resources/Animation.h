// Frame animation data: frames with delay units, the seconds per unit, the loop count and whether
// the sprite gets its original frame back at the end.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/resources/SpriteFrame.h"

namespace lune {

class AnimationFrame : public Object {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    ~AnimationFrame() override;
    SpriteFrame* spriteFrame() const { return frame_; }
    void setSpriteFrame(SpriteFrame* f) { assignRetained(frame_, f); }
    float delayUnits() const { return delayUnits_; }
    void setDelayUnits(float u) { delayUnits_ = u; }
    AnimationFrame* clone() const { return create(frame_, delayUnits_); }

private:
    AnimationFrame() = default;
    SpriteFrame* frame_ = nullptr;
    float delayUnits_ = 1;
};

class Animation : public Object {
public:
    static Animation* create();
    // Each frame one delay unit long.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);                 // one delay unit
    void addFrame(AnimationFrame* frame);
    // A frame made from a whole picture file (through the texture cache); false when unreadable.
    bool addSpriteFrameWithFile(const std::string& file);
    const std::vector<AnimationFrame*>& frames() const { return frames_; }

    float delayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float s) { delayPerUnit_ = s; }
    unsigned loops() const { return loops_; }
    void setLoops(unsigned n) { loops_ = n; }
    bool restoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }

    float totalDelayUnits() const;
    // One pass in seconds (loops not included).
    float duration() const { return totalDelayUnits() * delayPerUnit_; }
    // Frames cloned.
    Animation* clone() const;

private:
    Animation() = default;
    std::vector<AnimationFrame*> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace lune
