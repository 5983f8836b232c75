/*
 * Keeps animations by name for the whole process and fills itself from property lists. Loading a
 * file first loads the sprite sheets it names, then resolves each animation's frames by name and
 * stores the result through addAnimation. Frames that cannot be found are dropped, and an
 * animation left with none is logged and not stored.
 */
#include "engine/resources/AnimationCache.h"

#include "engine/core/Log.h"
#include "engine/resources/Plist.h"
#include "engine/resources/SpriteFrameCache.h"

namespace lune {

AnimationCache& AnimationCache::instance() {
    static AnimationCache* cache = new AnimationCache();
    return *cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retaining first keeps the object alive when the same animation is added again under its
    // name.
    animation->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = animation;
    } else {
        animations_.emplace(name, animation);
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* a = it->second;
    animations_.erase(it);
    a->release();
}

int AnimationCache::addAnimationsWithFile(const std::string& file) {
    PlistValue root;
    std::string err;
    if (!plist::readFile(file, root, &err)) {
        log("AnimationCache: cannot read \"%s\": %s", file.c_str(), err.c_str());
        return 0;
    }
    // The sheets have to be loaded before the loop below, which looks their frames up by name.
    for (const PlistValue& sheet : root["properties"]["spritesheets"].items())
        SpriteFrameCache::instance().addSpriteFramesWithFile(sheet.asString());
    int added = 0;
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    for (const auto& kv : root["animations"].members()) {
        const PlistValue& def = kv.second;
        Animation* anim = Animation::create();
        for (const PlistValue& f : def["frames"].items()) {
            // The form is decided per frame, so one list may mix dictionaries and plain names.
            if (f.isDict()) {
                SpriteFrame* sf = frames.spriteFrameByName(f["spriteframe"].asString());
                if (!sf) continue;
                const float units = f.has("delayUnits") ? float(f["delayUnits"].asDouble()) : 1.0f;
                anim->addFrame(AnimationFrame::create(sf, units));
            } else if (SpriteFrame* sf = frames.spriteFrameByName(f.asString())) {
                anim->addSpriteFrame(sf);
            }
        }
        if (anim->frames().empty()) {
            log("AnimationCache: animation \"%s\" has no frames it can find", kv.first.c_str());
            // The animation is autoreleased, so leaving it behind needs no release here.
            continue;
        }
        // Plain names get one unit each, so "delay" in seconds per frame serves directly as the
        // delay per unit.
        anim->setDelayPerUnit(float(def.has("delayPerUnit") ? def["delayPerUnit"].asDouble() : def["delay"].asDouble()));
        // Clamped before the cast, since -1 would otherwise become a huge unsigned count; without
        // the key the default of 1 stays.
        if (def.has("loops")) anim->setLoops(unsigned(std::max(0, def["loops"].asInt())));
        anim->setRestoreOriginalFrame(def["restoreOriginalFrame"].asBool());
        addAnimation(anim, kv.first);
        // An entry that replaces an animation of the same name is counted as well.
        ++added;
    }
    return added;
}

void AnimationCache::removeAll() {
    auto old = std::move(animations_);
    animations_.clear();
    for (auto& kv : old) kv.second->release();
}

}  // namespace lune
