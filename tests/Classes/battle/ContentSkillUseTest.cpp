// A hero's skill used from its head in a battle of the shipped content played by touches: the
// shipped scripts use it on its targets (their health changes in the battle's record), its cooldown
// restarts (the head counts down again) and, once its effect is over, the timed level's clock runs
// on. Played twice in one process.
#include "tests/Classes/battle/ContentFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/RoleHead_fight.h"
#include "Classes/combat/SkillData.h"
#include "Classes/combat/Tips_skill.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/Widgets.h"
#include "tests/support/TempDir.h"

namespace lune::test {
namespace {

class ContentSkillUseTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        UI_play::installInBattle();
    }
    static Point middleOf(Node* n) {
        const Size s = n->contentSize();
        return n->convertToWorldSpace(Point(s.width / 2, s.height / 2));
    }
    static void tap(Point world) {
        TouchDispatcher::instance().touchBegan(world);
        TouchDispatcher::instance().touchEnded(world);
    }
    // The head of the squad's first member.
    static RoleHead_fight* firstHead() {
        UI_play* hud = UI_play::getInstance(false);
        if (!hud) return nullptr;
        for (Node* n : hud->widget("bottomLayer")->children()) {
            auto* head = dynamic_cast<RoleHead_fight*>(n);
            if (head && head->getModel() && head->getModel()->getIntValueDic("inTeamIndex") == 1) return head;
        }
        return nullptr;
    }
    // A chain of one drawn by a touch on the first hero that may start one.
    static bool tapAHero(FightLayer* layer) {
        LuaArray* all = layer->getAllBeadArr();
        for (int i = 0; i < all->count(); ++i) {
            auto* b = static_cast<Bead*>(all->getObjectAtIndex(i));
            if (b->getBeadType() != Bead::kHero || b->getCamp() != 1 || !b->checkCanLink(nullptr)) continue;
            tap(layer->convertToWorldSpace(b->position()));
            return true;
        }
        return false;
    }
    static std::vector<Json::Value> readRecord(const std::string& path) {
        std::vector<Json::Value> out;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            Json::Value e;
            std::istringstream s(line);
            Json::CharReaderBuilder b;
            std::string err;
            if (Json::parseFromStream(b, s, &e, &err)) out.push_back(e);
        }
        return out;
    }
    TempDir dir;
};

TEST_F(ContentSkillUseTest, AHerosSkillUsedFromItsHeadHitsItsTargetsRestartsAndLetsTheClockRunOn) {
    for (int battle = 1; battle <= 2; ++battle) {
        SCOPED_TRACE("battle " + std::to_string(battle));
        srand48(battle);
        const std::string path = dir.path() + "/skill_" + std::to_string(battle) + ".jsonl";
        FightRecord::setNextPath(path);
        ASSERT_TRUE(startByHand("101010103"));
        FightLayer* layer = untilPlayersTurn();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->isTimedMode());
        RoleHead_fight* head = firstHead();
        ASSERT_NE(head, nullptr);
        SkillData* skill = head->skill();
        ASSERT_NE(skill, nullptr);
        const int cd = skill->getSkillCD();
        ASSERT_GT(cd, 0) << "a head's skill cools between uses";
        EXPECT_EQ(UI_play::textOf(head->getRoundLabel()), std::to_string(cd));

        // Chains drawn by touches until the skill is ready.
        for (int turn = 0; turn < 3 * cd && UI_play::textOf(head->getRoundLabel()) != "Go"; ++turn) {
            ASSERT_TRUE(tapAHero(layer));
            layer = untilPlayersTurn();
            ASSERT_NE(layer, nullptr) << "the battle goes on to the next turn";
        }
        ASSERT_EQ(UI_play::textOf(head->getRoundLabel()), "Go");
        stepFrames(2);

        const std::size_t before = readRecord(path).size();
        tap(middleOf(head));
        Tips_skill* tip = head->getTips();
        ASSERT_NE(tip, nullptr);
        ASSERT_EQ(tip->parent(), LayerManage::getInstance()->uiLayer);
        tap(middleOf(tip->widget("Button_yes")));
        EXPECT_EQ(tip->parent(), nullptr);
        EXPECT_TRUE(layer->isInSkillTime()) << "the clock stands while the skill's effect plays";
        EXPECT_EQ(skill->getCurrentCD(), 0);
        EXPECT_EQ(UI_play::textOf(head->getRoundLabel()), std::to_string(cd)) << "the head counts down again";

        const int clock = layer->getScoreTime();
        stepFrames(3);
        EXPECT_EQ(layer->getScoreTime(), clock);
        int frames = 0;
        while (layer->isInSkillTime() && frames < 300) {
            stepFrames(1);
            ++frames;
        }
        EXPECT_FALSE(layer->isInSkillTime()) << "the scripts end the skill's time when its effect is over";
        stepFrames(5);
        EXPECT_GT(layer->getScoreTime(), clock) << "the timed level's clock runs on";

        // The skill's strike is in the record: a monster of the other side lost health to it.
        FightRecord::finish();
        const std::vector<Json::Value> events = readRecord(path);
        int struck = 0;
        for (std::size_t i = before; i < events.size(); ++i) {
            const Json::Value& e = events[i];
            if (e["event"].asString() == "hit" && e["target"].asString().rfind("2:", 0) == 0 &&
                e["skill"].asString().rfind("skill_11", 0) == 0 && e["damage"].asInt() < 0)
                ++struck;
        }
        EXPECT_GE(struck, 1);

        // The battle is left for the next one.
        EventData::dispatchevent("outFight");
        stepFrames(30);
    }
}

}  // namespace
}  // namespace lune::test
