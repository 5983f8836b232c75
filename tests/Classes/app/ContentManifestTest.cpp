// Every picture the shipped layouts name, and every role picture and animation the data tables name,
// is found through the game's search paths (packaged resources, generated art); every effect a skill
// of the tables names reaches the battle through the store it reads them from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <json/value.h>

#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/JsonText.h"
#include "tests/Classes/battle/ContentFixture.h"
#include "engine/resources/FileUtils.h"

namespace lune::test {
namespace {

// The parse result is not handed back, and a file that cannot be opened simply gives empty text. A
// caller that depends on the content therefore has to check the shape of the value it gets, as the
// layout test does with isObject() before it walks the document.
Json::Value readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value v;
    parseJsonText(text.str(), v);
    return v;
}

class ContentManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The search paths belong to a process-wide instance, so they are set before each test and
        // dropped again in TearDown; otherwise the next test in the same binary would look through
        // these directories too.
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
    }
    void TearDown() override { FileUtils::instance().reset(); }
    bool found(const std::string& name) { return !FileUtils::instance().fullPathForFilename(name).empty(); }
};

TEST_F(ContentManifestTest, EveryLayoutPictureIsFound) {
    std::set<std::string> pictures;
    // A std::function and not auto, because the lambda calls itself. It descends into every member
    // and array element instead of following known keys, so a picture is found however deeply its
    // widget is nested. Reading "file" from a const value that lacks it gives null, which
    // isString() turns down.
    std::function<void(const Json::Value&)> walk = [&](const Json::Value& v) {
        if (v.isObject()) {
            if (v["file"].isString()) pictures.insert(v["file"].asString());
            for (const std::string& key : v.getMemberNames()) walk(v[key]);
        } else if (v.isArray()) {
            for (const Json::Value& e : v) walk(e);
        }
    };
    int layouts = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources/ui")) {
        if (e.path().extension() != ".ExportJson") continue;
        const Json::Value doc = readJson(e.path());
        ASSERT_TRUE(doc.isObject()) << e.path();
        walk(doc["root"]);
        ++layouts;
    }
    // Without this a moved or empty ui directory would leave the picture set empty and the test
    // would pass having checked nothing.
    ASSERT_GT(layouts, 0);
    for (const std::string& p : pictures) EXPECT_TRUE(found(p)) << p;
}

TEST_F(ContentManifestTest, EveryRoleOfTheTablesHasItsPicturesAndAnimation) {
    const std::string tables = std::string(TAMBERLUNE_SOURCE_DIR) + "/data/tables/";
    const Json::Value roles = readJson(tables + "RoleResouseModel.json")["roles"];
    std::set<std::string> names;
    for (const char* table : {"HeroDataModel", "MonsterModel"}) {
        const Json::Value doc = readJson(tables + table + ".json");
        for (const Json::Value& row : doc[std::string(table) == "HeroDataModel" ? "heroes" : "monsters"])
            names.insert(row["role"].asString());
    }
    // Counts distinct roles, since rows that share a role fall together in the set. The floor
    // catches a renamed member such as "heroes", which would otherwise yield no rows and no
    // checks.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& role : names) {
        SCOPED_TRACE(role);
        ASSERT_TRUE(roles.isMember(role)) << "no role resource record";
        EXPECT_TRUE(found("head/" + role + ".png"));
        // A role with res_type "2" is drawn from a skeleton export; with another value it needs a
        // sprite sheet under role/.
        if (roles[role]["res_type"].asString() == "2") {
            EXPECT_TRUE(found("armature/" + role + ".ExportJson"));
        } else {
            EXPECT_TRUE(found("role/" + role + ".plist"));
        }
        for (const char* bullet : {"attack_bullet", "spattack_bullet"}) {
            // A role without this bullet has no such member, which reads as an empty string, so
            // only bullets that are named are looked up.
            const std::string b = roles[role][bullet].asString();
            if (!b.empty()) {
                EXPECT_TRUE(found("effect/" + b + ".plist")) << b;
            }
        }
    }
}

// The skills the shipped scripts make from the table: each effect name the table gives is a plain text
// of the skill (where the battle reads effect names), and its animation is found.
using ContentSkillEffects = ContentFixture;

TEST_F(ContentSkillEffects, EverySkillsEffectNamesReachTheBattle) {
    const Json::Value doc = readJson(std::string(TAMBERLUNE_SOURCE_DIR) + "/data/tables/SkillDataModel.json");
    const std::pair<const char*, const char*> fields[] = {{"casterEffect", "shifang_texiao"},
                                                          {"targetEffect", "beishifang_texiao"},
                                                          {"lastingEffect", "chixu_texiao"},
                                                          {"spaceEffect", "space_texiao"}};
    int named = 0;
    for (const Json::Value& row : doc["skills"]) {
        const std::string id = row["id"].asString();
        SCOPED_TRACE(id);
        lune::Object* made = nullptr;
        ASSERT_TRUE(LuaManage::sharedHD(true)->cppCallLuaFun("SkillDataModel_creatSkillData", "%s%:%o", id.c_str(), &made));
        auto* skill = dynamic_cast<SkillData*>(made);
        ASSERT_NE(skill, nullptr);
        for (const auto& [field, key] : fields) {
            const std::string want = row[field].asString();
            EXPECT_EQ(Fight_skill::effectName(skill, key), want) << key;
            if (want.empty()) continue;
            ++named;
            EXPECT_FALSE(FileUtils::instance().fullPathForFilename("effect/" + want + ".plist").empty()) << want;
        }
    }
    EXPECT_GT(named, 0) << "the table names effects";
}

}  // namespace
}  // namespace lune::test
