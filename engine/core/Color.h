// Colours: 8-bit RGB (node colour), 8-bit RGBA, and float RGBA for blending arithmetic.
#pragma once

#include <cstdint>

namespace lune {

// Holds colours as plain values that start as opaque white. The 8-bit forms convert between each
// other by adding or dropping alpha, and the RGBA form widens to floats for arithmetic.
struct Rgb {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Rgb() = default;
    constexpr Rgb(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    constexpr bool operator==(Rgb o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(Rgb o) const { return !(*this == o); }
    static constexpr Rgb white() { return {255, 255, 255}; }
    static constexpr Rgb black() { return {0, 0, 0}; }
};

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Rgba() = default;
    constexpr Rgba(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    constexpr Rgba(Rgb c, uint8_t pa) : r(c.r), g(c.g), b(c.b), a(pa) {}
    constexpr Rgb rgb() const { return {r, g, b}; }
    constexpr bool operator==(Rgba o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(Rgba o) const { return !(*this == o); }
};

// Components are nominally 0 to 1, but nothing clamps them, so intermediate results may go outside
// that range.
struct ColorF {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr ColorF() = default;
    constexpr ColorF(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    // Dividing by 255 maps the full byte range onto 0 to 1: 255 becomes 1 and 51 becomes 0.2.
    constexpr explicit ColorF(Rgba c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

}  // namespace lune
