// The one pixel format of the renderer: 8-bit RGBA, premultiplied by alpha, packed in a uint32 with
// red in the lowest byte, so the bytes in memory read R, G, B, A (what PNG rows and SDL's RGBA32
// surfaces hold on little-endian machines).
#pragma once

#include <bit>
#include <cstdint>

#include "engine/core/Color.h"

static_assert(std::endian::native == std::endian::little, "the pixel packing assumes a little-endian machine");

namespace lune::px {

constexpr uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }
constexpr uint32_t red(uint32_t p) { return p & 0xffu; }
constexpr uint32_t green(uint32_t p) { return (p >> 8) & 0xffu; }
constexpr uint32_t blue(uint32_t p) { return (p >> 16) & 0xffu; }
constexpr uint32_t alpha(uint32_t p) { return p >> 24; }

// Rounded v / 255 for v in [0, 255 * 255]; exact for multiples of 255.
constexpr uint32_t div255(uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }
// Rounded a * b / 255 for bytes.
constexpr uint32_t mul8(uint32_t a, uint32_t b) { return div255(a * b); }

// Straight-alpha colour to the premultiplied pixel.
constexpr uint32_t premultiply(Rgba c) { return pack(mul8(c.r, c.a), mul8(c.g, c.a), mul8(c.b, c.a), c.a); }
// Premultiplied pixel back to straight alpha (lossy for small alphas); transparent gives (0,0,0,0).
constexpr Rgba unpremultiply(uint32_t p) {
    const uint32_t a = alpha(p);
    if (a == 0) return Rgba(0, 0, 0, 0);
    if (a == 255) return Rgba(uint8_t(red(p)), uint8_t(green(p)), uint8_t(blue(p)), 255);
    auto un = [a](uint32_t c) { uint32_t v = (c * 255 + a / 2) / a; return uint8_t(v > 255 ? 255 : v); };
    return Rgba(un(red(p)), un(green(p)), un(blue(p)), uint8_t(a));
}
constexpr Rgba toRgba(uint32_t p) { return Rgba(uint8_t(red(p)), uint8_t(green(p)), uint8_t(blue(p)), uint8_t(alpha(p))); }

}  // namespace lune::px
