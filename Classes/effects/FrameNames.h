// The two frame-naming schemes of effect and role sequences: swf frames "%s/%04d" (name, slash,
// four digits) and bmd frames "%s_%03d%s" (name, underscore, three digits, ".png"). The effect
// lookups and the art generator both name frames through these.
#pragma once

#include <cstdio>
#include <string>

inline std::string swfFrameName(const std::string& name, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "/%04d", i);
    return name + buf;
}

inline std::string bmdFrameName(const std::string& name, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_%03d", i);
    return name + buf + ".png";
}
