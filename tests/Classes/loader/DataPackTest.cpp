// The data tables' packer: sources become tables the game's own reader decodes; a broken source is
// named with where it breaks, and its stale packed copy is removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/loader/DataPack.h"
#include "Classes/script/JsonUtil.h"
#include "tests/support/TempDir.h"

namespace lune::test {
namespace {

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DataPackTest, PackedTablesDecodeThroughTheGamesCodecAndBrokenOnesAreNamed) {
    TempDir dir;
    const std::string src = dir.path() + "/src", out = dir.path() + "/out";
    std::filesystem::create_directories(src);
    write(src + "/Good.json", "{\n  \"levels\": [ {\"id\": \"1\", \"w\": 2.5} ]\n}\n");
    write(src + "/Broken.json", "{\n  \"levels\": [ 1, 2 \n}\n");
    write(src + "/notes.txt", "not a table");
    std::filesystem::create_directories(out + "/config");
    write(out + "/config/Broken.mData", "an old copy");

    const DataPack::Report report = DataPack::packDirectory(src, out);
    ASSERT_EQ(report.packed, std::vector<std::string>{"Good"});
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("Broken.json: Line 3"), std::string::npos) << report.errors[0];
    EXPECT_FALSE(std::filesystem::exists(out + "/config/Broken.mData"));
    EXPECT_FALSE(std::filesystem::exists(out + "/config/notes.mData"));

    std::ifstream in(out + "/config/Good.mData", std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Json::Value v = JsonUtil::getUndecodeStr(packed);
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v["levels"][0]["id"].asString(), "1");
    EXPECT_DOUBLE_EQ(v["levels"][0]["w"].asDouble(), 2.5);
}

TEST(DataPackTest, EveryShippedTableSourcePacks) {
    TempDir dir;
    const DataPack::Report report = DataPack::packDirectory(TAMBERLUNE_TABLE_SOURCES, dir.path());
    EXPECT_TRUE(report.ok()) << report.errors.front();
    EXPECT_EQ(report.packed.size(), 11u);  // ten tables of the scripts and the preload table
}

}  // namespace
}  // namespace lune::test
