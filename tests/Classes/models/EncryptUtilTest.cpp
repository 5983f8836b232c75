/*
 * Exercises the base32 codec in its two modes and the EncryptUtil helpers that keep ints, floats
 * and texts as encoded strings. The codec tests pin exact output, group sizes and the treatment of
 * foreign bytes; the helper tests then encode with getEncryptStr and read back through
 * getIntByString, getFloatByString or getStrByString. Encoded text can carry NUL bytes as padding,
 * so whole lengths are taken from std::string and symbol counts from strlen. The tests share no
 * state, and the random ones use fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Classes/models/EncryptUtil.h"

using namespace std::string_literals;

namespace {

std::string encodeText(const std::string& s, int mode) { return base32_encode(s, mode); }

}  // namespace

// RFC 4648 section 10, lower case, with NUL where the RFC pads with "=".
TEST(Base32Test, RfcModeMatchesTheRfcVectors) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // Worked example: "f" is 01100110, so the first five bits give 12, "m", and the last three,
    // filled up with two zero bits, give 24, "y". The s suffix keeps the NUL bytes; a plain
    // literal would end at the first of them.
    const Case cases[] = {
        {"", ""},
        {"f", "my\0\0\0\0\0\0"s},
        {"fo", "mzxq\0\0\0\0"s},
        {"foo", "mzxw6\0\0\0"s},
        {"foob", "mzxw6yq\0"s},
        {"fooba", "mzxw6ytb"},
        {"foobar", "mzxw6ytboi\0\0\0\0\0\0"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeText(c.plain, kBase32ModeRfc), c.encoded) << c.plain;
        // Decoding fills up to the next multiple of 5 with NUL.
        std::string expected = c.plain;
        // For "foobar" this is (6 + 4) / 5 * 5 = 10, so four NUL bytes follow the six letters.
        // Empty text stays empty.
        expected.resize((c.plain.size() + 4) / 5 * 5, '\0');
        EXPECT_EQ(base32_decode(c.encoded, kBase32ModeRfc), expected) << c.plain;
    }
}

// Pinned: stored values and saved files depend on the private alphabet never changing.
TEST(Base32Test, PrivateModeIsPinned) {
    EXPECT_STREQ(EncryptUtil::alphabet(kBase32ModePrivate), "2n6gqyc9vumxhpr7jbkasiw8f45d3zte");
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // The first row by hand: "0" is 00110000, which splits into 00110 = 6 and 000 plus two filler
    // zeros = 0. Positions 6 and 0 of the private alphabet are "c" and "2".
    const Case cases[] = {
        {"0", "c2\0\0\0\0\0\0"s},
        {"12345", "cq4gcpni"},
        {"-1588007116", "ysfamrnfc2fgrhubcf\0\0\0\0\0\0"s},
        {"3.500000", "ch8gmhnjc2fg2\0\0\0"s},
        {"hello world", "pnkwfdg7qndwt3ahhj\0\0\0\0\0\0"s},
    };
    for (const Case& c : cases) EXPECT_EQ(encodeText(c.plain, kBase32ModePrivate), c.encoded) << c.plain;
}

TEST(Base32Test, AlphabetsAreThirtyTwoDistinctPlainSymbols) {
    EXPECT_STREQ(EncryptUtil::alphabet(kBase32ModeRfc), "abcdefghijklmnopqrstuvwxyz234567");
    for (int mode : {kBase32ModeRfc, kBase32ModePrivate}) {
        const char* a = EncryptUtil::alphabet(mode);
        // This must hold before the set below reads 32 characters from the pointer, hence ASSERT
        // and not EXPECT.
        ASSERT_EQ(std::strlen(a), 32u);
        std::set<char> seen(a, a + 32);
        // A repeated symbol would stand for two values, and decoding could not tell them apart.
        EXPECT_EQ(seen.size(), 32u) << mode;
        for (int i = 0; i < 32; ++i) {
            // Symbols have to stay below 0x80, because a single byte at or above it makes the
            // decoder hand back its input undecoded.
            const auto c = static_cast<unsigned char>(a[i]);
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << mode << " " << i;
        }
    }
}

TEST(Base32Test, EveryModeOtherThanTwentyFourIsPrivate) {
    // Ten bytes fill two groups of five exactly, so the decoded text can be compared without NUL
    // padding.
    const std::string plain = "mode check";
    const std::string expected = encodeText(plain, kBase32ModePrivate);
    EXPECT_NE(encodeText(plain, kBase32ModeRfc), expected);
    for (int mode : {0, 1, 23, 26, -24, 1000}) {
        EXPECT_EQ(encodeText(plain, mode), expected) << mode;
        EXPECT_EQ(base32_decode(expected, mode), plain) << mode;
    }
}

TEST(Base32Test, GroupShapes) {
    // One byte: eight positions, two symbols and six NUL bytes.
    const std::string one = base32_encode("x", kBase32ModePrivate);
    ASSERT_EQ(one.size(), 8u);
    EXPECT_EQ(std::strlen(one.c_str()), 2u);
    EXPECT_EQ(one.substr(2), std::string(6, '\0'));
    // Five bytes: eight symbols, no NUL, decoded exactly.
    const std::string five = base32_encode("abcde", kBase32ModePrivate);
    ASSERT_EQ(five.size(), 8u);
    EXPECT_EQ(five.find('\0'), std::string::npos);
    EXPECT_EQ(base32_decode(five, kBase32ModePrivate), "abcde");
    // Seven bytes come back followed by three NUL bytes.
    const std::string seven = base32_encode("seven!!", kBase32ModePrivate);
    EXPECT_EQ(seven.size(), 16u);
    EXPECT_EQ(base32_decode(seven, kBase32ModePrivate), "seven!!\0\0\0"s);
    // getStrByString ends the text at the first NUL, which removes the padding that base32_decode
    // leaves in place.
    EXPECT_EQ(EncryptUtil::getStrByString(seven), "seven!!");
    // Symbols per final group of 1..4 bytes: 2, 4, 5, 7.
    const std::size_t symbols[] = {2, 4, 5, 7};
    for (std::size_t n = 1; n <= 4; ++n) {
        const std::string e = base32_encode(std::string(n, 'q'), kBase32ModeRfc);
        EXPECT_EQ(std::strlen(e.c_str()), symbols[n - 1]) << n;
    }
}

TEST(Base32Test, RandomBytesRoundTripInBothModes) {
    std::mt19937 rng(4648);
    // The distribution is over int because the standard does not define it for character types;
    // the result is narrowed to char when stored.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int mode : {kBase32ModeRfc, kBase32ModePrivate}) {
        const char* alphabet = EncryptUtil::alphabet(mode);
        // Lengths 0 to 64 reach every remainder modulo 5, with and without full groups in front.
        for (std::size_t len = 0; len <= 64; ++len) {
            for (int rep = 0; rep < 8; ++rep) {
                std::string plain(len, '\0');
                for (char& c : plain) c = static_cast<char>(byte(rng));
                const std::string enc = base32_encode(plain, mode);
                ASSERT_EQ(enc.size(), (len + 4) / 5 * 8) << len;
                // strlen counts the symbols correctly even when the plain bytes include zeros,
                // since a zero value is written as the first symbol of the alphabet and not as
                // NUL. With 7 bytes there are (56 + 4) / 5 = 12 symbols in 16 positions.
                const std::size_t symbols = std::strlen(enc.c_str());
                ASSERT_EQ(symbols, (len * 8 + 4) / 5) << len;
                // strchr would also find the terminator if asked for NUL, so the loop stops at the
                // symbol count, before the padding begins.
                for (std::size_t i = 0; i < symbols; ++i) ASSERT_NE(std::strchr(alphabet, enc[i]), nullptr);
                std::string expected = plain;
                expected.resize((len + 4) / 5 * 5, '\0');
                ASSERT_EQ(base32_decode(enc, mode), expected) << "mode " << mode << " length " << len;
            }
        }
    }
}

// Bytes outside the alphabet below 0x80 count as 0, exactly like NUL.
TEST(Base32Test, BytesOutsideTheAlphabetCountAsZero) {
    struct Case {
        int mode;
        std::string text;
        std::string sameAs;
    };
    const Case cases[] = {
        {kBase32ModeRfc, "my======", "my\0\0\0\0\0\0"s},        // RFC padding
        {kBase32ModeRfc, "MY\0\0\0\0\0\0"s, "aa\0\0\0\0\0\0"s},  // upper case is not the alphabet
        {kBase32ModeRfc, "m!y?", "maya"},
        {kBase32ModePrivate, "l0o1", "2222"},  // look-alikes left out of the private alphabet
        {kBase32ModePrivate, "c2 \t\n\x7f", "c22222"},
    };
    // The sameAs column spells the zero explicitly with the symbol at position 0 or with NUL: "a"
    // in RFC mode, "2" in private mode. So "m!y?" equals "maya", and each of the four characters
    // in "l0o1" reads as "2".
    for (const Case& c : cases) {
        EXPECT_EQ(base32_decode(c.text, c.mode), base32_decode(c.sameAs, c.mode)) << c.text;
    }
    // The output length depends only on the input length.
    for (std::size_t len = 0; len <= 24; ++len) {
        // Each character brings five bits and only whole bytes are kept: 9 characters hold 45 bits
        // and give 5 bytes, 1 character gives none.
        EXPECT_EQ(base32_decode(std::string(len, '#'), kBase32ModePrivate).size(), len * 5 / 8) << len;
    }
}

TEST(Base32Test, HighBytesPassTheInputThrough) {
    struct Case {
        std::string text;
        std::string result;
    };
    // One high byte anywhere switches decoding off for the whole text, even after a complete group
    // as in the second row. The last row shows that the search goes past a NUL: the high byte
    // behind it still counts, yet only "ab" is returned.
    const Case cases[] = {
        {"h\xc3\xa9llo", "h\xc3\xa9llo"},
        {"abcdefgh\x80", "abcdefgh\x80"},
        {"\xff", "\xff"},
        {"ab\0\x90zz"s, "ab"},  // read up to the first NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base32_decode(c.text, kBase32ModeRfc), c.result);
        EXPECT_EQ(base32_decode(c.text, kBase32ModePrivate), c.result);
    }
    // The reading helpers inherit this, so unencoded UTF-8 text comes back as it is, and a number
    // in front of such bytes is still parsed.
    EXPECT_EQ(EncryptUtil::getStrByString("\xe5\x90\x8d\xe5\xad\x97"), "\xe5\x90\x8d\xe5\xad\x97");
    EXPECT_EQ(EncryptUtil::getIntByString("7\xc3\xa9"), 7);
}

TEST(EncryptUtilTest, IntegersRoundTrip) {
    // The values on both sides of 1588007116, and its negative, are here because that one number
    // does not round trip; the next test covers it.
    const int values[] = {0, 1, -1, 42, -42, 100, INT_MAX, INT_MIN, 1588007115, -1588007116, 1588007117};
    for (int v : values) EXPECT_EQ(EncryptUtil::getIntByString(EncryptUtil::getEncryptStr(v)), v) << v;
}

TEST(EncryptUtilTest, SentinelReadsAsZero) {
    EXPECT_EQ(EncryptUtil::getIntByString(EncryptUtil::getEncryptStr(1588007116)), 0);
    // 0x5EA710CC is 1588007116 written in hexadecimal, so both lines check the same number.
    EXPECT_EQ(EncryptUtil::getIntByString(EncryptUtil::getEncryptStr(0x5EA710CC)), 0);
}

// A stored zero and an absent value give the same number on reading. Only the encoded text, which
// is not empty for zero, tells them apart.
TEST(EncryptUtilTest, ZeroIsEncodedButReadsLikeEmpty) {
    const std::string zero = EncryptUtil::getEncryptStr(0);
    EXPECT_FALSE(zero.empty());
    EXPECT_EQ(EncryptUtil::getIntByString(zero), 0);
    EXPECT_EQ(EncryptUtil::getIntByString(""), 0);
    EXPECT_EQ(EncryptUtil::getFloatByString(""), 0.0);
    EXPECT_EQ(EncryptUtil::getStrByString(""), "");
}

TEST(EncryptUtilTest, EncodedTextIsTheBase32OfThePrintfForm) {
    // "-305" has four bytes and gets one NUL to fill the group; "3.500000" has eight and gets two.
    EXPECT_EQ(base32_decode(EncryptUtil::getEncryptStr(-305), kBase32ModePrivate), "-305\0"s);
    EXPECT_EQ(base32_decode(EncryptUtil::getEncryptStr(3.5f), kBase32ModePrivate), "3.500000\0\0"s);
    EXPECT_EQ(EncryptUtil::getEncryptStr(7), base32_encode("7", kBase32ModePrivate));
    char buf[EncryptUtil::kIntTextCapacity];
    for (int v : {0, -1, INT_MIN, INT_MAX, 123456}) {
        const std::size_t n = EncryptUtil::encodeIntInto(v, buf);
        // The string is built from the returned length because the encoded bytes may include NUL.
        // INT_MIN is the longest text, 11 characters, which take 24 encoded bytes.
        EXPECT_EQ(std::string(buf, n), EncryptUtil::getEncryptStr(v)) << v;
    }
}

TEST(EncryptUtilTest, RealsRoundTripWithSixDecimals) {
    struct Case {
        float value;
        double read;
    };
    // One third is written as "0.333333", so digits past the sixth decimal are gone for good; the
    // other values are exact in six decimals.
    const Case cases[] = {{3.5f, 3.5}, {-0.25f, -0.25}, {100.0f, 100.0}, {0.0f, 0.0}, {1.0f / 3.0f, 0.333333}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(EncryptUtil::getEncryptStr(c.value)), c.read) << c.value;
    }
    // An integer text reads as a real too.
    EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(EncryptUtil::getEncryptStr(12)), 12.0);
}

TEST(EncryptUtilTest, TextsRoundTrip) {
    // "seven!!" needs three NUL bytes of padding, while "exactly10!" fills its groups and so has
    // no padding NUL to stop at.
    const std::string texts[] = {"", "a", "hero_01", "seven!!", "exactly10!", "\xe8\x8b\xb1\xe9\x9b\x84"};
    for (const std::string& t : texts) {
        EXPECT_EQ(EncryptUtil::getStrByString(EncryptUtil::getEncryptStr(t)), t) << t;
        EXPECT_EQ(EncryptUtil::getStrByString(EncryptUtil::getEncryptStr(t.c_str())), t) << t;
    }
    // The zero-terminated form stops at the NUL; the text form keeps every byte.
    const std::string withNul("ab\0cd", 5);
    EXPECT_EQ(EncryptUtil::getEncryptStr(withNul.c_str()), EncryptUtil::getEncryptStr("ab"));
    EXPECT_NE(EncryptUtil::getEncryptStr(withNul), EncryptUtil::getEncryptStr("ab"));
    EXPECT_EQ(base32_decode(EncryptUtil::getEncryptStr(withNul), kBase32ModePrivate), withNul);
    // The bytes behind the NUL are stored, but getStrByString reads only up to it.
    EXPECT_EQ(EncryptUtil::getStrByString(EncryptUtil::getEncryptStr(withNul)), "ab");
    // The cast selects the overload for zero-terminated text, which gives an empty string for a
    // null pointer.
    EXPECT_EQ(EncryptUtil::getEncryptStr(static_cast<const char*>(nullptr)), "");
}

// Texts that do not hold a clean number, as a tampered or foreign value would.
TEST(EncryptUtilTest, IntegerReadOfOtherTexts) {
    struct Case {
        std::string decoded;
        int value;
    };
    const Case cases[] = {
        {"12abc", 12},         {"abc", 0},           {"  42", 42},         {"\t-7x", -7},      {"+9", 9},
        {"-", 0},              {"", 0},              {"3.9", 3},           {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"000123", 123},
    };
    // The rows fix the parsing rules: leading blanks and one sign are accepted, reading stops at
    // the first character that is no digit, text without digits gives 0, and numbers beyond int
    // stop at the nearest limit.
    for (const Case& c : cases) {
        const std::string enc = base32_encode(c.decoded, kBase32ModePrivate);
        if (c.decoded.empty()) {
            EXPECT_EQ(EncryptUtil::getIntByString(enc), 0);
        } else {
            EXPECT_EQ(EncryptUtil::getIntByString(enc), c.value) << c.decoded;
        }
        // Parsing the plain text directly must agree with the encoded route, so neither the codec
        // nor its NUL padding may change the number.
        EXPECT_EQ(EncryptUtil::parseLeadingInt(c.decoded), c.value) << c.decoded;
    }
    // The exponent is honoured, 2.5 times 10, and the letters after it are ignored.
    EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(base32_encode("2.5e1xyz", kBase32ModePrivate)), 25.0);
    EXPECT_DOUBLE_EQ(EncryptUtil::getFloatByString(base32_encode("none", kBase32ModePrivate)), 0.0);
}

// Long texts take the allocating path of the decoder; the results must be those of short ones.
TEST(EncryptUtilTest, LongTextsDecodeLikeShortOnes) {
    // 500 bytes become 800 encoded symbols and fill their groups exactly, so the text read back
    // has no padding to cut.
    std::string longText(500, 'z');
    longText.replace(0, 4, "8765");
    const std::string enc = base32_encode(longText, kBase32ModePrivate);
    EXPECT_EQ(EncryptUtil::getIntByString(enc), 8765);
    EXPECT_EQ(EncryptUtil::getStrByString(enc), longText);
    // The high bytes make this long text pass through undecoded, covering the same length concern
    // on that route.
    const std::string raw = "-12" + std::string(300, '\xaa');
    EXPECT_EQ(EncryptUtil::getStrByString(raw), raw);
    EXPECT_EQ(EncryptUtil::getIntByString(raw), -12);
}

// The quick path for "%f" texts must give exactly what the general parser gives.
TEST(EncryptUtilTest, RealReadMatchesTheGeneralParser) {
    // These are the forms at the border of a plain decimal: exponents, infinity, hexadecimal, a
    // missing digit on either side of the point, a second point, and more digits than a double can
    // hold exactly.
    std::vector<std::string> texts = {"-0.000000", "0.000000", "+1.5", "1e5", " 2.5", "inf", "-inf", "0x1p3",
                                      "123456789012345.6", "12345678901234.5", "999999999999999", ".5", "5.",
                                      "1.2.3", "-", ".", "7abc", "0.1", "0.3", "2.675000", "1.0000005"};
    std::mt19937 rng(754);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    // Small exponents print as "0.000000" or "-0.000000"; large ones reach 13 digits before the
    // point and so 19 in total, more than a double represents exactly. The longest text still fits
    // easily into the 64-byte buffer.
    std::uniform_int_distribution<int> exponent(-30, 40);
    for (int i = 0; i < 3000; ++i) {
        const float f = std::ldexp(mantissa(rng), exponent(rng)) * (i % 2 ? -1.0f : 1.0f);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(f));
        texts.emplace_back(buf);
    }
    for (const std::string& t : texts) {
        const double expected = std::strtod(t.c_str(), nullptr);
        const double got = EncryptUtil::getFloatByString(base32_encode(t, kBase32ModePrivate));
        // EXPECT_EQ demands the identical double, where EXPECT_DOUBLE_EQ would let through a
        // result a few units off in the last place.
        EXPECT_EQ(got, expected) << t;
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t;
    }
}
