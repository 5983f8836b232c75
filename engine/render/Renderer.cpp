#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/Pixel.h"
#include "engine/render/ShaderProgram.h"

namespace lune {

namespace {

constexpr uint32_t kOpaqueWhite = 0xffffffffu;
// Size of the point arrays on the stack; drawTexturePolygon and fillPolygon drop a shape with more
// points.
constexpr int kMaxPolygon = 16;

// Factors run from 0 to 255, standing for 0 to 1. s and d are the values of the channel being
// blended, so in the alpha channel SrcColor equals SrcAlpha.
uint32_t factor(BlendFactor f, uint32_t s, uint32_t sa, uint32_t d, uint32_t da) {
    switch (f) {
        case BlendFactor::Zero: return 0;
        case BlendFactor::One: return 255;
        case BlendFactor::SrcColor: return s;
        case BlendFactor::OneMinusSrcColor: return 255 - s;
        case BlendFactor::SrcAlpha: return sa;
        case BlendFactor::OneMinusSrcAlpha: return 255 - sa;
        case BlendFactor::DstAlpha: return da;
        case BlendFactor::OneMinusDstAlpha: return 255 - da;
        case BlendFactor::DstColor: return d;
        case BlendFactor::OneMinusDstColor: return 255 - d;
    }
    return 0;
}

// result = min(255, s * Fs / 255 + d * Fd / 255), channel by channel.
inline uint32_t blendGeneric(uint32_t sp, uint32_t dp, BlendFunc bf) {
    const uint32_t sa = px::alpha(sp), da = px::alpha(dp);
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t s = (sp >> sh) & 0xffu, d = (dp >> sh) & 0xffu;
        // The two products are rounded separately and can add up to 510, hence the min below: s =
        // 200 and d = 100 with both factors One give 300, stored as 255.
        const uint32_t v = px::div255(s * factor(bf.src, s, sa, d, da)) + px::div255(d * factor(bf.dst, s, sa, d, da));
        out |= std::min<uint32_t>(v, 255u) << sh;
    }
    return out;
}

// Source over destination, two channels per multiply, each channel saturating:
// min(255, s + d * (255 - sa) / 255), exactly what blendGeneric gives for the normal pair.
inline uint32_t blendOver(uint32_t sp, uint32_t dp) {
    // Red and blue sit in two 16-bit lanes of one word, green and alpha in another. A lane reaches
    // at most 255 * 255 + 128 = 65153, so nothing carries into its neighbour, and the shifts that
    // follow are px::div255 on both lanes at once.
    const uint32_t ia = 255u - (sp >> 24);
    uint32_t rb = (dp & 0x00ff00ffu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ga = ((dp >> 8) & 0x00ff00ffu) * ia + 0x00800080u;
    ga = ((ga + ((ga >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    rb += sp & 0x00ff00ffu;
    ga += (sp >> 8) & 0x00ff00ffu;
    // A sum over 255 has bit 8 set in its lane; times 0xff that bit becomes a full byte, which the
    // OR turns into 255. For example 200 + 100 = 300 = 0x12c becomes 0x1ff, and the mask leaves
    // 0xff.
    rb = (rb | ((rb >> 8) & 0x00010001u) * 0xffu) & 0x00ff00ffu;
    ga = (ga | ((ga >> 8) & 0x00010001u) * 0xffu) & 0x00ff00ffu;
    return rb | (ga << 8);
}

#if defined(__SSE2__)
// x / 255 rounded for 16-bit lanes holding at most 255 * 255 (the same formula as px::div255).
inline __m128i div255x8(__m128i x) {
    // The largest lane grows to 65153 + 254 = 65407, which still fits 16 unsigned bits. The shifts
    // must be logical, because such lanes would be negative as signed numbers.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
#endif

// Source over destination for a span; four pixels at a time where SSE2 is there. Groups of four
// that are all transparent or all opaque are skipped or copied (the results are the same).
void overSpan(uint32_t* dst, const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    const __m128i c255 = _mm_set1_epi16(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The whole pixel must be zero, not just its alpha: a premultiplied pixel with alpha 0 and
        // some colour still adds light to the destination.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
        const __m128i sa = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        // Alpha is copied into both 16-bit halves of its pixel, and the unpacks below double that
        // again, so the four channels of a pixel are multiplied by the same 255 - alpha.
        const __m128i ia = _mm_sub_epi16(c255, _mm_or_si128(a, _mm_slli_epi32(a, 16)));
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(ia, ia)));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(ia, ia)));
        // The saturating byte add does the min(255, ...) of blendOver.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(s, _mm_packus_epi16(lo, hi)));
    }
#endif
    // Handles the last one to three pixels, or the whole span without SSE2.
    for (; i < n; ++i) {
        const uint32_t sp = src[i];
        const uint32_t a = sp >> 24;
        if (sp == 0) continue;
        dst[i] = a == 255 ? sp : blendOver(sp, dst[i]);
    }
}

// A factor of 255 returns the channel unchanged, and two premultiplied inputs give a premultiplied
// result, since rounding keeps colour at or below alpha.
inline uint32_t mulPixel(uint32_t p, uint32_t t) {
    return px::pack(px::mul8(px::red(p), px::red(t)), px::mul8(px::green(p), px::green(t)),
                    px::mul8(px::blue(p), px::blue(t)), px::mul8(px::alpha(p), px::alpha(t)));
}

// out = src * tint / 255 per channel, for a span.
void mulSpan(uint32_t* out, const uint32_t* src, int n, uint32_t tint) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The tint's four bytes are widened to 16-bit lanes and then doubled, so one multiply covers
    // two pixels.
    const __m128i t1 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(tint)), zero);
    const __m128i t = _mm_unpacklo_epi64(t1, t1);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), t));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), t));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) out[i] = mulPixel(src[i], tint);
}

// Rounded 16.16 fixed point of a value well inside the int32 range.
inline int32_t fixed16(double v) {
    const double t = v * 65536.0 + 0.5;
    int64_t r = int64_t(t);
    // The cast truncates towards zero, which rounds negative values the wrong way. If v * 65536 is
    // -1.75, t is -1.25 and the cast gives -1; stepping down gives -2, the nearest integer.
    if (double(r) > t) --r;  // floor for negative values
    return int32_t(r);
}

// The texel a texture coordinate falls in, held to [lo, hi] (NaN gives lo) before it becomes an int.
inline int texelIndex(double v, int lo, int hi) {
    if (!(v >= double(lo))) return lo;
    if (v >= double(hi) + 1.0) return hi;
    return std::min(hi, int(std::floor(v)));
}

// Texture coordinates at both ends of a span that 16.16 fixed point holds, with the steps between
// them: what textures of up to 16384 texels drawn at any sane transform give.
inline bool fixedPointHolds(double a, double b) {
    // A signed 16.16 number covers -32768 up to just under 32768. Coordinates are linear along a
    // span, so checking its two ends also covers the pixels between them.
    return a > -16384.0 && a < 32768.0 && b > -16384.0 && b < 32768.0 && std::fabs(b - a) < 32768.0;
}

// The 1e7 limit keeps the later cast to int in range and turns away infinity, which equals its own
// floor.
bool isIntegral(float v) { return std::floor(v) == v && std::fabs(v) < 1e7f; }

struct TexelRange {
    int x0, y0, x1, y1;  // inclusive
};

// v within [0, hi] (NaN gives 0), so that a source rectangle far off the texture converts to int.
float clampTexel(float v, int hi) {
    if (!(v > 0.0f)) return 0.0f;
    return v < float(hi) ? v : float(hi);
}

// Partly covered texels count: a source from 2.25 to 5.5 gives texels 2 to 5. A source wholly off
// the texture gives a first index above the last, 0 and -1 on the left side, which the caller
// takes as nothing to draw.
TexelRange texelRange(const Image& tex, const Rect& src) {
    TexelRange r;
    r.x0 = int(std::floor(clampTexel(src.minX(), tex.width())));
    r.y0 = int(std::floor(clampTexel(src.minY(), tex.height())));
    r.x1 = int(std::ceil(clampTexel(src.maxX(), tex.width()))) - 1;
    r.y1 = int(std::ceil(clampTexel(src.maxY(), tex.height()))) - 1;
    return r;
}

}  // namespace

void blendSpan(uint32_t* dst, const uint32_t* src, int n, BlendFunc bf) {
    if (bf == BlendFunc::replace()) {
        // memcpy needs src and dst not to overlap.
        std::memcpy(dst, src, std::size_t(n) * sizeof(uint32_t));
        return;
    }
    if (bf == BlendFunc::clear()) {
        std::memset(dst, 0, std::size_t(n) * sizeof(uint32_t));
        return;
    }
    if (bf == BlendFunc::normal()) {
        overSpan(dst, src, n);
        return;
    }
    if (bf == BlendFunc::maskByDestination()) {
        // Multiplying by 0x01010101 copies the destination alpha into the four bytes, 0x80
        // becoming 0x80808080, so the source is scaled by the coverage already there.
        for (int i = 0; i < n; ++i) dst[i] = mulPixel(src[i], (dst[i] >> 24) * 0x01010101u);
        return;
    }
    // Other factor pairs take the slow path, choosing factors again for each channel of each
    // pixel.
    for (int i = 0; i < n; ++i) dst[i] = blendGeneric(src[i], dst[i], bf);
}

Renderer::Renderer(int width, int height) : own_(width, height, 0), target_(&own_) {}

// Just the pointer is stored, so the image must outlive the renderer's use of it.
Renderer::Renderer(Image* target) : target_(target) {}

void Renderer::resize(int width, int height) {
    // An image passed in by the caller keeps its size; the renderer resizes its own alone, and
    // that wipes its contents.
    if (target_ != &own_) return;
    own_.resize(width, height, 0);
}

// Overwrites without blending, and only inside the current clip.
void Renderer::clear(Rgba straight) {
    const ClipBox c = currentClip();
    const uint32_t p = px::premultiply(straight);
    for (int y = c.y0; y < c.y1; ++y) std::fill(target_->row(y) + c.x0, target_->row(y) + c.x1, p);
}

// Boxes are half-open: x1 and y1 are the first column and row outside.
Renderer::ClipBox Renderer::currentClip() const {
    if (clips_.empty()) return {0, 0, width(), height()};
    return clips_.back();
}

void Renderer::pushClip(const Rect& r) {
    ClipBox c = currentClip();
    // A pixel is inside when its centre is, with the lower edge included and the upper one not.
    // From 10.5 to 20.5 this gives pixels 10 to 19, the same rule forEachSpan uses.
    const int x0 = int(std::ceil(r.minX() - 0.5f)), x1 = int(std::ceil(r.maxX() - 0.5f));
    const int y0 = int(std::ceil(r.minY() - 0.5f)), y1 = int(std::ceil(r.maxY() - 0.5f));
    c.x0 = std::max(c.x0, x0);
    c.y0 = std::max(c.y0, y0);
    // Boxes that do not meet become empty rather than inverted: 150 to 200 pushed on 0 to 100
    // gives x0 = x1 = 150, so loops over the clip do nothing.
    c.x1 = std::max(c.x0, std::min(c.x1, x1));
    c.y1 = std::max(c.y0, std::min(c.y1, y1));
    clips_.push_back(c);
}

void Renderer::popClip() {
    if (!LUNE_CHECK(!clips_.empty(), "Renderer: popClip without pushClip")) return;
    clips_.pop_back();
}

// Calls fn(y, x0, x1) for each row with visible pixels, x1 being exclusive. One run joins the
// leftmost and rightmost edge crossings of a row, so shapes should be convex: hollows in a concave
// one are filled over. Spans stay inside the clip, which callers rely on when they index rows and
// scratch buffers.
template <class Fn>
void Renderer::forEachSpan(const Point* p, int n, Fn&& fn) {
    if (n < 3) return;
    const ClipBox clip = currentClip();
    float ymin = p[0].y, ymax = p[0].y;
    for (int i = 1; i < n; ++i) {
        ymin = std::min(ymin, p[i].y);
        ymax = std::max(ymax, p[i].y);
    }
    if (!(ymin < ymax)) return;  // also rejects NaN
    // Pixel bounds are held to +-1e9 before they become ints: shapes may reach far off the target.
    auto pixel = [](float v) { return int(std::clamp(std::ceil(v - 0.5f), -1e9f, 1e9f)); };
    const int ry0 = std::max(clip.y0, pixel(ymin));
    const int ry1 = std::min(clip.y1, pixel(ymax));
    bool any = false;
    for (int y = ry0; y < ry1; ++y) {
        // Rows are sampled at the pixel centre.
        const float yc = float(y) + 0.5f;
        float xl = 1e30f, xr = -1e30f;
        for (int i = 0; i < n; ++i) {
            // Endpoints in y order, so an edge two shapes share gives both the same crossing.
            Point a = p[i], b = p[(i + 1) % n];
            if (a.y == b.y) continue;
            if (b.y < a.y) std::swap(a, b);
            // An edge includes its upper end but not its lower one, so a vertex exactly on the
            // sample line is counted once where one edge runs on into the next.
            if (yc < a.y || yc >= b.y) continue;
            const float x = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (!(xl < xr)) continue;
        // Crossings at 2.5 and 6.2 give x0 = 2 and x1 = 6: centres 2.5 to 5.5 are covered and 6.5
        // is not. A neighbour that starts at 6.2 begins with pixel 6, so there is neither gap nor
        // overlap.
        const int x0 = std::max(clip.x0, pixel(xl));
        const int x1 = std::min(clip.x1, pixel(xr));
        if (x0 >= x1) continue;
        any = true;
        stats_.pixels += uint64_t(x1 - x0);
        fn(y, x0, x1);
    }
    if (any) ++stats_.draws;
}

// Null stands for the cached positionTextureColor program. A program that is not linked makes the
// draw count as skipped; if the cache has none either, drawing goes ahead.
bool Renderer::programUsable(const ShaderProgram* program) {
    if (!program) program = ProgramCache::instance().positionTextureColor();
    if (program && !program->isLinked()) {
        ++stats_.skipped;
        return false;
    }
    return true;
}

namespace {
// Every pixel of the span has alpha 255.
bool opaqueSpan(const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    __m128i all = alphaMask;
    for (; i + 4 <= n; i += 4) all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphaMask), alphaMask)) != 0xffff) return false;
#endif
    for (; i < n; ++i)
        if ((src[i] >> 24) != 255u) return false;
    return true;
}
}  // namespace

void Renderer::finishSpan(uint32_t* dst, const uint32_t* src, int n, uint32_t tint, BlendFunc blend,
                          const ShaderProgram* program) {
    if (program && program->kind() == ShaderProgram::Kind::Fragment) {
        // Opaque in, opaque out: source over destination is the shaded span itself.
        if (directShading_ && (blend == BlendFunc::normal() || blend == BlendFunc::replace()) && program->keepsOpaque(tint) &&
            opaqueSpan(src, n)) {
            program->shadeSpan(src, tint, dst, n);
            return;
        }
        uint32_t* out = scratch2_.data();
        program->shadeSpan(src, tint, out, n);
        src = out;
    } else if (tint != kOpaqueWhite) {
        uint32_t* out = scratch2_.data();
        mulSpan(out, src, n, tint);
        src = out;
    }
    blendSpan(dst, src, n, blend);
}

void Renderer::drawTexture(const Image& texture, const Rect& src, const Affine& texelToTarget, Rgba tint,
                           BlendFunc blend, const ShaderProgram* program) {
    const Point poly[4] = {{src.minX(), src.minY()}, {src.maxX(), src.minY()},
                           {src.maxX(), src.maxY()}, {src.minX(), src.maxY()}};
    drawTexturePolygon(texture, src, poly, 4, texelToTarget, tint, blend, program);
}

// Polygon points are texel positions that m carries to the target; each covered pixel is then
// mapped back to one texel, without filtering. Indices are clamped to the source rectangle's
// texels, so neighbouring pictures in a shared texture do not bleed in at the edges.
void Renderer::drawTexturePolygon(const Image& texture, const Rect& src, const Point* texelPolygon, int count,
                                  const Affine& m, Rgba tintStraight, BlendFunc blend,
                                  const ShaderProgram* program) {
    if (texture.empty() || count < 3 || count > kMaxPolygon || target_->empty()) return;
    if (!programUsable(program)) return;
    const TexelRange tr = texelRange(texture, src);
    if (tr.x0 > tr.x1 || tr.y0 > tr.y1) return;
    const uint32_t tint = px::premultiply(tintStraight);
    // A tint with alpha 0 premultiplies to zero, which normal blending leaves invisible. Other
    // blends may still change the target, and a custom program may produce pixels from such a
    // tint, so those go on.
    if (px::alpha(tint) == 0 && blend == BlendFunc::normal() && !(program && !program->isStandard())) return;

    Point poly[kMaxPolygon];
    for (int i = 0; i < count; ++i) poly[i] = m.apply(texelPolygon[i]);

    // Inverse mapping in double precision: target pixel centre -> texel coordinates.
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    // A zero determinant means the shape collapses to a line or a point and has no inverse.
    if (det == 0) return;
    const double ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    // The inverse's translation. With scale 2 and tx = 10, ia is 0.5 and itx is -5, so pixel 14,
    // centre 14.5, lands at 2.25 in texel 2.
    const double itx = (double(m.c) * m.ty - double(m.d) * m.tx) / det;
    const double ity = (double(m.b) * m.tx - double(m.a) * m.ty) / det;

    const bool unitAxes = m.b == 0 && m.c == 0 && (m.a == 1 || m.a == -1) && (m.d == 1 || m.d == -1);
    // Unscaled or mirrored axes with a whole-number shift put pixel centres on texel centres, so
    // integer arithmetic gives the exact texel.
    const bool fast = fastPaths_ && unitAxes && isIntegral(m.tx) && isIntegral(m.ty);
    const int ftx = fast ? int(m.tx) : 0, fty = fast ? int(m.ty) : 0;  // far-off translations stay off the int path

    // Spans are clipped to the target, so its width is enough. The two buffers grow together,
    // which is why testing one will do.
    if (scratch_.size() < std::size_t(width())) {
        scratch_.resize(std::size_t(width()));
        scratch2_.resize(std::size_t(width()));
    }
    const ShaderProgram* prog = (program && !program->isStandard()) ? program : nullptr;

    forEachSpan(poly, count, [&](int y, int x0, int x1) {
        uint32_t* dst = target_->row(y) + x0;
        const int n = x1 - x0;
        const uint32_t* s;
        if (fast) {
            // Texel = pixel mapped back exactly: u = (x - tx) / a, for a = +-1.
            const int v = std::clamp(m.d == 1 ? y - fty : fty - y - 1, tr.y0, tr.y1);
            const uint32_t* row = texture.row(v);
            if (m.a == 1) {
                const int u0 = x0 - ftx;
                // When the run lies wholly inside the source, the texture row itself serves as the
                // input and no copy is made.
                if (u0 >= tr.x0 && u0 + n - 1 <= tr.x1) {
                    s = row + u0;
                } else {
                    for (int i = 0; i < n; ++i) scratch_[i] = row[std::clamp(u0 + i, tr.x0, tr.x1)];
                    s = scratch_.data();
                }
            } else {
                // With a = -1, texels run backwards. For tx = 10, pixel 5 has its centre at 5.5,
                // which maps to 4.5, texel 4; pixel 6 takes texel 3.
                const int u0 = ftx - x0 - 1;
                for (int i = 0; i < n; ++i) scratch_[i] = row[std::clamp(u0 - i, tr.x0, tr.x1)];
                s = scratch_.data();
            }
            ++stats_.fastSpans;
        } else {
            const double cx = x0 + 0.5, cy = y + 0.5;
            const double u0 = ia * cx + ic * cy + itx, v0 = ib * cx + id * cy + ity;
            const int w = texture.width();
            const uint32_t* base = texture.data();
            uint32_t* out = scratch_.data();
            if (!fixedPointHolds(u0, u0 + ia * (n - 1)) || !fixedPointHolds(v0, v0 + ib * (n - 1))) {
                // A transform that maps the span far off the texture (or squeezes the whole texture
                // into a pixel): texel by texel in double precision.
                for (int i = 0; i < n; ++i) {
                    const int u = texelIndex(u0 + ia * i, tr.x0, tr.x1), v = texelIndex(v0 + ib * i, tr.y0, tr.y1);
                    out[i] = base[std::size_t(v) * std::size_t(w) + std::size_t(u)];
                }
                finishSpan(dst, out, n, tint, blend, prog);
                // Leaves the callback for this row only; later rows choose their path again.
                return;
            }
            // 16.16 fixed point; texels stay below 16384, so 32 bits hold every coordinate.
            int32_t U = fixed16(u0), V = fixed16(v0);
            // A rounded step is off by at most half of 1/65536 texel per pixel, which adds up to
            // no more than 1/128 texel over 1024 pixels.
            const int32_t dU = fixed16(ia), dV = fixed16(ib);
            if (dV == 0) {
                // With dV at 0 the whole span reads one texture row. The shift rounds down, so
                // -0.25 becomes -1 and is clamped to the first row.
                const int v = std::clamp(int(V >> 16), tr.y0, tr.y1);
                const uint32_t* row = base + std::size_t(v) * std::size_t(w);
                for (int i = 0; i < n; ++i, U += dU) out[i] = row[std::clamp(int(U >> 16), tr.x0, tr.x1)];
            } else {
                // The pixels whose texel lies inside the source form one run (the coordinates are
                // linear); only the few outside it, at the ends, need clamping.
                auto inside = [&](int i) {
                    const int u = int((U + i * dU) >> 16), v = int((V + i * dV) >> 16);
                    return u >= tr.x0 && u <= tr.x1 && v >= tr.y0 && v <= tr.y1;
                };
                // The scans close in from both ends. If no pixel is inside, first ends at n and
                // last stays at n - 1, so the first clamped loop does the whole span and the later
                // loops do nothing.
                int first = 0, last = n - 1;
                while (first < n && !inside(first)) ++first;
                while (last >= first && !inside(last)) --last;
                auto clamped = [&](int i) {
                    const int u = std::clamp(int((U + i * dU) >> 16), tr.x0, tr.x1);
                    const int v = std::clamp(int((V + i * dV) >> 16), tr.y0, tr.y1);
                    out[i] = base[v * w + u];
                };
                for (int i = 0; i < first; ++i) clamped(i);
                int32_t u32 = U + first * dU, v32 = V + first * dV;
                int i = first;
#if defined(__SSE2__)
                // Four texel addresses at a time: inside the run u and v fit 15 bits, so one
                // multiply-add of (u, v) pairs by (1, w) gives v * w + u, as the scalar loop does.
                if (w <= 32767 && tr.y1 <= 32767 && last - first >= 3) {
                    __m128i uu = _mm_setr_epi32(u32, u32 + dU, u32 + 2 * dU, u32 + 3 * dU);
                    __m128i vv = _mm_setr_epi32(v32, v32 + dV, v32 + 2 * dV, v32 + 3 * dV);
                    const __m128i du4 = _mm_set1_epi32(4 * dU), dv4 = _mm_set1_epi32(4 * dV);
                    const __m128i lowHalf = _mm_set1_epi32(0xffff), rowStep = _mm_set1_epi32((w << 16) | 1);
                    alignas(16) int32_t at[4];
                    for (; i + 3 <= last; i += 4) {
                        // Each 32-bit lane gets u in its low half and v in its high half. For u =
                        // 5, v = 3 and w = 64 the multiply-add gives 5 * 1 + 3 * 64 = 197.
                        const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(uu, 16), lowHalf),
                                                           _mm_slli_epi32(_mm_srai_epi32(vv, 16), 16));
                        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(pairs, rowStep));
                        out[i] = base[at[0]];
                        out[i + 1] = base[at[1]];
                        out[i + 2] = base[at[2]];
                        out[i + 3] = base[at[3]];
                        uu = _mm_add_epi32(uu, du4);
                        vv = _mm_add_epi32(vv, dv4);
                    }
                    // Brings the scalar coordinates up to the pixel where the groups of four
                    // stopped, for the loop below.
                    u32 += (i - first) * dU;
                    v32 += (i - first) * dV;
                }
#endif
                // No clamping is needed here, since these pixels were found to lie inside the
                // source.
                for (; i <= last; ++i, u32 += dU, v32 += dV) out[i] = base[(v32 >> 16) * w + (u32 >> 16)];
                // Starting no earlier than first keeps pixels already done by the leading loop
                // from being done again.
                for (int i = std::max(first, last + 1); i < n; ++i) clamped(i);
            }
            s = scratch_.data();
        }
        finishSpan(dst, s, n, tint, blend, prog);
    });
}

void Renderer::fillPolygon(const Point* polygon, int count, const Affine& m, Rgba color, BlendFunc blend) {
    if (count < 3 || count > kMaxPolygon || target_->empty()) return;
    // The program is checked for being linked but not run; the colour goes straight to blending.
    if (!programUsable(ProgramCache::instance().positionColor())) return;
    const uint32_t c = px::premultiply(color);
    if (px::alpha(c) == 0 && blend == BlendFunc::normal()) return;
    Point poly[kMaxPolygon];
    for (int i = 0; i < count; ++i) poly[i] = m.apply(polygon[i]);
    if (scratch_.size() < std::size_t(width())) {
        scratch_.resize(std::size_t(width()));
        scratch2_.resize(std::size_t(width()));
    }
    // One fill serves the whole shape, as each span reads its pixels from the start of the buffer
    // and blending does not write to it.
    std::fill(scratch_.begin(), scratch_.end(), c);
    forEachSpan(poly, count, [&](int y, int x0, int x1) {
        blendSpan(target_->row(y) + x0, scratch_.data(), x1 - x0, blend);
    });
}

void Renderer::fillRect(const Rect& r, const Affine& m, Rgba color, BlendFunc blend) {
    const Point poly[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    fillPolygon(poly, 4, m, color, blend);
}

// Takes vertices in groups of three, already in target coordinates, and ignores one or two left
// over. Colours are interpolated per pixel and multiply the texel, or stand alone without a
// texture.
void Renderer::drawTriangles(const Image* texture, const Vertex* v, std::size_t count, BlendFunc blend,
                             const ShaderProgram* program) {
    if (target_->empty() || count < 3) return;
    // An empty texture is treated as none, so the triangles are drawn in plain colour.
    if (texture && texture->empty()) texture = nullptr;
    if (!programUsable(texture ? program : ProgramCache::instance().positionColor())) return;
    if (scratch_.size() < std::size_t(width())) {
        scratch_.resize(std::size_t(width()));
        scratch2_.resize(std::size_t(width()));
    }
    const ShaderProgram* prog = (texture && program && !program->isStandard()) ? program : nullptr;
    for (std::size_t t = 0; t + 2 < count; t += 3) {
        const Vertex& A = v[t];
        const Vertex& B = v[t + 1];
        const Vertex& C = v[t + 2];
        const double det = double(B.pos.x - A.pos.x) * (C.pos.y - A.pos.y) - double(C.pos.x - A.pos.x) * (B.pos.y - A.pos.y);
        // A triangle without area would divide by zero below. The sign of det does not matter, so
        // both windings are drawn.
        if (det == 0) continue;
        // Plane equations attr(x, y) = ka * x + kb * y + kc through the three vertices.
        auto plane = [&](double a0, double a1, double a2, double out[3]) {
            // Example: vertices (0,0), (10,0) and (0,10) with values 0, 50 and 0 have det = 100,
            // giving ka = 5, kb = 0 and kc = 0, so the value at x = 2.5 is 12.5.
            const double d1 = a1 - a0, d2 = a2 - a0;
            out[0] = (d1 * (C.pos.y - A.pos.y) - d2 * (B.pos.y - A.pos.y)) / det;
            out[1] = (d2 * (B.pos.x - A.pos.x) - d1 * (C.pos.x - A.pos.x)) / det;
            out[2] = a0 - out[0] * A.pos.x - out[1] * A.pos.y;
        };
        double pu[3], pv[3], pc[4][3];
        plane(A.uv.x, B.uv.x, C.uv.x, pu);
        plane(A.uv.y, B.uv.y, C.uv.y, pv);
        // Colours are premultiplied before interpolation, so the hidden colour of a fully
        // transparent vertex does not tint the blend towards it.
        const uint32_t ca = px::premultiply(A.color), cb = px::premultiply(B.color), cc = px::premultiply(C.color);
        for (int k = 0; k < 4; ++k) {
            const int sh = 8 * k;
            plane((ca >> sh) & 0xff, (cb >> sh) & 0xff, (cc >> sh) & 0xff, pc[k]);
        }
        const Point poly[3] = {A.pos, B.pos, C.pos};
        forEachSpan(poly, 3, [&](int y, int x0, int x1) {
            const double cy = y + 0.5;
            uint32_t* out = scratch_.data();
            // scratch2_ holds the interpolated colours here, so this path shades in place rather
            // than calling finishSpan, which would overwrite them.
            uint32_t* colors = scratch2_.data();
            for (int x = x0; x < x1; ++x) {
                const double cx = x + 0.5;
                uint32_t col = 0;
                for (int k = 0; k < 4; ++k) {
                    const double val = pc[k][0] * cx + pc[k][1] * cy + pc[k][2];
                    col |= uint32_t(std::clamp(std::lround(val), 0L, 255L)) << (8 * k);
                }
                // Interpolation may overshoot a little: keep the colour premultiplied.
                const uint32_t a = px::alpha(col);
                col = px::pack(std::min(px::red(col), a), std::min(px::green(col), a), std::min(px::blue(col), a), a);
                if (texture) {
                    // uv values are in texels rather than 0 to 1, and those outside the texture
                    // take its edge texel.
                    const int u = texelIndex(pu[0] * cx + pu[1] * cy + pu[2], 0, texture->width() - 1);
                    const int w = texelIndex(pv[0] * cx + pv[1] * cy + pv[2], 0, texture->height() - 1);
                    const uint32_t s = texture->at(u, w);
                    if (prog) {
                        // The texel and the colour are kept apart because the program combines
                        // them itself.
                        out[x - x0] = s;
                        colors[x - x0] = col;
                    } else {
                        out[x - x0] = mulPixel(s, col);
                    }
                } else {
                    out[x - x0] = col;
                }
            }
            if (prog) {
                // Shaded in place, one call per run of pixels with the same colour.
                const int n = x1 - x0;
                // shadeSpan takes a single tint per call. A flat-coloured triangle therefore needs
                // one call per row, while a steep gradient may need one per pixel.
                for (int i = 0; i < n;) {
                    int j = i + 1;
                    while (j < n && colors[j] == colors[i]) ++j;
                    prog->shadeSpan(out + i, colors[i], out + i, j - i);
                    i = j;
                }
            }
            blendSpan(target_->row(y) + x0, out, x1 - x0, blend);
        });
    }
}

}  // namespace lune
