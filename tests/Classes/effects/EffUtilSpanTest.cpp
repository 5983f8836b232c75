// The span forms of the effect programs against their per-pixel functions, for random texels,
// vertex colours and parameters, for every program kind, including parameters a hostile matrix
// text can give (negative, huge, infinite, not a number): within one step in every channel, the
// same bytes for whole weights and for weights beyond the fixed-point range, and the same bytes
// with 256-bit vectors and without, in place and out of place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Classes/effects/EffUtil.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Sprite.h"

namespace lune::test {
namespace {

class EffUtilSpanTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        node_ = Sprite::createWithTexture(Texture::create(Image(4, 4, 0xffffffffu)));
        node_->retain();
    }
    void TearDown() override {
        node_->release();
        EffectsFixture::TearDown();
    }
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
        if (rng_() % 8 == 0) return kEdges[rng_() % 6];
        return uint32_t(rng_());
    }
    uint32_t color() {
        switch (rng_() % 4) {
            case 0: return 0xffffffffu;
            case 1: return px::premultiply(Rgba(uint8_t(rng_()), uint8_t(rng_()), uint8_t(rng_()), uint8_t(rng_())));
            default: return uint32_t(rng_());
        }
    }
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
            case 1: return float(int(rng_() % 511) - 255);  // offsets in bytes
            default: return d(rng_);
        }
    }

    enum class Match { Exact, WithinOneStep };

    // Spans of every length up to 19 (the four- and eight-pixel groups and their tails), out of
    // place and in place, under many colours, with 256-bit vectors and without.
    void expectMatches(const ShaderProgram* p, const std::string& what, Match match = Match::WithinOneStep) {
        for (int round = 0; round < 40; ++round) {
            const int n = 1 + round % 19;
            const std::size_t len = std::size_t(n);
            std::vector<uint32_t> in(len), ref(len);
            for (uint32_t& t : in) t = texel();
            const uint32_t c = color();
            p->shadePixels(in.data(), c, ref.data(), n);
            std::vector<uint32_t> wide = shade(p, in, c, true), narrow = shade(p, in, c, false);
            std::vector<uint32_t> inPlace = in;
            p->shadeSpan(inPlace.data(), c, inPlace.data(), n);
            ASSERT_EQ(wide, narrow) << what << ": 256-bit and 128-bit vectors differ, colour " << std::hex << c;
            ASSERT_EQ(inPlace, wide) << what << " (in place)";
            // Exact matches hold under opaque white: other vertex colours scale the weights.
            const Match m = c == 0xffffffffu ? match : Match::WithinOneStep;
            for (int i = 0; i < n; ++i) expectPixel(wide[std::size_t(i)], ref[std::size_t(i)], in[std::size_t(i)], c, m, what);
        }
    }
    std::vector<uint32_t> shade(const ShaderProgram* p, const std::vector<uint32_t>& in, uint32_t c, bool wide) {
        std::vector<uint32_t> out(in.size());
        const bool before = EffUtil::setWideSpansEnabled(wide);
        p->shadeSpan(in.data(), c, out.data(), int(in.size()));
        EffUtil::setWideSpansEnabled(before);
        return out;
    }
    static void expectPixel(uint32_t got, uint32_t ref, uint32_t texel, uint32_t c, Match match, const std::string& what) {
        for (int ch = 0; ch < 4; ++ch) {
            const int g = int((got >> (8 * ch)) & 0xffu), r = int((ref >> (8 * ch)) & 0xffu);
            const int allowed = match == Match::Exact ? 0 : 1;
            ASSERT_LE(std::abs(g - r), allowed) << what << ": texel " << std::hex << texel << " colour " << c
                                                << " channel " << ch << std::dec << " got " << g << " want " << r;
        }
    }

    std::mt19937 rng_{20261223};
    Sprite* node_ = nullptr;
};

TEST_F(EffUtilSpanTest, GreyMatchesItsFunctionOnEveryTexelChannelValue) {
    EffUtil::garyViewOne(node_, true);
    const ShaderProgram* p = program(EffUtil::kGrayName);
    ASSERT_NE(p, nullptr);
    expectMatches(p, "grey");
    // Every byte in every channel once, under a few colours; alpha passes through unchanged.
    std::vector<uint32_t> in(256 * 4), ref(in.size());
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t c = 0; c < 4; ++c) in[b * 4 + c] = (b << (8 * c)) | (c == 3 ? 0 : 0xff000000u);
    for (uint32_t col : {0xffffffffu, 0x80402010u, 0u}) {
        p->shadePixels(in.data(), col, ref.data(), int(in.size()));
        const std::vector<uint32_t> wide = shade(p, in, col, true), narrow = shade(p, in, col, false);
        ASSERT_EQ(wide, narrow);
        for (std::size_t i = 0; i < in.size(); ++i) {
            expectPixel(wide[i], ref[i], in[i], col, Match::WithinOneStep, "grey");
            EXPECT_EQ(px::alpha(wide[i]), px::alpha(in[i]));
        }
    }
}

TEST_F(EffUtilSpanTest, ColourTransformsMatchTheirFunction) {
    for (const char* name : {"white", "little_white", "red", "little_red"}) {
        EffUtil::setColorTransformViewOne(node_, name, true);
        if (const ShaderProgram* p = program(name)) expectMatches(p, name);
    }
    for (int k = 0; k < 30; ++k) {
        std::vector<float> numbers(8);
        for (float& x : numbers) x = number(k >= 20);
        const std::string name = "span_transform_" + std::to_string(k);
        EffUtil::setColorTransform(node_, name, numbers);
        if (const ShaderProgram* p = program(name)) expectMatches(p, name);
    }
}

TEST_F(EffUtilSpanTest, ColourMatricesAndTintsMatchTheirFunction) {
    // Texts of whole weights and offsets (no value falls between two bytes), or with weights beyond
    // the fixed-point range (the float form), give the function's bytes exactly under opaque white;
    // the others are within one step.
    const std::pair<std::string, Match> texts[] = {
        {"0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,20,0,0,0,1,0", Match::WithinOneStep},
        {"0,1,0,0,0,0,0,1,0,0,1,0,0,0,51,0,0,0,1,0", Match::Exact},
        {"1,0,0,0,-255,0,1,0,0,255,0,0,1,0,0,0,0,0,0.5,0", Match::WithinOneStep},  // halves: ties
        {"2,-1,0,0,-64,0,3,-2,0,10,1,1,1,0,300,0,0,0,1,128", Match::Exact},
        {"inf,0,0,0,0,0,nan,0,0,0,0,0,-inf,0,0,0,0,0,1,1e39", Match::Exact},
        {"9,0,0,0,0,0,-12.5,0,0,0,0,0,1,0,0,0,0,0,1,0", Match::Exact},
        {"1e30,0.3,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0", Match::Exact},
        {"2", Match::Exact}};
    for (const auto& [text, match] : texts) {
        EffUtil::setColorMatrixFilterViewOne(node_, "m", text, true);
        if (const ShaderProgram* p = program(text)) expectMatches(p, text, match);
    }
    for (int k = 0; k < 40; ++k) {
        std::vector<float> numbers(20);
        for (float& x : numbers) x = number(k >= 25);
        const std::string name = "span_matrix_" + std::to_string(k);
        EffUtil::setColorMatrixFilter(node_, name, numbers, 1);
        if (const ShaderProgram* p = program(name)) expectMatches(p, name);
    }
    for (Rgb c : {Rgb(255, 0, 0), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(17, 200, 93)}) {
        EffUtil::setColorMatrixColorViewOne(node_, c, true);
        if (const ShaderProgram* p = program(EffUtil::tintKey(c))) expectMatches(p, EffUtil::tintKey(c));
    }
}

// A program that keeps the texel's alpha says so (the renderer then shades opaque spans straight into
// the target); one that changes alpha, or a translucent vertex colour, does not. Drawn both ways, a
// sprite under each program gives the same pixels, opaque, translucent and over a backdrop alike.
TEST_F(EffUtilSpanTest, OpaqueSpansShadedInPlaceGiveTheBlendedPixels) {
    struct Case {
        const char* text;
        bool keepsOpaque;
    };
    const Case cases[] = {{"0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,0,0.3,0.6,0.1,0,20,0,0,0,1,0", true},
                          {"0,1,0,0,0,0,0,1,0,0,1,0,0,0,51,0,0,0,1,0", true},
                          {"1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,0.5,0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EffUtil::setColorMatrixFilterViewOne(node_, "m", c.text, true);
        const ShaderProgram* p = program(c.text);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->keepsOpaque(0xffffffffu), c.keepsOpaque);
        EXPECT_FALSE(p->keepsOpaque(0x80808080u)) << "a translucent vertex colour";
        for (uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
            Image img(37, 23);
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x) img.setColor(x, y, Rgba(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y), alpha));
            Sprite* s = Sprite::createWithTexture(Texture::create(img));
            s->setPosition(30, 20);
            EffUtil::setColorMatrixFilterViewOne(s, "m", c.text, true);
            Image drawn[2];
            for (int direct = 0; direct < 2; ++direct) {
                Renderer r(64, 48);
                r.clear(Rgba(40, 90, 160, 255));
                r.setDirectShadingEnabled(direct == 1);
                s->visit(&r, Affine{1, 0, 0, -1, 0, 48});
                drawn[direct] = r.target();
            }
            EXPECT_TRUE(drawn[0] == drawn[1]) << "alpha " << int(alpha);
        }
    }
}

// The fixed-point form against the true value of the matrix arithmetic, in double precision: the
// rounded value exactly, except where that value lies within a small margin of a tie between two
// bytes (the one place quantisation may tip it); and under a vertex colour, the colour's product.
TEST_F(EffUtilSpanTest, MatrixSpansRoundTheTrueValueAwayFromTies) {
    std::uniform_real_distribution<float> weight(-3.0f, 3.0f), offset(-300.0f, 300.0f);
    int checked = 0;
    for (int k = 0; k < 30; ++k) {
        std::vector<float> numbers(20);
        for (int i = 0; i < 20; ++i) numbers[std::size_t(i)] = i % 5 == 4 ? offset(rng_) : weight(rng_);
        const std::string name = "true_value_" + std::to_string(k);
        EffUtil::setColorMatrixFilter(node_, name, numbers, 1);
        const ShaderProgram* p = program(name);
        ASSERT_NE(p, nullptr);
        const std::vector<float>& m = p->parameters();
        std::vector<uint32_t> in(64);
        for (uint32_t& t : in) t = texel();
        for (uint32_t col : {0xffffffffu, 0x80c04020u}) {
            const std::vector<uint32_t> got = shade(p, in, col, true);
            for (std::size_t i = 0; i < in.size(); ++i)
                for (int c = 0; c < 4; ++c) {
                    double v = double(m[std::size_t(c * 5 + 4)]);
                    for (int ch = 0; ch < 4; ++ch) v += double((in[i] >> (8 * ch)) & 0xffu) * double(m[std::size_t(c * 5 + ch)]);
                    v *= double((col >> (8 * c)) & 0xffu) / 255.0;
                    const double clamped = std::clamp(v, 0.0, 255.0);
                    if (std::fabs(clamped - std::floor(clamped) - 0.5) < 0.2) continue;
                    ++checked;
                    ASSERT_EQ(int((got[i] >> (8 * c)) & 0xffu), int(std::floor(clamped + 0.5)))
                        << name << " texel " << std::hex << in[i] << " colour " << col << " channel " << c;
                }
        }
    }
    EXPECT_GT(checked, 5000);  // the margin leaves most values in
}

TEST_F(EffUtilSpanTest, SpanFormFollowsParameterChangesAndRebuilds) {
    const std::string kSpanChangeText = "0.5,0,0,0,0,0,0.5,0,0,0,0,0,0.5,0,0,0,0,0,1,0";
    EffUtil::setColorMatrixFilterViewOne(node_, "m", kSpanChangeText, true);
    ShaderProgram* p = program(kSpanChangeText);
    ASSERT_NE(p, nullptr);
    const uint32_t in[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0x80808080u};
    uint32_t before[4], after[4], ref[4];
    p->shadeSpan(in, 0xffffffffu, before, 4);
    p->setParameter(4, 255.0f);  // red offset: the prepared tables must follow
    p->shadeSpan(in, 0xffffffffu, after, 4);
    p->shadePixels(in, 0xffffffffu, ref, 4);
    EXPECT_EQ(std::vector<uint32_t>(after, after + 4), std::vector<uint32_t>(ref, ref + 4));
    EXPECT_NE(px::red(after[1]), px::red(before[1]));
    ProgramCache::instance().loseContext();
    EffUtil::reloadGraySprite();
    ASSERT_TRUE(p->isLinked());
    EXPECT_TRUE(p->hasSpanForm());
    p->shadeSpan(in, 0xffffffffu, after, 4);
    EXPECT_EQ(std::vector<uint32_t>(after, after + 4), std::vector<uint32_t>(before, before + 4));
}

}  // namespace
}  // namespace lune::test
