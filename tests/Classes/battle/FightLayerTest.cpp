// Whole battles through the real battle layer, the real beads and the battle fixture's scripts, on
// the manual clock: a seeded three-wave battle whose event log is a golden file, a chain drawn with
// real touches, a player-versus-player battle that ends, and a level naming an unknown monster.
#include "tests/support/AppFixture.h"

#include <algorithm>
#include <cstdlib>
#include <lua.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/BuffModel.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaManage.h"
#include "engine/scene/Stage.h"
#include "Classes/app/Manage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/script/ScriptEngine.h"
#include "engine/loop/Loop.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/resources/SpriteFrameCache.h"

namespace lune::test {
namespace {

class FightLayerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        buildRootScene();
        ASSERT_TRUE(LuaManage::runMainScript(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/battle_fixture.lua"));
    }
    void TearDown() override {
        FightRecord::finish();
        FightRecord::setNextPath("");
        AppFixture::TearDown();
    }

    FightRunner::Status play(const std::string& level, bool autoPlay, FightRunner::Summary& s, const std::string& logPath = "") {
        FightRunner::Options o;
        o.level = level;
        o.autoPlay = autoPlay;
        o.logPath = logPath;
        std::string reason;
        const FightRunner::Status status = FightRunner::run(o, s, reason);
        lastReason = reason;
        return status;
    }
    // The scripts start a battle played by hand (the runner would play it to its end).
    bool startByHand(const char* level) {
        FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateByHand, true);
        PlayerControl::getInstance()->setPlayerInfo();
        bool started = false;
        return LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", level, &started) && started;
    }
    // Steps until the battle is in play and the player's side may draw a chain.
    FightLayer* untilPlayersTurn(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (FightLayer* l = FightLayer::awaitingPlayersChain()) return l;
            stepFrames(1);
        }
        return nullptr;
    }
    // Draws the chain with touches through the beads' positions and lifts the finger on the last.
    static void drawChain(FightLayer* layer, const std::vector<Bead*>& chain) {
        TouchDispatcher& touches = TouchDispatcher::instance();
        touches.touchBegan(layer->convertToWorldSpace(chain[0]->position()));
        for (std::size_t i = 1; i < chain.size(); ++i) touches.touchMoved(layer->convertToWorldSpace(chain[i]->position()));
        touches.touchEnded(layer->convertToWorldSpace(chain.back()->position()));
    }
    std::string lastReason;

    // A blank picture frame in the sprite-frame cache under the name (an effect's "<name>/0000").
    static void blankFrame(const std::string& name) {
        Image img(4, 4);
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(Texture::create(img), Rect(0, 0, 4, 4)), name);
    }
    // A skill that gives a buff adding `add` to property `pro` for `rounds` rounds.
    static Ref<SkillData> buffSkill(const char* id, int pro, int add, int rounds) {
        Ref<SkillData> s(SkillData::create());
        s->setSkillID(id);
        s->setSkillType(SkillData::kGiveBuff);
        s->addTypeDicPushBack(pro);
        s->setAddValue(pro, add);
        s->setAffectRound(rounds, true);
        return s;
    }
};

TEST_F(FightLayerTest, SeededThreeWaveBattleEndsAndItsLogIsTheGoldenOne) {
    const std::string path = dir.path() + "/battle.jsonl";
    FightRunner::Summary s;
    ASSERT_EQ(play("1001", true, s, path), FightRunner::kEnded) << lastReason;
    EXPECT_EQ(s.result, "won");
    EXPECT_EQ(s.waves, 3);
    EXPECT_GT(s.rounds, 1);
    EXPECT_GT(s.dealt, 0);
    EXPECT_EQ(FightManage::getInstance()->getTotalHurt(), s.dealt);
    EXPECT_EQ(FightLayer::getInstance(false), nullptr) << "the battle layer leaves with outFight";
    EXPECT_EQ(log.countContaining("fight_over"), 0u);

    const std::string golden = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/golden/battle_1001_auto.jsonl";
    const std::string text = readFileText(path);
    ASSERT_FALSE(text.empty());
    if (std::getenv("TAMBERLUNE_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << text;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(text, readFileText(golden)) << "the battle's events differ from " << golden;
}

TEST_F(FightLayerTest, AChainDrawnWithRealTouchesAttacks) {
    // Started by hand: the runner returns only at the end, so start through the scripts here.
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightPlayerData* side = layer->getFightPlayerData(1);
    ASSERT_NE(side, nullptr);
    // A chain the rules allow, drawn through the cells' centres.
    const FightPlayerData::BeadChain chain = side->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    TouchDispatcher& touches = TouchDispatcher::instance();
    auto at = [layer](Bead* b) { return layer->convertToWorldSpace(b->position()); };
    touches.touchBegan(at(chain[0]));
    EXPECT_EQ(layer->getLinkState(), 1);
    for (std::size_t i = 1; i < chain.size(); ++i) touches.touchMoved(at(chain[i]));
    EXPECT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()));
    if (chain.size() >= 2) {
        // Back onto the second-to-last bead takes the last one off; forward again puts it back.
        touches.touchMoved(at(chain[chain.size() - 2]));
        EXPECT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()) - 1);
        touches.touchMoved(at(chain.back()));
        EXPECT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()));
    }
    EXPECT_GT(layer->getAttackNum(), 0);
    const int hurtBefore = FightManage::getInstance()->getTotalHurt();
    touches.touchEnded(at(chain.back()));
    EXPECT_EQ(layer->getLinkArr()->count(), 0) << "the chain is handed to the attack";
    EXPECT_EQ(layer->getChainLength(), static_cast<int>(chain.size()));
    // The heroes leave the grid, hit, and the other side answers; the next turn is the player's.
    ASSERT_NE(untilPlayersTurn(), nullptr);
    EXPECT_EQ(layer->getRound(), 2);
    EXPECT_GE(FightManage::getInstance()->getTotalHurt(), hurtBefore);
    EXPECT_EQ(layer->getFightPlayerData(1)->getFightBeadDic()->count(), GRID_HEIGHT * GRID_WIDTH) << "refilled";
}

TEST_F(FightLayerTest, AMonsterTouchedFirstIsTheChainsTarget) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* first = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    auto* second = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(2));
    ASSERT_TRUE(first && second);
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    TouchDispatcher& touches = TouchDispatcher::instance();
    // Down on the second monster (inside its picture's box: its position is its foot), then over the heroes.
    touches.touchBegan(layer->convertToWorldSpace(second->position() + Point(0, 1)));
    EXPECT_EQ(layer->getTargetBead(), second);
    EXPECT_EQ(layer->getLinkArr()->count(), 0) << "monsters never join a chain";
    for (Bead* b : chain) touches.touchMoved(layer->convertToWorldSpace(b->position()));
    ASSERT_EQ(layer->getLinkArr()->count(), static_cast<int>(chain.size()));
    touches.touchEnded(layer->convertToWorldSpace(chain.back()->position()));
    // Every hero of the chain aims at the touched monster.
    EXPECT_EQ(second->attack().getBehitConst(), static_cast<int>(chain.size()));
    EXPECT_EQ(first->attack().getBehitConst(), 0);
}

TEST_F(FightLayerTest, AMonstersChosenSkillIsTheOneItsBeadShows) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    int withSkill = 0;
    for (int key : {1, 2}) {
        auto* monster = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(key));
        ASSERT_NE(monster, nullptr);
        // One skill, held once: the attack uses what the round badge counts down to.
        EXPECT_EQ(monster->attack().getNowSkill(), monster->getNowSkill());
        if (monster->getNowSkill()) ++withSkill;
    }
    EXPECT_GT(withSkill, 0) << "the fixture's first wave has monsters with skills";
}

TEST_F(FightLayerTest, TheWholeGridLinkedGivesTheLastHeroTheSpecialAttack) {
    const std::string path = dir.path() + "/whole.jsonl";
    FightRecord::setNextPath(path);
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightPlayerData* side = layer->getFightPlayerData(1);
    // Every bead red, then a snake through all twelve cells.
    std::vector<Bead*> snake;
    for (int r = 0; r < GRID_HEIGHT; ++r) {
        for (int k = 0; k < GRID_WIDTH; ++k) {
            const int c = r % 2 == 0 ? k : GRID_WIDTH - 1 - k;
            Bead* b = side->getBeadAt(r, c);
            ASSERT_NE(b, nullptr);
            b->changeBeadColor(1, true);
            snake.push_back(b);
        }
    }
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(layer->convertToWorldSpace(snake[0]->position()));
    for (std::size_t i = 1; i < snake.size(); ++i) touches.touchMoved(layer->convertToWorldSpace(snake[i]->position()));
    ASSERT_EQ(layer->getLinkArr()->count(), GRID_HEIGHT * GRID_WIDTH);
    Ref<Bead> last(snake.back());
    touches.touchEnded(layer->convertToWorldSpace(snake.back()->position()));
    EXPECT_TRUE(last.get()->attack().isBisha);
    ASSERT_NE(last.get()->attack().getNowSkill(), nullptr);
    EXPECT_EQ(last.get()->attack().getNowSkill()->getSkillID(), "600001");
    // The special attack lands and the battle goes on to the next turn.
    for (int i = 0; i < 1800 && layer->getRound() < 2 && FightManage::getInstance()->getFightState() == FightManage::kStateInPlay; ++i)
        stepFrames(1);
    const std::string text = readFileText(path);
    EXPECT_NE(text.find("\"skill\":\"600001\""), std::string::npos) << "a hit of the special attack";
    EXPECT_TRUE(layer->getRound() >= 2 || FightManage::getInstance()->getFightState() == FightManage::kStateWon);
}

TEST_F(FightLayerTest, AReleaseOverTheEnemiesCancelsTheChain) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(layer->convertToWorldSpace(chain[0]->position()));
    touches.touchEnded(layer->convertToWorldSpace(Point(600, 300)));
    EXPECT_EQ(layer->getLinkArr()->count(), 0);
    EXPECT_EQ(layer->getLinkState(), 0);
    EXPECT_EQ(layer->getChainLength(), 0) << "nothing attacked";
    EXPECT_EQ(layer->getRound(), 1);
}

// A timed level (type 3) played by hand: the clock, the grade of a released chain, a missed turn.
class TimedLevelTest : public FightLayerTest {
protected:
    FightLayer* start() {
        if (!startByHand("1003")) return nullptr;
        FightLayer* l = untilPlayersTurn();
        if (!l || !l->isTimedMode() || !l->isTimerRunning()) return nullptr;
        return l;
    }
    // Draws the automatic chain by touch and releases it; the chain's first bead, kept.
    Ref<Bead> drawAndRelease(FightLayer* l) {
        const FightPlayerData::BeadChain chain = l->getFightPlayerData(1)->autoLinkLine();
        TouchDispatcher& touches = TouchDispatcher::instance();
        touches.touchBegan(l->convertToWorldSpace(chain[0]->position()));
        for (std::size_t i = 1; i < chain.size(); ++i) touches.touchMoved(l->convertToWorldSpace(chain[i]->position()));
        Ref<Bead> first(chain[0]);
        touches.touchEnded(l->convertToWorldSpace(chain.back()->position()));
        return first;
    }
};

TEST_F(TimedLevelTest, TheGradeOfTheReleaseSetsTheMultiplier) {
    struct Case {
        int ms;       // milliseconds on the clock at the release
        int timeAdd;  // the grade's damage percent
    };
    // perfect up to 3000 ms, great up to 5000, good up to 8000 (the fixture's thresholds)
    for (const Case& c : {Case{3000, 150}, Case{3001, 120}, Case{5000, 120}, Case{5001, 100}}) {
        SCOPED_TRACE(c.ms);
        TearDown();
        SetUp();
        FightLayer* l = start();
        ASSERT_NE(l, nullptr);
        // Up to the millisecond: a long frame, then frames of one millisecond.
        step(static_cast<float>(c.ms - l->getScoreTime() - 40) / 1000.0f);
        while (l->getScoreTime() < c.ms) step(0.001f);
        ASSERT_EQ(l->getScoreTime(), c.ms);
        Ref<Bead> first = drawAndRelease(l);
        EXPECT_FALSE(l->isTimerRunning()) << "the release stops the clock";
        EXPECT_EQ(l->getTimeAdd(), c.timeAdd);
        // The grade is shown, then the chain attacks at that multiplier.
        stepFrames(30);
        EXPECT_FLOAT_EQ(first.get()->attack().getAttackSocreRateNum(), c.timeAdd / 100.0f);
        EXPECT_EQ(l->getTimeAdd(), 100) << "back to 100 once the chain has its multiplier";
    }
}

TEST_F(TimedLevelTest, TheClockRunsOutAndTheEnemiesAct) {
    FightLayer* l = start();
    ASSERT_NE(l, nullptr);
    // A skill tip stops the clock.
    const int before = l->getScoreTime();
    l->setTipOpen(true);
    stepFrames(300);
    EXPECT_EQ(l->getScoreTime(), before);
    l->setTipOpen(false);
    // Past "goodTime" (8000 ms): the turn is missed, the other side acts, the next turn comes.
    stepFrames(245);
    EXPECT_FALSE(l->isTimerRunning());
    EXPECT_EQ(l->getRound(), 1);
    for (int i = 0; i < 900 && l->getRound() < 2; ++i) stepFrames(1);
    EXPECT_EQ(l->getRound(), 2);
    ASSERT_NE(untilPlayersTurn(), nullptr);
    EXPECT_TRUE(l->isTimerRunning()) << "the clock runs again for the new turn";
    EXPECT_LT(l->getScoreTime(), 1000);
}

TEST_F(TimedLevelTest, ScriptsStopTheClockForASkill) {
    FightLayer* l = start();
    ASSERT_NE(l, nullptr);
    ScriptEngine* scripts = ScriptEngine::instance();
    ASSERT_TRUE(scripts->runString("FightLayer_setInSkillTime(true)", "skill"));
    const int before = l->getScoreTime();
    stepFrames(60);
    EXPECT_EQ(l->getScoreTime(), before);
    ASSERT_TRUE(scripts->runString("FightLayer_setInSkillTime()", "skill"));  // absent: false
    stepFrames(30);
    EXPECT_GT(l->getScoreTime(), before);
}

TEST_F(FightLayerTest, PlayerVersusPlayerBattleEnds) {
    for (const char* which : {"pvp", "pvp5"}) {
        SCOPED_TRACE(which);
        FightRunner::Summary s;
        ASSERT_EQ(play(which, false, s), FightRunner::kEnded) << lastReason;
        EXPECT_TRUE(s.result == "won" || s.result == "lost") << s.result;
        EXPECT_GT(s.rounds, 1);
    }
}

// Counts the events of one name.
class EventCount : public Object {
public:
    int n = 0;
    void on(Object*) { ++n; }
};

TEST_F(FightLayerTest, ALostBattleIsAnnouncedOnceAndEnds) {
    Ref<EventCount> lost(autoreleased(new EventCount()));
    Ref<EventCount> over(autoreleased(new EventCount()));
    Ref<EventCount> back(autoreleased(new EventCount()));
    EventData::addEventListener(lost.get(), &EventCount::on, "lost");
    EventData::addEventListener(over.get(), &EventCount::on, "fight_over");
    EventData::addEventListener(back.get(), &EventCount::on, "back_main");
    FightRunner::Summary s;
    ASSERT_EQ(play("1004", true, s), FightRunner::kEnded) << lastReason;
    EXPECT_EQ(s.result, "lost");
    EXPECT_GT(s.taken, 0);
    // The giant's swarm lands many hits after the side's health is gone: the loss is told once.
    EXPECT_EQ(lost->n, 1);
    EXPECT_EQ(over->n, 1);
    EXPECT_EQ(back->n, 1);
    EXPECT_FLOAT_EQ(Loop::instance().timeScale(), 1.0f) << "the end restores the speed";
    EventData::removeAllEventListener(lost.get());
    EventData::removeAllEventListener(over.get());
    EventData::removeAllEventListener(back.get());
}

TEST_F(FightLayerTest, AnUnknownMonsterIsLoggedOnceAndTheBattleStillEnds) {
    FightRunner::Summary s;
    ASSERT_EQ(play("1002", true, s), FightRunner::kEnded) << lastReason;
    EXPECT_EQ(s.result, "won");
    EXPECT_EQ(log.countContaining("mon_missing"), 1u);
}

TEST_F(FightLayerTest, AMonsterWithEveryDefenceIsFoughtToTheEnd) {
    // Shields 50 % (blue then red), reflect on red heroes, absorb on green ones, a hidden weak point
    // for blades; its picture has no width, and the shield's spread must not divide by it.
    const std::string path = dir.path() + "/guard.jsonl";
    long long hitsTaken = 0, reflectedTaken = 0;
    FightRecord::setObserver([&](const FightRecord::Event& e, int, int) {
        if (e.targetCamp != 1 || e.damage >= 0) return;
        if (e.kind == "hit") hitsTaken -= e.damage;
        if (e.kind == "reflect") reflectedTaken -= e.damage;
    });
    FightRunner::Summary s;
    const FightRunner::Status status = play("1005", true, s, path);
    FightRecord::setObserver(nullptr);
    ASSERT_EQ(status, FightRunner::kEnded) << lastReason;
    // The summary counts every loss of the player's side, the reflected damage with the bites.
    EXPECT_GT(reflectedTaken, 0);
    EXPECT_EQ(s.taken, hitsTaken + reflectedTaken);
    EXPECT_EQ(s.result, "won");
    const std::string text = readFileText(path);
    EXPECT_NE(text.find("\"event\":\"reflect\""), std::string::npos);
    EXPECT_NE(text.find("\"event\":\"absorb\""), std::string::npos);
    EXPECT_GT(s.taken, 0) << "reflected damage and the warden's bites";
}

TEST_F(FightLayerTest, ALevelTheScriptsDoNotKnowIsAnError) {
    FightRunner::Summary s;
    EXPECT_EQ(play("9999", true, s), FightRunner::kError);
    EXPECT_EQ(lastReason, "the scripts cannot start battle 9999");
}

TEST_F(FightLayerTest, ABattleNobodyPlaysIsStoppedAfterSixHundredSeconds) {
    FightRunner::Summary s;
    EXPECT_EQ(play("1001", false, s), FightRunner::kStalled);
    EXPECT_EQ(lastReason, "battle 1001 made no progress for 600 s of game time");
    EXPECT_EQ(s.result, "unfinished");
    // The log says what the battle waited for: here only the player, nothing of the turn.
    EXPECT_TRUE(log.contains("stalled battle: fight state " + std::to_string(FightManage::kStateInPlay) +
                             ", heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0"));
}

// The game torn down with a battle still on screen (a window closed mid-battle): the script host
// goes with the teardown, and the battle leaving the screen afterwards makes no new one.
TEST_F(FightLayerTest, TeardownMidBattleMakesNoNewScriptHost) {
    ASSERT_TRUE(startByHand("1001"));
    ASSERT_NE(untilPlayersTurn(), nullptr);
    Manage::deleteGame();
    ASSERT_EQ(LuaManage::sharedHD(false), nullptr);
    lune::Stage::instance().reset();
    EXPECT_EQ(LuaManage::sharedHD(false), nullptr);
}

TEST_F(FightLayerTest, AMonstersNextSkillIsAnnouncedInARichTextBubble) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    Ref<Bead> monster(static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1)));
    ASSERT_TRUE(monster);
    SkillData* skill = monster.get()->attack().getNowSkill();
    ASSERT_NE(skill, nullptr);
    Node* bubble = monster->getChildByTag(BeadAttack::kBubbleTag);
    ASSERT_NE(bubble, nullptr);
    EXPECT_FLOAT_EQ(bubble->positionY(), monster->getShowSize().height);
    auto* label = dynamic_cast<HTMLLabelTTF*>(bubble->getChildByTag(BeadAttack::kBubbleLabelTag));
    ASSERT_NE(label, nullptr) << "the skill's info is rich text";
    EXPECT_EQ(label->getString(), skill->getSkillInfo());
    EXPECT_EQ(label->getFontSize(), 22);
    EXPECT_EQ(label->getFontColor(), Rgb(0, 0, 0));
    // Runs of the info keep their own colours; the same label shows the next text.
    skill->setSkillInfo("Bites <x color='ff0000'>twice</>");
    BeadAttack::setNowEnemyUseSKill(monster.get(), skill);
    EXPECT_EQ(bubble->getChildByTag(BeadAttack::kBubbleLabelTag), label);
    ASSERT_EQ(label->runTexts().size(), 2u);
    EXPECT_EQ(label->runColors()[1], Rgb(255, 0, 0));
    // A skill without info takes the bubble away.
    skill->setSkillInfo("");
    BeadAttack::setNowEnemyUseSKill(monster.get(), skill);
    EXPECT_EQ(monster->getChildByTag(BeadAttack::kBubbleTag), nullptr);
}

TEST_F(FightLayerTest, ABuffsHealthTickIsNamedInTheRecord) {
    const std::string path = dir.path() + "/tick.jsonl";
    FightRecord::setNextPath(path);
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(monster, nullptr);
    Ref<SkillData> poison(SkillData::create());
    poison->setSkillID("sk_poison");
    poison->setSkillType(SkillData::kGiveBuff);
    poison->addTypeDicPushBack(14);
    poison->setAddValue(14, -7);
    poison->setAffectRound(2, true);
    Ref<BuffModel> buff(Fight_skill::creatBuffModel(poison.get()));
    BeadModel* m = monster->getBeadModel();
    ASSERT_TRUE(BuffControl::addBuff(m, buff.get()));
    const int before = m->getHealth();
    BuffControl::runBuffByType(m, Bead::kMonster);
    EXPECT_EQ(m->getHealth(), before - 7);
    // Out of the other side's buff phase nothing waits for the tick: it is not pending.
    EXPECT_EQ(TurnProgress::pending(), "heroes to leave 0, beads moving 0, monsters dying 0, buff hits 0");
    FightRecord::finish();
    const std::string text = readFileText(path);
    const std::string name = monster->attack().name();
    EXPECT_NE(text.find("\"buff\":\"sk_poison\",\"damage\":-7,"), std::string::npos) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    EXPECT_NE(text.find("\"target\":\"" + name + "\""), std::string::npos);
}

// A squad member has no bead of its own (the grid's beads carry copies of it): its buff shows on no
// bead and its ticks touch no bead, even one that plays the same role.
TEST_F(FightLayerTest, ASquadMembersBuffTouchesNoBeadThatShowsTheSameRole) {
    const std::string path = dir.path() + "/member.jsonl";
    FightRecord::setNextPath(path);
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    // A squad member whose role a hero bead of the grid shows.
    RoleModel* member = nullptr;
    Bead* lookalike = nullptr;
    LuaArray* all = layer->getAllBeadArr();
    LuaDictionary* squad = layer->getFightPlayerData(1)->getPlayerModel()->getHuobanInfo();
    for (int k = 1; k <= 4 && !lookalike; ++k) {
        RoleModel* r = PlayerModel::roleAt(squad, k);
        for (int i = 0; r && i < all->count() && !lookalike; ++i) {
            auto* b = static_cast<Bead*>(all->getObjectAtIndex(i));
            if (b->getCamp() == 1 && b->getBeadModel() != r && b->getBeadModel()->getMyKemuId() == r->getMyID()) {
                member = r;
                lookalike = b;
            }
        }
    }
    ASSERT_NE(lookalike, nullptr) << "the seeded grid shows a squad member's role";
    ASSERT_EQ(member->getOwnerBead(), nullptr);
    const std::size_t children = lookalike->children().size();
    Ref<SkillData> poison = buffSkill("sk_member_poison", 14, -9, 2);
    poison->setStringInfoDic("chixu_texiao", "eff_member_aura");
    Ref<BuffModel> buff(Fight_skill::creatBuffModel(poison.get()));
    ASSERT_TRUE(BuffControl::addBuff(member, buff.get()));
    EXPECT_EQ(lookalike->children().size(), children) << "no lasting effect on a stranger";
    FightPlayerData* side = layer->getFightPlayerData(1);
    const int health = side->getPlayerModel()->getHealth();
    BuffControl::runOneBuff(member, buff.get());
    EXPECT_EQ(side->getPlayerModel()->getHealth(), health) << "the tick reached no bead";
    EXPECT_EQ(member->getBuffHuiheNumValue(14), 1) << "the member's own round state ran";
    FightRecord::finish();
    const std::string text = readFileText(path);
    EXPECT_EQ(text.find("\"event\":\"hit\"", text.find("sk_member_poison")), std::string::npos) << "no tick was recorded";
}

// The record tells a buff's application and a skill's healing: whom the buff reached and which
// skill healed how much.
TEST_F(FightLayerTest, TheRecordTellsBuffsAppliedAndHealingBySkills) {
    const std::string path = dir.path() + "/buffs.jsonl";
    FightRecord::setNextPath(path);
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(monster, nullptr);
    Ref<SkillData> rage = buffSkill("sk_rage", 1, 5, 2);
    ASSERT_TRUE(BuffControl::addBuff(monster->getBeadModel(), Fight_skill::creatBuffModel(rage.get())));
    Ref<SkillData> mend(SkillData::create());
    mend->setSkillID("sk_mend");
    mend->setSkillType(SkillData::kHeal);
    mend->addTypeDicPushBack(16);
    mend->setAddValue(16, 33);
    Fight_skill::useSkill(mend.get(), nullptr, 1, 0);
    FightRecord::finish();
    const std::string text = readFileText(path);
    const std::string name = monster->attack().name();
    EXPECT_NE(text.find("\"buff\":\"sk_rage\",\"event\":\"buff\",\"round\":1,\"target\":\"" + name + "\""), std::string::npos)
        << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    EXPECT_NE(text.find("\"actor\":\"1:side\",\"damage\":33,\"event\":\"heal\",\"round\":1,\"skill\":\"sk_mend\""),
              std::string::npos)
        << text.substr(text.size() > 400 ? text.size() - 400 : 0);
}

// The fixture's result screen leaves the battle; a friend's boss waits for the scripts' retry.
bool runLua(const char* code) { return luaL_dostring(LuaManage::sharedHD(true)->state(), code) == 0; }

const char* kBossResultScreen = R"(
    BattleFixture.overs = 0
    function fightOverFun() BattleFixture.overs = BattleFixture.overs + 1 end
)";

TEST_F(FightLayerTest, AFriendsSmallBossTransformsAndTheScriptsRetry) {
    LuaManage* host = LuaManage::sharedHD(true);
    ASSERT_TRUE(runLua(kBossResultScreen));
    FightManage* fm = FightManage::getInstance();
    fm->setIntValueDic("recordOperateType", FightManage::kOperateAuto, true);
    fm->setIntValueDic("isSmallBoss", 1, true);
    fm->setStringValueDic("bossid", "mon_1");
    PlayerControl::getInstance()->setPlayerInfo();
    bool started = false;
    ASSERT_TRUE(host->cppCallLuaFun("Runner_startBattle", "%s%:%b", "boss", &started) && started);
    auto overs = [host] {
        int n = 0;
        host->cppCallLuaFun("BattleFixture_overs", "%:%d", &n);
        return n;
    };
    ASSERT_TRUE(runLua("function BattleFixture_overs() return BattleFixture.overs end"));
    FightLayer* layer = nullptr;
    Ref<Bead> boss;
    for (int i = 0; i < 30 * 600 && overs() == 0; ++i) {
        stepFrames(1);
        layer = FightLayer::getInstance(false);
        if (layer && !boss) boss = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    }
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(boss);
    ASSERT_EQ(overs(), 1) << "the old body's death wins the first fight";
    EXPECT_EQ(fm->getFightState(), FightManage::kStateWon);
    EXPECT_TRUE(boss->getIsDied());
    // The new body stands in the boss's slot, in wave 1, with its own health (a small boss).
    auto* body = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body, boss.get());
    EXPECT_EQ(body->getBeadModel()->getMyID(), "mon_1");
    EXPECT_EQ(body->getBeadModel()->getHealth(), body->getBeadModel()->getMaxHealth());
    EXPECT_EQ(layer->getFightWave(), 1);
    EXPECT_TRUE(layer->getAllBeadArr()->containsObject(body));
    EXPECT_FALSE(layer->getAllBeadArr()->containsObject(boss.get())) << "the old body has gone";

    // The scripts fight again: in play, the damage counted afresh, the player's turn, played on.
    ASSERT_TRUE(runLua("FightLayer_friendBossRefight()"));
    EXPECT_EQ(fm->getFightState(), FightManage::kStateInPlay);
    EXPECT_EQ(layer->getActSide(), 1);
    const int round = layer->getRound();
    for (int i = 0; i < 30 * 120 && fm->getTotalHurt() == 0 && overs() == 1; ++i) stepFrames(1);
    EXPECT_GT(fm->getTotalHurt(), 0) << "the new body is hit";
    for (int i = 0; i < 30 * 120 && layer->getRound() == round && overs() == 1; ++i) stepFrames(1);
    EXPECT_TRUE(layer->getRound() > round || overs() == 2) << "the retried fight goes on";
}

TEST_F(FightLayerTest, ABeadWithAFrontSkillTransformsInTheOtherSidesTurn) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightPlayerData* side = layer->getFightPlayerData(1);
    const FightPlayerData::BeadChain chain = side->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    // A hero that stays on the grid this turn gets a ready front skill and a body to change into.
    Ref<Bead> stays;
    for (int r = 0; r < GRID_HEIGHT && !stays; ++r) {
        for (int c = 0; c < GRID_WIDTH && !stays; ++c) {
            Bead* b = side->getBeadAt(r, c);
            if (b && b->getBeadType() == Bead::kHero && std::find(chain.begin(), chain.end(), b) == chain.end()) stays = b;
        }
    }
    ASSERT_TRUE(stays);
    BeadModel* m = stays->getBeadModel();
    const std::string newBody = m->getRoleName() == "role_dara" ? "role_ash" : "role_dara";
    Ref<SkillData> front(SkillData::create());
    front->setSkillID("sk_change");
    front->setIsActively(true);
    front->setSkillRandom(100, true);
    front->setSkillCD(2, true);
    front->setCurrentCD(2, true);
    front->setMyOwner(stays.get());
    m->setObjValueDic(RoleModel::kFrontSkillKey, front.get());
    m->setStringValueDic("changeRole_name", newBody);
    m->setIntValueDic("firstCreat", 1, true);
    drawChain(layer, chain);
    ASSERT_NE(untilPlayersTurn(), nullptr);
    // Its "change" action (when the role has one) ends in the new role.
    for (int i = 0; i < 90 && stays->getRoleName() != newBody; ++i) stepFrames(1);
    EXPECT_EQ(stays->getRoleName(), newBody);
    EXPECT_EQ(m->getIntValueDic("firstCreat"), 0);
    EXPECT_TRUE(front->getCdIng()) << "the front skill was used";
    // Checked once: a second turn does not use the skill again.
    front->setCurrentCD(2, true);
    front->setCDIng(false);
    layer->enemyAction();
    EXPECT_FALSE(front->getCdIng());
}

TEST_F(FightLayerTest, MeleeHeroesOfOneChainStandAtThreeHeightsAroundTheirTarget) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightPlayerData* side = layer->getFightPlayerData(1);
    // Four blades of one colour along the top row and down: one chain, one target.
    std::vector<Ref<Bead>> heroes;
    const int cells[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
    for (const auto& cell : cells) {
        Bead* b = side->getBeadAt(cell[0], cell[1]);
        ASSERT_NE(b, nullptr);
        b->changeBeadColor(1, true);
        b->getBeadModel()->setZhiye(1);
        // No special skill is ready: no intro holds the first hero back.
        if (auto* sp = dynamic_cast<SkillData*>(b->getBeadModel()->getObjValueDic(RoleModel::kSpSkillKey))) {
            sp->setCurrentCD(0, true);
            sp->setCDIng(true);
        }
        heroes.emplace_back(b);
    }
    layer->setTargetBead(static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1)));
    std::vector<Bead*> chain;
    for (const Ref<Bead>& b : heroes) chain.push_back(b.get());
    drawChain(layer, chain);
    EXPECT_EQ(layer->getChainLength(), 4);
    // A melee hero's z order is GRID_HEIGHT + its slot at the target + 3 once it runs.
    std::vector<int> slots(heroes.size(), -1);
    for (int f = 0; f < 90; ++f) {
        for (std::size_t i = 0; i < heroes.size(); ++i) {
            const int z = heroes[i]->zOrder() - GRID_HEIGHT - 3;
            if (slots[i] < 0 && z >= 0 && z <= 2) slots[i] = z;
        }
        stepFrames(1);
    }
    EXPECT_EQ(slots, (std::vector<int>{1, 2, 0, 1}));
}

// The names of the effects on the battle's effect layer.
std::vector<std::string> effectsOn(FightLayer* layer) {
    std::vector<std::string> names;
    for (Node* n : layer->getSubLayer(BattleBoard::kEffect)->children()) {
        if (auto* e = dynamic_cast<EffBase*>(n)) names.push_back(e->effName());
    }
    return names;
}

TEST_F(FightLayerTest, ABrokenShieldSetsTheMonstersSkillBackAndSlowsTheGameAMoment) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(monster, nullptr);
    BeadModel* m = monster->getBeadModel();
    m->setShildColorArr("50_2");  // one red shield
    ASSERT_EQ(m->getNowShildColor(), 1);
    SkillData* skill = monster->attack().getNowSkill();
    ASSERT_NE(skill, nullptr);
    skill->setCurrentCD(skill->getSkillCD(), true);
    skill->setCDIng(false);
    Bead* hero = layer->getFightPlayerData(1)->getBeadAt(0, 0);
    ASSERT_NE(hero, nullptr);
    hero->changeBeadColor(2, true);
    BeadAttack::checkShield(monster, hero);
    EXPECT_EQ(m->getShildColorCount(), 1) << "a blue hero does not break a red shield";
    EXPECT_FALSE(skill->getCdIng());
    hero->changeBeadColor(1, true);
    const float speed = static_cast<float>(FightManage::getInstance()->getIntValueDic("gameSpeed"));
    BeadAttack::checkShield(monster, hero);
    EXPECT_EQ(m->getShildColorCount(), 0);
    EXPECT_EQ(skill->getCurrentCD(), 0);
    EXPECT_TRUE(skill->getCdIng());
    EXPECT_FLOAT_EQ(Loop::instance().timeScale(), speed * 0.2f);
    stepFrames(60);  // 0.3 s of game time, slowed
    EXPECT_FLOAT_EQ(Loop::instance().timeScale(), speed);
}

// Each shield popped by a hit of its colour leaves the badge row at once: the row shows the shields
// that are left, the front one glowing.
TEST_F(FightLayerTest, APoppedShieldLeavesTheBadgeRow) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(monster, nullptr);
    BeadModel* m = monster->getBeadModel();
    m->setShildColorArr("50_32");  // blue in front of red
    ASSERT_NE(monster->getShieldNode(), nullptr);
    ASSERT_EQ(monster->getShieldNode()->childCount(), 2u);
    Bead* hero = layer->getFightPlayerData(1)->getBeadAt(0, 0);
    ASSERT_NE(hero, nullptr);
    struct Step {
        int colour;
        std::size_t badges;
    };
    for (const Step& st : {Step{1, 2}, Step{2, 1}, Step{1, 0}}) {
        SCOPED_TRACE(st.colour);
        hero->changeBeadColor(st.colour, true);
        BeadAttack::checkShield(monster, hero);
        EXPECT_EQ(static_cast<std::size_t>(m->getShildColorCount()), st.badges);
        EXPECT_EQ(monster->getShieldNode()->childCount(), st.badges);
    }
}

// A damage skill used without an attack animation: its hits (none for a count of 0) land the whole
// seconds of the owner role's "spattack_space" apart.
TEST_F(FightLayerTest, ASkillsHitsWithoutAnAnimationLandTheWholeSpacingApart) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(runLua("BattleFixture.roleInfo['spacer'] = { spattack_space = '1.6' }"));
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(monster, nullptr);
    BeadModel* m = monster->getBeadModel();
    m->setMaxHealth(100000, true);
    struct Case {
        int hits;
        std::vector<int> landedAt;  // hits landed after one frame, then every 0.5 s
    };
    for (const Case& c : {Case{3, {1, 1, 2, 2, 3}}, Case{0, {0, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.hits);
        m->setHealth(100000, true);
        Ref<RoleModel> owner(RoleModel::create());
        owner->setRoleName("spacer");
        owner->setAttack(10, true);
        Ref<SkillData> s(SkillData::create());
        s->setSkillType(SkillData::kDamage);
        s->setSkillAttackConst(c.hits);
        s->addTypeDicPushBack(14);
        s->setAddValue(14, -5);
        s->setIntValueDic("pro_5", 100, true);  // never dodged
        s->setMyRoleOwner(owner.get());
        const int full = m->getHealth();
        BeadAttack::behitByAttackSkill(monster, s.get());
        std::vector<int> landed;
        for (int i = 0; i < 5; ++i) {
            stepFrames(i == 0 ? 1 : 15);
            int n = 0;
            for (int lost = full - m->getHealth(); lost > 0; lost -= 5) ++n;
            landed.push_back(n);
        }
        EXPECT_EQ(landed, c.landedAt);
    }
}

// A buff's lasting effect on a hero: at the bead's effect offset, or over the head or at the feet
// for names that say so.
TEST_F(FightLayerTest, ABuffsLastingEffectSitsWhereItsNameSays) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    Bead* hero = layer->getFightPlayerData(1)->getBeadAt(0, 0);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->getRoleSprite(), nullptr);
    struct Case {
        const char* name;
        Point at;
    };
    const Case cases[] = {{"eff_glow", hero->getEffOffset()},
                          {"eff_glow_head", Point(0, static_cast<float>(gridHeight / 2))},
                          {"eff_glow_down", hero->getRoleSprite()->position()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blankFrame(std::string(c.name) + "/0000");
        Ref<SkillData> s = buffSkill("sk_glow", 1, 1, 2);
        s->setStringInfoDic("chixu_texiao", c.name);
        Ref<BuffModel> buff(Fight_skill::creatBuffModel(s.get()));
        ASSERT_TRUE(BuffControl::addBuff(hero->getBeadModel(), buff.get()));
        auto* eff = dynamic_cast<Node*>(buff->getLastingEffect());
        ASSERT_NE(eff, nullptr);
        EXPECT_EQ(eff->parent(), hero);
        EXPECT_FLOAT_EQ(eff->positionX(), c.at.x);
        EXPECT_FLOAT_EQ(eff->positionY(), c.at.y);
        BuffControl::deleteBuff(hero->getBeadModel(), buff.get());
    }
    EXPECT_NE(hero->getRoleSprite()->position(), hero->getEffOffset()) << "the three places differ";
}

// Effects of a hit on a monster: an absorb step that heals nothing still shows its effects, and the
// attacker's own hit effect shows on a monster behind a shield (only the default one waits for the
// shake a shield stops).
TEST_F(FightLayerTest, AbsorbAndOwnHitEffectsShowWheneverTheirStepRuns) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    for (const char* name : {"swf_eff_taoxin", "swf_eff_jiaxue", "eff_own_hit"}) {
        blankFrame(std::string(name) + "/0000");
    }
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    Bead* hero = layer->getFightPlayerData(1)->getBeadAt(0, 0);
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(hero, nullptr);
    Node* effects = layer->getSubLayer(BattleBoard::kEffect);
    auto count = [effects](const std::string& name) {
        int n = 0;
        for (Node* c : effects->children())
            if (auto* e = dynamic_cast<EffBase*>(c); e && e->effName() == name) ++n;
        return n;
    };
    BeadModel* m = monster->getBeadModel();
    // Absorbing the hero's colour, with the hero resisting it wholly (B31 200): it heals 0.
    m->setXiXueInfo("50_" + std::to_string(hero->getBeadColor() + 1));
    hero->getBeadModel()->setBaseProNumValue(31, 200, true);
    const int health = m->getHealth();
    BeadAttack::changeHealthByNums(monster, hero, -10, 0);
    EXPECT_LT(m->getHealth(), health) << "the hero's resistance passes the whole hit on and heals nothing";
    EXPECT_EQ(count("swf_eff_taoxin"), 1);
    EXPECT_EQ(count("swf_eff_jiaxue"), 1);

    // Behind a shield: the attacker's own hit effect.
    const std::string role = hero->getBeadModel()->getRoleName();
    ASSERT_TRUE(runLua(("BattleFixture.roleInfo['" + role + "'] = BattleFixture.roleInfo['" + role +
                        "'] or {}; BattleFixture.roleInfo['" + role + "'].attack_behit_eff = 'eff_own_hit'").c_str()));
    m->setShildColorArr("50_" + std::to_string((hero->getBeadColor() % 4) + 2));  // a colour the hero does not pop
    ASSERT_GT(m->getShildColorCount(), 0);
    BeadAttack::behitOnlyEff(monster, hero, -5, 0);
    EXPECT_EQ(count("eff_own_hit"), 1);
}

// The glow a skill tip gave the beads it reaches goes from every bead once a chain starts.
TEST_F(FightLayerTest, AChainStartedTakesTheSkillGlowOffEveryBead) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    std::vector<Ref<Bead>> heroes;
    std::vector<std::size_t> without;  // what each shadow holds besides a glow
    LuaArray* all = layer->getAllBeadArr();
    for (int i = 0; i < all->count(); ++i) {
        auto* b = static_cast<Bead*>(all->getObjectAtIndex(i));
        if (b->getCamp() != 1 || !b->getShadow()) continue;
        if (!SpriteFrameCache::instance().spriteFrameByName(b->getShadowName())) blankFrame(b->getShadowName());
        without.push_back(b->getShadow()->childCount());
        b->preSkillEff(0);
        heroes.emplace_back(b);
    }
    ASSERT_GE(heroes.size(), 2u);
    ASSERT_GT(heroes[0]->getShadow()->childCount(), without[0]) << "the glow is drawn on the shadow";
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    drawChain(layer, chain);
    for (std::size_t i = 0; i < heroes.size(); ++i) {
        if (Node* shadow = heroes[i]->getShadow()) {
            EXPECT_EQ(shadow->childCount(), without[i]);
        }
    }
}

TEST_F(FightLayerTest, AMonsterStealingLifeHealsAndShowsIt) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    Bead* hero = layer->getFightPlayerData(1)->getBeadAt(1, 1);
    ASSERT_TRUE(monster && hero);
    BeadModel* m = monster->getBeadModel();
    m->setProNumValue(23, 9, true);
    m->setHealth(m->getMaxHealth() - 50, true);
    const int before = m->getHealth();
    BeadAttack::changeHealthByNums(hero, monster, -20, 0);
    EXPECT_EQ(m->getHealth(), before + 9) << "the steal's flat part (its percent is untouched)";
    const std::vector<std::string> shown = effectsOn(layer);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "swf_eff_jiaxue"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "swf_eff_taoxin"), shown.end());
}

TEST_F(FightLayerTest, AnAttacksEffectPlaysAtItsFrameAndTheHeroWaitsForIt) {
    // The swordsman's attack shows an effect at its second frame.
    ASSERT_TRUE(runLua(R"(BattleFixture.roleInfo.swordsman = {res_type = "1", attack_eff = "swf_eff_skill_fire"})"));
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    ASSERT_FALSE(chain.empty());
    Ref<Bead> first(chain[0]);
    first->setRoleName("swordsman");
    ASSERT_TRUE(first->getRoleSprite()->checkHaveActionByLabel("attack"));
    first->getRoleSprite()->setIntValueDic("attack_eff_frame", 2, true);
    drawChain(layer, chain);
    EffBase* shown = nullptr;
    for (int f = 0; f < 120 && !shown; ++f) {
        stepFrames(1);
        for (Node* n : layer->getSubLayer(BattleBoard::kEffect)->children()) {
            auto* e = dynamic_cast<EffBase*>(n);
            if (e && e->effName() == "swf_eff_skill_fire") shown = e;
        }
    }
    ASSERT_NE(shown, nullptr) << "the effect of the attack's effect frame";
    EXPECT_GT(shown->scaleX(), 0) << "facing the enemy";
    // The effect outlasts the four frames of the swordsman's attack: the hero leaves after it.
    ASSERT_GT(shown->getMyLastTime(), first->getRoleSprite()->getLastTime());
    EXPECT_GT(first.get()->attack().deleteDelay, 0.0f);
}

TEST_F(FightLayerTest, AWaveStandsInOneColumnAndTheNextWalksInWithTheScroll) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* low = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(2));
    auto* high = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_TRUE(low && high);
    stepFrames(30);
    for (Bead* e : {low, high}) EXPECT_FLOAT_EQ(e->positionX(), 520) << "the first wave stands at x 520";
    // Stacked upwards from the bottom in reverse order of the list, rows by index.
    EXPECT_LT(low->positionY(), high->positionY());
    EXPECT_EQ(high->getRow(), 0);
    EXPECT_EQ(low->getRow(), 1);
    // The first wave cleared, the second starts at x 840 and walks 320 in with the scene.
    for (int k = 1; k <= 2; ++k) static_cast<Bead*>(layer->getEnemyDic()->objectForKey(k))->getBeadModel()->setHealth(1, true);
    FightManage::getInstance()->setIntValueDic("recordOperateType", FightManage::kOperateAuto, true);
    layer->changeOperateType();
    for (int i = 0; i < 30 * 120 && layer->getFightWave() < 2; ++i) stepFrames(1);
    ASSERT_EQ(layer->getFightWave(), 2);
    auto* next = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(next, nullptr);
    EXPECT_FLOAT_EQ(next->positionX(), 840);
    // The walk takes 1 s; looked at before the heroes' first hit can shake the monster.
    stepFrames(32);
    EXPECT_FLOAT_EQ(next->positionX(), 520);
}

TEST_F(FightLayerTest, AHitRoleHoldsItsLastFrameHalfASecond) {
    ASSERT_TRUE(runLua(R"(BattleFixture.roleInfo.swordsman = {res_type = "1"})"));
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    Bead* hero = layer->getFightPlayerData(1)->getBeadAt(2, 1);
    ASSERT_NE(hero, nullptr);
    hero->setRoleName("swordsman");
    SpriteBase* role = hero->getRoleSprite();
    ASSERT_TRUE(role->checkHaveActionByLabel("hit"));
    BeadAttack::behitOnlyEff(hero, nullptr, -5, 0);
    ASSERT_EQ(role->getCurrentLabel(), "hit");
    // The last frame is reached (n - 1) / n of the way through the animation.
    const int n = role->getTotalFrame();
    ASSERT_GT(n, 1);
    const float lastFrameAt = role->getLastTime() * static_cast<float>(n - 1) / static_cast<float>(n);
    const float frame = Loop::instance().timeScale() / 30.0f;  // game seconds a frame
    float t = 0;
    while (t < 3 && role->getCurrentLabel() == "hit") {
        stepFrames(1);
        t += frame;
    }
    EXPECT_EQ(role->getCurrentLabel(), "standby");
    EXPECT_NEAR(t, lastFrameAt + 0.5f, 2 * frame) << "the animation, then its last frame for 0.5 s";
}

// Shakes that overlap (a critical hit while a skill's shake runs) leave the battle where it rests,
// with no black edge: a new shake replaces the running one and each ends at the rest place.
TEST_F(FightLayerTest, OverlappingScreenShakesLeaveTheBattleAtRest) {
    ASSERT_TRUE(startByHand("1001"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    Node* container = LayerManage::getInstance()->fristLayer;
    ASSERT_EQ(container->position(), Point(0, 0));
    for (float gap : {0.0f, 0.1f, 0.35f, 0.69f}) {
        layer->shakeSceen();
        stepFrames(3);
        const Point moved = container->position();
        EXPECT_LE(std::abs(moved.x), 3.0f);
        EXPECT_LE(std::abs(moved.y), 3.0f);
        step(gap);
        layer->shakeSceen();  // starts while the first still runs, from a shaken place
        EXPECT_EQ(container->position(), Point(0, 0)) << "gap " << gap;
        stepFrames(30);
        EXPECT_EQ(container->position(), Point(0, 0)) << "gap " << gap;
    }
}

}  // namespace
}  // namespace lune::test
