// Animations by name (process singleton); holds one reference to each.
#pragma once

#include <map>
#include <string>

#include "engine/resources/Animation.h"

namespace lune {

class AnimationCache {
public:
    static AnimationCache& instance();

    void addAnimation(Animation* animation, const std::string& name);
    Animation* animationByName(const std::string& name) const;
    void removeAnimation(const std::string& name);
    // Reads an "animations" property list: each entry either lists "frames" (frame names) with a
    // "delay" in seconds, or has "frames" of dictionaries ("spriteframe", "delayUnits") with
    // "delayPerUnit", "loops" and "restoreOriginalFrame". Frames come from the sprite-frame cache
    // (after loading the sheets named in "properties"/"spritesheets"). Returns how many were added.
    int addAnimationsWithFile(const std::string& plist);
    std::size_t count() const { return animations_.size(); }
    void removeAll();

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> animations_;
};

}  // namespace lune
