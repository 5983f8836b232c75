/*
 * Validates UTF-8 by decoding each multi-byte character and checking the resulting code point;
 * isUtf8() steps over ASCII itself and advances by the length the decoder returns.
 */
#include "engine/core/Utf8.h"

#include <cstdint>

namespace lune {

std::size_t utf8MultiByteAt(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1Fu;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0Fu;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07u;
    else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length, the table rejects overlong forms: C0 80 decodes to 0, below the 0x80 that
    // two bytes need. E2 82 AC gives 0x20AC, at least 0x800, and passes with length 3.
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = utf8MultiByteAt(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace lune
