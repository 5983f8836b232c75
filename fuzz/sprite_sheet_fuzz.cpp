// Feeds arbitrary bytes to the property-list reader as a downloaded sprite sheet, adds its frames to
// the frame cache on a small texture, and draws every frame it names. Nothing may crash or read
// outside the texture, whatever rectangles, offsets and rotations the sheet claims.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/Plist.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static lune::Texture* texture = [] {
        lune::Texture* t = lune::Texture::create(lune::Image(32, 16, 0xff3366ccu));
        t->retain();
        return t;
    }();
    static lune::Renderer renderer(48, 48);

    const std::string text(reinterpret_cast<const char*>(data), size);
    lune::PlistValue root;
    std::string error;
    if (lune::plist::parse(text, root, &error)) {
        lune::SpriteFrameCache& cache = lune::SpriteFrameCache::instance();
        cache.addSpriteFramesWithDictionary(root, texture);
        for (const auto& member : root["frames"].members()) {
            if (lune::SpriteFrame* frame = cache.spriteFrameByName(member.first)) {
                lune::Sprite* sprite = lune::Sprite::createWithSpriteFrame(frame);
                sprite->setPosition(lune::Point(24, 24));
                sprite->visit(&renderer, lune::Affine::identity());
            }
        }
        cache.removeAllSpriteFrames();
        // The geometry texts on their own, as the sheet reader uses them.
        lune::Rect r;
        lune::plist::parseRect(root["frames"].asString(), r);
    }
    lune::AutoreleasePool::current().drain();
    return 0;
}
