// A monster's next skill and its defence skills, asked for by scripts through "BeadModel".
#include <string>

#include "Classes/combat/SkillData.h"
#include "Classes/models/BeadModel.h"
#include "tests/Classes/script/ScriptHostFixture.h"

namespace lune::test {
namespace {

class LuaBeadAttackBindingsTest : public ScriptHostFixture {};

TEST_F(LuaBeadAttackBindingsTest, TheNextSkillSkipsDefencesAndTheLastRepeats) {
    run(R"(
        m = BeadModel:new()
        m:creat_enemySkillArr()
        local function skill(id, cd)
            local s = SkillData:new()
            s:setSkillID(id)
            s:setSkillCD(cd, true)
            s:setCurrentCD(cd, true)
            m:get_enemySkillArr():addObject(s)
            return s
        end
        m:setShieldSkill(skill("shield", 2))
        skill("bite", 2)
        skill("swarm", 3)
        picks = {}
        for i = 1, 4 do picks[i] = m:checkSkillUse():getSkillID() end
        picked = table.concat(picks, ",")
        swarm = m:get_enemySkillArr():getObjectAtIndex(2)
        swarmCD = swarm:getCurrentCD(); swarmCooling = tostring(swarm:getCdIng())
        shieldCD = m:getShieldSkill():getCurrentCD()
        empty = BeadModel:new():checkSkillUse()
    )");
    EXPECT_EQ(globalString("picked"), "bite,swarm,swarm,swarm");
    // A chosen skill starts cooling; the skipped defence skill is left alone.
    EXPECT_EQ(globalNumber("swarmCD"), 0);
    EXPECT_EQ(globalString("swarmCooling"), "true");
    EXPECT_EQ(globalNumber("shieldCD"), 2);
    EXPECT_EQ(globalString("empty"), "<nil>");
}

TEST_F(LuaBeadAttackBindingsTest, OnlyDefencesLeftGivesTheFirstSkillBackWithItsCooldownKept) {
    run(R"(
        m = BeadModel:new()
        m:creat_enemySkillArr()
        s = SkillData:new(); s:setSkillID("guard"); s:setSkillCD(3, true); s:setCurrentCD(3, true)
        m:get_enemySkillArr():addObject(s)
        m:setShieldSkill(s)
        first = m:checkSkillUse():getSkillID()
        cd = s:getCurrentCD()
    )");
    EXPECT_EQ(globalString("first"), "guard");
    EXPECT_EQ(globalNumber("cd"), 3);
}

TEST_F(LuaBeadAttackBindingsTest, WrongCallsAreRefusedWithTheBindingsErrors) {
    run("m = BeadModel:new()");
    log.clear();
    run("x = m:checkSkillUse(1)");
    EXPECT_TRUE(log.contains("checkSkillUse has wrong number of arguments: 1, was expecting 0"));
    EXPECT_EQ(globalString("x"), "<nil>");
    log.clear();
    run("m:useShieldOrWeakPointSkill(true)");
    EXPECT_TRUE(log.contains("useShieldOrWeakPointSkill has wrong number of arguments: 1, was expecting 0"));
    EXPECT_NE(runError("BeadModel.checkSkillUse(SkillData:new())"), "");
    // A model on no bead has nothing to use its defences on: no change, no error.
    run("m:useShieldOrWeakPointSkill()");
}

}  // namespace
}  // namespace lune::test
