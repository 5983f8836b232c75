// Checking text that arrives in files and answers before it is kept: the JSON library passes any
// bytes through on reading but writes only well-formed UTF-8 back.
#pragma once

#include <cstddef>
#include <string_view>

namespace lune {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool isUtf8(std::string_view s);

// Length of the well-formed character of two to four bytes starting at s[i], or 0 (a plain ASCII
// byte also gives 0: callers handle those themselves).
std::size_t utf8MultiByteAt(std::string_view s, std::size_t i);

}  // namespace lune
