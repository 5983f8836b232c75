// PNG pictures of every colour type decode to the same premultiplied pixels, whether read row by
// row (plain 8-bit pictures) or whole (16-bit); pictures whose data ends early fail without a
// picture of the claimed size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/WholeFile.h"
#include "engine/render/Image.h"
#include "engine/render/Pixel.h"

namespace lune::test {
namespace {

std::string seed(const std::string& name) {
    const char* source = std::getenv("TAMBERLUNE_SOURCE_DIR");
    std::string bytes;
    readWholeFile(std::string(source ? source : ".") + "/fuzz/corpus/picture_fuzz/" + name, bytes);
    return bytes;
}

struct PngCase {
    const char* file;
    int width, height;
    int x, y;
    Rgba straight;  // the pixel at (x, y)
};

TEST(PngDecode, EveryColourTypeDecodesToItsPixels) {
    const PngCase cases[] = {
        {"rgba-4x4.png", 4, 4, 3, 3, Rgba(255, 0, 0, 128)},
        {"gray2-5x3.png", 5, 3, 0, 0, Rgba(255, 255, 255, 255)},  // 2-bit 3 -> 255
        {"gray2-5x3.png", 5, 3, 1, 0, Rgba(170, 170, 170, 255)},  // 2-bit 2
        {"gray2-5x3.png", 5, 3, 3, 0, Rgba(0, 0, 0, 255)},        // 2-bit 0
        {"palette-trns-3x2.png", 3, 2, 1, 1, Rgba(0, 255, 0, 128)},
        {"palette-trns-3x2.png", 3, 2, 2, 0, Rgba(0, 0, 255, 255)},
        {"palette-trns-3x2.png", 3, 2, 0, 0, Rgba(0, 0, 0, 0)},
        {"gray-alpha-3x3.png", 3, 3, 2, 2, Rgba(200, 200, 200, 100)},
        {"rgb16-2x2.png", 2, 2, 1, 1, Rgba(0, 0, 0, 255)},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Image img;
        std::string error;
        ASSERT_TRUE(img.decodePng(seed(c.file), &error)) << error;
        EXPECT_EQ(img.width(), c.width);
        EXPECT_EQ(img.height(), c.height);
        EXPECT_EQ(img.at(c.x, c.y), px::premultiply(c.straight));
    }
}

TEST(PngDecode, DataEndingEarlyFailsWithoutAPicture) {
    const std::string whole = seed("rgba-4x4.png");
    ASSERT_FALSE(whole.empty());
    for (std::size_t cut : {whole.size() - 12, whole.size() / 2, std::size_t(40)}) {
        Image img;
        std::string error;
        EXPECT_FALSE(img.decodePng(whole.substr(0, cut), &error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
        EXPECT_TRUE(img.empty()) << cut;
    }
}

}  // namespace
}  // namespace lune::test
