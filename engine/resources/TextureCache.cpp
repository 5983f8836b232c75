#include "engine/resources/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"

namespace lune {

TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache();
    return *cache;
}

std::string TextureCache::keyFor(const std::string& name) const {
    // An exact key wins over path resolution, so textures added from code under arbitrary keys can
    // be found.
    if (textures_.count(name)) return name;
    return FileUtils::instance().fullPathForFilename(name);
}

Texture* TextureCache::addImage(const std::string& name) {
    if (name.empty()) return nullptr;
    if (Texture* t = textureForKey(name)) return t;
    const std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        log("TextureCache: \"%s\" not found", name.c_str());
        return nullptr;
    }
    std::string bytes;
    if (!FileUtils::instance().getContents(path, bytes)) {
        log("TextureCache: cannot read \"%s\"", path.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    std::string err;
    if (!Image::readPngSize(bytes, w, h, &err)) {
        log("TextureCache: \"%s\" is not a readable PNG: %s", path.c_str(), err.c_str());
        return nullptr;
    }
    Texture* t = Texture::createDeferred(std::move(bytes), w, h);
    t->setKey(path);
    t->retain();
    // textureForKey has already tried this path, so the slot is new and holds no older reference
    // to release.
    textures_[path] = t;
    return t;
}

void TextureCache::addTexture(Texture* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    // Retained before the old entry is released, so adding the same texture again under its key
    // cannot destroy it.
    texture->retain();
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second->release();
        it->second = texture;
    } else {
        textures_.emplace(key, texture);
    }
    // A texture keeps the first key it was given, even when cached under another one.
    if (texture->key().empty()) texture->setKey(key);
}

Texture* TextureCache::textureForKey(const std::string& nameOrKey) const {
    auto it = textures_.find(nameOrKey);
    if (it == textures_.end() && !nameOrKey.empty()) it = textures_.find(FileUtils::instance().fullPathForFilename(nameOrKey));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        // Stops at the first match; a texture cached under two keys keeps the other entry and its
        // reference.
        if (it->second == texture) {
            textures_.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& nameOrKey) {
    auto it = textures_.find(keyFor(nameOrKey));
    if (it == textures_.end()) return;
    Texture* t = it->second;
    textures_.erase(it);
    t->release();
}

std::size_t TextureCache::removeUnusedTextures() {
    std::size_t n = 0;
    if (keepUnused_) return n;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->refCount() == 1) {
            Texture* t = it->second;
            it = textures_.erase(it);
            t->release();
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void TextureCache::removeAllTextures() {
    auto old = std::move(textures_);
    textures_.clear();
    for (auto& kv : old) kv.second->release();
}

}  // namespace lune
