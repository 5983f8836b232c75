// Names around a sprite sheet: the directory a file lies in, and the picture that goes with a
// property list ("a/b.plist" -> "a/b.png").
#pragma once

#include <string>

namespace lune {

inline std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

inline std::string withPng(const std::string& plist) {
    const auto dot = plist.find_last_of('.');
    const auto slash = plist.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

}  // namespace lune
