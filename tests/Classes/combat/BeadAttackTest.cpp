// The attack and hit state a bead owns, on the test board: a chain's heroes attacking in order and
// handing over, the hit at the frame of the role's animation, a monster's skill of several hits
// ending its attack once they have all landed, and what a dodged hit does and does not do.
#include "tests/Classes/battle/BoardFixture.h"

#include <string>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/combat/SkillStage.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/models/BuffModel.h"
#include "Classes/script/EventData.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"

namespace lune::test {
namespace {

// What skills need of the battle, over the test board's beads (as the battle layer's stage does).
class BoardStage : public SkillStage {
public:
    explicit BoardStage(TestBoard* board) : board(board) {}
    static Bead* asBead(Object* o) { return dynamic_cast<Bead*>(o); }

    RoleModel* beadModel(Object* obj) override { return asBead(obj) ? asBead(obj)->getBeadModel() : nullptr; }
    void getNowBeadByInfo(int camp, int beadType, int colour, int job, int area, LuaArray* out) override {
        for (int i = 0; i < board->allBeads->count(); ++i) {
            Bead* b = asBead(board->allBeads->getObjectAtIndex(i));
            BeadModel* m = b ? b->getBeadModel() : nullptr;
            if (!m || b->getIsDied() || m->getBeadType() != beadType) continue;
            if (beadType != 4 && b->getCamp() != camp) continue;
            if ((colour && m->getBeadColor() != colour) || (job && m->getZhiye() != job) || (area && m->getMyAreaID() != area)) continue;
            out->addObject(b);
        }
    }
    Object* beadOfRole(RoleModel* role) override { return role ? role->getOwnerBead() : nullptr; }
    bool hasOwnGrid(int) override { return false; }
    Object* targetBead() override { return board->aimed; }
    LuaArray* linkArr() override { return chain.get(); }
    ModelBase* sidePlayerModel(int) override { return nullptr; }
    RoleModel* teamRole(int, const std::string&) override { return nullptr; }
    SkillData* nowSkill(Object* b) override { return asBead(b) ? asBead(b)->getNowSkill() : nullptr; }
    LuaArray* monsterTargets(Object* b) override { return asBead(b) ? asBead(b)->attack().getTargets() : nullptr; }
    void changeBeadColor(Object* b, int colour) override { asBead(b)->changeBeadColor(colour, false); }
    void behitByAttackSkill(Object* b, SkillData* skill) override { BeadAttack::behitByAttackSkill(asBead(b), skill); }
    void behitByBuff(Object* b, BuffModel*, int amount) override { BeadAttack::behitByBuff(asBead(b), amount); }
    void reHealthEnemy(Object* b, int amount) override { BeadAttack::reHealthEnemy(asBead(b), amount); }
    void addPendingHealing(int, int) override {}
    void addEnemyAttackCount(Object* b) override { asBead(b)->attack().enemyAttackCount += 1; }
    void attackEnd(Object* b, float delay) override {
        Ref<Bead> keep(asBead(b));
        board->runAction(act::sequence({act::wait(delay), act::call([keep] { BeadAttack::attackEnd(keep.get()); })}));
    }
    void refreshBeadInfo(Object*) override {}
    void refreshAllBeadInfo() override {}
    void setInSkillTime(bool) override {}
    float showCasterEffect(Object*, const std::string&) override { return 0; }
    void showEffectOnBead(Object*, const std::string&, bool) override {}
    Object* addLastingEffect(Object*, const std::string&) override { return nullptr; }
    void removeLastingEffect(Object*) override {}

    TestBoard* board;
    Ref<LuaArray> chain{LuaArray::create()};
};

class Counter : public Object {
public:
    std::vector<uint64_t> frames;
    void on(Object*) { frames.push_back(Loop::instance().frameCount()); }
};

// One event of the battle's record with the loop frame it came in.
struct Seen {
    std::string kind, actor, target;
    int hit, damage;
    uint64_t frame;
};

class BeadAttackTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Fight_skill::setStage(&stage);
        FightRecord::begin("");
        FightRecord::setObserver([this](const FightRecord::Event& e, int, int) {
            seen.push_back({e.kind, e.actor, e.target, e.hit, e.damage, Loop::instance().frameCount()});
            if (onEvent) onEvent(e);
        });
        // Hits are neither dodged, blocked nor critical unless a test says so.
        board->guideSquad = true;
        shown = autoreleased(new Counter());
        EventData::addEventListener(shown.get(), &Counter::on, "FightLayer_showBehit");
    }
    void TearDown() override {
        EventData::removeAllEventListener(shown.get());
        FightRecord::setObserver(nullptr);
        FightRecord::finish();
        BeadAttack::dropAllLinks();
        Fight_skill::setStage(nullptr);
        BuffModel::cleanAllGlobalBuff();
        BoardFixture::TearDown();
    }

    // A hero of job 4 (it shoots from where it stands) in the bottom row of the player's grid.
    Bead* hero(int col, int colour, int attack, int job = 4) {
        Bead* b = placeBead(side(), 0, col, Bead::kHero, colour);
        b->getBeadModel()->setZhiye(job);
        b->getBeadModel()->setAttack(attack, true);
        b->attack().ensureName(b);
        return b;
    }
    // A monster standing in slot `slot` of the wave.
    Bead* monster(int slot, int health, int attack = 10) {
        BeadModel* m = BeadModel::create();
        m->setBeadType(Bead::kMonster);
        m->setIntValueDic("camp", 2, true);
        m->setMaxHealth(health, true);
        m->setHealth(health, true);
        m->setAttack(attack, true);
        Bead* b = Bead::creatMe(m, true);
        b->setPosition(520, 300 + 150 * slot);
        board->addBead(b, true);
        board->slots[slot - 1] = b;
        b->attack().ensureName(b);
        return b;
    }
    // The heroes as a chain swept off the grid: each knows the next and its targets.
    static void chain(const std::vector<Bead*>& heroes) {
        for (std::size_t i = 0; i < heroes.size(); ++i) {
            heroes[i]->attack().setNextAttacker(i + 1 < heroes.size() ? heroes[i + 1] : nullptr);
            heroes[i]->getBeadModel()->setIntValueDic("linkIndex", static_cast<int>(i) + 1, true);
            BeadAttack::getAttackTarget(heroes[i]);
        }
    }
    std::vector<Seen> hitsBy(const std::string& actor) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.kind == "hit" && s.actor == actor) out.push_back(s);
        return out;
    }
    static std::string nameOf(Bead* b) { return b->attack().name(); }

    BoardStage stage{nullptr};
    std::vector<Seen> seen;
    std::function<void(const FightRecord::Event&)> onEvent;
    Ref<Counter> shown;
};

// A chain attacks first bead first: each hero hits as it starts, and the next starts 0.15 s later
// (0.35 s when the hero uses a skill), on the fifth and the eleventh loop frame after it. Every hit
// reaches the monster the heroes aim at, and the heroes leave once their hits have landed.
TEST_F(BeadAttackTest, AChainAttacksInOrderEachHandingOverToTheNext) {
    stage.board = board;
    struct Case {
        const char* name;
        bool skill;
        uint64_t handOverFrames;
    };
    for (const Case& c : {Case{"normal", false, 5}, Case{"skill", true, 11}}) {
        SCOPED_TRACE(c.name);
        seen.clear();
        board->hitNums = 0;
        Bead* target = monster(1, 100000);
        board->aimed = target;
        std::vector<Bead*> heroes = {hero(0, 1, 30), hero(1, 1, 40), hero(2, 1, 50)};
        for (Bead* h : heroes) {
            if (!c.skill) continue;
            SkillData* s = SkillData::create();
            s->setSkillID("volley");
            s->setSkillType(SkillData::kDamage);
            s->addTypeDicPushBack(14);
            s->setAddValuePercent(14, -100);
            s->setIntValueDic("pro_5", 100, true);  // never dodged
            h->attack().setNowSkill(s);
        }
        chain(heroes);
        for (Bead* h : heroes) ASSERT_EQ(h->attack().targetAt(0), target);
        const uint64_t start = Loop::instance().frameCount();
        BeadAttack::enterAttack(heroes[0]);
        stepFrames(60);
        std::vector<std::string> order;
        std::vector<int> damage;
        for (const Seen& s : seen) {
            if (s.kind != "hit") continue;
            EXPECT_EQ(s.target, nameOf(target));
            order.push_back(s.actor);
            damage.push_back(s.damage);
        }
        EXPECT_EQ(order, (std::vector<std::string>{nameOf(heroes[0]), nameOf(heroes[1]), nameOf(heroes[2])}));
        EXPECT_EQ(damage, (std::vector<int>{-30, -40, -50}));
        ASSERT_EQ(hitsBy(nameOf(heroes[2])).size(), 1u);
        EXPECT_EQ(hitsBy(nameOf(heroes[0]))[0].frame, start);
        EXPECT_EQ(hitsBy(nameOf(heroes[1]))[0].frame, start + c.handOverFrames);
        EXPECT_EQ(hitsBy(nameOf(heroes[2]))[0].frame, start + 2 * c.handOverFrames);
        EXPECT_EQ(target->getBeadModel()->getHealth(), 100000 - 120);
        for (Bead* h : heroes) {
            EXPECT_EQ(h->attack().getAttackConst(), 0);
            EXPECT_EQ(h->attack().getNextAttacker(), nullptr) << "handed over";
            EXPECT_TRUE(h->getIsDeleting()) << "left once its hit landed";
        }
        EXPECT_EQ(target->attack().getBehitConst(), 0);
        EXPECT_EQ(board->hitNums, 3) << "three hits on the monster on the HUD";
    }
}

// A hero's hit lands on the frame of its attack animation the role's record names
// ("attack_frame"), else on the middle frame (frameCount / 2 + 1), and once.
TEST_F(BeadAttackTest, AHitLandsOnTheAttackAnimationsHitFrame) {
    stage.board = board;
    std::vector<SheetFrame> frames = swfSequence("r1_attack", 5);
    for (const SheetFrame& f : swfSequence("r1_standby", 3)) frames.push_back(f);
    writeSheet("role/r1", frames);
    setRoleRecord("r1", "res_type", "1");
    setRoleRecord("r1", "attack_type", "2");
    struct Case {
        const char* record;
        int hitFrame;
    };
    for (const Case& c : {Case{"4", 4}, Case{"", 3}}) {
        SCOPED_TRACE(c.record);
        seen.clear();
        setRoleRecord("r1", "attack_frame", c.record);
        Bead* target = monster(1, 100000);
        board->aimed = target;
        Bead* h = hero(0, 2, 25);
        h->setRoleName("r1");
        ASSERT_NE(h->getRoleSprite(), nullptr);
        ASSERT_TRUE(h->getRoleSprite()->checkHaveActionByLabel("attack"));
        int frameAtHit = -1;
        std::string labelAtHit;
        onEvent = [&](const FightRecord::Event& e) {
            if (e.kind != "hit") return;
            frameAtHit = h->getRoleSprite()->getCurrentFrame();
            labelAtHit = h->getRoleSprite()->getCurrentLabel();
        };
        chain({h});
        BeadAttack::enterAttack(h);
        EXPECT_TRUE(hitsBy(nameOf(h)).empty()) << "no hit before the animation reaches its frame";
        stepFrames(30);
        onEvent = nullptr;
        EXPECT_EQ(hitsBy(nameOf(h)).size(), 1u);
        EXPECT_EQ(labelAtHit, "attack");
        EXPECT_EQ(frameAtHit, c.hitFrame);
        EXPECT_EQ(target->getBeadModel()->getHealth(), 100000 - 25);
    }
}

// A monster's skill of three hits on a hero: the hits land 0.12 s apart, each on the side's health;
// the monster's attack ends (the turn goes on) once, after the last hit's wait, not after the first.
TEST_F(BeadAttackTest, AMonstersMultiHitAttackEndsWhenEveryHitHasLanded) {
    stage.board = board;
    FightPlayerData* player = side();
    board->setSides(player, nullptr);
    player->setHealth(1000, true);
    const int before = player->getHealth();
    Bead* h = hero(0, 1, 10);
    Bead* m = monster(1, 5000, 20);
    Ref<SkillData> skill(SkillData::create());
    skill->setSkillID("claws");
    skill->setIsActively(true);
    skill->setSkillAttackConst(3);
    skill->setTagetNum(1);
    Fight_skill::initSkillTargetByStr(skill.get(), "12");
    skill->creatMySkillArr();
    SkillData* damage = SkillData::create();
    damage->setSkillID("claws_hit");
    damage->setSkillType(SkillData::kDamage);
    damage->setIsActively(true);
    damage->setSkillAttackConst(3);
    damage->setTagetNum(1);
    damage->addTypeDicPushBack(14);
    damage->setAddValuePercent(14, -100);
    damage->setIntValueDic("pro_5", 100, true);  // never dodged
    Fight_skill::initSkillTargetByStr(damage, "12");
    skill->getMySkillArr()->addObject(damage);
    skill->setMyOwner(m);
    skill->setCDIng(false);
    BeadAttack::setNowEnemyUseSKill(m, skill.get());
    ASSERT_EQ(m->attack().getNowSkill(), skill.get());

    BeadAttack::enterAttack(m);
    EXPECT_EQ(m->attack().targetCount(), 1);
    EXPECT_EQ(m->attack().targetAt(0), h);
    stepFrames(120);
    const std::vector<Seen> hits = hitsBy(nameOf(m));
    ASSERT_EQ(hits.size(), 3u);
    for (const Seen& s : hits) {
        EXPECT_EQ(s.target, nameOf(h));
        EXPECT_EQ(s.damage, -20);
    }
    EXPECT_EQ(hits[1].frame - hits[0].frame, 4u);  // 0.12 s
    EXPECT_EQ(hits[2].frame - hits[0].frame, 8u);
    EXPECT_EQ(player->getHealth(), before - 60);
    ASSERT_EQ(shown->frames.size(), 1u) << "the attack ends once";
    EXPECT_GE(shown->frames[0], hits[2].frame + 24) << "after the last hit's 0.8 s";
    EXPECT_EQ(m->attack().enemyAttackCount, 0);
    EXPECT_EQ(m->attack().targetCount(), 0);
    EXPECT_EQ(h->attack().getBehitConst(), 0);
}

// A dodged hit beside a landed one on a monster that reflects the hero's colour and hides a weak
// point for its job: the dodge changes no health, reflects nothing, reveals nothing, counts no
// hit on the HUD, pops up its word without a number, and is over in 0.3 s instead of 0.8 s.
TEST_F(BeadAttackTest, ADodgedHitTakesNothingAndIsOverSooner) {
    stage.board = board;
    FightPlayerData* player = side();
    board->setSides(player, nullptr);
    player->setHealth(1000, true);
    struct Case {
        const char* name;
        int kind;
        int lost, reflected, hitNums;
        int weakPointState;
        std::size_t words, numbers;  // pop-up parts asked for: the dodge's word, numbers
    };
    // The board has neither the word's picture nor the numbers' font: what the pop-ups asked
    // for shows in the log.
    const std::string word = "cannot make a sprite of \"ui/common/text_shanbi.png\"";
    const std::string number = "cannot load the font \"font/font_fight_1.fnt\"";
    const Case cases[] = {
        {"dodged", FightManage::kHitDodged, 0, 0, 0, 1, 1, 0},
        {"landed", FightManage::kHitNormal, 100, 30, 1, 2, 0, 2},  // the hit's and the reflection's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        board->hitNums = 0;
        const int sideBefore = player->getHealth();
        Bead* h = hero(0, 1, 10, 1);
        Bead* m = monster(1, 1000);
        m->getBeadModel()->setFangshangInfo("30%_2");     // reflects red (colour 1)
        m->getBeadModel()->setWeakPointInfo("100%_7_0");  // hidden weak point for blades (job 1)
        ASSERT_EQ(m->getWeakPointState(), 1);
        m->attack().setBehitConst(1, true);
        Node* top = board->getSubLayer(BattleBoard::kTop);
        const std::size_t popups = top->childCount();
        const std::size_t words = log.countContaining(word), numbers = log.countContaining(number);

        BeadAttack::changeHealthByNums(m, h, -100, c.kind);
        BeadAttack::behitEff(m, h, c.kind);

        EXPECT_EQ(m->getBeadModel()->getHealth(), 1000 - c.lost);
        EXPECT_EQ(m->attack().lastHurt, -c.lost);
        EXPECT_EQ(m->attack().hitKind, c.kind);
        EXPECT_EQ(player->getHealth(), sideBefore - c.reflected);
        EXPECT_EQ(m->getWeakPointState(), c.weakPointState);
        EXPECT_EQ(board->hitNums, c.hitNums);
        int reflects = 0;
        for (const Seen& s : seen) reflects += s.kind == "reflect";
        EXPECT_EQ(reflects, c.reflected ? 1 : 0);
        ASSERT_EQ(hitsBy(nameOf(h)).size(), 1u);
        EXPECT_EQ(hitsBy(nameOf(h))[0].hit, c.kind);
        EXPECT_EQ(hitsBy(nameOf(h))[0].damage, -c.lost);
        // The monster's pop-up, and the hero's for a reflection.
        EXPECT_EQ(top->childCount(), popups + (c.reflected ? 2 : 1));
        EXPECT_EQ(log.countContaining(word) - words, c.words);
        EXPECT_EQ(log.countContaining(number) - numbers, c.numbers);

        stepFrames(10);
        EXPECT_EQ(m->attack().getBehitConst(), c.kind == FightManage::kHitDodged ? 0 : 1) << "0.3 s against 0.8 s";
        stepFrames(15);
        EXPECT_EQ(m->attack().getBehitConst(), 0);
    }
}

// A hero whose attack effect plays on after its animation asks to leave that much later, walks off
// its cell and then leaves once its hits have landed. A hit still on its way when the walk ends
// holds it back, and that hit's landing lets it go; a hit landing before or during the walk changes
// nothing. Either way the hero leaves once and the grid refills once.
TEST_F(BeadAttackTest, AHeroHeldBackForItsLastHitLeavesWhenItLands) {
    stage.board = board;
    enum When { kAfterTheWalk, kDuringTheWalk, kBeforeTheWalk };
    struct Case {
        const char* name;
        When hitLands;
    };
    const Case cases[] = {
        {"the hit lands after the walk", kAfterTheWalk},
        {"the hit lands during the walk", kDuringTheWalk},
        {"the hit lands before the hero asks to leave", kBeforeTheWalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->changeGridCamps.clear();
        TurnProgress::reset();
        Bead* target = monster(1, 100000);
        board->aimed = target;
        Bead* h = hero(0, 1, 30);
        chain({h});
        TurnProgress::heroSwept();
        h->attack().setAttackConst(1);  // one hit on its way
        h->attack().deleteDelay = 0.5f;  // its effect plays on
        if (c.hitLands == kBeforeTheWalk) {
            BeadAttack::behitDelay(target, h);
            EXPECT_TRUE(board->changeGridCamps.empty()) << "it waits for its effect";
        }
        h->deleteMeByAction();
        if (c.hitLands == kDuringTheWalk) BeadAttack::behitDelay(target, h);
        EXPECT_TRUE(board->changeGridCamps.empty()) << "still walking off";
        stepFrames(60);
        if (c.hitLands == kAfterTheWalk) {
            EXPECT_TRUE(board->changeGridCamps.empty()) << "held back for its hit";
            EXPECT_EQ(deletNum, 1);
            BeadAttack::behitDelay(target, h);
        }
        EXPECT_EQ(board->changeGridCamps, std::vector<int>{1});
        EXPECT_EQ(deletNum, 0);
        stepFrames(30);
        EXPECT_EQ(board->changeGridCamps, std::vector<int>{1}) << "left once";
    }
}

}  // namespace
}  // namespace lune::test
