// Beads on the grid: where cells are for both camps and grid heights, frame-stepped moves that end
// when their actions say, the counters the moves and removals change, touch and link tests,
// colours and shadows, health bars, chain marks, number pop-ups, loot, bad monster ids, and a
// golden picture of both sides' filled grids.
#include "tests/Classes/battle/BoardFixture.h"

#include <cmath>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightManage.h"
#include "Classes/script/EventData.h"
#include "Classes/widgets/TipsBase.h"
#include "engine/loop/Loop.h"
#include "engine/render/Texture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"

namespace lune::test {
namespace {

class BeadTest : public BoardFixture {
protected:
    BeadModel* heroModel(int colour, int camp = 1) {
        BeadModel* m = BeadModel::create();
        m->setBeadType(Bead::kHero);
        m->setBeadColor(colour);
        m->setIntValueDic("camp", camp, true);
        m->setAttack(40, true);
        m->setRecover(12, true);
        return m;
    }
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
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setColor(x, y, (mark.a != 0 && x >= w - 2) ? mark : colour);
        Texture* t = Texture::create(img);
        SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, float(w), float(h))), name);
    }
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
                const Point cell = Bead::getNodeByPos(Bead::getPosByNode(r, c, 1));
                EXPECT_EQ(cell.x, r);
                EXPECT_EQ(std::floor(cell.y), c);
            }
        EXPECT_EQ(Bead::getNodeByPos(Point(61, 100)).x, gridH);
    }
}

// ---- moves --------------------------------------------------------------------------------------

TEST_F(BeadTest, SlideLandsWhenItsActionsSay) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    b->setNodeInfo(0, -3, 0);
    const Point start = b->position();
    const Point target = Bead::getPosByNode(0, 0, 1);
    b->getMovePath() = {start, target};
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
    EXPECT_EQ(moveBeadConst, 1);
    stepFrames(1);
    EXPECT_EQ(moveBeadConst, 0);
    const uint64_t ended = frameNumber();
    stepFrames(20);
    EXPECT_EQ(board->enemyActionFrames, (std::vector<uint64_t>{ended + 9}));
}

TEST_F(BeadTest, RowChangeSlidesAtTheSlowerRate) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    b->setNodeInfo(0, 1, 0);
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
    b->setNodeInfo(-2, 1, 0);
    moveBeadConst = 4;
    b->setNodeInfo(1, 1, 3);
    const Point target = Bead::getPosByNode(1, 1, 1);
    stepFrames(18);  // 3 rows x 0.2 s
    EXPECT_EQ(b->position(), target);
    stepFrames(3);  // rising 20 in 0.1 s
    EXPECT_EQ(b->position(), target + Point(0, 20));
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
    s->initBead();
    EXPECT_EQ(beginBeadNum, 12);
    stepFrames(23);
    EXPECT_EQ(beginBeadNum, 12);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s->getBeadAt(r, c)->position(), Bead::getPosByNode(r, c, 1));
    stepFrames(1);  // 0.6 s running in, 0.2 s standing
    EXPECT_EQ(beginBeadNum, 0);
    const std::string events = respondedEvents();
    EXPECT_EQ(events.find("fight_play"), events.rfind("fight_play"));
    EXPECT_EQ(events.substr(events.size() - 10), "fight_play");
    EXPECT_TRUE(board->enemyActionFrames.empty());
}

TEST_F(BeadTest, OpponentRunsInMirrored) {
    FightManage::getInstance()->setEnterType(FightManage::kEnterPvp);
    FightPlayerData* two = makeSide(2, 12);
    two->initBead();
    Bead* front = two->getBeadAt(0, 2);
    EXPECT_EQ(front->position(), Bead::getPosByNode(0, -1, 2));
    EXPECT_LT(front->getRoleSprite()->scaleX(), 0);
    stepFrames(18);
    EXPECT_EQ(front->position(), Bead::getPosByNode(0, 2, 2));
    EXPECT_GT(Bead::getPosByNode(0, -1, 2).x, Bead::getPosByNode(0, 2, 2).x);
}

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
    const Point minCorner = at - Point(float(gridWidth / 2), float(gridHeight / 2));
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
    EXPECT_FALSE(b->checkCanLink(nullptr));
    a->getBeadModel()->setBuffHuiheNumValue(Bead::kNoLinkValue, 1, true);
    EXPECT_FALSE(a->checkCanLink(nullptr));
    EXPECT_TRUE(a->checkCanAttack());
}

// ---- colours, info, bars, marks, pop-ups -------------------------------------------------------

TEST_F(BeadTest, ColourChangesTypeAndShadow) {
    Bead* b = Bead::creatMe(heroModel(1), true);
    board->addBead(b, true);
    EXPECT_EQ(b->getShadowName(), "di_hong.png");
    b->changeBeadColor(5, true);
    EXPECT_EQ(b->getBeadType(), Bead::kHealing);
    EXPECT_EQ(b->getShadowName(), "di_xue.png");
    b->changeBeadColor(2, true);
    EXPECT_EQ(b->getBeadType(), Bead::kHero);
    EXPECT_EQ(b->getShadowName(), "di_lan.png");
    // Not immediate: the shadow changes a third of the effect's length later (no effect art: at once).
    b->changeBeadColor(3, false);
    EXPECT_EQ(b->getBeadColor(), 3);
    stepFrames(1);
    EXPECT_EQ(b->getShadowName(), "di_lv.png");
    EXPECT_EQ(b->getShadow()->pictureName(), "di_lv.png");
    Bead* m = Bead::creatMe(monsterModel(5, 10), true);
    m->changeBeadColor(2, false);
    EXPECT_EQ(m->getBeadColor(), 0);
    EXPECT_EQ(m->getShadowName(), Bead::kFileShadow);
}

TEST_F(BeadTest, InfoShowsAttackOrRecoverAndBadges) {
    Bead* hero = Bead::creatMe(heroModel(1), true);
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
    EXPECT_EQ(fromFriend->getInfoNode()->childCount(), 3u);
    Bead* sub = Bead::creatMe(heroModel(2), false);
    EXPECT_EQ(sub->getInfoNode(), nullptr);
    EXPECT_FALSE(sub->getRoleSprite()->isVisible());
}

TEST_F(BeadTest, HealthBarRatio) {
    Bead* m = Bead::creatMe(monsterModel(1, 100), true);
    ASSERT_NE(m->getBloodBar(), nullptr);
    board->addBead(m, true);
    m->updateBlood(true);
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 5);
    m->getBeadModel()->setHealth(0, true);
    m->updateBlood(true);
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 0);
    m->getBeadModel()->setHealth(80, true);
    m->updateBlood(false);
    stepFrames(6);
    EXPECT_NEAR(barOf(m)->percentage(), 40, 0.01);
    stepFrames(6);
    EXPECT_FLOAT_EQ(barOf(m)->percentage(), 80);
    m->hideBlood();
    stepFrames(9);
    EXPECT_EQ(m->getBloodBar()->opacity(), 0);
    // Heroes carry no bar.
    EXPECT_EQ(Bead::creatMe(heroModel(1), true)->getBloodBar(), nullptr);
}

TEST_F(BeadTest, ChainMarkGrowsOnlyWithinATurn) {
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
    m->showChain(3);
    EXPECT_EQ(m->getChainShown(), 5);
    EXPECT_EQ(rate(), "x1.5");
    m->showChain(7);
    EXPECT_EQ(rate(), "x2.1");
    EXPECT_EQ(static_cast<Sprite*>(mark->getChildByTag(100))->pictureName(), "ui/common/icon_chain_3.png");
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
    EXPECT_EQ(hero->showNumTips(3), 50);
    EXPECT_EQ(heal->showNumTips(3), 15);
    EXPECT_EQ(heal->showNumTips(0), 12);
    EXPECT_EQ(m->showNumTips(0), 0);
    EXPECT_EQ(hero->getNumTips()->parent(), board->getSubLayer(BattleBoard::kTop));
    EXPECT_EQ(hero->hideNumTips(), 50);
    EXPECT_EQ(hero->hideNumTips(), 0);
}

// A side's next bead: its colour and role from the queue, its model made from the role once and
// kept for the role's next time on the grid.
TEST_F(BeadTest, SideBeadsKeepTheirRolesModel) {
    setColourWeights(0, 100, 0, 0, 100);
    FightPlayerData* s = side();
    Bead* first = Bead::creatMe(1);
    ASSERT_NE(first, nullptr);
    BeadModel* model = first->getBeadModel();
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
    for (int i = 0; i < 3; ++i) s->getNowCreatBeadInfo();
    for (const auto& queued : s->getNextBeadInfos()) EXPECT_EQ(queued.roleIndex, -1);
    s->returnRoleToPool(role);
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
    EXPECT_EQ(Bead::creatMe(std::string("mon_unknown")), nullptr);
    EXPECT_TRUE(log.contains("creat bead failed: no monster of id mon_unknown"));
}

TEST_F(BeadTest, LootOfMainBeadsOnly) {
    Bead* m = Bead::creatMe(monsterModel(0, 10), true);
    m->getBeadModel()->setDropNums(2);
    m->getBeadModel()->setDropMoneyNum(30);
    Bead* sub = Bead::creatMe(monsterModel(0, 10), false);
    sub->getBeadModel()->setDropNums(5);
    EXPECT_EQ(sub->dropGoods(), 0);
    EXPECT_EQ(FightManage::getInstance()->getIntValueDic("nowDropNum"), 0);
    Node* fly = LayerManage::getInstance(false)->fightUIEffLayer;
    const std::size_t before = fly->childCount();
    EXPECT_FLOAT_EQ(m->dropGoods(), 0.02f);
    EXPECT_EQ(FightManage::getInstance()->getIntValueDic("nowDropNum"), 2);
    EXPECT_EQ(FightManage::getInstance()->getDropMoneyNum(), 30);
    EXPECT_EQ(fly->childCount(), before + 2 + 20);
    EXPECT_EQ(board->dropRefreshes, 1);
    stepFrames(60);
    // Boxes and coins fly to the HUD and are gone.
    EXPECT_EQ(fly->childCount(), before);
    run("SoundText = table.concat(Sounds, ' ')");
    const std::string sounds = globalString("SoundText");
    EXPECT_EQ(sounds.find("sound/effect/S_drop_case.mp3"), 0u);
    EXPECT_NE(sounds.find("sound/effect/S_drop_money.mp3"), std::string::npos);
}

TEST_F(BeadTest, HeroLeavesThenRefillsWhenTheLastIsGone) {
    FightPlayerData* s = side();
    fillGrid(s, {"RRR", "GGG", "BBB", "YYY"});
    Bead* a = s->getBeadAt(0, 2);
    Bead* b = s->getBeadAt(0, 1);
    s->removeBeadAt(0, 2);
    s->removeBeadAt(0, 1);
    deletNum = 2;
    a->retain();
    a->deleteMeByAction();
    b->deleteMeByAction();
    EXPECT_EQ(a->getShadow(), nullptr);
    EXPECT_TRUE(a->getIsDeleting());
    // A hero walks to column -1: distance x 0.5 / window width seconds.
    const Point out = Bead::getPosByNode(0, -1, 1);
    const float seconds = (Bead::getPosByNode(0, 2, 1).x - out.x) * 0.5f / 640;
    stepFrames(int(std::ceil(seconds * 30)) + 1);
    EXPECT_EQ(a->position(), out);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(deletNum, 0);
    EXPECT_EQ(board->changeGridCamps, (std::vector<int>{1}));
    EXPECT_NE(respondedEvents().find("updataHits"), std::string::npos);
    EXPECT_NE(s->getBeadAt(0, 2), nullptr);
    a->release();
}

TEST_F(BeadTest, DyingMonsterWaitsForItsHits) {
    Bead* m = Bead::creatMe(monsterModel(0, 10), true);
    m->getBeadModel()->setMyID("mon_9");
    board->addBead(m, true);
    m->setBehitConst(1, true);
    m->deleteMeByAction();
    EXPECT_FALSE(m->getIsDeleting());
    m->setBehitConst(0, true);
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
    EventData::dispatchevent("hideBead");
    EXPECT_FALSE(hero->isVisible());
    EXPECT_FALSE(hero->getShadow()->isVisible());
    EXPECT_TRUE(m->isVisible());
    EventData::dispatchevent("showBead");
    EXPECT_TRUE(hero->isVisible());
    EXPECT_TRUE(hero->getInfoNode()->isVisible());
}

// ---- the picture --------------------------------------------------------------------------------

// Both sides' filled grids on a small design area: shadows by colour, heroes facing the middle
// (their orange side), camp 2 mirrored, and a column of monsters with health bars at full, half and
// a twentieth. The fixture pictures are drawn here; the rest of the art is missing and draws
// nothing, and the missing number fonts fall back to the normal text font.
TEST_F(BeadTest, GoldenFilledGrids) {
    gridWidth = 24;
    gridHeight = 24;
    beadOffY = 8;
    Stage::instance().viewport().setDesignResolution(Size(160, 120), FitPolicy::ShowAll);
    addFrame("di_hong.png", 18, 6, Rgba(220, 40, 40, 255));
    addFrame("di_lan.png", 18, 6, Rgba(40, 80, 230, 255));
    addFrame("di_lv.png", 18, 6, Rgba(40, 190, 70, 255));
    addFrame("di_huang.png", 18, 6, Rgba(230, 200, 40, 255));
    addFrame("di_xue.png", 18, 6, Rgba(240, 120, 200, 255));
    addFrame("hero.png", 8, 14, Rgba(235, 225, 210, 255), Rgba(250, 140, 20, 255));
    addFrame("monster.png", 14, 14, Rgba(120, 70, 160, 255), Rgba(250, 140, 20, 255));
    addFrame("fight_blood_3_2.png", 16, 4, Rgba(30, 30, 30, 255));
    addFrame("fight_blood_3_1.png", 14, 2, Rgba(230, 30, 30, 255));
    const char* grid[4] = {"RBG", "YHR", "BGY", "HRB"};
    auto colourOf = [](char ch) { return ch == 'R' ? 1 : ch == 'B' ? 2 : ch == 'G' ? 3 : ch == 'Y' ? 4 : 5; };
    for (int camp = 1; camp <= 2; ++camp) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                BeadModel* m = heroModel(colourOf(grid[r][c]), camp);
                m->setRoleName("hero.png");
                if (m->getBeadColor() == 5) m->setBeadType(Bead::kHealing);
                Bead* b = Bead::creatMe(m, true);
                board->addBead(b, true);
                b->setNodeInfo(r, c, 0);
            }
    }
    const int healths[3] = {100, 50, 1};
    for (int i = 0; i < 3; ++i) {
        BeadModel* m = monsterModel(healths[i], 100);
        m->setRoleName("monster.png");
        Bead* b = Bead::creatMe(m, true);
        board->addBead(b, true);
        b->setPosition(80, 20 + 34 * i);
        b->updateBlood(true);
    }
    stepFrames(1);  // shadows follow their beads
    Image picture = drawNode(board, 160, 120, Rgba(16, 20, 28, 255));
    EXPECT_TRUE(matchesGolden("board_filled_grids", picture));
}

}  // namespace
}  // namespace lune::test
