/*
 * Builds a tree of bones from named shared data and lets an animation object pose it on each
 * update. Setting up looks up the data, creates the animation, attaches the bones, poses them once
 * and measures the result. The animation holds plain pointers into the data, which the armature's
 * shared pointer keeps alive.
 */
#include "engine/armature/Armature.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"

namespace lune {

Armature* Armature::create(const std::string& name) {
    auto* a = new Armature();
    if (!a->init(name)) {
        a->release();
        return nullptr;
    }
    return autoreleased(a);
}

// With an empty name no data is looked up, so this succeeds with an animation but no bones.
Armature* Armature::create() { return create(std::string()); }

Armature::Armature() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Armature::~Armature() {
    if (animation_) {
        // Detached first because someone else may still hold a reference to the animation after
        // the armature is gone.
        animation_->detach();
        releaseAndClear(animation_);
    }
    for (Bone* b : bones_) b->release();
}

ArmatureAnimation* Armature::createAnimation() { return ArmatureAnimation::create(this); }

bool Armature::init(const std::string& name) {
    if (initialised_) {
        log("Armature \"%s\": already set up", this->name().c_str());
        return false;
    }
    // The lookup comes before any member changes, so a failed call leaves the armature untouched.
    std::shared_ptr<const ArmatureData> data;
    if (!name.empty()) {
        data = ArmatureDataManager::instance().armatureData(name);
        if (!data) {
            log("AnimationData not exist! ");
            return false;
        }
    }
    setName(name.empty() ? std::string("new_armature") : name);
    data_ = std::move(data);
    if (!animation_) {
        animation_ = createAnimation();
        if (animation_) animation_->retain();
    }
    if (data_) {
        for (const BoneData& bd : data_->bones) {
            Bone* b = Bone::create(bd);
            b->retain();
            bones_.push_back(b);
            byName_[bd.name] = b;
            Node* parentNode = this;
            // A parent is found only if it is listed before its child; otherwise the bone hangs
            // directly on the armature.
            if (!bd.parent.empty()) {
                auto it = byName_.find(bd.parent);
                if (it != byName_.end()) parentNode = it->second;
            }
            parentNode->addChild(b, bd.z);
        }
    }
    if (animation_) {
        animation_->data_ = data_.get();
        // Shown before anything plays: the first frame of the first movement.
        if (data_ && !data_->movements.empty()) {
            // The first movement is lent to the animation for one pose, then the previous one is
            // put back. The track list is cleared on both sides so that entries for one movement
            // are not used with another.
            const MovementData* saved = animation_->movement_;
            animation_->movement_ = &data_->movements.front();
            animation_->trackBones_.clear();
            animation_->applyPoseAt(0);
            animation_->movement_ = saved;
            animation_->trackBones_.clear();
        }
    }
    // Measured after the pose, since the bounds depend on which sprites it shows.
    setContentSize(displayBounds().size);
    scheduleUpdate();
    initialised_ = true;
    return true;
}

Bone* Armature::bone(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

Rect Armature::displayBounds() const {
    bool any = false;
    Rect bounds;
    for (Bone* b : bones_) {
        Sprite* s = b->displaySprite();
        if (!s->isVisible() || !s->spriteFrame()) continue;
        Affine t = s->nodeToParentTransform();
        bool shown = true;
        for (Node* n = s->parent(); n && n != this; n = n->parent()) {
            if (!n->isVisible()) shown = false;
            // Each ancestor's transform goes in front, carrying the box up to the armature's own
            // space. The armature's own transform and visibility stay out.
            t = n->nodeToParentTransform().concat(t);
        }
        if (!shown) continue;
        const Size cs = s->contentSize();
        const Rect r = t.applyRect(Rect(0, 0, cs.width, cs.height));
        // The first box is taken as it is, so the default rectangle does not enter the union.
        // Boxes spanning x 0 to 10 and 20 to 30 give 0 to 30.
        bounds = any ? bounds.unionWith(r) : r;
        any = true;
    }
    return bounds;
}

void Armature::update(float dt) {
    if (animation_) animation_->update(dt);
}

}  // namespace lune
