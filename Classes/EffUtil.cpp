/*
 * Gives sprites colour effects (grey, colour transforms, colour matrices, tints) through shared
 * programs, and also builds masked textures and a ripple animation. A view call finds or builds
 * the program by its key in ProgramCache, hands it to the node and repeats this for the children;
 * all but grey also note the effect in the node's JsonObject. Each program pairs a per-pixel
 * function with a span form, and the two must give the same bytes. The file-level lists remember
 * the keys built, so that reloadGraySprite can work out the parameters again from a key alone.
 */
#include "EffUtil.h"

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
// Set only for GCC and Clang, because the wide code uses their target attribute and CPU query. On
// x86-64 SSE2 is part of the base instruction set, so the narrow vector path is there as well to
// finish a span.
#define EFF_WIDE_SPANS 1
#endif

#include "EffBase.h"
#include "JsonObject.h"
#include "TransformType.h"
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

// Which list a key sits in decides how reloadGraySprite reads it: a table name, a matrix text or
// an "r_g_b" tint.
std::vector<std::string> g_diyNames;         // allDiyShadowName
std::vector<std::string> g_colorNames;       // allColroShadowName
std::vector<std::string> g_matrixNames;      // allMatrixShadowName
std::vector<std::string> g_colorMatrixNames; // allColorMatrixShadowName
// These references keep greyed nodes alive until grey is turned off for them or the list is
// cleared.
std::vector<lune::Ref<Node>> g_grayNodes;

// Rows red, green, blue, alpha; the first number of the first three rows is replaced by the tint.
const float kTintBase[20] = {0, 0.19f, 0.11f, 0, 0, 1, 0.19f, 0.11f, 0, 0, 0, 0.19f, 0.11f, 0, 0, 0, 0, 0, 1, 0};

// Shader texts carry their numbers with six decimals; the programs take them the same way.
std::vector<float> sixDecimals(std::vector<float> v) {
    // The largest float prints as 39 digits, a point and six decimals; with sign and terminator
    // that is 48 characters, so 64 is enough.
    char buf[64];
    for (float& x : v) {
        // For example 128 / 255 becomes 0.501961, and a value below half a millionth becomes zero.
        std::snprintf(buf, sizeof buf, "%.6f", double(x));
        x = std::strtof(buf, nullptr);
    }
    return v;
}

// The weights add up to 1, so white stays white and black stays black. Alpha passes through, and
// the vertex colour is not used.
ColorF grayFragment(const ColorF& s, const ColorF&, const std::vector<float>&) {
    const float g = 0.299f * s.r + 0.587f * s.g + 0.114f * s.b;
    return ColorF(g, g, g, s.a);
}

// Four factors come first, then four offsets on the 0 to 1 scale. With factor 1 and offset 0.8 a
// red of 0.3 becomes 1.1, which the span form clamps to 1. All eight numbers must be present;
// completeTransform sees to that.
ColorF transformFragment(const ColorF& s, const ColorF&, const std::vector<float>& p) {
    return ColorF(s.r * p[0] + p[4], s.g * p[1] + p[5], s.b * p[2] + p[6], s.a * p[3] + p[7]);
}

// Matrix offsets are written on the 0 to 255 scale, unlike those of the transforms: an offset of
// 51 adds 0.2.
constexpr float kInv255 = 1.0f / 255.0f;

// Reads 20 numbers without a size check, so the list has to come from completeMatrix. Each row of
// five holds the weights for red, green, blue and alpha, then the offset.
ColorF matrixFragment(const ColorF& s, const ColorF& v, const std::vector<float>& m) {
    const float* p = m.data();
    const float r = s.r * p[0] + s.g * p[1] + s.b * p[2] + s.a * p[3] + p[4] * kInv255;
    const float g = s.r * p[5] + s.g * p[6] + s.b * p[7] + s.a * p[8] + p[9] * kInv255;
    const float b = s.r * p[10] + s.g * p[11] + s.b * p[12] + s.a * p[13] + p[14] * kInv255;
    const float a = s.r * p[15] + s.g * p[16] + s.b * p[17] + s.a * p[18] + p[19] * kInv255;
    return ColorF(r * v.r, g * v.g, b * v.b, a * v.a);
}

// ---- span forms ------------------------------------------------------------------------------
// Every program here is, per output channel, a sum of texel channel times weight terms, plus an
// offset, optionally times the vertex colour. The span forms keep the float operations of the
// functions above, in the same order, so their bytes are the same: the products of the 256 possible
// texel values with each weight are tabulated once per parameter change (exactly the products the
// functions compute), and a pixel is then four table rows added channel-parallel. A term a function
// does not have is a zero in the table, and adding zero leaves a sum unchanged.
struct ColumnState {
    // The vector code uses aligned loads on these rows, so both the alignas and a 16-byte aligned
    // state buffer are required. The table alone takes 4 * 256 * 4 floats, or 16384 bytes.
    alignas(16) float column[4][256][4];  // [texel channel][texel byte][output channel]
    alignas(16) float offset[4];
    bool useColor;  // times the vertex colour
};
// The prepare functions cast a raw buffer to ColumnState, so a struct that outgrew the buffer
// would write past its end.
static_assert(sizeof(ColumnState) <= lune::kSpanStateBytes, "span state too large");

using Weights = float[4][4];  // [output channel][texel channel]

void fillColumns(ColumnState& st, const Weights& w) {
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 256; ++b) {
            // Row b holds what texel byte b adds to each output channel. With weight 0.299, byte
            // 128 gives 0.501961 * 0.299, about 0.1501.
            const float sk = float(b) / 255.f;
            for (int c = 0; c < 4; ++c) st.column[k][b][c] = sk * w[c][k];
        }
}

void prepareGray(const std::vector<float>&, void* state) {
    auto& st = *static_cast<ColumnState*>(state);
    // These repeat the numbers in grayFragment and have to change together with them. The last row
    // carries alpha over unchanged.
    const Weights w = {{0.299f, 0.587f, 0.114f, 0}, {0.299f, 0.587f, 0.114f, 0}, {0.299f, 0.587f, 0.114f, 0}, {0, 0, 0, 1}};
    fillColumns(st, w);
    for (float& o : st.offset) o = 0;
    st.useColor = false;
}

void prepareTransform(const std::vector<float>& p, void* state) {
    auto& st = *static_cast<ColumnState*>(state);
    // A missing number reads as 0 here, even a factor, whereas completeTransform fills missing
    // factors with 1. The list is therefore completed before a program is created or rebuilt.
    auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : 0.0f; };
    // Only the diagonal is filled, since each output channel depends on its own texel channel
    // alone.
    Weights w = {};
    for (int c = 0; c < 4; ++c) {
        w[c][c] = at(std::size_t(c));
        st.offset[c] = at(std::size_t(4 + c));
    }
    fillColumns(st, w);
    st.useColor = false;
}

void prepareMatrix(const std::vector<float>& p, void* state) {
    auto& st = *static_cast<ColumnState*>(state);
    auto at = [&p](std::size_t i) { return i < p.size() ? p[i] : 0.0f; };
    Weights w;
    for (int c = 0; c < 4; ++c) {
        // Row c starts at c * 5: for green (c = 1) the weights are numbers 5 to 8 and the offset
        // is number 9.
        for (int k = 0; k < 4; ++k) w[c][k] = at(std::size_t(c * 5 + k));
        // Scaling the offset once here gives the same product that matrixFragment computes for
        // each pixel.
        st.offset[c] = at(std::size_t(c * 5 + 4)) * kInv255;
    }
    fillColumns(st, w);
    st.useColor = true;
}

#if defined(__SSE2__)
// The shaded pixel as four int32 bytes: clamp to [0, 1] (NaN to 0), times 255, rounded half up.
template <bool kTimesColor>
inline __m128i shadeColumns(const ColumnState& st, uint32_t t, __m128 color) {
    // The order red, green, blue, alpha, offset is that of the fragment functions. Float addition
    // is not associative, so another order could change the last bit and with it a rounded byte.
    __m128 a = _mm_add_ps(_mm_load_ps(st.column[0][t & 0xffu]), _mm_load_ps(st.column[1][(t >> 8) & 0xffu]));
    a = _mm_add_ps(a, _mm_load_ps(st.column[2][(t >> 16) & 0xffu]));
    a = _mm_add_ps(a, _mm_load_ps(st.column[3][t >> 24]));
    a = _mm_add_ps(a, _mm_load_ps(st.offset));
    if (kTimesColor) a = _mm_mul_ps(a, color);
    // The operand order matters: when one operand is NaN, _mm_max_ps returns the second, here
    // zero. Swapped, the NaN would get through.
    a = _mm_min_ps(_mm_max_ps(a, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    a = _mm_mul_ps(a, _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(a);
    // The comparison yields all ones, which is -1 as an integer, where the fraction is at least
    // 0.5; subtracting it adds 1. So 127.5 truncates to 127 and ends as 128, while 127.4 stays
    // 127.
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(a, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
    return _mm_sub_epi32(whole, _mm_castps_si128(up));
}

template <bool kTimesColor>
void runColumnsWith(const ColumnState& st, const uint32_t* texels, __m128 color, uint32_t* out, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p0 = shadeColumns<kTimesColor>(st, texels[i], color);
        const __m128i p1 = shadeColumns<kTimesColor>(st, texels[i + 1], color);
        const __m128i p2 = shadeColumns<kTimesColor>(st, texels[i + 2], color);
        const __m128i p3 = shadeColumns<kTimesColor>(st, texels[i + 3], color);
        // Two packing steps narrow 32-bit values to 16 and then 8 bits. The values already lie in
        // 0 to 255, so saturation changes none of them.
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    // The last one to three pixels go singly, so nothing is read or written beyond n.
    for (; i < n; ++i) {
        const __m128i p = shadeColumns<kTimesColor>(st, texels[i], color);
        const __m128i w = _mm_packs_epi32(p, p);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
    }
}
#endif

#if defined(EFF_WIDE_SPANS)
// Two pixels per 256-bit vector where the processor has AVX2 (not FMA: the products and sums must
// stay separately rounded, as in the functions), eight pixels per step.
#define EFF_AVX2 __attribute__((target("avx2")))

// Puts row i0 in the low half and row i1 in the high half, so the two pixels never mix in the
// arithmetic that follows.
EFF_AVX2 inline __m256 rowPair(const float (*column)[4], uint32_t i0, uint32_t i1) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(column[i0])), _mm_load_ps(column[i1]), 1);
}

template <bool kTimesColor>
EFF_AVX2 inline __m256i shadeColumnsPair(const ColumnState& st, uint32_t t0, uint32_t t1, __m256 color) {
    // Repeats shadeColumns step by step for two pixels. A change to the order, clamp or rounding
    // in one must be made in the other, or the bytes would depend on the processor.
    __m256 a = _mm256_add_ps(rowPair(st.column[0], t0 & 0xffu, t1 & 0xffu),
                             rowPair(st.column[1], (t0 >> 8) & 0xffu, (t1 >> 8) & 0xffu));
    a = _mm256_add_ps(a, rowPair(st.column[2], (t0 >> 16) & 0xffu, (t1 >> 16) & 0xffu));
    a = _mm256_add_ps(a, rowPair(st.column[3], t0 >> 24, t1 >> 24));
    const __m128 off = _mm_load_ps(st.offset);
    a = _mm256_add_ps(a, _mm256_insertf128_ps(_mm256_castps128_ps256(off), off, 1));
    if (kTimesColor) a = _mm256_mul_ps(a, color);
    a = _mm256_min_ps(_mm256_max_ps(a, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    a = _mm256_mul_ps(a, _mm256_set1_ps(255.0f));
    const __m256i whole = _mm256_cvttps_epi32(a);
    const __m256 up = _mm256_cmp_ps(_mm256_sub_ps(a, _mm256_cvtepi32_ps(whole)), _mm256_set1_ps(0.5f), _CMP_GE_OQ);
    return _mm256_sub_epi32(whole, _mm256_castps_si256(up));
}

template <bool kTimesColor>
EFF_AVX2 int runColumnsWide(const ColumnState& st, const uint32_t* texels, __m128 color4, uint32_t* out, int n) {
    const __m256 color = _mm256_insertf128_ps(_mm256_castps128_ps256(color4), color4, 1);
    // Entry j names the packed position that holds pixel j: pixel 1 sits at position 4 and pixel 3
    // at position 6, so the permutation restores the texel order.
    const __m256i order = _mm256_setr_epi32(0, 4, 2, 6, 1, 5, 3, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p01 = shadeColumnsPair<kTimesColor>(st, texels[i], texels[i + 1], color);
        const __m256i p23 = shadeColumnsPair<kTimesColor>(st, texels[i + 2], texels[i + 3], color);
        const __m256i p45 = shadeColumnsPair<kTimesColor>(st, texels[i + 4], texels[i + 5], color);
        const __m256i p67 = shadeColumnsPair<kTimesColor>(st, texels[i + 6], texels[i + 7], color);
        // Packing works within 128-bit halves: pixels come out as 0 4 2 6 1 5 3 7.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p01, p45), _mm256_packs_epi32(p23, p67));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(bytes, order));
    }
    // The count is a multiple of 8 and the caller shades the rest. Of 23 pixels, 16 are done here,
    // then four in one SSE2 step and three singly.
    return i;
}

// The AVX2 functions are compiled in whatever the processor, and calling them on one without AVX2
// would be an illegal instruction. This flag is what guards them.
bool g_wideSpans = __builtin_cpu_supports("avx2");
#endif

void runColumns(const void* state, const uint32_t* texels, uint32_t color, uint32_t* out, int n) {
    const auto& st = *static_cast<const ColumnState*>(state);
    float v[4];
    // Channel 0 is the lowest byte, the same layout in which texels are taken apart and output
    // pixels are put together.
    for (int c = 0; c < 4; ++c) v[c] = float((color >> (8 * c)) & 0xffu) / 255.f;
    // Times 1 changes nothing: opaque white skips the product.
    const bool timesColor = st.useColor && color != 0xffffffffu;
#if defined(__SSE2__)
    const __m128 vc = _mm_loadu_ps(v);
    // Stays 0 when the wide path is absent or switched off, and the narrow loop then covers the
    // whole span.
    int done = 0;
#if defined(EFF_WIDE_SPANS)
    if (g_wideSpans)
        done = timesColor ? runColumnsWide<true>(st, texels, vc, out, n) : runColumnsWide<false>(st, texels, vc, out, n);
#endif
    if (timesColor) runColumnsWith<true>(st, texels + done, vc, out + done, n - done);
    else runColumnsWith<false>(st, texels + done, vc, out + done, n - done);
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
            // Writing the test as !(a >= 0) catches NaN along with negatives. For values that are
            // not negative, lround rounds halves up, which matches the vector code.
            const uint32_t b = !(a >= 0) ? 0u : uint32_t(std::lround(std::min(a, 1.0f) * 255.0f));
            px |= b << (8 * c);
        }
        out[i] = px;
    }
#endif
}

// The three programs share runColumns and differ only in how they fill the table, so a new effect
// of the same linear form needs just a prepare function.
const lune::SpanProgram kGraySpan{&prepareGray, &runColumns};
const lune::SpanProgram kTransformSpan{&prepareTransform, &runColumns};
const lune::SpanProgram kMatrixSpan{&prepareMatrix, &runColumns};

ShaderProgram* buildGray() { return ShaderProgram::createFragment(&grayFragment, {}, kGraySpan); }

std::vector<float> completeTransform(const std::vector<float>& numbers) {
    // Missing numbers fall back to "change nothing": factor 1 and offset 0. A list of just 0.5
    // halves red and leaves the rest; numbers past the eighth are ignored.
    static const float kDefaults[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    std::vector<float> p(kDefaults, kDefaults + 8);
    for (std::size_t i = 0; i < numbers.size() && i < 8; ++i) p[i] = numbers[i];
    return sixDecimals(p);
}

std::vector<float> completeMatrix(const std::vector<float>& numbers) {
    // Unlike a transform, a missing matrix number is 0 and not identity, so an empty list turns
    // every pixel into transparent black.
    std::vector<float> m(20, 0.0f);
    for (std::size_t i = 0; i < numbers.size() && i < 20; ++i) m[i] = numbers[i];
    return sixDecimals(m);
}

// Keeps each key once even if its program is built again after leaving the cache, so a reload does
// not rebuild it twice.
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
    // Gives null for a null node, for no user object and for one of another type, so callers need
    // a single check.
    return node ? dynamic_cast<JsonObject*>(node->userObject()) : nullptr;
}

// When this returns null, record does nothing, yet the effect is still applied to the node; only
// the note about it is lost.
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

void EffUtil::record(Node* node, const char* key, const std::string& value) {
    if (JsonObject* j = effectsFor(node)) {
        // A JSON value that is not an object cannot take string keys, so it is replaced by an
        // empty object and its old content is dropped.
        if (!j->value.isObject()) j->value = Json::Value(Json::objectValue);
        j->value[key] = value;
    }
}

// Nodes that are not sprites are passed over without a sign. Callers still go down to their
// children, so a plain container hands the effect on.
void EffUtil::giveProgram(Node* node, ShaderProgram* program) {
    if (auto* s = dynamic_cast<lune::Sprite*>(node)) s->setProgram(program);
}

void EffUtil::giveStandard(Node* node) { giveProgram(node, ProgramCache::instance().positionTextureColor()); }

// ---- grey --------------------------------------------------------------------------------------

void EffUtil::garyViewOne(Node* node, bool on) {
    // Labels are left out in both directions: grey never replaces their program, and turning it
    // off does not reset it.
    if (!node || isTextLabel(node)) return;
    if (on) {
        ProgramCache& cache = ProgramCache::instance();
        // One grey program is built on first use and then shared by all greyed sprites.
        ShaderProgram* p = cache.programForKey(kGrayName);
        if (!p) {
            p = buildGray();
            cache.addProgram(p, kGrayName);
            addName(g_diyNames, kGrayName);
        }
        giveProgram(node, p);
        return;
    }
    const JsonObject* j = recordedEffects(node);
    // A recorded matrix is put back when grey ends; without one the node returns to the standard
    // program.
    if (j && j->value.isObject() && !j->value.get("colorMatrix", "").asString().empty()) {
        const std::string text = j->value.get("colorMatrixStr", "").asString();
        const std::string name = j->value.get("colorMatrix", "").asString();
        // This is the tree form, so the matrix is applied to and recorded on the children as well.
        setColorMatrixFilterView(node, name, text, true);
    } else {
        giveStandard(node);
    }
}

void EffUtil::garyView(Node* node, bool on) {
    if (!node) return;
    garyViewOne(node, on);
    auto it = std::find_if(g_grayNodes.begin(), g_grayNodes.end(), [node](const lune::Ref<Node>& r) { return r.get() == node; });
    if (on) {
        // A node is listed once however often it is greyed. Since the method recurses, each
        // descendant gets its own entry, including nodes that take no program.
        if (it == g_grayNodes.end()) g_grayNodes.emplace_back(node);
    } else if (it != g_grayNodes.end()) {
        lune::Ref<Node> keep(node);  // the registry may hold the last reference
        g_grayNodes.erase(it);
    }
    for (const auto& c : childrenOf(node)) garyView(c.get(), on);
}

// ---- colour transforms ---------------------------------------------------------------------------

std::vector<float> EffUtil::colorTransformTable(const std::string& name) {
    // Factors for red, green, blue and alpha, then their offsets. "red" adds 0.8 to red only; an
    // unknown name gives identity. A reload looks the numbers up here by name, so a new named
    // effect needs a line in this table.
    if (name == "white") return {1, 1, 1, 0.8f, 1, 1, 1, 0};
    if (name == "little_white") return {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0};
    if (name == "red") return {1, 1, 1, 1, 0.8f, 0, 0, 0};
    if (name == "little_red") return {1, 1, 1, 0.8f, 0.5f, 0, 0, 0};
    return {1, 1, 1, 1, 0, 0, 0, 0};
}

void EffUtil::setColorTransformViewOne(Node* node, const std::string& name, bool on) {
    if (!node) return;
    if (on && !name.empty()) {
        record(node, "color", name);
        setColorTransform(node, name, colorTransformTable(name));
    } else {
        // An empty name counts as off. The record is set to an empty string, not removed, so
        // readers have to test for empty text.
        record(node, "color", "");
        giveStandard(node);
    }
}

void EffUtil::setColorTransformView(Node* node, const std::string& name, bool on) {
    if (!node) return;
    setColorTransformViewOne(node, name, on);
    for (const auto& c : childrenOf(node)) setColorTransformView(c.get(), name, on);
}

void EffUtil::setColorTransform(Node* node, const std::string& name, const std::vector<float>& numbers) {
    ProgramCache& cache = ProgramCache::instance();
    // The key alone decides: if it is already cached, the numbers passed in are ignored. All
    // effects share this cache, so keys of different kinds must not coincide.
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
        // Numbers after the twentieth are dropped. strtod returns 0 for a part that is not a
        // number, and the resize below fills a short list with zeros.
        if (out.size() == 20) break;
        out.push_back(static_cast<float>(std::strtod(part.c_str(), nullptr)));
    }
    out.resize(20, 0.0f);
    return out;
}

void EffUtil::setColorMatrixFilterViewOne(Node* node, const std::string& name, const std::string& matrixText, bool on) {
    if (!node) return;
    // The name only switches the effect on or off. The matrix text itself serves as cache key and
    // as the value of both records.
    if (on && !name.empty()) {
        // Roles re-apply their matrix on every frame change: read the text only to build.
        const bool cached = ProgramCache::instance().hasProgram(matrixText);
        // The empty list is harmless because setColorMatrixFilter does not look at the numbers
        // when the key is cached.
        const std::vector<float> numbers = cached ? std::vector<float>() : parseMatrixText(matrixText);
        record(node, "colorMatrix", matrixText);
        record(node, "colorMatrixStr", matrixText);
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

void EffUtil::setColorMatrixFilter(Node* node, const std::string& cacheName, const std::vector<float>& numbers, int kind) {
    ProgramCache& cache = ProgramCache::instance();
    ShaderProgram* p = cache.programForKey(cacheName);
    if (!p) {
        p = ShaderProgram::createFragment(&matrixFragment, completeMatrix(numbers), kMatrixSpan);
        cache.addProgram(p, cacheName);
        // The kind tells a reload how to read the key back: 1 means matrix text, any other value a
        // tint key.
        addName(kind == 1 ? g_matrixNames : g_colorMatrixNames, cacheName);
    }
    giveProgram(node, p);
}

// ---- tints -------------------------------------------------------------------------------------

std::vector<float> EffUtil::tintMatrix(Rgb color) {
    std::vector<float> m(kTintBase, kTintBase + 20);
    // Positions 0, 5 and 10 are the red weight of each output row, not the diagonal, so the
    // texel's red is spread over the tint colour. For tint 255, 0, 0 a white texel gives red 1.3,
    // clamped to 1, and green and blue 0.3, before the vertex colour.
    m[0] = color.r / 255.0f;
    m[5] = color.g / 255.0f;
    m[10] = color.b / 255.0f;
    return m;
}

std::string EffUtil::tintKey(Rgb color) {
    // A colour of 255, 128, 0 gives "255_128_0". reloadGraySprite splits the key at the
    // underscores, so the two must change together.
    return std::to_string(color.r) + "_" + std::to_string(color.g) + "_" + std::to_string(color.b);
}

void EffUtil::setColorMatrixColorViewOne(Node* node, Rgb color, bool on) {
    if (!node) return;
    if (on) {
        const std::string key = tintKey(color);
        record(node, "colorMatrixColor", key);
        // Kind 2 files the key as a tint, so that it is not parsed as a matrix text later.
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
    // Programs are rebuilt in place, so the objects already given to sprites stay the same.
    if (ShaderProgram* p = cache.programForKey(kGrayName)) p->rebuild(&grayFragment, {}, kGraySpan);
    for (const std::string& name : g_colorNames)
        if (ShaderProgram* p = cache.programForKey(name))
            p->rebuild(&transformFragment, completeTransform(colorTransformTable(name)), kTransformSpan);
    for (const std::string& text : g_matrixNames)
        if (ShaderProgram* p = cache.programForKey(text)) p->rebuild(&matrixFragment, completeMatrix(parseMatrixText(text)), kMatrixSpan);
    for (const std::string& key : g_colorMatrixNames) {
        ShaderProgram* p = cache.programForKey(key);
        if (!p) continue;
        const std::vector<std::string> parts = TransformType::StringSplit(key, "_");
        Rgb c;
        // A part that is absent counts as 0, and the mask keeps each value within a byte.
        c.r = parts.size() > 0 ? uint8_t(std::atoi(parts[0].c_str()) & 0xff) : 0;
        c.g = parts.size() > 1 ? uint8_t(std::atoi(parts[1].c_str()) & 0xff) : 0;
        c.b = parts.size() > 2 ? uint8_t(std::atoi(parts[2].c_str()) & 0xff) : 0;
        p->rebuild(&matrixFragment, completeMatrix(tintMatrix(c)), kMatrixSpan);
    }
    // The loop runs over a copy because garyView can append children added since the node was
    // greyed, and a growing vector would invalidate the iteration.
    const std::vector<lune::Ref<Node>> nodes = g_grayNodes;
    for (const auto& n : nodes) garyView(n.get(), true);
}

// ---- mask and ripple ---------------------------------------------------------------------------

lune::RenderTexture* EffUtil::getMaskNode(lune::Sprite* sprite, lune::Sprite* mask, int width, int height) {
    if (!sprite || !mask) return nullptr;
    // A size of -1 means the sprite's own, cut to whole units: 100.5 becomes 100.
    if (width == -1) width = int(sprite->contentSize().width);
    if (height == -1) height = int(sprite->contentSize().height);
    lune::RenderTexture* rt = lune::RenderTexture::create(width, height);
    if (!rt) return nullptr;
    // Both sprites keep these blend functions after the call.
    mask->setBlendFunc(lune::BlendFunc::replace());
    sprite->setBlendFunc(lune::BlendFunc::maskByDestination());
    rt->begin();
    // The mask has to be drawn first, because the sprite is then blended against what the mask
    // left in the target.
    rt->visit(mask);
    rt->visit(sprite);
    rt->end();
    return rt;
}

void EffUtil::setDiffuseEff(Node* node, const std::string& name, int type) {
    if (!node) return;
    Node* copies[3] = {nullptr, nullptr, nullptr};
    for (Node*& c : copies) {
        if (type == 1) c = lune::Sprite::create(name);
        else if (type == 2) c = lune::Sprite::createWithSpriteFrameName(name);
        else if (type == 3) c = EffBase::creatEffView(name, node, lune::Point(0, 0), 1, 12, false, false, false, "");
        else return;
        // For types 1 and 2 no copy has been added to the node yet, so a failure here leaves it
        // unchanged.
        if (!c) return;
    }
    // Type 3 handed the node to creatEffView, so only plain sprites are centred and added here.
    if (type == 1 || type == 2) {
        const lune::Size s = node->contentSize();
        for (Node* c : copies) {
            c->setPosition(lune::Point(s.width / 2, s.height / 2));
            node->addChild(c);
        }
    }
    using namespace lune::act;
    // The three loops show the same ripple at different phases, this one beginning with the hidden
    // shrink. Each loop takes 1.5 seconds, which keeps the phases apart; a changed duration in one
    // would let them drift.
    copies[0]->runAction(forever(sequence({hide(), spawn({scaleTo(0.5f, 0), fadeTo(0.5f, 255)}), show(),
                                           spawn({scaleTo(1, 1.8f), fadeTo(1, 0)})})));
    copies[1]->setScale(0);
    copies[1]->runAction(forever(sequence({show(), spawn({scaleTo(1, 2), fadeTo(1, 0)}), hide(),
                                           spawn({scaleTo(0.5f, 0), fadeTo(0.5f, 255)})})));
    // Starts halfway through the growth, at scale 1 and about half opacity, and its last step
    // returns to exactly that state so the repeat shows no jump.
    copies[2]->setScale(1);
    copies[2]->setOpacity(127);
    copies[2]->runAction(forever(sequence({spawn({scaleTo(0.5f, 2), fadeTo(0.3f, 0)}), hide(),
                                           spawn({scaleTo(0.5f, 0), fadeTo(0.5f, 255)}), show(),
                                           spawn({scaleTo(0.5f, 1), fadeTo(0.3f, 127)})})));
}

// ---- views for tests and tools ---------------------------------------------------------------

const std::vector<std::string>& EffUtil::diyShaderNames() { return g_diyNames; }
// These are references to the live lists, so their content changes as further effects are built.
const std::vector<std::string>& EffUtil::colorShaderNames() { return g_colorNames; }
const std::vector<std::string>& EffUtil::matrixShaderNames() { return g_matrixNames; }
const std::vector<std::string>& EffUtil::colorMatrixShaderNames() { return g_colorMatrixNames; }
const std::vector<lune::Ref<Node>>& EffUtil::grayNodes() { return g_grayNodes; }

bool EffUtil::setWideSpansEnabled(bool on) {
#if defined(EFF_WIDE_SPANS)
    const bool before = g_wideSpans;
    // Asking for wide spans has no effect without AVX2. The returned earlier setting lets a caller
    // restore it.
    g_wideSpans = on && __builtin_cpu_supports("avx2");
    return before;
#else
    (void)on;
    return false;
#endif
}

// ProgramCache is not cleared here. A key still cached there is not listed again, because names
// are added only when a program is built.
void EffUtil::resetForTests() {
    g_diyNames.clear();
    g_colorNames.clear();
    g_matrixNames.clear();
    g_colorMatrixNames.clear();
    g_grayNodes.clear();
}
