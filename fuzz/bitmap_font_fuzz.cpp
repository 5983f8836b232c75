// Feeds arbitrary bytes to the bitmap-font reader as a downloaded .fnt file whose pages may name the
// one picture beside it ("page.png", 16 x 16), then lays out and draws a label with the font. Glyph
// rectangles beyond the page, odd offsets and kerning must never crash or read outside the page.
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
#include "engine/resources/BitmapFont.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/BitmapLabel.h"

namespace {

std::string makeDirectory() {
    const std::string d = fuzz::temporaryDirectory("lune-fnt-fuzz");
    if (!lune::Image(16, 16, 0xffffffffu).savePng(d + "page.png")) std::abort();
    lune::FileUtils::instance().setSearchPaths({d});
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::string dir = makeDirectory();
    static lune::Renderer renderer(64, 64);

    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dir + "font.fnt", std::ios::binary | std::ios::trunc);
        out << text;
    }
    lune::BitmapFont::purgeCache();
    if (lune::BitmapLabel* label = lune::BitmapLabel::create("Ab 9\xe2\x82\xac\nxy", "font.fnt", 0)) {
        label->visit(&renderer, lune::Affine::identity());
        label->setWidth(12);  // wraps inside words
        label->setAlignment(lune::TextHAlign::Right);
        label->visit(&renderer, lune::Affine::identity());
    }
    lune::BitmapFont::purgeCache();
    lune::AutoreleasePool::current().drain();
    return 0;
}
