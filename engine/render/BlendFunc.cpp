/*
 * Translates OpenGL blend constants into BlendFactor values through a single switch; the
 * hexadecimal cases run from GL_SRC_COLOR (0x0300) to GL_ONE_MINUS_DST_COLOR (0x0307).
 */
#include "engine/render/BlendFunc.h"

namespace lune {

bool BlendFunc::factorFromGl(unsigned gl, BlendFactor& out) {
    switch (gl) {
        case 0: out = BlendFactor::Zero; return true;
        case 1: out = BlendFactor::One; return true;
        case 0x0300: out = BlendFactor::SrcColor; return true;
        case 0x0301: out = BlendFactor::OneMinusSrcColor; return true;
        case 0x0302: out = BlendFactor::SrcAlpha; return true;
        case 0x0303: out = BlendFactor::OneMinusSrcAlpha; return true;
        case 0x0304: out = BlendFactor::DstAlpha; return true;
        case 0x0305: out = BlendFactor::OneMinusDstAlpha; return true;
        case 0x0306: out = BlendFactor::DstColor; return true;
        case 0x0307: out = BlendFactor::OneMinusDstColor; return true;
        // out is left untouched here, so a value the caller put there beforehand survives an
        // unknown constant.
        default: return false;
    }
}

}  // namespace lune
