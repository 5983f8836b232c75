/*
 * Tables of inputs and expected results for the static conversions between text, JSON values,
 * integers and percentages. Input that cannot be converted yields an empty text or 0, and numbers
 * too large for an int stop at its limits instead of wrapping. The calls share no state, so the
 * cases are independent.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "Classes/models/TransformType.h"

// N separators give N + 1 pieces with empty ones kept, so even empty text yields one piece and a
// trailing separator adds an empty one.
TEST(TransformTypeTest, StringSplit) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {",", ",", {"", ""}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"1::2::3", "::", {"1", "2", "3"}},
        {"1::2::", "::", {"1", "2", ""}},
        {"a:b", "::", {"a:b"}},
        {"abc", "", {"abc"}},  // an empty separator never splits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransformType::StringSplit(c.text, c.separator), c.pieces) << c.text << " / " << c.separator;
    }
}

TEST(TransformTypeTest, IntToString) {
    EXPECT_EQ(TransformType::IntToString(0), "0");
    EXPECT_EQ(TransformType::IntToString(-57), "-57");
    // INT_MIN has no positive counterpart in an int, so a conversion that first negates would
    // overflow here.
    EXPECT_EQ(TransformType::IntToString(INT_MIN), "-2147483648");
}

TEST(TransformTypeTest, JsonToStr) {
    Json::Value array(Json::arrayValue);
    // Array and object are given contents to show that they convert to empty text because of their
    // type, not because they are empty.
    array.append(1);
    Json::Value object(Json::objectValue);
    object["k"] = 1;
    struct Case {
        Json::Value value;
        std::string text;
    };
    // Integers keep their full 64 bits, and reals are written with six decimals. Booleans and null
    // give empty text, not a word such as "true".
    const Case cases[] = {
        {Json::Value(12), "12"},
        {Json::Value(-3), "-3"},
        {Json::Value(Json::Int64(1) << 40), "1099511627776"},
        {Json::Value(Json::UInt64(18446744073709551615ull)), "18446744073709551615"},
        {Json::Value("hero"), "hero"},
        {Json::Value(""), ""},
        {Json::Value(2.5), "2.500000"},
        {Json::Value(true), ""},
        {Json::Value(), ""},
        {array, ""},
        {object, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TransformType::JsonToStr(c.value), c.text) << c.value.toStyledString();
}

TEST(TransformTypeTest, JsonToInt) {
    struct Case {
        Json::Value value;
        int number;
    };
    // Reals are cut toward zero, so -3.9 gives -3. Text is read up to the first character that
    // does not fit, so "12abc" gives 12. The value 1 << 40 has only zeros in its low 32 bits and
    // would become 0 if merely cut down.
    const Case cases[] = {
        {Json::Value(7), 7},
        {Json::Value(-7), -7},
        {Json::Value(3.9), 3},
        {Json::Value(-3.9), -3},
        {Json::Value(1e20), INT_MAX},
        {Json::Value(-1e20), INT_MIN},
        {Json::Value(Json::Int64(1) << 40), INT_MAX},
        {Json::Value(Json::UInt64(1) << 63), INT_MAX},
        {Json::Value("null"), 0},
        {Json::Value("12abc"), 12},
        {Json::Value(" -8"), -8},
        {Json::Value("abc"), 0},
        {Json::Value(""), 0},
        {Json::Value(true), 0},
        {Json::Value(), 0},
        {Json::Value(Json::arrayValue), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TransformType::JsonToInt(c.value), c.number) << c.value.toStyledString();
}

TEST(TransformTypeTest, GetValueByPercent) {
    struct Case {
        std::string text;
        float value;
    };
    // With a percent sign, the number before it counts as it stands and the rest is ignored; "%5"
    // has nothing before it and gives 0. Without the sign the number is a fraction and is
    // multiplied by 100, so "1" means 100.
    const Case cases[] = {
        {"0.5", 50.0f}, {"50%", 50.0f}, {"0.35", 35.0f}, {"35%", 35.0f}, {"%5", 0.0f},
        {"abc", 0.0f},  {"", 0.0f},     {"12.5%x", 12.5f}, {"1", 100.0f}, {"-0.2", -20.0f},
    };
    // Allows for rounding, since a fraction such as 0.35 has no exact float value.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(TransformType::getValueByPercent(c.text), c.value) << c.text;
}

TEST(TransformTypeTest, WideAndRealValuesHeldInsideTheIntRange) {
    // 4294967296 is 2 to the 32nd, which would turn into 0 if its upper half were dropped.
    const std::pair<long long, int> sums[] = {{0, 0}, {-5, -5}, {2147483648LL, INT_MAX}, {-2147483649LL, INT_MIN},
                                              {4294967296LL, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const auto& [wide, held] : sums) EXPECT_EQ(TransformType::SaturateToInt(wide), held) << wide;
    // Converting a float outside the int range is undefined in C++, so limits, infinities and NaN
    // need handling first. 2147483520 is the largest float below 2 to the 31st and must pass
    // unchanged.
    const std::pair<float, int> reals[] = {{2.9f, 2},       {-2.9f, -2},      {3e9f, INT_MAX},
                                           {-3e9f, INT_MIN}, {NAN, 0},        {INFINITY, INT_MAX},
                                           {-INFINITY, INT_MIN}, {2147483520.0f, 2147483520}};
    for (const auto& [real, held] : reals) EXPECT_EQ(TransformType::FloatToInt(real), held) << real;
}
