#include <gtest/gtest.h>

#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/models/BagModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/PropModel.h"
#include "Classes/models/RoleModel.h"
#include "engine/core/AutoreleasePool.h"
#include "tests/support/LogCapture.h"

namespace {

struct BagTest : ::testing::Test {
    lune::test::LogCapture log;
    BagModel* bag = nullptr;
    BagTest() {
        BAGTYPE_NUM = 9;
        bag = new BagModel();
        PlayerControl* control = PlayerControl::getInstance();
        control->setBagTypeDicType("hero", 0);
        control->setBagTypeDicType("equip", 2);
        control->setBagTypeDicType("coin", BagModel::kCurrencyType);
    }
    ~BagTest() override {
        bag->release();
        PlayerControl::getInstance()->deleteMe();
        lune::AutoreleasePool::current().drain();
        resetGameConfig();
    }
    static PropModel* item(const std::string& id, const std::string& kemu, int nums) {
        PropModel* p = PropModel::create();
        p->setMyID(id);
        p->setMyKemuId(kemu);
        p->setMyNums(nums);
        return p;
    }
};

}  // namespace

TEST_F(BagTest, ListsFollowTheBagTypeCountAtCreation) {
    EXPECT_EQ(bag->listCount(), 9);
    EXPECT_EQ(bag->getPickyType(), -1);
    EXPECT_EQ(bag->getEntranceTag(), -1);
    BAGTYPE_NUM = -1;
    BagModel* none = BagModel::create();
    EXPECT_EQ(none->listCount(), 0);
    EXPECT_EQ(none->getListByTag(0), nullptr);
    EXPECT_TRUE(log.hasLine(" list is empty!"));
    EXPECT_EQ(none->getPoolCount(0), 0);
    none->useTagAddItem(0, item("equip_1", "equip_k", 1));  // nowhere to put it
    EXPECT_EQ(none->listCount(), 0);
}

TEST_F(BagTest, TagsOutsideTheListsAreLoggedAndGiveNone) {
    for (int tag : {9, 12, -1}) {
        log.clear();
        EXPECT_EQ(bag->getListByTag(tag), nullptr) << tag;
        EXPECT_TRUE(log.hasLine(" list is not index !!!!!!!!!!!!")) << tag;
    }
    // A bag made with more lists than the setting now says answers the setting with all lists.
    BAGTYPE_NUM = 4;
    lune::Array* all = bag->getListByTag(4);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->count(), 9u);
    EXPECT_EQ(bag->getPoolCount(4), 0);
    bag->useTagAddItem(4, item("x_1", "x", 1));  // never into the array of lists itself
    EXPECT_EQ(all->count(), 9u);
}

TEST_F(BagTest, CountsLogAnEmptyList) {
    EXPECT_EQ(bag->getPoolCount(2), 0);
    EXPECT_TRUE(log.hasLine(" num is empty !!!!!!!!!!!!"));
    bag->useTagAddItem(2, item("equip_1", "equip_k", 1));
    bag->useTagAddItem(2, item("equip_2", "equip_k", 1));
    log.clear();
    EXPECT_EQ(bag->getPoolCount(2), 2);
    EXPECT_FALSE(log.contains("num is empty"));
    bag->removeListByTag(2);
    EXPECT_EQ(bag->getPoolCount(2), 0);
}

TEST_F(BagTest, HeroesAndItemsByIdInTheirLists) {
    RoleModel* h = RoleModel::create();
    h->setMyID("hero_5");
    bag->useTagAddItem(0, h);
    PropModel* sword = item("equip_11", "equip_sword", 1);
    PropModel* spare = item("equip_11", "equip_sword", 4);  // the same id again: the first counts
    bag->useTagAddItem(2, sword);
    bag->useTagAddItem(2, spare);
    lune::AutoreleasePool::current().drain();  // the bag keeps them

    EXPECT_EQ(bag->getHufaByID("hero_5"), h);
    EXPECT_EQ(bag->getHufaByID("hero_6"), nullptr);
    EXPECT_EQ(bag->getPropByID("equip_11"), sword);
    EXPECT_EQ(bag->getPropByID("hero_5"), nullptr);  // list 0 holds a role, not an item
    EXPECT_EQ(bag->getDaojuCountByID("equip_11"), 1);
    EXPECT_EQ(bag->getDaojuCountByID("equip_99"), 0);

    bag->deletePropByID("equip_11");
    EXPECT_EQ(bag->getPropByID("equip_11"), spare);
    bag->deleteHufaByID("hero_5");
    EXPECT_EQ(bag->getHufaByID("hero_5"), nullptr);
    EXPECT_EQ(bag->getPoolCount(0), 0);
}

TEST_F(BagTest, OwnedCountsByKind) {
    bag->useTagAddItem(2, item("equip_1", "equip_gem", 3));
    bag->useTagAddItem(2, item("equip_2", "equip_gem", 4));
    bag->useTagAddItem(2, item("equip_3", "equip_ore", 9));
    EXPECT_EQ(bag->getProCountByKemuID("equip_gem"), 7);
    EXPECT_EQ(bag->getProCountByKemuID("equip_none"), 0);
    // A currency is the player's number under the kemu id itself.
    EXPECT_EQ(bag->getProCountByKemuID("coin_money"), 0);  // no player yet
    PlayerControl::getInstance()->setPlayerInfo();
    PlayerControl::getInstance()->getPlayer()->setIntValueDic("coin_money", 1200, true);
    EXPECT_EQ(bag->getProCountByKemuID("coin_money"), 1200);
}

TEST_F(BagTest, DestroyingTheBagReleasesItsEntries) {
    PropModel* p = item("equip_1", "equip_k", 1);
    bag->useTagAddItem(2, p);
    p->retain();
    lune::AutoreleasePool::current().drain();
    EXPECT_EQ(p->refCount(), 2u);  // ours and the bag's
    bag->release();
    bag = new BagModel();
    EXPECT_EQ(p->refCount(), 1u);
    p->release();
}
