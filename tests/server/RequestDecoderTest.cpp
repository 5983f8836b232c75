// The server's reading of "param": every way a request can be damaged or forged, beside good ones.
#include <gtest/gtest.h>

#include <string>

#include "Classes/models/WireCodec.h"
#include "Classes/models/ZipCodec.h"
#include "server/RequestDecoder.h"

namespace lune_server {
namespace {

const std::string kSuffix = WireCodec::kDefaultSignSuffix;

std::string good(const std::string& query, long long num = 3, const std::string& session = "s1") {
    return WireCodec::scramble(WireCodec::signedText(query, num, session, kSuffix), "Q7r2", "m9Z0");
}

// A param around a plain text that is not signed the way the game signs.
std::string wrapPlain(const std::string& plain) { return WireCodec::scramble(plain, "aaaa", "bbbb"); }

TEST(RequestDecoder, SharedSuffixIsTheAgreedSeventeenCharacters) {
    EXPECT_EQ(std::string(WireCodec::kDefaultSignSuffix), "&sign=Tamberlune1");
    EXPECT_EQ(std::string(WireCodec::kDefaultSignSuffix).size(), 17u);
}

TEST(RequestDecoder, TableOfRequests) {
    const std::string query = "mod=Fight&ctl=Index&act=enter&level_id=101010101";
    const std::string signedText = WireCodec::signedText(query, 3, "s1", kSuffix);
    std::string wrongDigest = signedText;
    wrongDigest.back() = wrongDigest.back() == '0' ? '1' : '0';
    const std::string p = good(query);
    std::string flipped = p;
    flipped[10] = flipped[10] == 'a' ? 'b' : 'a';  // one symbol of the body changed
    const std::string big = "mod=User&ctl=Index&act=info&pad=" + std::string(70000, 'x');
    DecodeLimits small;
    small.maxPlain = 1024;

    struct Case {
        const char* what;
        std::string param;
        DecodeLimits limits;
        DecodeStatus want;
    } cases[] = {
        {"good, with a session", p, {}, DecodeStatus::Ok},
        {"good, without a session", good("mod=User&ctl=Index&act=login&name=a&device=d", 0, ""), {}, DecodeStatus::Ok},
        {"wrong md5", wrapPlain(wrongDigest), {}, DecodeStatus::BadDigest},
        {"signed with another suffix",
         wrapPlain(WireCodec::signedText(query, 3, "s1", "&sign=SomethingEl")), {}, DecodeStatus::BadDigest},
        {"a parameter added after signing",
         wrapPlain(signedText.substr(0, signedText.find("&md5=")) + "&money=999999" +
                   signedText.substr(signedText.find("&md5="))),
         {}, DecodeStatus::BadDigest},
        {"no md5 at all", wrapPlain(query), {}, DecodeStatus::NoDigest},
        {"md5 not hexadecimal", wrapPlain(query + "&md5=XYZ"), {}, DecodeStatus::NoDigest},
        {"truncated", p.substr(0, p.size() / 2) + p.substr(p.size() - 4), {}, DecodeStatus::NotZlib},
        {"one symbol changed", flipped, {}, DecodeStatus::NotZlib},
        {"edges only", "abcdefgh", {}, DecodeStatus::Missing},
        {"empty", "", {}, DecodeStatus::Missing},
        {"bad base32 (upper case in the body)", "Q7r2ABCDEFGHm9Z0", {}, DecodeStatus::NotBase32},
        {"bad base32 (digit 1 in the body)", "Q7r2abc1defgm9Z0", {}, DecodeStatus::NotBase32},
        {"bad edge", "Q7r-" + p.substr(4), {}, DecodeStatus::NotBase32},
        {"oversize param", "Q7r2" + std::string(70000, 'a') + "m9Z0", {}, DecodeStatus::TooLong},
        {"oversize plain text", good(big), {}, DecodeStatus::TooLarge},
        {"plain text over a small limit", good("mod=User&ctl=Index&act=info&pad=" + std::string(2000, 'y')), small,
         DecodeStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedRequest r = decodeRequest(c.param, kSuffix, c.limits);
        EXPECT_EQ(r.status, c.want) << describe(r.status);
        if (c.want != DecodeStatus::Ok) {
            EXPECT_TRUE(r.fields.empty());
        }
    }
}

TEST(RequestDecoder, FieldsOfAGoodRequestAndTheSessionAppendedLast) {
    // A query that names its own session_id and num cannot override the ones the game appends.
    const DecodedRequest r =
        decodeRequest(good("mod=Fight&ctl=Index&act=over&session_id=forged&num=99&ifwin=1", 7, "real"), kSuffix);
    ASSERT_EQ(r.status, DecodeStatus::Ok);
    EXPECT_EQ(r.field("mod"), "Fight");
    EXPECT_EQ(r.field("act"), "over");
    EXPECT_EQ(r.field("ifwin"), "1");
    EXPECT_EQ(r.field("session_id"), "real");
    EXPECT_EQ(r.field("num"), "7");
    EXPECT_EQ(r.field("md5"), "");  // the digest is not a field
    EXPECT_EQ(r.plain.substr(0, r.plain.find("&md5=")),
              "mod=Fight&ctl=Index&act=over&session_id=forged&num=99&ifwin=1&num=7&session_id=real");
}

TEST(RequestDecoder, ParamShapeIsTheGamesShape) {
    const std::string plain = WireCodec::signedText("mod=User&ctl=Index&act=info", 7, "abc", kSuffix);
    EXPECT_EQ(plain.substr(0, plain.find("&md5=") + 5), "mod=User&ctl=Index&act=info&num=7&session_id=abc&md5=");
    EXPECT_EQ(plain.size() - plain.find("&md5=") - 5, 32u);
    EXPECT_EQ(WireCodec::md5Hex("mod=User&ctl=Index&act=info&num=7&session_id=abc&sign=Tamberlune1"),
              plain.substr(plain.size() - 32));
    const std::string param = WireCodec::scramble(plain, "Ab12", "9xYz");
    std::string body = ZipCodec::encode(plain);
    body.resize(body.find('\0') == std::string::npos ? body.size() : body.find('\0'));
    EXPECT_EQ(param.size(), body.size() + 8);
    EXPECT_EQ(param.substr(0, 4), "Ab12");
    EXPECT_EQ(std::string(body.rbegin(), body.rend()), param.substr(4, body.size()));
}

TEST(ZipCodecLimit, InflateStopsAtTheLimitAndSaysSo) {
    const std::string text(50000, 'z');
    const std::string zipped = ZipCodec::compress(text);
    bool tooLarge = false;
    EXPECT_EQ(ZipCodec::inflate(zipped.data(), zipped.size(), 50000, &tooLarge), text);
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(ZipCodec::inflate(zipped.data(), zipped.size(), 49999, &tooLarge), "");
    EXPECT_TRUE(tooLarge);
    // A damaged stream is not "too large".
    EXPECT_EQ(ZipCodec::inflate(zipped.data(), zipped.size() / 2, 1 << 20, &tooLarge), "");
    EXPECT_FALSE(tooLarge);
}

}  // namespace
}  // namespace lune_server
