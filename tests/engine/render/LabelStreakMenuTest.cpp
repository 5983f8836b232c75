/*
 * Checks text labels, motion streaks and menus by drawing small trees into images or by sending
 * touches through the dispatcher. Label tests render with drawTree and measure the marks with
 * inkBox, so expected positions are stated relative to other measurements instead of exact glyph
 * shapes. Streak and menu tests use a running scene, and the streak test steps the loop by hand.
 * Fonts, textures and observers live in shared caches, which the fixtures empty after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/NotificationCenter.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Font.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MotionStreak.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

// Draws the tree over a plain background and returns the image by value, since the renderer ends
// with the call. The transform turns upward node y into downward rows: in an image 60 high, y = 10
// lands at row 50.
Image drawTree(Node* root, int w, int h, Rgba clear) {
    Renderer r(w, h);
    r.clear(clear);
    root->visit(&r, Affine{1, 0, 0, -1, 0, float(h)});
    return r.target();
}

// Bounding box of the pixels that differ from `bg`: x0, y0, x1, y1 (exclusive); x0 = -1 if none.
struct Box { int x0 = -1, y0 = -1, x1 = -1, y1 = -1; };
Box inkBox(const Image& img, Rgba bg) {
    Box b;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.colorAt(x, y) != bg) {
                // The first differing pixel sets all four edges; otherwise the minimum would stay
                // at -1. A single pixel at (3, 4) gives 3, 4, 4, 5, because the far edges are
                // exclusive.
                if (b.x0 < 0) b = {x, y, x + 1, y + 1};
                b.x0 = std::min(b.x0, x); b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1); b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

class LabelTest : public test::SceneFixture {
protected:
    void TearDown() override {
        FontFace::purgeCache();
        test::SceneFixture::TearDown();
    }
    test::LogCapture log;
};

TEST_F(LabelTest, UnknownFontNamesFallBackToThePackagedFont) {
    TextLabel* l = TextLabel::create("Tamberlune", "font/NoSuchFont.ttf", 20);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->usesFallbackFont());
    EXPECT_TRUE(log.contains("NoSuchFont.ttf"));
    EXPECT_GT(l->contentSize().width, 60);
    EXPECT_GE(l->contentSize().height, 20);
    TextLabel* direct = TextLabel::create("Tamberlune", TAMBERLUNE_FALLBACK_FONT, 20);
    EXPECT_FALSE(direct->usesFallbackFont());
    // Equal sizes show that the unknown name ended up with the same font as the direct request.
    EXPECT_EQ(direct->contentSize(), l->contentSize());
}

TEST_F(LabelTest, WrapWidthAlignmentAndColour) {
    TextLabel* one = TextLabel::create("one two three four", "", 16);
    TextLabel* wrapped = TextLabel::create("one two three four", "", 16);
    wrapped->setWrapWidth(60);
    EXPECT_LE(wrapped->contentSize().width, 60);
    // Wrapping to 60 must give at least three lines, measured against the same text on one line.
    EXPECT_GE(wrapped->contentSize().height, 3 * one->contentSize().height);
    // A word longer than the wrap width is broken inside.
    TextLabel* longWord = TextLabel::create("abcdefghijklmnopqrstuvwxyz", "", 16);
    longWord->setWrapWidth(50);
    EXPECT_LE(longWord->contentSize().width, 50);
    EXPECT_GT(longWord->contentSize().height, one->contentSize().height);
    // Text laid out with an explicit line break and CJK characters, which break anywhere.
    TextLabel* cjk = TextLabel::create("\xe6\x88\x98\xe6\x96\x97\xe5\xbc\x80\xe5\xa7\x8b\xe4\xba\x86", "", 20);
    cjk->setWrapWidth(45);
    EXPECT_GT(cjk->contentSize().height, 30);

    // Right alignment in a fixed box puts the ink against the right edge; colour tints it.
    TextLabel* right = TextLabel::create("Hi", "", 20, Size(100, 30), TextHAlign::Right, TextVAlign::Center);
    // Puts the lower left corner at the origin, so the 100 x 30 box fills the image exactly.
    right->setAnchorPoint(Point(0, 0));
    right->setColor(Rgb(255, 0, 0));
    EXPECT_EQ(right->contentSize(), Size(100, 30));
    Node* root = Node::create();
    root->addChild(right);
    const Image img = drawTree(root, 100, 30, Rgba(0, 0, 0, 255));
    test::dumpPicture("label_right", img);
    const Box b = inkBox(img, Rgba(0, 0, 0, 255));
    // A blank picture has x0 = -1; stopping here keeps the pixel loops from starting at a negative
    // position.
    ASSERT_GE(b.x0, 0);
    EXPECT_GE(b.x0, 70);
    EXPECT_GE(b.x1, 95);
    bool sawRed = false;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgba c = img.colorAt(x, y);
            // Red text blended over black has no green even at soft edges. Those edges are darker
            // than full red, so sawRed needs just one fully covered pixel.
            ASSERT_EQ(c.g, 0);
            sawRed |= c.r == 255;
        }
    EXPECT_TRUE(sawRed);
}

TEST_F(LabelTest, ShadowDrawsAnOffsetCopyBehind) {
    TextLabel* l = TextLabel::create("I", "", 24);
    l->setAnchorPoint(Point(0, 0));
    l->setPosition(10, 10);
    Node* root = Node::create();
    root->addChild(l);
    // Measured before the shadow is switched on, as the reference for both offsets. On blue, both
    // the light text and the black shadow count as ink.
    const Box plain = inkBox(drawTree(root, 60, 60, Rgba(0, 0, 255, 255)), Rgba(0, 0, 255, 255));
    l->enableShadow(Size(3, -3), 1.0f, Rgb::black());
    const Image img = drawTree(root, 60, 60, Rgba(0, 0, 255, 255));
    const Box shadowed = inkBox(img, Rgba(0, 0, 255, 255));
    EXPECT_EQ(shadowed.x1, plain.x1 + 3);
    EXPECT_EQ(shadowed.y1, plain.y1 + 3);  // down on the frame
    // Below and right of the text only the black shadow shows.
    bool sawBlack = false;
    // These rows start below the plain text, so only shadow and background can appear. Black over
    // blue keeps red and green at zero, while any text pixel here would raise them.
    for (int y = plain.y1; y < shadowed.y1; ++y)
        for (int x = plain.x0 + 3; x < shadowed.x1; ++x) {
            const Rgba c = img.colorAt(x, y);
            ASSERT_TRUE(c.r == 0 && c.g == 0) << x << "," << y;
            sawBlack |= c == Rgba(0, 0, 0, 255);
        }
    EXPECT_TRUE(sawBlack);
}

class StreakMenuTest : public test::SceneFixture {
protected:
    void TearDown() override {
        // Observers can hold references to a test's local variables, so none may remain for the
        // next test.
        NotificationCenter::instance().reset();
        TextureCache::instance().removeAllTextures();
        test::SceneFixture::TearDown();
    }
};

TEST_F(StreakMenuTest, MotionStreakFollowsAndFades) {
    Scene* scene = runScene();
    MotionStreak* streak = MotionStreak::create(0.5f, 2, 6, Rgb(255, 255, 0), nullptr);
    scene->addChild(streak);
    streak->setPosition(10, 50);
    Loop::instance().step(0.1f);
    for (int i = 1; i <= 4; ++i) {
        streak->setPosition(10.0f + 20 * i, 50);
        Loop::instance().step(0.1f);
    }
    // One point from the first step at x = 10 and one from each of the moves to 30, 50, 70 and 90.
    // The oldest is about 0.4 s old, still under the 0.5 s lifetime.
    EXPECT_EQ(streak->pointCount(), 5u);
    Renderer r(120, 100);
    r.clear(Rgba(0, 0, 0, 255));
    scene->visit(&r, Affine{1, 0, 0, -1, 0, 100});
    test::dumpPicture("motion_streak", r.target());
    // Samples are taken near the newest point, x = 90, and near the oldest, x = 10. Height 50 in a
    // frame of 100 is row 50.
    const Rgba head = r.target().colorAt(88, 50), tail = r.target().colorAt(15, 50);
    EXPECT_GT(head.r, 150);   // newest: nearly opaque
    EXPECT_LT(tail.r, head.r);  // older: fading
    EXPECT_EQ(r.target().colorAt(50, 60), Rgba(0, 0, 0, 255));  // 6 wide: nothing 10 below
    streak->setPosition(90, 50);  // stands still: old points age out
    // Six steps add 0.6 s, more than the 0.5 s lifetime, so every point from the movement has
    // expired.
    for (int i = 0; i < 6; ++i) Loop::instance().step(0.1f);
    EXPECT_LE(streak->pointCount(), 1u);
}

TEST_F(StreakMenuTest, MenuSelectsActivatesAndPostsPressBtn) {
    Scene* scene = runScene();
    Texture* normal = Texture::create(test::solidImage(40, 20, Rgba(255, 0, 0, 255)));
    Texture* pressed = Texture::create(test::solidImage(40, 20, Rgba(0, 255, 0, 255)));
    int activations = 0;
    Sprite* normalImage = Sprite::createWithTexture(normal);
    MenuItemImage* item = MenuItemImage::createWithImages(normalImage, Sprite::createWithTexture(pressed), nullptr,
                                                          [&](MenuItem*) { ++activations; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->contentSize(), Size(40, 20));
    item->setPosition(100, 100);
    Menu* menu = Menu::create({item});
    scene->addChild(menu);
    std::vector<Object*> pressedWith;
    // Serves as the key for the registration and lives on the stack, so it is removed from the
    // center before the test returns.
    Object observer;
    NotificationCenter::instance().addObserver(&observer, "pressBtn", nullptr, [&](Object* o) { pressedWith.push_back(o); });
    Loop::instance().step(1.0f / 30);

    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(Point(110, 105));
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(item->normalImage()->isVisible());
    EXPECT_TRUE(item->selectedImage()->isVisible());
    // The notification goes out on the press, not on activation, and carries the item's normal
    // image.
    ASSERT_EQ(pressedWith.size(), 1u);
    EXPECT_EQ(pressedWith[0], normalImage);
    touches.touchMoved(Point(300, 300));  // off the item: deselected
    EXPECT_FALSE(item->isSelected());
    touches.touchEnded(Point(300, 300));
    // Releasing away from the item does not activate it, even though the touch began on it.
    EXPECT_EQ(activations, 0);

    // Left of and below the item's position, where the first touch was right and above. Both hit
    // because the 40 x 20 box is centred there, covering x 80..120 and y 90..110.
    touches.touchBegan(Point(85, 95));
    touches.touchEnded(Point(86, 96));
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(item->normalImage()->isVisible());

    item->setEnabled(false);
    touches.touchBegan(Point(100, 100));
    touches.touchEnded(Point(100, 100));
    EXPECT_EQ(activations, 1);
    // A disabled item is passed over by the hit test itself, so the touch above found nothing to
    // press.
    EXPECT_EQ(menu->itemAt(Point(100, 100)), nullptr);
    NotificationCenter::instance().removeAllObservers(&observer);
}

TEST_F(StreakMenuTest, MenuAlignsItemsAroundItsOrigin) {
    Menu* menu = Menu::create();
    for (int i = 0; i < 3; ++i) menu->addItem(MenuItemImage::createWithImages(
        Sprite::createWithTexture(Texture::create(test::solidImage(30, 10, Rgba()))), nullptr, nullptr, nullptr));
    menu->alignItemsVertically(5);
    // Each item is 10 high with a gap of 5, so centres are 15 apart. The first goes on top, and
    // the middle one of three lands on the origin.
    EXPECT_EQ(menu->children()[0]->position(), Point(0, 15));
    EXPECT_EQ(menu->children()[1]->position(), Point(0, 0));
    EXPECT_EQ(menu->children()[2]->position(), Point(0, -15));
    menu->alignItemsHorizontally(10);
    // Now the width counts: 30 plus a gap of 10 puts centres 40 apart, from left to right. The
    // heights from the vertical layout go back to 0.
    EXPECT_EQ(menu->children()[0]->position(), Point(-40, 0));
    EXPECT_EQ(menu->children()[2]->position(), Point(40, 0));
}

}  // namespace
}  // namespace lune
