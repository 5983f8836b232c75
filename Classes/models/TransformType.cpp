/*
 * Converts between texts, numbers and JSON scalars. The conversions from wide numbers to int share
 * one rule: a value outside the int range ends at the nearest limit, and a NaN becomes 0. The
 * functions keep no state, so they can be called in any order.
 */
#include "Classes/models/TransformType.h"

#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Classes/models/EncryptUtil.h"
#include "engine/script/ScriptJson.h"

namespace {

int clampToInt(double v) {
    // Tested first, because NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);  // truncates toward zero
}

}  // namespace

std::vector<std::string> TransformType::StringSplit(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    // An empty separator would match everywhere and never advance.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    // The added separator closes the last piece, so the loop needs no tail case: "a_b" becomes
    // "a_b_" and gives "a" and "b", and an empty text gives one empty piece.
    const std::string whole = text + separator;
    std::size_t i = 0;
    while (i < whole.size()) {
        const std::size_t at = whole.find(separator, i);
        if (at == std::string::npos) break;
        pieces.push_back(whole.substr(i, at - i));
        i = at + separator.size();
    }
    return pieces;
}

int TransformType::SaturateToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int TransformType::FloatToInt(float value) {
    if (std::isnan(value)) return 0;
    // A float cannot hold 2147483647 exactly; the bound is 2147483648, the first value the cast
    // could not take.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

int TransformType::DoubleToInt(double value) { return clampToInt(value); }

std::string TransformType::IntToString(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}

// The same scalar text the scripts see for JSON values: integers in full, reals as "%f", strings
// unchanged, anything else "".
std::string TransformType::JsonToStr(const Json::Value& value) { return lune::script::jsonScalarText(value); }

int TransformType::JsonToInt(const Json::Value& value) {
    switch (value.type()) {
        case Json::intValue: {
            const int64_t v = value.asInt64();
            if (v > INT_MAX) return INT_MAX;
            if (v < INT_MIN) return INT_MIN;
            return static_cast<int>(v);
        }
        case Json::uintValue: {
            const uint64_t v = value.asUInt64();
            // An unsigned value needs only the upper check.
            return v > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
        }
        case Json::realValue:
            return clampToInt(value.asDouble());
        case Json::stringValue: {
            const std::string s = value.asString();
            if (s.empty() || s == "null") return 0;
            return EncryptUtil::parseLeadingInt(s);
        }
        default:
            return 0;
    }
}

float TransformType::getValueByPercent(const std::string& text) {
    const std::size_t percent = text.find('%');
    if (percent == std::string::npos) {
        return static_cast<float>(std::strtod(text.c_str(), nullptr)) * 100.0f;
    }
    // The number before the sign is already a percent, so it is not scaled; "%" alone gives 0.
    const std::string before = text.substr(0, percent);
    return static_cast<float>(std::strtod(before.c_str(), nullptr));
}
