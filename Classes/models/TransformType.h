// Small conversions shared by the whole game: splitting texts, numbers to text, JSON scalars.
#pragma once

#include <string>
#include <vector>

#include <json/value.h>

class TransformType {
public:
    // Pieces between separators; an empty piece stands between adjacent separators and after a
    // trailing one, and the empty text gives one empty piece. An empty separator gives the whole
    // text as the only piece.
    static std::vector<std::string> StringSplit(const std::string& text, const std::string& separator);

    static std::string IntToString(int value);

    // A wide sum held inside the int range.
    static int SaturateToInt(long long value);
    static int AddSaturated(int a, int b) { return SaturateToInt(static_cast<long long>(a) + b); }
    // Truncated toward zero, held inside the int range, NaN as 0.
    static int FloatToInt(float value);
    // The same for a wide product (damage steps multiply near the int limits).
    static int DoubleToInt(double value);

    // Integers as "%d", strings as they are, reals as "%f"; null, booleans, arrays and objects give "".
    static std::string JsonToStr(const Json::Value& value);

    // Integers unchanged (clamped to the int range), reals truncated toward zero, strings other than ""
    // and "null" by their leading decimal integer; everything else 0.
    static int JsonToInt(const Json::Value& value);

    // "35%" gives 35; "0.35" gives 35 (a plain number is a fraction, scaled by 100).
    static float getValueByPercent(const std::string& text);
};
