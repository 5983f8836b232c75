#include "engine/render/Texture.h"

#include "engine/core/Log.h"

namespace lune {

Texture* Texture::create(Image image) { return autoreleased(new Texture(std::move(image))); }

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
