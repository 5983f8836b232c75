/*
 * Builds and copies frame animations, in which each animation holds a reference to its frames and
 * each frame one to its sprite frame. The create functions return autoreleased objects, so a
 * caller that keeps one must retain it.
 */
#include "engine/resources/Animation.h"

#include "engine/resources/TextureCache.h"

namespace lune {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    auto* f = new AnimationFrame();
    assignRetained(f->frame_, frame);
    f->delayUnits_ = delayUnits;
    return autoreleased(f);
}

AnimationFrame::~AnimationFrame() { releaseAndClear(frame_); }

Animation* Animation::create() { return autoreleased(new Animation()); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (AnimationFrame* f : frames) a->addFrame(f);
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

Animation::~Animation() {
    // Balances the retain in addFrame, the one place where frames enter the list.
    for (AnimationFrame* f : frames_) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // A null sprite frame is skipped, so the animation can end up with fewer frames than the list
    // it was given.
    if (frame) addFrame(AnimationFrame::create(frame, 1));
}

void Animation::addFrame(AnimationFrame* frame) {
    if (!frame) return;
    frame->retain();
    frames_.push_back(frame);
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) return false;
    addSpriteFrame(SpriteFrame::create(t, Rect(Point(), t->contentSize())));
    return true;
}

float Animation::totalDelayUnits() const {
    // Frames of 1, 2 and 1 units sum to 4, which at 0.1 seconds per unit makes duration() 0.4.
    float u = 0;
    for (const AnimationFrame* f : frames_) u += f->delayUnits();
    return u;
}

Animation* Animation::clone() const {
    Animation* a = create();
    // The copies share their sprite frames with the originals, but changing a delay in one
    // animation leaves the other alone.
    for (const AnimationFrame* f : frames_) a->addFrame(f->clone());
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

}  // namespace lune
