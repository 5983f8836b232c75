#include "Classes/effects/EffUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The 256-bit code needs the target attribute and the processor query of GCC and Clang, so other
// compilers stay with the narrower forms.
#define EFF_WIDE_SPANS 1
#endif

#include "Classes/effects/EffBase.h"
#include "Classes/script/JsonObject.h"
#include "Classes/models/TransformType.h"
#include "engine/loop/Actions.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"

using lune::ColorF;
using lune::Node;
using lune::ProgramCache;
using lune::Rgb;
using lune::ShaderProgram;

namespace {

// These four lists hold cache keys, and the list a key is in decides how reloadGraySprite turns it
// back into numbers.
std::vector<std::string> g_diyNames;         // allDiyShadowName
std::vector<std::string> g_colorNames;       // allColroShadowName
std::vector<std::string> g_matrixNames;      // allMatrixShadowName
std::vector<std::string> g_colorMatrixNames; // allColorMatrixShadowName
// Counted references: a node greyed through garyView stays alive until garyView turns it off or
// the list is cleared.
std::vector<lune::Ref<Node>> g_grayNodes;

// Rows red, green, blue, alpha; the first number of the first three rows is replaced by the tint.
const float kTintBase[20] = {0, 0.19f, 0.11f, 0, 0, 1, 0.19f, 0.11f, 0, 0, 0, 0.19f, 0.11f, 0, 0, 0, 0, 0, 1, 0};

// Shader texts carry their numbers with six decimals; the programs take them the same way.
std::vector<float> sixDecimals(std::vector<float> v) {
    // The longest float has 39 digits before the point, so with sign, point and six decimals it
    // still fits.
    char buf[64];
    for (float& x : v) {
        std::snprintf(buf, sizeof buf, "%.6f", double(x));
        x = std::strtof(buf, nullptr);
    }
    return v;
}

// Alpha passes through, and the vertex colour is ignored, as in the transform below; only the
// matrix form multiplies by it.
ColorF grayFragment(const ColorF& s, const ColorF&, const std::vector<float>&) {
    const float g = 0.299f * s.r + 0.587f * s.g + 0.114f * s.b;
    return ColorF(g, g, g, s.a);
}

// Numbers 0 to 3 multiply red, green, blue and alpha; 4 to 7 are added afterwards, in units where
// 1 is a full channel.
ColorF transformFragment(const ColorF& s, const ColorF&, const std::vector<float>& p) {
    return ColorF(s.r * p[0] + p[4], s.g * p[1] + p[5], s.b * p[2] + p[6], s.a * p[3] + p[7]);
}

constexpr float kInv255 = 1.0f / 255.0f;

// Five numbers make a row for one output channel: four weights, then an offset in byte units. An
// offset of 51 therefore adds 51 / 255 = 0.2.
ColorF matrixFragment(const ColorF& s, const ColorF& v, const std::vector<float>& m) {
    const float* p = m.data();
    const float r = s.r * p[0] + s.g * p[1] + s.b * p[2] + s.a * p[3] + p[4] * kInv255;
    const float g = s.r * p[5] + s.g * p[6] + s.b * p[7] + s.a * p[8] + p[9] * kInv255;
    const float b = s.r * p[10] + s.g * p[11] + s.b * p[12] + s.a * p[13] + p[14] * kInv255;
    const float a = s.r * p[15] + s.g * p[16] + s.b * p[17] + s.a * p[18] + p[19] * kInv255;
    return ColorF(r * v.r, g * v.g, b * v.b, a * v.a);
}

// ---- span forms ------------------------------------------------------------------------------
// Every program here is, per output channel c, a weighted sum of the texel channels plus an offset,
// optionally times the vertex colour: byte_c = (sum_k t_k * w[c][k] + 255 * o[c]) * v_c, clamped
// and rounded. The span form evaluates that in fixed point, the vertex colour folded into the
// weights: W = round(w * v * 2^s) as 16-bit integers, s as large as the weights allow (12 to 15),
// so a channel is two 16-bit multiply-adds of texel pairs, an offset with the rounding half, a shift
// and a saturating pack. The quantisation error stays below 0.13 of a byte step, so a pixel is
// within one step of the float function (which has its own float rounding), and equal to it
// wherever the weights and offsets are whole numbers and the vertex colour is opaque white.
// Weights the integers cannot carry (|w * v| >= 8, infinities, not a number) keep the float
// form: the products of the 256 texel values with each weight tabulated once per parameter change,
// added in the function's own order, so its bytes are the function's.
constexpr int kMinShift = 12;
// Weights below 8 move a channel by less than 4 * 8 * 255 = 8160 bytes, so an offset cut to 16384
// still saturates the same way. At the largest shift it is 2^29, which leaves room in 32 bits for
// the four products.
constexpr double kOffsetLimit = 16384.0;  // in bytes: far past anything the weights can undo

// Each pair or offset is repeated across its row, so the same table serves the 128-bit and the
// 256-bit loads; the alignment is what their aligned load instructions require.
struct FixedForm {
    alignas(32) int16_t rb[4][16];   // per output channel: (W[c][red], W[c][blue]) pairs
    alignas(32) int16_t ga[4][16];   // (W[c][green], W[c][alpha]) pairs
    alignas(32) int32_t offset[4][8];
    int shift = 0;
    bool usable = false;
    bool keepsAlpha = false;  // alpha out = alpha in: the alpha row (0, 0, 0, 1, 0) times 1
};

// One lookup by texel byte yields that channel's share of all four outputs, ready as one vector.
struct ColumnState {
    alignas(16) float column[4][256][4];  // [texel channel][texel byte][output channel]
    alignas(16) float offset[4];
};

// Lives in memory handed over as a plain pointer, so prepareWith has to set whatever runSpan reads
// before the first span.
struct SpanState {
    ColumnState exact;
    float weight[4][4];  // [output channel][texel channel]; the offsets, in [0, 1] units, are exact's
    bool useColor;       // times the vertex colour
    FixedForm white;     // no vertex colour, or opaque white
    // The last other vertex colour's form: runs of one colour follow each other.
    FixedForm tinted;
    uint32_t tintedColor;
    bool tintedValid;
};
static_assert(sizeof(SpanState) <= lune::kSpanStateBytes, "span state too large");

using Weights = float[4][4];  // [output channel][texel channel]

// Leaves usable false on an early return, which sends runSpan to the float tables. The weights are
// folded with the vertex colour v first, so a dark tint can make large weights fit.
void buildFixed(const SpanState& st, const float v[4], FixedForm& f) {
    f.usable = false;
    double w[4][4], o[4], most = 0;
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
            w[c][k] = double(st.weight[c][k]) * double(v[c]);
            if (!std::isfinite(w[c][k])) return;
            most = std::max(most, std::fabs(w[c][k]));
        }
        o[c] = double(st.exact.offset[c]) * 255.0 * double(v[c]);
        if (!std::isfinite(o[c])) return;
        // Must come before the conversion to integer below, where a huge offset would not fit.
        o[c] = std::clamp(o[c], -kOffsetLimit, kOffsetLimit);
    }
    // Takes the finest scale whose largest weight still rounds into int16. A weight of 1 would be
    // 32768 at shift 15, so it uses 14 and becomes 16384; 2.5 needs 13 and becomes 20480; 8 fails
    // even at 12.
    int s = 15;
    while (s >= kMinShift && most * double(1 << s) >= 32767.5) --s;  // rounds beyond int16
    if (s < kMinShift) return;
    const double scale = double(1 << s);
    for (int c = 0; c < 4; ++c) {
        const auto q = [&](int k) { return int16_t(std::llround(w[c][k] * scale)); };
        // The multiply-add instruction sums neighbouring 16-bit products, so the weights lie in
        // the same order as the texel pairs: red with blue, green with alpha.
        for (int i = 0; i < 16; i += 2) {
            f.rb[c][i] = q(0);
            f.rb[c][i + 1] = q(2);
            f.ga[c][i] = q(1);
            f.ga[c][i + 1] = q(3);
        }
        // Adding half a step here makes the later right shift round to nearest: at shift 14 the
        // half is 8192.
        const auto off = int32_t(std::llround(o[c] * scale) + (1 << (s - 1)));
        for (int32_t& x : f.offset[c]) x = off;
    }
    f.shift = s;
    f.usable = true;
    // Compared after quantising, so a true result means the fixed-point row would return the
    // texel's alpha exactly. An opaque tint keeps this property, because only v[3] scales the
    // alpha row.
    f.keepsAlpha = f.rb[3][0] == 0 && f.rb[3][1] == 0 && f.ga[3][0] == 0 && f.ga[3][1] == (1 << s) &&
                   f.offset[3][0] == (1 << (s - 1));
}

// Fills both forms: the product tables for the float path and the fixed-point weights for the
// usual one. Everything derived from older parameters is replaced.
void prepareWith(void* state, const Weights& w, const float offset[4], bool useColor) {
    auto& st = *static_cast<SpanState*>(state);
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 256; ++b) {
            // Dividing by 255 turns the byte into the 0 to 1 value that the per-pixel functions
            // work with.
            const float sk = float(b) / 255.f;
            for (int c = 0; c < 4; ++c) st.exact.column[k][b][c] = sk * w[c][k];
        }
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) st.weight[c][k] = w[c][k];
        st.exact.offset[c] = offset[c];
    }
    st.useColor = useColor;
    const float one[4] = {1, 1, 1, 1};
    buildFixed(st, one, st.white);
    // Drops the form built for an earlier vertex colour, since it was made from the old weights.
    st.tintedValid = false;
}

void prepareGray(const std::vector<float>&, void* state) {
    // The three colour rows are equal, which gives grey; the last row hands alpha through.
    const Weights w = {{0.299f, 0.587f, 0.114f, 0}, {0.299f, 0.587f, 0.114f, 0}, {0.299f, 0.587f, 0.114f, 0}, {0, 0, 0, 1}};
    const float offset[4] = {0, 0, 0, 0};
    prepareWith(state, w, offset, false);
}

// A transform does not mix channels, so only the diagonal weights are set and the rest stay zero.
void prepareTransform(const std::vector<float>& p, void* state) {
    auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : 0.0f; };
    Weights w = {};
    float offset[4];
    for (int c = 0; c < 4; ++c) {
        w[c][c] = at(std::size_t(c));
        offset[c] = at(std::size_t(4 + c));
    }
    prepareWith(state, w, offset, false);
}

void prepareMatrix(const std::vector<float>& p, void* state) {
    auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : 0.0f; };
    Weights w;
    float offset[4];
    for (int c = 0; c < 4; ++c) {
        // Row c starts at c * 5: green takes weights 5 to 8 and its offset from 9.
        for (int k = 0; k < 4; ++k) w[c][k] = at(std::size_t(c * 5 + k));
        offset[c] = at(std::size_t(c * 5 + 4)) * kInv255;
    }
    prepareWith(state, w, offset, true);
}

// One channel of one pixel in fixed point, before saturation.
inline int32_t fixedChannel(const FixedForm& f, uint32_t t, int c) {
    // Texels hold red in the lowest byte, then green, blue and alpha; the output is packed in the
    // same order.
    const int32_t r = int32_t(t & 0xffu), g = int32_t((t >> 8) & 0xffu);
    const int32_t b = int32_t((t >> 16) & 0xffu), a = int32_t(t >> 24);
    const int32_t acc = r * f.rb[c][0] + b * f.rb[c][1] + g * f.ga[c][0] + a * f.ga[c][1] + f.offset[c][0];
    return acc >> f.shift;  // arithmetic: floor, as the vector shifts
}

// Handles what the vector loops leave over, with the same integers. For weight 1 and offset 0.8 at
// shift 14, a red of 40 gives 40 + 204 = 244, while 100 gives 304 and is clamped to 255.
void runFixedScalar(const FixedForm& f, const uint32_t* texels, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t t = texels[i];
        uint32_t px = 0;
        for (int c = 0; c < 4; ++c) px |= uint32_t(std::clamp(fixedChannel(f, t, c), 0, 255)) << (8 * c);
        out[i] = px;
    }
}

#if defined(__SSE2__)
// Computes one output channel for four pixels, as 32-bit values that are not yet clamped.
inline __m128i fixedChannels4(const FixedForm& f, __m128i rb, __m128i ga, __m128i shift, int c) {
    __m128i acc = _mm_add_epi32(_mm_madd_epi16(rb, _mm_load_si128(reinterpret_cast<const __m128i*>(f.rb[c]))),
                                _mm_madd_epi16(ga, _mm_load_si128(reinterpret_cast<const __m128i*>(f.ga[c]))));
    acc = _mm_add_epi32(acc, _mm_load_si128(reinterpret_cast<const __m128i*>(f.offset[c])));
    return _mm_sra_epi32(acc, shift);
}

// Four pixels: texel pairs (red, blue) and (green, alpha) as 16-bit lanes; the packs saturate to
// [0, 255]; the bytes come out channel-major and two interleaves put them back pixel-major.
template <bool kKeepsAlpha>
inline __m128i fixedPixels4(const FixedForm& f, __m128i t, __m128i shift) {
    // The mask leaves red and blue as 16-bit lanes; shifting each lane right by 8 leaves green and
    // alpha.
    const __m128i rb = _mm_and_si128(t, _mm_set1_epi32(0x00ff00ff)), ga = _mm_srli_epi16(t, 8);
    const __m128i c01 = _mm_packs_epi32(fixedChannels4(f, rb, ga, shift, 0), fixedChannels4(f, rb, ga, shift, 1));
    // With the alpha row an identity, the texel's top byte is the result and a whole channel sum
    // is saved.
    const __m128i c3 = kKeepsAlpha ? _mm_srli_epi32(t, 24) : fixedChannels4(f, rb, ga, shift, 3);
    const __m128i c23 = _mm_packs_epi32(fixedChannels4(f, rb, ga, shift, 2), c3);
    // The signed pack before this one can only cut values already outside 0 to 255, so this final
    // clamp gives the same bytes as the scalar code.
    const __m128i v = _mm_packus_epi16(c01, c23);
    // The bytes start as r0-r3, g0-g3, b0-b3, a0-a3. This interleave gives r0 b0 r1 b1 and so on,
    // then g0 a0 g1 a1; the next gives r0 g0 b0 a0 r1.
    const __m128i h = _mm_unpacklo_epi8(v, _mm_srli_si128(v, 8));
    return _mm_unpacklo_epi8(h, _mm_srli_si128(h, 8));
}

// Returns how many pixels were done, a multiple of four; the caller finishes the rest.
template <bool kKeepsAlpha>
int runFixed4With(const FixedForm& f, const uint32_t* texels, uint32_t* out, int n) {
    const __m128i shift = _mm_cvtsi32_si128(f.shift);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Unaligned load and store, because a span may begin at any pixel.
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fixedPixels4<kKeepsAlpha>(f, t, shift));
    }
    return i;
}

// The alpha choice is made once per run and compiled into the loop, instead of being tested for
// each pixel.
int runFixed4(const FixedForm& f, const uint32_t* texels, uint32_t* out, int n) {
    return f.keepsAlpha ? runFixed4With<true>(f, texels, out, n) : runFixed4With<false>(f, texels, out, n);
}

// The float form, four channels at a time: clamp to [0, 1] (NaN to 0), times 255, rounded half up.
template <bool kTimesColor>
inline __m128i shadeColumns(const ColumnState& st, uint32_t t, __m128 color) {
    // The additions follow the order of the per-pixel function, red, green, blue, alpha, offset;
    // float sums depend on order, so changing it could change bytes.
    __m128 a = _mm_add_ps(_mm_load_ps(st.column[0][t & 0xffu]), _mm_load_ps(st.column[1][(t >> 8) & 0xffu]));
    a = _mm_add_ps(a, _mm_load_ps(st.column[2][(t >> 16) & 0xffu]));
    a = _mm_add_ps(a, _mm_load_ps(st.column[3][t >> 24]));
    a = _mm_add_ps(a, _mm_load_ps(st.offset));
    if (kTimesColor) a = _mm_mul_ps(a, color);
    // The value must stay the first operand of the max: when it is NaN the instruction returns the
    // second one, zero.
    a = _mm_min_ps(_mm_max_ps(a, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    a = _mm_mul_ps(a, _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(a);
    // The comparison yields -1 where the remainder is at least 0.5, and subtracting that adds one:
    // 127.5 becomes 127, then 128.
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(a, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
    return _mm_sub_epi32(whole, _mm_castps_si128(up));
}

template <bool kTimesColor>
void runColumnsWith(const ColumnState& st, const uint32_t* texels, __m128 color, uint32_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        const __m128i p = shadeColumns<kTimesColor>(st, texels[i], color);
        // Both halves carry the same four channels; only the lowest 32 bits are kept as the pixel.
        const __m128i w = _mm_packs_epi32(p, p);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
    }
}
#endif

// Fallback for weights that fixed point cannot hold. The vertex colour enters as a separate
// factor, since the tables were built without it, so a new colour needs no new tables.
void runColumns(const ColumnState& st, const float v[4], bool timesColor, const uint32_t* texels, uint32_t* out, int n) {
#if defined(__SSE2__)
    const __m128 vc = _mm_loadu_ps(v);
    if (timesColor) runColumnsWith<true>(st, texels, vc, out, n);
    else runColumnsWith<false>(st, texels, vc, out, n);
#else
    for (int i = 0; i < n; ++i) {
        const uint32_t t = texels[i];
        uint32_t px = 0;
        for (int c = 0; c < 4; ++c) {
            float a = st.column[0][t & 0xffu][c] + st.column[1][(t >> 8) & 0xffu][c];
            a = a + st.column[2][(t >> 16) & 0xffu][c];
            a = a + st.column[3][t >> 24][c];
            a = a + st.offset[c];
            if (timesColor) a = a * v[c];
            // Written as a negated comparison so that NaN goes to 0 together with the negatives.
            // For the rest, lround rounds halves up, as the vector form does.
            const uint32_t b = !(a >= 0) ? 0u : uint32_t(std::lround(std::min(a, 1.0f) * 255.0f));
            px |= b << (8 * c);
        }
        out[i] = px;
    }
#endif
}

#if defined(EFF_WIDE_SPANS)
// Eight pixels per step where the processor has AVX2: the same integer steps in 256-bit vectors
// (each 128-bit half holds four pixels), one byte shuffle back to pixel-major order.
#define EFF_AVX2 __attribute__((target("avx2")))

// Built with AVX2 instructions whatever the rest of the program targets, so it may run only after
// the processor check behind g_wideSpans.
EFF_AVX2 inline __m256i fixedChannels8(const FixedForm& f, __m256i rb, __m256i ga, __m128i shift, int c) {
    __m256i acc = _mm256_add_epi32(_mm256_madd_epi16(rb, _mm256_load_si256(reinterpret_cast<const __m256i*>(f.rb[c]))),
                                   _mm256_madd_epi16(ga, _mm256_load_si256(reinterpret_cast<const __m256i*>(f.ga[c]))));
    acc = _mm256_add_epi32(acc, _mm256_load_si256(reinterpret_cast<const __m256i*>(f.offset[c])));
    return _mm256_sra_epi32(acc, shift);
}

template <bool kKeepsAlpha>
EFF_AVX2 int runFixed8With(const FixedForm& f, const uint32_t* texels, uint32_t* out, int n) {
    const __m128i shift = _mm_cvtsi32_si128(f.shift);
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    // Channel-major bytes c * 4 + p to pixel-major p * 4 + c, within each half.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
        const __m256i rb = _mm256_and_si256(t, low), ga = _mm256_srli_epi16(t, 8);
        // The 256-bit packs work inside each 128-bit half, so pixels 0 to 3 stay in the lower half
        // and 4 to 7 in the upper, and the byte shuffle never has to cross.
        const __m256i c01 = _mm256_packs_epi32(fixedChannels8(f, rb, ga, shift, 0), fixedChannels8(f, rb, ga, shift, 1));
        const __m256i c3 = kKeepsAlpha ? _mm256_srli_epi32(t, 24) : fixedChannels8(f, rb, ga, shift, 3);
        const __m256i c23 = _mm256_packs_epi32(fixedChannels8(f, rb, ga, shift, 2), c3);
        const __m256i v = _mm256_packus_epi16(c01, c23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(v, order));
    }
    return i;
}

EFF_AVX2 int runFixed8(const FixedForm& f, const uint32_t* texels, uint32_t* out, int n) {
    return f.keepsAlpha ? runFixed8With<true>(f, texels, out, n) : runFixed8With<false>(f, texels, out, n);
}

// Read by runFixed for every fixed-point span; setWideSpansEnabled can change it while the program
// runs.
bool g_wideSpans = __builtin_cpu_supports("avx2");
#endif

// Passes the span from the widest form to the narrowest. With AVX2, 23 pixels split into 16, then
// 4, then 3. All forms use the same integers, so a pixel's colour does not depend on its place in
// the span.
void runFixed(const FixedForm& f, const uint32_t* texels, uint32_t* out, int n) {
    int done = 0;
#if defined(EFF_WIDE_SPANS)
    if (g_wideSpans) done = runFixed8(f, texels, out, n);
#endif
#if defined(__SSE2__)
    done += runFixed4(f, texels + done, out + done, n - done);
#endif
    runFixedScalar(f, texels + done, out + done, n - done);
}

// Picks the cheapest form that can draw the span: the white or tinted fixed form if usable,
// otherwise the float tables.
void runSpan(const void* state, const uint32_t* texels, uint32_t color, uint32_t* out, int n) {
    // The state belongs to one program and drawing is single-threaded: the tinted form is a cache.
    auto& st = *static_cast<SpanState*>(const_cast<void*>(state));
    // The vertex colour is packed like a texel, red lowest, and becomes factors from 0 to 1.
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = float((color >> (8 * c)) & 0xffu) / 255.f;
    // Times 1 changes nothing: opaque white skips the product.
    const bool timesColor = st.useColor && color != 0xffffffffu;
    const FixedForm* f = &st.white;
    if (timesColor) {
        // A colour whose fixed form turned out unusable is remembered too, so it is not tried
        // again for each span of that colour.
        if (!st.tintedValid || st.tintedColor != color) {
            buildFixed(st, v, st.tinted);
            st.tintedColor = color;
            st.tintedValid = true;
        }
        f = &st.tinted;
    }
    if (f->usable) runFixed(*f, texels, out, n);
    else runColumns(st.exact, v, timesColor, texels, out, n);
}

// Opaque texels stay opaque under a form that keeps the texel's alpha: the plain form for opaque
// white (or no vertex colour), and a tinted one under an opaque colour.
bool spanKeepsOpaque(const void* state, uint32_t color) {
    const auto& st = *static_cast<const SpanState*>(state);
    if (!st.useColor || color == 0xffffffffu) return st.white.usable && st.white.keepsAlpha;
    if ((color >> 24) != 255u) return false;
    return st.tintedValid && st.tintedColor == color && st.tinted.usable && st.tinted.keepsAlpha;
}

const lune::SpanProgram kGraySpan{&prepareGray, &runSpan, &spanKeepsOpaque};
const lune::SpanProgram kTransformSpan{&prepareTransform, &runSpan, &spanKeepsOpaque};
const lune::SpanProgram kMatrixSpan{&prepareMatrix, &runSpan, &spanKeepsOpaque};

ShaderProgram* buildGray() { return ShaderProgram::createFragment(&grayFragment, {}, kGraySpan); }

// Missing numbers fall back to the identity, so a list of three changes only the colour
// multipliers; entries past the eighth are ignored.
std::vector<float> completeTransform(const std::vector<float>& numbers) {
    static const float kDefaults[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    std::vector<float> p(kDefaults, kDefaults + 8);
    for (std::size_t i = 0; i < numbers.size() && i < 8; ++i) p[i] = numbers[i];
    return sixDecimals(p);
}

// Here missing numbers are zero, not identity: a list that ends before the alpha row makes the
// result fully transparent.
std::vector<float> completeMatrix(const std::vector<float>& numbers) {
    std::vector<float> m(20, 0.0f);
    for (std::size_t i = 0; i < numbers.size() && i < 20; ++i) m[i] = numbers[i];
    return sixDecimals(m);
}

// Keeps a key from being listed twice, which would rebuild its program twice on reload.
void addName(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

bool isTextLabel(const Node* node) { return dynamic_cast<const lune::TextLabel*>(node) != nullptr; }

// Children snapshot: effects may be applied to trees whose children change meanwhile.
std::vector<lune::Ref<Node>> childrenOf(const Node* node) {
    // The references also keep a child alive if it is removed from its parent during the walk.
    std::vector<lune::Ref<Node>> out;
    out.reserve(node->childCount());
    for (Node* c : node->children()) out.emplace_back(c);
    return out;
}

}  // namespace

// ---- recording -------------------------------------------------------------------------------

JsonObject* EffUtil::recordedEffects(const Node* node) {
    // A user object of another type gives null here, so callers see such a node as having no
    // record.
    return node ? dynamic_cast<JsonObject*>(node->userObject()) : nullptr;
}

JsonObject* EffUtil::effectsFor(Node* node) {
    if (!node) return nullptr;
    if (JsonObject* j = recordedEffects(node)) return j;
    // A user object of another kind belongs to someone else and is left alone.
    if (node->userObject()) return nullptr;
    JsonObject* j = JsonObject::create();
    j->value = Json::Value(Json::objectValue);
    node->setUserObject(j);
    return j;
}

// A node whose user object belongs to someone else goes without a record; the callers still give
// it the program.
void EffUtil::record(Node* node, const char* key, const std::string& value) {
    if (JsonObject* j = effectsFor(node)) {
        if (!j->value.isObject()) j->value = Json::Value(Json::objectValue);
        j->value[key] = value;
    }
}

// Every node carries the program; the ones that draw pictures (sprites, nine-slice pictures,
// labels, progress timers, streaks, and the sprites of armature bones below them) draw with it.
void EffUtil::giveProgram(Node* node, ShaderProgram* program) { node->setProgram(program); }

void EffUtil::giveStandard(Node* node) { giveProgram(node, ProgramCache::instance().positionTextureColor()); }

// ---- grey --------------------------------------------------------------------------------------

void EffUtil::garyViewOne(Node* node, bool on) {
    if (!node || isTextLabel(node)) return;
    if (on) {
        ProgramCache& cache = ProgramCache::instance();
        ShaderProgram* p = cache.programForKey(kGrayName);
        // One grey program serves all nodes, as it has no parameters.
        if (!p) {
            p = buildGray();
            cache.addProgram(p, kGrayName);
            addName(g_diyNames, kGrayName);
        }
        giveProgram(node, p);
        return;
    }
    // Turning grey off returns to the recorded matrix if there is one, and to the standard program
    // otherwise.
    const JsonObject* j = recordedEffects(node);
    if (j && j->value.isObject() && !j->value.get("colorMatrix", "").asString().empty()) {
        const std::string text = j->value.get("colorMatrixStr", "").asString();
        const std::string name = j->value.get("colorMatrix", "").asString();
        setColorMatrixFilterView(node, name, text, true);
    } else {
        giveStandard(node);
    }
}

// Each node of the tree goes through here, so the children are registered in g_grayNodes one by
// one as well as the root.
void EffUtil::garyView(Node* node, bool on) {
    if (!node) return;
    garyViewOne(node, on);
    auto it = std::find_if(g_grayNodes.begin(), g_grayNodes.end(), [node](const lune::Ref<Node>& r) { return r.get() == node; });
    if (on) {
        // Registered once however often grey is switched on, so a single switch off removes the
        // node completely.
        if (it == g_grayNodes.end()) g_grayNodes.emplace_back(node);
    } else if (it != g_grayNodes.end()) {
        lune::Ref<Node> keep(node);  // the registry may hold the last reference
        g_grayNodes.erase(it);
    }
    for (const auto& c : childrenOf(node)) garyView(c.get(), on);
}

// ---- colour transforms ---------------------------------------------------------------------------

std::vector<float> EffUtil::colorTransformTable(const std::string& name) {
    if (name == "white") return {1, 1, 1, 0.8f, 1, 1, 1, 0};
    if (name == "little_white") return {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0};
    if (name == "red") return {1, 1, 1, 1, 0.8f, 0, 0, 0};
    if (name == "little_red") return {1, 1, 1, 0.8f, 0.5f, 0, 0, 0};
    return {1, 1, 1, 1, 0, 0, 0, 0};
}

// An empty name counts as switching off, even with on set.
void EffUtil::setColorTransformViewOne(Node* node, const std::string& name, bool on) {
    if (!node) return;
    if (on && !name.empty()) {
        record(node, "color", name);
        setColorTransform(node, name, colorTransformTable(name));
    } else {
        record(node, "color", "");
        giveStandard(node);
    }
}

void EffUtil::setColorTransformView(Node* node, const std::string& name, bool on) {
    if (!node) return;
    setColorTransformViewOne(node, name, on);
    // Applies the same choice to the whole subtree and overwrites the children's own transform
    // records.
    for (const auto& c : childrenOf(node)) setColorTransformView(c.get(), name, on);
}

// The name alone identifies the program: the numbers count only on the first call, and later calls
// with that name share what was built then.
void EffUtil::setColorTransform(Node* node, const std::string& name, const std::vector<float>& numbers) {
    ProgramCache& cache = ProgramCache::instance();
    ShaderProgram* p = cache.programForKey(name);
    if (!p) {
        p = ShaderProgram::createFragment(&transformFragment, completeTransform(numbers), kTransformSpan);
        cache.addProgram(p, name);
        addName(g_colorNames, name);
    }
    giveProgram(node, p);
}

// ---- colour matrices ---------------------------------------------------------------------------------

std::vector<float> EffUtil::parseMatrixText(const std::string& text) {
    std::vector<float> out;
    for (const std::string& part : TransformType::StringSplit(text, ",")) {
        if (out.size() == 20) break;
        out.push_back(static_cast<float>(std::strtod(part.c_str(), nullptr)));
    }
    out.resize(20, 0.0f);
    return out;
}

void EffUtil::setColorMatrixFilterViewOne(Node* node, const std::string& name, const std::string& matrixText, bool on) {
    if (!node) return;
    if (on && !name.empty()) {
        // Roles re-apply their matrix on every frame change: read the text only to build.
        const bool cached = ProgramCache::instance().hasProgram(matrixText);
        // An empty list is fine for a cached text, because setColorMatrixFilter finds the program
        // under the same key and does not read the numbers.
        const std::vector<float> numbers = cached ? std::vector<float>() : parseMatrixText(matrixText);
        record(node, "colorMatrix", matrixText);
        record(node, "colorMatrixStr", matrixText);
        // The matrix text itself is the cache key, and kind 1 files it in the list whose keys are
        // parsed as matrix text on reload. The name only decides between on and off.
        setColorMatrixFilter(node, matrixText, numbers, 1);
    } else {
        record(node, "colorMatrix", "");
        record(node, "colorMatrixStr", "");
        giveStandard(node);
    }
}

void EffUtil::setColorMatrixFilterView(Node* node, const std::string& name, const std::string& matrixText, bool on) {
    if (!node) return;
    setColorMatrixFilterViewOne(node, name, matrixText, on);
    for (const auto& c : childrenOf(node)) setColorMatrixFilterView(c.get(), name, matrixText, on);
}

// The kind must fit the key: 1 for matrix text, another value for a tint key such as "255_0_0",
// because reloadGraySprite recovers the numbers from the key.
void EffUtil::setColorMatrixFilter(Node* node, const std::string& cacheName, const std::vector<float>& numbers, int kind) {
    ProgramCache& cache = ProgramCache::instance();
    ShaderProgram* p = cache.programForKey(cacheName);
    if (!p) {
        p = ShaderProgram::createFragment(&matrixFragment, completeMatrix(numbers), kMatrixSpan);
        cache.addProgram(p, cacheName);
        addName(kind == 1 ? g_matrixNames : g_colorMatrixNames, cacheName);
    }
    giveProgram(node, p);
}

// ---- tints -------------------------------------------------------------------------------------

std::vector<float> EffUtil::tintMatrix(Rgb color) {
    std::vector<float> m(kTintBase, kTintBase + 20);
    m[0] = color.r / 255.0f;
    m[5] = color.g / 255.0f;
    m[10] = color.b / 255.0f;
    return m;
}

// reloadGraySprite splits this text at the underscores, so the order and the separator must stay
// the same in both places.
std::string EffUtil::tintKey(Rgb color) {
    return std::to_string(color.r) + "_" + std::to_string(color.g) + "_" + std::to_string(color.b);
}

// Uses its own record entry and leaves "colorMatrix" alone; EffFlash relies on that to restore a
// matrix after its tint.
void EffUtil::setColorMatrixColorViewOne(Node* node, Rgb color, bool on) {
    if (!node) return;
    if (on) {
        const std::string key = tintKey(color);
        record(node, "colorMatrixColor", key);
        setColorMatrixFilter(node, key, tintMatrix(color), 2);
    } else {
        record(node, "colorMatrixColor", "");
        giveStandard(node);
    }
}

void EffUtil::setColorMatrixColorView(Node* node, Rgb color, bool on) {
    if (!node) return;
    setColorMatrixColorViewOne(node, color, on);
    for (const auto& c : childrenOf(node)) setColorMatrixColorView(c.get(), color, on);
}

// ---- context loss ------------------------------------------------------------------------------

void EffUtil::reloadGraySprite() {
    ProgramCache& cache = ProgramCache::instance();
    if (ShaderProgram* p = cache.programForKey(kGrayName)) p->rebuild(&grayFragment, {}, kGraySpan);
    for (const std::string& name : g_colorNames)
        if (ShaderProgram* p = cache.programForKey(name))
            p->rebuild(&transformFragment, completeTransform(colorTransformTable(name)), kTransformSpan);
    for (const std::string& text : g_matrixNames)
        if (ShaderProgram* p = cache.programForKey(text)) p->rebuild(&matrixFragment, completeMatrix(parseMatrixText(text)), kMatrixSpan);
    for (const std::string& key : g_colorMatrixNames) {
        ShaderProgram* p = cache.programForKey(key);
        if (!p) continue;
        // "255_128_0" splits into red 255, green 128 and blue 0; a part that is absent counts as
        // 0.
        const std::vector<std::string> parts = TransformType::StringSplit(key, "_");
        Rgb c;
        c.r = parts.size() > 0 ? uint8_t(std::atoi(parts[0].c_str()) & 0xff) : 0;
        c.g = parts.size() > 1 ? uint8_t(std::atoi(parts[1].c_str()) & 0xff) : 0;
        c.b = parts.size() > 2 ? uint8_t(std::atoi(parts[2].c_str()) & 0xff) : 0;
        p->rebuild(&matrixFragment, completeMatrix(tintMatrix(c)), kMatrixSpan);
    }
    // Works on a copy, because garyView appends children not yet registered to g_grayNodes, which
    // could move its storage during the loop.
    const std::vector<lune::Ref<Node>> nodes = g_grayNodes;
    for (const auto& n : nodes) garyView(n.get(), true);
}

// ---- mask and ripple ---------------------------------------------------------------------------

lune::RenderTexture* EffUtil::getMaskNode(lune::Sprite* sprite, lune::Sprite* mask, int width, int height) {
    if (!sprite || !mask) return nullptr;
    if (width == -1) width = int(sprite->contentSize().width);
    if (height == -1) height = int(sprite->contentSize().height);
    lune::RenderTexture* rt = lune::RenderTexture::create(width, height);
    if (!rt) return nullptr;
    // These blend functions stay set on both sprites after the call.
    mask->setBlendFunc(lune::BlendFunc::replace());
    sprite->setBlendFunc(lune::BlendFunc::maskByDestination());
    rt->begin();
    // The mask has to be first: the sprite's blend function reads the destination, which must
    // already hold the mask.
    rt->visit(mask);
    rt->visit(sprite);
    rt->end();
    return rt;
}

// Makes a ripple from three copies of one picture that grow and fade in turn. The type selects the
// source: 1 a picture file, 2 a cached sprite frame, 3 an effect; another value does nothing.
void EffUtil::setDiffuseEff(Node* node, const std::string& name, int type) {
    if (!node) return;
    Node* copies[3] = {nullptr, nullptr, nullptr};
    for (Node*& c : copies) {
        if (type == 1) c = lune::Sprite::create(name);
        else if (type == 2) c = lune::Sprite::createWithSpriteFrameName(name);
        else if (type == 3) c = EffBase::creatEffView(name, node, lune::Point(0, 0), 1, 12, false, false, false, "");
        else return;
        if (!c) return;
    }
    // Type 3 copies were given the node as their parent when created, so only the other two types
    // are centred and added here.
    if (type == 1 || type == 2) {
        const lune::Size s = node->contentSize();
        for (Node* c : copies) {
            c->setPosition(lune::Point(s.width / 2, s.height / 2));
            node->addChild(c);
        }
    }
    using namespace lune::act;
    // A spawn lasts as long as its longest part, so this cycle takes 0.5 + 1 = 1.5 seconds. The
    // other two copies also take 1.5, which keeps the three in step.
    copies[0]->runAction(forever(sequence({hide(), spawn({scaleTo(0.5f, 0), fadeTo(0.5f, 255)}), show(),
                                           spawn({scaleTo(1, 1.8f), fadeTo(1, 0)})})));
    // Starts with the outward wave, while the first copy is still hidden and shrinking back to
    // zero.
    copies[1]->setScale(0);
    copies[1]->runAction(forever(sequence({show(), spawn({scaleTo(1, 2), fadeTo(1, 0)}), hide(),
                                           spawn({scaleTo(0.5f, 0), fadeTo(0.5f, 255)})})));
    // Begins halfway through a wave, at scale 1 and opacity 127, the same values its cycle ends
    // on, so the repeat shows no jump.
    copies[2]->setScale(1);
    copies[2]->setOpacity(127);
    copies[2]->runAction(forever(sequence({spawn({scaleTo(0.5f, 2), fadeTo(0.3f, 0)}), hide(),
                                           spawn({scaleTo(0.5f, 0), fadeTo(0.5f, 255)}), show(),
                                           spawn({scaleTo(0.5f, 1), fadeTo(0.3f, 127)})})));
}

// ---- views for tests and tools ---------------------------------------------------------------

const std::vector<std::string>& EffUtil::diyShaderNames() { return g_diyNames; }
const std::vector<std::string>& EffUtil::colorShaderNames() { return g_colorNames; }
const std::vector<std::string>& EffUtil::matrixShaderNames() { return g_matrixNames; }
const std::vector<std::string>& EffUtil::colorMatrixShaderNames() { return g_colorMatrixNames; }
const std::vector<lune::Ref<Node>>& EffUtil::grayNodes() { return g_grayNodes; }

// Returns the previous setting so that a caller can put it back. Asking for the wide form on a
// processor without AVX2 leaves it off.
bool EffUtil::setWideSpansEnabled(bool on) {
#if defined(EFF_WIDE_SPANS)
    const bool before = g_wideSpans;
    g_wideSpans = on && __builtin_cpu_supports("avx2");
    return before;
#else
    (void)on;
    return false;
#endif
}

// Clears the key lists and releases the grey nodes; programs already in the ProgramCache stay
// there.
void EffUtil::resetForTests() {
    g_diyNames.clear();
    g_colorNames.clear();
    g_matrixNames.clear();
    g_colorMatrixNames.clear();
    g_grayNodes.clear();
}
