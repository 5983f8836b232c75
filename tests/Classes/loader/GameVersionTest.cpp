/*
 * Checks how a resource name is turned into its versioned form. The lookups are given a version
 * outright or take it from a map set beforehand, one for current names and one for old names.
 * Table names are mapped whenever a version is known, while script names also depend on useDownLua
 * or the force argument. The maps and the flag are shared by the whole program, so the fixture
 * puts them back after each test.
 */
#include <gtest/gtest.h>

#include "Classes/app/GameConfig.h"
#include "Classes/loader/GameVersion.h"

namespace {

class GameVersionTest : public ::testing::Test {
protected:
    void TearDown() override {
        GameVersion::setResMap(Json::Value(Json::objectValue));
        GameVersion::setOldResMap({});
        resetGameConfig();
    }
};

// The version replaces the text from the last slash to the first dot after it: "a/config/b.c.d"
// with "v" keeps ".c.d", and "config/list" has no extension to keep. The script case passes
// forceLua as false, so it needs useDownLua to be on when the test starts.
TEST_F(GameVersionTest, MappingReplacesTheBaseName) {
    struct Case {
        const char* name;
        const char* version;
        bool forceLua;
        const char* expected;
    } cases[] = {
        {"config/resouse.mData", "e3b0", false, "config/e3b0.mData"},
        {"luaScript/controller.lua", "e3b0", false, "luaScript/e3b0.lua"},
        {"ui/commonDialog/commonDialog.png", "e3b0", true, "ui/commonDialog/commonDialog.png"},
        {"config/list", "abc", false, "config/abc"},
        {"a/config/b.c.d", "v", false, "a/config/v.c.d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameVersion::getResNameByName(c.name, c.version, c.forceLua), c.expected) << c.name;
    }
}

TEST_F(GameVersionTest, ScriptsFollowUseDownLua) {
    useDownLua = false;
    EXPECT_EQ(GameVersion::getResNameByName("luaScript/a.lua", "v", false), "luaScript/a.lua");
    // The force argument maps a script even while the flag is off.
    EXPECT_EQ(GameVersion::getResNameByName("luaScript/a.lua", "v", true), "luaScript/v.lua");
    useDownLua = true;
    EXPECT_EQ(GameVersion::getResNameByName("luaScript/a.lua", "v", false), "luaScript/v.lua");
}

TEST_F(GameVersionTest, CurrentAndOldMaps) {
    Json::Value map;
    map["config/a.mData"] = "v1";
    map["config/empty.mData"] = "";
    map["ui/x.png"] = "v2";
    GameVersion::setResMap(map);
    // An empty version counts as no version, so a.mData is renamed but empty.mData keeps its name,
    // just like a name the map lacks. The picture stays as it is although the map has "v2" for it.
    EXPECT_EQ(GameVersion::getResNameByName("config/a.mData"), "config/v1.mData");
    EXPECT_EQ(GameVersion::getResNameByName("config/empty.mData"), "config/empty.mData");
    EXPECT_EQ(GameVersion::getResNameByName("config/none.mData"), "config/none.mData");
    EXPECT_EQ(GameVersion::getResNameByName("ui/x.png"), "ui/x.png");
    GameVersion::setOldResMap({{"config/a.mData", "old"}, {"config/b.mData", ""}});
    EXPECT_EQ(GameVersion::getOldResNameByName("config/a.mData"), "config/old.mData");
    EXPECT_EQ(GameVersion::getOldResNameByName("config/b.mData"), "config/b.mData");
    EXPECT_EQ(GameVersion::getOldResNameByName("config/c.mData"), "config/c.mData");
}

TEST_F(GameVersionTest, DownloadNames) {
    // Here the version is added to the base name after an underscore, before the extension if
    // there is one, instead of replacing it.
    EXPECT_EQ(GameVersion::getResDownNameByName("config/resouse.mData", "e3b0"), "config/resouse_e3b0.mData");
    EXPECT_EQ(GameVersion::getResDownNameByName("config/list", "e3b0"), "config/list_e3b0");
}

// The one-argument lookups map scripts only while useDownLua is set, and a script under a
// "config/" directory follows the script rule, not the table rule.
TEST_F(GameVersionTest, CurrentMapFollowsTheScriptRule) {
    Json::Value map;
    map["luaScript/controller.lua"] = "s1";
    map["luaScript/config/levels.lua"] = "s2";
    map["config/role.mData"] = 7;  // a version given as a number reads as its decimal text
    GameVersion::setResMap(map);
    GameVersion::setOldResMap({{"luaScript/controller.lua", "s0"}});
    struct Case {
        bool useDown;
        const char* name;
        const char* current;
        const char* old;
    } cases[] = {
        {true, "luaScript/controller.lua", "luaScript/s1.lua", "luaScript/s0.lua"},
        {false, "luaScript/controller.lua", "luaScript/controller.lua", "luaScript/controller.lua"},
        {true, "luaScript/config/levels.lua", "luaScript/config/s2.lua", "luaScript/config/levels.lua"},
        {false, "luaScript/config/levels.lua", "luaScript/config/levels.lua", "luaScript/config/levels.lua"},
        {false, "config/role.mData", "config/7.mData", "config/role.mData"},
    };
    // Each name goes through both maps under the same flag. levels.lua has no old version, so its
    // old name stays unchanged even with the flag on.
    for (const Case& c : cases) {
        useDownLua = c.useDown;
        EXPECT_EQ(GameVersion::getResNameByName(c.name), c.current) << c.name << " " << c.useDown;
        EXPECT_EQ(GameVersion::getOldResNameByName(c.name), c.old) << c.name << " " << c.useDown;
    }
}

}  // namespace
