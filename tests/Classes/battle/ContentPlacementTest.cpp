// Where the shipped content puts things on the battle screen: every wave's monsters, looked at
// when the player's side is about to act (the monsters are at rest then), and the HUD around them,
// through the real battle layer, beads, HUD, scripts, packed tables and generated pictures.
#include "tests/Classes/battle/ContentFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widget.h"

namespace lune::test {
namespace {

struct Seen {
    float x, y, w, h;
    int row;
};

using ContentScreen = ContentFixture;

class ContentPlacementTest : public ContentScreen, public ::testing::WithParamInterface<std::tuple<const char*, long>> {};

TEST_P(ContentPlacementTest, EveryWavesMonstersStandInOneColumnOnTheScreen) {
    const auto [level, seed] = GetParam();
    srand48(seed);
    // Per wave, the monsters at the first moment the player's side may act.
    std::map<int, std::vector<Seen>> waves;
    std::map<int, float> sceneRight;  // per wave, where the scene picture ends on the screen
    FightRunner::Options o;
    o.level = level;
    o.autoPlay = true;
    o.stepFrame = [&waves, &sceneRight](float dt) {
        Loop::instance().step(dt);
        FightLayer* layer = FightLayer::getInstance(false);
        if (!layer || FightManage::getInstance()->getFightState() != FightManage::kStateInPlay || layer->getActSide() != 1)
            return;
        const int wave = layer->getFightWave();
        if (waves.count(wave)) return;
        std::vector<Seen>& seen = waves[wave];
        if (Node* scene = layer->getScenePicture())
            sceneRight[wave] = scene->convertToWorldSpace(Point(scene->contentSize().width, 0)).x;
        for (int k = 1; k <= 4; ++k) {
            auto* e = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(k));
            if (!e) continue;
            seen.push_back({e->position().x, e->position().y, e->getShowSize().width, e->getShowSize().height, e->getRow()});
        }
    };
    FightRunner::Summary s;
    std::string reason;
    ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    ASSERT_GE(waves.size(), 2u) << "the level's later waves walk in; the seed must reach one";

    const Size win = Stage::instance().viewport().designSize();
    const float gridRight = static_cast<float>(GRID_WIDTH * gridWidth);
    for (const auto& [wave, seen] : waves) {
        SCOPED_TRACE("wave " + std::to_string(wave));
        ASSERT_FALSE(seen.empty());
        // The scene still fills the screen after the waves' scrolls.
        ASSERT_TRUE(sceneRight.count(wave)) << "the level names a scene";
        EXPECT_GE(sceneRight[wave], win.width);
        std::vector<Seen> byRow = seen;
        std::sort(byRow.begin(), byRow.end(), [](const Seen& a, const Seen& b) { return a.row < b.row; });
        for (std::size_t i = 0; i < byRow.size(); ++i) {
            const Seen& m = byRow[i];
            SCOPED_TRACE("row " + std::to_string(m.row));
            // The wave's column, walked in from the right for the later waves.
            EXPECT_FLOAT_EQ(m.x, 520.0f);
            // The monster's box (centred on its foot) is on the screen, right of the heroes' grid,
            // above the squad's band and below the top band.
            EXPECT_GE(m.x - m.w / 2, gridRight);
            EXPECT_LE(m.x + m.w / 2, win.width);
            EXPECT_GE(m.y, 170.0f);
            EXPECT_LE(m.y + m.h, win.height - 110.0f);
            // Stacked upwards in row order with room between them: the higher row stands lower.
            if (i > 0) {
                EXPECT_GE(byRow[i - 1].y, m.y + m.h) << "overlaps the monster of row " << byRow[i - 1].row;
            }
        }
    }
}

// Where a widget draws on the screen: its own plain nodes (pictures, texts), not the widgets in it.
Rect drawnRect(Node* n, bool isTop = true) {
    Rect r;
    bool any = false;
    if (!isTop && n->contentSize().width > 0 && n->contentSize().height > 0) {
        const Size s = n->contentSize();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Point c : {Point(0, 0), Point(s.width, 0), Point(0, s.height), Point(s.width, s.height)}) {
            const Point w = n->convertToWorldSpace(c);
            x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
        }
        r = Rect(x0, y0, x1 - x0, y1 - y0);
        any = true;
    }
    for (Node* c : n->children()) {
        if (!c->isVisible() || dynamic_cast<UIWidget*>(c)) continue;
        const Rect cr = drawnRect(c, false);
        if (cr.size.width <= 0) continue;
        r = any ? r.unionWith(cr) : cr;
        any = true;
    }
    return any ? r : Rect();
}

bool overlap(const Rect& a, const Rect& b) {
    const Rect i = a.intersection(b);
    return i.size.width > 1 && i.size.height > 1;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(int(r.minX())) + ".." + std::to_string(int(r.maxX())) + ", " + std::to_string(int(r.minY())) +
           ".." + std::to_string(int(r.maxY())) + ")";
}

TEST_F(ContentScreen, TheHudsWidgetsKeepClearOfEachOtherAndOfTheMonsters) {
    srand48(2);
    const char* top[] = {"label_wave", "LabelBMFont_score", "bar_score", "Button_speed", "btn_menu",
                         "icon_box", "label_box", "icon_money", "label_money", "aurin_back", "nextBg"};
    std::map<std::string, Rect> drawn;
    std::string speedTitle, autoTitle;
    std::vector<Rect> monsters;
    std::vector<std::pair<Rect, Rect>> bubbles;  // a skill bubble and its text
    std::set<int> wavesSeen;
    FightRunner::Options o;
    o.level = "101010105";
    o.autoPlay = true;
    o.stepFrame = [&](float dt) {
        Loop::instance().step(dt);
        FightLayer* layer = FightLayer::getInstance(false);
        UI_play* hud = UI_play::getInstance(false);
        if (!layer || !hud || FightManage::getInstance()->getFightState() != FightManage::kStateInPlay ||
            layer->getActSide() != 1 || !wavesSeen.insert(layer->getFightWave()).second)
            return;
        if (drawn.empty()) {
            for (const char* name : top) {
                UIWidget* w = hud->widget(name);
                if (w && w->isVisible()) drawn[name] = drawnRect(w);
            }
            speedTitle = UI_play::textOf(hud->widget("Button_speed"));
            autoTitle = UI_play::textOf(hud->widget("Button_autoFight"));
            drawn["comboBg"] = drawnRect(hud->widget("comboBg"), false);
        }
        for (int k = 1; k <= 4; ++k) {
            auto* e = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(k));
            if (!e) continue;
            const Point at = layer->convertToWorldSpace(e->position());
            const Size s = e->getShowSize();
            monsters.push_back(Rect(at.x - s.width / 2, at.y, s.width, s.height));
            if (Node* bubble = e->getChildByTag(BeadAttack::kBubbleTag)) {
                if (Node* words = bubble->getChildByTag(BeadAttack::kBubbleLabelTag))
                    bubbles.push_back({drawnRect(bubble, false), drawnRect(words, false)});
            }
        }
    };
    FightRunner::Summary s;
    std::string reason;
    ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    ASSERT_GE(wavesSeen.size(), 2u);

    // Both buttons say what they do.
    EXPECT_FALSE(speedTitle.empty()) << "the speed button has no caption";
    EXPECT_FALSE(autoTitle.empty());
    // Every widget of the top band draws something, inside the band, and none over another.
    const Size win = Stage::instance().viewport().designSize();
    const Rect band(0, win.height - 110, win.width, 110);
    for (const char* name : top) {
        if (!drawn.count(name)) continue;
        SCOPED_TRACE(name);
        const Rect r = drawn[name];
        EXPECT_GT(r.size.width, 0);
        EXPECT_TRUE(band.intersection(r) == r) << describe(r) << " leaves the band " << describe(band);
        for (const char* other : top) {
            if (std::string(other) <= name || !drawn.count(other)) continue;
            EXPECT_FALSE(overlap(r, drawn[other])) << describe(r) << " overlaps " << other << " " << describe(drawn[other]);
        }
    }
    // The combo box stands clear of every monster of every wave.
    ASSERT_GT(drawn["comboBg"].size.width, 0);
    ASSERT_FALSE(monsters.empty());
    // Each skill bubble's text stays inside its bubble, and the bubble on the screen.
    ASSERT_FALSE(bubbles.empty()) << "the level's monsters announce skills";
    for (const auto& [bubble, words] : bubbles) {
        EXPECT_TRUE(bubble.intersection(words) == words) << describe(words) << " runs out of its bubble " << describe(bubble);
        EXPECT_TRUE(Rect(0, 0, win.width, win.height).intersection(bubble) == bubble) << describe(bubble);
    }
    for (const Rect& m : monsters)
        EXPECT_FALSE(overlap(drawn["comboBg"], m)) << "the combo box " << describe(drawn["comboBg"]) << " covers a monster " << describe(m);
}

INSTANTIATE_TEST_SUITE_P(Levels, ContentPlacementTest,
                         ::testing::Values(std::make_tuple("101010105", 2L),
                                           std::make_tuple("101010106", 2L)));

}  // namespace
}  // namespace lune::test
