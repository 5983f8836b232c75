// Glyph bitmaps of every depth FreeType hands out become one coverage byte a pixel, read within
// their buffer: the fonts here once read past their glyph buffers or through a null one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/resources/FileUtils.h"
#include "engine/resources/Font.h"
#include "tests/support/LogCapture.h"

namespace lune::test {
namespace {

std::string seed(const std::string& name) {
    const char* source = std::getenv("TAMBERLUNE_SOURCE_DIR");
    return std::string(source ? source : ".") + "/fuzz/corpus/font_face_fuzz/" + name;
}

struct GlyphCase {
    const char* file;
    int width, height;  // of glyph 'A'
    int coverage;       // of every pixel
};

TEST(FontGlyphModes, EveryDepthBecomesWholeBytesOfCoverage) {
    const GlyphCase cases[] = {
        // 16 pixels of 2 bits, all set: full coverage.
        {"repro-gray2-overread.bdf", 16, 1, 255},
        // 16 pixels of 4 bits, all set.
        {"repro-gray4-overread.bdf", 16, 1, 255},
        // A size but no bitmap: nothing to draw, the advance kept.
        {"repro-nobitmap-null.bdf", 0, 0, 0},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        FontFace::purgeCache();
        FontFace* face = FontFace::open(seed(c.file), 16);
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->path(), seed(c.file)) << "the font itself opened, not the fallback";
        const FontFace::Glyph& g = face->glyph(U'A');
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        ASSERT_EQ(g.coverage.size(), std::size_t(g.width) * std::size_t(g.height));
        for (uint8_t v : g.coverage) EXPECT_EQ(v, c.coverage);
        EXPECT_EQ(g.advance, 16);
        // And the text draws.
        const Image picture = renderText(*face, "AAA", TextLayoutOptions());
        EXPECT_GE(picture.width(), 0);
    }
    FontFace::purgeCache();
}

}  // namespace
}  // namespace lune::test
