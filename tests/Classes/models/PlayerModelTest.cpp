/*
 * Checks how a player's combat numbers are built from the roles in a squad dictionary and how
 * changes to them are spread back over those roles. The fixture hands the dictionary to the player
 * while it is still empty, and each test fills it afterwards, so the player has to work on the
 * shared dictionary at the time of the call. Amounts run through the roles one after another, each
 * taking what it can and passing on the rest. A listener counts the "changeHealth" events these
 * calls raise. The last test checks reference counts when a player is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/models/BuffModel.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/EventData.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"

namespace {

// Counts "changeHealth" while it lives.
struct HealthEvents : lune::Object {
    int count = 0;
    HealthEvents() {
        // The callback captures this, so the registration must not outlive the object; the
        // destructor takes it away again.
        EventData::addEventListener(this, [this](lune::Object*) { ++count; }, "changeHealth");
    }
    ~HealthEvents() override { EventData::removeAllEventListener(this); }
};

// Buff tables and the notification centre are global, so they are reset around each test to keep
// one test's listeners and buffs out of the next.
struct SquadTest : ::testing::Test {
    PlayerModel* player = new PlayerModel();
    // Comes from the autorelease pool, so it lives until the drain in the destructor, even in the
    // test that takes it away from the player.
    LuaDictionary* squad = LuaDictionary::create();
    HealthEvents* events = nullptr;

    SquadTest() {
        BuffModel::resetGlobalTables();
        lune::NotificationCenter::instance().reset();
        // Has to follow the reset above, which would otherwise wipe out the registration made in
        // this constructor.
        events = new HealthEvents();
        player->setHuobanInfo(squad);
    }
    ~SquadTest() override {
        player->release();
        events->release();
        // Roles and squad came from create() and are held by the pool; draining here ends them
        // with the test that made them.
        lune::AutoreleasePool::current().drain();
        lune::NotificationCenter::instance().reset();
    }
    // A role at a squad position, with health h of maximum m.
    RoleModel* addRole(int position, int h, int m, int colour = 1, const char* id = "") {
        RoleModel* role = RoleModel::create();
        // The maximum goes first because a new role's maximum is 0, so the health is not written
        // while it exceeds its maximum.
        role->setMaxHealth(m, true);
        role->setHealth(h, true);
        role->setBeadColor(colour);
        role->setMyID(id);
        squad->setObject(role, position);
        return role;
    }
    // Lists health in the order forEachRole visits the squad, which is the order spreading
    // follows. The results therefore show who was hit first as well as how much was lost.
    std::vector<int> healths() {
        std::vector<int> out;
        PlayerModel::forEachRole(squad, [&](int, RoleModel* r) { out.push_back(r->ModelBase::getHealth()); });
        return out;
    }
};

}  // namespace

TEST_F(SquadTest, SumsRunOverTheCurrentSquad) {
    RoleModel* a = addRole(1, 30, 100);
    RoleModel* b = addRole(2, 50, 120);
    a->setAttack(40, true);
    b->setAttack(25, true);
    a->setDefense(3, true);
    b->setDefense(4, true);
    // Only the first role gets a recover value and only the second a defence recover, so a role
    // without the value must add 0 to the sum.
    a->setRecover(7, true);
    a->setMaxDefenseValue(20, true);
    a->setDefenseValue(15, true);
    b->setMaxDefenseValue(10, true);
    b->setDefenseValue(10, true);
    b->setDefenseRecover(2, true);
    EXPECT_EQ(player->getHealth(), 80);
    EXPECT_EQ(player->getMaxHealth(), 220);
    EXPECT_EQ(player->getAttack(), 65);
    EXPECT_EQ(player->getDefense(), 7);
    EXPECT_EQ(player->getRecover(), 7);
    EXPECT_EQ(player->getDefenseRecover(), 2);
    EXPECT_EQ(player->getDefenseValue(), 25);
    EXPECT_EQ(player->getMaxDefenseValue(), 30);
    // Through a ModelBase pointer the player's own (empty) numbers are read; through RoleModel the
    // virtual sums.
    RoleModel* asRole = player;
    // The pointer's type picks the version here: through RoleModel the player's own attack of 0 is
    // read, while PlayerModel's version adds 40 and 25.
    EXPECT_EQ(asRole->getAttack(), 0);
    EXPECT_EQ(player->PlayerModel::getAttack(), 65);
}

TEST_F(SquadTest, NoSquadSumsToZeroAndSpreadsNothing) {
    player->setHuobanInfo(nullptr);
    EXPECT_EQ(player->getHealth(), 0);
    EXPECT_EQ(player->getMaxDefenseValue(), 0);
    player->setHealth(-10, false);
    EXPECT_EQ(player->getHealth(), 0);
    // The event is raised although there was no role to take the 10 damage.
    EXPECT_EQ(events->count, 1);
}

TEST_F(SquadTest, DamageAndHealingSpreadInSquadOrder) {
    struct Case {
        int amount;
        std::vector<int> after;
    };
    // Two roles at 30/100 and 50/100.
    const Case cases[] = {
        {-40, {0, 40}},    // the first takes 30, the rest passes on
        {90, {100, 70}},   // the first fills, the overflow heals the second
        {-20, {10, 50}},   // absorbed by the first
        {-100, {0, 0}},    // more than both have
        {120, {100, 100}}, // beyond the squad's maximum: everybody full
        {0, {30, 50}},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh roles, since the previous one changed their health.
        squad->removeAllObjects();
        addRole(1, 30, 100);
        addRole(2, 50, 100);
        // The amount is a change even with true as the second argument, unlike on a single role,
        // where true sets the value: -40 takes 30 from the first role and 10 from the second.
        player->setHealth(c.amount, true);
        EXPECT_EQ(healths(), c.after) << c.amount;
    }
    // One event per call, the zero amount included; setting up the roles through addRole raises
    // none.
    EXPECT_EQ(events->count, 6);
}

TEST_F(SquadTest, SpreadingFollowsTheOrderPositionsWereFilled) {
    addRole(3, 10, 100);
    addRole(1, 90, 100);
    // 10 of the 15 empty the role at position 3, and the remaining 5 bring position 1 from 90 to
    // 85.
    player->setHealth(-15, false);
    // Position 3 was filled first, so it is hit first.
    EXPECT_EQ(healths(), (std::vector<int>{0, 85}));
}

TEST_F(SquadTest, SquadWithHolesAndStrangersSpreadsOverItsRoles) {
    addRole(1, 20, 50);
    // Position 2 holds an object that is no role and position 3 stays empty; sums and spreading
    // must pass over both without losing any of the amount.
    squad->setObject(LuaArray::create(), 2);  // not a role
    addRole(4, 40, 50);
    EXPECT_EQ(player->getHealth(), 60);
    EXPECT_EQ(player->getMaxHealth(), 100);
    // 20 empties the first role and the other 10 lowers the second from 40 to 30.
    player->setHealth(-30, false);
    EXPECT_EQ(healths(), (std::vector<int>{0, 30}));
    // 70 is exactly what is missing: 50 for the first role and 20 for the second.
    player->setHealth(70, false);
    EXPECT_EQ(healths(), (std::vector<int>{50, 50}));
}

TEST_F(SquadTest, DefenceValuesSpreadTheSameWay) {
    RoleModel* a = addRole(1, 10, 10);
    RoleModel* b = addRole(2, 10, 10);
    a->setMaxDefenseValue(20, true);
    a->setDefenseValue(5, true);
    b->setMaxDefenseValue(20, true);
    b->setDefenseValue(20, true);
    // The first role can give 5, so 3 are left for the second: 20 becomes 17.
    player->setDefenseValue(-8, false);
    EXPECT_EQ(a->ModelBase::getDefenseValue(), 0);
    EXPECT_EQ(b->ModelBase::getDefenseValue(), 17);
    // 20 fill the first role and 3 the second; the remaining 7 are dropped, as nobody exceeds the
    // maximum.
    player->setDefenseValue(30, false);
    EXPECT_EQ(a->ModelBase::getDefenseValue(), 20);
    EXPECT_EQ(b->ModelBase::getDefenseValue(), 20);
    // Changes to the defence value are announced under "changeHealth" too, once per call.
    EXPECT_EQ(events->count, 2);
}

TEST_F(SquadTest, ShieldsTakeDamageFirstAndHealingFillsThemFirst) {
    struct Case {
        int defence, amount;
        int healthAfter, defenceAfter;
    };
    // One role of 100/100 health with a defence value of `defence` out of 50.
    const Case cases[] = {
        {50, -30, 100, 20},  // absorbed
        {50, -80, 70, 0},    // 30 passes to the health
        {0, -25, 75, 0},     // no shield: all to the health
        {10, 20, 100, 30},   // healing fills the shield
        {40, 20, 100, 50},   // the overflow would heal, but the health is full
        {50, 0, 100, 50},
    };
    for (const Case& c : cases) {
        squad->removeAllObjects();
        RoleModel* r = addRole(1, 100, 100);
        r->setMaxDefenseValue(50, true);
        r->setDefenseValue(c.defence, true);
        player->setHealthWithShiled(c.amount);
        EXPECT_EQ(r->ModelBase::getHealth(), c.healthAfter) << c.defence << " " << c.amount;
        EXPECT_EQ(r->ModelBase::getDefenseValue(), c.defenceAfter) << c.defence << " " << c.amount;
    }
    // Overflowing healing reaches a wounded squad.
    squad->removeAllObjects();
    RoleModel* r = addRole(1, 60, 100);
    r->setMaxDefenseValue(50, true);
    r->setDefenseValue(40, true);
    // 10 of the 25 fill the shield from 40 to 50, and the other 15 raise the health from 60 to 75.
    player->setHealthWithShiled(25);
    EXPECT_EQ(r->ModelBase::getDefenseValue(), 50);
    EXPECT_EQ(r->ModelBase::getHealth(), 75);
}

TEST_F(SquadTest, AttackByColourAndById) {
    RoleModel* a = addRole(1, 1, 1, 2, "h1");
    RoleModel* b = addRole(2, 1, 1, 3, "h2");
    RoleModel* c = addRole(3, 1, 1, 2, "h1");
    a->setAttack(10, true);
    b->setAttack(20, true);
    c->setAttack(40, true);
    // A null dictionary means the player's own squad: the two roles of colour 2 give 10 + 40.
    EXPECT_EQ(player->getAttackByPro(2, nullptr), 50);
    EXPECT_EQ(player->getAttackByPro(3, nullptr), 20);
    EXPECT_EQ(player->getAttackByPro(4, nullptr), 0);
    LuaDictionary* other = LuaDictionary::create();
    other->setObject(b, 1);
    // A given dictionary replaces the squad instead of adding to it, so the role found in both
    // counts once and colour 2 finds nobody.
    EXPECT_EQ(player->getAttackByPro(3, other), 20);
    EXPECT_EQ(player->getAttackByPro(2, other), 0);
    // Unlike the sum by colour, the search by id stops at the first match, giving 10 and not 50;
    // an unknown id gives 0.
    EXPECT_EQ(player->getAttackByID("h1"), 10);  // the first one
    EXPECT_EQ(player->getAttackByID("h9"), 0);
}

TEST_F(SquadTest, PlayerKeysAndCounters) {
    player->setMyEnergy(30, true);
    // With false the number is added to the stored one, 30 - 5 = 25; with true it replaces it.
    player->setMyEnergy(-5, false);
    player->setMyGold(7, true);
    player->setMyMoney(100, true);
    player->setMyMoney(50, false);
    player->setUserId("u-17");
    player->setNowTeamID(2);
    EXPECT_EQ(player->getMyEnergy(), 25);
    // Getter and key must read the same stored value, so the key's spelling is part of what is
    // checked.
    EXPECT_EQ(player->getIntValueDic("pilaoTili"), 25);
    EXPECT_EQ(player->getMyGold(), 7);
    EXPECT_EQ(player->getIntValueDic("coinMoney"), 150);
    EXPECT_EQ(player->getUserId(), "u-17");
    EXPECT_EQ(player->getStringValueDic("userID"), "u-17");
    EXPECT_EQ(player->getNowTeamID(), 2);
}

TEST_F(SquadTest, FieldsAreReleasedEmptiedOrLeftAsTheyShould) {
    // Opens the mail list to the test; the player keeps its own reference to the array passed in.
    struct Peek : PlayerModel {
        void setMails(LuaArray* mails) { lune::assignRetained(allMailInfo, mails); }
    };
    Peek* p = new Peek();
    // Each mail carries the player's own reference beside the array's.
    struct Mail : ModelProBase {
        // A local class cannot use the test's local variables, so the counter comes in as a
        // pointer.
        int* gone;
        explicit Mail(int* g) : gone(g) {}
        ~Mail() override { ++*gone; }
    };
    int gone = 0;
    LuaArray* mails = LuaArray::create();
    for (int i = 0; i < 3; ++i) {
        ModelProBase* mail = lune::autoreleased(new Mail(&gone));
        // Each mail now has three references: the pool's, this one and, after the next line, the
        // array's. The drain takes the first, and the player's end must take the other two.
        mail->retain();
        mails->addObject(mail);
    }
    p->setMails(mails);
    mails->retain();  // to look at it afterwards
    p->creatAllTeamInfo();
    LuaArray* teams = p->get_allTeamInfo();
    ASSERT_EQ(teams->count(), 1);
    auto* first = dynamic_cast<LuaDictionary*>(teams->getObjectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count(), 0);
    teams->retain();
    LuaDictionary* current = LuaDictionary::create();
    current->retain();
    p->setHuobanInfo(current);
    // Drops the pool's references, so the counts below show only real owners.
    lune::AutoreleasePool::current().drain();
    const unsigned aurinRefs = p->getAurinList()->refCount();
    EXPECT_EQ(aurinRefs, 1u);
    EXPECT_EQ(gone, 0);
    // Ends the player. The test still holds the mail array, so the mails can only go if the player
    // both releases each one and empties the array.
    p->release();
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(mails->count(), 0);         // emptied, and every mail released twice: gone
    EXPECT_EQ(mails->refCount(), 1u);     // only our look remains
    EXPECT_EQ(teams->refCount(), 1u);     // released by the player
    EXPECT_EQ(current->refCount(), 1u);   // the player gave back its reference
    mails->release();
    teams->release();
    current->release();
}
