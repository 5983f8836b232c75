// Texts written into log lines stay readable: UTF-8 kept, other bytes and controls escaped; the
// font lookup's lines carry names so.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/LogText.h"
#include "engine/resources/Font.h"
#include "tests/support/LogCapture.h"

namespace lune::test {
namespace {

TEST(LogText, KeepsUtf8AndEscapesEverythingElse) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"font/DFPHaiBaoW12.ttf", "font/DFPHaiBaoW12.ttf"},
        {"\xE9\xBB\x91\xE4\xBD\x93", "\xE9\xBB\x91\xE4\xBD\x93"},  // 黑体 in UTF-8
        {"\xBA\xDA\xCC\xE5", "\\xBA\\xDA\\xCC\\xE5"},               // 黑体 in GBK
        {"a\nb\tc\x7F", "a\\x0Ab\\x09c\\x7F"},                       // no forged second line
        {"C:\\x41", "C:\\\\x41"},                                    // a real backslash stays distinct
        {"\xC0\xAF", "\\xC0\\xAF"},                                  // overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                         // a surrogate
        {"\xE9\xBB", "\\xE9\\xBB"},                                  // cut short
        {"ok\xF0\x9F\x98\x80", "ok\xF0\x9F\x98\x80"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(loggableText(c.in), c.out) << c.out;
}

TEST(LogText, FontNotFoundLineIsReadable) {
    LogCapture log;
    ASSERT_NE(FontFace::open("\xBA\xDA\xCC\xE5", 14), nullptr) << "the packaged font stands in";
    EXPECT_TRUE(log.hasLine("FontFace: \"\\xBA\\xDA\\xCC\\xE5\" not found, using the packaged font"));
    EXPECT_EQ(log.countContaining("\xBA"), 0u) << "no raw bytes in the log";
}

}  // namespace
}  // namespace lune::test
