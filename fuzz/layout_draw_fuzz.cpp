// Feeds arbitrary bytes to the layout reader and draws what it builds: the tree as read, laid out
// and drawn on a small stage, then a clone of it. Whatever the file says about sizes, scroll
// offsets, pictures, fonts and texts, drawing must stay within its buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Font.h"
#include "engine/resources/TextureCache.h"
#include "engine/ui/Layout.h"

namespace {

// Pictures the layouts may name ("a.png", "b.png") and nothing else.
std::string makeDirectory() {
    const std::string d = fuzz::temporaryDirectory("lune-layout-draw-fuzz");
    if (!lune::Image(8, 8, 0xff3366ffu).savePng(d + "a.png")) std::abort();
    if (!lune::Image(3, 5, 0x80808080u).savePng(d + "b.png")) std::abort();
    lune::FileUtils::instance().setSearchPaths({d});
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::string dir = makeDirectory();
    static lune::Renderer renderer(48, 48);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (lune::UIWidget* tree = lune::LayoutReader::readString(text, "fuzz")) {
        tree->visit(&renderer, lune::Affine::identity());
        if (lune::UIWidget* copy = tree->clone()) {
            copy->setPosition(lune::Point(-7, 13));
            copy->setScale(0.5f);
            copy->visit(&renderer, lune::Affine::identity());
        }
    }
    lune::AutoreleasePool::current().drain();
    lune::TextureCache::instance().removeUnusedTextures();
    lune::FontFace::purgeCache();
    return 0;
}
