// Feeds arbitrary bytes to the picture reader: decoded directly, and as a texture of the cache
// (its header read first, its pixels when drawn) drawn by a sprite. A header claiming any size
// must not take room the file cannot fill.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

std::string makeDirectory() {
    const std::string d = fuzz::temporaryDirectory("lune-picture-fuzz");
    lune::FileUtils::instance().setSearchPaths({d});
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::string dir = makeDirectory();
    static lune::Renderer renderer(32, 32);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    lune::Image image;
    if (image.decodePng(bytes)) {
        if (image.empty()) std::abort();
        (void)image.at(image.width() - 1, image.height() - 1);  // the whole picture is there
    }
    {
        std::ofstream out(dir + "picture.png", std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    lune::TextureCache& cache = lune::TextureCache::instance();
    if (lune::Texture* texture = cache.addImage("picture.png")) {
        if (lune::Sprite* sprite = lune::Sprite::createWithTexture(texture)) {
            sprite->setPosition(lune::Point(16, 16));
            sprite->visit(&renderer, lune::Affine::identity());
        }
        const lune::Image& drawn = texture->image();
        if (!drawn.empty()) (void)drawn.at(drawn.width() - 1, drawn.height() - 1);
        // A picture that did not decode is a small placeholder, not a blank of the claimed size.
        if (drawn.width() > 16384 || drawn.height() > 16384) std::abort();
    }
    cache.removeTextureForKey("picture.png");
    lune::AutoreleasePool::current().drain();
    return 0;
}
