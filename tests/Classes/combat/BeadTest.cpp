// Beads on the grid: where cells are for both camps and grid heights, frame-stepped moves that end
// when their actions say, the counters the moves and removals change, touch and link tests,
// colours and shadows, health bars, chain marks, number pop-ups, loot, bad monster ids, and a
// golden picture of both sides' filled grids.
#include "tests/Classes/battle/BoardFixture.h"

#include <cmath>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffStreak.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/EventData.h"
#include "Classes/widgets/TipsBase.h"
#include "engine/loop/Loop.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/render/Texture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"

namespace lune::test {
namespace {

// Helpers that build bead models by hand, so most tests need no role or monster tables. The
// timings below are counted in frames at 30 a second: 0.2 s is 6 frames.
class BeadTest : public BoardFixture {
protected:
    // The type is kHero even for colour 5; it is the bead made from the model that turns into a
    // healing one. Attack 40 and recover 12 are the base of numbers expected further down, such as
    // 40 x 1.25 = 50 in the pop-up test.
    BeadModel* heroModel(int colour, int camp = 1) {
        BeadModel* m = BeadModel::create();
        m->setBeadType(Bead::kHero);
        m->setBeadColor(colour);
        m->setIntValueDic("camp", camp, true);
        m->setAttack(40, true);
        m->setRecover(12, true);
        return m;
    }
    // Sets no colour, and a monster's colour is expected to read 0. A health of 0 makes a monster
    // that is ready to die.
    BeadModel* monsterModel(int health, int maxHealth) {
        BeadModel* m = BeadModel::create();
        m->setBeadType(Bead::kMonster);
        m->setIntValueDic("camp", 2, true);
        m->setMaxHealth(maxHealth, true);
        m->setHealth(health, true);
        return m;
    }
    // A picture frame of one colour in the sprite-frame cache.
    // With a mark, the right two columns carry it (to see which way a picture faces).
    static void addFrame(const std::string& name, int w, int h, Rgba colour, Rgba mark = Rgba(0, 0, 0, 0)) {
        Image img(w, h);
        // A mark with alpha 0, the default, means no mark and the picture is one plain colour.
        // With w = 20 a mark would fill columns 18 and 19.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setColor(x, y, (mark.a != 0 && x >= w - 2) ? mark : colour);
        Texture* t = Texture::create(img);
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, float(w), float(h))), name);
    }
    // A number can be drawn by either class of label, so both are tried. "?" marks a node that is
    // neither, which keeps it apart from a label that is empty.
    static std::string labelText(Node* label) {
        if (auto* t = dynamic_cast<TextLabel*>(label)) return t->string();
        if (auto* bl = dynamic_cast<BitmapLabel*>(label)) return bl->string();
        return "?";
    }
    // Reads the tint from the effects recorded on the node, in the form "255_0_0". No record and
    // no tint both give "".
    static std::string tintOf(Node* n) {
        JsonObject* j = EffUtil::recordedEffects(n);
        return j && j->value.isObject() ? j->value.get("colorMatrixColor", "").asString() : "";
    }
    static std::string pictureOf(Node* n) {
        auto* s = dynamic_cast<Sprite*>(n);
        return s ? s->pictureName() : "";
    }
    // Only for beads that have a bar: heroes return null from getBloodBar(), which would be
    // followed here without a check.
    ProgressTimer* barOf(Bead* b) { return static_cast<ProgressTimer*>(b->getBloodBar()->getChildByTag(Bead::kBloodBarTag)); }
};

// ---- geometry -----------------------------------------------------------------------------------

struct PosCase {
    int camp, gridHeight, offY;
    float layerScale;
    int row, col;
    float x, y;
};

TEST_F(BeadTest, CellPositionsForBothCampsAndHeights) {
    // Cells are 123 wide and 146 high, row 0 is the top row, and halves are cut off. Camp 1's
    // column 2 is at 2.5 x 123 = 307.5, so 307, and camp 2 mirrors it to 640 - 307 = 333. At a
    // scale of 0.8 the offset grows to 190 / 0.8 = 237.5, and the bottom row stands at 237.5 + 73
    // = 310.5, so 310.
    const PosCase cases[] = {
        {1, 4, 175, 1, 0, 0, 61, 686},    {1, 4, 175, 1, 3, 2, 307, 248},  {2, 4, 175, 1, 0, 0, 579, 686},
        {2, 4, 175, 1, 3, 2, 333, 248},   {1, 4, 175, 1, 1, -1, -61, 540}, {2, 4, 175, 1, 1, -3, 947, 540},
        {1, 5, 175, 1, 0, 0, 61, 832},    {1, 5, 175, 1, 4, 1, 184, 248},  {2, 5, 175, 1, 4, 1, 456, 248},
        // Player versus player: the layer is scaled to 0.8 and the grids sit at 190. The scale is a
        // float, so 640 / 0.8 reads 799.99998 and its integer part is 799.
        {1, 4, 190, 0.8f, 0, 0, 61, 748}, {2, 4, 190, 0.8f, 0, 0, 738, 748}, {2, 4, 190, 0.8f, 3, 2, 492, 310},
    };
    for (const PosCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "camp " << c.camp << " rows " << c.gridHeight << " scale " << c.layerScale
                                        << " cell " << c.row << "_" << c.col);
        // Two globals differ only in case: GRID_HEIGHT is the number of rows, gridHeight the
        // height of one cell. Mixing them up still compiles.
        GRID_HEIGHT = c.gridHeight;
        beadOffY = c.offY;
        board->setScale(c.layerScale);
        EXPECT_EQ(Bead::getPosByNode(c.row, c.col, c.camp), Point(c.x, c.y));
    }
    // Camp 2 mirrors camp 1 about the centre of the (scaled) window.
    board->setScale(0.8f);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(Bead::getPosByNode(r, col, 1).x + Bead::getPosByNode(r, col, 2).x, 799);
}

TEST_F(BeadTest, CellUnderAPoint) {
    for (int gridH : {4, 5}) {
        GRID_HEIGHT = gridH;
        for (int r = 0; r < gridH; ++r)
            for (int c = 0; c < 3; ++c) {
                // The result holds the row in x and the column in y. The column comes with a
                // fraction, because the point lies inside the cell, so it is rounded down before
                // the comparison.
                const Point cell = Bead::getNodeByPos(Bead::getPosByNode(r, c, 1));
                EXPECT_EQ(cell.x, r);
                EXPECT_EQ(std::floor(cell.y), c);
            }
        // A point below the bottom row gives a row equal to the number of rows, one past the last
        // valid index, so callers have to check the range before using it.
        EXPECT_EQ(Bead::getNodeByPos(Point(61, 100)).x, gridH);
    }
}

// ---- moves --------------------------------------------------------------------------------------

TEST_F(BeadTest, SlideLandsWhenItsActionsSay) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    // The last argument picks the kind of move: 0 places the bead at once, 1 slides it along a
    // row, 2 slides it to another row and 3 drops it from above.
    b->setNodeInfo(0, -3, 0);
    const Point start = b->position();
    const Point target = Bead::getPosByNode(0, 0, 1);
    // The path is filled by hand here. The bead is expected to have emptied it by the time it
    // arrives.
    b->getMovePath() = {start, target};
    // moveBeadConst counts the moves still under way. It is set to 1 as if this slide were the
    // last one, so the end of the slide brings it to 0 and lets the other side act.
    moveBeadConst = 1;
    b->setNodeInfo(0, 0, 1);
    // 3 columns x 0.2 s: 18 frames; the bead arrives on the 18th, not before.
    stepFrames(17);
    EXPECT_NE(b->position(), target);
    EXPECT_GT(b->position().x, start.x);
    stepFrames(1);
    EXPECT_EQ(b->position(), target);
    EXPECT_TRUE(b->getMovePath().empty());
    // 0.2 s later the move ends: the counter goes down in that callback, and 0.3 s after it the
    // other side acts.
    stepFrames(5);
    // The slide lands on frame 18 and ends 0.2 s later on frame 24, so after 23 frames the count
    // must still stand.
    EXPECT_EQ(moveBeadConst, 1);
    stepFrames(1);
    EXPECT_EQ(moveBeadConst, 0);
    const uint64_t ended = frameNumber();
    stepFrames(20);
    // 0.3 s is 9 frames. Comparing the whole list also shows that the other side acted just once
    // in the 20 frames.
    EXPECT_EQ(board->enemyActionFrames, (std::vector<uint64_t>{ended + 9}));
}

TEST_F(BeadTest, RowChangeSlidesAtTheSlowerRate) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    b->setNodeInfo(0, 1, 0);
    // Move kind 2 is the row change. 0.25 s is 7.5 frames, so the eighth frame is the first on
    // which the bead can have arrived.
    b->setNodeInfo(3, 1, 2);
    // 3 rows x 0.2 s / 2.4 = 0.25 s: between the 7th and the 8th frame.
    stepFrames(7);
    EXPECT_NE(b->position(), Bead::getPosByNode(3, 1, 1));
    stepFrames(1);
    EXPECT_EQ(b->position(), Bead::getPosByNode(3, 1, 1));
}

TEST_F(BeadTest, DropBouncesThenStops) {
    Bead* b = Bead::creatMe(heroModel(2), true);
    board->addBead(b, true);
    // Row -2 lies above the grid, where a new bead waits before it falls in.
    b->setNodeInfo(-2, 1, 0);
    // Any count other than 0 would do. It has to be unchanged at the end, which shows that a drop
    // leaves the counter of moves alone.
    moveBeadConst = 4;
    b->setNodeInfo(1, 1, 3);
    const Point target = Bead::getPosByNode(1, 1, 1);
    stepFrames(18);  // 3 rows x 0.2 s
    EXPECT_EQ(b->position(), target);
    stepFrames(3);  // rising 20 in 0.1 s
    EXPECT_EQ(b->position(), target + Point(0, 20));
    // Fall and bounce take 0.96 s, or 28.8 frames. After 28 frames the tagged action must still be
    // running, and after 30 it has to be gone with the bead back on its cell.
    stepFrames(7);
    EXPECT_NE(b->getActionByTag(Bead::kMoveTag), nullptr);
    stepFrames(2);  // 0.6 + 0.36 s
    EXPECT_EQ(b->position(), target);
    EXPECT_EQ(b->getActionByTag(Bead::kMoveTag), nullptr);
    // A drop ends without counting.
    EXPECT_EQ(moveBeadConst, 4);
}

TEST_F(BeadTest, OpeningRunsInAndStartsTheBattleOnce) {
    FightPlayerData* s = side();
    // Fills the 4 x 3 grid, so 12 beads start outside it and beginBeadNum counts those whose
    // run-in has not ended.
    s->initBead();
    EXPECT_EQ(beginBeadNum, 12);
    // The run-in and the pause after it take 0.8 s, 24 frames. One frame earlier each bead already
    // stands in its cell, but none has been counted off.
    stepFrames(23);
    EXPECT_EQ(beginBeadNum, 12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s->getBeadAt(r, c)->position(), Bead::getPosByNode(r, c, 1));
    stepFrames(1);  // 0.6 s running in, 0.2 s standing
    EXPECT_EQ(beginBeadNum, 0);
    const std::string events = respondedEvents();
    // The first and the last place found are the same, so the event was sent exactly once.
    // "fight_play" has 10 letters, which is why the next line compares the last 10 characters:
    // nothing was sent after it.
    EXPECT_EQ(events.find("fight_play"), events.rfind("fight_play"));
    EXPECT_EQ(events.substr(events.size() - 10), "fight_play");
    EXPECT_TRUE(board->enemyActionFrames.empty());
}

TEST_F(BeadTest, OpponentRunsInMirrored) {
    FightManage::getInstance()->setEnterType(FightManage::kEnterPvp);
    FightPlayerData* two = makeSide(2, 12);
    two->initBead();
    Bead* front = two->getBeadAt(0, 2);
    // Column 2 is the front one. Camp 2 enters from column -1, which for it lies beyond the right
    // edge, and runs to the left, so the larger x is the starting one.
    EXPECT_EQ(front->position(), Bead::getPosByNode(0, -1, 2));
    // A negative horizontal scale turns the picture round to face the player's grid.
    EXPECT_LT(front->getRoleSprite()->scaleX(), 0);
    stepFrames(18);
    EXPECT_EQ(front->position(), Bead::getPosByNode(0, 2, 2));
    EXPECT_GT(Bead::getPosByNode(0, -1, 2).x, Bead::getPosByNode(0, 2, 2).x);
}

// The value -1 means that no opening is being counted. endMove() must not take it further down,
// and as no slide was started it leaves moveBeadConst alone too.
TEST_F(BeadTest, BeginCountOfMinusOneIsLeftAlone) {
    beginBeadNum = -1;
    moveBeadConst = 1;
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    b->endMove();
    EXPECT_EQ(beginBeadNum, -1);
    EXPECT_EQ(moveBeadConst, 1);
}

// ---- touch and link ----------------------------------------------------------------------------

TEST_F(BeadTest, TouchSkipsTheCornerSquares) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    b->setNodeInfo(1, 1, 0);
    const Point at = b->position();
    const float w = float(gridWidth), h = float(gridHeight);
    // Integer halves: a cell of 123 x 146 has its corner 61 and 73 away from the middle.
    const Point minCorner = at - Point(float(gridWidth / 2), float(gridHeight / 2));
    // A point an eighth of the way in on both axes falls into a corner and is refused. The same
    // eighth on one axis only, with the other at the middle, is accepted. This lets a diagonal
    // drag pass between two cells without picking up the neighbours.
    EXPECT_FALSE(b->checkTouch(minCorner + Point(w / 8, h / 8)));
    EXPECT_FALSE(b->checkTouch(minCorner + Point(w - w / 8, h - h / 8)));
    EXPECT_TRUE(b->checkTouch(minCorner + Point(w / 8, h / 2)));
    EXPECT_TRUE(b->checkTouch(minCorner + Point(w / 2, h / 8)));
    EXPECT_TRUE(b->checkTouch(at));
    EXPECT_FALSE(b->checkTouch(at + Point(w, 0)));
}

TEST_F(BeadTest, LinkAndAttackTests) {
    Bead* a = Bead::creatMe(heroModel(1), true);
    Bead* b = Bead::creatMe(heroModel(1), true);
    Bead* far = Bead::creatMe(heroModel(1), true);
    Bead* heal = Bead::creatMe(heroModel(5), true);
    a->setNodeInfo(0, 0, 0);
    b->setNodeInfo(1, 1, 0);
    far->setNodeInfo(2, 2, 0);
    heal->setNodeInfo(0, 1, 0);
    EXPECT_TRUE(b->checkCanLink(a));
    EXPECT_FALSE(far->checkCanLink(a));
    EXPECT_FALSE(heal->checkCanLink(a));
    EXPECT_EQ(heal->getBeadType(), Bead::kHealing);
    b->getBeadModel()->setBuffHuiheNumValue(Bead::kStunValue, 1, true);
    EXPECT_FALSE(b->checkCanLink(a));
    EXPECT_FALSE(a->checkCanLink(b));
    EXPECT_FALSE(b->checkCanAttack());
    EXPECT_TRUE(b->checkCanLink(nullptr)) << "a stunned bead may start a chain; it does not attack";
    a->getBeadModel()->setBuffHuiheNumValue(Bead::kNoLinkValue, 1, true);
    EXPECT_FALSE(a->checkCanLink(nullptr));
    EXPECT_TRUE(a->checkCanAttack());
}

// The chain rule over link facts, the one both hand-drawn and automatic chains follow. Beads are
// named by letters; the chain is the letters in order, the candidate the last letter.
struct ChainStepCase {
    const char* name;
    const char* chain;
    char candidate;
    Bead::ChainStep want;
};

TEST(ChainRule, StepsTable) {
    // a-e: red heroes in a row and a diagonal; s stunned, n may not start, m a monster, h healing,
    // b blue, f red but two columns away.
    struct Named {
        char name;
        Bead::LinkFacts facts;
    };
    static const int ids[16] = {};
    const Named beads[] = {
        {'a', {0, 0, Bead::kHero, 1, true, true, false, &ids[0]}},
        {'c', {0, 1, Bead::kHero, 1, true, true, false, &ids[1]}},
        {'d', {1, 2, Bead::kHero, 1, true, true, false, &ids[2]}},
        {'e', {1, 1, Bead::kHero, 1, true, true, false, &ids[3]}},
        {'s', {1, 0, Bead::kHero, 1, true, false, false, &ids[4]}},
        {'n', {1, 0, Bead::kHero, 1, false, true, false, &ids[5]}},
        {'m', {1, 1, Bead::kMonster, 0, true, true, true, &ids[6]}},
        {'h', {1, 1, Bead::kHealing, 0, true, true, false, &ids[7]}},
        {'b', {1, 1, Bead::kHero, 2, true, true, false, &ids[8]}},
        {'f', {0, 3, Bead::kHero, 1, true, true, false, &ids[9]}},
    };
    auto facts = [&](char c) -> const Bead::LinkFacts& {
        for (const Named& b : beads)
            if (b.name == c) return b.facts;
        ADD_FAILURE() << "no bead " << c;
        return beads[0].facts;
    };
    using S = Bead::ChainStep;
    const ChainStepCase cases[] = {
        {"a bead starts an empty chain", "", 'a', S::kJoin},
        {"a stunned bead may start", "", 's', S::kJoin},
        {"a bead held back from linking does not start", "", 'n', S::kRefused},
        {"the rule lets a monster start; the battle layer takes it as the target", "", 'm', S::kJoin},
        {"a neighbour of the same colour joins", "a", 'c', S::kJoin},
        {"a diagonal neighbour joins", "c", 'd', S::kJoin},
        {"two columns away is refused", "c", 'f', S::kRefused},
        {"another colour is refused", "a", 'b', S::kRefused},
        {"another type is refused", "a", 'h', S::kRefused},
        {"a monster never joins", "a", 'm', S::kRefused},
        {"nothing follows a monster", "m", 'e', S::kRefused},
        {"nothing links to a stunned bead", "s", 'a', S::kRefused},
        {"a stunned bead links to nothing", "a", 's', S::kRefused},
        {"a bead held back from linking does not join either", "a", 'n', S::kRefused},
        {"the second-to-last steps the chain back", "acd", 'c', S::kStepBack},
        {"the last bead is in the chain", "acd", 'd', S::kInChain},
        {"an earlier bead is in the chain", "acde", 'a', S::kInChain},
        {"stepping back comes before the neighbour test", "ac", 'a', S::kStepBack},
        {"a longer chain grows from its last bead", "ace", 'd', S::kJoin},
    };
    for (const ChainStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const Bead::LinkFacts*> chain;
        for (const char* p = c.chain; *p; ++p) chain.push_back(&facts(*p));
        EXPECT_EQ(Bead::chainStep(chain.data(), chain.size(), facts(c.candidate)), c.want);
    }
}

// ---- colours, info, bars, marks, pop-ups -------------------------------------------------------

TEST_F(BeadTest, ColourChangesTypeAndShadow) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    EXPECT_EQ(b->getShadowName(), "di_hong.png");
    // Type follows colour: 5 makes a hero bead a healing one, and any other colour set later has
    // to turn it back, as the next change shows.
    b->changeBeadColor(5, true);
    EXPECT_EQ(b->getBeadType(), Bead::kHealing);
    EXPECT_EQ(b->getShadowName(), "di_xue.png");
    b->changeBeadColor(2, true);
    EXPECT_EQ(b->getBeadType(), Bead::kHero);
    EXPECT_EQ(b->getShadowName(), "di_lan.png");
    // Not immediate: the shadow changes a third of the effect's length later (no effect art: at once).
    b->changeBeadColor(3, false);
    // The colour itself changes in the call, so rules that read it need not wait for the effect;
    // only the shadow comes later.
    EXPECT_EQ(b->getBeadColor(), 3);
    stepFrames(1);
    EXPECT_EQ(b->getShadowName(), "di_lv.png");
    EXPECT_EQ(b->getShadow()->pictureName(), "di_lv.png");
    Bead* m = Bead::creatMe(monsterModel(5, 10), true);
    // Monsters have no colour to change. The call must leave both the colour 0 and the plain
    // shadow as they were.
    m->changeBeadColor(2, false);
    EXPECT_EQ(m->getBeadColor(), 0);
    EXPECT_EQ(m->getShadowName(), Bead::kFileShadow);
}

TEST_F(BeadTest, InfoShowsAttackOrRecoverAndBadges) {
    Bead* hero = Bead::creatMe(heroModel(1), true);
    // The number is the info node's child with tag 1. It is the attack for a hero and the recover
    // value for a healing bead.
    auto text = [](Node* info) {
        Node* label = info->getChildByTag(1);
        if (auto* t = dynamic_cast<TextLabel*>(label)) return t->string();
        if (auto* bl = dynamic_cast<BitmapLabel*>(label)) return bl->string();
        return std::string("?");
    };
    EXPECT_EQ(text(hero->getInfoNode()), "40");
    EXPECT_EQ(hero->getInfoNode()->parent(), board->getSubLayer(BattleBoard::kInfo));
    Bead* heal = Bead::creatMe(heroModel(5), true);
    EXPECT_EQ(text(heal->getInfoNode()), "12");
    BeadModel* friendModel = heroModel(2);
    friendModel->setIntValueDic("roleIndex", 13, true);
    Bead* fromFriend = Bead::creatMe(friendModel, true);
    // The third child is the extra badge that this roleIndex brings.
    EXPECT_EQ(fromFriend->getInfoNode()->childCount(), 3u);
    // A false second argument makes an extra cell rather than a main bead. It takes up its place
    // but draws no picture and has no info node.
    Bead* sub = Bead::creatMe(heroModel(2), false);
    EXPECT_EQ(sub->getInfoNode(), nullptr);
    EXPECT_FALSE(sub->getRoleSprite()->isVisible());
}

TEST_F(BeadTest, HealthBarRatio) {
    Bead* m = Bead::creatMe(monsterModel(1, 100), true);
    ASSERT_NE(m->getBloodBar(), nullptr);
    board->addBead(m, true);
    m->updateBlood(true);
    // One of 100 would be 1 percent, but a living monster's bar never shows less than 5, so that
    // it stays visible. Only a health of exactly 0 empties it.
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 5);
    m->getBeadModel()->setHealth(0, true);
    m->updateBlood(true);
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 0);
    m->getBeadModel()->setHealth(80, true);
    // With false the bar moves instead of jumping. It goes from 0 to 80 in 12 frames, so halfway
    // through it reads 40.
    m->updateBlood(false);
    stepFrames(6);
    EXPECT_NEAR(barOf(m)->percentage(), 40, 0.01);
    stepFrames(6);
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 80);
    // The bar fades out within 9 frames, and the node is still there afterwards with opacity 0.
    m->hideBlood();
    stepFrames(9);
    EXPECT_EQ(m->getBloodBar()->opacity(), 0);
    // Heroes carry no bar.
    EXPECT_EQ(Bead::creatMe(heroModel(1), true)->getBloodBar(), nullptr);
}

TEST_F(BeadTest, ChainMarkGrowsOnlyWithinATurn) {
    // Rates are stored in percent under the chain length: 150 is shown as "x1.5".
    FightManage::getInstance()->setIntValueDic("attackLinkRate_5", 150, true);
    FightManage::getInstance()->setIntValueDic("attackLinkRate_7", 210, true);
    Bead* m = Bead::creatMe(monsterModel(50, 100), true);
    m->showChain(5);
    Node* mark = m->getChainNode();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parent(), LayerManage::getInstance(false)->fightUIEffLayer);
    EXPECT_EQ(static_cast<Sprite*>(mark->getChildByTag(100))->pictureName(), "ui/common/icon_chain_2.png");
    auto rate = [&] {
        Node* l = mark->getChildByTag(102);
        if (auto* t = dynamic_cast<TextLabel*>(l)) return t->string();
        return std::string("?");
    };
    EXPECT_EQ(rate(), "x1.5");
    // A shorter chain in the same turn must not lower the mark, so both the shown length and the
    // rate stay at 5's values.
    m->showChain(3);
    EXPECT_EQ(m->getChainShown(), 5);
    EXPECT_EQ(rate(), "x1.5");
    m->showChain(7);
    EXPECT_EQ(rate(), "x2.1");
    EXPECT_EQ(static_cast<Sprite*>(mark->getChildByTag(100))->pictureName(), "ui/common/icon_chain_3.png");
    // Hiding sets the shown length back to 0 and takes the mark off its layer, but the bead keeps
    // the node. That is why a chain of 2 shows again afterwards although 7 was shown before, and
    // why the same pointer can be checked.
    m->hideChain();
    EXPECT_EQ(m->getChainShown(), 0);
    EXPECT_EQ(mark->parent(), nullptr);
    m->showChain(2);
    EXPECT_EQ(mark->parent(), LayerManage::getInstance(false)->fightUIEffLayer);
}

TEST_F(BeadTest, NumberPopUpValues) {
    FightManage::getInstance()->setIntValueDic("attackLinkRate_1", 100, true);
    FightManage::getInstance()->setIntValueDic("attackLinkRate_4", 125, true);
    Bead* hero = Bead::creatMe(heroModel(1), true);
    Bead* heal = Bead::creatMe(heroModel(5), true);
    Bead* m = Bead::creatMe(monsterModel(5, 10), true);
    // The argument is the place in the chain counted from 0, while the rate keys count from 1.
    // Place 3 therefore uses attackLinkRate_4: 40 x 125 / 100 = 50 for the hero and 12 x 125 / 100
    // = 15 for the healing bead.
    EXPECT_EQ(hero->showNumTips(3), 50);
    EXPECT_EQ(heal->showNumTips(3), 15);
    EXPECT_EQ(heal->showNumTips(0), 12);
    // Monsters get no pop-up and report 0.
    EXPECT_EQ(m->showNumTips(0), 0);
    EXPECT_EQ(hero->getNumTips()->parent(), board->getSubLayer(BattleBoard::kTop));
    // Returns the number that was showing and clears it, so a second call gives 0 and nothing can
    // be counted twice.
    EXPECT_EQ(hero->hideNumTips(), 50);
    EXPECT_EQ(hero->hideNumTips(), 0);
}

TEST_F(BeadTest, NumberPopUpRateFontByPlaceInTheChain) {
    Bead* hero = Bead::creatMe(heroModel(1), true);
    // The values stand on both sides of each change of font, which come at places 4, 8 and 11. The
    // last case goes back to place 2, since a chain can shrink and the font has to follow it down.
    const std::pair<int, const char*> cases[] = {{0, "font/font_fight_2_0.fnt"},  {3, "font/font_fight_2_0.fnt"},
                                                 {4, "font/font_fight_2_1.fnt"},  {7, "font/font_fight_2_1.fnt"},
                                                 {8, "font/font_fight_2_2.fnt"},  {10, "font/font_fight_2_2.fnt"},
                                                 {11, "font/font_fight_2_3.fnt"}, {2, "font/font_fight_2_0.fnt"}};
    for (const auto& [place, font] : cases) {
        // The same bead is used for every case, so each call has to replace the former rate and
        // number instead of adding to them.
        hero->showNumTips(place);
        EXPECT_EQ(hero->getNumTipsFont(), font) << place;
        // One rate and one number, whatever the font.
        EXPECT_EQ(hero->getNumTips()->nameTags().size(), 2u);
        EXPECT_NE(hero->getNumTips()->getObjByTagName("rate"), nullptr);
    }
}

// A side's next bead: its colour and role from the queue, its model made from the role once and
// kept for the role's next time on the grid.
TEST_F(BeadTest, SideBeadsKeepTheirRolesModel) {
    // The weights are set so that the drawn colour is known in advance; the check below counts on
    // 2.
    setColourWeights(0, 100, 0, 0, 100);
    FightPlayerData* s = side();
    Bead* first = Bead::creatMe(1);
    ASSERT_NE(first, nullptr);
    BeadModel* model = first->getBeadModel();
    // heroIndex counts from 1 and the side's roles from 0, hence the 1 taken off before the role
    // is looked up.
    const int role = model->getIntValueDic("heroIndex") - 1;
    EXPECT_EQ(first->getBeadColor(), 2);
    EXPECT_EQ(first->getBeadType(), Bead::kHero);
    EXPECT_EQ(model->getIntValueDic("camp"), 1);
    EXPECT_EQ(model->getIntValueDic("linkIndex"), 0);
    EXPECT_EQ(model->getIntValueDic("firstCreat"), 1);
    EXPECT_EQ(model->getMyKemuId(), s->getRoleAt(role)->getMyID());
    EXPECT_EQ(model->getAttack(), s->getRoleAt(role)->getAttack());
    EXPECT_EQ(s->getBeadModelDic()->objectForKey(role), model);
    // Every other role is taken and the queue holds descriptions without a role; when the role
    // comes back, the next bead is that role again.
    while (s->getNowBeadIndex() != -1) {
    }
    // Descriptions made while roles were still free are used up first. New ones join the queue
    // without a role, which reads as -1.
    for (int i = 0; i < 3; ++i) s->getNowCreatBeadInfo();
    for (const auto& queued : s->getNextBeadInfos()) EXPECT_EQ(queued.roleIndex, -1);
    s->returnRoleToPool(role);
    // An odd health value marks this model. A new model made from the role would not carry it, so
    // finding 3 again shows that the old one was reused with its state.
    model->setHealth(3, true);
    Bead* again = Bead::creatMe(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getBeadModel(), model);
    EXPECT_EQ(model->getHealth(), 3);
}

// ---- monsters, loot and removal -----------------------------------------------------------------

TEST_F(BeadTest, MonsterFromItsId) {
    addMonster("mon_1", 30, 7);
    Bead* m = Bead::creatMe(std::string("mon_1"));
    ASSERT_NE(m, nullptr);
    BeadModel* model = m->getBeadModel();
    EXPECT_EQ(model->getIntValueDic("camp"), 2);
    EXPECT_EQ(model->getMyLevel(), 1);
    EXPECT_EQ(model->getMaxHealth(), 30);
    EXPECT_EQ(model->getAttack(), 7 + 2);
    ASSERT_NE(m->getBloodBar(), nullptr);
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 100);
    // An unknown id gives null and a line in the log, so callers that create monsters from level
    // data have to check the result.
    EXPECT_EQ(Bead::creatMe(std::string("mon_unknown")), nullptr);
    EXPECT_TRUE(log.contains("creat bead failed: no monster of id mon_unknown"));
}

// The chain's two multipliers of a bead: 1 when made, read back as stored through their accessors.
TEST_F(BeadTest, TheAttackMultipliersStartAtOneAndReadBackAsSet) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    BeadAttack* a = &b->attack();
    EXPECT_FLOAT_EQ(a->getAttackRate(), 1.0f);
    EXPECT_FLOAT_EQ(a->getAttackSocreRateNum(), 1.0f);
    for (float rate : {1.1f, 1.5f, 0.25f, 2.0f}) {
        a->setAttackRate(rate);
        a->setAttackSocreRateNum(rate * 2);
        EXPECT_FLOAT_EQ(a->getAttackRate(), rate);
        EXPECT_FLOAT_EQ(a->getAttackSocreRateNum(), rate * 2);
    }
}

TEST_F(BeadTest, LootOfMainBeadsOnly) {
    Bead* m = Bead::creatMe(monsterModel(0, 10), true);
    m->getBeadModel()->setDropNums(2);
    m->getBeadModel()->setDropMoneyNum(30);
    Bead* sub = Bead::creatMe(monsterModel(0, 10), false);
    sub->getBeadModel()->setDropNums(5);
    // Extra cells must not drop anything, or a monster that covers several cells would pay out
    // once for each of them.
    EXPECT_EQ(sub->dropGoods(), 0);
    EXPECT_EQ(FightManage::getInstance()->getIntValueDic("nowDropNum"), 0);
    Node* fly = LayerManage::getInstance(false)->fightUIEffLayer;
    const std::size_t before = fly->childCount();
    // The return value is a time in seconds, which a dying monster waits before it is taken away.
    EXPECT_FLOAT_EQ(m->dropGoods(), 0.02f);
    EXPECT_EQ(FightManage::getInstance()->getIntValueDic("nowDropNum"), 2);
    EXPECT_EQ(FightManage::getInstance()->getDropMoneyNum(), 30);
    // Two boxes and twenty coins fly. The number of coins is not the sum of money, which is 30
    // here and is added to the battle's total at once.
    EXPECT_EQ(fly->childCount(), before + 2 + 20);
    EXPECT_EQ(board->dropRefreshes, 1);
    stepFrames(60);
    // Boxes and coins fly to the HUD and are gone.
    EXPECT_EQ(fly->childCount(), before);
    run("SoundText = table.concat(Sounds, ' ')");
    const std::string sounds = globalString("SoundText");
    // The fixture's Lua side collects the played sounds in order. Position 0 means that the box
    // sound came first; the coin sound only has to be somewhere in the list.
    EXPECT_EQ(sounds.find("sound/effect/S_drop_case.mp3"), 0u);
    EXPECT_NE(sounds.find("sound/effect/S_drop_money.mp3"), std::string::npos);
}

TEST_F(BeadTest, HeroLeavesThenRefillsWhenTheLastIsGone) {
    FightPlayerData* s = side();
    fillGrid(s, {"RRR", "GGG", "BBB", "YYY"});
    Bead* a = s->getBeadAt(0, 2);
    Bead* b = s->getBeadAt(0, 1);
    // The cells are emptied before the beads walk off, because the grid must already count them as
    // free when the refill looks for gaps.
    s->removeBeadAt(0, 2);
    s->removeBeadAt(0, 1);
    // deletNum counts the beads still leaving. Each takes one off when it has gone, and the grid
    // is refilled only when the count reaches 0.
    deletNum = 2;
    // Held because the test looks at the bead after it has left the board, which would otherwise
    // free it. The second bead is not touched again and needs no hold.
    a->retain();
    a->deleteMeByAction();
    b->deleteMeByAction();
    EXPECT_EQ(a->getShadow(), nullptr);
    EXPECT_TRUE(a->getIsDeleting());
    // A hero walks to column -1: distance x 0.5 / window width seconds.
    const Point out = Bead::getPosByNode(0, -1, 1);
    const float seconds = (Bead::getPosByNode(0, 2, 1).x - out.x) * 0.5f / 640;
    // The way is 307 + 61 = 368 long, which takes 368 x 0.5 / 640 = 0.2875 s, or 8.6 frames. That
    // is rounded up to 9, with one more frame for the callbacks at the end.
    stepFrames(int(std::ceil(seconds * 30)) + 1);
    EXPECT_EQ(a->position(), out);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(deletNum, 0);
    // Two beads left, but the list holds camp 1 once: the refill is asked for by the last of them
    // alone.
    EXPECT_EQ(board->changeGridCamps, (std::vector<int>{1}));
    EXPECT_NE(respondedEvents().find("updataHits"), std::string::npos);
    EXPECT_NE(s->getBeadAt(0, 2), nullptr);
    a->release();
}

TEST_F(BeadTest, DyingMonsterWaitsForItsHits) {
    Bead* m = Bead::creatMe(monsterModel(0, 10), true);
    m->getBeadModel()->setMyID("mon_9");
    board->addBead(m, true);
    m->attack().setBehitConst(1, true);
    m->deleteMeByAction();
    EXPECT_FALSE(m->getIsDeleting());
    m->attack().setBehitConst(0, true);
    enemyDiedNum = 1;
    moveBeadConst = 0;
    m->retain();
    m->deleteMeByAction();
    EXPECT_TRUE(m->getIsDeleting());
    stepFrames(10);  // loot 0.02 s + 0.3 s
    EXPECT_EQ(enemyDiedNum, 0);
    EXPECT_EQ(board->removed, (std::vector<std::string>{"mon_9"}));
    EXPECT_EQ(board->enemyActionFrames.size(), 1u);
    EXPECT_EQ(m->parent(), nullptr);
    m->release();
}

TEST_F(BeadTest, HideAndShowSpareMonsters) {
    Bead* hero = Bead::creatMe(heroModel(1), true);
    Bead* m = Bead::creatMe(monsterModel(5, 10), true);
    // Beads listen for these events themselves, so no list of heroes is needed here. A hero hides
    // together with its shadow and info, while the monster ignores the event.
    EventData::dispatchevent("hideBead");
    EXPECT_FALSE(hero->isVisible());
    EXPECT_FALSE(hero->getShadow()->isVisible());
    EXPECT_TRUE(m->isVisible());
    EventData::dispatchevent("showBead");
    EXPECT_TRUE(hero->isVisible());
    EXPECT_TRUE(hero->getInfoNode()->isVisible());
}

// ---- monster countdown, defence badges, looks --------------------------------------------------

TEST_F(BeadTest, MonsterRoundBadgeCountsDownAndFlashesWhenReady) {
    Bead* m = Bead::creatMe(monsterModel(50, 100), true);
    board->addBead(m, true);
    Node* badge = m->getInfoNode()->getChildByTag(Bead::kRoundBadgeTag);
    ASSERT_NE(badge, nullptr);
    Node* label = badge->getChildByTag(3);
    EXPECT_EQ(labelText(label), "");  // no skill yet
    Ref<SkillData> skill(SkillData::create());
    // The label shows skillCD - currentCD + 1, the rounds left including this one. With a CD of 3
    // a current value of 1 gives 3, a value of 3 gives 1 and a value of 0 gives 4. The flash
    // begins when the two are equal.
    skill->setSkillCD(3, true);
    skill->setCurrentCD(1, true);
    m->setNowSkill(skill.get());
    m->updataInfoShow();
    EXPECT_EQ(labelText(label), "3");
    EXPECT_EQ(badge->getActionByTag(Bead::kRoundFlashTag), nullptr);
    skill->setCurrentCD(3, true);
    m->updataInfoShow();
    EXPECT_EQ(labelText(label), "1");
    Action* flash = badge->getActionByTag(Bead::kRoundFlashTag);
    ASSERT_NE(flash, nullptr);
    m->updataInfoShow();  // a ready skill keeps its running flash
    // The same Action object must still be there. Starting a new one on each update would throw
    // the blinking back to its beginning.
    EXPECT_EQ(badge->getActionByTag(Bead::kRoundFlashTag), flash);
    // Five blinks a second: tinted red in the first tenth of each fifth, plain in the second.
    stepFrames(1);
    EXPECT_EQ(tintOf(badge), "255_0_0");
    // A blink takes 6 frames, 3 red and 3 plain. Four frames after the start the badge is in the
    // plain half.
    stepFrames(3);
    EXPECT_EQ(tintOf(badge), "");
    stepFrames(33);  // the flash goes on after its first second
    EXPECT_NE(badge->getActionByTag(Bead::kRoundFlashTag), nullptr);
    stepFrames(1);
    ASSERT_EQ(tintOf(badge), "255_0_0");
    // The badge was asserted to be red just before this. Ending the flash therefore has to clear
    // the tint as well as stop the action, or the badge would stay red.
    skill->setCurrentCD(0, true);
    m->updataInfoShow();
    EXPECT_EQ(labelText(label), "4");
    EXPECT_EQ(badge->numberOfRunningActions(), 0u);
    EXPECT_EQ(tintOf(badge), "");
    m->setNowSkill(nullptr);
    m->updataInfoShow();
    EXPECT_EQ(labelText(label), "");
}

TEST_F(BeadTest, DefenceBadgesOverTheHealthBar) {
    // These small pictures stand in the cache under the names the badges ask for, with known
    // sizes, so that scales and positions can be worked out exactly.
    addFrame("pre_hong.png", 20, 20, Rgba(220, 40, 40, 255));
    addFrame("pre_lan.png", 20, 20, Rgba(40, 80, 230, 255));
    addFrame("stab.png", 14, 14, Rgba(200, 200, 200, 255));
    addFrame("strike.png", 14, 14, Rgba(200, 200, 200, 255));
    addFrame("battel_wenhao.png", 7, 14, Rgba(250, 250, 250, 255));
    addFrame("fight_blood_3_2.png", 100, 10, Rgba(30, 30, 30, 255));
    Bead* m = Bead::creatMe(monsterModel(50, 100), true);
    board->addBead(m, true);
    BeadModel* model = m->getBeadModel();
    const float barY = m->getBloodBar()->positionY();
    ASSERT_FLOAT_EQ(barY, -10);

    // "50_32": blue in front of red; two icons centred over the bar, the front one glowing.
    model->setShildColorArr("50_32");
    // Each digit after the underscore is one above its colour: 3 is blue, colour 2, and 2 is red,
    // colour 1. The first digit is the front shield, the one that glows.
    Node* shields = m->getShieldNode();
    ASSERT_NE(shields, nullptr);
    EXPECT_EQ(shields->parent(), m);
    EXPECT_FLOAT_EQ(shields->positionY(), barY);
    ASSERT_EQ(shields->childCount(), 2u);
    Node* front = shields->children()[0];
    Node* back = shields->children()[1];
    EXPECT_EQ(pictureOf(front), "pre_lan.png");
    EXPECT_EQ(pictureOf(back), "pre_hong.png");
    EXPECT_FLOAT_EQ(front->positionX(), -15);
    EXPECT_FLOAT_EQ(back->positionX(), 15);
    EXPECT_FLOAT_EQ(front->scaleX(), 0.5f);
    EXPECT_EQ(front->childCount(), 3u);  // the glow's three copies
    EXPECT_EQ(back->childCount(), 0u);
    // Changing the model does not redraw anything, so the update must be called after it. The
    // holder node stays the same while its icons are made again: the one that is left moves to the
    // middle and has no neighbour at 15.
    model->removeNowShildColor();
    m->updataShowShied();
    ASSERT_EQ(shields->childCount(), 1u);
    EXPECT_EQ(pictureOf(shields->children()[0]), "pre_hong.png");
    EXPECT_FLOAT_EQ(shields->children()[0]->positionX(), 0);

    // Absorb (colour 2), reflect (job 8 - 6 = 2) and a hidden weak point, one place each.
    model->setXiXueInfo("40_3");
    model->setFangshangInfo("30_8");
    model->setWeakPointInfo("150_9_0");
    struct Want {
        Node* node;
        const char* frame;
        const char* icon;
        float x;
    };
    // Places are 60 apart and begin at the left end of the bar, half of its 100 width: -50, 10 and
    // 70. They are handed out in the order in which the three kinds were set.
    const Want wants[] = {{m->getXiXueNode(), "battle_xi.png", "pre_lan.png", -50},
                          {m->getFanShangNode(), "battle_fan.png", "stab.png", 10},
                          {m->getWeakPointNode(), "battle_ruo.png", "battel_wenhao.png", 70}};
    for (const Want& w : wants) {
        ASSERT_NE(w.node, nullptr) << w.frame;
        EXPECT_EQ(w.node->parent(), m);
        EXPECT_FLOAT_EQ(w.node->positionX(), w.x) << w.frame;
        EXPECT_FLOAT_EQ(w.node->positionY(), barY + 10) << w.frame;
        EXPECT_EQ(pictureOf(w.node->getChildByTag(Bead::kBadgeFrameTag)), w.frame);
        EXPECT_FLOAT_EQ(w.node->getChildByTag(Bead::kBadgeFrameTag)->positionY(), -4);
        Node* icon = w.node->getChildByTag(Bead::kBadgeIconTag);
        ASSERT_NE(icon, nullptr) << w.frame;
        EXPECT_EQ(pictureOf(icon), w.icon);
        EXPECT_FLOAT_EQ(icon->positionX(), 30);
        // Icons are scaled to a height of 28 whatever their picture: the 20 high colour icon by
        // 1.4 and the 14 high job icon by 2.
        EXPECT_FLOAT_EQ(icon->contentSize().height * icon->scaleY(), 28) << w.frame;
    }
    EXPECT_EQ(m->getStatusIconCount(), 3);
    // State 1 is a weak point that exists but is still hidden behind the question mark; 2 is one
    // whose job is shown.
    EXPECT_EQ(m->getWeakPointState(), 1);
    // Revealed: the weak point's job replaces the question mark in the same place.
    m->setWeakPointState(2);
    m->updataWeakPoint();
    EXPECT_EQ(m->getStatusIconCount(), 3);
    // Still one frame and one icon: the new picture takes the place of the old one, and the count
    // of badges above does not grow.
    EXPECT_EQ(m->getWeakPointNode()->childCount(), 2u);
    EXPECT_EQ(pictureOf(m->getWeakPointNode()->getChildByTag(Bead::kBadgeIconTag)), "strike.png");

    // A weak point set as shown from the start shows its job at once.
    Bead* shown = Bead::creatMe(monsterModel(50, 100), true);
    shown->getBeadModel()->setWeakPointInfo("150_9_1");
    EXPECT_EQ(shown->getWeakPointState(), 2);
    EXPECT_EQ(pictureOf(shown->getWeakPointNode()->getChildByTag(Bead::kBadgeIconTag)), "strike.png");
    // The only badge of this monster stands in the first place, where the other monster had its
    // absorb badge. Places belong to the order of arrival and not to the kind of badge.
    EXPECT_FLOAT_EQ(shown->getWeakPointNode()->positionX(), -50);

    // An extra cell of a large monster shows none.
    Bead* sub = Bead::creatMe(monsterModel(50, 100), false);
    sub->updataXiXueShow();
    sub->updataShowShied();
    EXPECT_EQ(sub->getXiXueNode(), nullptr);
    EXPECT_EQ(sub->getShieldNode(), nullptr);

    // Dying takes the shield and weak point badges off.
    model->setHealth(0, true);
    m->deleteMeByAction();
    EXPECT_EQ(m->getShieldNode(), nullptr);
    EXPECT_EQ(m->getWeakPointNode(), nullptr);
    // The absorb badge is not among those removed at the start of dying and is still on the bead.
    EXPECT_NE(m->getXiXueNode(), nullptr);
}

TEST_F(BeadTest, FocusStreakAndSkillGlow) {
    LayerManage* layers = LayerManage::getInstance(false);
    ASSERT_NE(layers, nullptr);
    addFrame("di_lan.png", 18, 6, Rgba(40, 80, 230, 255));
    Bead* hero = Bead::creatMe(heroModel(2), true);
    board->addBead(hero, true);
    hero->setNodeInfo(1, 2, 0);
    hero->setFoucs();
    stepFrames(5);
    for (Node* l : {static_cast<Node*>(layers->fristLayer), static_cast<Node*>(layers->topLayer)}) {
        EXPECT_FLOAT_EQ(l->scaleX(), 2);
        const Size win = Stage::instance().viewport().designSize();
        EXPECT_FLOAT_EQ(l->anchorPoint().x, hero->positionX() / win.width);
    }
    Bead::cancelFous();
    stepFrames(5);
    EXPECT_FLOAT_EQ(layers->fristLayer->scaleX(), 1);

    hero->startStreak(Rgb(10, 20, 30));
    EffStreak* streak = hero->getStreak();
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->parent(), hero->parent());
    hero->startRedStreak();  // once only
    EXPECT_EQ(hero->getStreak(), streak);
    hero->cancelStreak();
    EXPECT_EQ(hero->getStreak(), nullptr);
    hero->startRedStreak();
    ASSERT_NE(hero->getStreak(), nullptr);
    hero->cancelStreak();

    // The disc holds the bead's tile; the glow adds its three copies and takes only them away.
    ASSERT_NE(hero->getShadow()->getChildByTag(Bead::kBeadTileTag), nullptr);
    const std::size_t tile = hero->getShadow()->childCount();
    hero->preSkillEff(1);
    EXPECT_EQ(hero->getShadow()->childCount(), tile + 3u);
    hero->removePreSkillEff(1);
    EXPECT_EQ(hero->getShadow()->childCount(), tile);
    EXPECT_NE(hero->getShadow()->getChildByTag(Bead::kBeadTileTag), nullptr);
    Bead* m = Bead::creatMe(monsterModel(50, 100), true);
    board->addBead(m, true);
    m->preSkillEff(1);
    EXPECT_EQ(m->getShadow()->childCount(), 0u);
}

TEST_F(BeadTest, TransformationRunsOnceWithAUsedFrontSkill) {
    addFrame("hero.png", 8, 14, Rgba(235, 225, 210, 255));
    addFrame("changed.png", 10, 20, Rgba(20, 225, 210, 255));
    struct Case {
        bool frontSkill, usable;
        std::string changeName;
        std::string shownAfter;
    };
    // A change needs three things at once: a front skill, one that may be used, and a name to
    // change into. The first three rows leave out one each, and only the last has them all.
    const Case cases[] = {{false, true, "changed.png", "hero.png"},
                          {true, false, "changed.png", "hero.png"},
                          {true, true, "", "hero.png"},
                          {true, true, "changed.png", "changed.png"}};
    for (const Case& c : cases) {
        BeadModel* model = heroModel(1);
        model->setRoleName("hero.png");
        model->setIntValueDic("firstCreat", 1, true);
        model->setStringValueDic("changeRole_name", c.changeName);
        Ref<SkillData> front(SkillData::create());
        front->setIsActively(c.usable);
        front->setSkillRandom(100, true);
        if (c.frontSkill) model->setObjValueDic(RoleModel::kFrontSkillKey, front.get());
        Bead* b = Bead::creatMe(model, true);
        board->addBead(b, true);
        front->setMyOwner(b);
        b->changeBody();
        EXPECT_EQ(b->getRoleName(), c.shownAfter) << c.frontSkill << c.usable << c.changeName;
        // The mark of a first appearance is cleared even when nothing changed, so a bead gets a
        // single chance.
        EXPECT_EQ(model->getIntValueDic("firstCreat"), 0);
        if (c.shownAfter == "changed.png") {
            // The transformation counts as a use of the front skill, which then has to cool down.
            EXPECT_TRUE(front->getCdIng());
            EXPECT_FLOAT_EQ(b->getShowSize().height, 20);
            // Placed as on binding: on the cell's floor, over the shadow.
            const float shadowH = b->getShadow()->contentSize().height * b->getShadow()->scaleY();
            EXPECT_FLOAT_EQ(b->getRoleSprite()->positionY(), -float(gridHeight / 2) + shadowH * 0.5f);
        }
        // Checked once: a second call changes nothing.
        b->getBeadModel()->setStringValueDic("changeRole_name", "hero.png");
        // The name was just set to another picture, so a second change would be visible here.
        b->changeBody();
        EXPECT_EQ(b->getRoleName(), c.shownAfter);
        // Taken off so that the next case begins without this bead on the board.
        b->removeFromParent();
    }
}

// ---- the pictures -------------------------------------------------------------------------------

// The board drawn with the generated art: the game's window (640 x 960), its grid tunables, the
// battle sheet, the role sheets and the bitmap fonts.
class BeadPictureTest : public BeadTest {
protected:
    void SetUp() override {
        BeadTest::SetUp();
        // The search path has to be added before the sheet is loaded, which is looked up through
        // it. The ASSERT stops a missing sheet here, before it could show up as a wrong picture.
        FileUtils::instance().addSearchPath(TAMBERLUNE_GENERATED_DIR);
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/common/package/battel_common.plist"));
        Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
        gridWidth = 123;
        gridHeight = 146;
        beadOffY = 175;
        for (const char* role : {"swordsman", "spearman", "elvfighter", "pikeman", "whitemage", "elvarcher", "bowman",
                                 "wose", "wolf", "skeleton", "troll", "ogre", "firedragon"})
            setRoleRecord(role, "res_type", "1");
        // The mage is the one role with another kind of resource; the test of the big monsters
        // expects animation type 2 from it.
        setRoleRecord("mage", "res_type", "2");
    }
    // A hero of the colour from the roster (the healing bead a white mage).
    // `red` names another role for the red heroes.
    Bead* hero(int colour, int camp, int attack, const char* red = nullptr) {
        // Indexed by camp - 1 and then by colour. Colours count from 1, so the first entry of each
        // row is a filler. The job table below has the same layout, and both must be changed
        // together.
        static const char* const kRoles[2][6] = {{"", "swordsman", "spearman", "elvfighter", "pikeman", "whitemage"},
                                                  {"", "bowman", "elvarcher", "wose", "pikeman", "whitemage"}};
        static const int kJobs[2][6] = {{0, 1, 2, 1, 2, 5}, {0, 4, 4, 3, 2, 5}};
        BeadModel* m = heroModel(colour, camp);
        m->setRoleName(colour == 1 && red ? red : kRoles[camp - 1][colour]);
        m->setZhiye(kJobs[camp - 1][colour]);
        m->setAttack(attack, true);
        // A third of the attack, cut to a whole number: 57 gives 19. Only healing beads show it.
        m->setRecover(attack / 3, true);
        if (colour == 5) m->setBeadType(Bead::kHealing);
        Bead* b = Bead::creatMe(m, true);
        board->addBead(b, true);
        return b;
    }
    void fillSide(int camp, const char* const rows[4], const char* red = nullptr) {
        // Letters other than R, B, G and Y all mean healing, so a mistyped letter becomes a white
        // mage without any error.
        auto colourOf = [](char ch) { return ch == 'R' ? 1 : ch == 'B' ? 2 : ch == 'G' ? 3 : ch == 'Y' ? 4 : 5; };
        // The attack is 20 + (37 x cell number) % 180, as % binds before +. Cell 5 gives 185 % 180
        // = 5 and so 25. The values are the same on every run, which the golden picture needs, and
        // they mix numbers of two and three digits.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) hero(colourOf(rows[r][c]), camp, 20 + 37 * (r * 3 + c) % 180, red)->setNodeInfo(r, c, 0);
    }
    // The band of the window from y0 up, drawn at half size.
    Image drawBand(float y0, int w, int h) {
        Renderer r(w, h);
        r.clear(Rgba(22, 28, 40, 255));
        // The board's y runs upwards and the image's downwards, hence the negative scale. Height
        // y0 lands on the bottom edge: with y0 = 80 and h = 290, y = 80 gives 290 + 40 - 40 = 290,
        // and y = 660 gives 0.
        board->visit(&r, Affine{0.5f, 0, 0, -0.5f, 0, float(h) + 0.5f * y0});
        return r.target();
    }
};

// Player against player: the layer at 0.8 so that both grids fit, camp 2 mirrored and facing left;
// shadows by colour, job icons with attack (or healing) numbers in the bitmap font.
TEST_F(BeadPictureTest, GoldenFilledGrids) {
    // The scale has to be set before the beads are placed, because cell positions are worked out
    // from it.
    board->setScale(0.8f);
    const char* one[4] = {"RBG", "YHR", "BGY", "HRB"};
    const char* two[4] = {"GYR", "BRH", "YGB", "RHG"};
    fillSide(1, one);
    fillSide(2, two);
    stepFrames(1);  // shadows and info follow their beads
    // Every number is drawn in its bitmap font, and camp 2's front column stays inside the window.
    for (Object* o : *board->getAllBeadArr()->array()) {
        auto* b = static_cast<Bead*>(o);
        Node* label = b->getInfoNode()->getChildByTag(1);
        ASSERT_NE(dynamic_cast<BitmapLabel*>(label), nullptr);
        // The right edge is added up in the board's units and then scaled, which makes it
        // comparable with the window's 640.
        const float right = (b->getInfoNode()->positionX() + label->positionX() +
                             label->contentSize().width * label->scaleX()) * board->scaleX();
        EXPECT_LT(right, 640) << b->getCamp() << " " << b->getRow() << "_" << b->getCol();
    }
    EXPECT_TRUE(matchesGolden("board_filled_grids", drawBand(80, 320, 290)));
}

// A level: the player's grid against a wave of monsters standing in one column, with health bars
// at full, half and a twentieth, a skill countdown (the top one ready: its badge starts its red
// flash), shields and an absorb badge.
TEST_F(BeadPictureTest, GoldenMonsterWave) {
    const char* one[4] = {"RBG", "YHR", "BGY", "HRB"};
    fillSide(1, one);
    const char* roles[3] = {"troll", "skeleton", "wolf"};
    // Full, half and one hundredth. The last is drawn as 5 percent, the least that a living
    // monster's bar shows.
    const int healths[3] = {100, 50, 1};
    const float ys[3] = {250, 450, 650};
    // Held by the test until the picture is taken.
    Ref<SkillData> skills[3];
    for (int i = 0; i < 3; ++i) {
        BeadModel* m = monsterModel(healths[i], 100);
        m->setRoleName(roles[i]);
        Bead* b = Bead::creatMe(m, true);
        board->addBead(b, true);
        b->setPosition(520, ys[i]);
        b->updateBlood(true);
        skills[i] = SkillData::create();
        skills[i]->setSkillCD(3, true);
        // With a CD of 3 the labels read 3, 2 and 1 from the bottom monster up. Only the top one,
        // at i = 2, is ready and flashes.
        skills[i]->setCurrentCD(i + 1, true);
        b->setNowSkill(skills[i].get());
        b->updataInfoShow();
        if (i == 1) {
            m->setShildColorArr("50_32");
            m->setXiXueInfo("40_4");
        }
    }
    stepFrames(1);
    EXPECT_TRUE(matchesGolden("board_monster_wave", drawBand(80, 320, 350)));
}

// The armature hero (the mage, shown at half its drawn size) stands in its cells like the frame
// heroes, and a large monster and a boss stacked as a wave lays them out (bottom up, their heights
// apart, a gap between) stand over their health bars.
TEST_F(BeadPictureTest, GoldenMageAndBigMonsters) {
    const char* one[4] = {"RBG", "YHR", "BGY", "HRB"};
    fillSide(1, one, "mage");
    int mages = 0;
    for (Object* o : *board->getAllBeadArr()->array()) {
        auto* b = static_cast<Bead*>(o);
        // The third argument above swaps the role of the red heroes only, and the grid has three
        // of them, so three mages are expected.
        if (b->getRoleName() != "mage") continue;
        ++mages;
        EXPECT_EQ(b->getRoleSprite()->getAnimaType(), 2);
    }
    EXPECT_EQ(mages, 3);
    std::vector<Bead*> wave;
    for (const char* role : {"firedragon", "ogre"}) {
        BeadModel* m = monsterModel(80, 100);
        m->setRoleName(role);
        Bead* b = Bead::creatMe(m, true);
        board->addBead(b, true);
        b->updateBlood(true);
        wave.push_back(b);
    }
    int sum = 0;
    for (Bead* b : wave) sum += static_cast<int>(b->getShowSize().height);
    // The four rows are 4 x 146 = 584 high. What the two monsters leave free is shared by three
    // gaps: below, between and above. Heights of 200 and 150 would give (584 - 350) / 3 = 78.
    const int gap = (4 * gridHeight - sum) / 3;
    ASSERT_GT(gap, 0) << "both fit the grid's height";
    int y = 165 + 60 + gap;
    // Walked backwards, so the last of the wave, the ogre, stands at the bottom and the dragon
    // above it. With the heights from before and the ogre 150 high, it stands at 303 and the
    // dragon at 303 + 78 + 150 = 531.
    for (auto it = wave.rbegin(); it != wave.rend(); ++it) {
        (*it)->setPosition(520, static_cast<float>(y));
        y += gap + static_cast<int>((*it)->getShowSize().height);
    }
    stepFrames(1);
    EXPECT_TRUE(matchesGolden("board_mage_big_monsters", drawBand(80, 320, 400)));
}

}  // namespace
}  // namespace lune::test
