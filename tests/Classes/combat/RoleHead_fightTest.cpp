// Role heads in the HUD of a real battle: the countdown of the normal skill, the skill tip opened by
// touching a head, a skill used from it through touches while the clock of a timed level stands
// still, a tip of a cooling skill, a silenced role, and queueing in automatic play.
#include "tests/Classes/battle/BattleScreenFixture.h"

#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/RoleHead_fight.h"
#include "Classes/combat/SkillData.h"
#include "Classes/combat/Tips_skill.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/resources/FileUtils.h"
#include "engine/ui/Widgets.h"

namespace lune::test {
namespace {

// Each test starts a battle and waits for the players' turn before it calls headWithSkill, because
// the head is looked up in the HUD that battle has built. Touches then go through the real
// TouchDispatcher, and skill use is counted in script.
class RoleHead_fightTest : public BattleScreenFixture {
protected:
    void SetUp() override {
        BattleScreenFixture::SetUp();
        // The used table starts empty for each test, and a call of showActiveSkillEff appends one
        // entry, so its length is the number of skills used. The getText stub gives "Use" for one
        // key and "Cancel" for any other, which is what the button captions are compared with.
        lua("used = {} function showActiveSkillEff(role, skill, v) used[#used + 1] = role return 0 end"
            " function Test_used() return #used end"
            " function getText(key) return key == 'btnText_useSkill' and 'Use' or 'Cancel' end");
    }
    // The first head of the HUD, its role given a normal skill of cooldown cd at current.
    RoleHead_fight* headWithSkill(int cd, int current) {
        // With no HUD, or no head at team index 1, the result is null; callers assert on it before
        // going on.
        UI_play* hud = UI_play::getInstance(false);
        if (!hud) return nullptr;
        for (Node* n : hud->widget("bottomLayer")->children()) {
            auto* head = dynamic_cast<RoleHead_fight*>(n);
            // The cast comes first in the condition, so children of the layer that are not heads
            // are skipped before getModel is called on them.
            if (!head || head->getModel()->getIntValueDic("inTeamIndex") != 1) continue;
            SkillData* s = SkillData::create();
            s->setSkillName("Quake");
            s->setSkillInfo("Shakes the ground");
            s->setSkillCD(cd, true);
            s->setCurrentCD(current, true);
            s->setIntValueDic("camp", 1, true);
            s->setIntValueDic("inTeamIndex", 1, true);
            s->setMyRoleOwner(head->getModel());
            head->getModel()->setSkillData(s);
            // Sent last, when cooldown, owner and texts are all set and the role already holds the
            // skill, so whoever listens reads finished values.
            EventData::dispatchevent("skill_changestage", s, false);
            return head;
        }
        return nullptr;
    }
    // The head's own slot of the HUD's bottom band.
    std::string roundText(RoleHead_fight* head) { return UI_play::textOf(head->getRoundLabel()); }
    float stripPercent(RoleHead_fight* head) { return head->getStrip()->percent(); }
    // Both halves of the touch are delivered at one point with no frame between them, so whatever
    // it opens or closes can be checked as soon as this returns.
    void tap(Point world) {
        TouchDispatcher::instance().touchBegan(world);
        TouchDispatcher::instance().touchEnded(world);
    }
    int used() {
        // Starting at -1 keeps a script call that writes nothing back from passing as "no skill
        // used".
        int n = -1;
        LuaManage::sharedHD(true)->cppCallLuaFun("Test_used", "%:%d", &n);
        return n;
    }
};

// The label is the cooldown minus the current count and the strip is their ratio: 1 of 3 gives "2"
// and 33.3 per cent. At 3 of 3 the label turns to "Go" and the ready effect exists.
TEST_F(RoleHead_fightTest, TheCountdownShowsTheRoundsLeftAndGoWhenReady) {
    startBattle("1001");
    ASSERT_NE(untilPlayersTurn(), nullptr);
    RoleHead_fight* head = headWithSkill(3, 1);
    ASSERT_NE(head, nullptr);
    struct Case {
        int current;
        const char* label;
        float percent;
        bool ready;
    };
    // The ready case stands in the middle on purpose: going from 3 back to 2 checks that the ready
    // effect is taken away again, not only that it appears.
    for (const Case& c : {Case{1, "2", 100.0f / 3, false}, Case{3, "Go", 100, true}, Case{2, "1", 200.0f / 3, false},
                          Case{0, "3", 0, false}}) {
        SCOPED_TRACE(c.current);
        head->skill()->setCurrentCD(c.current, true);
        EventData::dispatchevent("skill_changestage", head->skill(), false);
        EXPECT_EQ(roundText(head), c.label);
        EXPECT_NEAR(stripPercent(head), c.percent, 0.01f);
        EXPECT_EQ(head->getReadyEff() != nullptr, c.ready);
    }
}

TEST_F(RoleHead_fightTest, ASkillIsUsedFromAHeadThroughTouchesWhileTheClockStands) {
    startBattle("1003");  // timed
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    // A current count equal to the cooldown makes the skill ready, so the tip offers its buttons.
    RoleHead_fight* head = headWithSkill(2, 2);
    ASSERT_NE(head, nullptr);
    stepFrames(3);
    tap(middleOf(head));
    Tips_skill* tip = head->getTips();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->parent(), LayerManage::getInstance()->uiLayer);
    EXPECT_FALSE(tip->isNotReady());
    EXPECT_EQ(UI_play::textOf(tip->widget("Label_name")), "Quake");
    EXPECT_EQ(UI_play::textOf(tip->widget("Button_yes")), "Use");
    EXPECT_EQ(UI_play::textOf(tip->widget("Button_no")), "Cancel");
    EXPECT_FALSE(tip->widget("Label_cd")->isVisible()) << "a ready skill shows no cooldown";
    // Read while the tip is already open, so the 30 frames that follow must not move it at all.
    const int before = layer->getScoreTime();
    stepFrames(30);
    EXPECT_EQ(layer->getScoreTime(), before) << "the clock stands while the tip is open";
    tap(middleOf(tip->widget("Button_no")));
    EXPECT_EQ(tip->parent(), nullptr);
    EXPECT_EQ(used(), 0);
    stepFrames(3);
    EXPECT_GT(layer->getScoreTime(), before) << "and runs again once it closed";
    // Opened again and used: the role uses its skill at once.
    tap(middleOf(head));
    // The pointer from the first opening is checked again: the head keeps its tip after closing
    // and puts the same one back on the UI layer, so a newly built tip would fail here.
    ASSERT_EQ(tip->parent(), LayerManage::getInstance()->uiLayer);
    tap(middleOf(tip->widget("Button_yes")));
    // No frame is stepped after the touch, so the script function must have been called within the
    // touch itself.
    EXPECT_EQ(used(), 1);
    EXPECT_EQ(tip->parent(), nullptr);
}

TEST_F(RoleHead_fightTest, ATipOfACoolingSkillHasNoButtonsAndClosesOnTheNextTouch) {
    startBattle("1001");
    ASSERT_NE(untilPlayersTurn(), nullptr);
    RoleHead_fight* head = headWithSkill(3, 1);
    ASSERT_NE(head, nullptr);
    TouchDispatcher& touches = TouchDispatcher::instance();
    // The touch is split into its two halves here, because the tip of a cooling skill is open only
    // between them.
    touches.touchBegan(middleOf(head));
    Tips_skill* tip = head->getTips();
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->parent(), nullptr) << "open while the finger is down";
    EXPECT_TRUE(tip->isNotReady());
    EXPECT_FALSE(tip->widget("Button_yes")->isVisible());
    EXPECT_FALSE(tip->widget("Button_no")->isVisible());
    EXPECT_TRUE(tip->widget("Label_cd")->isVisible());
    // The tip counts rounds passed, 1 of 3, while the label on the head counts rounds left and
    // would show 2 for the same skill.
    EXPECT_EQ(UI_play::textOf(tip->widget("Label_cd")), "Cooldown:1/3");
    touches.touchEnded(middleOf(head));
    EXPECT_EQ(tip->parent(), nullptr) << "lifting the finger closes a tip of a cooling skill";
    EXPECT_EQ(used(), 0);
}

// A buff a skill gives a squad member off the grid (the line-up's roles) shows the skill's effects on
// the member's head, and its lasting one goes when the buff does.
TEST_F(RoleHead_fightTest, ABuffOnASquadMemberShowsOnItsHeadUntilItGoes) {
    FileUtils::instance().setSearchPaths({art, std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR});
    startBattle("1001");
    ASSERT_NE(untilPlayersTurn(), nullptr);
    RoleHead_fight* head = headWithSkill(3, 1);
    ASSERT_NE(head, nullptr);
    RoleModel* role = head->getModel();
    SkillData* s = SkillData::create();
    s->setSkillType(SkillData::kGiveBuff);
    s->setAffectRound(2, true);
    s->addTypeDicPushBack(1);
    s->setAddValuePercent(1, 10);
    s->setIntValueDic("camp", 1, true);
    s->setStringInfoDic("chixu_texiao", "swf_eff_skill_buff");
    Fight_skill::initSkillTargetByStr(s, "15");
    Fight_skill::useSkill(s, nullptr, 1, 0);
    ASSERT_EQ(role->getProNum(1), 110) << "the member has the buff";
    EXPECT_EQ(head->getBuffEffName(), "swf_eff_skill_buff");
    ASSERT_NE(head->getBuffEff(), nullptr);
    EXPECT_EQ(head->getBuffEff()->parent(), head);
    BuffControl::cleanAllBuff(role);
    EXPECT_EQ(role->getProNum(1), 100);
    EXPECT_EQ(head->getBuffEff(), nullptr) << "the lasting effect goes with the buff";
    EXPECT_EQ(head->getBuffEffName(), "");
}

TEST_F(RoleHead_fightTest, TheHeadOfASilencedRoleDoesNothing) {
    startBattle("1001");
    ASSERT_NE(untilPlayersTurn(), nullptr);
    RoleHead_fight* head = headWithSkill(2, 2);
    ASSERT_NE(head, nullptr);
    // The skill is ready at 2 of 2, so this silence, buff 20 with a value above zero, is the only
    // thing that can keep the tip from opening.
    head->getModel()->setBuffHuiheNumValue(20, 1, true);
    tap(middleOf(head));
    // Both outcomes are accepted: the head may never have made a tip, or may hold one that is not
    // on screen.
    EXPECT_TRUE(head->getTips() == nullptr || head->getTips()->parent() == nullptr);
    head->getModel()->setBuffHuiheNumValue(20, 0, true);
    tap(middleOf(head));
    ASSERT_NE(head->getTips(), nullptr);
    EXPECT_NE(head->getTips()->parent(), nullptr) << "once the silence is over the tip opens";
}

TEST_F(RoleHead_fightTest, UsePressedTwiceInAutomaticPlayQueuesTheSkillOnce) {
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    RoleHead_fight* head = headWithSkill(2, 2);
    ASSERT_NE(head, nullptr);
    head->showTips();
    // The mode changes while the tip is open, so the tip has to look at the mode when Use is
    // pressed, not when it was shown.
    FightManage::getInstance()->setOperateType(FightManage::kOperateAuto);
    // Called directly instead of through a touch, so that the second press arrives whatever the
    // first one did to the tip.
    head->getTips()->SelectedOk(nullptr);
    head->getTips()->SelectedOk(nullptr);
    // The second press finds the skill already queued and adds nothing.
    EXPECT_EQ(layer->getAutoSkillArr()->count(), 1);
    EXPECT_EQ(used(), 0) << "queued, not used at once";
    // A queued skill's head opens no tip.
    FightManage::getInstance()->setOperateType(FightManage::kOperateAuto);
    tap(middleOf(head));
    EXPECT_EQ(head->getTips()->parent(), nullptr);
}

}  // namespace
}  // namespace lune::test
