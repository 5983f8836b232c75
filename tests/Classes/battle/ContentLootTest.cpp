// A dying monster's loot on the battle screen of the shipped content: boxes start under its effect
// point, coins at the monster itself (a monster drawn with its role, so the two points differ).
#include "tests/Classes/battle/ContentFixture.h"

#include <cstdlib>
#include <string>

#include "Classes/app/LayerManage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/combat/Bead.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "engine/scene/Sprite.h"

namespace lune::test {
namespace {

using ContentLootTest = ContentFixture;

TEST_F(ContentLootTest, CoinsStartAtTheMonsterAndBoxesAtItsEffectPoint) {
    srand48(4);
    ASSERT_TRUE(startByHand("101010101"));
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    auto* monster = static_cast<Bead*>(layer->getEnemyDic()->objectForKey(1));
    ASSERT_NE(monster, nullptr);
    ASSERT_GT(monster->getEffOffset().y, 0.0f) << "a monster drawn with its role has its effect point above it";
    monster->getBeadModel()->setDropNums(2);
    monster->getBeadModel()->setDropMoneyNum(10);
    Node* fly = LayerManage::getInstance(false)->fightUIEffLayer;
    const std::size_t before = fly->childCount();
    monster->dropGoods();
    int boxes = 0, coins = 0;
    for (std::size_t i = before; i < fly->childCount(); ++i) {
        Node* n = fly->children()[i];
        auto* s = dynamic_cast<Sprite*>(n);
        ASSERT_NE(s, nullptr);
        if (s->pictureName() == "icon_goldMoney.png") {
            ++coins;
            EXPECT_FLOAT_EQ(n->positionX(), monster->positionX());
            EXPECT_FLOAT_EQ(n->positionY(), monster->positionY());
        } else {
            ++boxes;
            EXPECT_NEAR(n->positionX(), monster->getEffPos_parent().x, 40.0f);
            EXPECT_FLOAT_EQ(n->positionY(), monster->getEffPos_parent().y - monster->getShowSize().height * 0.5f);
        }
    }
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(coins, 20);
}

}  // namespace
}  // namespace lune::test
