// Textures by full path (process singleton). The cache holds one reference to each texture;
// anything that draws one holds another, so a texture whose count is one is unused.
#pragma once

#include <map>
#include <string>

#include "engine/render/Texture.h"

namespace lune {

class TextureCache {
public:
    static TextureCache& instance();

    // Loads (once) the PNG found through the file utilities' search paths. Null, with a log line,
    // when the file is missing or unreadable.
    Texture* addImage(const std::string& name);
    // Caches a texture made in code under a key of the caller's choice.
    void addTexture(Texture* texture, const std::string& key);
    // By name (resolved like addImage) or by the exact key; null when not cached.
    Texture* textureForKey(const std::string& nameOrKey) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& nameOrKey);
    // Drops every texture nothing but the cache references; returns how many went.
    std::size_t removeUnusedTextures();
    // While set, removeUnusedTextures keeps every texture: a process that plays battle after battle
    // of the same content (the battle lab's workers) reads each picture once.
    void setKeepUnused(bool keep) { keepUnused_ = keep; }
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    std::map<std::string, Texture*> textures_;
    bool keepUnused_ = false;
};

}  // namespace lune
