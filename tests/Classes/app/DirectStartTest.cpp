// The game started through the root scene's hand-over with the shipped scripts, layouts and packed
// tables: every function the native code calls is there and answers with the kinds it expects;
// a broken table is reported by name with the common dialog; the title screen looks as it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

#include "Classes/app/DirectStart.h"
#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/battle/LevelData.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/audio/Audio.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "Classes/loader/LoaderManager.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/support/AppFixture.h"

namespace lune::test {
namespace {

class DirectStartTest : public AppFixture {
protected:
    // The base fixture goes first, then the search paths, then the hand-over, which has to be in
    // place before startGame() builds the root scene and its timer runs out.
    // ABrokenTableIsNamedInTheLogAndInTheCommonDialog calls this and TearDown() by hand to get a
    // new application for each case, so the pair must stay repeatable.
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        DirectStart::install();
    }
    // The loader entry is static and would outlive the fixture, so a later test that builds a root
    // scene would start the whole game; it is cleared before the application goes down.
    void TearDown() override {
        Manage::setLoaderEntry(nullptr);
        AppFixture::TearDown();
    }
    // The hand-over runs on the 6th frame (0.2 s).
    void startGame() {
        // Eight frames leave two spare after the hand-over. The host is fetched with false, which
        // does not create one, so a hand-over that started no scripts shows up as null. An ASSERT
        // in this helper leaves only the helper, and the test that called it carries on.
        buildRootScene();
        stepFrames(8);
        host = LuaManage::sharedHD(false);
        ASSERT_NE(host, nullptr);
    }
    // Takes the lookup name of a layer, not the name of its node: "ui_layer" is found, "UI_layer"
    // is not. An unknown name gives null, which is dereferenced here, so pass only names the layer
    // manager knows.
    std::size_t childrenOf(const char* layer) {
        return LayerManage::getInstance(true)->getLayerByName(layer)->children().size();
    }
    LuaManage* host = nullptr;
};

TEST_F(DirectStartTest, OpensTheTitleWithEveryTableLoadedAndItsMusic) {
    startGame();
    // Script errors and table failures are reported in the log and do not stop the start, so the
    // log is read as well as the screen. One child in ui_layer is the title; a failed table would
    // also put a dialog into UITOP_layer.
    EXPECT_FALSE(log.contains("LUA ERROR: "));  // no script error
    EXPECT_FALSE(log.contains("not loaded"));   // every table
    EXPECT_EQ(childrenOf("ui_layer"), 1u);
    EXPECT_EQ(childrenOf("UITOP_layer"), 0u);  // no dialog
    EXPECT_EQ(Audio::instance().currentMusic(), "sound/music/M_title.mp3");
}

// Every global function the native code calls, with its format; results must come back accepted.
TEST_F(DirectStartTest, EveryNativeCallAnswersWithItsResultKinds) {
    startGame();
    struct Call {
        const char* name;
        const char* format;
    };
    // Letters before "%:" are arguments and the one after it is the result, so "%s%:%o" takes a
    // string and gives back an object. Each format listed here needs a branch in the chain below;
    // a row with a new format and no branch leaves ok false and fails. respondEvent is listed
    // twice because native code calls it with and without a JSON argument.
    const std::vector<Call> calls = {
        {"parsemData", "%"}, {"initExcelDataByName", "%s"}, {"InitializeXmlList", "%x"}, {"openUI", "%j"},
        {"CreateUI_Loading", "%d%s"}, {"UILoading_setLoadStep", "%d"}, {"UILoading_setMaxLoadStep", "%d"},
        {"UILoading_setNowDownloadOne", "%d%b"}, {"UILoading_setShowText", "%s"}, {"cleanDataByReLogin", "%d"},
        {"Lua_Login", "%s%s"}, {"stopTipTime", "%d"}, {"addLoad", "%b"}, {"removeMe", "%b"},
        {"respondEvent", "%s"}, {"respondEvent", "%s%j"}, {"messageCenter", "%s%:%b"}, {"__G__TRACKBACK__", "%s"},
        {"CreateCommonDialog", "%j%o%s%s%d%s"}, {"getText", "%s%:%s"},
        {"HeroDataModel_creatRoleModelByID", "%s%:%o"}, {"HeroDataModel_getSourceRoleModelByID", "%s%:%o"},
        {"HeroDataModel_setRoleDataByJson", "%o%s%d"}, {"HeroDataModel_useSuming", "%o%d"},
        {"MonsterModel_creatBeadModelByID", "%s%:%o"}, {"MonsterModel_getBeadResNameByID", "%s%:%s"},
        {"MonsterModel_getBeadResColorByID", "%s%:%s"}, {"SkillDataModel_creatSkillData", "%s%:%o"},
        {"SkillDataModel_initSkillData", "%o%s"}, {"LevelDataModel_getLevelData", "%s%:%o"},
        {"PropDataModel_getSourcePropModelByID", "%s%:%o"}, {"PlayerModel_getPlayerByID", "%s%:%o"},
        {"AurinDataModel_initAurinData", "%o"}, {"AurinDataModel_getAurinInFight", "%o%:%o"},
        {"RoleResouseModel_getRoleResInfoByKey", "%s%s%:%s"}, {"ColorConfigModel_getEffColor", "%s%:%s"},
        {"setFightGridInfo", "%d"}, {"setFightGridOffY", "%d"}, {"setFightGridByLevel", "%d"},
        {"removeUIByName", "%s"}, {"removeAllLuaSprite", "%"}, {"fightOverFun", "%d"}, {"showAllSpEff", "%o%o%:%f"},
        {"showActiveSkillEff", "%o%o%f%:%f"}, {"showBishaEff", "%d%:%f"},
        {"createdItemViewStatic", "%o%d%d%d%d%d%b%:%o"}, {"getGongnengIsOpen", "%s%:%b"},
        {"getOpenModelPro", "%s%s%:%s"}, {"CreateUI_Set", "%d%d%s"}, {"AudioEngine_playEffect", "%s"},
        {"AudioEngine_playMusic", "%s%b"}, {"GuideDataModel_checkGuide", "%d"},
        {"GuideDataModel_checkConditionGuide", "%d%s"}, {"GuideDataModel_nextGuide", "%d"},
        {"GuideDataModel_getNowGuideData", "%:%o"}, {"GuideDataModel_getNormalGuideData", "%:%o"},
        {"GuideDataModel_getNowFightID", "%:%s"}, {"GuideDataModel_getNowFightIDIndex", "%s%:%d"},
        {"GuideDataModel_getNowFightColor", "%:%d"}, {"GuideDataModel_getBeadInitIDArr", "%:%t"},
        {"GuideDataModel_getBeadInitLevelArr", "%:%t"}, {"guideOverEvent", "%o%o"}, {"removeAllLuaUi", "%"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(std::string(c.name) + " " + c.format);
        const std::string f = c.format;
        // Cleared for each call, so that the two log checks at the end of the loop blame the row
        // named by SCOPED_TRACE and not an earlier one.
        log.clear();
        Object* o = nullptr;
        const char* s = nullptr;
        bool b = false;
        // The start values cannot pass for answers: a duration has to be above 0 and an index has
        // to differ from -99, so a call that reports success without writing its result still
        // fails.
        float fl = -1;
        int d = -99;
        Json::Value t;
        bool ok = false;
        // The arguments travel as C varargs, which carry no types, so each format needs its own
        // call with exactly matching arguments. That is why this is a chain of literal calls and
        // not a loop over values. Where one format serves functions that need different data, the
        // branch tests the name as well.
        if (f == "%") ok = host->cppCallLuaFun(c.name, "%");
        else if (f == "%s") ok = host->cppCallLuaFun(c.name, "%s", std::string(c.name) == "initExcelDataByName" ? "HeroDataModel" : "sound/effect/S_click_1.mp3");
        else if (f == "%x") ok = host->cppCallLuaFun(c.name, "%x", "parsing");
        else if (f == "%j") ok = host->cppCallLuaFun(c.name, "%j", R"({"uiType":"ui_layer","uiName":"UI_Main"})");
        else if (f == "%d%s") ok = host->cppCallLuaFun(c.name, "%d%s", 0, "UI_layer");
        else if (f == "%d") ok = host->cppCallLuaFun(c.name, "%d", std::string(c.name) == "GuideDataModel_nextGuide" ? 0 : -1);
        else if (f == "%d%b") ok = host->cppCallLuaFun(c.name, "%d%b", 1024, 0);
        else if (f == "%s%s") ok = host->cppCallLuaFun(c.name, "%s%s", "", "");
        else if (f == "%b") ok = host->cppCallLuaFun(c.name, "%b", 1);
        else if (f == "%s%j") ok = host->cppCallLuaFun(c.name, "%s%j", "changeTeam", R"({"a":1})");
        else if (f == "%s%:%b" && std::string(c.name) == "getGongnengIsOpen") ok = host->cppCallLuaFun(c.name, f.c_str(), "spskill", &b) && b;
        else if (f == "%s%:%b") ok = host->cppCallLuaFun(c.name, "%s%:%b", R"([{"type":"user","act":"info","data":{}}])", &b) && b;
        else if (f == "%j%o%s%s%d%s") ok = host->cppCallLuaFun(c.name, f.c_str(), R"({"data":{"title":"T","info":"I","middleEventName":"tryLinkAgain"}})", nullptr, "alert_ok", "alert_cannel", 0, "UITOP_layer");
        else if (f == "%s%:%s") {
            // getText gets a text key, the other functions of this format a monster id. Only null
            // is refused here; an empty string would pass, and AnswersComeFromTheTables checks
            // real values.
            ok = host->cppCallLuaFun(c.name, f.c_str(), std::string(c.name) == "getText" ? "btnText_sure" : "guaiwu_30001", &s) && s != nullptr;
        } else if (f == "%s%:%o") {
            const std::string n = c.name;
            // Picks an id from the table that the function's name points to, with the player id as
            // the last resort: LevelDataModel_getLevelData contains "Level" and gets 101010101,
            // while PlayerModel_getPlayerByID matches none of the words and gets player_90001. The
            // object itself is not checked, only that the call was accepted.
            const char* id = n.find("Hero") != std::string::npos ? "yingxiong_20001"
                           : n.find("Monster") != std::string::npos ? "guaiwu_30001"
                           : n.find("Skill") != std::string::npos ? "skill_1201"
                           : n.find("Level") != std::string::npos ? "101010101"
                           : n.find("Prop") != std::string::npos ? "item_50001" : "player_90001";
            ok = host->cppCallLuaFun(c.name, f.c_str(), id, &o);
        } else if (f == "%o%s%d") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, R"({"level":3})", 1);
        else if (f == "%o%d") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, 1);
        else if (f == "%o%s") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, R"({"level":2})");
        else if (f == "%o") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr);
        else if (f == "%o%:%o") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, &o);
        else if (f == "%s%s%:%s" && std::string(c.name) == "getOpenModelPro") ok = host->cppCallLuaFun(c.name, f.c_str(), "speed3", "warning", &s) && s && *s;
        else if (f == "%s%s%:%s") ok = host->cppCallLuaFun(c.name, f.c_str(), "mage", "res_type", &s) && s && std::string(s) == "2";
        else if (f == "%o%o%:%f") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, nullptr, &fl) && fl > 0;
        else if (f == "%o%o%f%:%f") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, nullptr, 1.0, &fl) && fl > 0;
        else if (f == "%d%:%f") ok = host->cppCallLuaFun(c.name, f.c_str(), 3, &fl) && fl > 0;
        else if (f == "%o%d%d%d%d%d%b%:%o") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, 1, 0, 0, 0, 0, 0, &o);
        else if (f == "%d%d%s") ok = host->cppCallLuaFun(c.name, f.c_str(), 2, 0, "ALERT_layer");
        else if (f == "%s%b") ok = host->cppCallLuaFun(c.name, f.c_str(), "sound/music/M_bg_1.mp3", 1);
        else if (f == "%:%o") ok = host->cppCallLuaFun(c.name, f.c_str(), &o);
        else if (f == "%:%s") ok = host->cppCallLuaFun(c.name, f.c_str(), &s) && s != nullptr;
        else if (f == "%s%:%d") ok = host->cppCallLuaFun(c.name, f.c_str(), "yingxiong_20001", &d) && d != -99;
        else if (f == "%:%d") ok = host->cppCallLuaFun(c.name, f.c_str(), &d) && d != -99;
        else if (f == "%:%t") ok = host->cppCallLuaFun(c.name, f.c_str(), &t) && (t.isNull() || t.isArray());
        else if (f == "%o%o") ok = host->cppCallLuaFun(c.name, f.c_str(), nullptr, nullptr);
        EXPECT_TRUE(ok);
        // The return value alone does not say why a call failed. These two lines separate a
        // function that is missing from the scripts from one that answered with the wrong kind.
        EXPECT_FALSE(log.contains("does not represent a Lua function"));
        EXPECT_FALSE(log.contains("[LUA ERROR] return value"));
    }
}

TEST_F(DirectStartTest, AnswersComeFromTheTables) {
    startGame();
    const char* s = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("MonsterModel_getBeadResNameByID", "%s%:%s", "guaiwu_30014", &s));
    EXPECT_STREQ(s, "firedragon");
    ASSERT_TRUE(host->cppCallLuaFun("getText", "%s%:%s", "result_win", &s));
    EXPECT_STREQ(s, "Victory!");
    // A key without a text comes back as the key itself, so a missing translation shows on the
    // screen as its name and not as an empty label.
    ASSERT_TRUE(host->cppCallLuaFun("getText", "%s%:%s", "no_such_key", &s));
    EXPECT_STREQ(s, "no_such_key");
    Object* o = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("LevelDataModel_getLevelData", "%s%:%o", "101010103", &o));
    auto* level = dynamic_cast<LevelData*>(o);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getLevelType(), 3);  // the timed level
    Object* again = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("LevelDataModel_getLevelData", "%s%:%o", "101010103", &again));
    EXPECT_EQ(again, o);  // one object per level: the battle manager keeps plain pointers
    // An unknown id is still a successful call whose answer is null. The variable holds the level
    // from the call above, so the null proves that the result was written and not just left alone.
    ASSERT_TRUE(host->cppCallLuaFun("LevelDataModel_getLevelData", "%s%:%o", "nope", &o));
    EXPECT_EQ(o, nullptr);
    EXPECT_TRUE(log.contains("[LUA ERROR] LevelDataModel: no level with the id nope"));
}

// The typed front end and the format text ask the shipped scripts the same questions and get the
// same answers.
TEST_F(DirectStartTest, TypedCallsAnswerAsTheFormatCalls) {
    startGame();
    const char* s = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("MonsterModel_getBeadResNameByID", "%s%:%s", "guaiwu_30014", &s));
    const std::string byFormat = s;
    EXPECT_EQ(host->callScriptFor<std::string>("MonsterModel_getBeadResNameByID", std::string("guaiwu_30014")), byFormat);
    EXPECT_EQ(host->callScriptFor<std::string>("getText", "result_win"), "Victory!");

    bool open = false;
    ASSERT_TRUE(host->cppCallLuaFun("getGongnengIsOpen", "%s%:%b", "spskill", &open));
    EXPECT_EQ(host->callScriptFor<bool>("getGongnengIsOpen", "spskill"), open);

    int index = -99;
    ASSERT_TRUE(host->cppCallLuaFun("GuideDataModel_getNowFightIDIndex", "%s%:%d", "yingxiong_20001", &index));
    EXPECT_EQ(host->callScriptFor<int>("GuideDataModel_getNowFightIDIndex", "yingxiong_20001"), index);

    float special = -1;
    ASSERT_TRUE(host->cppCallLuaFun("showBishaEff", "%d%:%f", 3, &special));
    EXPECT_GT(special, 0.0f);
    EXPECT_EQ(host->callScriptFor<float>("showBishaEff", 3), special);

    Json::Value ids;
    ASSERT_TRUE(host->cppCallLuaFun("GuideDataModel_getBeadInitIDArr", "%:%t", &ids));
    EXPECT_EQ(host->callScriptFor<Json::Value>("GuideDataModel_getBeadInitIDArr"), ids);

    Object* level = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("LevelDataModel_getLevelData", "%s%:%o", "101010103", &level));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(host->callScriptFor<Object*>("LevelDataModel_getLevelData", "101010103"), level);

    // A JSON value goes as the table its text made.
    Json::Value title(Json::objectValue);
    title["uiType"] = "ui_layer";
    title["uiName"] = "UI_Main";
    EXPECT_TRUE(host->callScript("openUI", title));
    EXPECT_FALSE(log.contains("[LUA ERROR]"));
}

TEST_F(DirectStartTest, HeroesAndMonstersCarryTheirTableValues) {
    startGame();
    Object* o = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("HeroDataModel_creatRoleModelByID", "%s%:%o", "yingxiong_20009", &o));
    auto* hero = dynamic_cast<RoleModel*>(o);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->getRoleName(), "mage");
    EXPECT_EQ(hero->getZhiye(), 5);
    EXPECT_EQ(hero->getBeadColor(), 1);
    EXPECT_EQ(hero->getAttack(), 72);
    // Level 5 is four steps above the first, so attack becomes 72 + 5.8 x 4 = 95.2, and the
    // fraction is dropped. The same object is changed in place and read again through the pointer
    // from the first call.
    ASSERT_TRUE(host->cppCallLuaFun("HeroDataModel_setRoleDataByJson", "%o%s%d", hero, R"({"level":5})", 1));
    EXPECT_EQ(hero->getMyLevel(), 5);
    EXPECT_EQ(hero->getAttack(), 95);  // 72 + 5.8 x 4, whole

    struct Case {
        const char* id;
        const char* role;
        int size;
        int height;
        bool shield;
        bool weakPoint;
    };
    // The rows cover the shapes and extras a monster can have: 1 by 1, two high, and 2 by 2, with
    // the shield and the weak point each alone, both together and neither. The wolf is the plain
    // case and the firedragon has everything.
    const Case cases[] = {
        {"guaiwu_30001", "wolf", 1, 1, false, false},      {"guaiwu_30004", "scorpion", 1, 1, false, true},
        {"guaiwu_30005", "skeleton", 1, 1, true, false},   {"guaiwu_30011", "ogre", 1, 2, true, false},
        {"guaiwu_30014", "firedragon", 2, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set back to null for each row, so that a call that writes nothing cannot pass with the
        // monster of the row before.
        o = nullptr;
        ASSERT_TRUE(host->cppCallLuaFun("MonsterModel_creatBeadModelByID", "%s%:%o", c.id, &o));
        auto* m = dynamic_cast<BeadModel*>(o);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getRoleName(), c.role);
        EXPECT_EQ(m->getBeadType(), 4);
        EXPECT_EQ(m->getBeadSize(), c.size);
        EXPECT_EQ(m->getBeadHeight(), c.height);
        // The tables hold a colour number here and the row only says whether there is one, so any
        // value above 0 counts as present. Recolouring a shield does not break the test; removing
        // it does.
        EXPECT_EQ(m->getNowShildColor() > 0, c.shield);
        EXPECT_EQ(m->getWeakPoint() > 0, c.weakPoint);
    }
}

// After the login the signed-in player holds the first squad of the table, which the battle reads.
TEST_F(DirectStartTest, ThePlayerHoldsTheStartingSquad) {
    startGame();
    PlayerModel* player = PlayerControl::getInstance()->getPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->getHuobanInfo(), nullptr);
    std::vector<std::string> roles;
    PlayerModel::forEachRole(player->getHuobanInfo(), [&](int, RoleModel* r) { roles.push_back(r->getRoleName()); });
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (std::vector<std::string>{"bowman", "pikeman", "spearman", "swordsman", "whitemage", "wose"}));
    EXPECT_EQ(player->getMaxHealth(), 330 + 340 + 350 + 420 + 260 + 240);
    ASSERT_NE(player->getAurinList(), nullptr);
    EXPECT_EQ(player->getAurinList()->count(), 1);
    // The battle reads them under "allAurinList".
    ASSERT_NE(player->getArrayValueDic("allAurinList"), nullptr);
    EXPECT_EQ(player->getArrayValueDic("allAurinList")->count(), 1);
}

TEST_F(DirectStartTest, ThePreloadTableHoldsTheBattleSheetsAndNamesTheLineEffects) {
    startGame();
    // These frames are in the cache though no battle has been opened, which shows that the preload
    // table was worked through during the start. The last check of the test is the counterpart: a
    // sheet marked for later must not be loaded yet.
    EXPECT_NE(SpriteFrameCache::instance().spriteFrameByName("fight_blood_3_1.png"), nullptr);
    EXPECT_NE(SpriteFrameCache::instance().spriteFrameByName("pre_hong.png"), nullptr);
    EXPECT_EQ(LoaderManager::getEffResName("lianjiexian_hong"), "ui/common/package/battel_line0");
    EXPECT_EQ(LoaderManager::getEffResName("lianjiefangshi_fen"), "ui/common/package/battel_line1");
    // Marked to load on demand: named nowhere yet.
    EXPECT_EQ(SpriteFrameCache::instance().spriteFrameByName("begin_wing.png"), nullptr);
}

// A downloaded copy in the writable directory is read before the packaged one; each kind of damage
// is named with the table and the reason, in the log and in the dialog over the title.
TEST_F(DirectStartTest, ABrokenTableIsNamedInTheLogAndInTheCommonDialog) {
    struct Case {
        const char* content;
        bool pack;
        const char* reason;
    };
    // One row for each stage that can fail: unpacking, parsing, and the check for the expected
    // member. The second text is 16 characters long and breaks off inside the array, so the parser
    // stops at column 17, just past its end. The last row is valid JSON but an array at the top,
    // which is reported like a missing member.
    const Case cases[] = {
        {"not a packed table", false, "the file is missing or cannot be decoded"},
        {"{\"levels\": [1, 2", true, "line 1, column 17"},
        {"{\"waves\": []}", true, "the member \"levels\" is missing"},
        {"[1, 2]", true, "the member \"levels\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The tables are read once, at the hand-over, so each row needs a new application. The
        // framework has already run SetUp() for the first row and will run TearDown() for the
        // last, which is why the pair is called in this order.
        TearDown();
        SetUp();
        // The damaged table has to be in place before startGame(), and after SetUp(), which
        // prepares the application the file is meant for. The directory is made first because the
        // file goes one level below the writable root.
        FileUtils::instance().createDirectory(writable() + "config");
        // The first row is written as it stands, to fail at unpacking. The others are packed
        // properly, so that unpacking works and the damage is met in the step after it.
        const std::string bytes = c.pack ? JsonUtil::encryptWithZipAndBase32(c.content) : std::string(c.content);
        ASSERT_TRUE(FileUtils::instance().writeFile(writable() + "config/LevelDataModel.mData", bytes));
        startGame();
        EXPECT_TRUE(log.contains(std::string("[LUA ERROR] data table LevelDataModel (config/LevelDataModel.mData) not loaded: ") + c.reason));
        // A broken table must not keep the game from opening: the title is up and the dialog lies
        // in the layer above it.
        EXPECT_EQ(childrenOf("ui_layer"), 1u);  // the title is still there
        ASSERT_EQ(childrenOf("UITOP_layer"), 1u);
        // The cast gives null both when no widget has this name and when it is not a label, so the
        // one ASSERT below covers both.
        auto* info = dynamic_cast<UILabel*>(
            findWidget(LayerManage::getInstance(true)->getLayerByName("UITOP_layer"), "Label_info"));
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->text().find("LevelDataModel"), std::string::npos) << info->text();
        EXPECT_NE(info->text().find(c.reason), std::string::npos) << info->text();
    }
}

TEST_F(DirectStartTest, AScriptErrorIsLoggedWithItsWholeTraceback) {
    startGame();
    lua_State* L = host->state();
    // Exports a function under a global name, as the shipped scripts do, so that native code can
    // call it. The error is raised one call deeper, and inner() is called as a statement and not
    // returned: a tail call would drop the calling frame, and the traceback would lose the name
    // looked for below.
    ASSERT_EQ(luaL_dostring(L, R"(
        local base = require("luaScript/core/base")
        local function inner() error("boom") end
        base.export("ContentTestFails", function() inner() end)
    )"), 0);
    log.clear();
    // The error stays inside the call: it comes back as false and the test goes on, so the log is
    // the only place where the cause can be read.
    EXPECT_FALSE(host->cppCallLuaFun("ContentTestFails", "%"));
    EXPECT_TRUE(log.contains("LUA ERROR: stack traceback:"));
    EXPECT_TRUE(log.contains("in function 'inner'"));
}

TEST_F(DirectStartTest, TitleScreenPicture) {
    startGame();
    stepFrames(2);
    // Drawn from the root scene, so every layer is in the picture, at the 640 x 960 design size
    // and over opaque black. Another size would not match the stored picture.
    const Image frame = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
    EXPECT_TRUE(matchesGolden("title_screen", frame));
}

// A player's walk: title, main menu, map, squad, settings, dialog and result, each from its layout
// without a script error (the pictures go to /tmp/lune-render for looking at).
TEST_F(DirectStartTest, EveryScreenOpensFromItsLayout) {
    startGame();
    lua_State* L = host->state();
    // All steps run in one script state and build on each other. Settings and dialog are opened
    // without closeAll() and so lie over the screen before them, while the others clear the way
    // first. The language step comes last because the switch stays in force and would turn the
    // texts of later steps German.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"main", "local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_Main')"},
        {"levelmap", "local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap')"},
        {"squad", "local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_Squad')"},
        {"settings", "local ui = require('luaScript/core/ui'); ui.show('UI_Set')"},
        {"dialog", "require('luaScript/ui/dialogs').show('Notice', 'A message for the player.')"},
        {"result", "local ui = require('luaScript/core/ui'); ui.closeAll(); "
                   "ui.show('UI_FightResult', {won = true, stars = 2, score = 4200, money = 35, level = '101010101'})"},
        {"language", "require('luaScript/core/texts').setLanguage('de'); local ui = require('luaScript/core/ui'); "
                     "ui.closeAll(); ui.show('UI_Main')"},
    };
    for (const auto& [name, code] : steps) {
        SCOPED_TRACE(name);
        // Cleared before each step, so that an error is charged to the screen that caused it.
        log.clear();
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        stepFrames(2);
        // The message after << is evaluated only when the check fails. The log then holds at least
        // the error line, so front() has something to return; on success the log may be empty.
        EXPECT_FALSE(log.contains("[LUA ERROR]")) << log.lines().front();
        std::filesystem::create_directories("/tmp/lune-render");
        drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255)).savePng("/tmp/lune-render/content_" + name + ".png");
    }
    const char* s = nullptr;
    // Reads a text through the native route after the last step, which shows that the language set
    // inside the scripts also holds for calls from native code.
    ASSERT_TRUE(host->cppCallLuaFun("getText", "%s%:%s", "menu_adventure", &s));
    EXPECT_STREQ(s, "Abenteuer");
}

// "Fight!" on the map hands the level to the battle manager as a server answer. With a battle
// layer in the build the menus make way for it; without one the player is told so and gets the
// map back.
TEST_F(DirectStartTest, StartingALevelPutsTheBattleUpOrSaysWhyNot) {
    startGame();
    // The Lua assert turns a refused start into a script error, so luaL_dostring gives a value
    // other than 0 and the test stops here with the message. The map is opened first because the
    // later checks look at whether it made way or came back.
    ASSERT_EQ(luaL_dostring(host->state(), R"(
        local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap')
        assert(require('luaScript/data/fight').start('101010106'))
    )"), 0) << lua_tostring(host->state(), -1);
    FightManage* fm = FightManage::getInstance();
    // Starting the level fills the battle manager at once, before a frame has run, so its state is
    // read here without waiting. The level object is looked up with the same 1 that the enter type
    // holds.
    EXPECT_EQ(fm->getEnterType(), 1);
    ASSERT_NE(fm->getFightLevelData(1), nullptr);
    EXPECT_EQ(fm->getFightLevelData(1)->getLevelId(), "101010106");
    EXPECT_EQ(Fight_creatBead::getMaxWave(), 3);  // the three-wave boss level
    // Waits for whichever comes first, the battle layer or the dialog, for at most 90 frames,
    // which is 3 seconds at 30 frames per second. If neither appears, the loop ends and the check
    // for the dialog fails, so the test cannot hang.
    for (int i = 0; i < 90 && childrenOf("UITOP_layer") == 0 && childrenOf("play_layer") == 0; ++i) stepFrames(1);
    EXPECT_FALSE(log.contains("LUA ERROR: "));  // no script error on the way
    // The two outcomes exclude each other: with a battle on screen neither the map nor a dialog
    // may be left, and the rest of the test, which is about the dialog, does not apply.
    if (childrenOf("play_layer") > 0) {
        EXPECT_EQ(childrenOf("ui_layer"), 0u);  // the map made way
        EXPECT_EQ(childrenOf("UITOP_layer"), 0u);
        return;
    }
    ASSERT_EQ(childrenOf("UITOP_layer"), 1u);
    auto* info = dynamic_cast<UILabel*>(findWidget(LayerManage::getInstance(true)->getLayerByName("UITOP_layer"), "Label_info"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "The battle cannot be shown in this build of the game.");
    auto* ok = dynamic_cast<UIButton*>(findWidget(LayerManage::getInstance(true)->getLayerByName("UITOP_layer"), "Button_look"));
    ASSERT_NE(ok, nullptr);
    // The dialog's button, pressed as a finger would.
    const Point at = ok->convertToWorldSpace(Point(ok->contentSize().width / 2, ok->contentSize().height / 2));
    TouchDispatcher::instance().touchBegan(at);
    TouchDispatcher::instance().touchEnded(at);
    stepFrames(1);
    EXPECT_EQ(childrenOf("UITOP_layer"), 0u);
    EXPECT_EQ(childrenOf("ui_layer"), 1u);  // the map again
}

TEST_F(DirectStartTest, RestartReadsTheContentAfresh) {
    startGame();
    LuaManage* first = host;
    lua_State* L = first->state();
    // A mark in the global table tells the two script states apart. Comparing host pointers would
    // prove nothing, since a new host could be given the address of the old one.
    ASSERT_EQ(luaL_dostring(L, "ContentTestMark = 1"), 0);
    DirectStart::restart();
    stepFrames(8);
    // Fetched again, because neither the member host nor the pointers taken before the restart may
    // be used after it. The wait before this line is the same eight frames as in startGame(),
    // since the new root scene counts down to its hand-over again.
    LuaManage* second = LuaManage::sharedHD(false);
    ASSERT_NE(second, nullptr);
    lua_getglobal(second->state(), "ContentTestMark");
    EXPECT_TRUE(lua_isnil(second->state(), -1));  // a new script state
    // Takes the value pushed by lua_getglobal off again, so the stack of the running host is left
    // as it was found.
    lua_pop(second->state(), 1);
    EXPECT_EQ(childrenOf("ui_layer"), 1u);
}

}  // namespace
}  // namespace lune::test

namespace lune::test {
namespace {

Rect boxOf(Node* n) {
    const Size s = n->contentSize();
    const Point a = n->convertToWorldSpace(Point(0, 0)), b = n->convertToWorldSpace(Point(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The squad screen: every hero row's "in squad" mark keeps off its stats, and a tap on a squad
// slot takes that hero out of the squad (not the last one).
TEST_F(DirectStartTest, TheSquadScreensMarksKeepOffTheStatsAndItsSlotsTakeAHeroOut) {
    startGame();
    lua_State* L = host->state();
    ASSERT_EQ(luaL_dostring(L, "local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_Squad')"), 0)
        << lua_tostring(L, -1);
    stepFrames(2);
    Node* layer = LayerManage::getInstance(true)->getLayerByName("ui_layer");
    ASSERT_NE(layer, nullptr);
    auto* list = dynamic_cast<UIListView*>(findWidget(layer, "List_heroes"));
    ASSERT_NE(list, nullptr);
    int marked = 0;
    for (UIWidget* item : list->items()) {
        auto* mark = dynamic_cast<UILabel*>(item->findWidgetByName("Label_mark"));
        auto* stats = dynamic_cast<UILabel*>(item->findWidgetByName("Label_stats"));
        auto* name = dynamic_cast<UILabel*>(item->findWidgetByName("Label_name"));
        ASSERT_TRUE(mark && stats && name);
        if (mark->text().empty()) continue;
        ++marked;
        const Rect m = boxOf(mark), s = boxOf(stats), n = boxOf(name);
        const Rect i = m.intersection(s), j = m.intersection(n);
        EXPECT_FALSE(i.size.width > 0 && i.size.height > 0) << "\"" << mark->text() << "\" over \"" << stats->text() << "\"";
        EXPECT_FALSE(j.size.width > 0 && j.size.height > 0) << "\"" << mark->text() << "\" over \"" << name->text() << "\"";
    }
    EXPECT_GT(marked, 0);

    auto squadSize = [&] {
        luaL_dostring(L, "return #require('luaScript/data/profile').squad");
        const int n = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return n;
    };
    const int before = squadSize();
    ASSERT_GT(before, 1);
    auto* slot = dynamic_cast<UILabel*>(findWidget(layer, "Label_slot_" + std::to_string(before)));
    ASSERT_NE(slot, nullptr);
    const std::string lastName = slot->text();
    UIWidget* head = findWidget(layer, "Head_1");
    ASSERT_NE(head, nullptr);
    const Point at = head->convertToWorldSpace(Point(head->contentSize().width / 2, head->contentSize().height / 2));
    TouchDispatcher::instance().touchBegan(at);
    TouchDispatcher::instance().touchEnded(at);
    stepFrames(1);
    EXPECT_EQ(squadSize(), before - 1);
    // The others move up one slot; the last slot is free.
    auto* moved = dynamic_cast<UILabel*>(findWidget(layer, "Label_slot_" + std::to_string(before - 1)));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->text(), lastName);
    EXPECT_NE(slot->text(), lastName);
    EXPECT_FALSE(log.contains("[LUA ERROR]"));
}

}  // namespace
}  // namespace lune::test

namespace lune::test {
namespace {

// A won battle's experience goes to every hero of the squad, which levels up by 100 × its level; the
// levels are saved, a save from before levels loads at level 1, and the battle's squad is built at
// the heroes' levels, as the squad screen shows them.
TEST_F(DirectStartTest, HeroesLevelUpWithTheirWinsAndFightAtTheirLevel) {
    startGame();
    lua_State* L = host->state();
    ASSERT_EQ(luaL_dostring(L, R"(
        local profile = require('luaScript/data/profile')
        -- A save written before heroes had levels.
        Store_setString('profile', '{"money":80,"exp":40,"cleared":{"101010101":2},"squad":["yingxiong_20001","yingxiong_20007"]}')
        profile.load({})
        assert(profile.money == 80 and profile.stars('101010101') == 2, 'the old save lost its progress')
        assert(profile.heroLevel('yingxiong_20001') == 1 and profile.heroLevel('yingxiong_20007') == 1)
        local cases = {  -- experience won, then the swordsman's level and experience toward the next
            { 60, 1, 60 }, { 40, 2, 0 }, { 199, 2, 199 }, { 1, 3, 0 }, { 600, 4, 300 },
        }
        for i, c in ipairs(cases) do
            profile.recordWin('101010102', 1, 0, c[1])
            local level, exp = profile.heroLevel('yingxiong_20001'), profile.heroExp['yingxiong_20001']
            assert(level == c[2] and exp == c[3], string.format('case %d: level %d exp %d', i, level, exp))
            assert(profile.heroLevel('yingxiong_20007') == c[2], 'the whole squad shares the experience')
        end
        assert(profile.heroLevel('yingxiong_20003') == 1, 'a hero out of the squad gets nothing')
        -- Read back from the save as the next launch does.
        profile.levels, profile.heroExp = {}, {}
        profile.load({})
        assert(profile.heroLevel('yingxiong_20001') == 4 and profile.heroExp['yingxiong_20001'] == 300)
        assert(profile.money == 80 and profile.stars('101010101') == 2)
        -- The top level stops the climb.
        profile.giveExp('yingxiong_20007', 10000000)
        assert(profile.heroLevel('yingxiong_20007') == 30 and profile.heroExp['yingxiong_20007'] == 0)
        profile.applySquad()
    )"), 0) << lua_tostring(L, -1);
    PlayerModel* player = PlayerControl::getInstance()->getPlayer();
    ASSERT_NE(player, nullptr);
    std::map<std::string, RoleModel*> roles;
    PlayerModel::forEachRole(player->getHuobanInfo(), [&](int, RoleModel* r) { roles[r->getRoleName()] = r; });
    ASSERT_EQ(roles.size(), 2u);
    // base + grow × (level − 1) of the hero table
    EXPECT_EQ(roles["swordsman"]->getMyLevel(), 4);
    EXPECT_EQ(roles["swordsman"]->getAttack(), 62 + 15);
    EXPECT_EQ(roles["swordsman"]->getMaxHealth(), static_cast<int>(330 + 26.4 * 3));
    EXPECT_EQ(roles["bowman"]->getMyLevel(), 30);
    EXPECT_EQ(roles["bowman"]->getAttack(), static_cast<int>(64 + 5.1 * 29));

    // The squad screen shows each hero at its level, the second time it opens too.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(luaL_dostring(L, "local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_Squad')"), 0)
            << lua_tostring(L, -1);
        stepFrames(2);
        auto* list = dynamic_cast<UIListView*>(findWidget(LayerManage::getInstance(true)->getLayerByName("ui_layer"), "List_heroes"));
        ASSERT_NE(list, nullptr);
        const char* level4 = nullptr;
        ASSERT_TRUE(host->cppCallLuaFun("getText", "%s%:%s", "squad_name_level", &level4));
        std::string swordsman;
        for (UIWidget* item : list->items()) {
            auto* name = dynamic_cast<UILabel*>(item->findWidgetByName("Label_name"));
            auto* stats = dynamic_cast<UILabel*>(item->findWidgetByName("Label_stats"));
            auto* mark = dynamic_cast<UILabel*>(item->findWidgetByName("Label_mark"));
            ASSERT_TRUE(name && stats && mark);
            if (stats->text().find(std::to_string(62 + 15)) != std::string::npos) swordsman = name->text();
            // The level keeps off the "in squad" mark.
            const Rect over = boxOf(mark).intersection(boxOf(name));
            if (!mark->text().empty()) {
                EXPECT_FALSE(over.size.width > 0 && over.size.height > 0) << "\"" << mark->text() << "\" over \"" << name->text() << "\"";
            }
        }
        EXPECT_NE(swordsman.find('4'), std::string::npos) << "the swordsman's line: \"" << swordsman << "\"";
    }
    EXPECT_FALSE(log.contains("[LUA ERROR]"));
}

}  // namespace
}  // namespace lune::test

namespace lune::test {
namespace {

// Gold buys levels on the squad screen: the hero table's price (50 gold x the level) is taken, the
// hero fights one level higher, the progress is saved; without the gold or at the top level nothing
// changes. Through the shipped screen's train button, on the screen opened twice.
TEST_F(DirectStartTest, TheSquadScreenTrainsAHeroForGold) {
    startGame();
    lua_State* L = host->state();
    auto run = [&](const char* code) {
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    };
    auto number = [&](const char* expr) {
        luaL_dostring(L, (std::string("return ") + expr).c_str());
        const int n = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return n;
    };
    run(R"(
        local profile = require('luaScript/data/profile')
        Store_setString('profile', '{"money":180,"exp":0,"cleared":{},"squad":["yingxiong_20001","yingxiong_20007"],"levels":{"yingxiong_20001":2},"heroExp":{"yingxiong_20001":150}}')
        profile.load({})
        profile.applySquad()
    )");
    // Price by level, from the table; none at the top level.
    EXPECT_EQ(number("require('luaScript/data/profile').trainPrice('yingxiong_20001')"), 100);
    EXPECT_EQ(number("require('luaScript/data/profile').trainPrice('yingxiong_20007')"), 50);
    EXPECT_EQ(number("require('luaScript/data/profile').trainPrice('yingxiong_20003') == nil and 1 or 0"), 0);

    auto tapTrain = [&](const std::string& swordsmanLine) {
        Node* layer = LayerManage::getInstance(true)->getLayerByName("ui_layer");
        auto* list = dynamic_cast<UIListView*>(findWidget(layer, "List_heroes"));
        ASSERT_NE(list, nullptr);
        UIWidget* row = nullptr;
        for (UIWidget* item : list->items()) {
            auto* name = dynamic_cast<UILabel*>(item->findWidgetByName("Label_name"));
            if (name && name->text() == swordsmanLine) row = item;
        }
        ASSERT_NE(row, nullptr) << "no row \"" << swordsmanLine << "\"";
        auto* button = dynamic_cast<UIButton*>(row->findWidgetByName("Button_train"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        list->jumpToTop();  // the swordsman's row is the first
        const Point at = button->convertToWorldSpace(Point(button->contentSize().width / 2, button->contentSize().height / 2));
        TouchDispatcher::instance().touchBegan(at);
        TouchDispatcher::instance().touchEnded(at);
        stepFrames(1);
    };
    const char* lv = nullptr;
    ASSERT_TRUE(host->cppCallLuaFun("getText", "%s%:%s", "hero_swordsman", &lv));
    const std::string swordsman = lv;
    auto line = [&](int level) {
        const char* f = nullptr;
        host->cppCallLuaFun("getText", "%s%:%s", "squad_name_level", &f);
        std::string s = f;
        s.replace(s.find("{1}"), 3, swordsman);
        s.replace(s.find("{2}"), 3, std::to_string(level));
        return s;
    };
    auto money = [&] {
        auto* label = dynamic_cast<UILabel*>(findWidget(LayerManage::getInstance(true)->getLayerByName("ui_layer"), "Label_money"));
        return label ? label->text() : std::string("(no money label)");
    };

    struct Step {
        int levelBefore, moneyAfter, levelAfter;
    };
    // 180 gold: level 2 to 3 for 100, then 80 left is short of the 150 that level 3 to 4 costs.
    const Step steps[] = {{2, 80, 3}, {3, 80, 3}};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        run("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_Squad')");
        stepFrames(2);
        tapTrain(line(steps[pass].levelBefore));
        stepFrames(30);  // the press and the toast settle before the picture
        EXPECT_EQ(number("require('luaScript/data/profile').money"), steps[pass].moneyAfter);
        EXPECT_EQ(number("require('luaScript/data/profile').heroLevel('yingxiong_20001')"), steps[pass].levelAfter);
        EXPECT_NE(money().find(std::to_string(steps[pass].moneyAfter)), std::string::npos) << money();
        // The row shows the new level at once; the squad in the battle's player model has it too.
        bool shown = false;
        for (UIWidget* item : dynamic_cast<UIListView*>(findWidget(LayerManage::getInstance(true)->getLayerByName("ui_layer"), "List_heroes"))->items()) {
            auto* name = dynamic_cast<UILabel*>(item->findWidgetByName("Label_name"));
            shown = shown || (name && name->text() == line(steps[pass].levelAfter));
        }
        EXPECT_TRUE(shown);
        std::map<std::string, RoleModel*> roles;
        PlayerModel::forEachRole(PlayerControl::getInstance()->getPlayer()->getHuobanInfo(), [&](int, RoleModel* r) { roles[r->getRoleName()] = r; });
        ASSERT_EQ(roles.count("swordsman"), 1u);
        EXPECT_EQ(roles["swordsman"]->getMyLevel(), steps[pass].levelAfter);
        EXPECT_EQ(roles["swordsman"]->getAttack(), static_cast<int>(62 + 5.0 * (steps[pass].levelAfter - 1)));
        std::filesystem::create_directories("/tmp/lune-render");
        drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255))
            .savePng("/tmp/lune-render/squad_training_" + std::to_string(pass) + ".png");
    }
    // Saved: the next launch reads the level, the gold left and the experience kept toward the next.
    run(R"(
        local profile = require('luaScript/data/profile')
        profile.levels, profile.money = {}, 0
        profile.load({})
        assert(profile.heroLevel('yingxiong_20001') == 3, 'level ' .. profile.heroLevel('yingxiong_20001'))
        assert(profile.money == 80 and profile.heroExp['yingxiong_20001'] == 150)
        -- Kept experience that reaches the next level counts at once; the top level sells nothing.
        profile.money = 1000
        profile.heroExp['yingxiong_20001'] = 450
        assert(profile.train('yingxiong_20001') and profile.heroLevel('yingxiong_20001') == 5)
        assert(profile.money == 850 and profile.heroExp['yingxiong_20001'] == 50)
        profile.levels['yingxiong_20007'] = 30
        local ok, why = profile.train('yingxiong_20007')
        assert(not ok and why == 'max' and profile.money == 850)
    )");
    EXPECT_FALSE(log.contains("[LUA ERROR]"));
}

}  // namespace
}  // namespace lune::test
