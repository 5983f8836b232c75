// Blending as a pair of factors, applied to premultiplied colours:
// result = source * srcFactor + destination * dstFactor, per channel (alpha included).
#pragma once

#include <cstdint>

namespace lune {

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcColor,
    OneMinusSrcColor,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstAlpha,
    OneMinusDstAlpha,
    DstColor,
    OneMinusDstColor,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;

    constexpr BlendFunc() = default;
    constexpr BlendFunc(BlendFactor s, BlendFactor d) : src(s), dst(d) {}
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Source over destination for premultiplied colours (every texture is premultiplied).
    static constexpr BlendFunc normal() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
    // Replace the destination.
    static constexpr BlendFunc replace() { return {BlendFactor::One, BlendFactor::Zero}; }
    // Clear the covered pixels to transparent.
    static constexpr BlendFunc clear() { return {BlendFactor::Zero, BlendFactor::Zero}; }
    // Keep the source only where the destination is opaque (masking into a render texture).
    static constexpr BlendFunc maskByDestination() { return {BlendFactor::DstAlpha, BlendFactor::Zero}; }
    // Add the source on top (premultiplied additive).
    static constexpr BlendFunc additive() { return {BlendFactor::One, BlendFactor::One}; }

    // The factor for an OpenGL blend constant (GL_ZERO, GL_ONE, GL_SRC_ALPHA, ...), as scripts and
    // exported data give them; false for an unknown value.
    static bool factorFromGl(unsigned gl, BlendFactor& out);
};

}  // namespace lune
