// The game as a player goes through it, started through the root scene's hand-over with the shipped
// scripts, layouts and tables: toasts of the menus, battles started again and again in one process
// (Retry, Continue, the map and back), the battle's menu with its pause, and the back key.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "Classes/app/DirectStart.h"
#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/smallAlert.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/TextLabel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "tests/support/AppFixture.h"

namespace lune::test {
namespace {

class BattleFlowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        DirectStart::install();
        buildRootScene();
        stepFrames(8);  // the hand-over runs on the 6th frame
        host = LuaManage::sharedHD(false);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        Manage::setLoaderEntry(nullptr);
        AppFixture::TearDown();
    }

    bool lua(const std::string& code) {
        if (luaL_dostring(host->state(), code.c_str()) == 0) return true;
        ADD_FAILURE() << lua_tostring(host->state(), -1);
        lua_pop(host->state(), 1);
        return false;
    }
    Node* layer(const char* name) { return LayerManage::getInstance(true)->getLayerByName(name); }
    // The first widget of that name on a layer, or null.
    UIWidget* find(const char* layerName, const std::string& widget) { return findWidget(layer(layerName), widget); }
    // A finger on the middle of the widget, lifted there.
    static void tap(UIWidget* w) {
        ASSERT_NE(w, nullptr);
        const Point at = w->convertToWorldSpace(Point(w->contentSize().width / 2, w->contentSize().height / 2));
        TouchDispatcher::instance().touchBegan(at);
        TouchDispatcher::instance().touchEnded(at);
    }
    // The texts of the small alerts on screen.
    std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (Node* n : layer("UITOP_layer")->children())
            if (auto* a = dynamic_cast<smallAlert*>(n)) out.push_back(a->label() ? a->label()->string() : "");
        return out;
    }

    LuaManage* host = nullptr;
};

// Toasts of the menus reach the screen through the native "smallAlert_CreatMe": a locked level
// tapped on the map, the squad's last hero taken out.
TEST_F(BattleFlowTest, MenuToastsShowAsSmallAlerts) {
    ASSERT_TRUE(lua("local ui = require('luaScript/core/ui'); ui.closeAll(); ui.show('UI_LevelMap')"));
    UIWidget* panel = find("ui_layer", "Panel_levels");
    ASSERT_NE(panel, nullptr);
    UIWidget* second = nullptr;  // the second level's marker: locked for a new player
    for (Node* n : panel->children()) {
        auto* b = dynamic_cast<UIButton*>(n);
        if (!b || !b->isVisible()) continue;
        auto* index = dynamic_cast<UILabel*>(b->findWidgetByName("Label_index"));
        if (index && index->text() == "2") second = b;
    }
    ASSERT_NE(second, nullptr);
    tap(second);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Clear the previous level first."});
    stepFrames(75);  // 2.2 s later it has gone
    EXPECT_TRUE(alerts().empty());

    ASSERT_TRUE(lua(R"(
        local ui = require('luaScript/core/ui'); local profile = require('luaScript/data/profile')
        local models = require('luaScript/data/models')
        profile.squad = { models.heroOrder[1] }
        ui.closeAll(); ui.show('UI_Squad'))"));
    auto* list = dynamic_cast<UIListView*>(find("ui_layer", "List_heroes"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->itemCount(), 0u);
    tap(list->itemAt(0));  // the squad's only hero
    EXPECT_EQ(alerts(), std::vector<std::string>{"A squad needs at least one hero."});
    EXPECT_FALSE(log.contains("LUA ERROR"));
}

}  // namespace
}  // namespace lune::test
