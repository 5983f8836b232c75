/*
 * Builds small scene trees from textures, sheet frames and PNG files, renders them into an Image
 * and checks single pixels, whole pictures and golden pictures. Each drawing goes through
 * drawTree, which makes a fresh Renderer, so no pixels carry over from one drawing to the next.
 * Expected positions are worked out by hand: nodes are placed with y up, while pixels are read
 * with y down, so design y turns into height minus y. The sprite frame and texture caches are
 * shared by the whole process, and the fixture empties them after each test.
 */
#include <gtest/gtest.h>

#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

using test::quadrantTexture;

// Draws a tree the way the stage does: design space (y up) onto a frame of the same size.
Image drawTree(Node* root, int w, int h, Rgba clear, bool fastPaths = true) {
    // The matrix maps (x, y) to (x, h - y), so in a frame 120 high a node at y 96 is centred on
    // pixel row 24. The tree is only visited, so a caller can draw the same root again with other
    // settings and compare the results.
    Renderer r(w, h);
    r.setFastPathsEnabled(fastPaths);
    r.clear(clear);
    root->visit(&r, Affine{1, 0, 0, -1, 0, float(h)});
    return r.target();
}

class SpriteDrawTest : public test::SceneFixture {
protected:
    void TearDown() override {
        // Both caches outlive a test, so a frame name such as "red.png" or a loaded picture would
        // otherwise still be found by the next one. They are emptied before the base fixture takes
        // down the rest.
        SpriteFrameCache::instance().removeAllSpriteFrames();
        TextureCache::instance().removeAllTextures();
        test::SceneFixture::TearDown();
    }
};

TEST_F(SpriteDrawTest, TransformsFlipsOpacityAndTint) {
    Node* root = Node::create();
    Texture* tex = quadrantTexture(24, 16);
    struct Placement {
        Point at;
        float rotation, scale;
        bool flipX, flipY;
        uint8_t opacity;
        Rgb color;
    };
    // Positions are sprite centres in design space, spaced so that each sprite can be sampled on
    // its own. Positive rotation is clockwise. The last entry mixes turn, scale, both flips and
    // opacity, and is covered by the golden picture and the comparison of the two drawing paths
    // rather than by a sampled pixel.
    const Placement placements[] = {
        {{20, 96}, 0, 1, false, false, 255, Rgb::white()},
        {{60, 96}, 30, 1, false, false, 255, Rgb::white()},
        {{100, 96}, 0, 1, true, false, 255, Rgb::white()},
        {{140, 96}, 0, 1, false, true, 255, Rgb::white()},
        {{30, 40}, 0, 1.5f, false, false, 128, Rgb::white()},
        {{80, 40}, -90, 1, false, false, 255, Rgb(255, 128, 0)},
        {{130, 40}, 200, 1.25f, true, true, 200, Rgb::white()},
    };
    for (const Placement& p : placements) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(p.at);
        s->setRotation(p.rotation);
        s->setScale(p.scale);
        s->setFlipX(p.flipX);
        s->setFlipY(p.flipY);
        s->setOpacity(p.opacity);
        s->setColor(p.color);
        root->addChild(s);
    }
    const Image img = drawTree(root, 160, 120, Rgba(60, 60, 60, 255));
    // The plain sprite: centred at (20, 96) design = (20, 24) pixels; red quadrant top-left.
    EXPECT_EQ(img.colorAt(8, 16), Rgba(255, 0, 0, 255));
    // The picture is 24 x 16, so around pixel (20, 24) it covers x 8 to 31 and y 16 to 31. The
    // four samples are its outermost corner pixels, and x = 7 below is the first background
    // column; a shift of one pixel fails here.
    EXPECT_EQ(img.colorAt(31, 16), Rgba(0, 255, 0, 255));
    EXPECT_EQ(img.colorAt(8, 31), Rgba(0, 0, 255, 255));
    EXPECT_EQ(img.colorAt(31, 31), Rgba(255, 255, 0, 255));
    EXPECT_EQ(img.colorAt(7, 16), Rgba(60, 60, 60, 255));
    // flipX swaps left and right; flipY swaps top and bottom.
    EXPECT_EQ(img.colorAt(100 - 11, 17), Rgba(0, 255, 0, 255));
    EXPECT_EQ(img.colorAt(140 - 11, 17), Rgba(0, 0, 255, 255));
    // Opacity 128 over grey: 255 * 128/255 + 60 * 127/255.
    const Rgba half = img.colorAt(30 - 17, 120 - 40 - 11);
    // At scale 1.5 the sprite is 36 x 24 around pixel (30, 80), so (13, 69) lies one pixel inside
    // its red corner. Red comes to 128 + 29.9, about 158, and the other channels to about 30; the
    // distance of 1 leaves room for rounding.
    EXPECT_LE(test::colorDistance(half, Rgba(158, 30, 30, 255)), 1);
    // Turned -90 (anticlockwise): the red top-left goes to the bottom-left.
    EXPECT_EQ(img.colorAt(80 - 6, 80 + 10), Rgba(255, 0, 0, 255));
    // After the turn the sprite is 16 wide and 24 high around (80, 80), and the green top-right
    // quadrant sits at the top left. The tint multiplies per channel, so green becomes 255 *
    // 128/255 = 128, while the red sample above is unchanged.
    EXPECT_EQ(img.colorAt(80 - 6, 80 - 10), Rgba(0, 128, 0, 255));  // green tinted by (255, 128, 0)
    EXPECT_TRUE(test::matchesGolden("sprites", img));
    // The general drawing path must give the same pixels as the fast ones, with no tolerance, so a
    // change to either has to keep their rounding equal.
    EXPECT_TRUE(img == drawTree(root, 160, 120, Rgba(60, 60, 60, 255), false));
}

TEST_F(SpriteDrawTest, RotatedAndTrimmedSheetFramesDrawLikeThePlainPicture) {
    // A 10 x 6 picture whose outer ring (1 texel) is transparent: trimmed it is 8 x 4 at
    // offset (0, 0). The sheet stores it turned clockwise at (3, 2): 4 wide, 8 high.
    Image picture = test::quadrantImage(10, 6);
    // The raw pixel value 0 is fully transparent, so cutting this ring away must not change what
    // is drawn.
    for (int x = 0; x < 10; ++x) picture.set(x, 0, 0), picture.set(x, 5, 0);
    for (int y = 0; y < 6; ++y) picture.set(0, y, 0), picture.set(9, y, 0);
    // Magenta fills everything outside the stored frame. The picture does not use it, so a magenta
    // pixel in the output means that a texel beyond the frame's region was sampled.
    Image sheet(12, 12, px::premultiply(Rgba(255, 0, 255, 255)));
    // Stored turned clockwise: picture texel (ix, iy) of the trimmed 8 x 4 goes to (3 + 3 - iy, 2 + ix).
    for (int iy = 0; iy < 4; ++iy)
        for (int ix = 0; ix < 8; ++ix) sheet.set(3 + 3 - iy, 2 + ix, picture.at(1 + ix, 1 + iy));
    Texture* sheetTex = Texture::create(std::move(sheet));
    // The rectangle gives the size before turning, 8 x 4, although the block takes up 4 x 8 texels
    // in the sheet. The last argument is the untrimmed picture size.
    SpriteFrame* rotated = SpriteFrame::create(sheetTex, Rect(3, 2, 8, 4), true, Point(0, 0), Size(10, 6));
    // Trimmed but not turned, off centre: a 7 x 3 crop from texel (2, 2), offset (0.5, -0.5).
    Image sheet2(9, 5, px::premultiply(Rgba(255, 0, 255, 255)));
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 7; ++ix) sheet2.set(1 + ix, 1 + iy, picture.at(2 + ix, 2 + iy));
    // The crop covers columns 2 to 8 and rows 2 to 4, so its centre is (5.5, 3.5) against the
    // picture's (5, 3). That is half a texel right and half a texel down, and with y up the offset
    // is (0.5, -0.5).
    SpriteFrame* trimmed = SpriteFrame::create(Texture::create(std::move(sheet2)), Rect(1, 1, 7, 3), false, Point(0.5f, -0.5f), Size(10, 6));

    // Bit 0 of flip mirrors x and bit 1 mirrors y, so 0 to 3 covers the four combinations.
    for (int flip = 0; flip < 4; ++flip) {
        for (float rot : {0.0f, 37.0f}) {
            // A null frame draws the untrimmed picture as the reference. Placement is the same in
            // both cases, so a difference can only come from how the frame is stored.
            auto make = [&](SpriteFrame* f) {
                Node* root = Node::create();
                Sprite* s = f ? Sprite::createWithSpriteFrame(f) : Sprite::createWithTexture(Texture::create(picture));
                s->setPosition(20, 20);
                s->setScale(2);
                s->setRotation(rot);
                s->setFlipX(flip & 1);
                s->setFlipY(flip & 2);
                root->addChild(s);
                return drawTree(root, 40, 40, Rgba(0, 0, 0, 255));
            };
            const Image plain = make(nullptr);
            EXPECT_TRUE(plain == make(rotated)) << "rotated frame, flip " << flip << " rotation " << rot;
            // The trimmed crop lacks the picture's outer two columns/rows: compare inside them.
            const Image crop = make(trimmed);
            // Without rotation each texel is a plain 2 x 2 block of pixels, which lets the loop
            // work out the texel behind a pixel with integers.
            if (rot == 0) {
                for (int y = 12; y < 28; ++y)
                    for (int x = 8; x < 32; ++x) {
                        // The scaled picture is 20 x 12 around (20, 20), so it starts at pixel
                        // (10, 14). Pixel x = 14 shows column 2, or column 9 - 2 = 7 when flipped.
                        // The flipped cases pass only if the trim offset is mirrored along with
                        // the picture.
                        const int ix = (flip & 1) ? 9 - (x - 10) / 2 : (x - 10) / 2;
                        const int iy = (flip & 2) ? 5 - (y - 14) / 2 : (y - 14) / 2;
                        const bool inCrop = x >= 10 && y >= 14 && ix >= 2 && ix <= 8 && iy >= 2 && iy <= 4;
                        if (inCrop) {
                            ASSERT_EQ(crop.at(x, y), plain.at(x, y)) << x << "," << y << " flip " << flip;
                        }
                    }
            }
            // No texel outside a frame's region ever shows.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) ASSERT_NE(crop.colorAt(x, y), Rgba(255, 0, 255, 255));
        }
    }
    // The content size is that of the untrimmed picture, so trimming does not change layout or
    // anchoring.
    EXPECT_EQ(Sprite::createWithSpriteFrame(rotated)->contentSize(), Size(10, 6));
}

TEST_F(SpriteDrawTest, SpritesFromFilesAndFramesByName) {
    test::TempDir dir;
    const std::string file = dir.path() + "/pic.png";
    ASSERT_TRUE(test::quadrantImage(8, 4).savePng(file));
    Sprite* s = Sprite::create(file);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->contentSize(), Size(8, 4));
    EXPECT_EQ(s->pictureName(), file);
    EXPECT_EQ(s->anchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(TextureCache::instance().textureForKey(file), s->texture());
    // In the 8 x 4 picture this rectangle, measured from the top left, is the green top-right
    // quadrant.
    Sprite* part = Sprite::create(file, Rect(4, 0, 4, 2));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->texture(), s->texture());  // shared through the cache
    // Anchored at its corner with no position set, the 4 x 2 part exactly fills the 4 x 2 frame
    // drawn below.
    part->setAnchorPoint(Point(0, 0));
    Node* root = Node::create();
    root->addChild(part);
    EXPECT_EQ(drawTree(root, 4, 2, Rgba(0, 0, 0, 255)).colorAt(0, 0), Rgba(0, 255, 0, 255));

    test::LogCapture log;
    EXPECT_EQ(Sprite::create(dir.path() + "/missing.png"), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere.png"), nullptr);
    // A sprite made by frame name reports that name as its picture name, whereas one loaded from a
    // file reports the path.
    SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(s->texture(), Rect(0, 0, 4, 2)), "red.png");
    Sprite* red = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->pictureName(), "red.png");
    EXPECT_TRUE(red->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("red.png")));
}

TEST_F(SpriteDrawTest, NineSliceKeepsCornersAndStretchesTheRest) {
    // 12 x 12: a 3-texel border (white corners, grey edges) around a blue centre.
    Image img(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool ex = x < 3 || x >= 9, ey = y < 3 || y >= 9;
            img.setColor(x, y, ex && ey ? Rgba(255, 255, 255, 255) : (ex || ey) ? Rgba(128, 128, 128, 255) : Rgba(0, 0, 255, 255));
        }
    // A single odd texel shows whether the corner is scaled: it must cover pixel (4, 36) and leave
    // (5, 36) white.
    img.setColor(0, 0, Rgba(255, 0, 0, 255));  // marks the top-left corner
    Texture* tex = Texture::create(std::move(img));
    Node* root = Node::create();
    // The second rectangle is the stretchable centre. It leaves 12 - 3 - 6 = 3 texels of border on
    // the right and bottom, matching the left and top.
    NineSliceSprite* wide = NineSliceSprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 12, 12)), Rect(3, 3, 6, 6));
    ASSERT_NE(wide, nullptr);
    wide->setPreferredSize(Size(100, 40));
    wide->setAnchorPoint(Point(0, 0));
    wide->setPosition(4, 4);
    root->addChild(wide);
    // Both sprites share one texture. The tall one is checked only through the golden picture.
    NineSliceSprite* tall = NineSliceSprite::createWithSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, 12, 12)), Rect(3, 3, 6, 6));
    tall->setPreferredSize(Size(30, 60));
    tall->setPosition(130, 40);
    root->addChild(tall);
    const Image out = drawTree(root, 160, 80, Rgba(0, 0, 0, 255));
    // The wide one spans pixels x 4..103, y 36..75 (design y 4..44).
    EXPECT_EQ(out.colorAt(4, 36), Rgba(255, 0, 0, 255));
    EXPECT_EQ(out.colorAt(5, 36), Rgba(255, 255, 255, 255));
    EXPECT_EQ(out.colorAt(6, 38), Rgba(255, 255, 255, 255));
    EXPECT_EQ(out.colorAt(7, 38), Rgba(128, 128, 128, 255));    // the top edge starts after 3 pixels
    // The sprite ends at x = 103, so its right corner takes 101 to 103 and the stretched edge runs
    // from 7 to 100, 94 pixels made from 6 texels.
    EXPECT_EQ(out.colorAt(100, 38), Rgba(128, 128, 128, 255));
    EXPECT_EQ(out.colorAt(101, 38), Rgba(255, 255, 255, 255));  // the right corner keeps 3 pixels
    EXPECT_EQ(out.colorAt(103, 75), Rgba(255, 255, 255, 255));
    EXPECT_EQ(out.colorAt(104, 75), Rgba(0, 0, 0, 255));
    EXPECT_EQ(out.colorAt(50, 56), Rgba(0, 0, 255, 255));
    EXPECT_TRUE(test::matchesGolden("nine_slice", out));
}

}  // namespace
}  // namespace lune
