// Shader effects: the fragment arithmetic (goldens and exact pixels), the shared program cache,
// the rebuild lists, the grey-node registry, context loss, recorded effects, mask and ripple.
#include <gtest/gtest.h>

#include "Classes/effects/EffUtil.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/script/JsonObject.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"

namespace lune::test {
namespace {

// Four rows of five numbers, one row for each output channel: the weights of red, green, blue and
// alpha, then an offset in byte units. The text also serves as the program's key in the cache, so
// tests look it up and remove it by this same string.
const char* kSwapMatrix = "0,1,0,0,0,0,0,1,0,0,1,0,0,0,51,0,0,0,1,0";

// Each call to sprite() makes its own texture, so two sprites in a test can share a program but
// not a picture. The sample points of at() lie two pixels inside a quadrant: quadrant (1, 1) reads
// image pixel (14, 14), which is texel (10, 10), clear of the half-transparent rows that begin at
// 12.
class EffUtilTest : public EffectsFixture {
protected:
    // 16 x 16: red, green, blue and yellow quadrants; the bottom four rows half transparent.
    static Texture* picture() {
        Image img(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool right = x >= 8, bottom = y >= 8;
                Rgba c = !bottom ? (right ? Rgba(0, 255, 0, 255) : Rgba(255, 0, 0, 255))
                                 : (right ? Rgba(255, 255, 0, 255) : Rgba(0, 0, 255, 255));
                if (y >= 12) c.a = 128;
                img.setColor(x, y, c);
            }
        return Texture::create(img);
    }
    // The default position centres the 16-pixel sprite in the 24-pixel target of draw(), leaving a
    // border of four background pixels on every side.
    static Sprite* sprite(Point at = Point(12, 12)) {
        Sprite* s = Sprite::createWithTexture(picture());
        s->setPosition(at);
        return s;
    }
    // Draws the node alone under a temporary root and detaches it again, so a test can change the
    // same node and draw it a second time.
    static Image draw(Node* n) {
        Node* root = Node::create();
        root->addChild(n);
        Image img = drawNode(root, 24, 24, Rgba(90, 60, 120, 255));
        n->removeFromParent();
        return img;
    }
    // Colour of the sprite's quadrant pixels: top-left (red), top-right, lower-left, lower-right
    // (both above the transparent band). The sprite covers pixels 4..19.
    static Rgba at(const Image& img, int qx, int qy) { return img.colorAt(6 + qx * 8, 6 + qy * 8); }
};

TEST_F(EffUtilTest, GreyUsesNtscWeightsAndIgnoresTheVertexColour) {
    Sprite* s = sprite();
    // If the vertex colour were applied, green and blue would be multiplied by zero and every
    // expected grey below would turn into a red.
    s->setColor(Rgb(255, 0, 0));  // not applied by the grey program
    EffUtil::garyView(s, true);
    const Image img = draw(s);
    EXPECT_TRUE(matchesGolden("eff_grey", img));
    EXPECT_EQ(at(img, 0, 0), Rgba(76, 76, 76, 255));     // 0.299 × 255
    EXPECT_EQ(at(img, 1, 0), Rgba(150, 150, 150, 255));  // 0.587 × 255
    EXPECT_EQ(at(img, 0, 1), Rgba(29, 29, 29, 255));     // 0.114 × 255
    // Yellow adds the red and green weights before rounding: (0.299 + 0.587) × 255 = 225.9, which
    // gives 226.
    EXPECT_EQ(at(img, 1, 1), Rgba(226, 226, 226, 255));
}

TEST_F(EffUtilTest, ColourMatrixRowsWithOffsetOver255TimesVertexColour) {
    Sprite* s = sprite();
    EffUtil::setColorMatrixFilterView(s, "swap", kSwapMatrix, true);
    const Image img = draw(s);
    EXPECT_TRUE(matchesGolden("eff_matrix", img));
    // rgb -> gbr, blue gets red + 51/255.
    EXPECT_EQ(at(img, 0, 0), Rgba(0, 0, 255, 255));
    // The green texel (0, 255, 0) traced through the rows: red takes green = 255, green takes blue
    // = 0, blue takes red + 51 = 51. In the red quadrant the last row reaches 255 + 51 = 306 and
    // is clamped to 255.
    EXPECT_EQ(at(img, 1, 0), Rgba(255, 0, 51, 255));
    EXPECT_EQ(at(img, 0, 1), Rgba(0, 255, 51, 255));
    // The vertex colour multiplies the result.
    s->setColor(Rgb(255, 255, 0));
    // The colour is applied after the offset: blue was 51 above and a blue factor of zero removes
    // it too.
    EXPECT_EQ(at(draw(s), 1, 0), Rgba(255, 0, 0, 255));
}

TEST_F(EffUtilTest, TintByRedKeepsRedAndGreysTheRest) {
    Sprite* s = sprite();
    EffUtil::setColorMatrixColorView(s, Rgb(255, 0, 0), true);
    const Image img = draw(s);
    EXPECT_TRUE(matchesGolden("eff_tint_red", img));
    // red = R + 0.19 G + 0.11 B, green = blue = 0.19 G + 0.11 B.
    EXPECT_EQ(at(img, 0, 0), Rgba(255, 0, 0, 255));
    // 0.19 × 255 = 48.45, so a green texel gives 48 in each colour channel; a blue one gives 0.11
    // × 255 = 28.05, so 28.
    EXPECT_EQ(at(img, 1, 0), Rgba(48, 48, 48, 255));
    EXPECT_EQ(at(img, 0, 1), Rgba(28, 28, 28, 255));
    // Yellow sums to 255 + 48 in red, which saturates, while green and blue keep the 48 of the
    // green part.
    EXPECT_EQ(at(img, 1, 1), Rgba(255, 48, 48, 255));
    const JsonObject* j = EffUtil::recordedEffects(s);
    ASSERT_NE(j, nullptr);
    // The colour is recorded as its three components joined by underscores, and the same text is
    // the key of the program in the cache.
    EXPECT_EQ(j->value["colorMatrixColor"].asString(), "255_0_0");
    EXPECT_NE(ProgramCache::instance().programForKey("255_0_0"), nullptr);
}

TEST_F(EffUtilTest, WhiteTransformFlashesTheSprite) {
    Sprite* s = sprite();
    EffUtil::setColorTransformView(s, "white", true);
    const Image img = draw(s);
    EXPECT_TRUE(matchesGolden("eff_white_flash", img));
    // s × (1, 1, 1, 0.8) + (1, 1, 1, 0): white at 80 % alpha over the background.
    const Rgba w = at(img, 0, 0);
    // The added white is not scaled by the alpha, so the blend saturates. Ordinary blending of
    // white at 80 % over the background red of 90 would give 0.8 × 255 + 0.2 × 90 = 222 instead.
    EXPECT_EQ(w, Rgba(255, 255, 255, 255));
    // The half-transparent band: alpha 128 × 0.8, colour saturated to white.
    const Rgba band = img.colorAt(6, 17);
    EXPECT_NEAR(band.r, 255, 1);
    EXPECT_EQ(EffUtil::recordedEffects(s)->value["color"].asString(), "white");
}

TEST_F(EffUtilTest, TransformTablesAndCompletion) {
    // Four multipliers for red, green, blue and alpha come first, then four offsets where 1 stands
    // for a full channel.
    EXPECT_EQ(EffUtil::colorTransformTable("little_red"), (std::vector<float>{1, 1, 1, 0.8f, 0.5f, 0, 0, 0}));
    // An unknown name yields the identity, which multiplies by one and adds nothing, so the
    // picture stays as it is.
    EXPECT_EQ(EffUtil::colorTransformTable("unknown"), (std::vector<float>{1, 1, 1, 1, 0, 0, 0, 0}));
    // A short table is completed from (1, 1, 1, 1, 0, 0, 0, 0).
    Sprite* s = sprite();
    EffUtil::setColorTransform(s, "half", {0.5f, 0.5f});
    EXPECT_EQ(ProgramCache::instance().programForKey("half")->parameters(),
              (std::vector<float>{0.5f, 0.5f, 1, 1, 0, 0, 0, 0}));
    // Yellow is halved in red and green, 127.5 rounding up to 128. Blue and alpha use the
    // completed multipliers of 1.
    EXPECT_EQ(at(draw(s), 1, 1), Rgba(128, 128, 0, 255));
}

TEST_F(EffUtilTest, EmptyNamesSwitchOff) {
    Sprite* s = sprite();
    EffUtil::setColorTransformViewOne(s, "red", true);
    // The flag is still true here, so it is the empty name alone that restores the standard
    // program.
    EffUtil::setColorTransformViewOne(s, "", true);
    EXPECT_EQ(s->program(), ProgramCache::instance().positionTextureColor());
    // The record is kept with an empty value rather than removed, so recordedEffects() still
    // returns an object after switching off.
    EXPECT_EQ(EffUtil::recordedEffects(s)->value["color"].asString(), "");
    EffUtil::setColorMatrixFilterViewOne(s, "m", kSwapMatrix, true);
    // The matrix text is valid, yet the empty name takes precedence over it.
    EffUtil::setColorMatrixFilterViewOne(s, "", kSwapMatrix, true);
    EXPECT_EQ(s->program(), ProgramCache::instance().positionTextureColor());
    EXPECT_EQ(EffUtil::recordedEffects(s)->value["colorMatrixStr"].asString(), "");
    EXPECT_EQ(at(draw(s), 0, 0), Rgba(255, 0, 0, 255));
}

TEST_F(EffUtilTest, SameTextSharesOneProgramBuiltOnce) {
    Sprite* a = sprite();
    Sprite* b = sprite();
    EffUtil::setColorMatrixFilterView(a, "one", kSwapMatrix, true);
    // The names differ and only the text is equal, which shows that sharing goes by the text. The
    // list of names must therefore hold one entry after two calls.
    EffUtil::setColorMatrixFilterView(b, "two", kSwapMatrix, true);
    EXPECT_EQ(a->program(), b->program());
    EXPECT_EQ(EffUtil::matrixShaderNames(), std::vector<std::string>{kSwapMatrix});
    EffUtil::garyView(a, true);
    EffUtil::garyView(b, true);
    EXPECT_EQ(a->program(), b->program());
    EXPECT_EQ(EffUtil::diyShaderNames(), std::vector<std::string>{"gary_sprite"});
    EffUtil::setColorMatrixColorView(a, Rgb(1, 2, 3), true);
    EffUtil::setColorMatrixColorView(b, Rgb(1, 2, 3), true);
    EXPECT_EQ(a->program(), b->program());
    EXPECT_EQ(EffUtil::colorMatrixShaderNames(), std::vector<std::string>{"1_2_3"});
    // The grey and tint programs went into their own lists, so the matrix list has not grown.
    EXPECT_TRUE(EffUtil::matrixShaderNames().size() == 1);
}

TEST_F(EffUtilTest, MatrixTextParsing) {
    const std::vector<float> m = EffUtil::parseMatrixText("11,0,0,0,465,0,11,0,0,465,0,0,11,0,465,0,0,0,1,0");
    ASSERT_EQ(m.size(), 20u);
    EXPECT_FLOAT_EQ(m[0], 11);
    EXPECT_FLOAT_EQ(m[4], 465);
    // Index 18 is row 3, column 3 (3 × 5 + 3), the weight of alpha in the alpha row. Indices 4, 9
    // and 14 are the colour offsets, here 465.
    EXPECT_FLOAT_EQ(m[18], 1);
    // Fewer numbers are completed with zeros.
    EXPECT_EQ(EffUtil::parseMatrixText("1,2"), (std::vector<float>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EffUtilTest, UngreyingBringsTheColourMatrixBack) {
    Sprite* s = sprite();
    EffUtil::setColorMatrixFilterView(s, "swap", kSwapMatrix, true);
    // The pointer is kept to prove that ungreying returns to this very program, although
    // garyView(s, false) is told nothing about a matrix.
    ShaderProgram* matrix = s->program();
    EffUtil::garyView(s, true);
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey("gary_sprite"));
    EXPECT_EQ(EffUtil::grayNodes().size(), 1u);
    EffUtil::garyView(s, false);
    EXPECT_EQ(s->program(), matrix);
    // The node must leave the registry when it is ungreyed, because reloadGraySprite() greys the
    // registered nodes again after a context loss.
    EXPECT_TRUE(EffUtil::grayNodes().empty());
    // Without a matrix, ungreying gives the standard program.
    Sprite* plain = sprite();
    EffUtil::garyView(plain, true);
    EffUtil::garyView(plain, false);
    EXPECT_EQ(plain->program(), ProgramCache::instance().positionTextureColor());
}

TEST_F(EffUtilTest, LabelsAreNeverGrey) {
    Sprite* s = sprite(Point(60, 20));
    TextLabel* label = TextLabel::create("MW", "", 24);
    ASSERT_NE(label, nullptr);
    label->setColor(Rgb(255, 0, 0));
    label->setPosition(Point(10, 10));
    s->addChild(label);
    EffUtil::garyView(s, true);
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey("gary_sprite"));
    Node* root = Node::create();
    root->addChild(s);
    const Image img = drawNode(root, 120, 60, Rgba(0, 0, 0, 255));
    int reddish = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Rgba c = img.colorAt(x, y);
            // A greyed red glyph would be about (76, 76, 76) and fail all three conditions, so
            // only glyph pixels that kept their own colour are counted.
            if (c.r > 100 && c.g < 20 && c.b < 20) ++reddish;
        }
    EXPECT_GT(reddish, 10) << "the label's glyphs keep their red";
    // The label still joins the registry with its parent.
    EXPECT_EQ(EffUtil::grayNodes().size(), 2u);
}

TEST_F(EffUtilTest, ContextLossRebuildsEveryListedProgramAndGreysTheRegistry) {
    Sprite* grey = sprite();
    Sprite* matrix = sprite();
    Sprite* tint = sprite();
    Sprite* flash = sprite();
    EffUtil::garyView(grey, true);
    EffUtil::setColorMatrixFilterView(matrix, "m", kSwapMatrix, true);
    EffUtil::setColorMatrixColorView(tint, Rgb(255, 0, 0), true);
    EffUtil::setColorTransformView(flash, "white", true);
    // The pictures are taken before the loss and compared with those drawn after the rebuild. The
    // order of the four sprites must be the same in both arrays.
    const Image before[4] = {draw(grey), draw(matrix), draw(tint), draw(flash)};

    ProgramCache::instance().loseContext();
    // Reloading the default programs does not bring the effect programs back; they stay unlinked
    // until reloadGraySprite() runs.
    ProgramCache::instance().reloadDefaultPrograms();
    EXPECT_FALSE(grey->program()->isLinked());
    EXPECT_FALSE(matrix->program()->isLinked());
    // Nothing is drawn with a lost program.
    EXPECT_EQ(at(draw(tint), 0, 0), Rgba(90, 60, 120, 255));
    grey->setProgram(nullptr);  // the registry greys it again

    EffUtil::reloadGraySprite();
    for (Sprite* s : {grey, matrix, tint, flash}) EXPECT_TRUE(s->program()->isLinked());
    EXPECT_EQ(grey->program(), ProgramCache::instance().programForKey("gary_sprite"));
    const Image after[4] = {draw(grey), draw(matrix), draw(tint), draw(flash)};
    // The images must be equal in every pixel, with no tolerance, since a rebuilt program has to
    // do the same arithmetic as the first one.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(before[i] == after[i]) << i;
}

TEST_F(EffUtilTest, RebuildSkipsProgramsThatLeftTheCache) {
    Sprite* s = sprite();
    EffUtil::setColorMatrixFilterView(s, "m", kSwapMatrix, true);
    // This drops the cache's entry only. The sprite still holds the program, so it can be
    // inspected through s->program() below.
    ProgramCache::instance().removeProgram(kSwapMatrix);
    s->program()->lose();  // the context took it with the rest
    EffUtil::reloadGraySprite();
    // The rebuild must not put a removed key back into the cache.
    EXPECT_FALSE(ProgramCache::instance().hasProgram(kSwapMatrix));
    EXPECT_FALSE(s->program()->isLinked());  // the node's own reference was not rebuilt
}

TEST_F(EffUtilTest, MaskKeepsTheSpriteWhereTheMaskIsOpaque) {
    Image maskImg(16, 16);
    // Only the left eight columns are made opaque; the right half keeps the content of a new image
    // and must erase the sprite there.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) maskImg.setColor(x, y, Rgba(255, 255, 255, 255));
    Sprite* mask = Sprite::createWithTexture(Texture::create(maskImg));
    Sprite* s = Sprite::createWithTexture(Texture::create(Image(16, 16, px::premultiply(Rgba(0, 0, 255, 255)))));
    mask->setPosition(Point(8, 8));
    s->setPosition(Point(8, 8));
    // Sprite and mask are both centred at (8, 8), so they cover the same 16 × 16 area. With -1
    // passed twice the result is 16 pixels wide, like both of them.
    RenderTexture* rt = EffUtil::getMaskNode(s, mask, -1, -1);
    ASSERT_NE(rt, nullptr);
    const Image& out = rt->texture()->image();
    ASSERT_EQ(out.width(), 16);
    EXPECT_EQ(out.colorAt(3, 8), Rgba(0, 0, 255, 255));
    EXPECT_EQ(out.colorAt(12, 8), Rgba(0, 0, 0, 0));
}

TEST_F(EffUtilTest, DiffuseRippleOfThreeCopies) {
    Image img(4, 4, px::premultiply(Rgba(255, 255, 255, 255)));
    // The picture is written into the resource directory first, because setDiffuseEff() receives
    // only a file name.
    ASSERT_TRUE(img.savePng(resources_ + "ring.png"));
    Sprite* host = sprite();
    // The host has to be in the running scene for stepFrames() to advance the actions of its
    // children.
    scene->addChild(host);
    EffUtil::setDiffuseEff(host, "ring.png", 1);
    ASSERT_EQ(host->childCount(), 3u);
    for (Node* c : host->children()) {
        // (8, 8) is the centre of the 16 × 16 host, in the host's own coordinates.
        EXPECT_EQ(c->position(), Point(8, 8));
        EXPECT_EQ(c->numberOfRunningActions(), 1u);
    }
    Node* second = host->children()[1];
    Node* third = host->children()[2];
    EXPECT_EQ(second->scale(), 0);
    // The third copy starts at half opacity, the state the second one reaches after 0.5 s. It is
    // ahead by that much and has already vanished when the second is half way.
    EXPECT_EQ(third->opacity(), 127);
    stepFrames(15);  // 0.5 s: the second copy has grown to scale 1 and faded to about half
    EXPECT_NEAR(second->scale(), 1.0f, 0.05f);
    EXPECT_NEAR(third->scale(), 2.0f, 0.05f);
    EXPECT_FALSE(third->isVisible());
    EffUtil::setDiffuseEff(host, "ring.png", 4);
    // A second call on the same host must not pile up copies: the count stays at three instead of
    // becoming six.
    EXPECT_EQ(host->childCount(), 3u);
}

}  // namespace
}  // namespace lune::test
