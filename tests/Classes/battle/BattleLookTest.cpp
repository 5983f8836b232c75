// The battle as a player reads it, on the shipped content (scripts, packed tables, generated art):
// the role-head band of a full squad, the beads' colours, the monsters' skill bubbles and the
// number pop-ups, through the real battle layer, HUD and heads.
#include "tests/Classes/battle/ContentFixture.h"

#include <algorithm>
#include <iterator>

#include <json/reader.h>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/battle/UI_play.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/RoleHead_fight.h"
#include "Classes/combat/Tips_skill.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/script/LuaArray.h"
#include "Classes/widgets/TipsBase.h"
#include "Classes/widgets/smallAlert.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/combat/SkillData.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "engine/loop/Loop.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widgets.h"
#include "tests/Classes/effects/EffectsFixture.h"

namespace lune::test {
namespace {

Rect worldBox(Node* n, Size size) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Point c : {Point(0, 0), Point(size.width, 0), Point(0, size.height), Point(size.width, size.height)}) {
        const Point w = n->convertToWorldSpace(c);
        x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool overlaps(const Rect& a, const Rect& b) {
    const Rect i = a.intersection(b);
    return i.size.width > 1 && i.size.height > 1;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(int(r.minX())) + ".." + std::to_string(int(r.maxX())) + ", " + std::to_string(int(r.minY())) +
           ".." + std::to_string(int(r.maxY())) + ")";
}

class BattleLookTest : public ContentFixture {
protected:
    void lua(const std::string& chunk) {
        const std::string file = dir.path() + "/chunk.lua";
        std::ofstream(file, std::ios::trunc) << chunk;
        std::string error;
        ASSERT_TRUE(LuaManage::sharedHD(true)->runScriptFile(file, &error)) << error;
    }
    void squadOf(const std::vector<std::string>& ids) {
        std::string list;
        for (const std::string& id : ids) list += (list.empty() ? "\"" : ", \"") + id + "\"";
        lua("require('luaScript/data/profile').squad = {" + list + "}");
    }
    // Plays the level automatically; at the player's first turn `look` runs once.
    void play(const char* level, const std::function<void()>& look, int framesAfter = 0) {
        FightRunner::Options o;
        o.level = level;
        o.autoPlay = true;
        int waiting = -1;
        o.stepFrame = [&](float dt) {
            Loop::instance().step(dt);
            if (waiting > 0 && --waiting == 0) look();
            FightLayer* layer = FightLayer::getInstance(false);
            if (waiting < 0 && layer && FightManage::getInstance()->getFightState() == FightManage::kStateInPlay &&
                layer->getActSide() == 1) {
                waiting = framesAfter;
                if (waiting == 0) look();
            }
        };
        FightRunner::Summary s;
        std::string reason;
        ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
        ASSERT_GE(waiting, 0) << "the player's turn never came";
    }
    static std::vector<RoleHead_fight*> heads(UIWidget* band) {
        std::vector<RoleHead_fight*> out;
        for (Node* n : band->children())
            if (auto* h = dynamic_cast<RoleHead_fight*>(n)) out.push_back(h);
        return out;
    }
};

const std::vector<std::string> kFullSquad = {"yingxiong_20001", "yingxiong_20003", "yingxiong_20006", "yingxiong_20010",
                                             "yingxiong_20007", "yingxiong_20004", "yingxiong_20002", "yingxiong_20008"};

TEST_F(BattleLookTest, EveryHeroOfAFullSquadHasAHeadInItsSlotWithItsCountdownInSight) {
    srand48(1);
    squadOf(kFullSquad);
    bool looked = false;
    play("101010101", [&] {
        looked = true;
        UI_play* hud = UI_play::getInstance(false);
        ASSERT_NE(hud, nullptr);
        UIWidget* band = hud->widget("bottomLayer");
        ASSERT_NE(band, nullptr);
        const std::vector<RoleHead_fight*> all = heads(band);
        // Eight heroes, eight heads (no assisting friend in this battle), in squad order.
        ASSERT_EQ(all.size(), kFullSquad.size());
        std::map<int, RoleHead_fight*> byKey;
        for (RoleHead_fight* h : all) byKey[h->getModel()->getIntValueDic("inTeamIndex")] = h;
        for (int key = 1; key <= 8; ++key) ASSERT_TRUE(byKey.count(key)) << "no head for squad member " << key;
        // One hero cools down, the others are ready.
        for (auto& [key, h] : byKey) {
            SkillData* s = h->skill();
            ASSERT_NE(s, nullptr);
            ASSERT_GT(s->getSkillCD(), 1) << "squad member " << key << "'s skill has no cooldown to count";
            s->setCurrentCD(key == 3 ? s->getSkillCD() - 2 : s->getSkillCD(), true);
            s->setCDIng(key == 3);
        }
        EventData::dispatchevent("skill_changestage");
        // Each job's skill reaches the heroes of the job its text names (blade 1 to bow 4), and
        // the cooling tip says when the skill is ready again.
        int reachedAny = 0;
        const std::map<std::string, int> jobOf = {{"skill_1101", 1}, {"skill_1102", 2}, {"skill_1103", 3}, {"skill_1104", 4}};
        for (auto& [key, h] : byKey) {
            SkillData* s = h->skill();
            auto job = jobOf.find(s->getSkillID());
            if (job == jobOf.end()) continue;
            LuaArray* reached = Fight_skill::getSkillTargetArr(1, s->targetMap(), nullptr, nullptr);
            ASSERT_NE(reached, nullptr);
            reachedAny += reached->count();
            for (int i = 0; i < reached->count(); ++i) {
                auto* b = dynamic_cast<Bead*>(reached->getObjectAtIndex(i));
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->getBeadModel()->getZhiye(), job->second) << s->getSkillID();
            }
        }
        EXPECT_GT(reachedAny, 0) << "no job skill reaches a hero on the grid";
        byKey[3]->showTips();
        ASSERT_NE(byKey[3]->getTips(), nullptr);
        EXPECT_EQ(UI_play::textOf(byKey[3]->getTips()->widget("Label_cd")), "Ready in 2 rounds");
        byKey[3]->getTips()->outShow();
        EXPECT_EQ(Tips_skill::cooldownLine("Cooldown", 1, 3), "Cooldown:1/3");
        std::vector<Rect> taken;
        float lastX = -1;
        for (int slot = 1; slot <= UI_play::kHeadSlots; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            const int key = UI_play::squadKeyOfSlot(slot);
            UIWidget* place = band->findWidgetByName("role_head_" + std::to_string(slot));
            UIWidget* back = band->findWidgetByName("energe_back_" + std::to_string(slot));
            ASSERT_NE(place, nullptr);
            ASSERT_NE(back, nullptr);
            if (!byKey.count(key)) {
                // The friend's slot is empty: no stray bar.
                EXPECT_FALSE(back->isVisible());
                continue;
            }
            RoleHead_fight* h = byKey[key];
            const Rect slotBox = worldBox(place, place->contentSize());
            const Rect view = worldBox(h->getHeadView(), h->getHeadView()->contentSize());
            // The head fills its slot and stays inside it, on the screen.
            EXPECT_NEAR(view.size.width, slotBox.size.width, 1.0f) << describe(view) << " in " << describe(slotBox);
            EXPECT_TRUE(slotBox.intersection(view) == view) << describe(view) << " leaves " << describe(slotBox);
            EXPECT_GE(view.minX(), 0);
            EXPECT_LE(view.maxX(), 640);
            EXPECT_GE(view.minY(), 0);
            // Squad order left to right, the friend's slot last.
            if (key != 13) {
                EXPECT_GT(view.minX(), lastX);
                lastX = view.minX();
            }
            // The charge bar fits the slot, the countdown is under neither head nor bar.
            EXPECT_TRUE(back->isVisible());
            const Rect bar = worldBox(h->getStrip(), h->getStrip()->contentSize());
            const Rect backBox = worldBox(back, back->contentSize());
            EXPECT_LE(backBox.size.width, slotBox.size.width + 4) << describe(backBox);
            auto* label = dynamic_cast<UILabel*>(h->getRoundLabel());
            ASSERT_NE(label, nullptr);
            const Rect words = worldBox(label, label->contentSize());
            EXPECT_GT(words.size.width, 0);
            EXPECT_EQ(label->text(), key == 3 ? "2" : "Go");
            for (const Rect& r : taken) {
                EXPECT_FALSE(overlaps(view, r)) << describe(view) << " touches " << describe(r);
                EXPECT_FALSE(overlaps(words, r)) << describe(words) << " under " << describe(r);
            }
            EXPECT_FALSE(overlaps(words, view)) << "the countdown " << describe(words) << " is under the head";
            EXPECT_FALSE(overlaps(words, bar)) << "the countdown " << describe(words) << " is under the bar";
            taken.push_back(view);
            taken.push_back(words);
        }
        // A frame later the band as the player sees it.
        Loop::instance().step(1.0f / 30);
        const Image screen = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
        Image band170(640, 170);
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 640; ++x) band170.setColor(x, y, screen.colorAt(x, 960 - 170 + y));
        EXPECT_TRUE(matchesGolden("hud_head_band", band170));
    });
    EXPECT_TRUE(looked);

    // A second battle in the same process with a smaller squad: its heads only, with their bars.
    srand48(2);
    squadOf({"yingxiong_20001", "yingxiong_20003", "yingxiong_20006"});
    play("101010101", [&] {
        UIWidget* band = UI_play::getInstance(false)->widget("bottomLayer");
        int shown = 0;
        for (int slot = 1; slot <= UI_play::kHeadSlots; ++slot) {
            UIWidget* back = band->findWidgetByName("energe_back_" + std::to_string(slot));
            ASSERT_NE(back, nullptr);
            const int key = UI_play::squadKeyOfSlot(slot);
            EXPECT_EQ(back->isVisible(), key <= 3) << "slot " << slot;
            shown += back->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, 3);
    });
}

// The hue family of a pixel: 1 red, 2 blue, 3 green, 4 gold, 5 pink (healing), 0 for anything
// dull, dark or between them.
int hueFamily(Rgba p) {
    const float r = p.r / 255.0f, g = p.g / 255.0f, b = p.b / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx < 0.2f || mx - mn < 0.25f * mx) return 0;
    float h;
    if (mx == r) h = 60 * std::fmod((g - b) / (mx - mn), 6.0f);
    else if (mx == g) h = 60 * ((b - r) / (mx - mn) + 2);
    else h = 60 * ((r - g) / (mx - mn) + 4);
    if (h < 0) h += 360;
    if (h < 18 || h >= 345) return 1;
    if (h >= 40 && h < 65) return 4;
    if (h >= 95 && h < 150) return 3;
    if (h >= 195 && h < 235) return 2;
    if (h >= 300 && h < 345) return 5;
    return 0;
}

TEST_F(BattleLookTest, EachBeadsCellIsMostlyItsBeadsColourOnEveryLevelsFirstTurn) {
    int cells = 0;
    std::set<int> coloursSeen;
    for (const char* level : {"101010101", "101010106"}) {
        SCOPED_TRACE(level);
        srand48(3);
        play(level, [&] {
            FightLayer* layer = FightLayer::getInstance(false);
            // The beads alone: a monster's skill bubble may reach over the grid's last column (where
            // the bubbles go is checked on its own).
            std::vector<Node*> bubbles;
            for (int k = 1; k <= 4; ++k)
                if (auto* e = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(k)))
                    if (Node* bubble = e->getChildByTag(BeadAttack::kBubbleTag); bubble && bubble->isVisible()) {
                        bubble->setVisible(false);
                        bubbles.push_back(bubble);
                    }
            const Image screen = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
            for (Node* bubble : bubbles) bubble->setVisible(true);
            for (int type : {1, 3}) {
                LuaArray* beads = layer->getNowBeadByInfo(1, type, 0, 0, 0);
                for (int i = 0; i < beads->count(); ++i) {
                    auto* b = dynamic_cast<Bead*>(beads->getObjectAtIndex(i));
                    if (!b || !b->isVisible()) continue;
                    const int colour = b->getBeadModel()->getBeadColor();
                    const Point at = layer->convertToWorldSpace(b->position());
                    int count[6] = {0, 0, 0, 0, 0, 0};
                    for (int y = int(at.y - gridHeight / 2); y < int(at.y + gridHeight / 2); ++y)
                        for (int x = int(at.x - gridWidth / 2); x < int(at.x + gridWidth / 2); ++x)
                            if (x >= 0 && x < 640 && y >= 0 && y < 960) ++count[hueFamily(screen.colorAt(x, 959 - y))];
                    const int total = gridWidth * gridHeight;
                    SCOPED_TRACE("bead of colour " + std::to_string(colour) + " at row " + std::to_string(b->getRow()) +
                                 " column " + std::to_string(b->getCol()));
                    for (int other = 1; other <= 5; ++other) {
                        if (other != colour) {
                            EXPECT_GT(count[colour], 2 * count[other]) << "colour " << other << " " << count[other];
                        }
                    }
                    EXPECT_GT(count[colour], total / 4) << count[colour] << " of " << total;
                    ++cells;
                    coloursSeen.insert(colour);
                }
            }
        });
    }
    EXPECT_GE(cells, 12);
    EXPECT_GE(coloursSeen.size(), 4u);
}

TEST_F(BattleLookTest, AHerosRimIsItsBeadsColourAndFollowsItsFrame) {
    srand48(1);
    play("101010101", [&] {
        FightLayer* layer = FightLayer::getInstance(false);
        LuaArray* heroes = layer->getNowBeadByInfo(1, 1, 0, 0, 0);
        ASSERT_GT(heroes->count(), 0);
        int armatures = 0;
        for (int i = 0; i < heroes->count(); ++i) {
            auto* b = dynamic_cast<Bead*>(heroes->getObjectAtIndex(i));
            ASSERT_NE(b, nullptr);
            if (b->getRoleSprite()->getAnimaType() == 2) {
                ++armatures;
                continue;
            }
            Sprite* rim = b->getRimSprite();
            ASSERT_NE(rim, nullptr);
            EXPECT_TRUE(rim->isVisible());
            EXPECT_EQ(rim->spriteFrame(), b->getRoleSprite()->spriteFrame());
            EXPECT_LT(rim->zOrder(), b->getRoleSprite()->zOrder());
            // A little larger than the figure, facing the same way.
            EXPECT_GT(std::fabs(rim->scaleX()), std::fabs(b->getRoleSprite()->scaleX()));
            EXPECT_EQ(rim->scaleX() > 0, b->getRoleSprite()->scaleX() > 0);
            // Drawn alone, every covered pixel is the bead's colour (dimmed as the figure is).
            const Rgb c0 = Bead::colourRgb(b->getBeadModel()->getBeadColor()), tint = b->getRoleSprite()->color();
            EXPECT_EQ(rim->color(), tint);
            const Rgb want(uint8_t(c0.r * tint.r / 255), uint8_t(c0.g * tint.g / 255), uint8_t(c0.b * tint.b / 255));
            Node* parent = b;
            Ref<Node> keep(rim);
            const Point p = rim->position();
            rim->removeFromParent();
            rim->setPosition(160, 160);
            const Image alone = drawNode(rim, 320, 320, Rgba(0, 0, 0, 0));
            int covered = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 320; ++x) {
                    const Rgba c = alone.colorAt(x, y);
                    if (c.a < 250) continue;
                    ++covered;
                    EXPECT_NEAR(c.r, want.r, 3);
                    EXPECT_NEAR(c.g, want.g, 3);
                    EXPECT_NEAR(c.b, want.b, 3);
                    if (HasFailure()) return;
                }
            EXPECT_GT(covered, 1000);
            rim->setPosition(p);
            parent->addChild(rim, -1);
        }
        EXPECT_LT(armatures, heroes->count());
    });
}

// The world box of a node's own picture or text and of everything it holds that draws.
Rect drawnBox(Node* n) {
    Rect r;
    bool any = false;
    std::function<void(Node*)> add = [&](Node* c) {
        if (!c->isVisible()) return;
        if (c->contentSize().width > 0 && c->contentSize().height > 0) {
            const Rect b = worldBox(c, c->contentSize());
            r = any ? r.unionWith(b) : b;
            any = true;
        }
        for (Node* k : c->children()) add(k);
    };
    add(n);
    return r;
}

TEST_F(BattleLookTest, NumberPopUpsStandOnTheirBeadAndHitWordsStayOnTheScreen) {
    srand48(4);
    play("101010101", [&] {
        FightLayer* layer = FightLayer::getInstance(false);
        // The chain's pop-ups of every hero, the bottom row's included: on the bead's cell, above
        // the squad's band.
        LuaArray* heroes = layer->getNowBeadByInfo(1, 1, 0, 0, 0);
        ASSERT_GT(heroes->count(), 0);
        float lowest = 1e9f;
        for (int i = 0; i < heroes->count(); ++i) {
            auto* b = dynamic_cast<Bead*>(heroes->getObjectAtIndex(i));
            ASSERT_NE(b, nullptr);
            b->showNumTips(i % 12);  // where it rests (its jump comes back there)
            const Point at = layer->convertToWorldSpace(b->position());
            const Rect cell(at.x - gridWidth / 2, at.y - gridHeight / 2, gridWidth, gridHeight);
            TipsBase* tips = b->getNumTips();
            ASSERT_NE(tips, nullptr);
            for (const char* part : {"rate", "nums"}) {
                Node* label = tips->getObjByTagName(part);
                ASSERT_NE(label, nullptr);
                const Rect r = worldBox(label, label->contentSize());
                SCOPED_TRACE(std::string(part) + " of the bead at row " + std::to_string(b->getRow()));
                EXPECT_TRUE(cell.intersection(r) == r) << describe(r) << " off its cell " << describe(cell);
                EXPECT_GE(r.minY(), 170) << describe(r) << " under the squad's band";
            }
            lowest = std::min(lowest, cell.minY());
            b->hideNumTips();
        }
        EXPECT_LT(lowest, 260) << "no bead of the bottom row was looked at";
        // A critical hit's word and number and a plain hit's number, on the right-most monster:
        // on the screen however large they grow.
        Bead* right = nullptr;
        for (int k = 1; k <= 4; ++k)
            if (auto* e = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(k)))
                if (!right || e->positionX() > right->positionX()) right = e;
        ASSERT_NE(right, nullptr);
        Node* top = layer->getSubLayer(BattleBoard::kTop);
        for (int kind : {3, 0}) {
            SCOPED_TRACE("kind " + std::to_string(kind));
            for (int n = 0; n < 6; ++n) {
                const std::set<Node*> before(top->children().begin(), top->children().end());
                BeadAttack::behitOnlyEff(right, nullptr, -123456, kind);
                Node* pop = nullptr;  // the new pop-up showing this number
                for (Node* c : top->children())
                    if (!before.count(c))
                        for (Node* k : c->children())
                            if (auto* n = dynamic_cast<BitmapLabel*>(k); n && n->string() == "123456") pop = c;
                ASSERT_NE(pop, nullptr);
                Ref<Node> keep(pop);
                for (int f = 0; f < 30 && pop->parent(); ++f) {
                    // In the battle's own space (a special attack's close-up zooms the whole battle).
                    const Rect w = drawnBox(pop);
                    const Point a = top->convertToNodeSpace(w.origin), b = top->convertToNodeSpace(Point(w.maxX(), w.maxY()));
                    const Rect r(a.x, a.y, b.x - a.x, b.y - a.y);
                    // (a critical shakes the screen by up to 3 pixels)
                    EXPECT_GE(r.minX(), -4) << describe(r) << " frame " << f;
                    EXPECT_LE(r.maxX(), 644) << describe(r) << " frame " << f;
                    if (HasFailure()) return;
                    Loop::instance().step(1.0f / 30);
                }
            }
        }
    });
}

TEST_F(BattleLookTest, TheTimedLevelShowsItsLockedAutoButtonAndPreviewFrameAndAlertsKeepOffItsClock) {
    srand48(1);
    bool looked = false;
    play("101010103", [&] {
        looked = true;
        UI_play* hud = UI_play::getInstance(false);
        UIWidget* lock = hud->widget("Image_lockauto");
        ASSERT_NE(lock, nullptr);
        EXPECT_TRUE(lock->isVisible());
        // The lock is drawn on the button: gold pixels where it stands.
        const Image screen = drawNode(Manage::getInstance(), 640, 960, Rgba(0, 0, 0, 255));
        const Rect at = worldBox(lock, lock->contentSize());
        int gold = 0;
        for (int y = int(at.minY()); y < int(at.maxY()); ++y)
            for (int x = int(at.minX()); x < int(at.maxX()); ++x) {
                const Rgba p = screen.colorAt(x, 959 - y);
                if (p.r > 150 && p.g > 100 && p.b < 110) ++gold;
            }
        EXPECT_GT(gold, 60) << "the lock is not drawn at " << describe(at);
        // The preview's dark frame is as large as the normal one.
        UIWidget* next = hud->widget("nextBg");
        ASSERT_NE(next, nullptr);
        const Rect frame = worldBox(next, next->contentSize());
        int rim = 0;  // the frame's gold-brown rim
        for (int y = int(frame.minY()); y < int(frame.maxY()); ++y)
            for (int x = int(frame.minX()); x < int(frame.maxX()); ++x) {
                const Rgba p = screen.colorAt(x, 959 - y);
                if (std::abs(p.r - 138) < 30 && std::abs(p.g - 122) < 30 && std::abs(p.b - 90) < 30) ++rim;
            }
        EXPECT_GT(rim, 100) << "no frame drawn at " << describe(frame);
        // Pressing the locked button says why; the alert never reaches the clock.
        UIWidget* clock = hud->widget("time_bg");
        ASSERT_NE(clock, nullptr);
        const Rect clockBox = worldBox(clock, clock->contentSize());
        hud->autoPressed();
        Node* alertLayer = LayerManage::getInstance(false)->getLayerByName("UITOP_layer");
        ASSERT_NE(alertLayer, nullptr);
        smallAlert* alert = nullptr;
        for (Node* c : alertLayer->children())
            if (auto* a = dynamic_cast<smallAlert*>(c)) alert = a;
        ASSERT_NE(alert, nullptr);
        Ref<smallAlert> keep(alert);
        for (int f = 0; f < 80 && alert->parent(); ++f) {
            const Rect r = worldBox(alert->background(), alert->background()->contentSize());
            EXPECT_FALSE(overlaps(r, clockBox)) << "the alert " << describe(r) << " over the clock " << describe(clockBox);
            if (HasFailure()) return;
            Loop::instance().step(1.0f / 30);
        }
    });
    EXPECT_TRUE(looked);
}

TEST_F(BattleLookTest, TheComboBoxKeepsClearOfTheBeadsAndTheClock) {
    srand48(1);
    play("101010101", [&] {
        FightLayer* layer = FightLayer::getInstance(false);
        UI_play* hud = UI_play::getInstance(false);
        const Rect combo = worldBox(hud->widget("comboBg"), hud->widget("comboBg")->contentSize());
        const Rect clock = worldBox(hud->widget("time_bg"), hud->widget("time_bg")->contentSize());
        EXPECT_FALSE(overlaps(combo, clock)) << describe(combo) << " " << describe(clock);
        for (int type : {1, 3}) {
            LuaArray* beads = layer->getNowBeadByInfo(1, type, 0, 0, 0);
            for (int i = 0; i < beads->count(); ++i) {
                auto* b = dynamic_cast<Bead*>(beads->getObjectAtIndex(i));
                const Point at = layer->convertToWorldSpace(b->position());
                const Rect cell(at.x - gridWidth / 2, at.y - gridHeight / 2, gridWidth, gridHeight);
                EXPECT_FALSE(overlaps(combo, cell)) << "the combo box " << describe(combo) << " covers the bead at " << describe(cell);
            }
        }
    });
}

TEST_F(BattleLookTest, ASkillTipLeavesTheRowsItLightsUpInSight) {
    srand48(1);
    squadOf(kFullSquad);
    play("101010101", [&] {
        FightLayer* layer = FightLayer::getInstance(false);
        UIWidget* band = UI_play::getInstance(false)->widget("bottomLayer");
        int tried = 0;
        for (RoleHead_fight* h : heads(band)) {
            SkillData* s = h->skill();
            LuaArray* lit = Fight_skill::getSkillTargetArr(s->getIntValueDic("camp"), s->targetMap(), nullptr, nullptr);
            if (!lit || lit->count() == 0) continue;
            h->showTips();
            Tips_skill* tip = h->getTips();
            UIWidget* bg = tip->widget("bg");
            const Rect panel = worldBox(bg, bg->contentSize());
            // Of the three places the panel may take, it takes one that covers the fewest lit beads.
            auto coveredAt = [&](float foot) {
                int n = 0;
                for (int i = 0; i < lit->count(); ++i) {
                    auto* b = dynamic_cast<Bead*>(lit->getObjectAtIndex(i));
                    const float y = layer->convertToWorldSpace(b->position()).y;
                    if (y + gridHeight / 2.0f > foot && y - gridHeight / 2.0f < foot + panel.size.height) ++n;
                }
                return n;
            };
            const int here = coveredAt(panel.minY());
            for (float foot : {480.0f, 170.0f, 850.0f - panel.size.height})
                EXPECT_LE(here, coveredAt(foot)) << s->getSkillID() << " panel at " << describe(panel);
            EXPECT_GE(panel.minY(), 169.0f);
            EXPECT_LE(panel.maxY(), 851.0f);
            tip->SelectedCannel(nullptr);
            ++tried;
        }
        EXPECT_GT(tried, 0);
    });
}

TEST(LevelNames, ATimedLevelsNameDoesNotSayTimedTheMapAddsIt) {
    for (const char* lang : {"en", "de"}) {
        std::ifstream in(std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources/config/language_" + lang + ".xml");
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto textOf = [&](const std::string& key) {
            const std::string open = "<" + key + ">";
            const auto a = xml.find(open);
            const auto b = xml.find("</" + key + ">");
            return a == std::string::npos || b == std::string::npos ? std::string() : xml.substr(a + open.size(), b - a - open.size());
        };
        const std::string timed = textOf("map_timed");
        ASSERT_FALSE(timed.empty()) << lang;
        const std::string mark = timed.substr(1, timed.size() - 2);  // "timed" without its brackets
        // The name of every timed level of the table.
        std::ifstream tableIn(std::string(TAMBERLUNE_SOURCE_DIR) + "/data/tables/LevelDataModel.json");
        Json::Value table;
        ASSERT_TRUE(Json::Reader().parse(tableIn, table));
        int timedLevels = 0;
        for (const Json::Value& level : table["levels"]) {
            if (level["type"].asInt() != 3) continue;
            ++timedLevels;
            const std::string name = textOf(level["name"].asString());
            ASSERT_FALSE(name.empty()) << lang << " " << level["name"].asString();
            EXPECT_EQ(name.find(mark), std::string::npos) << lang << ": \"" << name << "\" and the map's \"" << timed << "\"";
        }
        EXPECT_GT(timedLevels, 0);
    }
}

class BubblePlacementTest : public BattleLookTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BubblePlacementTest, EveryWavesSkillBubblesCoverNoMonsterBarBadgeOrOtherBubble) {
    srand48(2);
    std::set<int> wavesSeen;
    int bubbles = 0;
    FightRunner::Options o;
    o.level = GetParam();
    o.autoPlay = true;
    o.stepFrame = [&](float dt) {
        Loop::instance().step(dt);
        FightLayer* layer = FightLayer::getInstance(false);
        if (!layer || FightManage::getInstance()->getFightState() != FightManage::kStateInPlay || layer->getActSide() != 1 ||
            !wavesSeen.insert(layer->getFightWave()).second)
            return;
        SCOPED_TRACE("wave " + std::to_string(layer->getFightWave()));
        std::vector<std::pair<std::string, Rect>> covered;  // what no bubble may cover
        std::vector<Rect> said;
        for (int k = 1; k <= 4; ++k) {
            auto* e = dynamic_cast<Bead*>(layer->getEnemyDic()->objectForKey(k));
            if (!e) continue;
            const Point at = layer->convertToWorldSpace(e->position());
            const Size show = e->getShowSize();
            const std::string who = "monster of slot " + std::to_string(k) + " at x " + std::to_string(int(at.x));
            covered.push_back({who, Rect(at.x - show.width / 2, at.y, show.width, show.height)});
            if (Node* bar = e->getBloodBar(); bar && bar->isVisible()) covered.push_back({who + "'s bar", drawnBox(bar)});
            if (Node* info = e->getInfoNode(); info && info->isVisible()) covered.push_back({who + "'s badge", drawnBox(info)});
            if (Node* bubble = e->getChildByTag(BeadAttack::kBubbleTag); bubble && bubble->isVisible()) {
                // The bubble's own picture (its text lies inside it).
                said.push_back(worldBox(bubble, bubble->contentSize()));
                // Drawn over any hero's bead it reaches over.
                for (int type : {1, 3}) {
                    LuaArray* heroes = layer->getNowBeadByInfo(1, type, 0, 0, 0);
                    for (int h = 0; h < heroes->count(); ++h)
                        EXPECT_GT(e->zOrder(), static_cast<Node*>(heroes->getObjectAtIndex(h))->zOrder());
                }
            }
        }
        const Rect screen(0, 170, 640, 960 - 170 - 110);
        for (std::size_t i = 0; i < said.size(); ++i) {
            ++bubbles;
            const Rect& b = said[i];
                EXPECT_TRUE(screen.intersection(b) == b) << "the bubble " << describe(b) << " leaves the play area; " << covered.front().first;
            EXPECT_GE(b.size.width, 0.5f * said[i].size.width);
            for (const auto& [what, r] : covered)
                EXPECT_FALSE(overlaps(b, r)) << "the bubble " << describe(b) << " covers the " << what << " " << describe(r);
            for (std::size_t j = i + 1; j < said.size(); ++j)
                EXPECT_FALSE(overlaps(b, said[j])) << "bubbles " << describe(b) << " and " << describe(said[j]) << " overlap";
        }
    };
    FightRunner::Summary s;
    std::string reason;
    ASSERT_EQ(FightRunner::run(o, s, reason), FightRunner::kEnded) << reason;
    // Every wave of the level (automatic play draws the timed cave's chains as a hand player does).
    const std::map<std::string, std::size_t> waves = {{"101010101", 1}, {"101010102", 2}, {"101010103", 2}, {"101010104", 2},
                                                      {"101010105", 2}, {"101010106", 3}, {"101010107", 3}};
    EXPECT_EQ(wavesSeen.size(), waves.at(GetParam()));
    EXPECT_GT(bubbles, 0) << "the level's monsters announce skills";
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BubblePlacementTest,
                         ::testing::Values("101010101", "101010102", "101010103", "101010104", "101010105", "101010106",
                                           "101010107"));

}  // namespace
}  // namespace lune::test
