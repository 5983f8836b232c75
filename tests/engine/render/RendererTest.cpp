/*
 * Draws small pictures into a Renderer and reads the target back, checking coverage, sampling,
 * blending, clipping, fragment programs and colour interpolation, and then the PNG coding of
 * Image. Expected values come from hand-worked colours, from reference formulas written in the
 * test, or from drawing the same scene with the fast paths switched off. The fixture resets the
 * shared ProgramCache around each renderer test, because programs and context losses would
 * otherwise carry over. Comparisons are exact where the arithmetic allows it and within 1 per
 * channel where rounding may differ.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/AutoreleasePool.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

using test::quadrantImage;
using test::solidImage;

// Resetting on both sides keeps a test independent of what ran earlier in the process and leaves
// nothing behind for what runs later. Draining the pool ends the life of objects autoreleased
// during the test.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramCache::instance().reset(); }
    void TearDown() override {
        ProgramCache::instance().reset();
        AutoreleasePool::current().drain();
    }
};

// Compares the stored premultiplied words exactly, so a value of 0 counts the pixels that are
// fully transparent, such as those never drawn on.
int countPixels(const Image& img, uint32_t value) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.at(x, y) == value;
    return n;
}

TEST_F(RendererTest, PixelCentresDecideCoverage) {
    Renderer r(8, 8);
    const Image tex = solidImage(2, 2, Rgba(255, 255, 255, 255));
    // Integer placement covers exactly the 2 x 2 pixels; a quarter-pixel shift still covers
    // 2 x 2 (centres decide), a half-pixel-wide quad covers a column only where centres fall.
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine::translation(1, 1), Rgba(), BlendFunc::normal());
    EXPECT_EQ(countPixels(r.target(), 0xffffffffu), 4);
    EXPECT_EQ(r.target().at(1, 1), 0xffffffffu);
    EXPECT_EQ(r.target().at(2, 2), 0xffffffffu);
    EXPECT_EQ(r.target().at(3, 3), 0u);
    r.clear(Rgba(0, 0, 0, 0));
    // The quad spans 4.25 to 6.25 on both axes. Centres 4.5 and 5.5 lie inside and 6.5 lies
    // outside, so pixels 4 and 5 are covered.
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine::translation(4.25f, 4.25f), Rgba(), BlendFunc::normal());
    EXPECT_EQ(countPixels(r.target(), 0xffffffffu), 4);
    EXPECT_EQ(r.target().at(4, 4), 0xffffffffu);
    EXPECT_EQ(r.target().at(5, 5), 0xffffffffu);
}

TEST_F(RendererTest, ShapesSharingAnEdgeCoverEachPixelOnce) {
    // A fan of triangles around a centre, drawn additively with alpha 1: any pixel drawn twice
    // would read 2.
    Renderer r(64, 64);
    const Point c(31.3f, 30.7f);
    const int n = 13;
    for (int i = 0; i < n; ++i) {
        // The end angle of one slice is computed by the same expression as the start angle of the
        // next, so neighbours share identical corner coordinates. The last slice closes at a full
        // turn instead of at 0, so that edge agrees only up to float rounding.
        const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        const Point tri[3] = {c, {c.x + 29 * std::cos(a0), c.y + 29 * std::sin(a0)},
                              {c.x + 29 * std::cos(a1), c.y + 29 * std::sin(a1)}};
        r.fillPolygon(tri, 3, Affine(), Rgba(0, 0, 0, 1), BlendFunc::additive());
    }
    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t a = px::alpha(r.target().at(x, y));
            ASSERT_LE(a, 1u) << "pixel " << x << "," << y << " drawn twice";
            covered += int(a);
        }
    // Without this a fan that drew nothing would pass. The 13-sided polygon has an area of about
    // 2540 pixels.
    EXPECT_GT(covered, 2000);  // about pi * 29^2 less the polygon's corners
}

TEST_F(RendererTest, NearestSamplingRepeatsTexelsWhenScaled) {
    Renderer r(8, 8);
    const Image tex = quadrantImage(2, 2);
    // Each pixel centre is divided by 4 to find its texel: pixel 3 gives 3.5 / 4 = 0.875, texel 0,
    // and pixel 4 gives 4.5 / 4 = 1.125, texel 1. The checks at 3 and 4 sit on either side of that
    // step.
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine::scaling(4, 4), Rgba(), BlendFunc::replace());
    EXPECT_EQ(r.target().colorAt(0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(r.target().colorAt(3, 3), Rgba(255, 0, 0, 255));
    EXPECT_EQ(r.target().colorAt(4, 0), Rgba(0, 255, 0, 255));
    EXPECT_EQ(r.target().colorAt(0, 7), Rgba(0, 0, 255, 255));
    EXPECT_EQ(r.target().colorAt(7, 7), Rgba(255, 255, 0, 255));
}

TEST_F(RendererTest, SamplingStaysInsideTheSourceRectangle) {
    // The 2 x 2 source sits inside a texture whose other texels are magenta: even under a turn of
    // 45 degrees no magenta may reach the target.
    Image tex(6, 6, px::premultiply(Rgba(255, 0, 255, 255)));
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x) tex.setColor(x, y, Rgba(0, 255, 0, 255));
    Renderer r(40, 40);
    // The transforms apply from right to left: the source centre (3, 3) moves to the origin, is
    // enlarged 7 times, turned, and placed at the middle of the target.
    Affine m = Affine::translation(20, 20).concat(Affine::rotationDegrees(45)).concat(Affine::scaling(7, 7)).concat(
        Affine::translation(-3, -3));
    r.drawTexture(tex, Rect(2, 2, 2, 2), m, Rgba(), BlendFunc::normal());
    int green = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgba c = r.target().colorAt(x, y);
            ASSERT_NE(c, Rgba(255, 0, 255, 255)) << x << "," << y;
            green += c == Rgba(0, 255, 0, 255);
        }
    // The turned square is 14 x 14, about 196 pixels, so this bound shows that the source was
    // really drawn and the magenta check was not passed by an empty target.
    EXPECT_GT(green, 150);
}

// A source rectangle of 6.5e26 texels (a downloaded sheet can say so) centred on the target maps its
// pixels to texture coordinates no fixed-point step holds: they take the last texels of the
// source, as any coordinate past the source does.
TEST_F(RendererTest, CoordinatesFarPastTheSourceTakeItsLastTexels) {
    const Image tex = quadrantImage(2, 2);  // red, green / blue, yellow
    {
        Renderer r(8, 8);
        // The quad runs from -3.25e26 to 3.25e26 across, so all eight pixels map to an x near
        // 3.25e26, far past column 1. They take the right-hand column, green over yellow, while y
        // still picks the row and row 2 lies below the quad.
        r.drawTexture(tex, Rect(0, 0, 6.5e26f, 2), Affine::translation(-3.25e26f, 0), Rgba(), BlendFunc::replace());
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(r.target().colorAt(x, 0), Rgba(0, 255, 0, 255)) << x;
            EXPECT_EQ(r.target().colorAt(x, 1), Rgba(255, 255, 0, 255)) << x;
            EXPECT_EQ(r.target().at(x, 2), 0u) << x;
        }
    }
    {
        Renderer r(8, 8);
        // The same case turned on its side: y is now out of range, so each column shows its bottom
        // texel, blue then yellow.
        r.drawTexture(tex, Rect(0, 0, 2, 6.5e26f), Affine::translation(0, -3.25e26f), Rgba(), BlendFunc::replace());
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(r.target().colorAt(0, y), Rgba(0, 0, 255, 255)) << y;
            EXPECT_EQ(r.target().colorAt(1, y), Rgba(255, 255, 0, 255)) << y;
            EXPECT_EQ(r.target().at(2, y), 0u) << y;
        }
    }
    {
        // A shape wholly beyond 1e30 to the right covers nothing here.
        Renderer r(8, 8);
        // Starting from the identity, x becomes x * 1e30 + 2e30, so the quad spans 2e30 to 4e30.
        // Those values are still finite floats, and no pixel centre comes near them.
        Affine far;
        far.a = 1e30f;
        far.tx = 2e30f;
        r.drawTexture(tex, Rect(0, 0, 2, 2), far, Rgba(), BlendFunc::replace());
        EXPECT_EQ(countPixels(r.target(), 0u), 64);
    }
}

// One row of the blend table: src is drawn over a target cleared to dst, and the name only labels
// a failure.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Rgba src, dst, expected;  // straight colours
};

TEST_F(RendererTest, BlendPairs) {
    // Blending works on premultiplied values, while the table holds straight ones. In "normal
    // half" the source is stored as red 128, alpha 128, and the blue keeps 255 * 127 / 255 = 127.
    // In "dst alpha zero, half mask" green is stored as 128 with alpha 128, which reads back as
    // straight 255. In "additive" 200 + 100 stops at 255.
    const BlendCase cases[] = {
        {"normal opaque", BlendFunc::normal(), {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"normal half", BlendFunc::normal(), {255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},
        {"normal onto clear", BlendFunc::normal(), {255, 0, 0, 128}, {0, 0, 0, 0}, {255, 0, 0, 128}},
        {"one zero", BlendFunc::replace(), {255, 0, 0, 128}, {0, 0, 255, 255}, {255, 0, 0, 128}},
        {"zero zero", BlendFunc::clear(), {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}},
        {"dst alpha zero, opaque mask", BlendFunc::maskByDestination(), {0, 255, 0, 255}, {0, 0, 0, 255}, {0, 255, 0, 255}},
        {"dst alpha zero, half mask", BlendFunc::maskByDestination(), {0, 255, 0, 255}, {0, 0, 0, 128}, {0, 255, 0, 128}},
        {"dst alpha zero, no mask", BlendFunc::maskByDestination(), {0, 255, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"additive", BlendFunc::additive(), {200, 100, 0, 255}, {100, 100, 100, 255}, {255, 200, 100, 255}},
        {"additive half", BlendFunc::additive(), {200, 0, 0, 128}, {0, 0, 100, 255}, {100, 0, 100, 255}},
        {"src alpha, one minus src alpha", {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha},
         {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"dst color, zero (multiply)", {BlendFactor::DstColor, BlendFactor::Zero}, {128, 255, 0, 255},
         {255, 128, 255, 255}, {128, 128, 0, 255}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pair must give the expected colour both with the fast paths and without them, as
        // the two settings may take different code.
        for (bool fast : {true, false}) {
            Renderer r(4, 4);
            r.setFastPathsEnabled(fast);
            r.clear(c.dst);
            const Image tex = solidImage(4, 4, c.src);
            r.drawTexture(tex, Rect(0, 0, 4, 4), Affine(), Rgba(), c.blend);
            // Source and target are uniform and the quad fills the target, so one inner pixel
            // stands for the whole picture.
            const Rgba got = r.target().colorAt(2, 2);
            EXPECT_LE(test::colorDistance(got, c.expected), 1)
                << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
        }
    }
}

TEST_F(RendererTest, SpanArithmeticMatchesTheReferenceFormulas) {
    // Random sources (some with colour above alpha, as fragment programs make) over random
    // destinations, in spans of every length so the four-at-a-time and one-at-a-time parts both run.
    uint32_t seed = 12345;
    // A fixed seed makes the run repeatable, with unsigned overflow serving as the modulus. The
    // shift drops the weak low bits and leaves 24 random bits, so the top byte, alpha, is zero
    // until a caller fills it.
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    // Works on one 8-bit channel at a time and clamps before packing, so a channel can't spill
    // into its neighbour. With source 200 at alpha 100 over 255, normal blending gives 200 + 155 =
    // 355, held at 255. It knows only the three pairs looped over below; for another pair it would
    // return 0.
    auto ref = [](uint32_t s, uint32_t d, BlendFunc bf) {
        uint32_t out = 0;
        const uint32_t sa = s >> 24;
        for (int sh = 0; sh < 32; sh += 8) {
            const uint32_t sc = (s >> sh) & 255, dc = (d >> sh) & 255;
            uint32_t v = 0;
            if (bf == BlendFunc::normal()) v = sc + px::div255(dc * (255 - sa));
            else if (bf == BlendFunc::additive()) v = sc + dc;
            else if (bf == BlendFunc::maskByDestination()) v = px::div255(sc * (d >> 24));
            out |= std::min(v, 255u) << sh;
        }
        return out;
    };
    for (BlendFunc bf : {BlendFunc::normal(), BlendFunc::additive(), BlendFunc::maskByDestination()}) {
        // The longest span, 19, is four groups of four and a tail of three, and the shorter ones
        // cover every tail length from 0 to 3.
        for (int n = 1; n <= 19; ++n) {
            std::vector<uint32_t> src(static_cast<std::size_t>(n)), dst(src), want(src);
            for (int i = 0; i < n; ++i) {
                const uint32_t kind = next() % 4;
                // A quarter of the sources are fully transparent and a quarter opaque, the cases a
                // span loop is likely to treat specially. The rest have an alpha unrelated to
                // their colour, so colour may exceed it.
                src[std::size_t(i)] = kind == 0 ? 0u : kind == 1 ? (next() | 0xff000000u) : next() | (next() << 24);
                dst[std::size_t(i)] = next() | (next() << 24);
                // The expected value has to be taken now, because blendSpan overwrites dst with
                // its result.
                want[std::size_t(i)] = ref(src[std::size_t(i)], dst[std::size_t(i)], bf);
            }
            blendSpan(dst.data(), src.data(), n, bf);
            ASSERT_EQ(dst, want) << "span of " << n;
        }
    }
    // Tinting: texel x tint / 255 per channel, rounded.
    Image tex(9, 1);
    // The factors keep each channel within a byte up to x = 8, where red is 248, green 95 and
    // alpha 236.
    for (int x = 0; x < 9; ++x) tex.set(x, 0, px::premultiply(Rgba(uint8_t(x * 31), uint8_t(255 - x * 20), 77, uint8_t(100 + x * 17))));
    Renderer r(9, 1);
    const Rgba tint(200, 100, 255, 180);
    // Replacing leaves only the tinted texel in the target, with no trace of the destination.
    r.drawTexture(tex, Rect(0, 0, 9, 1), Affine(), tint, BlendFunc::replace());
    // The tint is premultiplied before it meets the texel, so its red of 200 at alpha 180 acts as
    // 141.
    const uint32_t t = px::premultiply(tint);
    for (int x = 0; x < 9; ++x) {
        const uint32_t p = tex.at(x, 0);
        EXPECT_EQ(r.target().at(x, 0), px::pack(px::mul8(px::red(p), px::red(t)), px::mul8(px::green(p), px::green(t)),
                                                px::mul8(px::blue(p), px::blue(t)), px::mul8(px::alpha(p), px::alpha(t))));
    }
}

TEST_F(RendererTest, TintAndOpacityArePremultiplied) {
    Renderer r(2, 2);
    r.clear(Rgba(0, 0, 0, 255));
    const Image tex = solidImage(2, 2, Rgba(255, 255, 255, 255));
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(255, 128, 0, 128), BlendFunc::normal());
    const Rgba got = r.target().colorAt(0, 0);
    // The tint is stored as (128, 64, 0) with alpha 128. White texels leave it unchanged and the
    // black below adds only alpha, 128 + 127 = 255.
    EXPECT_EQ(got, Rgba(128, 64, 0, 255));
}

TEST_F(RendererTest, ClipRectanglesNest) {
    Renderer r(10, 10);
    const Image tex = solidImage(10, 10, Rgba(255, 255, 255, 255));
    r.pushClip(Rect(2, 2, 6, 6));
    // This rectangle reaches above and to the right of the first. Only the overlap may be drawn,
    // so a push has to narrow the current clip and not replace it.
    r.pushClip(Rect(4, 0, 10, 5));
    r.drawTexture(tex, Rect(0, 0, 10, 10), Affine(), Rgba(), BlendFunc::normal());
    r.popClip();
    r.popClip();
    EXPECT_EQ(countPixels(r.target(), 0xffffffffu), 4 * 3);  // x 4..7, y 2..4
    EXPECT_EQ(r.target().at(4, 2), 0xffffffffu);
    EXPECT_EQ(r.target().at(3, 2), 0u);
    EXPECT_EQ(r.target().at(4, 5), 0u);
    // Two pushes need two pops; clipping is off again only once both rectangles are gone.
    EXPECT_FALSE(r.isClipping());
}

TEST_F(RendererTest, FastAndGeneralPathsGiveTheSamePicture) {
    const Image tex = quadrantImage(13, 9, 200);
    Image half = quadrantImage(7, 7, 255);
    // A transparent texel in the middle of the drawn 5 x 5 part makes a span hold both empty and
    // opaque pixels.
    half.setColor(3, 3, Rgba(0, 0, 0, 0));
    // All of these keep unit scale and whole-pixel offsets. In the first mirror x becomes 30 - x,
    // so the 13 columns land on pixels 17 to 29 in reverse.
    const Affine placements[] = {
        Affine::translation(3, 4),
        Affine{-1, 0, 0, 1, 30, 2},           // mirrored in x
        Affine{1, 0, 0, -1, 5, 40},           // mirrored in y (as the design-to-frame flip gives)
        Affine{-1, 0, 0, -1, 50, 45},         // turned half round
        Affine::translation(-5, -3),          // partly off the target
        Affine::translation(58, 40),          // partly off the other side
    };
    const Rgba tints[] = {Rgba(), Rgba(255, 100, 50, 180)};
    const BlendFunc blends[] = {BlendFunc::normal(), BlendFunc::additive(), BlendFunc::replace(), BlendFunc::maskByDestination()};
    for (const Rgba& tint : tints)
        for (const BlendFunc& blend : blends) {
            Renderer fast(64, 48), general(64, 48);
            general.setFastPathsEnabled(false);
            for (Renderer* r : {&fast, &general}) {
                // A translucent background makes the result depend on destination alpha, which
                // maskByDestination reads.
                r->clear(Rgba(20, 40, 60, 200));
                for (const Affine& m : placements) {
                    r->drawTexture(tex, Rect(0, 0, 13, 9), m, tint, blend);
                    // The extra offset applies before the placement, so it is mirrored along with
                    // it and this picture always lands on top of the one just drawn.
                    r->drawTexture(half, Rect(1, 1, 5, 5), m.concat(Affine::translation(2, 1)), tint, blend);
                }
            }
            // These two counts prove that the renderers really took different paths; otherwise the
            // equality below would say nothing.
            EXPECT_GT(fast.stats().fastSpans, 0u);
            EXPECT_EQ(general.stats().fastSpans, 0u);
            EXPECT_TRUE(fast.target() == general.target());
        }
}

TEST_F(RendererTest, FragmentProgramsShadeTexelsWithParameters) {
    // A grey program: luma weights from the parameter block, alpha kept.
    ShaderProgram* grey = ShaderProgram::createFragment(
        [](const ColorF& s, const ColorF&, const std::vector<float>& k) {
            const float g = k[0] * s.r + k[1] * s.g + k[2] * s.b;
            return ColorF(g, g, g, s.a);
        },
        {0.299f, 0.587f, 0.114f});
    ASSERT_NE(grey, nullptr);
    Renderer r(2, 2);
    r.clear(Rgba(0, 0, 0, 255));
    const Image tex = solidImage(2, 2, Rgba(255, 0, 0, 255));
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::normal(), grey);
    // Pure red gives 0.299 * 255 = 76 in each colour channel.
    EXPECT_LE(test::colorDistance(r.target().colorAt(0, 0), Rgba(76, 76, 76, 255)), 1);
    // New parameters take effect at the next draw, with no rebuild of the program.
    grey->setParameters({0, 0, 1});  // now only blue counts: red turns black
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::replace(), grey);
    EXPECT_EQ(r.target().colorAt(1, 1), Rgba(0, 0, 0, 255));
}

TEST_F(RendererTest, FragmentOutputBrighterThanAlphaSaturates) {
    // A white flash: colour 1 at alpha 0.8, blended normally, saturates instead of wrapping.
    ShaderProgram* flash = ShaderProgram::createFragment(
        [](const ColorF& s, const ColorF&, const std::vector<float>&) { return ColorF(1, 1, 1, 0.8f * s.a); });
    Renderer r(2, 2);
    r.clear(Rgba(200, 200, 200, 255));
    const Image tex = solidImage(2, 2, Rgba(10, 10, 10, 255));
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::normal(), flash);
    // The program's colour is used as it stands, not multiplied by its alpha: 255 + 200 * 0.2 =
    // 295, which must stop at 255. Wrapping in a byte would give 39.
    EXPECT_EQ(r.target().colorAt(0, 0), Rgba(255, 255, 255, 255));
}

TEST_F(RendererTest, LostContextDrawsNothingUntilProgramsAreRebuilt) {
    auto fn = [](const ColorF& s, const ColorF&, const std::vector<float>&) { return ColorF(s.a, 0, 0, s.a); };
    ShaderProgram* red = ShaderProgram::createFragment(fn);
    ProgramCache::instance().addProgram(red, "test.red");
    const Image tex = solidImage(2, 2, Rgba(0, 255, 0, 255));
    Renderer r(2, 2);

    // Losing the context unlinks the built-in programs and the added one alike. Drawing with
    // either is then skipped and counted, so the target stays transparent.
    ProgramCache::instance().loseContext();
    EXPECT_FALSE(ProgramCache::instance().positionTextureColor()->isLinked());
    EXPECT_FALSE(red->isLinked());
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::normal());
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::normal(), red);
    EXPECT_EQ(r.target().at(0, 0), 0u);
    EXPECT_EQ(r.stats().skipped, 2u);

    ProgramCache::instance().reloadDefaultPrograms();
    EXPECT_TRUE(ProgramCache::instance().positionTextureColor()->isLinked());
    EXPECT_FALSE(red->isLinked());  // fragment programs are rebuilt by their owners
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::normal());
    EXPECT_EQ(r.target().colorAt(0, 0), Rgba(0, 255, 0, 255));

    // Rebuilding relinks the same object, so pointers held by the cache and by callers remain
    // valid.
    red->rebuild(fn, {});
    EXPECT_EQ(ProgramCache::instance().programForKey("test.red"), red);  // rebuilt in place
    r.drawTexture(tex, Rect(0, 0, 2, 2), Affine(), Rgba(), BlendFunc::normal(), red);
    EXPECT_EQ(r.target().colorAt(0, 0), Rgba(255, 0, 0, 255));
    // Exactly one loss is counted because SetUp reset the cache; reloading and rebuilding do not
    // add to it.
    EXPECT_EQ(ProgramCache::instance().contextLosses(), 1u);
}

TEST_F(RendererTest, TrianglesInterpolateColour) {
    Renderer r(32, 32);
    // Two triangles share the diagonal of the square, red along the top edge and blue along the
    // bottom. No texture is passed, so the vertex colours alone decide the picture.
    const Renderer::Vertex v[6] = {
        {{0, 0}, {}, Rgba(255, 0, 0, 255)},  {{32, 0}, {}, Rgba(255, 0, 0, 255)}, {{32, 32}, {}, Rgba(0, 0, 255, 255)},
        {{0, 0}, {}, Rgba(255, 0, 0, 255)},  {{32, 32}, {}, Rgba(0, 0, 255, 255)}, {{0, 32}, {}, Rgba(0, 0, 255, 255)},
    };
    r.drawTriangles(nullptr, v, 6, BlendFunc::normal());
    const Rgba top = r.target().colorAt(16, 0), mid = r.target().colorAt(16, 16), bottom = r.target().colorAt(16, 31);
    EXPECT_GT(top.r, 240);
    EXPECT_GT(bottom.b, 240);
    // The centre of row 16 is at 16.5 of 32, so blue is 255 * 16.5 / 32, about 131, and red is the
    // remaining 124.
    EXPECT_NEAR(mid.r, 124, 4);
    EXPECT_NEAR(mid.b, 131, 4);
    EXPECT_EQ(countPixels(r.target(), 0), 0);  // the two triangles leave no gap
}

TEST(ImageTest, PngRoundTripKeepsPixels) {
    Image img = quadrantImage(5, 3);
    img.setColor(0, 0, Rgba(10, 20, 30, 0));
    img.setColor(1, 0, Rgba(200, 100, 50, 128));
    std::string bytes;
    ASSERT_TRUE(img.encodePng(bytes));
    Image back;
    ASSERT_TRUE(back.decodePng(bytes));
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    EXPECT_EQ(back.colorAt(4, 2), Rgba(255, 255, 0, 255));
    EXPECT_EQ(back.at(0, 0), 0u);  // fully transparent is all zero once premultiplied
    // Premultiplying loses precision: red 200 at alpha 128 is stored as 100, which reads back as
    // 199.
    EXPECT_LE(test::colorDistance(back.colorAt(1, 0), Rgba(200, 100, 50, 128)), 1);
    EXPECT_TRUE(back.row(2)[4] == img.row(2)[4]);
}

TEST(ImageTest, RejectsDataThatIsNotPng) {
    Image img;
    std::string err;
    EXPECT_FALSE(img.decodePng("not a picture", &err));
    EXPECT_FALSE(err.empty());
    std::string bytes;
    ASSERT_TRUE(quadrantImage(4, 4).encodePng(bytes));
    // Half of a real PNG still begins with the right signature, so unlike the plain text above it
    // fails only further in. The picture must stay empty, with no partly decoded rows.
    EXPECT_FALSE(img.decodePng(bytes.substr(0, bytes.size() / 2), &err));  // truncated
    EXPECT_TRUE(img.empty());
}

}  // namespace
}  // namespace lune
