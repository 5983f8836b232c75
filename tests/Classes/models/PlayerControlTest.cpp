/*
 * Drives the PlayerControl singleton through squads, assisting friends, role searches, the session
 * text and the ownership of bag and player. The fixture resets the shared state, has the control
 * make a player and builds its squad list; the tests then fill squads with heroes and compare
 * positions and ids. Squad numbers count from 1 while the list counts from 0, so squad 2 is
 * team(1). Since the control, the global tables and the notification centre outlive a single test,
 * the teardown deletes the control, drains the pool and resets the rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/models/BagModel.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/EventData.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "tests/support/LogCapture.h"

namespace {

struct PlayerControlTest : ::testing::Test {
    PlayerControl* control = nullptr;
    PlayerModel* player = nullptr;
    lune::test::LogCapture log;

    PlayerControlTest() {
        // Shared state is emptied before the control makes its player, so nothing left by an
        // earlier test reaches it.
        BuffModel::resetGlobalTables();
        lune::NotificationCenter::instance().reset();
        control = PlayerControl::getInstance();
        control->setPlayerInfo();  // no script host: no Aurin call
        // Fetched only after setPlayerInfo, which puts a new player in place; a pointer taken
        // earlier would be the old one.
        player = control->getPlayer();
        player->creatAllTeamInfo();
    }
    ~PlayerControlTest() override {
        PlayerControl::getInstance()->deleteMe();
        lune::AutoreleasePool::current().drain();
        lune::NotificationCenter::instance().reset();
        resetGameConfig();
    }
    // Gives null for an entry that is not a dictionary, which one test puts into the list on
    // purpose.
    LuaDictionary* team(int i) { return dynamic_cast<LuaDictionary*>(player->get_allTeamInfo()->getObjectAtIndex(i)); }
    LuaDictionary* addTeam() {
        LuaDictionary* t = LuaDictionary::create();
        player->get_allTeamInfo()->addObject(t);
        return t;
    }
    static RoleModel* hero(const char* id, int colour = 1) {
        RoleModel* r = RoleModel::create();
        r->setMyID(id);
        r->setBeadColor(colour);
        return r;
    }
    // Lists each role as "position:id", so one comparison covers who is in the squad, where they
    // stand and the order of the walk.
    std::vector<std::string> idsOf(LuaDictionary* squad) {
        std::vector<std::string> out;
        PlayerModel::forEachRole(squad, [&](int position, RoleModel* r) {
            out.push_back(std::to_string(position) + ":" + r->getMyID());
        });
        return out;
    }
};

}  // namespace

TEST_F(PlayerControlTest, ChangingSquadsMovesTheAssistingFriendAlong) {
    LuaDictionary* one = team(0);
    one->setObject(hero("a"), 1);
    LuaDictionary* two = addTeam();
    two->setObject(hero("b"), 1);
    two->setObject(hero("c"), 2);
    player->setHuobanInfo(one);
    FriendModel* pal = FriendModel::create();
    pal->getMyMainHufaArr()->addObject(hero("f1"));
    pal->getMyMainHufaArr()->addObject(hero("f2"));
    control->addZhuzhan(pal);
    EXPECT_TRUE(player->getHaveZhuzhan());
    EXPECT_EQ(player->getZhuzhanRole(), pal);
    // The friend's roles go in from position 13 upwards, beside the squad's own hero at 1.
    EXPECT_EQ(idsOf(one), (std::vector<std::string>{"1:a", "13:f1", "14:f2"}));

    int changed = 0;
    lune::Object listener;
    EventData::addEventListener(&listener, [&](lune::Object*) { ++changed; }, "changeTeam");
    // Setting the number alone moves nothing; changeTeamID reads it, switches the squad and
    // carries the friend's roles along.
    player->setNowTeamID(2);
    control->changeTeamID();
    EXPECT_EQ(player->getHuobanInfo(), two);
    EXPECT_EQ(idsOf(one), (std::vector<std::string>{"1:a"}));
    EXPECT_EQ(idsOf(two), (std::vector<std::string>{"1:b", "2:c", "13:f1", "14:f2"}));
    EXPECT_TRUE(player->getHaveZhuzhan());
    EXPECT_EQ(changed, 1);

    control->deleteZhuzhan();
    EXPECT_FALSE(player->getHaveZhuzhan());
    EXPECT_EQ(player->getZhuzhanRole(), nullptr);
    EXPECT_EQ(idsOf(two), (std::vector<std::string>{"1:b", "2:c"}));
    // The listener lives on the stack, so it has to be unregistered before it goes out of scope.
    EventData::removeAllEventListener(&listener);
}

TEST_F(PlayerControlTest, FriendRolesFollowTheSquadsKeyKind) {
    // A squad made natively with text keys takes the friend under text keys as well.
    LuaDictionary* squad = team(0);
    squad->setObject(hero("a"), std::string("ss_1"));
    player->setHuobanInfo(squad);
    FriendModel* pal = FriendModel::create();
    pal->getMyMainHufaArr()->addObject(hero("f1"));
    control->addZhuzhan(pal);
    // Looked up by the text "13", not the number, because the squad's existing key is a text.
    EXPECT_EQ(squad->objectForKey(std::string("13")), pal->getMyMainHufaArr()->getObjectAtIndex(0));
    control->deleteZhuzhan();
    EXPECT_EQ(squad->count(), 1);
}

TEST_F(PlayerControlTest, AFriendLendsAtMostFourRoles) {
    LuaDictionary* squad = team(0);
    player->setHuobanInfo(squad);
    FriendModel* pal = FriendModel::create();
    for (const char* id : {"f1", "f2", "f3", "f4", "f5"}) pal->getMyMainHufaArr()->addObject(hero(id));
    control->addZhuzhan(pal);
    // Five roles are offered, and positions 13 to 16 take the first four in order; the fifth is
    // left out.
    EXPECT_EQ(idsOf(squad), (std::vector<std::string>{"13:f1", "14:f2", "15:f3", "16:f4"}));
    control->deleteZhuzhan();
    EXPECT_EQ(squad->count(), 0);  // nothing of the friend stays behind
}

TEST_F(PlayerControlTest, ASquadNumberOutsideTheListKeepsTheCurrentSquad) {
    LuaDictionary* one = team(0);
    player->setHuobanInfo(one);
    player->get_allTeamInfo()->addObject(LuaArray::create());  // squad 2 is not a dictionary
    // 0 and -1 lie before the list and 3 lies past its end, while 2 is inside it but holds an
    // array. Each must log its own number and keep the squad.
    for (int id : {0, 2, 3, -1}) {
        player->setNowTeamID(id);
        control->changeTeamID();
        EXPECT_EQ(player->getHuobanInfo(), one) << id;
        EXPECT_TRUE(log.hasLine("changeTeamID: no squad " + std::to_string(id))) << id;
    }
    // Without a current squad nothing happens at all.
    player->setHuobanInfo(nullptr);
    // Drops the lines logged by the loop above, so the emptiness check covers this last call only.
    log.clear();
    player->setNowTeamID(1);
    control->changeTeamID();
    EXPECT_EQ(player->getHuobanInfo(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlayerControlTest, RoleStateSaysWhereAHeroStands) {
    RoleModel* a = hero("a");
    LuaDictionary* one = team(0);
    LuaDictionary* two = addTeam();
    one->setObject(hero("x"), 1);
    two->setObject(a, 3);
    player->setHuobanInfo(one);
    // The first number counts the places found, then come squad and position for each: one place,
    // squad 2, position 3. A hero in no squad gives just 0.
    EXPECT_EQ(control->getRoleState("a"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(control->getRoleState("nobody"), (std::vector<int>{0}));
    one->setObject(a, 2);
    EXPECT_EQ(control->getRoleState("a"), (std::vector<int>{2, 1, 2, 2, 3}));
    player->setHuobanInfo(two);
    // The places follow the order of the list, so making squad two the current one changes
    // nothing.
    EXPECT_EQ(control->getRoleState("a"), (std::vector<int>{2, 1, 2, 2, 3}));
}

TEST_F(PlayerControlTest, HeroesInFightByIdColourOrAll) {
    LuaDictionary* squad = team(0);
    squad->setObject(hero("a", 2), 1);
    squad->setObject(hero("b", 3), 2);
    // Position 3 stays free so that the position and the place in the result differ: c is third in
    // the list but stands at 4.
    squad->setObject(hero("c", 2), 4);
    player->setHuobanInfo(squad);
    auto ids = [](LuaArray* arr) {
        std::string out;
        for (int i = 0; i < arr->count(); ++i) out += static_cast<RoleModel*>(arr->getObjectAtIndex(i))->getMyID();
        return out;
    };
    EXPECT_EQ(ids(control->getHufaInFight(2, "b", nullptr)), "b");  // the id wins over the colour
    EXPECT_EQ(ids(control->getHufaInFight(2, "", nullptr)), "ac");
    EXPECT_EQ(ids(control->getHufaInFight(5, "", nullptr)), "");
    LuaArray* all = control->getHufaInFight(0, "", player);
    EXPECT_EQ(ids(all), "abc");
    // The search leaves the position on the role as "roleIndex", here 4 and not the list index 2.
    EXPECT_EQ(static_cast<RoleModel*>(all->getObjectAtIndex(2))->getIntValueDic("roleIndex"), 4);
}

TEST_F(PlayerControlTest, EveryDistinctRoleOfAllSquads) {
    RoleModel* a = hero("a");
    team(0)->setObject(a, 1);
    team(0)->setObject(hero("b"), 2);
    LuaDictionary* two = addTeam();
    two->setObject(a, 1);
    two->setObject(hero("c"), 2);
    player->get_allTeamInfo()->addObject(ModelProBase::create());  // not a squad: passed over
    // The same object a stands in both squads and counts once, which leaves a, b and c.
    EXPECT_EQ(control->getAllHufaInTean(player)->count(), 3u);
    EXPECT_EQ(control->getAllHufaInTean(nullptr)->count(), 0u);
}

TEST_F(PlayerControlTest, BagTypesSessionAndOtherPlayers) {
    EXPECT_EQ(control->getBagTypeByTypeStr("equip"), 0);  // entered with 0
    control->setBagTypeDicType("equip", 3);
    EXPECT_EQ(control->getBagTypeByTypeStr("equip"), 3);

    control->setSessionID("s3ss10n");
    EXPECT_EQ(control->getSessionID(), "s3ss10n");
    // The global session text is held encoded; only the getter gives it back in plain form.
    EXPECT_EQ(sessionIdText, EncryptUtil::getEncryptStr(std::string("s3ss10n")));

    PlayerModel* other = PlayerModel::create();
    other->setUserId("u9");
    control->addPlayer(other);
    EXPECT_EQ(control->findPlayer("u9"), other);
    PlayerModel* newer = PlayerModel::create();
    newer->setUserId("u9");
    control->addPlayer(newer);
    // A second player with the same id takes the place of the first.
    EXPECT_EQ(control->findPlayer("u9"), newer);
    lune::AutoreleasePool::current().drain();  // both players go; the map must not keep them
    EXPECT_EQ(control->findPlayer("u9"), nullptr);
}

TEST_F(PlayerControlTest, TheBagAndThePlayerAreHeldAndLetGo) {
    BagModel* bag = BagModel::create();
    control->setBagModel(bag);
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(control->getBagModel(), bag);  // alive: the control holds it
    // An extra reference keeps the bag alive after the control lets go, so its count can be read;
    // the first player gets the same below.
    bag->retain();
    PlayerModel* first = control->getPlayer();
    first->retain();
    control->setPlayerInfo();
    EXPECT_EQ(control->getBagModel(), nullptr);
    EXPECT_NE(control->getPlayer(), first);
    // A count of 1 is the test's own reference, which proves the control gave up its own.
    EXPECT_EQ(bag->refCount(), 1u);
    EXPECT_EQ(first->refCount(), 1u);
    bag->release();
    first->release();
    // The fixture's pointer still named the released player, so it is set to the new one.
    player = control->getPlayer();
}
