// Texts from files and configuration written into log lines: whatever their bytes, the line stays
// one readable line of UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lune {

// Well-formed UTF-8 characters as they are; every byte of an ill-formed sequence (a name kept in
// another encoding, such as GBK) and every control character as "\xNN", and a backslash doubled,
// so the escapes cannot be confused with text.
std::string loggableText(std::string_view text);

}  // namespace lune
