// Sprite frames by name (process singleton), filled from property-list sprite sheets.
// The cache holds one reference per frame; extra references (retain) keep a frame through
// removeUnusedSpriteFrames, which drops the frames only the cache holds.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/resources/Plist.h"
#include "engine/resources/SpriteFrame.h"

namespace lune {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Reads the sheet's "frames" (formats 0 to 3 of the property-list sheets). The texture is the
    // "textureFileName" of its "metadata" (beside the list file), else the list file's name with
    // ".png". A name already cached keeps its frame: holders of a sheet's frames keep holding what
    // the cache hands out when the sheet is loaded again. False when nothing could be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture* texture);
    // From an already parsed sheet.
    bool addSpriteFramesWithDictionary(const PlistValue& sheet, Texture* texture);

    // Replaces a frame already cached under the name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when absent (logged once per name, as missing art shows up in the log).
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }

    void removeSpriteFrameByName(const std::string& name);
    // Every frame the list file names.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture* texture);
    // Drops frames nothing but the cache references; returns how many went.
    std::size_t removeUnusedSpriteFrames();
    // While set, removeUnusedSpriteFrames keeps every frame (and so every sheet stays loaded).
    void setKeepUnused(bool keep) { keepUnused_ = keep; }
    void removeAllSpriteFrames();

    // Frame names of a sheet's "frames" dictionary, in file order (empty when unreadable).
    static std::vector<std::string> frameNamesInFile(const std::string& plist);

    std::size_t count() const { return frames_.size(); }
    bool isSheetLoaded(const std::string& plist) const;

private:
    SpriteFrameCache() = default;
    std::map<std::string, SpriteFrame*> frames_;
    std::set<std::string> sheets_;
    mutable std::set<std::string> reportedMissing_;
    bool keepUnused_ = false;
};

}  // namespace lune
