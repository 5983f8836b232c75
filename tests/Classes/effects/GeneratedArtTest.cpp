// The generated art through the game's own lookups: every role plays every label from its sheet
// (and the mage as an armature), every effect and bullet builds, the chain's pieces come in both
// frame forms, the bitmap fonts draw digits, and heroes show their bead colour on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "tests/Classes/effects/EffectsFixture.h"

namespace lune::test {
namespace {

struct RoleCase {
    std::string role;
    std::string colour;  // bead colour word; empty for monsters
};

// The roster of docs/art.md.
const std::vector<RoleCase> kFrameRoles = {
    {"swordsman", "hong"}, {"elvfighter", "lv"},  {"spearman", "lan"},   {"pikeman", "huang"},
    {"dwarfighter", "huang"}, {"wose", "lv"},     {"bowman", "hong"},    {"elvarcher", "lan"},
    {"whitemage", "xue"},  {"elvshaman", "xue"},  {"wolf", ""},          {"bat", ""},
    {"spider", ""},        {"scorpion", ""},      {"skeleton", ""},      {"grunt", ""},
    {"goblin", ""},        {"troll", ""},         {"ghost", ""},         {"skelarcher", ""},
    {"ogre", ""},          {"gryphon", ""},       {"yeti", ""},          {"firedragon", ""},
};
const std::vector<std::string> kLabels = {"standby", "run", "attack", "spattack", "hit", "die"};

const std::vector<std::string> kEffects = {
    "swf_eff_jiaxue", "swf_eff_bianshen", "swf_eff_moshenbianshen", "swf_eff_siwang_1", "swf_eff_beiji_zhanji_1",
    "swf_eff_beiji_zhiye_1", "swf_eff_beiji_zhiye_2", "swf_eff_beiji_zhiye_3", "swf_eff_beiji_zhiye_4",
    "swf_eff_beiji_zhiye_5", "swf_eff_hudun_huang", "swf_eff_dunsui", "swf_eff_bossyujing", "swf_eff_jinenglengque",
    "swf_eff_taoxin", "swf_eff_zhuanzhu", "swf_eff_xuetiao_chang", "swf_eff_xuetiao_duan",
    "swf_eff_xuetiao_chang_yujing", "swf_eff_xuetiao_duan_yujing", "swf_eff_xuetiao_baodian",
    "swf_eff_xinshouzhiyin_quan", "swf_eff_xinshouzhiyin_jiantou", "swf_eff_denglujiemian_dao", "swf_eff_zhuye",
    "swf_eff_logo_shanguang", "swf_eff_skill_fire", "swf_eff_skill_ice", "swf_eff_skill_holy", "swf_eff_skill_dark",
    "swf_eff_skill_heal", "swf_eff_skill_buff", "swf_eff_skill_debuff", "swf_bullet_arrow", "swf_bullet_fireball",
    "swf_bullet_holy", "swf_bullet_leaf", "swf_bullet_dark", "swf_bullet_ice", "swf_bullet_stone",
};

class GeneratedArtTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        FileUtils::instance().addSearchPath(TAMBERLUNE_GENERATED_DIR);
    }
    SpriteBase* role(const std::string& name, const std::string& type) {
        setRoleRecord(name, "res_type", type);
        SpriteBase* s = SpriteBase::create();
        s->setRoleName(name);
        scene->addChild(s);
        return s;
    }
};

TEST_F(GeneratedArtTest, EveryFrameRolePlaysEveryLabelFromItsSheet) {
    for (const RoleCase& c : kFrameRoles) {
        SpriteBase* s = role(c.role, "1");
        Size canvas;
        for (const std::string& label : kLabels) {
            ASSERT_TRUE(s->checkHaveActionByLabel(label)) << c.role << " " << label;
            s->gotoAndStop(label, 1, label == "standby");
            EXPECT_GE(s->getTotalFrame(), label == "die" || label == "hit" || label == "attack" ? 3 : 1)
                << c.role << " " << label;
            // One canvas for every label, so the role does not jump between actions.
            SpriteFrame* first = SpriteFrameCache::instance().spriteFrameByName(c.role + "_" + label + "/0000");
            ASSERT_NE(first, nullptr) << c.role << " " << label;
            if (canvas.width == 0) canvas = first->originalSize();
            EXPECT_EQ(first->originalSize(), canvas) << c.role << " " << label;
        }
        EXPECT_GE(std::max(canvas.width, canvas.height), 100) << c.role;
    }
    EXPECT_FALSE(log.contains("rosouce errow")) << "a sequence was searched and not found";
}

// Where a figure stands in a drawing: its opaque box, in rows and columns of the picture.
struct Figure {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Figure figureIn(const Image& img) {
    Figure f;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (img.colorAt(x, y).a < 128) continue;
            if (f.top < 0) f.top = y;
            f.bottom = y;
            f.left = f.left < 0 ? x : std::min(f.left, x);
            f.right = std::max(f.right, x);
        }
    return f;
}

// The battle stands a role on its sprite's origin (a hero on its cell's floor over its shadow, a
// monster over its health bar): the standing frame's lowest opaque row is the one just above the
// origin, the figure straddles it and rises above it, facing either way.
TEST_F(GeneratedArtTest, EveryRoleStandsWithItsFeetOnTheOrigin) {
    constexpr int W = 640, H = 640, X = 320, Y = 200;
    const int feetRow = H - Y - 1;
    for (const RoleCase& c : kFrameRoles) {
        SpriteBase* s = role(c.role, "1");
        s->setPosition(Point(X, Y));
        s->gotoAndStop("standby", 1, true);
        const int frames = s->getTotalFrame();
        ASSERT_GE(frames, 1) << c.role;
        for (float facing : {1.0f, -1.0f}) {
            s->setScaleX(facing);
            for (int i = 1; i <= frames; ++i) {
                s->gotoAndStop("standby", i, true);
                const Figure f = figureIn(drawNode(s, W, H, Rgba(0, 0, 0, 0)));
                ASSERT_GE(f.bottom, 0) << c.role << " frame " << i;
                // The first frame is the one measured; the idle poses after it may lower a weapon.
                EXPECT_NEAR(f.bottom, feetRow, i == 1 ? 2 : 10) << c.role << " frame " << i << " facing " << facing;
                EXPECT_LT(f.left, X) << c.role << " frame " << i;
                EXPECT_GT(f.right, X) << c.role << " frame " << i;
                EXPECT_GE(feetRow - f.top, 60) << c.role << " frame " << i;
            }
        }
        s->removeFromParent();
    }
    // The armature hero, at the half size the battle shows it at, stands the same way.
    SpriteBase* mage = role("mage", "2");
    mage->setScale(0.5f);
    mage->setPosition(Point(X, Y));
    mage->gotoAndStop("standby", 1, true);
    stepFrames(1);
    const Figure f = figureIn(drawNode(mage, W, H, Rgba(0, 0, 0, 0)));
    ASSERT_GE(f.bottom, 0);
    EXPECT_NEAR(f.bottom, feetRow, 2);
    EXPECT_LT(f.left, X);
    EXPECT_GT(f.right, X);
    EXPECT_NEAR(feetRow - f.top, 118, 6) << "as tall as the other heroes";
}

TEST_F(GeneratedArtTest, TheMageIsAnArmatureWithEveryMovement) {
    SpriteBase* s = role("mage", "2");
    EXPECT_EQ(s->getAnimaType(), 2);
    for (const std::string& label : kLabels) EXPECT_TRUE(s->checkHaveActionByLabel(label)) << label;
    Ref<ActionRecorder> rec(ActionRecorder::create());
    s->setMyCompleteEventCallFunc(rec.get(), &ActionRecorder::onComplete);
    s->gotoAndStop("attack", 1, false);
    EXPECT_EQ(s->getTotalFrame(), 30);
    stepFrames(40);
    ASSERT_FALSE(rec->completes.empty());
    EXPECT_EQ(rec->completes.front().label, "attack");
    s->gotoAndStop("zhanshi", 1, true);  // the display pose plays the standby movement
    EXPECT_EQ(s->getTotalFrame(), 60);
    EXPECT_FALSE(log.contains("anima res resouce error"));
}

TEST_F(GeneratedArtTest, EveryEffectAndBulletBuildsFromItsOwnSheet) {
    Node* parent = Node::create();
    scene->addChild(parent);
    for (const std::string& name : kEffects) {
        EffBase* e = EffBase::creatEffView(name, parent, Point(100, 100), 1, 12, true, false, false, "");
        ASSERT_NE(e, nullptr) << name;
        EXPECT_GT(e->contentSize().width, 0) << name;
        EXPECT_GT(e->getMyLastTime(), 0) << name;
    }
    // Coloured shields play the frames before "_color_".
    EXPECT_NE(EffBase::creatEffView("swf_eff_hudun_huang_color_red", parent, Point(), 1, 12, true, false, false, ""), nullptr);
    EXPECT_FALSE(log.contains("rosouce errow"));
}

TEST_F(GeneratedArtTest, ChainPiecesComeInBothFrameFormsFromTheBattleSheets) {
    // As the preload table maps them.
    EffBase::setEffSheetLookup([](const std::string& n) {
        if (n.rfind("lianjiexian_", 0) == 0) return std::string("ui/common/package/battel_line0");
        if (n.rfind("lianjiefangshi_", 0) == 0) return std::string("ui/common/package/battel_line1");
        return std::string();
    });
    for (const char* name : {"lianjiexian_hong", "lianjiexian_lan", "lianjiexian_lv", "lianjiexian_jin",
                                    "lianjiexian_xin", "lianjiexian_hui", "lianjiefangshi_hong", "lianjiefangshi_lan",
                                    "lianjiefangshi_lv", "lianjiefangshi_huang", "lianjiefangshi_fen"}) {
        Ref<Animation> bmd(EffBase::createAnimFormBMD(name, 1.0f / 12));
        ASSERT_TRUE(bmd) << name;
        EXPECT_GE(bmd->frames().size(), 6u) << name;
        Ref<Animation> swf(EffBase::createAnimFormSwf(name, 1.0f / 12, false, 0, true));
        ASSERT_TRUE(swf) << name;
        EXPECT_EQ(swf->frames().size(), bmd->frames().size()) << name;
    }
    EXPECT_NE(SpriteFrameCache::instance().spriteFrameByName("linkPoint.png"), nullptr);
    EffBase::setEffSheetLookup(nullptr);
}

TEST_F(GeneratedArtTest, TheNumberFontsDrawEveryDigit) {
    for (const char* font : {"font/font_uiNums.fnt", "font/font_fight_1.fnt", "font/font_fight_2.fnt",
                                    "font/font_fight_2_0.fnt", "font/font_fight_2_1.fnt", "font/font_fight_2_2.fnt",
                                    "font/font_fight_2_3.fnt", "font/font_fight_2_6.fnt"}) {
        BitmapLabel* label = BitmapLabel::create("0123456789+-%", font);
        ASSERT_NE(label, nullptr) << font;
        scene->addChild(label);
        EXPECT_GT(label->contentSize().width, 13 * 8) << font;
        EXPECT_GE(label->contentSize().height, 20) << font;
    }
    // The floating numbers of the effects use the same font by name.
    Node* parent = Node::create();
    scene->addChild(parent);
    EXPECT_NE(EffBase::creatTextEffView("-1234", parent, Point(), 1), nullptr);
    EXPECT_FALSE(log.contains("cannot"));
}

// A hero stands on beads of every colour, so its art carries no bead colour's rim (the battle
// draws the rim in the bead's colour): the figure's outermost pixels are a dark edge.
TEST_F(GeneratedArtTest, EveryHerosEdgeIsDarkSoTheBeadsColourDrawsTheRim) {
    for (const RoleCase& c : kFrameRoles) {
        if (c.colour.empty()) continue;
        SpriteBase* s = role(c.role, "1");
        s->gotoAndStop("standby", 1, true);
        s->setPosition(Point(80, 16));  // standing on its feet, the whole figure above them
        // Drawn on black and on white: where both agree the figure covers the pixel.
        const Image onBlack = drawNode(s, 160, 160, Rgba(0, 0, 0, 255));
        const Image onWhite = drawNode(s, 160, 160, Rgba(255, 255, 255, 255));
        s->removeFromParent();
        auto see = [&](int x, int y) { return std::abs(int(onWhite.colorAt(x, y).g) - int(onBlack.colorAt(x, y).g)); };
        int edge = 0, dark = 0;
        // The outermost covered pixels: within two pixels of a mostly clear one (edges are smoothed).
        for (int y = 2; y + 2 < 160; ++y)
            for (int x = 2; x + 2 < 160; ++x) {
                if (see(x, y) > 60) continue;
                bool outer = false;
                for (int d = 1; d <= 2 && !outer; ++d)
                    outer = see(x - d, y) > 150 || see(x + d, y) > 150 || see(x, y - d) > 150 || see(x, y + d) > 150;
                if (!outer) continue;
                ++edge;
                const Rgba p = onBlack.colorAt(x, y);
                if (p.r + p.g + p.b < 3 * 70) ++dark;
            }
        EXPECT_GT(edge, 100) << c.role;
        EXPECT_GT(dark, edge * 8 / 10) << c.role << ": " << dark << " of " << edge << " edge pixels dark";
    }
}

}  // namespace
}  // namespace lune::test
