// The shared zip+base32 codec: its kept, reset deflater writes exactly what zlib's one-shot compress
// writes, on any thread and text after text; its inflate stops at a size limit.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "Classes/models/ZipCodec.h"
#include "Classes/script/JsonUtil.h"

namespace {

std::string oneShot(const std::string& text) {
    uLongf n = compressBound(text.size());
    std::string out(n, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()), text.size()), Z_OK);
    out.resize(n);
    return out;
}

TEST(ZipCodec, SameBytesAsOneShotCompressTextAfterTextOnEveryThread) {
    std::vector<std::string> texts = {"", "a", "mod=User&ctl=Index&act=info&md5=0123", std::string(100000, 'q')};
    std::string mixed;
    for (int i = 0; i < 5000; ++i) mixed += std::to_string(i * 7919 % 1000) + ",";
    texts.push_back(mixed);
    auto check = [&] {
        for (int round = 0; round < 3; ++round) {
            for (const std::string& t : texts) {
                EXPECT_EQ(ZipCodec::compress(t), oneShot(t)) << t.size();
                EXPECT_EQ(JsonUtil::compression(t), oneShot(t));
                EXPECT_EQ(ZipCodec::decode(ZipCodec::encode(t)), t);
            }
        }
    };
    check();
    std::thread other(check);
    other.join();
    // The text ends at its first NUL, as before.
    EXPECT_EQ(ZipCodec::compress(std::string("ab\0cd", 5)), oneShot("ab"));
}

TEST(ZipCodec, DecodeStopsAtTheLimit) {
    const std::string text(30000, 'w');
    const std::string encoded = ZipCodec::encode(text);
    bool tooLarge = true;
    EXPECT_EQ(ZipCodec::decode(encoded, 30000, &tooLarge), text);
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(ZipCodec::decode(encoded, 29999, &tooLarge), "");
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(encoded), text);  // the game's reads have no limit
}

}  // namespace
