#include "engine/resources/SpriteFrameCache.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SheetNames.h"
#include "engine/resources/TextureCache.h"

namespace lune {

namespace {


// One frame of a sheet, in any of the four layouts. False when the entry is malformed.
bool readFrame(const PlistValue& f, int format, Texture* texture, SpriteFrame*& out) {
    Rect rect;
    Point offset;
    Size original;
    bool rotated = false;
    if (format == 0) {
        rect = Rect(float(f["x"].asDouble()), float(f["y"].asDouble()), float(f["width"].asDouble()),
                    float(f["height"].asDouble()));
        offset = Point(float(f["offsetX"].asDouble()), float(f["offsetY"].asDouble()));
        original = Size(float(f["originalWidth"].asDouble()), float(f["originalHeight"].asDouble()));
        // A missing or zero original size means an untrimmed frame, so the frame's own size stands
        // in.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
    } else if (format == 1 || format == 2) {
        if (!plist::parseRect(f["frame"].asString(), rect)) return false;
        if (f.has("offset") && !plist::parsePoint(f["offset"].asString(), offset)) return false;
        // A missing or malformed source size falls back to the frame's size, while a malformed
        // offset rejects the entry.
        if (!f.has("sourceSize") || !plist::parseSize(f["sourceSize"].asString(), original)) original = rect.size;
        if (format == 2) rotated = f["rotated"].asBool();
    } else if (format == 3) {
        Size spriteSize;
        if (!plist::parseRect(f["textureRect"].asString(), rect)) return false;
        // Replaces the size taken from textureRect and keeps its origin. This has to come before
        // the spriteSourceSize fallback below, which copies rect.size.
        if (f.has("spriteSize") && plist::parseSize(f["spriteSize"].asString(), spriteSize)) rect.size = spriteSize;
        if (f.has("spriteOffset") && !plist::parsePoint(f["spriteOffset"].asString(), offset)) return false;
        if (!f.has("spriteSourceSize") || !plist::parseSize(f["spriteSourceSize"].asString(), original)) original = rect.size;
        rotated = f["textureRotated"].asBool();
    } else {
        return false;
    }
    // Zero sizes pass; only negative ones are rejected.
    if (rect.size.width < 0 || rect.size.height < 0) return false;
    // Numbers beyond what a float holds (or NaN) place nothing anywhere.
    for (float v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, offset.x, offset.y, original.width,
                    original.height}) {
        if (!std::isfinite(v)) return false;
    }
    // The new frame is autoreleased, so the caller must retain it to keep it, as addSpriteFrame
    // does.
    out = SpriteFrame::create(texture, rect, rotated, offset, original);
    return true;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    // Allocated once and never deleted, so the cache stays usable while other static objects are
    // being destroyed.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    PlistValue sheet;
    std::string err;
    if (!plist::readFile(plistName, sheet, &err)) {
        log("SpriteFrameCache: cannot read \"%s\": %s", plistName.c_str(), err.c_str());
        return false;
    }
    std::string textureName;
    const std::string inSheet = sheet["metadata"]["textureFileName"].asString();
    if (!inSheet.empty()) {
        const std::string full = FileUtils::instance().fullPathForFilename(plistName);
        // The texture name is relative to the list's own directory: a list resolved to
        // "res/sheets/hero.plist" that names "hero.png" gives "res/sheets/hero.png". If the list
        // has no resolved path, the directory in the given name is used.
        textureName = directoryOf(full.empty() ? plistName : full) + inSheet;
    } else {
        textureName = withPng(plistName);
    }
    Texture* t = TextureCache::instance().addImage(textureName);
    if (!t) {
        log("SpriteFrameCache: no texture \"%s\" for \"%s\"", textureName.c_str(), plistName.c_str());
        return false;
    }
    if (!addSpriteFramesWithDictionary(sheet, t)) return false;
    // Recorded only after the frames were added, and under the name exactly as passed, so
    // isSheetLoaded must be asked with the same spelling.
    sheets_.insert(plistName);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureFile) {
    // The texture is fetched first, so a missing picture ends the call before the list is read.
    Texture* t = TextureCache::instance().addImage(textureFile);
    if (!t) {
        log("SpriteFrameCache: no texture \"%s\" for \"%s\"", textureFile.c_str(), plistName.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plistName, t);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, Texture* texture) {
    PlistValue sheet;
    std::string err;
    if (!plist::readFile(plistName, sheet, &err)) {
        log("SpriteFrameCache: cannot read \"%s\": %s", plistName.c_str(), err.c_str());
        return false;
    }
    if (!addSpriteFramesWithDictionary(sheet, texture)) return false;
    sheets_.insert(plistName);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& sheet, Texture* texture) {
    if (!texture || !sheet.isDict() || !sheet["frames"].isDict()) {
        log("SpriteFrameCache: a sprite sheet needs a texture and a \"frames\" dictionary");
        return false;
    }
    // A sheet without a format entry is read as format 0, whose fields are separate numbers
    // instead of geometry texts.
    const int format = sheet["metadata"].has("format") ? sheet["metadata"]["format"].asInt() : 0;
    std::size_t bad = 0;
    for (const auto& kv : sheet["frames"].members()) {
        // Checked before decoding, so loading a sheet again creates no new objects for names that
        // are still cached and fills in only the removed ones.
        if (frames_.count(kv.first)) continue;
        SpriteFrame* frame = nullptr;
        if (!kv.second.isDict() || !readFrame(kv.second, format, texture, frame)) {
            // A malformed entry is counted and skipped without stopping the rest, and the result
            // stays true.
            ++bad;
            continue;
        }
        addSpriteFrame(frame, kv.first);
    }
    if (bad) log("SpriteFrameCache: skipped %zu malformed frames", bad);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retain comes before the release below: if the same frame is added again under its name,
    // releasing first could destroy it.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
    // Forgets the earlier miss, so if the frame is removed later, its absence is logged again.
    reportedMissing_.erase(name);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is lent without an extra reference; a caller that keeps it past a removal must
    // retain it.
    if (it != frames_.end()) return it->second;
    // insert reports true only for a name not yet in the set, which limits the log to one line per
    // name. The set is mutable because this lookup is const.
    if (reportedMissing_.insert(name).second) log("SpriteFrameCache: frame \"%s\" not found", name.c_str());
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* f = it->second;
    // The entry goes before the release, since the release may destroy the frame and the map must
    // not be left pointing at it.
    frames_.erase(it);
    f->release();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName) {
    // Reads the list again to learn its names, so an unreadable list removes no frames and only
    // the loaded mark goes. Frames are matched by name alone, whichever sheet supplied them.
    for (const std::string& n : frameNamesInFile(plistName)) removeSpriteFrameByName(n);
    sheets_.erase(plistName);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture* texture) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second->texture() == texture) {
            SpriteFrame* f = it->second;
            // erase returns the next valid iterator, so the loop advances only in the branch that
            // keeps the entry.
            it = frames_.erase(it);
            f->release();
        } else {
            ++it;
        }
    }
}

std::size_t SpriteFrameCache::removeUnusedSpriteFrames() {
    std::size_t n = 0;
    if (keepUnused_) return n;
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second->refCount() == 1) {
            SpriteFrame* f = it->second;
            it = frames_.erase(it);
            f->release();
            ++n;
        } else {
            ++it;
        }
    }
    if (n) sheets_.clear();  // sheets may be partly gone; they load again on demand
    return n;
}

void SpriteFrameCache::removeAllSpriteFrames() {
    // The map is emptied before anything is released, so code run by a frame's destruction finds
    // no entry that is about to die. The clear that follows gives the moved-from map a definite
    // empty state.
    auto old = std::move(frames_);
    frames_.clear();
    for (auto& kv : old) kv.second->release();
    sheets_.clear();
    reportedMissing_.clear();
}

std::vector<std::string> SpriteFrameCache::frameNamesInFile(const std::string& plistName) {
    std::vector<std::string> names;
    PlistValue sheet;
    // An unreadable list and one without a frames dictionary both give an empty result, with no
    // log line here.
    if (!plist::readFile(plistName, sheet) || !sheet["frames"].isDict()) return names;
    for (const auto& kv : sheet["frames"].members()) names.push_back(kv.first);
    return names;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& plistName) const { return sheets_.count(plistName) != 0; }

}  // namespace lune
