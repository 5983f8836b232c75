// A reference-counted picture that sprites draw from (and render textures draw into).
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/render/Image.h"

namespace lune {

class Texture : public Object {
public:
    static constexpr int kPlaceholderSide = 8;
    static Texture* create(Image image);
    static Texture* createEmpty(int width, int height);  // transparent
    // Null (and a log line) when the file is missing or not a readable PNG.
    static Texture* createFromPngFile(const std::string& path);

    // A texture of a PNG whose header gave its size; the pixels are decoded when first asked for,
    // so pictures that are never drawn (a battle played without drawing) cost no decoding. Pixels
    // that then fail to decode are logged once and become a transparent placeholder of
    // kPlaceholderSide texels a side.
    static Texture* createDeferred(std::string pngBytes, int width, int height);

    int width() const { return pending_.empty() ? image_.width() : width_; }
    int height() const { return pending_.empty() ? image_.height() : height_; }
    // In texels, which are design units for everything drawn 1:1.
    Size contentSize() const { return Size(float(width()), float(height())); }
    Image& image() {
        if (!pending_.empty()) decodePending();
        return image_;
    }
    const Image& image() const {
        if (!pending_.empty()) decodePending();
        return image_;
    }
    bool isDecoded() const { return pending_.empty(); }

    // The name the texture cache knows it by (its full path), empty otherwise.
    const std::string& key() const { return key_; }
    void setKey(const std::string& key) { key_ = key; }

private:
    explicit Texture(Image image) : image_(std::move(image)) {}
    void decodePending() const;
    mutable Image image_;
    mutable std::string pending_;  // PNG bytes not decoded yet
    int width_ = 0, height_ = 0;   // their header's size
    std::string key_;
};

}  // namespace lune
