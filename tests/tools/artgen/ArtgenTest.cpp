// The art generator's pieces: Wesnoth's team-colour ranges, exact-colour recolouring, PNG round
// trips of translucent pixels, and sprite sheets that the engine's frame cache reads back with the
// trimmed frames in their untrimmed places.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "tests/support/TempDir.h"
#include "tools/artgen/Output.h"
#include "tools/artgen/Picture.h"
#include "tools/artgen/Roles.h"
#include "tools/artgen/Sheet.h"
#include "tools/artgen/TeamColour.h"

namespace artgen {
namespace {

std::string write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(TeamColoursTest, RangesReplaceThePaletteByBrightness) {
    lune::test::TempDir dir;
    TeamColours tc;
    ASSERT_TRUE(tc.load(write(dir.path() + "/tc.cfg",
                              "[color_range]\n    id=red\n    rgb=FF0000,FFFFFF,000000,FF0000\n    name= _ \"Red\"\n[/color_range]\n"
                              "[color_range]\n    id=gold\n    rgb=FFF35A,FFF8D2,994F13,FFF35A\n[/color_range]\n"
                              "[color_palette]\n    magenta=F49AC1,3F0016,FAD5E5\n    other=000000\n[/color_palette]\n")));
    ASSERT_TRUE(tc.has("red"));
    EXPECT_EQ(tc.magenta().size(), 3u);
    const auto red = tc.mapFor(tc.range("red"));
    EXPECT_EQ(red.at(0xF49AC1), 0xFF0000u);  // the reference entry becomes the average shade
    EXPECT_EQ(red.at(0x3F0016), 0x240000u);  // darker: toward the shadow by brightness (28 of 197)
    EXPECT_EQ(red.at(0xFAD5E5), 0xFF9191u);  // lighter: toward the highlight (25 of 58 from white)
    const auto gold = tc.mapFor(tc.range("gold"));
    EXPECT_EQ(gold.at(0xF49AC1), 0xFFF35Au);
    EXPECT_FALSE(tc.has("blue"));

    TeamColours none;
    EXPECT_FALSE(none.load(dir.path() + "/missing.cfg"));
    EXPECT_FALSE(none.load(write(dir.path() + "/nopalette.cfg", "[color_range]\n id=red\n rgb=FF0000,FFFFFF,000000\n[/color_range]\n")));
}

TEST(TeamColoursTest, TheInstalledWesnothColoursHaveEveryBeadRange) {
    TeamColours tc;
    ASSERT_TRUE(tc.load("/usr/share/games/wesnoth/1.16/data/core/team-colors.cfg"));
    for (const char* id : {"red", "blue", "green", "gold"}) EXPECT_TRUE(tc.has(id)) << id;
    EXPECT_EQ(tc.magenta().size(), 19u);
}

// A picture with one straight RGBA colour in a w x h block at (x, y).
Picture block(int W, int H, int x, int y, int w, int h, double r, double g, double b, double a) {
    Picture p(W, H);
    cairo_t* cr = p.draw();
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    return p;
}

TEST(PictureTest, RecolourTouchesOnlyExactColoursAndKeepsAlpha) {
    Picture p = block(4, 1, 0, 0, 2, 1, 0xEC / 255.0, 0x00 / 255.0, 0x8C / 255.0, 1);
    cairo_t* cr = p.draw();
    cairo_set_source_rgba(cr, 0xEC / 255.0, 0x01 / 255.0, 0x8C / 255.0, 1);  // one step off
    cairo_rectangle(cr, 2, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    p.recolour({{0xEC008C, 0x00FF00}});
    EXPECT_EQ(p.pixel(0, 0), 0x00FF00FFu);
    EXPECT_EQ(p.pixel(1, 0), 0x00FF00FFu);
    EXPECT_EQ(p.pixel(2, 0), 0xEC018CFFu);
    EXPECT_EQ(p.pixel(3, 0), 0u);
}

TEST(PictureTest, PngRoundTripKeepsTranslucentColours) {
    lune::test::TempDir dir;
    const Picture p = block(3, 2, 1, 0, 2, 2, 1.0, 0.5, 0.25, 0.5);
    ASSERT_TRUE(p.save(dir.path() + "/p.png"));
    const Picture q = Picture::load(dir.path() + "/p.png");
    ASSERT_TRUE(q.valid());
    EXPECT_EQ(q.width(), 3);
    EXPECT_EQ(q.height(), 2);
    const uint32_t c = q.pixel(2, 1);
    EXPECT_NEAR(int(c >> 24), 255, 2);
    EXPECT_NEAR(int((c >> 16) & 255), 128, 2);
    EXPECT_NEAR(int((c >> 8) & 255), 64, 2);
    EXPECT_NEAR(int(c & 255), 128, 1);
    EXPECT_EQ(q.pixel(0, 0), 0u);
    EXPECT_FALSE(Picture::load(dir.path() + "/none.png").valid());
    EXPECT_FALSE(Picture::load(write(dir.path() + "/bad.png", "not a picture")).valid());
}

TEST(SheetTest, TheFrameCacheReadsTrimmedFramesBackInPlace) {
    lune::test::TempDir dir;
    Output out("/nonexistent", "/nonexistent", dir.path());
    Sheet sheet("role/test");
    // 20 x 20 with a 4 x 6 block at (10, 2): trimmed to the block, offset (2, 5) with y up.
    sheet.add("a/0000", block(20, 20, 10, 2, 4, 6, 1, 0, 0, 1));
    sheet.add("b/0000", block(8, 8, 0, 0, 8, 8, 0, 0, 1, 1), false);
    sheet.alias("b_000.png", "b/0000");
    sheet.add("empty", Picture(5, 5));
    ASSERT_TRUE(sheet.write(out));
    EXPECT_TRUE(out.errors().empty());

    lune::FileUtils::instance().setSearchPaths({dir.path()});
    auto& cache = lune::SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("role/test.plist"));
    lune::SpriteFrame* a = cache.spriteFrameByName("a/0000");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect().size, lune::Size(4, 6));
    EXPECT_EQ(a->offset(), lune::Point(2, 5));
    EXPECT_EQ(a->originalSize(), lune::Size(20, 20));
    lune::SpriteFrame* b = cache.spriteFrameByName("b/0000");
    lune::SpriteFrame* alias = cache.spriteFrameByName("b_000.png");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->rect(), b->rect());
    EXPECT_EQ(b->originalSize(), lune::Size(8, 8));
    ASSERT_NE(cache.spriteFrameByName("empty"), nullptr);
    EXPECT_EQ(cache.spriteFrameByName("empty")->originalSize(), lune::Size(5, 5));

    // The sheet's pixels under each frame are the frame's.
    const Picture png = Picture::load(dir.path() + "/role/test.png");
    EXPECT_EQ(png.pixel(int(a->rect().origin.x) + 1, int(a->rect().origin.y) + 1), 0xFF0000FFu);
    EXPECT_EQ(png.pixel(int(b->rect().origin.x) + 4, int(b->rect().origin.y) + 4), 0x0000FFFFu);
    cache.removeAllSpriteFrames();
    lune::TextureCache::instance().removeAllTextures();
    lune::AutoreleasePool::current().drain();
    lune::FileUtils::instance().reset();
}

// A figure lands with its feet (the lowest opaque row of the standing picture) on the canvas
// centre, its longer side at the asked size, whatever the picture's place on its source canvas.
TEST(FigurePlacementTest, TheFeetLandOnTheCanvasCentreAtTheAskedSize) {
    struct Case {
        const char* what;
        int srcW, srcH;     // the role's source canvas
        int picW, picH;     // the standing picture, centred on it
        Box body;           // the opaque figure on the picture
        double size, lift;
        double dx;          // the figure's centre right of the picture's centre, in output pixels
    };
    const Case cases[] = {
        {"a unit low on its hex", 72, 72, 72, 72, {30, 10, 20, 40}, 120, 0, 4 * 3.0},
        {"a small picture on a larger canvas", 120, 120, 72, 72, {26, 20, 20, 30}, 90, 0, 0},
        {"a wide beast", 72, 72, 72, 72, {6, 40, 60, 20}, 120, 0, 0},
        {"lifted by a rim", 72, 72, 72, 72, {30, 10, 20, 40}, 120, 2, 4 * 3.0},
    };
    for (const Case& c : cases) {
        const Picture base = block(c.picW, c.picH, c.body.x, c.body.y, c.body.w, c.body.h, 1, 1, 1, 1);
        const FigurePlacement at = placeFigure(base, c.srcW, c.srcH, c.size, c.lift);
        EXPECT_EQ(at.width % 2, 0) << c.what;
        EXPECT_EQ(at.height % 2, 0) << c.what;
        const Box b = placedFigure(base, c.srcW, c.srcH, at).opaqueBounds(128);
        ASSERT_FALSE(b.empty()) << c.what;
        // Image rows run down: the feet's row is the last one above the centre line.
        EXPECT_NEAR(b.y + b.h, at.height / 2.0 - c.lift, 1.0) << c.what;
        EXPECT_NEAR(std::max(b.w, b.h), c.size, 1.0) << c.what;
        EXPECT_NEAR(b.x + b.w / 2.0, at.width / 2.0 + c.dx, 1.0) << c.what;
        // A pose moved down by 5 source pixels sinks below the centre by 5 x the scale, still on
        // the canvas.
        const Box sunk = placedFigure(base, c.srcW, c.srcH, at, 0, 5).opaqueBounds(128);
        EXPECT_NEAR(sunk.y + sunk.h, at.height / 2.0 - c.lift + 5 * at.scale, 1.0) << c.what;
        EXPECT_LE(sunk.y + sunk.h, at.height) << c.what;
    }
}

TEST(OutputTest, AMissingSourceIsAnErrorAndEveryInputIsRecorded) {
    lune::test::TempDir dir;
    write(dir.path() + "/pic.png", "");
    Output out(dir.path(), dir.path(), dir.path() + "/out");
    EXPECT_FALSE(out.source("none.png").valid());
    EXPECT_FALSE(out.source("pic.png").valid());
    ASSERT_EQ(out.errors().size(), 2u);
    EXPECT_EQ(out.errors()[0], "cannot read " + dir.path() + "/none.png");
    EXPECT_EQ(out.inputs().size(), 2u);
    EXPECT_TRUE(out.writeText("a/b/c.txt", "x"));
    EXPECT_EQ(out.written(), std::vector<std::string>{"a/b/c.txt"});
}

}  // namespace
}  // namespace artgen
