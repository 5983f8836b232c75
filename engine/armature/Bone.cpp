/*
 * Builds a bone node around one sprite and applies poses and displays to it. Rest poses and
 * movement poses both go through applyPose(), and each display change ends in showDisplay(), which
 * alone updates the sprite's picture. forced_ cuts only the pose route off from the display;
 * direct changes still work.
 */
#include "engine/armature/Bone.h"

#include "engine/core/Log.h"
#include "engine/resources/SpriteFrameCache.h"

namespace lune {

Bone* Bone::create(const BoneData& data) { return autoreleased(new Bone(data)); }

// displays_ is a separate copy that can grow at run time, while data_ keeps the list the bone was
// made with.
Bone::Bone(const BoneData& data) : data_(data), displays_(data.displays) {
    setName(data.name);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    sprite_ = Sprite::create();
    sprite_->setAnchorPoint(Point(0.5f, 0.5f));
    addChild(sprite_, 0);
    // Comes last because it needs sprite_ to exist.
    applyRestPose();
}

Bone::~Bone() = default;

const DisplayData* Bone::display(int index) const {
    // The null for -1 is what makes showDisplay() hide the sprite.
    if (index < 0 || index >= int(displays_.size())) return nullptr;
    return &displays_[std::size_t(index)];
}

void Bone::showDisplay(int index) {
    if (index == displayIndex_) return;
    displayIndex_ = index;
    const DisplayData* d = display(index);
    if (!d) {
        sprite_->setVisible(false);
        return;
    }
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(d->frame);
    sprite_->setSpriteFrame(frame);
    sprite_->setPictureName(d->frame);
    sprite_->setPosition(d->offset);
    // A frame missing from the cache shows nothing rather than the previous picture.
    sprite_->setVisible(frame != nullptr);
}

bool Bone::changeDisplayByIndex(int index, bool force) {
    // With two displays, -1, 0 and 1 are accepted and 2 is refused.
    if (index < -1 || index >= int(displays_.size())) {
        log("Bone \"%s\": no display %d (it has %d)", data_.name.c_str(), index, int(displays_.size()));
        return false;
    }
    showDisplay(index);
    // An unforced call does not lift an earlier force; only releaseDisplay() does.
    if (force) forced_ = true;
    return true;
}

bool Bone::changeDisplayByName(const std::string& frame, bool force) {
    for (std::size_t i = 0; i < displays_.size(); ++i)
        if (displays_[i].frame == frame) return changeDisplayByIndex(int(i), force);
    if (!SpriteFrameCache::instance().hasSpriteFrame(frame)) {
        log("Bone \"%s\": no sprite frame \"%s\"", data_.name.c_str(), frame.c_str());
        return false;
    }
    DisplayData d;
    d.frame = frame;
    displays_.push_back(d);
    // The added display takes the next index: with two displays present it becomes 2.
    return changeDisplayByIndex(int(displays_.size()) - 1, force);
}

void Bone::applyRestPose() {
    // A forced display survives this too, as applyPose() skips the display then.
    applyPose(data_.position, data_.rotation, data_.scaleX, data_.scaleY, data_.opacity, data_.defaultDisplay);
}

void Bone::applyPose(Point position, float rotation, float scaleX, float scaleY, uint8_t opacity, int displayIndex) {
    // Most bones hold most values between frames; unchanged values leave the caches alone.
    if (position != this->position()) setPosition(position);
    if (rotation != this->rotation()) setRotation(rotation);
    if (scaleX != this->scaleX()) setScaleX(scaleX);
    if (scaleY != this->scaleY()) setScaleY(scaleY);
    if (opacity != this->opacity()) setOpacity(opacity);
    if (!forced_) showDisplay(displayIndex);
}

}  // namespace lune
