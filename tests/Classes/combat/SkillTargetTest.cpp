#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/Classes/combat/CombatFixture.h"

using lune::test::CombatFixture;
using lune::test::FakeBead;
using lune::test::LogCapture;
using Map = SkillData::TargetMap;

// Codes below 300 name a group, and "have" takes the whole of it. Colours, jobs and the tokens 21
// to 25 select within code 1: they mark it "havesome" and collect their tokens as text under 300,
// 301 and 302. So "7,11" becomes code 1 with "havesome" and the list "7,11" under 301.
TEST(SkillTargetText, GrammarAsATable) {
    struct Case {
        const char* text;
        Map expected;
    };
    const Case cases[] = {
        {"0", {{0, "have"}}},
        {"1", {{4, "have"}}},
        {"2", {{1, "havesome"}, {300, "2"}}},
        {"5", {{1, "havesome"}, {300, "5"}}},
        {"-3", {{1, "havesome"}, {300, "-3"}}},
        {"6", {{3, "have"}}},
        {"7,11", {{1, "havesome"}, {301, "7,11"}}},
        {"12", {{1, "have"}}},
        {"13", {{500, "have"}}},
        {"14", {{500, "have"}}},
        {"15", {{501, "have"}}},
        {"16,17,18,19,20", {}},
        {"21,25", {{1, "havesome"}, {302, "21,25"}}},
        {"1_2", {{1, "havesome"}, {303, "1_2"}}},
        // The later word at one code wins; the lists stay.
        {"12,3", {{1, "havesome"}, {300, "3"}}},
        {"3,12", {{1, "have"}, {300, "3"}}},
        {"0,1,6,13", {{0, "have"}, {3, "have"}, {4, "have"}, {500, "have"}}},
        // The full-width comma (GBK A3 AC) splits like ",".
        {"2\xA3\xAC" "8", {{1, "havesome"}, {300, "2"}, {301, "8"}}},
        {"3\xA3\xAC" "4,9", {{1, "havesome"}, {300, "3,4"}, {301, "9"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Fight_skill::getTargetMapByStr(c.text), c.expected) << c.text;
}

// A bad token is skipped and the rest of the text still counts. In "4,,abc" the 4 is kept, while
// the empty token and "abc" each leave one line in the log.
TEST(SkillTargetText, TokensWithoutANumberAreSkippedAndLogged) {
    struct Case {
        const char* text;
        Map expected;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"x", {}, {"skill target is error: x"}},
        {"12,", {{1, "have"}}, {"skill target is error: "}},
        {"", {}, {"skill target is error: "}},
        {"4,,abc", {{1, "havesome"}, {300, "4"}}, {"skill target is error: ", "skill target is error: abc"}},
        // atoi reads the leading number of a token.
        {" 6x", {{3, "have"}}, {}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, since the whole list of lines is compared and a line too
        // many fails as well.
        LogCapture log;
        EXPECT_EQ(Fight_skill::getTargetMapByStr(c.text), c.expected) << c.text;
        EXPECT_EQ(log.lines(), c.logged) << c.text;
    }
}

TEST(SkillTargetText, InitReplacesTheSkillsMap) {
    lune::Ref<SkillData> s(SkillData::create());
    Fight_skill::initSkillTargetByStr(s.get(), "12,3");
    Fight_skill::initSkillTargetByStr(s.get(), "1");
    // Nothing of the first text remains: the map is replaced, not merged.
    EXPECT_EQ(s->targetMap(), (Map{{4, "have"}}));
    s = nullptr;
    lune::AutoreleasePool::current().drain();
}

// A record holds code, colour, job, the number from the tokens 21 to 25, and camp. List tokens are
// shifted to plain numbers: colour 3 becomes 2, job 8 becomes 2 and 23 becomes 3. Code 4 is the
// opposing side, so text "1" asked for camp 1 gives camp 2. Codes 500 and 501 give no record.
TEST(BuffTargets, RecordsOfFiveIntsPerTarget) {
    struct Case {
        const char* text;
        int camp;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"0", 1, {0, 0, 0, 0, 1}},
        {"1", 1, {4, 0, 0, 0, 2}},
        {"6", 2, {3, 0, 0, 0, 2}},
        {"12", 1, {1, 0, 0, 0, 1}},
        {"3", 1, {1, 2, 0, 0, 1}},
        {"8", 2, {1, 0, 2, 0, 2}},
        {"23", 1, {1, 0, 0, 3, 1}},
        {"0,1,6,3,8,23", 1, {0, 0, 0, 0, 1, 4, 0, 0, 0, 2, 3, 0, 0, 0, 1, 1, 2, 0, 0, 1, 1, 0, 2, 0, 1, 1, 0, 0, 3, 1}},
        {"13,15", 1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fight_skill::getBuffTargetArr(c.camp, Fight_skill::getTargetMapByStr(c.text)), c.expected) << c.text;
    }
}

TEST(BuffTargets, OutOfRangeColourOrJobIsLoggedAndStillAdded) {
    LogCapture log;
    // Written by hand, because the parser would file 9 under jobs and 3 under colours. Shifted,
    // they give colour 8 and job -3; both are reported and still end up in the records.
    const Map map{{1, "havesome"}, {300, "9"}, {301, "3"}};
    EXPECT_EQ(Fight_skill::getBuffTargetArr(1, map), (std::vector<int>{1, 8, 0, 0, 1, 1, 0, -3, 0, 1}));
    EXPECT_TRUE(log.hasLine("Assert failed: target color is error"));
    EXPECT_TRUE(log.hasLine("Assert failed: target zhiye is error"));
}

namespace {

// The arguments of role are kind, colour, job and camp. The order of adding matters, because tests
// refer to beads both by index and by name.
struct SkillCandidates : CombatFixture {
    // camp 1: red warrior, blue warrior, blue archer, a heal bead; camp 2: two monsters.
    void SetUp() override {
        CombatFixture::SetUp();
        addBead(role(1, 1, 1, 1));
        addBead(role(1, 2, 1, 1));
        addBead(role(1, 2, 4, 1));
        addBead(role(3, 5, 0, 1));
        addBead(role(4, 1, 0, 2));
        addBead(role(4, 3, 0, 2));
    }
    std::vector<std::string> names(LuaArray* arr) {
        std::vector<std::string> out;
        for (int i = 0; i < arr->count(); ++i) {
            lune::Object* o = arr->getObjectAtIndex(i);
            // The result may mix beads and role models; what has no bead model is listed as
            // "role".
            out.push_back(stage.beadModel(o) ? stage.nameOf(o) : "role");
        }
        return out;
    }
    std::vector<std::string> candidates(const char* text, lune::Object* caster = nullptr, RoleModel* role = nullptr) {
        // The camp is always 1 here, so text "1" looks at camp 2.
        return names(Fight_skill::getSkillTargetArr(1, Fight_skill::getTargetMapByStr(text), caster, role));
    }
};

}  // namespace

TEST_F(SkillCandidates, EachTargetCodeFindsItsBeads) {
    using V = std::vector<std::string>;
    EXPECT_EQ(candidates("12"), (V{"bead0", "bead1", "bead2"}));
    EXPECT_EQ(candidates("3"), (V{"bead1", "bead2"}));          // blue
    EXPECT_EQ(candidates("10"), (V{"bead2"}));                  // archers
    // Each list is searched on its own: blue gives bead1 and bead2, then warriors give bead0 and
    // bead1. The blue warrior appears twice, so this array may hold duplicates.
    EXPECT_EQ(candidates("3,7"), (V{"bead1", "bead2", "bead0", "bead1"}));  // per list, in turn
    EXPECT_EQ(candidates("6"), (V{"bead3"}));
    EXPECT_EQ(candidates("1"), (V{"bead4", "bead5"}));
    EXPECT_EQ(candidates("6,12"), (V{"bead0", "bead1", "bead2", "bead3"}));  // ascending codes
    EXPECT_EQ(candidates("0", stage.beads[1].get()), (V{"bead1"}));
    EXPECT_EQ(candidates("13", stage.beads[2].get()), (V{"bead2"}));
    EXPECT_EQ(candidates("16"), V{});
}

TEST_F(SkillCandidates, TheOtherSideOfCampZeroIsCampTwo) {
    using V = std::vector<std::string>;
    struct Case {
        int camp;
        V found;
    };
    stage.ownGrid[1] = true;  // the player's side has its grid: camp 2's other side is its heroes
    for (const Case& c : {Case{0, V{"bead4", "bead5"}}, Case{1, V{"bead4", "bead5"}},
                          Case{2, V{"bead0", "bead1", "bead2", "bead3"}}}) {
        EXPECT_EQ(names(Fight_skill::getSkillTargetArr(c.camp, Fight_skill::getTargetMapByStr("1"), nullptr, nullptr)), c.found)
            << "camp " << c.camp;
    }
}

TEST_F(SkillCandidates, OpposingSideWithItsOwnGridGivesItsHeroesAndHealBeads) {
    addBead(role(1, 1, 1, 2));
    addBead(role(3, 5, 0, 2));
    // With this flag the opposing side is searched on its own grid, so the two monsters, bead4 and
    // bead5, no longer count as its targets.
    stage.ownGrid[2] = true;
    EXPECT_EQ(candidates("1"), (std::vector<std::string>{"bead6", "bead7"}));
}

TEST_F(SkillCandidates, CasterRoleOnlyWhenTheSideHasAPlayerModel) {
    lune::Ref<RoleModel> owner(role(1, 1, 1, 1));
    // A caster role alone is not enough: the result stays empty until the side has a player model.
    EXPECT_EQ(candidates("0", nullptr, owner.get()), std::vector<std::string>{});
    stage.sides[1] = RoleModel::create();
    EXPECT_EQ(candidates("0", nullptr, owner.get()), (std::vector<std::string>{"role"}));
}

// The role under "5" is in the team but not in the result, so being in the map is not enough; the
// key decides.
TEST_F(SkillCandidates, LineUpIsTheTeamUnderItsKeys) {
    stage.team["1"] = role(1, 1, 1, 1);
    stage.team["13"] = role(1, 2, 1, 1);
    stage.team["5"] = role(1, 3, 1, 1);
    LuaArray* found = Fight_skill::getSkillTargetArr(1, Fight_skill::getTargetMapByStr("15,12"), nullptr, nullptr);
    ASSERT_EQ(found->count(), 5);  // the heroes first (code 1), then the team under "1" and "13"
    EXPECT_EQ(found->getObjectAtIndex(3), stage.team["1"].get());
    EXPECT_EQ(found->getObjectAtIndex(4), stage.team["13"].get());
}

TEST_F(SkillCandidates, AMonsterKeepsItsChosenTargetsOnTheirSide) {
    FakeBead* monster = stage.beads[4].get();
    // Code 12 would find three heroes, but the monster has already chosen bead2, and that choice
    // replaces the search.
    monster->targets->addObject(stage.beads[2].get());
    EXPECT_EQ(names(Fight_skill::getSkillTargetArr(1, Fight_skill::getTargetMapByStr("12"), monster, nullptr)),
              (std::vector<std::string>{"bead2"}));
    // A skill aimed at its own side keeps the found candidates.
    EXPECT_EQ(names(Fight_skill::getSkillTargetArr(2, Fight_skill::getTargetMapByStr("1"), monster, nullptr)),
              (std::vector<std::string>{"bead4", "bead5"}));
}

// Five heroes match and two are reached. Only the first is fixed, as the aimed bead; the second
// may be any other, so the test repeats 20 times to catch the aimed one being picked twice.
TEST_F(SkillCandidates, TagetNumReachesThatManyTheAimedBeadFirst) {
    for (int i = 0; i < 2; ++i) addBead(role(1, 4, 1, 1));
    stage.aimed = stage.beads[6].get();
    for (int round = 0; round < 20; ++round) {
        stage.calls.clear();
        lune::Ref<SkillData> s(skill(SkillData::kChangeColor, "12"));
        s->setChangeToType(3);
        s->setTagetNum(2);
        Fight_skill::useSkill(s.get(), nullptr, 1);
        ASSERT_EQ(stage.calls.size(), 2u);
        EXPECT_EQ(stage.calls[0], "colour bead6 3");
        EXPECT_NE(stage.calls[1], "colour bead6 3");
    }
}

TEST_F(SkillCandidates, NoTagetNumReachesEveryCandidateOnce) {
    lune::Ref<SkillData> s(skill(SkillData::kChangeColor, "12"));
    s->setChangeToType(4);
    Fight_skill::useSkill(s.get(), nullptr, 1);
    std::vector<std::string> calls = stage.calls;
    // The order of reach is not part of the rule, so the calls are sorted first. Comparing the
    // whole list still catches a bead reached twice or missed.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"colour bead0 4", "colour bead1 4", "colour bead2 4"}));
}
