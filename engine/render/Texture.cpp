#include "engine/render/Texture.h"

#include "engine/core/Log.h"

namespace lune {

Texture* Texture::create(Image image) { return autoreleased(new Texture(std::move(image))); }

Texture* Texture::createDeferred(std::string pngBytes, int width, int height) {
    Texture* t = create(Image());
    t->pending_ = std::move(pngBytes);
    t->width_ = width;
    t->height_ = height;
    return t;
}

void Texture::decodePending() const {
    std::string bytes = std::move(pending_);
    pending_.clear();
    std::string err;
    if (!image_.decodePng(bytes, &err) || image_.width() != width_ || image_.height() != height_) {
        if (err.empty()) err = "its pixels do not match its header";
        // A small transparent placeholder: the claimed size may be anything the header says.
        log("Texture: \"%s\" is not a readable PNG: %s; drawn as an empty %d x %d placeholder", key_.c_str(),
            err.c_str(), kPlaceholderSide, kPlaceholderSide);
        image_ = Image(kPlaceholderSide, kPlaceholderSide, 0);
    }
}

Texture* Texture::createEmpty(int width, int height) { return create(Image(width, height, 0)); }

Texture* Texture::createFromPngFile(const std::string& path) {
    Image img;
    std::string err;
    if (!img.loadPngFile(path, &err)) {
        log("Texture: cannot load \"%s\": %s", path.c_str(), err.c_str());
        return nullptr;
    }
    Texture* t = create(std::move(img));
    t->setKey(path);
    return t;
}

}  // namespace lune
