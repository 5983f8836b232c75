// The battle HUD on a real battle of the fixture: its counters at the start and after a chain drawn
// with real touches, golden pictures of both moments, the counters against the battle's event log
// after a seeded battle, the clock of a timed level, and the speed and automatic-play buttons.
#include "tests/Classes/battle/BattleScreenFixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <json/reader.h>

#include "tests/Classes/effects/EffectsFixture.h"

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/battle/LineEff.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/RoleHead_fight.h"
#include "Classes/models/ModelControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/MyNode.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widgets.h"

namespace lune::test {
namespace {

// hud() looks the HUD up again on every call and no test keeps the pointer, because the HUD goes
// away with its battle: after the seeded battle the same lookup is expected to give null. The
// tests therefore wait for a running battle before they read any widget.
class UI_playTest : public BattleScreenFixture {
protected:
    UI_play* hud() { return UI_play::getInstance(false); }
    std::string text(const char* name) { return UI_play::textOf(hud()->widget(name)); }
    // Widgets in different bands share names such as label_health, so the search has to begin
    // inside the named band. A missing band reads as "", the same as an empty label, so compare
    // against non-empty text when the band itself matters.
    std::string bandText(const char* band, const char* name) {
        UIWidget* b = hud()->widget(band);
        return b ? UI_play::textOf(b->findWidgetByName(name)) : "";
    }
    // A widget that is null or not a loading bar gives -1. That lies outside 0 to 100, so a wrong
    // name can't pass for an empty bar.
    float percent(UIWidget* w) {
        auto* bar = dynamic_cast<UILoadingBar*>(w);
        return bar ? bar->percent() : -1;
    }
    Image screen() { return drawNode(Stage::instance().runningScene(), 640, 960, Rgba(0, 0, 0, 255)); }
    // Finds the first LineEff among the children of the board's line layer, or null when there is
    // none. Callers assert the result before they ask for its pieces.
    LineEff* lines(FightLayer* layer) {
        for (Node* n : layer->getSubLayer(BattleBoard::kLine)->children())
            if (auto* l = dynamic_cast<LineEff*>(n)) return l;
        return nullptr;
    }
    // The chain the rules offer, drawn through the beads with real touches (not released).
    FightPlayerData::BeadChain drawChain(FightLayer* layer) {
        const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
        // Bead positions are in the layer's space while the dispatcher takes world points, so each
        // one is converted first. The touch begins on the first bead and moves once to each later
        // bead, in chain order.
        TouchDispatcher& touches = TouchDispatcher::instance();
        touches.touchBegan(layer->convertToWorldSpace(chain[0]->position()));
        for (std::size_t i = 1; i < chain.size(); ++i) touches.touchMoved(layer->convertToWorldSpace(chain[i]->position()));
        // The chain goes back to the caller, who needs its last bead to release the touch over it.
        return chain;
    }
};

TEST_F(UI_playTest, AtTheStartOfABattleEveryCounterShowsTheBattle) {
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(hud(), nullptr);
    EXPECT_EQ(hud()->parent(), LayerManage::getInstance()->fightUILayer);
    EXPECT_EQ(hud()->tag(), 101);
    // Camp 1 is the player's side. The expected text is built from the side itself rather than
    // from fixed numbers, so a change to the fixture's squad does not break the test.
    FightPlayerData* side = layer->getFightPlayerData(1);
    const std::string health = std::to_string(side->getHealth()) + "/" + std::to_string(side->getMaxHealth());
    EXPECT_GT(side->getMaxHealth(), 0);
    EXPECT_EQ(bandText("bottomLayer", "label_health"), health);
    EXPECT_EQ(text("label_wave"), "1/3");
    EXPECT_EQ(text("LabelBMFont_score"), "0");
    EXPECT_EQ(percent(hud()->widget("bar_score")), 0);
    EXPECT_EQ(text("label_allAttack"), "");
    EXPECT_EQ(text("label_box"), "0");
    EXPECT_EQ(text("label_money"), "0");
    EXPECT_EQ(text("Button_speed"), "x1");
    EXPECT_EQ(text("Button_autoFight"), "Auto");
    EXPECT_TRUE(hud()->isAutoAllowed());
    // The combo panel is hidden by opacity, while the two widgets after it are hidden by
    // visibility. A check of isVisible() on comboBg would not show whether the player can see it.
    EXPECT_EQ(hud()->widget("comboBg")->opacity(), 0);
    EXPECT_FALSE(hud()->widget("Image_bisha")->isVisible());
    EXPECT_FALSE(hud()->widget("bottomLayer_pvp")->isVisible());
    // The health bar's animator heads for a full bar; the warning is not shown.
    ASSERT_NE(hud()->healthAnimator(0), nullptr);
    EXPECT_FLOAT_EQ(hud()->healthAnimator(0)->target(), 1.0f);
    auto* bar = hud()->widget("bottomLayer")->findWidgetByName("bar_health");
    EXPECT_EQ(bar->getChildByTag(UI_play::kTagWarning), nullptr);
    // One head per squad member, cooling from 0: the label counts the rounds left.
    int heads = 0;
    // Heads are ordinary children of the band, mixed with its other widgets, so they are picked
    // out by type.
    for (Node* n : hud()->widget("bottomLayer")->children())
        if (auto* h = dynamic_cast<RoleHead_fight*>(n)) {
            ++heads;
            EXPECT_EQ(h->getHeadKind(), 0);
            EXPECT_GT(h->getModel()->getIntValueDic("inTeamIndex"), 0);
        }
    EXPECT_EQ(heads, 4);
    // Loot and healing numbers fly to the HUD's own counters and bar.
    const Point box = layer->getHudPoint(BattleBoard::kHudBoxCounter);
    EXPECT_EQ(box, middleOf(hud()->widget("label_box")));
    EXPECT_EQ(layer->getHudPoint(BattleBoard::kHudHealthBar), middleOf(bar));
    stepFrames(45);  // the bar has filled
    EXPECT_TRUE(matchesGolden("hud_battle_start", screen()));
}

TEST_F(UI_playTest, AChainShowsItsTotalAndLinesAndTheAttackItsCombo) {
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    // The same 45 frames as in the start test, 1.5 s at 30 frames a second, let the health bar
    // fill before the pictures are taken.
    stepFrames(45);
    const FightPlayerData::BeadChain chain = drawChain(layer);
    ASSERT_GE(chain.size(), 2u);
    const int n = static_cast<int>(chain.size());
    EXPECT_EQ(text("label_allAttack"), std::to_string(layer->getAttackNum()));
    EXPECT_GT(layer->getAttackNum(), 0);
    LineEff* l = lines(layer);
    ASSERT_NE(l, nullptr);
    // A chain of n beads has n - 1 gaps and so n - 1 lines, with two joint pieces for each bead.
    // Three beads give 2 lines and 6 joints.
    EXPECT_EQ(static_cast<int>(l->getLinePieces()->count()), n - 1);
    EXPECT_EQ(static_cast<int>(l->getJointPieces()->count()), 2 * n);
    stepFrames(2);
    EXPECT_TRUE(matchesGolden("hud_chain_drawn", screen()));
    // The release happens over the last bead, where the drag already stands, so lifting the finger
    // adds no further movement to the chain.
    TouchDispatcher::instance().touchEnded(layer->convertToWorldSpace(chain.back()->position()));
    // The LineEff node is expected to outlive the chain: only its pieces go, and the pointer found
    // during the drag is used again here.
    EXPECT_EQ(l->getLinePieces()->count(), 0u) << "the lines go with the release";
    EXPECT_EQ(l->getJointPieces()->count(), 0u);
    EXPECT_EQ(text("label_allAttack"), "");
    // When the chain's beads have gone the combo shows what they did; the picture is taken then.
    int frames = 0;
    while (text("label_combo").empty() && frames++ < 900) stepFrames(1);
    // The wait above gives up after 900 frames without failing by itself. This check and the ones
    // after it are what report a combo that never appeared.
    ASSERT_GT(layer->getHitNums(), 0);
    EXPECT_EQ(hud()->widget("comboBg")->opacity(), 255);
    EXPECT_EQ(text("label_combo"), std::to_string(layer->getHitNums()));
    // The layer keeps the total as a negative number for damage and the label shows it without the
    // sign: -120 in the layer reads "120" on the HUD.
    EXPECT_EQ(text("label_hurt"), std::to_string(-layer->getTotalHurtShown()));
    EXPECT_TRUE(matchesGolden("hud_after_chain", screen()));
    // The rest of the round has to play out first. The fade then gets 12 frames, 0.4 s, to bring
    // the panel back to opacity 0.
    ASSERT_NE(untilPlayersTurn(), nullptr);
    stepFrames(12);
    EXPECT_EQ(hud()->widget("comboBg")->opacity(), 0) << "the combo fades once the attack is over";
}

// One JSON object per line.
std::vector<Json::Value> readLog(const std::string& path) {
    // Each line is parsed on its own, so one that isn't valid JSON is left out and the rest still
    // count. A file that can't be opened gives an empty list, which the caller catches by
    // asserting that there were drops.
    std::vector<Json::Value> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        Json::Value v;
        std::istringstream s(line);
        Json::CharReaderBuilder b;
        std::string err;
        if (Json::parseFromStream(b, s, &v, &err)) out.push_back(v);
    }
    return out;
}

// Copies what the HUD shows at the moment of fight_over. By the time FightRunner::run returns the
// HUD has gone, so the texts are stored as strings and no widget pointer is kept.
struct Snapshot : Object {
    std::string wave, score, box, money, health;
    int sideHealth = 0, sideMax = 0;
    bool taken = false;
    void take(Object*) {
        UI_play* h = UI_play::getInstance(false);
        FightLayer* l = FightLayer::getInstance(false);
        // Only the first event that finds both the HUD and the layer is recorded. The flag is set
        // after this test, so an event that comes without them does not use up the one chance, and
        // the test can assert on it afterwards.
        if (!h || !l || taken) return;
        taken = true;
        wave = UI_play::textOf(h->widget("label_wave"));
        score = UI_play::textOf(h->widget("LabelBMFont_score"));
        box = UI_play::textOf(h->widget("label_box"));
        money = UI_play::textOf(h->widget("label_money"));
        health = UI_play::textOf(h->widget("bottomLayer")->findWidgetByName("label_health"));
        // The side's health is read in the same call as its label, so that both describe the same
        // moment of the battle.
        sideHealth = l->getFightPlayerData(1)->getHealth();
        sideMax = l->getFightPlayerData(1)->getMaxHealth();
    }
};

TEST_F(UI_playTest, AfterASeededBattleTheCountersAgreeWithItsEventLog) {
    const std::string path = dir.path() + "/battle.jsonl";
    // The Ref holds the snapshot for the whole test, since its fields are read long after the
    // event has passed.
    Ref<Snapshot> snap(autoreleased(new Snapshot()));
    // The listener must be in place before run(), which plays the whole battle, fight_over
    // included, within one call.
    EventData::addEventListener(snap.get(), &Snapshot::take, "fight_over");
    FightRunner::Options o;
    o.level = "1001";
    o.autoPlay = true;
    o.logPath = path;
    FightRunner::Summary s;
    std::string reason;
    ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    EventData::removeAllEventListener(snap.get());
    ASSERT_TRUE(snap->taken);
    EXPECT_EQ(UI_play::getInstance(false), nullptr) << "the HUD leaves with back_main";

    int drops = 0, money = 0, lastWave = 0;
    long long takenBySide = 0;
    for (const Json::Value& e : readLog(path)) {
        lastWave = std::max(lastWave, e["wave"].asInt());
        // rfind with start 0 can only match at the very beginning, so this asks whether the target
        // starts with "2:", the enemy camp. A target such as "12:3" does not match.
        if (e["event"].asString() == "death" && e["target"].asString().rfind("2:", 0) == 0) {
            drops += e["drop"].asInt();
            money += e["money"].asInt();
        }
        // Damage is negative in the log, and min() turns a positive value into 0 before the sign
        // is flipped. An entry of -35 adds 35 to the total and one of 20 adds nothing.
        if (e["event"].asString() == "hit" && e["target"].asString().rfind("1:", 0) == 0)
            takenBySide += -std::min(0, e["damage"].asInt());
    }
    // Without this, an empty or unreadable log would leave both sums at 0 and the comparisons
    // below could agree over nothing.
    ASSERT_GT(drops, 0);
    EXPECT_EQ(snap->box, std::to_string(drops));
    EXPECT_EQ(snap->money, std::to_string(money));
    // The log's wave goes one past the last when the battle is won; the counter stops at the last.
    EXPECT_EQ(lastWave, s.waves + 1);
    // With three waves the log ends on wave 4 while the label must read "3/3".
    EXPECT_EQ(snap->wave, std::to_string(s.waves) + "/" + std::to_string(s.waves));
    EXPECT_EQ(snap->score, std::to_string(s.score));
    EXPECT_EQ(s.taken, takenBySide);
    EXPECT_EQ(snap->health, std::to_string(snap->sideHealth) + "/" + std::to_string(snap->sideMax));
}

// The preview's icons from right to left, as the colours of their pictures.
std::vector<std::pair<float, std::string>> previewIcons(Node* preview) {
    // Each entry pairs an icon's x with its picture, so comparing two lists checks spacing and
    // order together. Children that are not sprites are skipped.
    std::vector<std::pair<float, std::string>> out;
    for (Node* n : preview->children())
        if (auto* s = dynamic_cast<Sprite*>(n)) out.emplace_back(s->position().x, s->pictureName());
    // Sorting by falling x makes the result independent of the order in which the icons were added
    // to the preview.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first > b.first; });
    return out;
}

TEST_F(UI_playTest, TheNextBeadsStandInTheOrderTheyComeAndMoveOnAsBeadsEnter) {
    // The test's own colour icons, loaded and held here: the battle's start drops the frames only the
    // cache holds, so whether they survive must not depend on what earlier tests left in use.
    SpriteFrameCache::instance().removeSpriteFramesFromFile("ui/common/package/battel_common.plist");
    SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common/package/battel_common.plist");
    std::vector<Ref<SpriteFrame>> held;
    for (int colour = 1; colour <= 5; ++colour) {
        SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(ModelControl::getColorIconByColor(colour));
        ASSERT_NE(f, nullptr) << colour;
        held.emplace_back(f);
    }
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    Node* preview = hud()->nextBeadLayer();
    ASSERT_NE(preview, nullptr);
    auto expected = [layer] {
        std::vector<std::pair<float, std::string>> out;
        const auto queued = layer->getFightPlayerData(1)->getNextBeadInfos();
        for (std::size_t i = 0; i < queued.size() && i < 3; ++i)
            out.emplace_back(-60.0f * static_cast<float>(i), ModelControl::getColorIconByColor(queued[i].colour));
        return out;
    };
    EXPECT_EQ(previewIcons(preview), expected());
    // A chain leaves the grid, beads come in from the queue: the preview steps along with it.
    const FightPlayerData::BeadChain chain = drawChain(layer);
    TouchDispatcher::instance().touchEnded(layer->convertToWorldSpace(chain.back()->position()));
    ASSERT_NE(untilPlayersTurn(), nullptr);
    stepFrames(30);
    EXPECT_EQ(previewIcons(preview), expected());
}

TEST_F(UI_playTest, APlayerVersusPlayerBattleShowsBothSidesBands) {
    startBattle("pvp");
    FightLayer* layer = nullptr;
    for (int i = 0; i < 3000 && !layer; ++i) {
        FightLayer* l = FightLayer::getInstance(false);
        if (l && FightManage::getInstance()->getFightState() == FightManage::kStateInPlay) layer = l;
        else stepFrames(1);
    }
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(hud()->widget("topLayer")->isVisible());
    EXPECT_FALSE(hud()->widget("bottomLayer")->isVisible());
    EXPECT_TRUE(hud()->widget("bottomLayer_pvp")->isVisible());
    EXPECT_FALSE(hud()->widget("Button_autoFight")->isTouchEnabled());
    for (int camp = 1; camp <= 2; ++camp) {
        SCOPED_TRACE(camp);
        FightPlayerData* side = layer->getFightPlayerData(camp);
        ASSERT_NE(side, nullptr);
        UIWidget* band = hud()->widget(camp == 1 ? "bottomLayer_self" : "bottomLayer_enemy");
        UIWidget* back = band->findWidgetByName(camp == 1 ? "blood_back_self" : "blood_back_enemy");
        EXPECT_EQ(UI_play::textOf(back->findWidgetByName("label_health")),
                  std::to_string(side->getHealth()) + "/" + std::to_string(side->getMaxHealth()));
        EXPECT_EQ(UI_play::textOf(band->findWidgetByName("BitmapLabel_fight")),
                  std::to_string(side->getPlayerModel()->getFighting()));
        ASSERT_NE(hud()->healthAnimator(camp), nullptr);
        // Each side's heads stand whole in their slots, on the screen, none over another.
        std::vector<Rect> heads;
        for (Node* n : band->children()) {
            auto* h = dynamic_cast<RoleHead_fight*>(n);
            if (!h) continue;
            const Point a = h->convertToWorldSpace(Point()), b = h->convertToWorldSpace(Point(h->contentSize().width, h->contentSize().height));
            const Rect r(a.x, a.y, b.x - a.x, b.y - a.y);
            const Point bandFoot = band->convertToWorldSpace(Point());
            EXPECT_GE(r.minX(), 0);
            EXPECT_LE(r.maxX(), 640);
            EXPECT_GE(r.minY(), bandFoot.y);
            EXPECT_LE(r.maxY(), bandFoot.y + band->contentSize().height);
            for (const Rect& o : heads) {
                const Rect i = o.intersection(r);
                EXPECT_FALSE(i.size.width > 0 && i.size.height > 0);
            }
            heads.push_back(r);
        }
        EXPECT_FALSE(heads.empty());
    }
    // The first-to-act sign stands on the stronger side (the player's on a tie).
    const bool meFirst = layer->getActSide() == 1;
    EXPECT_EQ(hud()->widget("bottomLayer_self")->findWidgetByName("Image_first")->isVisible(), meFirst);
    EXPECT_EQ(hud()->widget("bottomLayer_enemy")->findWidgetByName("Image_first")->isVisible(), !meFirst);
}

TEST_F(UI_playTest, TheScoreBarPutsTwoStarsInTheMiddleAndThreeAtTheEnd) {
    struct Case {
        int s, t2, t3;
        float percent;
    };
    // Up to the two-star score the bar fills its first half: 50 of 100 gives 25. The second half
    // covers the way to three stars: 150 is 50 of the 200 between 100 and 300, so 50 + 12.5 =
    // 62.5. Scores past the end stay at 100, and thresholds that are equal or zero give 100 as
    // well.
    for (const Case& c : {Case{0, 100, 300, 0}, Case{50, 100, 300, 25}, Case{100, 100, 300, 50}, Case{150, 100, 300, 62.5f},
                          Case{300, 100, 300, 100}, Case{900, 100, 300, 100}, Case{10, 0, 0, 100}, Case{100, 100, 100, 100}}) {
        SCOPED_TRACE(std::to_string(c.s) + " of " + std::to_string(c.t2) + "/" + std::to_string(c.t3));
        EXPECT_FLOAT_EQ(UI_play::scoreBarPercent(c.s, c.t2, c.t3), c.percent);
    }
}

TEST_F(UI_playTest, TheHealthWarningComesBelowThirtyPercentAndGoesWithAHeal) {
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightPlayerData* side = layer->getFightPlayerData(1);
    UIWidget* bar = hud()->widget("bottomLayer")->findWidgetByName("bar_health");
    const int max = side->getMaxHealth();
    // Integer division rounds down, so the health ends at 29 percent or a little less, always
    // under the limit.
    side->setHealth(max * 29 / 100, true);
    EXPECT_NE(bar->getChildByTag(UI_play::kTagWarning), nullptr);
    EXPECT_NE(bar->getChildByTag(UI_play::kTagBurst), nullptr) << "a drop bursts at the bar's end";
    EXPECT_EQ(bandText("bottomLayer", "label_health"), std::to_string(max * 29 / 100) + "/" + std::to_string(max));
    // Adding 99 rounds up, so the health is never below 30 percent. With a maximum of 251 this
    // gives 76, where rounding down would give 75, still under the limit, and the warning would
    // rightly stay.
    side->setHealth((max * 30 + 99) / 100, true);
    EXPECT_EQ(bar->getChildByTag(UI_play::kTagWarning), nullptr);
}

TEST_F(UI_playTest, TheClockOfATimedLevelRunsDownAndStopsWhileATipIsOpen) {
    startBattle("1003");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->isTimedMode());
    EXPECT_TRUE(hud()->widget("Image_jingyingbg")->isVisible());
    EXPECT_FALSE(hud()->isAutoAllowed()) << "no automatic play against the clock";
    EXPECT_EQ(FightManage::getInstance()->getOperateType(), FightManage::kOperateByHand);
    stepFrames(15);  // half a second of a turn of 8 s
    // Times are in milliseconds and a turn has 8000. With 500 used up, 7500 are left: the label
    // reads "7.500" and the bar stands at 93.75 percent.
    const int left = 8000 - layer->getScoreTime();
    char expect[16];
    std::snprintf(expect, sizeof expect, "%.3f", left / 1000.0);
    EXPECT_EQ(text("Label_time"), expect);
    EXPECT_NEAR(percent(hud()->widget("time_bar")), left * 100.0f / 8000, 0.01f);
    EXPECT_EQ(hud()->widget("time_bg")->opacity(), 255) << "faded in";
    layer->setTipOpen(true);
    // The text is taken after the tip opens and before any frame runs, so the 30 frames that
    // follow must leave it unchanged.
    const std::string frozen = text("Label_time");
    stepFrames(30);
    EXPECT_EQ(text("Label_time"), frozen);
    layer->setTipOpen(false);
    // One frame is enough to see the clock run again, since the label shows thousandths of a
    // second.
    stepFrames(1);
    EXPECT_NE(text("Label_time"), frozen);
}

TEST_F(UI_playTest, TheSpeedButtonStepsThroughTheOpenSpeeds) {
    struct Case {
        const char* open;  // Lua list of open features
        int from, to;
        const char* title;
        bool warned;
    };
    // With everything open, 1 goes to 2 and 3 wraps round to 1. When the next speed is locked the
    // player is warned and drops back to 1, so 2 becomes 1, and 1 stays at 1.
    const Case cases[] = {
        {"{autofight=true, speed2=true, speed3=true}", 1, 2, "x2", false},
        {"{autofight=true, speed2=true, speed3=true}", 3, 1, "x1", false},
        {"{autofight=true, speed2=true}", 2, 1, "x1", true},
        {"{autofight=true, speed2=true}", 1, 2, "x2", false},
        {"{autofight=true}", 1, 1, "x1", true},
    };
    startBattle("1001");
    ASSERT_NE(untilPlayersTurn(), nullptr);
    FightManage* fm = FightManage::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " at " + std::to_string(c.from));
        // Running this chunk for each case replaces the Lua functions, so the warning count starts
        // at 0 again and they close over that case's list. Comparing with true turns a feature
        // missing from the list into false.
        lua(std::string("local open = ") + c.open +
            " function getGongnengIsOpen(name) return open[name] == true end"
            " local warnings = 0 function getOpenModelPro(name, what) warnings = warnings + 1 return name .. ' is locked' end"
            " function Test_warnings() return warnings end");
        // Both stored speeds and the loop's time scale are set together, so a case starts from one
        // consistent speed whatever the case before it left behind.
        fm->setIntValueDic("gameSpeed", c.from, true);
        fm->setIntValueDic("pveSpeed", c.from, true);
        Loop::instance().setTimeScale(static_cast<float>(c.from));
        hud()->speedPressed();
        EXPECT_EQ(fm->getIntValueDic("gameSpeed"), c.to);
        EXPECT_FLOAT_EQ(Loop::instance().timeScale(), static_cast<float>(c.to));
        // The setup above does not touch the button's title. When a press is refused at speed 1
        // the button may still carry the title of the previous case, so it is compared only in the
        // other cases.
        if (c.to != c.from || !c.warned) {
            EXPECT_EQ(text("Button_speed"), c.title);
        }
        // Starting at -1 keeps a call that never wrote its result apart from a count of 0.
        int warnings = -1;
        ASSERT_TRUE(LuaManage::sharedHD(true)->cppCallLuaFun("Test_warnings", "%:%d", &warnings));
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
    }
}

TEST_F(UI_playTest, AutomaticPlayIsSwitchedFromItsButton) {
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    FightManage* fm = FightManage::getInstance();
    ASSERT_EQ(fm->getOperateType(), FightManage::kOperateByHand);
    auto* button = dynamic_cast<UIButton*>(hud()->widget("Button_autoFight"));
    ASSERT_NE(button, nullptr);
    TouchDispatcher& touches = TouchDispatcher::instance();
    const Point at = middleOf(button);
    touches.touchBegan(at);
    touches.touchEnded(at);
    EXPECT_EQ(fm->getOperateType(), FightManage::kOperateAuto);
    // The title names the mode a press would switch to, not the current one: "Manual" while the
    // battle plays itself, "Auto" while it is played by hand.
    EXPECT_EQ(text("Button_autoFight"), "Manual");
    // The battle now plays itself: a chain attacks without a touch.
    int frames = 0;
    while (layer->getChainLength() == 0 && frames++ < 900) stepFrames(1);
    // The wait above ends after 900 frames at the latest without failing, so this check is what
    // reports a battle that never started a chain.
    EXPECT_GT(layer->getChainLength(), 0);
}

}  // namespace
}  // namespace lune::test
