// Checking text that arrives in files and answers before it is kept: the JSON library passes any
// bytes through on reading but writes only well-formed UTF-8 back.
#pragma once

#include <string_view>

namespace lune {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool isUtf8(std::string_view s);

}  // namespace lune
