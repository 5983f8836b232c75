/*
 * Walks the text byte by byte or character by character, copying what is readable and escaping the
 * rest.
 */
#include "engine/core/LogText.h"

#include <cstdio>

#include "engine/core/Utf8.h"

namespace lune {

namespace {

void escapeByte(std::string& out, unsigned char b) {
    // Room for a backslash, "x", two hex digits and the terminator.
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(b));
    out += buf;
}

}  // namespace

std::string loggableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\\') out += "\\\\";
            else if (c < 0x20 || c == 0x7F) escapeByte(out, c);
            else out += char(c);
            ++i;
            continue;
        }
        const std::size_t len = utf8MultiByteAt(text, i);
        // Only one byte is consumed, so a valid character right after a bad byte is still
        // recognised: FF then "A" gives "\xFFA".
        if (len == 0) {
            escapeByte(out, c);
            ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace lune
