#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

Image drawTree(Node* root, int w, int h, Rgba clear) {
    Renderer r(w, h);
    r.clear(clear);
    root->visit(&r, Affine{1, 0, 0, -1, 0, float(h)});
    return r.target();
}

int countColor(const Image& img, Rgba c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = img.width();
    if (y1 < 0) y1 = img.height();
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += img.colorAt(x, y) == c;
    return n;
}

class NodeDrawTest : public test::SceneFixture {
protected:
    void TearDown() override {
        BitmapFont::purgeCache();
        TextureCache::instance().removeAllTextures();
        test::SceneFixture::TearDown();
    }
    test::TempDir dir;
};

TEST_F(NodeDrawTest, EachBlendPairOverAPattern) {
    // Five columns over a background of two halves (dark blue above, white below); in each a
    // translucent quadrant sprite (alpha 160) with one blend pair.
    Node* root = Node::create();
    ColorLayer* top = ColorLayer::create(Rgba(20, 30, 90, 255), Size(200, 30));
    top->setPosition(0, 30);
    root->addChild(top);
    root->addChild(ColorLayer::create(Rgba(255, 255, 255, 255), Size(200, 30)));
    const BlendFunc pairs[] = {BlendFunc::normal(), BlendFunc::replace(), BlendFunc::clear(), BlendFunc::maskByDestination(),
                               BlendFunc::additive()};
    Texture* tex = test::quadrantTexture(28, 40, 160);
    for (int i = 0; i < 5; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(20.0f + 40 * i, 30);
        s->setBlendFunc(pairs[i]);
        root->addChild(s);
    }
    const Image img = drawTree(root, 200, 60, Rgba(0, 0, 0, 255));
    const Rgba red160(255, 0, 0, 160);
    // normal over blue: 255*160/255 + 20*95/255, 30*95/255, 90*95/255
    EXPECT_LE(test::colorDistance(img.colorAt(12, 15), Rgba(167, 11, 34, 255)), 1);
    EXPECT_LE(test::colorDistance(img.colorAt(52, 15), red160), 1);          // (one, zero): replaced, translucent
    EXPECT_EQ(img.colorAt(92, 15), Rgba(0, 0, 0, 0));                         // (zero, zero): a hole
    EXPECT_EQ(img.colorAt(118, 15), Rgba(20, 30, 90, 255));                   // outside the sprite untouched
    EXPECT_LE(test::colorDistance(img.colorAt(132, 15), red160), 1);          // (dst alpha, zero) over opaque
    EXPECT_LE(test::colorDistance(img.colorAt(172, 15), Rgba(180, 30, 90, 255)), 1);  // additive: 160 + 20
    EXPECT_LE(test::colorDistance(img.colorAt(172, 45), Rgba(255, 255, 255, 255)), 1);
    EXPECT_TRUE(test::matchesGolden("blend_pairs", img));
}

// A 3 x 5 pixel font for "0123456789%:" drawn at 2x, written as a .fnt with its page.
std::string writePixelFont(const std::string& dir) {
    static const char* glyphs[12][5] = {
        {"###", "# #", "# #", "# #", "###"}, {" # ", "## ", " # ", " # ", "###"}, {"###", "  #", "###", "#  ", "###"},
        {"###", "  #", " ##", "  #", "###"}, {"# #", "# #", "###", "  #", "  #"}, {"###", "#  ", "###", "  #", "###"},
        {"###", "#  ", "###", "# #", "###"}, {"###", "  #", " # ", " # ", " # "}, {"###", "# #", "###", "# #", "###"},
        {"###", "# #", "###", "  #", "###"}, {"# #", "  #", " # ", "#  ", "# #"}, {"   ", " # ", "   ", " # ", "   "},
    };
    const char* ids = "0123456789%:";
    Image page(64, 32);
    std::string fnt = "info face=\"pixel\" size=10\ncommon lineHeight=12 base=10 scaleW=64 scaleH=32 pages=1\n"
                      "page id=0 file=\"pixel.png\"\nchars count=13\n";
    for (int g = 0; g < 12; ++g) {
        const int cx = (g % 8) * 8, cy = (g / 8) * 12;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 6; ++x)
                if (glyphs[g][y / 2][x / 2] == '#') page.setColor(cx + x, cy + y, Rgba(255, 255, 255, 255));
        fnt += "char id=" + std::to_string(int(ids[g])) + " x=" + std::to_string(cx) + " y=" + std::to_string(cy) +
               " width=6 height=10 xoffset=0 yoffset=1 xadvance=8 page=0 chnl=15\n";
    }
    fnt += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n";
    fnt += "kernings count=1\nkerning first=49 second=49 amount=-2\n";
    page.savePng(dir + "/pixel.png");
    std::ofstream(dir + "/pixel.fnt") << fnt;
    return dir + "/pixel.fnt";
}

TEST_F(NodeDrawTest, BitmapFontLabel) {
    const std::string fnt = writePixelFont(dir.path());
    BitmapLabel* label = BitmapLabel::create("12:30 11%", fnt);
    ASSERT_NE(label, nullptr);
    // 9 glyphs: 7 of advance 8, one space of 5, one kerning pair "11" of -2.
    EXPECT_EQ(label->contentSize(), Size(8 * 8 + 5 - 2, 12));
    label->setPosition(40, 15);
    label->setColor(Rgb(255, 200, 0));
    Node* root = Node::create();
    root->addChild(label);
    BitmapLabel* two = BitmapLabel::create("0\n98", fnt, 0, TextHAlign::Center);
    two->setAnchorPoint(Point(0, 0));
    two->setPosition(80, 2);
    root->addChild(two);
    EXPECT_EQ(two->contentSize(), Size(16, 24));
    const Image img = drawTree(root, 100, 30, Rgba(0, 0, 0, 255));
    // The first glyph "1" starts at x = 40 - 67/2 = 6.5 -> pixel 6; its top row is y = 15 - 6 + 1.
    const Rgba ink(255, 200, 0, 255);
    EXPECT_GT(countColor(img, ink, 6, 0, 14, 30), 10);
    EXPECT_EQ(countColor(img, ink, 0, 0, 6, 30), 0);
    // The centred single "0" sits half an advance in from the left of the 16-wide box.
    EXPECT_EQ(img.colorAt(84, 6), Rgba(255, 255, 255, 255));
    EXPECT_EQ(img.colorAt(83, 6), Rgba(0, 0, 0, 255));
    EXPECT_TRUE(test::matchesGolden("bitmap_label", img));

    test::LogCapture log;
    std::ofstream(dir.path() + "/broken.fnt") << "info face=x\nchar id=65 x=0\n";
    EXPECT_EQ(BitmapLabel::create("A", dir.path() + "/broken.fnt"), nullptr);
    EXPECT_EQ(BitmapLabel::create("A", dir.path() + "/absent.fnt"), nullptr);
    EXPECT_TRUE(log.contains("absent.fnt"));
}

TEST_F(NodeDrawTest, CharacterMapLabelPicksCellsFromTheFirstCharacter) {
    // Cells of 4 x 6 in a 3 x 2 grid, each one colour; the first cell shows '.', then '/', '0'...
    const Rgba colours[6] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                             {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    Image grid(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) grid.setColor(x, y, colours[(y / 6) * 3 + x / 4]);
    ASSERT_TRUE(grid.savePng(dir.path() + "/digits.png"));
    CharMapLabel* label = CharMapLabel::create("0.3x", dir.path() + "/digits.png", 4, 6, '.');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->contentSize(), Size(16, 6));
    EXPECT_EQ(label->anchorPoint(), Point(0, 0));
    Node* root = Node::create();
    root->addChild(label);
    const Image img = drawTree(root, 16, 6, Rgba(0, 0, 0, 255));
    EXPECT_EQ(img.colorAt(1, 1), colours[2]);   // '0' is the third cell
    EXPECT_EQ(img.colorAt(5, 4), colours[0]);   // '.'
    EXPECT_EQ(img.colorAt(9, 1), colours[5]);   // '3' is the sixth
    EXPECT_EQ(img.colorAt(13, 1), Rgba(0, 0, 0, 255));  // 'x' is past the grid: nothing drawn
    label->setString("/");
    EXPECT_EQ(label->contentSize(), Size(4, 6));
    EXPECT_EQ(CharMapLabel::create("1", dir.path() + "/digits.png", 0, 6, '0'), nullptr);
}

TEST_F(NodeDrawTest, ProgressBarAtSixtyTwoAndAHalfPercent) {
    // An 80 x 10 bar with a horizontal gradient, emptying from the right (midpoint (0, 0),
    // change rate (1, 0)); below it a radial timer of a 40 x 40 square.
    Image grad(80, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 80; ++x) grad.setColor(x, y, Rgba(uint8_t(x * 3), uint8_t(255 - x * 3), 60, 255));
    Node* root = Node::create();
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(Texture::create(grad)));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Point(0, 0));
    bar->setBarChangeRate(Point(1, 0));
    bar->setPercentage(62.5f);
    bar->setAnchorPoint(Point(0, 0));
    bar->setPosition(10, 55);
    root->addChild(bar);
    ProgressTimer* radial = ProgressTimer::create(Sprite::createWithTexture(Texture::create(test::solidImage(40, 40, Rgba(0, 200, 255, 255)))));
    radial->setPercentage(62.5f);
    radial->setPosition(50, 25);
    root->addChild(radial);
    const Image img = drawTree(root, 100, 70, Rgba(0, 0, 0, 255));
    // Exactly 50 of 80 columns, on every one of the 10 rows.
    int barPixels = 0;
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 90; ++x) barPixels += img.colorAt(x, y) != Rgba(0, 0, 0, 255);
    EXPECT_EQ(barPixels, 500);
    EXPECT_EQ(img.colorAt(59, 10), Rgba(147, 108, 60, 255));
    EXPECT_EQ(img.colorAt(60, 10), Rgba(0, 0, 0, 255));
    // 62.5 % of the square: the right half, and the lower-left quarter's half from six o'clock.
    const int sweep = countColor(img, Rgba(0, 200, 255, 255));
    EXPECT_NEAR(sweep, 1000, 25);
    EXPECT_EQ(img.colorAt(60, 40), Rgba(0, 200, 255, 255));  // right of centre
    EXPECT_EQ(img.colorAt(40, 32), Rgba(0, 0, 0, 255));      // upper left: not yet reached
    EXPECT_EQ(img.colorAt(34, 62), Rgba(0, 200, 255, 255));  // lower left, near the bottom edge
    EXPECT_TRUE(test::matchesGolden("progress_bar", img));

    // A trimmed frame: the 20 x 10 picture keeps only its left 10 columns; the rest stays empty.
    Texture* sheet = Texture::create(test::solidImage(10, 10, Rgba(255, 255, 255, 255)));
    ProgressTimer* trimmed = ProgressTimer::create(
        Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, Rect(0, 0, 10, 10), false, Point(-5, 0), Size(20, 10))));
    trimmed->setType(ProgressTimer::Type::Bar);
    trimmed->setMidpoint(Point(0, 0));
    trimmed->setBarChangeRate(Point(1, 0));
    trimmed->setPercentage(100);
    trimmed->setAnchorPoint(Point(0, 0));
    Node* other = Node::create();
    other->addChild(trimmed);
    EXPECT_EQ(countColor(drawTree(other, 30, 10, Rgba(0, 0, 0, 255)), Rgba(255, 255, 255, 255)), 100);
    trimmed->setPercentage(25);  // 5 of the 20 columns
    EXPECT_EQ(countColor(drawTree(other, 30, 10, Rgba(0, 0, 0, 255)), Rgba(255, 255, 255, 255)), 50);

    bar->setPercentage(100);
    EXPECT_EQ(bar->visiblePieces().size(), 1u);
    bar->setPercentage(0);
    EXPECT_TRUE(bar->visiblePieces().empty());
    bar->setPercentage(250);
    EXPECT_EQ(bar->percentage(), 100.0f);
}

TEST_F(NodeDrawTest, RenderTextureWithAHoleCutByZeroZeroBlending) {
    // The tutorial mask: black at opacity 180 drawn with (one, zero), then a hole cleared with
    // (zero, zero); the texture is then shown over a picture.
    Texture* black = Texture::create(test::solidImage(10, 10, Rgba(0, 0, 0, 255)));
    RenderTexture* rt = RenderTexture::create(120, 80);
    ASSERT_NE(rt, nullptr);
    Node* world = Node::create();
    Sprite* dim = Sprite::createWithTexture(black);
    dim->setAnchorPoint(Point(0, 0));
    dim->setScale(12, 8);
    dim->setOpacity(180);
    dim->setBlendFunc(BlendFunc::replace());
    world->addChild(dim);
    Sprite* hole = Sprite::createWithTexture(black);
    hole->setAnchorPoint(Point(0, 0));
    hole->setPosition(30, 20);
    hole->setScale(4, 3);
    hole->setBlendFunc(BlendFunc::clear());
    world->addChild(hole);
    rt->begin();
    rt->visit(dim);
    rt->visit(hole);
    rt->end();
    EXPECT_EQ(rt->texture()->image().colorAt(5, 5), Rgba(0, 0, 0, 180));
    EXPECT_EQ(rt->texture()->image().colorAt(50, 40), Rgba(0, 0, 0, 0));  // texel y = 80 - design y

    Node* root = Node::create();
    Sprite* picture = Sprite::createWithTexture(test::quadrantTexture(120, 80));
    picture->setAnchorPoint(Point(0, 0));
    root->addChild(picture);
    rt->setPosition(60, 40);  // centred on the screen
    root->addChild(rt);
    const Image img = drawTree(root, 120, 80, Rgba(0, 0, 0, 255));
    // In the hole the picture shows as it is; elsewhere it is dimmed to 75/255.
    EXPECT_EQ(img.colorAt(31, 58), Rgba(0, 0, 255, 255));
    EXPECT_EQ(img.colorAt(69, 31), Rgba(0, 255, 0, 255));
    EXPECT_LE(test::colorDistance(img.colorAt(5, 5), Rgba(75, 0, 0, 255)), 1);
    EXPECT_LE(test::colorDistance(img.colorAt(100, 70), Rgba(75, 75, 0, 255)), 1);
    EXPECT_EQ(countColor(img, Rgba(0, 0, 255, 255)) + countColor(img, Rgba(255, 255, 0, 255)) +
                  countColor(img, Rgba(255, 0, 0, 255)) + countColor(img, Rgba(0, 255, 0, 255)),
              40 * 30);
    EXPECT_TRUE(test::matchesGolden("render_texture_hole", img));
    EXPECT_TRUE(rt->saveToFile(dir.path() + "/mask.png"));
}

TEST_F(NodeDrawTest, RenderTextureMasksBySourceAlpha) {
    // Mask with (one, zero), then the picture with (destination alpha, zero): the picture is
    // kept only where the mask is opaque.
    RenderTexture* rt = RenderTexture::create(20, 10);
    Image maskImg(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) maskImg.setColor(x, y, Rgba(255, 255, 255, 255));
    Sprite* mask = Sprite::createWithTexture(Texture::create(maskImg));
    mask->setAnchorPoint(Point(0, 0));
    mask->setBlendFunc(BlendFunc::replace());
    Sprite* pic = Sprite::createWithTexture(Texture::create(test::solidImage(20, 10, Rgba(0, 255, 0, 255))));
    pic->setAnchorPoint(Point(0, 0));
    pic->setBlendFunc(BlendFunc::maskByDestination());
    rt->beginWithClear(Rgba(0, 0, 0, 0));
    rt->visit(mask);
    rt->visit(pic);
    rt->end();
    EXPECT_EQ(rt->texture()->image().colorAt(3, 3), Rgba(0, 255, 0, 255));
    EXPECT_EQ(rt->texture()->image().colorAt(15, 3), Rgba(0, 0, 0, 0));

    test::LogCapture log;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_TRUE(log.hasLine("Assert failed: RenderTexture is invalid"));
}

TEST_F(NodeDrawTest, ClippingNodeCutsChildrenToItsRectangle) {
    Node* root = Node::create();
    ClippingNode* clip = ClippingNode::create(Size(10, 6));
    clip->setPosition(5, 5);
    root->addChild(clip);
    Sprite* big = Sprite::createWithTexture(Texture::create(test::solidImage(30, 30, Rgba(255, 0, 0, 255))));
    clip->addChild(big);
    Sprite* outside = Sprite::createWithTexture(Texture::create(test::solidImage(4, 4, Rgba(0, 255, 0, 255))));
    outside->setPosition(25, 25);
    root->addChild(outside);
    const Image img = drawTree(root, 30, 30, Rgba(0, 0, 0, 255));
    EXPECT_EQ(countColor(img, Rgba(255, 0, 0, 255)), 60);
    EXPECT_EQ(img.colorAt(5, 19), Rgba(255, 0, 0, 255));  // design (5, 5..11) -> rows 19..24
    EXPECT_EQ(img.colorAt(5, 25), Rgba(0, 0, 0, 255));
    EXPECT_EQ(countColor(img, Rgba(0, 255, 0, 255)), 16);  // siblings are not clipped
    clip->setClippingEnabled(false);
    EXPECT_EQ(countColor(drawTree(root, 30, 30, Rgba(0, 0, 0, 255)), Rgba(255, 0, 0, 255)), 20 * 20);  // world -10..20 in both axes
}

TEST_F(NodeDrawTest, ColorLayerFillsItsRectangleWithItsOpacity) {
    Node* root = Node::create();
    ColorLayer* layer = ColorLayer::create(Rgba(255, 0, 0, 128), Size(6, 4));
    layer->setPosition(2, 3);
    root->addChild(layer);
    const Image img = drawTree(root, 10, 10, Rgba(0, 0, 255, 255));
    EXPECT_EQ(countColor(img, Rgba(0, 0, 255, 255)), 100 - 24);
    EXPECT_LE(test::colorDistance(img.colorAt(2, 3), Rgba(128, 0, 127, 255)), 1);
    layer->setOpacity(0);
    EXPECT_EQ(countColor(drawTree(root, 10, 10, Rgba(0, 0, 255, 255)), Rgba(0, 0, 255, 255)), 100);
}

}  // namespace
}  // namespace lune
