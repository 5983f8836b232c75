// The span forms of the effect programs against their per-pixel functions: the same bytes for
// random texels, vertex colours and parameters, for every program kind, including parameters a
// hostile matrix text can give (negative, huge, infinite, not a number).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "EffUtil.h"
#include "EffectsFixture.h"
#include "engine/render/Pixel.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Sprite.h"

namespace lune::test {
namespace {

// Each test has EffUtil set up a program through node_, fetches it by its key and compares
// shadeSpan with shadePixels. gtest builds a new fixture for each test, so the random sequence
// starts from the same seed whichever tests run.
class EffUtilSpanTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        node_ = Sprite::createWithTexture(Texture::create(Image(4, 4, 0xffffffffu)));
        // The fixture's own reference, given back in TearDown before the base class cleans up.
        node_->retain();
    }
    void TearDown() override {
        node_->release();
        EffectsFixture::TearDown();
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A missing program
    // is recorded as a failure and returned as null, so callers must test the pointer before using
    // it.
    ShaderProgram* program(const std::string& name) {
        ShaderProgram* p = ProgramCache::instance().programForKey(name);
        EXPECT_NE(p, nullptr) << name;
        if (p) {
            EXPECT_TRUE(p->hasSpanForm()) << name;
        }
        return p;
    }

    // Any bytes (premultiplied or not: a program must not care), with the edge values often.
    uint32_t texel() {
        static const uint32_t kEdges[] = {0u, 0xffffffffu, 0xff000000u, 0x00ffffffu, 0x80808080u, 0x01010101u};
        // One draw in eight takes an edge value; purely random 32-bit texels would almost never
        // hit all zeros or all ones.
        if (rng_() % 8 == 0) return kEdges[rng_() % 6];
        return uint32_t(rng_());
    }
    // A quarter opaque white, a quarter premultiplied colours, and half arbitrary bits that need
    // not be valid premultiplied colours.
    uint32_t color() {
        switch (rng_() % 4) {
            case 0: return 0xffffffffu;
            case 1: return px::premultiply(Rgba(uint8_t(rng_()), uint8_t(rng_()), uint8_t(rng_()), uint8_t(rng_())));
            default: return uint32_t(rng_());
        }
    }
    // With hostile set, half of the draws return one of the five special values; the other half
    // fall through to the ordinary mix of zeros, whole numbers and fractions.
    float number(bool hostile) {
        std::uniform_real_distribution<float> d(-2.0f, 2.0f);
        if (hostile) {
            switch (rng_() % 10) {
                case 0: return std::numeric_limits<float>::infinity();
                case 1: return -std::numeric_limits<float>::infinity();
                case 2: return std::numeric_limits<float>::quiet_NaN();
                case 3: return 1e30f;
                case 4: return -0.0f;
                default: break;
            }
        }
        switch (rng_() % 5) {
            case 0: return 0.0f;
            // The cast to int comes before the subtraction so that the result can go negative:
            // remainders 0 to 510 become -255 to 255.
            case 1: return float(int(rng_() % 511) - 255);  // offsets in bytes
            default: return d(rng_);
        }
    }

    // Spans of every length up to 19 (the four- and eight-pixel groups and their tails), out of
    // place and in place, under many colours, with 256-bit vectors and without.
    void expectSame(const ShaderProgram* p, const std::string& what) {
        for (bool wide : {true, false}) {
            // The setter returns the previous setting, which is put back after the comparison so
            // that the switch does not leak into other tests.
            const bool before = EffUtil::setWideSpansEnabled(wide);
            // A failed ASSERT in there leaves only that function, so the setting is still restored
            // on the next line.
            expectSameOnce(p, what + (wide ? " (wide)" : ""));
            EffUtil::setWideSpansEnabled(before);
        }
    }
    void expectSameOnce(const ShaderProgram* p, const std::string& what) {
        for (int round = 0; round < 40; ++round) {
            // Rounds 0 to 37 go through lengths 1 to 19 twice; the last two rounds repeat 1 and 2.
            const int n = 1 + round % 19;
            const std::size_t len = std::size_t(n);
            std::vector<uint32_t> in(len), ref(len), got(len);
            for (uint32_t& t : in) t = texel();
            const uint32_t c = color();
            // The per-pixel result is the reference for both span runs below.
            p->shadePixels(in.data(), c, ref.data(), n);
            p->shadeSpan(in.data(), c, got.data(), n);
            // Shades a copy, because the run overwrites its source and `in` is still needed for
            // the message. A span that stored a pixel before loading all it needs would differ
            // here.
            std::vector<uint32_t> inPlace = in;
            p->shadeSpan(inPlace.data(), c, inPlace.data(), n);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(got[std::size_t(i)], ref[std::size_t(i)])
                    << what << ": texel " << std::hex << in[std::size_t(i)] << " colour " << c;
                ASSERT_EQ(inPlace[std::size_t(i)], ref[std::size_t(i)]) << what << " (in place)";
            }
        }
    }

    // A fixed seed, so a failing texel and colour turn up again on the next run.
    std::mt19937 rng_{20261223};
    Sprite* node_ = nullptr;
};

TEST_F(EffUtilSpanTest, GreyMatchesItsFunctionOnEveryTexelChannelValue) {
    EffUtil::garyViewOne(node_, true);
    const ShaderProgram* p = program(EffUtil::kGrayName);
    ASSERT_NE(p, nullptr);
    expectSame(p, "grey");
    // Every byte in every channel once, under a few colours.
    std::vector<uint32_t> in(256 * 4), ref(in.size()), got(in.size());
    // Makes 1024 texels. Byte 0x12 in channel 1 gives 0xff001200; in channel 3 it is the top byte
    // itself, so nothing is OR-ed in and the texel is 0x12000000.
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t c = 0; c < 4; ++c) in[b * 4 + c] = (b << (8 * c)) | (c == 3 ? 0 : 0xff000000u);
    for (bool wide : {true, false}) {
        const bool before = EffUtil::setWideSpansEnabled(wide);
        for (uint32_t col : {0xffffffffu, 0x80402010u, 0u}) {
            p->shadePixels(in.data(), col, ref.data(), int(in.size()));
            p->shadeSpan(in.data(), col, got.data(), int(in.size()));
            // EXPECT rather than ASSERT, so a mismatch does not skip restoring the wide setting
            // below.
            EXPECT_EQ(got, ref) << (wide ? "wide" : "narrow");
        }
        EffUtil::setWideSpansEnabled(before);
    }
}

TEST_F(EffUtilSpanTest, ColourTransformsMatchTheirFunction) {
    for (const char* name : {"white", "little_white", "red", "little_red"}) {
        EffUtil::setColorTransformViewOne(node_, name, true);
        if (const ShaderProgram* p = program(name)) expectSame(p, name);
    }
    for (int k = 0; k < 30; ++k) {
        std::vector<float> numbers(8);
        // The first 20 sets are ordinary numbers, the last 10 may hold infinities, NaN or huge
        // values.
        for (float& x : numbers) x = number(k >= 20);
        // A new name for each set, since programs are looked up by name and each set needs its
        // own.
        const std::string name = "span_transform_" + std::to_string(k);
        EffUtil::setColorTransform(node_, name, numbers);
        if (const ShaderProgram* p = program(name)) expectSame(p, name);
    }
}

TEST_F(EffUtilSpanTest, ColourMatricesAndTintsMatchTheirFunction) {
    // Besides ordinary matrices, the texts cover offsets of a full 255 either way, infinities and
    // NaN, 1e39, which is beyond the float range, and a text with one number instead of twenty.
    const std::string texts[] = {"0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,20,0,0,0,1,0",
                                 "0,1,0,0,0,0,0,1,0,0,1,0,0,0,51,0,0,0,1,0", "1,0,0,0,-255,0,1,0,0,255,0,0,1,0,0,0,0,0,0.5,0",
                                 "inf,0,0,0,0,0,nan,0,0,0,0,0,-inf,0,0,0,0,0,1,1e39", "2"};
    for (const std::string& text : texts) {
        EffUtil::setColorMatrixFilterViewOne(node_, "m", text, true);
        // The key is the matrix text itself, not the "m" passed above.
        if (const ShaderProgram* p = program(text)) expectSame(p, text);
    }
    for (int k = 0; k < 40; ++k) {
        std::vector<float> numbers(20);
        // Sets 25 to 39 may hold the special values.
        for (float& x : numbers) x = number(k >= 25);
        const std::string name = "span_matrix_" + std::to_string(k);
        EffUtil::setColorMatrixFilter(node_, name, numbers, 1);
        if (const ShaderProgram* p = program(name)) expectSame(p, name);
    }
    for (Rgb c : {Rgb(255, 0, 0), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(17, 200, 93)}) {
        EffUtil::setColorMatrixColorViewOne(node_, c, true);
        if (const ShaderProgram* p = program(EffUtil::tintKey(c))) expectSame(p, EffUtil::tintKey(c));
    }
}

// The steps build on each other: shade with the text's matrix, change one parameter, shade again,
// then lose the context and rebuild. `before` is kept as the expected result for the last step.
TEST_F(EffUtilSpanTest, SpanFormFollowsParameterChangesAndRebuilds) {
    const std::string kSpanChangeText = "0.5,0,0,0,0,0,0.5,0,0,0,0,0,0.5,0,0,0,0,0,1,0";
    EffUtil::setColorMatrixFilterViewOne(node_, "m", kSpanChangeText, true);
    ShaderProgram* p = program(kSpanChangeText);
    ASSERT_NE(p, nullptr);
    const uint32_t in[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0x80808080u};
    uint32_t before[4], after[4], ref[4];
    p->shadeSpan(in, 0xffffffffu, before, 4);
    // Index 4 is the fifth number of the text, the end of its first row, and was 0 until now.
    p->setParameter(4, 255.0f);  // red offset: the prepared tables must follow
    p->shadeSpan(in, 0xffffffffu, after, 4);
    p->shadePixels(in, 0xffffffffu, ref, 4);
    EXPECT_EQ(std::vector<uint32_t>(after, after + 4), std::vector<uint32_t>(ref, ref + 4));
    // Texel 1 has no red of its own, so the offset must show there. Without this check the test
    // would also pass if both forms ignored the change.
    EXPECT_NE(px::red(after[1]), px::red(before[1]));
    ProgramCache::instance().loseContext();
    EffUtil::reloadGraySprite();
    // Checks the pointer fetched before the loss: the rebuild must link the same object again, not
    // replace it.
    ASSERT_TRUE(p->isLinked());
    EXPECT_TRUE(p->hasSpanForm());
    p->shadeSpan(in, 0xffffffffu, after, 4);
    // Compared with `before`, not with the changed result: the rebuild goes back to the numbers of
    // the text, and the offset set by hand is gone.
    EXPECT_EQ(std::vector<uint32_t>(after, after + 4), std::vector<uint32_t>(before, before + 4));
}

}  // namespace
}  // namespace lune::test
