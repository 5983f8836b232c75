// A reference-counted picture that sprites draw from (and render textures draw into).
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/render/Image.h"

namespace lune {

class Texture : public Object {
public:
    static Texture* create(Image image);
    static Texture* createEmpty(int width, int height);  // transparent
    // Null (and a log line) when the file is missing or not a readable PNG.
    static Texture* createFromPngFile(const std::string& path);

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // In texels, which are design units for everything drawn 1:1.
    Size contentSize() const { return Size(float(width()), float(height())); }
    Image& image() { return image_; }
    const Image& image() const { return image_; }

    // The name the texture cache knows it by (its full path), empty otherwise.
    const std::string& key() const { return key_; }
    void setKey(const std::string& key) { key_ = key; }

private:
    explicit Texture(Image image) : image_(std::move(image)) {}
    Image image_;
    std::string key_;
};

}  // namespace lune
