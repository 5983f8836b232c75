// Texts between the game's UTF-8 and Java's UTF-16, without a JVM: what the bridge hands to
// NewString and makes of GetStringRegion.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Jni.h"

namespace {

TEST(JniText, Utf8BecomesUtf16WithUnreadableBytesReplaced) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ascii", "abc", u"abc"},
        {"empty", "", u""},
        {"two and three bytes", "Würfel 京", u"Würfel 京"},
        {"beyond the basic plane: a surrogate pair", "🎲", u"\xD83C\xDFB2"},
        {"the last character", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"a NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"a stray continuation byte", "a\x80z", u"a\xFFFDz"},
        {"an overlong slash", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"an overlong three-byte form", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"cut short at the end", "ok\xE4\xBA", u"ok\xFFFD\xFFFD"},
        {"a lead byte before ascii", "\xE4z", u"\xFFFDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lune::jni::utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(JniText, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced) {
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"ascii", u"abc", "abc"},
        {"two and three bytes", u"Würfel 京", "Würfel 京"},
        {"a pair", u"\xD83C\xDFB2", "🎲"},
        {"a lone high surrogate", u"a\xD83Cz", "a\xEF\xBF\xBDz"},
        {"a lone low surrogate", u"\xDFB2", "\xEF\xBF\xBD"},
        {"a high surrogate at the end", u"x\xD83C", "x\xEF\xBF\xBD"},
        {"two highs then a low", u"\xD83C\xD83C\xDFB2", "\xEF\xBF\xBD🎲"},
        {"a NUL inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lune::jni::utf16ToUtf8(c.utf16.data(), c.utf16.size()), c.utf8);
    }
}

TEST(JniText, WellFormedTextsSurviveTheRoundTrip) {
    for (const std::string text : {"", "plain", "Grüße aus 京都 🎲🐉", "\xF0\x90\x80\x80 \xEF\xBF\xBF"}) {
        SCOPED_TRACE(text);
        const std::u16string units = lune::jni::utf8ToUtf16(text);
        EXPECT_EQ(lune::jni::utf16ToUtf8(units.data(), units.size()), text);
    }
}

}  // namespace
