#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <json/value.h>
#include <zlib.h>

#include "Classes/models/EncryptUtil.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/script/JsonUtil.h"
#include "engine/resources/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Binary mode and the whole-buffer copy keep NUL bytes, which the base32 filler checks depend on.
// A file that cannot be opened reads as "", the same as an empty one, so tests check existence
// separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes missing parent directories first, since ofstream creates the file but no directory. The
// length is passed to write(), so bytes after a NUL are stored too.
void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A table-like JSON text of roughly `rows` * 60 bytes; compresses well, as real tables do.
std::string tableText(int rows) {
    // No rows gives "[]", which is still valid JSON.
    std::string s = "[";
    for (int i = 0; i < rows; ++i) {
        if (i) s += ",";
        // Row 100 becomes {"id":100,"name":"role_3","hp":1200,"zhiye":1}: 100 % 97 is 3, and * and
        // % group from the left, so 700 % 500 gives the 200. The growing id keeps rows distinct
        // while the rest repeats.
        s += "{\"id\":" + std::to_string(i) + ",\"name\":\"role_" + std::to_string(i % 97) +
             "\",\"hp\":" + std::to_string(1000 + i * 7 % 500) + ",\"zhiye\":" + std::to_string(i % 5 + 1) + "}";
    }
    return s + "]";
}

// Gives the reference stream straight from zlib. compressBound is the worst case for this length,
// so the buffer is large enough at any level. n goes in as the room available and comes back as
// the bytes written, which is why the string is cut to it afterwards.
std::string rawDeflate(const std::string& text, int level) {
    uLongf n = compressBound(text.size());
    std::string out(n, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(text.data()), text.size(), level);
    out.resize(n);
    return out;
}

// Turns arbitrary bytes into the text form that unencryptWithZipAndBase32 reads, so damaged or
// hand-made streams can be fed through the text decoder. Saved records use kBase32ModePrivate
// instead, and the two alphabets must not be mixed.
std::string rfcText(const std::string& bytes) {
    return base32_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), kBase32ModeRfc);
}

// Each test gets its own writable directory and packaged-resource directory.
class JsonUtilFiles : public ::testing::Test {
protected:
    // Both paths end in a slash because tests append relative names to them directly. Only the
    // packaged directory is created here; a test that needs the writable one in place beforehand
    // makes it itself.
    void SetUp() override {
        writable_ = dir_.path() + "/writable/";
        packaged_ = dir_.path() + "/packaged/";
        fs::create_directories(packaged_);
        lune::FileUtils::instance().setWritablePath(writable_);
        lune::FileUtils::instance().setSearchPaths({packaged_});
        // With an empty map a resource name is looked up as it stands.
        GameVersion::setResMap(Json::Value(Json::objectValue));
    }
    // The map and FileUtils are process-wide, so without this a later test would still search this
    // test's directories. gtest runs TearDown before the members are destroyed, and also after a
    // skipped SetUp.
    void TearDown() override {
        GameVersion::setResMap(Json::Value(Json::objectValue));
        lune::FileUtils::instance().reset();
    }

    lune::test::TempDir dir_;
    // gtest builds a new fixture object for each test, so the capture starts anew each time. Tests
    // that check several calls in a row clear it in between.
    lune::test::LogCapture log_;
    std::string writable_;
    std::string packaged_;
};

}  // namespace

// ---- the zip+base32 codec ----

TEST(JsonUtilCodecTest, RoundTripsTextsOfEverySize) {
    // Deflate can shrink a run of one byte about a thousandfold, so the 3,000,000-byte text
    // arrives as a few kilobytes and the decoder cannot size its output from the input length.
    const std::string texts[] = {
        "",
        "{}",
        "{\"a\":1,\"b\":[1,2,3],\"c\":\"\xe4\xb8\xad\xe6\x96\x87\"}",
        std::string(1, 'x'),
        tableText(20),
        // Inflates to far more than its compressed size + 10240: several growth steps.
        tableText(20000),
        std::string(3'000'000, 'a'),
    };
    for (const std::string& text : texts) {
        const std::string encoded = JsonUtil::encryptWithZipAndBase32(text);
        ASSERT_FALSE(encoded.empty());
        // Base32 turns 5 bytes into 8 symbols and the last group is filled up, so the length is a
        // multiple of 8 whatever the stream length is.
        EXPECT_EQ(encoded.size() % 8, 0u);
        EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(encoded), text) << "length " << text.size();
    }
}

// A highly compressible text starts with 10 KB of room, then 10, 20, 40 KB more: every size at
// and around a boundary comes out whole.
TEST(JsonUtilCodecTest, OutputExactlyFillingTheRoomDecodes) {
    // Room of 10240 bytes plus steps of 10240, 20480 and 40960 adds up to 10240, 20480, 40960 and
    // 81920. An exact fit is the delicate case: the output is full, yet inflate may still have to
    // read the end of the stream, so a full buffer alone must not count as failure or as the end.
    for (std::size_t n : {10239u, 10240u, 10241u, 20480u, 20481u, 40960u, 40961u, 81920u, 81921u}) {
        std::string text(n, 'q');
        // One odd byte in the middle makes a lost or repeated chunk show up as a wrong position,
        // not just as a wrong length.
        text[n / 2] = '{';
        const std::string zipped = JsonUtil::compression(text);
        EXPECT_EQ(JsonUtil::uncompress2(zipped.data(), static_cast<int>(zipped.size())), text) << n;
    }
}

TEST(JsonUtilCodecTest, EmptyTextIsTheShortStreamOfNothing) {
    const std::string encoded = JsonUtil::encryptWithZipAndBase32("");
    // zlib's stream of nothing is 8 bytes: 2 header, 2 deflate, 4 Adler-32, so 16 symbols with a
    // NUL-filled second group.
    EXPECT_EQ(JsonUtil::compression(""), rawDeflate("", Z_DEFAULT_COMPRESSION));
    ASSERT_EQ(encoded.size(), 16u);
    // 8 bytes are 64 bits, which take 13 symbols of 5 bits, so positions 13 to 15 are filler. The
    // s suffix matters: as a plain literal the expected value would end at its first NUL and be
    // empty.
    EXPECT_EQ(encoded.substr(13), "\0\0\0"s);
    // A decoded empty text looks the same as a failed decode, so the return value alone cannot
    // tell them apart.
    EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(encoded), "");
}

TEST(JsonUtilCodecTest, CompressionIsAPlainZlibStreamOfTheTextUpToItsFirstNul) {
    // The s suffix makes this a 7-byte string. Only the 3 bytes before the NUL are compressed, so
    // compression() suits text and loses the rest of binary content.
    const std::string zipped = JsonUtil::compression("abc\0def"s);
    EXPECT_EQ(zipped, rawDeflate("abc", Z_DEFAULT_COMPRESSION));
    ASSERT_GE(zipped.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(zipped[0]), 0x78);  // RFC 1950 header, no prefix of our own
    EXPECT_EQ(JsonUtil::uncompress2(zipped.data(), static_cast<int>(zipped.size())), "abc");
}

TEST(JsonUtilCodecTest, EveryTruncationOfAStreamGivesEmpty) {
    for (const std::string& text : {std::string("{\"k\":\"v\"}"), tableText(3000)}) {
        const std::string zipped = JsonUtil::compression(text);
        // Every cut of a small stream, and a spread of cuts through the large one.
        const std::size_t step = zipped.size() > 200 ? zipped.size() / 97 : 1;
        // The loop stops short of the full length, so each cut lacks something. With a step of 1
        // the last cut lacks a single checksum byte: all of the text could be inflated by then,
        // and still nothing may be returned. A stream of 9700 bytes would be cut every 100 bytes,
        // 97 times.
        for (std::size_t cut = 0; cut < zipped.size(); cut += step) {
            EXPECT_EQ(JsonUtil::uncompress2(zipped.data(), static_cast<int>(cut)), "") << "cut at " << cut;
        }
        // Through the text codec too: whole 8-symbol groups cut off the end.
        const std::string encoded = rfcText(zipped);
        // The last 8 symbols carry the final 1 to 5 bytes of the stream, so at least part of the
        // Adler-32 at its end is lost.
        EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(encoded.substr(0, encoded.size() - 8)), "");
        // The uncut stream still decodes, so the empty results above come from the cuts.
        EXPECT_EQ(JsonUtil::uncompress2(zipped.data(), static_cast<int>(zipped.size())), text);
    }
}

TEST(JsonUtilCodecTest, DamagedStreamsGiveEmpty) {
    const std::string text = tableText(500);
    const std::string good = JsonUtil::compression(text);

    std::string badHeader = good;
    // In a zlib header the low four bits of the first byte name the method and must be 8; here
    // they are 2, so the stream is refused before any data is read.
    badHeader[0] = 0x12;
    std::string badChecksum = good;
    // The last byte belongs to the Adler-32, so the damage is found only after the whole text has
    // been inflated. XOR with a non-zero value changes the byte whatever it was.
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 0x5a);
    std::string badData = good;
    // Starts beyond the 2-byte header, so the header check passes and the fault lies in the
    // deflate data.
    for (std::size_t i = 10; i < 40; ++i) badData[i] = static_cast<char>(0xff);

    // A stream made with a preset dictionary asks for it, which is refused.
    std::string withDict(4096, '\0');
    {
        z_stream zs{};
        deflateInit(&zs, Z_DEFAULT_COMPRESSION);
        const std::string dict = "\"name\":\"role_";
        // Has to come after deflateInit and before the first deflate call. It marks the header as
        // needing a dictionary, so inflate stops and asks for one. The dictionary text occurs in
        // each row of the table.
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dict.data()), static_cast<uInt>(dict.size()));
        // zlib declares next_in without const by default, but deflate only reads from it.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        zs.avail_in = static_cast<uInt>(text.size());
        zs.next_out = reinterpret_cast<Bytef*>(withDict.data());
        zs.avail_out = static_cast<uInt>(withDict.size());
        // Z_STREAM_END from a single call means all input was taken and the 4096 bytes were
        // enough; with too little room deflate would return Z_OK and the test would stop here.
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        withDict.resize(zs.total_out);
        deflateEnd(&zs);
    }

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"header", badHeader}, {"checksum", badChecksum}, {"data", badData},
        {"dictionary", withDict}, {"not zlib at all", "plain text, not a stream"},
    };
    for (const auto& c : cases) {
        // Each case goes in twice, as raw bytes and wrapped in base32, so both entry points have
        // to turn it down.
        EXPECT_EQ(JsonUtil::uncompress2(c.bytes.data(), static_cast<int>(c.bytes.size())), "") << c.what;
        EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(rfcText(c.bytes)), "") << c.what;
    }
    // Lengths of zero and below must be turned away before zlib sees them: its counts are
    // unsigned, so -1 would become a huge input length.
    EXPECT_EQ(JsonUtil::uncompress2(nullptr, 0), "");
    EXPECT_EQ(JsonUtil::uncompress2(good.data(), -1), "");
    EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(""), "");
    // A byte of 0x80 or above makes the base32 decoder pass the text through: not a stream.
    EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32("\xc3\xa9t\xc3\xa9"), "");
}

TEST(JsonUtilCodecTest, BytesAfterTheEndOfTheStreamAreIgnored) {
    const std::string zipped = JsonUtil::compression("[1,2,3]");
    // This matters to the text codec as well: base32 works in groups of 5 bytes, so filler can
    // follow the stream after decoding. The decoder has to stop where zlib reports the end and not
    // demand that all input is used up.
    const std::string padded = zipped + "\0\0\0garbage"s;
    EXPECT_EQ(JsonUtil::uncompress2(padded.data(), static_cast<int>(padded.size())), "[1,2,3]");
}

TEST(JsonUtilCodecTest, StreamsOfEveryCompressionLevelDecode) {
    const std::string text = tableText(4000);
    // Level 0 stores the text uncompressed, so that stream is longer than its text, while 9 packs
    // it tightest. The decoder is not told the level.
    for (int level : {0, 1, 6, 9}) {
        EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(rfcText(rawDeflate(text, level))), text) << "level " << level;
    }
}

// ---- JSON text ----

TEST(JsonUtilJsonTest, ParseFailuresGiveTheIntegerMinusOne) {
    // The 100,000 open brackets test nesting depth: they must come back as an ordinary failure,
    // without running out of stack or letting an exception escape. The last text has its NUL in
    // front of the value; NULs behind a value are accepted, as the next test shows.
    const std::string bad[] = {"", "[1,2", "{\"a\":", "{\"a\" 1}", "nul", "   ", std::string(100000, '['),
                               "\0{}"s};
    for (const std::string& text : bad) {
        const Json::Value v = JsonUtil::JsonFromJsonStr(text);
        EXPECT_TRUE(v.isInt()) << text.substr(0, 20);
        EXPECT_EQ(v, Json::Value(-1)) << text.substr(0, 20);
        EXPECT_TRUE(JsonUtil::isFailure(v));
    }
}

TEST(JsonUtilJsonTest, ParsesValuesWithCommentsAndTrailingNuls) {
    const struct {
        std::string text;
        Json::Value expected;
    } cases[] = {
        {"7", Json::Value(7)},
        {"\"x\"", Json::Value("x")},
        {"// lead\n{\"a\" : 1 /* inner */}", [] {
             // Built by a lambda called on the spot, since Json::Value has no initialiser for an
             // object with members.
             Json::Value v(Json::objectValue);
             v["a"] = 1;
             return v;
         }()},
        // What the plain base32 decoder leaves behind the text.
        {"[true,null]\0\0\0"s, [] {
             Json::Value v(Json::arrayValue);
             v.append(true);
             // A default-constructed Json::Value is JSON null.
             v.append(Json::Value());
             return v;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonUtil::JsonFromJsonStr(c.text), c.expected) << c.text;
    }
}

TEST(JsonUtilJsonTest, StyledTextIsIndentedOneMemberALine) {
    Json::Value v(Json::objectValue);
    v["name"] = "hero";
    v["list"].append(1);
    v["list"].append(2);
    // The styled text ends in a newline even for an empty object; the size of a saved empty record
    // depends on it.
    EXPECT_EQ(JsonUtil::JsonToJsonStr(Json::Value(Json::objectValue)), "{}\n");
    // Members come out sorted by key, so "list" precedes "name" although it was added later. A
    // short array of plain values stays on one line.
    EXPECT_EQ(JsonUtil::JsonToJsonStr(v), "{\n   \"list\" : [ 1, 2 ],\n   \"name\" : \"hero\"\n}\n");
    EXPECT_EQ(JsonUtil::JsonFromJsonStr(JsonUtil::JsonToJsonStr(v)), v);
}

// Comments read with a value are written back; one that ends in a blank must not swallow the
// bracket after it, or the written text would no longer read.
TEST(JsonUtilJsonTest, StyledTextOfParsedCommentsReadsBack) {
    const std::string texts[] = {
        "{\"a\" : 2 //note \n}",
        "[1, 2 //tail\t \n]",
        "// lead \n{\"a\" : {\"b\" : 1 // inner \n} // outer \n}",
        "{\"a\" : 1 /* block */}",
    };
    for (const std::string& text : texts) {
        const Json::Value v = JsonUtil::JsonFromJsonStr(text);
        // A text that failed to parse would be -1, which is written and read back as -1, so the
        // equality below would hold for the wrong reason.
        ASSERT_FALSE(JsonUtil::isFailure(v)) << text;
        const std::string styled = JsonUtil::JsonToJsonStr(v);
        // Json::Value equality compares values and ignores comments, which is why the next check
        // looks for the comment marks in the text itself.
        EXPECT_EQ(JsonUtil::JsonFromJsonStr(styled), v) << styled;
        EXPECT_TRUE(styled.find("//") != std::string::npos || styled.find("/*") != std::string::npos)
            << "comments kept: " << styled;
    }
}

TEST(JsonUtilJsonTest, GetUndecodeStrGivesTheCarriedJsonOrMinusOne) {
    Json::Value v(Json::objectValue);
    v["id"] = 12;
    v["names"].append("a");
    EXPECT_EQ(JsonUtil::getUndecodeStr(JsonUtil::encryptWithZipAndBase32("{\"id\":12,\"names\":[\"a\"]}")), v);

    // These fail at different steps: no input, an encoded empty text that is no JSON value, a
    // decoded text that is not JSON, and eight symbols that hold no zlib stream. The caller sees
    // the same -1 for each.
    const std::string failing[] = {"", JsonUtil::encryptWithZipAndBase32(""),
                                   JsonUtil::encryptWithZipAndBase32("not json"), "mzxw6ytb"};
    for (const std::string& text : failing) {
        EXPECT_EQ(JsonUtil::getUndecodeStr(text), Json::Value(-1));
    }
}

// ---- files ----

TEST_F(JsonUtilFiles, SaveFileCreatesEachDirectoryLevelAndWritesEveryByte) {
    // The NULs show that the content is written by its size and not as a C string.
    const std::string content = "a\0b\0c"s;
    EXPECT_EQ(JsonUtil::saveFile("a/b/c.txt", content), 0);
    EXPECT_TRUE(fs::is_directory(writable_ + "a"));
    EXPECT_TRUE(fs::is_directory(writable_ + "a/b"));
    EXPECT_EQ(readFile(writable_ + "a/b/c.txt"), content);
    EXPECT_TRUE(log_.hasLine("savePath: " + writable_ + "a/b/c.txt"));

    // Rewriting truncates.
    EXPECT_EQ(JsonUtil::saveFile("a/b/c.txt", "z"), 0);
    EXPECT_EQ(readFile(writable_ + "a/b/c.txt"), "z");
    // Names that only look like parent steps are ordinary names.
    EXPECT_EQ(JsonUtil::saveFile("..a/b..c/./d.txt", "ok"), 0);
    // The check has to compare whole path parts: a search for ".." anywhere in the name would
    // refuse both "..a" and "b..c". The "." part adds no directory.
    EXPECT_EQ(readFile(writable_ + "..a/b..c/d.txt"), "ok");
}

TEST_F(JsonUtilFiles, SaveFileWritesNothingForEmptyContentOrAnUnopenableFile) {
    EXPECT_EQ(JsonUtil::saveFile("empty.txt", ""), -1);
    EXPECT_FALSE(fs::exists(writable_ + "empty.txt"));
    // The path is logged on the way to writing, so its absence shows that empty content is turned
    // away earlier.
    EXPECT_FALSE(log_.contains("savePath"));

    // A directory of that name is in the way. The name itself is acceptable, so this failure comes
    // from opening the file.
    fs::create_directories(writable_ + "taken");
    EXPECT_EQ(JsonUtil::saveFile("taken", "x"), -1);
    // The parent is a file, so the directory cannot be made and the open fails.
    writeFile(writable_ + "plain", "p");
    EXPECT_EQ(JsonUtil::saveFile("plain/inner.txt", "x"), -1);
    EXPECT_EQ(readFile(writable_ + "plain"), "p");
}

TEST_F(JsonUtilFiles, SaveFileRefusesNamesThatLeaveTheWritableDirectory) {
    const std::string outside = dir_.path() + "/outside";
    fs::create_directories(outside);
    // Needed before the links below can be placed in it.
    fs::create_directories(writable_);
    fs::create_directory_symlink(outside, writable_ + "link");
    writeFile(outside + "/existing.txt", "kept");
    fs::create_symlink(outside + "/existing.txt", writable_ + "filelink.txt");
    // The target does not exist, but opening this link for writing would create it outside. A
    // check that only looks at existing targets would miss it.
    fs::create_symlink(outside + "/new.txt", writable_ + "dangling.txt");

    // "a/b/../../../x.txt" goes down two levels and up three, ending one above the writable
    // directory, while "a/.." ends at the directory itself, which is no file name. In the last
    // entry C file functions would stop at the NUL and see just "ok", so the name is refused as a
    // whole.
    const std::string names[] = {
        outside + "/abs.txt", "../escaped.txt", "a/../../escaped.txt", "a/..", "..", "a/b/../../../x.txt",
        "link/through.txt", "filelink.txt", "dangling.txt", "", "ok\0/../../x"s,
    };
    for (const std::string& name : names) {
        // Cleared for each name, so a refusal logged for an earlier one cannot satisfy the checks.
        log_.clear();
        EXPECT_EQ(JsonUtil::saveFile(name, "payload"), -1) << name;
        EXPECT_TRUE(log_.contains("saveFile: refused")) << name;
        EXPECT_FALSE(log_.contains("savePath")) << name;
    }
    EXPECT_EQ(readFile(outside + "/existing.txt"), "kept");
    // One entry, existing.txt, is left: neither the absolute path nor the links produced a new
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists(dir_.path() + "/escaped.txt"));
    EXPECT_FALSE(fs::exists(writable_ + "a"));  // refused before any directory was made
}

TEST_F(JsonUtilFiles, CreateDirectoryIgnoresTheUmaskAndAcceptsAnExistingDirectory) {
    // Under this mask a plain mkdir with mode 0777 would give 0755, so the 0777 expected below
    // shows that the mask did not apply.
    const mode_t previous = umask(022);
    const std::string path = dir_.path() + "/made";
    EXPECT_TRUE(JsonUtil::createDirectory(path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    // umask returns the mask it replaces, so this one call puts the test's own mask back and
    // proves that createDirectory left 022 in place.
    EXPECT_EQ(umask(previous), 022u);  // restored

    EXPECT_TRUE(JsonUtil::createDirectory(path));
    writeFile(dir_.path() + "/file", "x");
    EXPECT_FALSE(JsonUtil::createDirectory(dir_.path() + "/file"));
    // Only the last level is made, so a caller must create the parents first.
    EXPECT_FALSE(JsonUtil::createDirectory(dir_.path() + "/missing/parent"));
}

TEST_F(JsonUtilFiles, SaveJsonFileWritesPlainBase32GroupsAndReadsBack) {
    // A null value counts as success but writes nothing, so 0 does not prove that a file exists.
    EXPECT_EQ(JsonUtil::saveJsonFile("null.myData", Json::Value()), 0);
    EXPECT_FALSE(fs::exists(writable_ + "null.myData"));

    EXPECT_EQ(JsonUtil::saveJsonFile("empty.myData", Json::Value(Json::objectValue)), 0);
    const std::string empty = readFile(writable_ + "empty.myData");
    // "{}\n" is 3 bytes, or 24 bits: 5 symbols carry them and 3 NULs fill the group. Records are
    // not zipped, as the comparison with a direct base32_encode shows.
    ASSERT_EQ(empty.size(), 8u);
    EXPECT_EQ(empty.substr(5), "\0\0\0"s);
    EXPECT_EQ(empty, base32_encode("{}\n", kBase32ModePrivate));

    Json::Value list(Json::objectValue);
    list["config/role.mData"] = "3";
    list["files"].append("a.png");
    EXPECT_EQ(JsonUtil::saveJsonFile("dowmloadList.myData", list), 0);
    EXPECT_EQ(JsonUtil::ParseJsonFromFile("dowmloadList.myData", true), list);
    EXPECT_TRUE(log_.hasLine("sssssssssssssss" + writable_ + "dowmloadList.myData"));
    // Undecoded, the reader sees base32 symbols, not the record.
    EXPECT_NE(JsonUtil::ParseJsonFromFile("dowmloadList.myData", false), list);
}

TEST_F(JsonUtilFiles, ParseJsonFromFileSearchesTheWritableDirectoryFirst) {
    writeFile(packaged_ + "localRes.myData", base32_encode("{\"from\":\"packaged\"}", kBase32ModePrivate));
    EXPECT_EQ(JsonUtil::ParseJsonFromFile("localRes.myData", true)["from"], "packaged");
    writeFile(writable_ + "localRes.myData", base32_encode("{\"from\":\"writable\"}", kBase32ModePrivate));
    // The packaged copy is still there, so this shows precedence and not a fallback.
    EXPECT_EQ(JsonUtil::ParseJsonFromFile("localRes.myData", true)["from"], "writable");

    writeFile(packaged_ + "plain.json", "{\"x\":1}");
    EXPECT_EQ(JsonUtil::ParseJsonFromFile("plain.json", false)["x"], 1);

    const struct {
        const char* name;
        bool decode;
    } missing[] = {{"missing.myData", true}, {"missing.json", false}};
    for (const auto& m : missing) {
        log_.clear();
        EXPECT_EQ(JsonUtil::ParseJsonFromFile(m.name, m.decode), Json::Value(-1));
        EXPECT_TRUE(log_.hasLine("sssssssssssssss"));  // the lookup found no path
    }
    writeFile(writable_ + "zero.myData", "");
    // The file is found but holds nothing, and the empty text then fails to parse, so the caller
    // gets the same -1 as for a missing file.
    EXPECT_EQ(JsonUtil::ParseJsonFromFile("zero.myData", true), Json::Value(-1));
}

TEST_F(JsonUtilFiles, ParseDataFromFileReadsTheDownloadedCopyThenThePackagedOne) {
    const std::string packagedText = "{\"where\":\"packaged\"}";
    const std::string downloadedText = "{\"where\":\"downloaded\"}";
    // ParseDataFromFile expects zipped text in the RFC alphabet, while ParseJsonFromFile reads
    // unzipped text, plain or in the private alphabet. A file written for one cannot be read by
    // the other.
    writeFile(packaged_ + "config/role.mData", JsonUtil::encryptWithZipAndBase32(packagedText));

    EXPECT_EQ(JsonUtil::ParseDataFromFile("config/role.mData")["where"], "packaged");
    EXPECT_TRUE(log_.hasLine("sssssssssssssss" + packaged_ + "config/role.mData"));

    // An empty downloaded copy counts as nothing read.
    writeFile(writable_ + "config/role.mData", "");
    EXPECT_EQ(JsonUtil::ParseDataFromFile("config/role.mData")["where"], "packaged");

    writeFile(writable_ + "config/role.mData", JsonUtil::encryptWithZipAndBase32(downloadedText));
    EXPECT_EQ(JsonUtil::ParseDataFromFile("config/role.mData")["where"], "downloaded");

    // The version map names the stored file.
    Json::Value map(Json::objectValue);
    // The mapped value replaces the name between directory and extension: config/role.mData is
    // then read from config/r7.mData.
    map["config/role.mData"] = "r7";
    GameVersion::setResMap(map);
    writeFile(writable_ + "config/r7.mData", JsonUtil::encryptWithZipAndBase32("{\"where\":\"r7\"}"));
    // The unmapped downloaded copy still exists, so the mapped one is preferred to it.
    EXPECT_EQ(JsonUtil::ParseDataFromFile("config/role.mData")["where"], "r7");
    EXPECT_TRUE(JsonUtil::checkFileHave("config/role.mData"));
    fs::remove(writable_ + "config/r7.mData");
    // Both copies of config/role.mData are still on disk, yet the answer is no: with a map entry
    // only the mapped file counts.
    EXPECT_FALSE(JsonUtil::checkFileHave("config/role.mData"));
}

TEST_F(JsonUtilFiles, ParseDataFromFileFailuresGiveMinusOne) {
    EXPECT_EQ(JsonUtil::ParseDataFromFile("config/none.mData"), Json::Value(-1));
    EXPECT_TRUE(log_.hasLine("config/none.mData-----------open failed"));

    // One case for each layer: no valid stream, a good stream with broken JSON, and valid base32
    // with a cut stream. 64 symbols are 8 whole groups and carry the first 40 bytes. No packaged
    // copies exist, so there is nothing to fall back on.
    const struct {
        const char* name;
        std::string content;
    } bad[] = {
        {"config/notzip.mData", "this is not a zip+base32 text"},
        {"config/notjson.mData", JsonUtil::encryptWithZipAndBase32("[1,2")},
        {"config/cut.mData", JsonUtil::encryptWithZipAndBase32(tableText(200)).substr(0, 64)},
    };
    for (const auto& b : bad) {
        writeFile(writable_ + b.name, b.content);
        EXPECT_EQ(JsonUtil::ParseDataFromFile(b.name), Json::Value(-1)) << b.name;
    }
}

// What is not a regular file reads as nothing, so the packaged table shows through: a directory
// under a table's name once made the read ask for room of the directory's nonsense size.
TEST_F(JsonUtilFiles, TableReadsTakeOnlyRegularFiles) {
    const std::string packagedText = "{\"where\":\"packaged\"}";
    const struct {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"config/resouse.mData", [](const std::string& p) { fs::create_directories(p); }},
        {"config/dir_with_file.mData", [](const std::string& p) { writeFile(p + "/inside", "x"); }},
        {"config/pipe.mData", [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path());
             ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
         }},
        {"config/dangling.mData", [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path());
             fs::create_symlink("/nonexistent/tamberlune-table", p);
         }},
    };
    for (const auto& c : cases) {
        writeFile(packaged_ + c.name, JsonUtil::encryptWithZipAndBase32(packagedText));
        c.make(writable_ + c.name);
        EXPECT_EQ(JsonUtil::ParseDataFromFile(c.name)["where"], "packaged") << c.name;
        EXPECT_EQ(JsonUtil::ParseDataFromFileToLua(c.name), packagedText) << c.name;
        fs::remove(packaged_ + c.name);
        EXPECT_EQ(JsonUtil::ParseDataFromFile(c.name), Json::Value(-1)) << c.name;
        EXPECT_EQ(JsonUtil::ParseDataFromFileToLua(c.name), "") << c.name;
    }
    // The records read by name too.
    fs::create_directories(writable_ + "res.myData");
    EXPECT_EQ(JsonUtil::ParseJsonFromFile("res.myData", true), Json::Value(-1));
    EXPECT_EQ(JsonUtil::ParseJsonFromFile(writable_ + "res.myData", false), Json::Value(-1));
}

TEST_F(JsonUtilFiles, ParseDataFromFileToLuaGivesTheDecodedTextAndTimesIt) {
    const std::string text = tableText(50);
    writeFile(packaged_ + "config/skill.mData", JsonUtil::encryptWithZipAndBase32(text));
    // The text is handed over without being parsed as JSON, so failure here is an empty string and
    // not -1.
    EXPECT_EQ(JsonUtil::ParseDataFromFileToLua("config/skill.mData"), text);
    EXPECT_TRUE(log_.hasLine("config/skill.mData-----------open success"));
    EXPECT_TRUE(log_.contains("ParseDataFromFileToLua: config/skill.mData, Run time: "));

    Json::Value map(Json::objectValue);
    map["config/gone.mData"] = "g2";
    GameVersion::setResMap(map);
    log_.clear();
    EXPECT_EQ(JsonUtil::ParseDataFromFileToLua("config/gone.mData"), "");
    // Comparing the whole log fixes the order, requested name first and mapped name second, and
    // shows that a failed read logs no run time.
    const std::vector<std::string> expected = {"config/gone.mData-----------open failed",
                                               "config/g2.mData-----------open failed"};
    EXPECT_EQ(log_.lines(), expected);

    // This file opens but does not decode, and the result is the same empty text as for a missing
    // one.
    writeFile(writable_ + "config/junk.mData", "junk");
    EXPECT_EQ(JsonUtil::ParseDataFromFileToLua("config/junk.mData"), "");
}

TEST_F(JsonUtilFiles, CheckFileHaveLooksInBothPlaces) {
    writeFile(packaged_ + "ui/a.ExportJson", "{}");
    writeFile(writable_ + "ui/b.ExportJson", "{}");
    // A directory of the right name must not count as a file.
    fs::create_directories(packaged_ + "ui/dir");
    EXPECT_TRUE(JsonUtil::checkFileHave("ui/a.ExportJson"));
    EXPECT_TRUE(JsonUtil::checkFileHave("ui/b.ExportJson"));
    EXPECT_FALSE(JsonUtil::checkFileHave("ui/c.ExportJson"));
    EXPECT_FALSE(JsonUtil::checkFileHave("ui/dir"));
}

// ---- an independent implementation: Python's zlib and base64 ----

namespace {

// Usage: oracle.py MODE EXTRA SRC DST [SRC DST ...], one process for a whole batch.
constexpr const char* kOracle = R"PY(
import base64, sys, zlib

mode, extra, files = sys.argv[1], sys.argv[2], sys.argv[3:]
rfc = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"
for src, dst in zip(files[0::2], files[1::2]):
    data = open(src, "rb").read()
    if mode == "encode":
        out = base64.b32encode(zlib.compress(data, int(extra))).lower().replace(b"=", b"\0")
    elif mode == "decode":
        out = zlib.decompress(base64.b32decode(data.replace(b"\0", b"=").upper()))
    elif mode == "decode_private":
        text = data.translate(bytes.maketrans(extra.encode(), rfc)).replace(b"\0", b"=")
        out = base64.b32decode(text).rstrip(b"\0")
    else:
        sys.exit(2)
    open(dst, "wb").write(out)
)PY";

// Python pads base32 with "=", where this codec uses NUL, so the script swaps the two in each
// direction. Its encode mode also lowers the letters and its decode mode raises them again,
// because b32decode wants capitals. For saved records it maps each symbol of the private alphabet
// to the RFC symbol at the same position and strips the NULs left behind the text.
class JsonUtilPythonOracle : public JsonUtilFiles {
protected:
    // The base SetUp comes first because the script is written into its directory. GTEST_SKIP
    // returns at once, so without python3 no script is written and the test body does not run.
    void SetUp() override {
        JsonUtilFiles::SetUp();
        if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not installed";
        script_ = dir_.path() + "/oracle.py";
        writeFile(script_, kOracle);
    }

    // Runs the oracle over every input; false when Python failed.
    bool run(const std::string& mode, const std::string& extra, const std::vector<std::string>& inputs,
             std::vector<std::string>& outputs) {
        // Arguments are wrapped in single quotes for the shell, so neither the paths nor extra may
        // contain one.
        std::string cmd = "python3 '" + script_ + "' " + mode + " '" + extra + "'";
        std::vector<std::string> outPaths;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string in = dir_.path() + "/oracle" + std::to_string(i) + ".in";
            outPaths.push_back(dir_.path() + "/oracle" + std::to_string(i) + ".out");
            writeFile(in, inputs[i]);
            // File names depend only on the index, so a second run in the same test would meet the
            // old outputs. Removing them keeps a stale result from being taken for a new one.
            fs::remove(outPaths.back());
            cmd += " '" + in + "' '" + outPaths.back() + "'";
        }
        // On failure outputs keeps what it held, so callers assert the result before using it.
        if (std::system(cmd.c_str()) != 0) return false;
        outputs.clear();
        // Read in input order, so outputs[i] belongs to inputs[i].
        for (const std::string& out : outPaths) outputs.push_back(readFile(out));
        return true;
    }

    static std::vector<std::string> samples() {
        return {"{}", "{\"name\":\"\xe5\x8b\x87\xe8\x80\x85\",\"lv\":-3,\"rate\":0.35,\"ok\":true,\"x\":null}",
                "[\"a\",\"ab\",\"abc\",\"abcd\",\"abcde\"]", tableText(9000)};
    }

    std::string script_;
};

}  // namespace

TEST_F(JsonUtilPythonOracle, PythonTextsDecodeToTheSameJson) {
    const std::vector<std::string> texts = samples();
    for (int level : {1, 6, 9}) {
        std::vector<std::string> encoded;
        ASSERT_TRUE(run("encode", std::to_string(level), texts, encoded));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(JsonUtil::unencryptWithZipAndBase32(encoded[i]), texts[i]) << "level " << level;
            const Json::Value carried = JsonUtil::getUndecodeStr(encoded[i]);
            // If both sides failed to parse, the comparison below would still hold as -1 against
            // -1.
            EXPECT_FALSE(JsonUtil::isFailure(carried));
            EXPECT_EQ(carried, JsonUtil::JsonFromJsonStr(texts[i]));
        }
    }
}

TEST_F(JsonUtilPythonOracle, OurTextsDecodeInPython) {
    std::vector<std::string> encoded;
    for (const std::string& text : samples()) encoded.push_back(JsonUtil::encryptWithZipAndBase32(text));
    std::vector<std::string> decoded;
    // Decode mode ignores EXTRA, but the argument must be present because the script takes files
    // from the third one on.
    ASSERT_TRUE(run("decode", "-", encoded, decoded));
    EXPECT_EQ(decoded, samples());
}

TEST_F(JsonUtilPythonOracle, SavedRecordsDecodeInPythonWithThePrivateAlphabet) {
    Json::Value record(Json::objectValue);
    record["version"] = "1.0.3";
    record["files"].append("config/role.mData");
    record["files"].append("ui/main.ExportJson");
    ASSERT_EQ(JsonUtil::saveJsonFile("res.myData", record), 0);
    std::vector<std::string> decoded;
    // The alphabet comes from EncryptUtil, so the test keeps no copy that could go stale.
    ASSERT_TRUE(run("decode_private", EncryptUtil::alphabet(kBase32ModePrivate), {readFile(writable_ + "res.myData")},
                    decoded));
    // The styled text ends in a newline, so stripping NULs in Python can remove only filler and no
    // part of the record.
    EXPECT_EQ(decoded, std::vector<std::string>{JsonUtil::JsonToJsonStr(record)});
}
