// Text pictures are capped in size: a hostile text or box cannot ask for gigabytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/resources/Font.h"
#include "tests/support/LogCapture.h"

namespace lune::test {
namespace {

// Tells whether a pixel in the half-open rectangle from (x0, y0) up to but not including (x1, y1)
// is non-zero. An empty rectangle gives false. Bounds are not checked here, so callers must stay
// inside the image.
bool anyInk(const Image& img, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.at(x, y) != 0) return true;
    return false;
}

// One requested box, the picture size it must produce, and whether clipping has to be logged.
struct BoxCase {
    const char* what;
    float width, height;
    int expectW, expectH;
    bool clipped;
};

TEST(FontPictureLimit, BoxesPastTheCapAreClippedWithALogLine) {
    FontFace* face = FontFace::open("DejaVuSans", 20);
    ASSERT_NE(face, nullptr);
    const int cap = kMaxTextPictureSide;
    // A side equal to the cap must pass without a log line, which pins the limit as inclusive.
    // 1e30 is beyond the range of int, so the limit has to be applied before the float is
    // converted.
    const BoxCase cases[] = {
        {"ordinary box", 200, 40, 200, 40, false},
        {"exactly the cap", float(cap), 30, cap, 30, false},
        {"wide box", 100000, 50, cap, 50, true},
        {"tall box", 64, 1e6f, 64, cap, true},
        {"huge box", 1e30f, 1e30f, cap, cap, true},
    };
    for (const BoxCase& c : cases) {
        // A new capture for each case keeps the line logged by one clipped box from counting for
        // the next.
        LogCapture log;
        TextLayoutOptions opt;
        opt.dimensions = Size(c.width, c.height);
        const Image img = renderText(*face, "Hello", opt);
        EXPECT_EQ(img.width(), c.expectW) << c.what;
        EXPECT_EQ(img.height(), c.expectH) << c.what;
        EXPECT_EQ(log.contains("renderText: a text picture of"), c.clipped) << c.what;
        // The text starts at the left, so 80 columns are enough to find it; the minimum keeps the
        // scan inside the box that is only 64 wide.
        EXPECT_TRUE(anyInk(img, 0, 0, std::min(img.width(), 80), img.height())) << c.what;
    }
}

TEST(FontPictureLimit, ATextTallerThanTheCapKeepsItsFirstLinesAndCentresInTheClippedBox) {
    FontFace* face = FontFace::open("DejaVuSans", 20);
    ASSERT_NE(face, nullptr);
    // The division rounds down, and the 50 extra lines push the text well past the cap.
    const int lines = kMaxTextPictureSide / face->lineHeight() + 50;
    std::string text;
    for (int i = 0; i < lines; ++i) text += "Wq\n";
    {
        LogCapture log;
        const Image img = renderText(*face, text, TextLayoutOptions());
        EXPECT_EQ(img.height(), kMaxTextPictureSide);
        EXPECT_TRUE(log.contains("is clipped to"));
        EXPECT_TRUE(anyInk(img, 0, 0, img.width(), face->lineHeight()));
        // Ink in the last line's height shows that lines are kept right down to the cut, not just
        // at the top.
        EXPECT_TRUE(anyInk(img, 0, img.height() - face->lineHeight(), img.width(), img.height()));
    }
    {
        // Centred text in a clipped box: the box's middle shows text, the huge box's middle would not.
        TextLayoutOptions opt;
        opt.dimensions = Size(300, 1e9f);
        opt.hAlign = TextHAlign::Center;
        opt.vAlign = TextVAlign::Center;
        LogCapture log;
        const Image img = renderText(*face, "Middle", opt);
        ASSERT_EQ(img.height(), kMaxTextPictureSide);
        const int mid = kMaxTextPictureSide / 2;
        // The middle of a box 1e9 high would lie far below the picture, so ink here shows that
        // centring uses the clipped height. The next check makes sure that nothing is drawn above
        // that band.
        EXPECT_TRUE(anyInk(img, 100, mid - face->lineHeight(), 200, mid + face->lineHeight()));
        EXPECT_FALSE(anyInk(img, 0, 0, img.width(), mid - face->lineHeight()));
    }
}

// A size from a text's tags (a rich-text run asking for 3030 pixels) is held to the largest face
// size, so one glyph cannot take megabytes; sizes up to it are kept.
TEST(FontPictureLimit, FaceSizesPastTheLargestAreHeldToIt) {
    // One capture spans the whole test, so the check that the largest size logs nothing must come
    // before the oversized requests.
    LogCapture log;
    FontFace* largest = FontFace::open("DejaVuSans", kMaxFontPixelSize);
    ASSERT_NE(largest, nullptr);
    EXPECT_FALSE(log.contains("is held to"));
    for (float size : {kMaxFontPixelSize + 1, 3030.0f, 1e30f}) {
        FontFace* face = FontFace::open("DejaVuSans", size);
        ASSERT_NE(face, nullptr) << size;
        // Oversized requests share the face already opened at the limit instead of each creating
        // another one.
        EXPECT_EQ(face, largest) << size;
        EXPECT_EQ(face->pixelSize(), kMaxFontPixelSize);
        EXPECT_LE(face->lineHeight(), int(kMaxFontPixelSize * 1.5f)) << size;
    }
    EXPECT_TRUE(log.contains("FontFace: size 3030 is held to 512"));
    // Glyph sizes are checked too, with room for shapes larger than the nominal size: 512 * 1.5 =
    // 768 pixels a side.
    const FontFace::Glyph& g = largest->glyph(U'W');
    EXPECT_LE(g.width, int(kMaxFontPixelSize * 1.5f));
    EXPECT_LE(g.height, int(kMaxFontPixelSize * 1.5f));
    // A size below the limit still gets a face of its own.
    FontFace* small = FontFace::open("DejaVuSans", 30);
    EXPECT_NE(small, largest);
}

}  // namespace
}  // namespace lune::test
