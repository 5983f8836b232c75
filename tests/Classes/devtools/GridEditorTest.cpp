// The grid editor over a battle of the shipped content: the beads follow every change at once, the
// values are saved, applied to the next battle, and reset to what the scripts set.
#include "tests/Classes/battle/ContentFixture.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/combat/Bead.h"
#include "Classes/devtools/GridEditor.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune::test {
namespace {

class GridEditorTest : public ContentFixture {
protected:
    void startBattle(const char* level) {
        // The player the battle is for, as the login makes it.
        if (!PlayerControl::getInstance()->getPlayer()) PlayerControl::getInstance()->setPlayerInfo();
        bool started = false;
        ASSERT_TRUE(LuaManage::sharedHD(true)->cppCallLuaFun("Runner_startBattle", "%s%:%b", level, &started) && started);
        for (int i = 0; i < 900 && !FightLayer::awaitingPlayersChain(); ++i) stepFrames(1);
        ASSERT_TRUE(FightLayer::awaitingPlayersChain());
    }
    void leaveBattle() {
        EventData::dispatchevent("outFight");
        stepFrames(3);
    }
    // A hero bead of the player's grid.
    Bead* aHero() {
        FightPlayerData* side = FightLayer::getInstance(false)->getFightPlayerData(1);
        for (int row = 0; row < GRID_HEIGHT; ++row)
            for (int col = 0; col < GRID_WIDTH; ++col)
                if (Bead* b = side->getBeadAt(row, col); b && b->getBeadType() != 4 && b->getRow() == row) return b;
        return nullptr;
    }
};

TEST_F(GridEditorTest, BeadsFollowEveryChangeAtOnce) {
    startBattle("101010101");
    GridEditor* editor = GridEditor::show();
    ASSERT_NE(editor, nullptr);
    Bead* hero = aHero();
    ASSERT_NE(hero, nullptr);
    const Point before = hero->position();
    const GridEditor::Values scripts = GridEditor::current();
    EXPECT_EQ(GridEditor::scriptValues(), scripts);

    KeyDispatcher& keys = KeyDispatcher::instance();
    const Point unit = GridEditor::pixelsPerUnit();
    keys.keyPressed(key::kRight);
    keys.keyPressed(key::kUp);
    EXPECT_EQ(hero->position(), before + unit);
    // A drag outside the panel takes the grid along with the finger, and no chain starts.
    TouchDispatcher& touches = TouchDispatcher::instance();
    const Point from = hero->position();
    touches.touchBegan(from);
    touches.touchMoved(from + Point(10, -4));
    touches.touchMoved(from + Point(30, -20));
    EXPECT_NEAR(hero->position().x, from.x + 30, unit.x / 2 + 0.01);
    EXPECT_NEAR(hero->position().y, from.y - 20, unit.y / 2 + 0.01);
    touches.touchEnded(from + Point(30, -20));
    EXPECT_TRUE(FightLayer::awaitingPlayersChain());
    // Wider cells move the bead by its column.
    keys.keyPressed('d');
    EXPECT_EQ(gridWidth, scripts.gridWidth + 2);
    EXPECT_EQ(hero->position(), Bead::getPosByNode(hero->getRow(), hero->getCol(), 1));
    // The panel's Close button hides it; F2 brings it back.
    touches.touchBegan(Point(530, 732));
    touches.touchEnded(Point(530, 732));
    EXPECT_EQ(editor->parent(), nullptr);
    keys.keyPressed(key::kF1 + 1);
    EXPECT_NE(editor->parent(), nullptr);
    leaveBattle();
}

TEST_F(GridEditorTest, SavedValuesApplyToTheNextBattleAndResetReturnsToTheScripts) {
    std::remove(GridEditor::settingsPath().c_str());
    startBattle("101010101");
    const GridEditor::Values scripts = GridEditor::current();
    GridEditor* editor = GridEditor::show();
    ASSERT_NE(editor, nullptr);
    editor->moveBy(-14, 6);
    editor->handleKey('w');
    const GridEditor::Values edited = GridEditor::current();
    EXPECT_FALSE(edited == scripts);
    ASSERT_TRUE(editor->save());
    const std::string saved = readFileText(GridEditor::settingsPath());
    EXPECT_NE(saved.find("\"bead_offerX\" : " + std::to_string(edited.offerX)), std::string::npos) << saved;
    leaveBattle();

    // The scripts set the grid again for the next battle; the saved one wins.
    startBattle("101010102");
    EXPECT_TRUE(GridEditor::current() == edited);
    Bead* hero = aHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->position(), Bead::getPosByNode(hero->getRow(), hero->getCol(), 1));
    GridEditor::show()->reset();
    EXPECT_TRUE(GridEditor::current() == GridEditor::scriptValues());
    EXPECT_FALSE(std::ifstream(GridEditor::settingsPath()).good());
    EXPECT_EQ(hero->position(), Bead::getPosByNode(hero->getRow(), hero->getCol(), 1));
    leaveBattle();
}

TEST_F(GridEditorTest, ABrokenSettingsFileIsLoggedAndTheScriptsGridStays) {
    struct Case {
        const char* text;
        const char* said;
    };
    for (const Case c : {Case{"not json", "is not a JSON object"}, Case{R"({"gridWidth": "wide"})", "\"gridWidth\""}}) {
        std::ofstream(GridEditor::settingsPath()) << c.text;
        startBattle("101010101");
        EXPECT_TRUE(GridEditor::current() == GridEditor::scriptValues()) << c.text;
        EXPECT_TRUE(log.contains(c.said)) << c.text;
        leaveBattle();
    }
    // Values out of range are brought into it.
    std::ofstream(GridEditor::settingsPath()) << R"({"gridWidth": 100000, "bead_offerX": -5})";
    startBattle("101010101");
    EXPECT_EQ(gridWidth, 300);
    EXPECT_EQ(bead_offerX, -5);
    leaveBattle();
    std::remove(GridEditor::settingsPath().c_str());
}

TEST_F(GridEditorTest, WithoutABattleThereIsNothingToEdit) {
    EXPECT_EQ(GridEditor::show(), nullptr);
    EXPECT_TRUE(log.contains("grid editor: no battle on screen"));
}

TEST_F(GridEditorTest, LooksLikeAToolOverTheBattle) {
    std::remove(GridEditor::settingsPath().c_str());
    startBattle("101010101");
    GridEditor::show()->moveBy(0, -40);
    stepFrames(1);
    EXPECT_TRUE(matchesGolden("grid_editor", drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255))));
    leaveBattle();
}

}  // namespace
}  // namespace lune::test
