// Feeds arbitrary bytes to the font reader as a font file (any format FreeType opens: TrueType,
// BDF, PCF, ...), then lays out and draws a text with it, wrapped and aligned. Glyphs of every
// pixel mode, with or without a bitmap, must be read within their buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/resources/Font.h"

namespace {

std::string makeDirectory() {
    return fuzz::temporaryDirectory("lune-font-fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::string dir = makeDirectory();
    // The first byte picks the size (BDF and PCF faces come in fixed sizes, others scale).
    const float pixelSize = size > 0 ? float(4 + data[0] % 60) : 16.0f;
    {
        std::ofstream out(dir + "face.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    lune::FontFace::purgeCache();
    if (lune::FontFace* face = lune::FontFace::open(dir + "face.bin", pixelSize)) {
        for (char32_t cp : {U'A', U'g', U' ', U'\u00e9', U'\u4e2d', U'\U0001F600', char32_t(0)}) {
            const lune::FontFace::Glyph& g = face->glyph(cp);
            if (g.coverage.size() != std::size_t(g.width) * std::size_t(g.height)) std::abort();
        }
        lune::TextLayoutOptions options;
        options.wrapWidth = 40;
        options.hAlign = lune::TextHAlign::Center;
        const lune::Image picture = lune::renderText(*face, "Ag \xc3\xa9\xe4\xb8\xad\nwrapped words here", options);
        if (picture.width() > lune::kMaxTextPictureSide || picture.height() > lune::kMaxTextPictureSide) std::abort();
    }
    lune::FontFace::purgeCache();
    lune::AutoreleasePool::current().drain();
    return 0;
}
