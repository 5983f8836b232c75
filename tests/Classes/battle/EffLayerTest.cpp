// The effect layer and the chain's lines: "EFF_layer" is the EffLayer, delayed events run as its
// actions in game time, pressed buttons flash white behind themselves (not hidden ones, not tabs),
// the pieces and markers follow a chain drawn with real touches as it grows and shrinks, and the
// tutorial's guide lines.
#include "tests/Classes/battle/BattleScreenFixture.h"

#include "Classes/app/LayerManage.h"
#include "Classes/battle/EffLayer.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/LineEff.h"
#include "Classes/combat/Bead.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/widgets/MyMenuItem.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widgets.h"

namespace lune::test {
namespace {

// Exercises button flashes, delayed events and chain lines by sending touches or events and then
// inspecting the scene nodes they leave behind. Time moves only when a test steps frames, so each
// timing check is a count of frames on either side of a deadline. Flashes are recognised by z
// order alone: this value, -1048577, for a flash inside a widget button, and -1 for one beside a
// menu image. The chain test needs a started battle that has reached the player's turn before it
// touches any bead, while the naming and guide-line tests call static functions and need no
// battle.
constexpr int kBehindButton = -(1 << 20) - 1;

class EffLayerTest : public BattleScreenFixture {
protected:
    // The lookup key is "eff_layer" although the layer reports its own name as "EFF_layer". The
    // cast gives null if the layer found is of another type.
    EffLayer* eff() { return dynamic_cast<EffLayer*>(LayerManage::getInstance()->getLayerByName("eff_layer")); }
    // Flash sprites behind a button (its own pictures sit above them).
    static int flashesOf(Node* n, int z) {
        // Counts direct children only, and the z order must match exactly, so the button's own
        // sprites at other depths are left out.
        int k = 0;
        for (Node* c : n->children())
            if (c->zOrder() == z && dynamic_cast<Sprite*>(c)) ++k;
        return k;
    }
    // Each call adds a new full-screen UI layer with the button at the same spot. An empty picture
    // name is allowed and gives a button without a picture.
    UIButton* buttonOnScreen(const std::string& picture) {
        UILayer* ui = UILayer::createFullScreen();
        LayerManage::getInstance()->uiLayer->addChild(ui);
        UIButton* b = UIButton::create();
        b->loadTextures(ImageRef::file(picture), ImageRef(), ImageRef());
        b->setPosition(200, 300);
        ui->addWidget(b);
        return b;
    }
};

// Derives from Object so that its member function can be registered as an event listener; n tells
// how often the event arrived.
struct Counter : Object {
    int n = 0;
    void hit(Object*) { ++n; }
};

TEST_F(EffLayerTest, DelayedEventsRunOnTheEffectLayerInGameTime) {
    ASSERT_NE(eff(), nullptr);
    EXPECT_EQ(eff()->getLayerName(), "EFF_layer");
    Ref<Counter> c(autoreleased(new Counter()));
    EventData::addEventListener(c.get(), &Counter::hit, "later");
    Loop::instance().setTimeScale(2);  // one second of game time in half a second
    EventData::dispatcheventDelay(1.0f, "later", nullptr, false);
    EXPECT_EQ(eff()->numberOfRunningActions(), 1u);
    // At 30 frames a second and double speed a frame is 1/15 s of game time: 14 frames make 0.93
    // s, just short of the delay, and two more make 1.07 s.
    stepFrames(14);
    EXPECT_EQ(c->n, 0);
    stepFrames(2);
    EXPECT_EQ(c->n, 1);
    // Off the stage the wait stops with the layer.
    EventData::dispatcheventDelay(0.1f, "later", nullptr, false);
    // The reference keeps the layer alive after it leaves its parent, so the event stays away
    // because the layer is off the stage, not because it was destroyed.
    Ref<EffLayer> keep(eff());
    eff()->removeFromParent();
    stepFrames(30);
    EXPECT_EQ(c->n, 1);
    EventData::removeAllEventListener(c.get());
}

TEST_F(EffLayerTest, APressedButtonFlashesBehindItselfAndTheFlashGoes) {
    UIButton* b = buttonOnScreen("ui/common/btn_2.png");
    const Point at = middleOf(b);
    TouchDispatcher::instance().touchBegan(at);
    EXPECT_EQ(flashesOf(b, kBehindButton), 1);
    EXPECT_EQ(b->pressedOffset(), Point(0, -2));
    TouchDispatcher::instance().touchEnded(at);
    // Two frames are about 0.07 s, inside the 0.12 s fade; the three after them bring it to about
    // 0.17 s, past its end.
    stepFrames(2);
    EXPECT_EQ(flashesOf(b, kBehindButton), 1) << "fading";
    stepFrames(3);
    EXPECT_EQ(flashesOf(b, kBehindButton), 0) << "gone after 0.12 s";
}

TEST_F(EffLayerTest, HiddenButtonsTabsAndButtonsWithoutAPictureGetNoFlash) {
    // The picture must exist before the loop builds the button that loads it.
    writePicture("ui/common/tab_1.png", 90, 50, Rgba(90, 70, 140, 255));
    struct Case {
        const char* picture;
        bool visible;
    };
    // Each case breaks one condition: a hidden button with an ordinary picture, a visible tab, and
    // a visible button with no picture.
    for (const Case& c : {Case{"ui/common/btn_2.png", false}, Case{"ui/common/tab_1.png", true}, Case{"", true}}) {
        SCOPED_TRACE(c.picture);
        UIButton* b = buttonOnScreen(c.picture);
        // A real size rules out an empty button area as the reason for the missing flash.
        b->setContentSize(Size(90, 50));
        b->setVisible(c.visible);
        // The event is sent directly because a touch might not reach a hidden button; this way the
        // effect layer itself has to turn it down.
        EventData::dispatchevent("pressBtn", b, false);
        EXPECT_EQ(flashesOf(b, kBehindButton), 0);
    }
}

TEST_F(EffLayerTest, ASelectedMenuItemFlashesBesideItsImage) {
    Sprite* image = Sprite::create("ui/common/btn_2.png");
    ASSERT_NE(image, nullptr);
    Node* holder = Node::create();
    LayerManage::getInstance()->uiLayer->addChild(holder);
    holder->addChild(image);
    image->setPosition(100, 100);
    // The image is a plain sprite, not a widget, so its flash is looked for among its siblings in
    // the holder, one step below the default z order.
    NotificationCenter::instance().post("pressBtn", image);
    ASSERT_EQ(flashesOf(holder, -1), 1);
    Node* flash = nullptr;
    for (Node* c : holder->children())
        if (c != image) flash = c;
    EXPECT_EQ(flash->position(), Point(100, 100)) << "on the image's middle";
}

TEST_F(EffLayerTest, TheLinesFollowAChainAsItGrowsAndShrinks) {
    startBattle("1001");
    FightLayer* layer = untilPlayersTurn();
    ASSERT_NE(layer, nullptr);
    LineEff* lines = nullptr;
    for (Node* n : layer->getSubLayer(BattleBoard::kLine)->children())
        if (auto* l = dynamic_cast<LineEff*>(n)) lines = l;
    ASSERT_NE(lines, nullptr);
    const FightPlayerData::BeadChain chain = layer->getFightPlayerData(1)->autoLinkLine();
    // The touches below index up to the third bead, so a shorter chain has to stop the test here.
    ASSERT_GE(chain.size(), 3u);
    auto at = [layer](Bead* b) { return layer->convertToWorldSpace(b->position()); };
    TouchDispatcher& touches = TouchDispatcher::instance();
    touches.touchBegan(at(chain[0]));
    // A chain of n beads has n - 1 pieces and 2n markers: one bead gives 0 and 2, three beads give
    // 2 and 6.
    EXPECT_EQ(lines->getLinePieces()->count(), 0u);
    EXPECT_EQ(lines->getJointPieces()->count(), 2u);
    touches.touchMoved(at(chain[1]));
    touches.touchMoved(at(chain[2]));
    ASSERT_EQ(lines->getLinePieces()->count(), 2u);
    EXPECT_EQ(lines->getJointPieces()->count(), 6u);
    // The second piece runs from the second bead to the third: centred between them, as long.
    auto* second = static_cast<Node*>(lines->getLinePieces()->objectAt(1));
    // Pieces join the beads' effect points, not the positions that the touches aim at.
    const Point p = chain[1]->getEffPos_parent(), q = chain[2]->getEffPos_parent();
    EXPECT_NEAR(second->position().x, (p.x + q.x) / 2, 0.01f);
    EXPECT_NEAR(second->position().y, (p.y + q.y) / 2, 0.01f);
    // A piece is 100 units long at scale 1, so beads 150 apart would give a scale of 1.5. Only the
    // length is stretched; the thickness stays at 0.6.
    EXPECT_NEAR(second->scaleX(), std::hypot(q.x - p.x, q.y - p.y) / 100, 0.001f);
    EXPECT_FLOAT_EQ(second->scaleY(), 0.6f);
    EXPECT_EQ(second->opacity(), 204);
    // Back onto the second bead: one piece and four markers are left.
    touches.touchMoved(at(chain[1]));
    EXPECT_EQ(lines->getLinePieces()->count(), 1u);
    EXPECT_EQ(lines->getJointPieces()->count(), 4u);
    EXPECT_EQ(lines->getShownCount(), 2);
    // A cancelled touch drops the whole chain, including the first bead's two markers.
    touches.touchCancelled();
    EXPECT_EQ(lines->getLinePieces()->count(), 0u);
    EXPECT_EQ(lines->getJointPieces()->count(), 0u);
}

TEST_F(EffLayerTest, PiecesAndMarkersAreNamedByTheChainsKindAndColour) {
    struct Case {
        int type, colour;
        const char *line, *marker;
    };
    // The kind counts as well as the colour: colour 1 gives a hero its own line and marker, but a
    // monster gets the same line as a hero of colour 0, and neither has a marker.
    for (const Case& c : {Case{Bead::kHealing, 5, "lianjiexian_xin", "lianjiefangshi_fen"},
                          Case{Bead::kHero, 1, "lianjiexian_hong", "lianjiefangshi_hong"},
                          Case{Bead::kHero, 2, "lianjiexian_lan", "lianjiefangshi_lan"},
                          Case{Bead::kHero, 3, "lianjiexian_lv", "lianjiefangshi_lv"},
                          Case{Bead::kHero, 4, "lianjiexian_jin", "lianjiefangshi_huang"},
                          Case{Bead::kMonster, 1, "lianjiexian_hui", ""}, Case{Bead::kHero, 0, "lianjiexian_hui", ""}}) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.colour));
        EXPECT_EQ(LineEff::lineNameFor(c.type, c.colour), c.line);
        EXPECT_EQ(LineEff::markerNameFor(c.type, c.colour), c.marker);
    }
}

TEST_F(EffLayerTest, GuideLinesAreStretchedOnDiagonals) {
    struct Case {
        float angle, scaleX;
    };
    // A diagonal step between cells is longer by the square root of 2, about 1.414, so 45 and 135
    // degrees are stretched while right angles, negative ones too, keep scale 1.
    for (const Case& c : {Case{45, 1.414f}, Case{90, 1}, Case{0, 1}, Case{135, 1.414f}, Case{-90, 1}}) {
        SCOPED_TRACE(c.angle);
        Ref<Node> line(LineEff::getGuideLineByAngle(c.angle));
        EXPECT_FLOAT_EQ(line->scaleX(), c.scaleX);
        // Only the length changes, and the node's rotation is the angle with its sign turned: 45
        // gives -45, and -90 gives 90.
        EXPECT_FLOAT_EQ(line->scaleY(), 1);
        EXPECT_FLOAT_EQ(line->rotation(), -c.angle);
    }
}

}  // namespace
}  // namespace lune::test
