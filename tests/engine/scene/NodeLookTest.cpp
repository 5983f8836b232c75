/*
 * Checks what a node shows and where it lies: displayed opacity and colour under cascading
 * parents, and the transforms between node, parent and world space. Displayed values and
 * transforms are derived from a node's own settings and its ancestors', so the tests change
 * settings in different orders and look for stale results. Coordinates have y pointing up and
 * positive rotation turns clockwise. Most trees here are never put into a scene, since these
 * values do not depend on the node running.
 */
#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "tests/support/SceneFixture.h"

using namespace lune;

namespace {

class NodeLookTest : public lune::test::SceneFixture {};

// One row of the table: the settings of a root, child and grandchild, then the opacity expected to
// show on the lower two. The root has no parent, so it shows its own value and needs no column.
struct OpacityCase {
    bool rootCascades;
    uint8_t rootOpacity;
    bool childCascades;
    uint8_t childOpacity;
    uint8_t grandOpacity;
    uint8_t childShown;
    uint8_t grandShown;
};

// Derives from the plain parameterised fixture, not the scene one, so the test drains the pool
// itself at the end.
class CascadeOpacityTest : public ::testing::TestWithParam<OpacityCase> {};

}  // namespace

// Each row is applied to two trees, one linked before the settings are made and one after. The
// first relies on the setters passing changes down, the second on addChild doing so.
TEST_P(CascadeOpacityTest, DisplayedOpacityFollowsCascadingParents) {
    const OpacityCase& c = GetParam();
    Ref<Node> root(Node::create());
    Node* child = Node::create();
    Node* grand = Node::create();
    root->addChild(child);
    child->addChild(grand);
    // Settings after the tree exists must reach the displayed values too.
    grand->setOpacity(c.grandOpacity);
    child->setOpacity(c.childOpacity);
    child->setCascadeOpacityEnabled(c.childCascades);
    root->setCascadeOpacityEnabled(c.rootCascades);
    root->setOpacity(c.rootOpacity);
    EXPECT_EQ(root->displayedOpacity(), c.rootOpacity);
    EXPECT_EQ(child->displayedOpacity(), c.childShown);
    EXPECT_EQ(grand->displayedOpacity(), c.grandShown);
    // The own values never change.
    EXPECT_EQ(child->opacity(), c.childOpacity);
    EXPECT_EQ(grand->opacity(), c.grandOpacity);

    // The same tree built after the settings gives the same values.
    Ref<Node> root2(Node::create());
    root2->setCascadeOpacityEnabled(c.rootCascades);
    root2->setOpacity(c.rootOpacity);
    Node* child2 = Node::create();
    child2->setOpacity(c.childOpacity);
    child2->setCascadeOpacityEnabled(c.childCascades);
    Node* grand2 = Node::create();
    grand2->setOpacity(c.grandOpacity);
    // The lower pair is joined before the root is attached, so attaching child2 has to update the
    // grandchild as well.
    child2->addChild(grand2);
    root2->addChild(child2);
    EXPECT_EQ(child2->displayedOpacity(), c.childShown);
    EXPECT_EQ(grand2->displayedOpacity(), c.grandShown);
    AutoreleasePool::current().drain();
}

// With cascading, a shown value is the node's own opacity times the parent's shown opacity,
// divided by 255 in whole numbers. Whether it applies is decided by the parent's flag, so a child
// that does not cascade shields the grandchild from the root.
INSTANTIATE_TEST_SUITE_P(Table, CascadeOpacityTest,
                         ::testing::Values(
                             // no cascading anywhere: everyone shows its own value
                             OpacityCase{false, 128, false, 200, 100, 200, 100},
                             // root cascades, child does not: only the child is dimmed
                             OpacityCase{true, 128, false, 255, 100, 128, 100},
                             // both cascade: the dimming multiplies down (128*128/255 = 64)
                             OpacityCase{true, 128, true, 128, 255, 64, 64},
                             // only the child cascades: the root does not reach it
                             OpacityCase{false, 128, true, 128, 255, 128, 128},
                             // fully transparent root hides everything below
                             OpacityCase{true, 0, true, 200, 255, 0, 0},
                             // truncation: 200*100/255 = 78, 78*51/255 = 15
                             OpacityCase{true, 100, true, 200, 51, 78, 15}));

TEST_F(NodeLookTest, CascadingColourMultipliesPerChannel) {
    struct Case {
        bool cascade;
        Rgb parent, child, shown;
    };
    // The second row works out as 128 * 255 / 255 = 128 for red, 255 * 128 / 255 = 128 for green
    // and 255 * 0 / 255 = 0 for blue. White on either side leaves the other colour unchanged.
    const Case cases[] = {
        {false, Rgb(255, 128, 0), Rgb(128, 255, 255), Rgb(128, 255, 255)},
        {true, Rgb(255, 128, 0), Rgb(128, 255, 255), Rgb(128, 128, 0)},
        {true, Rgb(255, 255, 255), Rgb(10, 20, 30), Rgb(10, 20, 30)},
        {true, Rgb(51, 102, 204), Rgb(255, 255, 255), Rgb(51, 102, 204)},
    };
    for (const Case& c : cases) {
        Ref<Node> parent(Node::create());
        Node* child = Node::create();
        parent->addChild(child);
        child->setColor(c.child);
        // The parent is changed after the child was added, so the new colour must be passed down
        // for the check to hold.
        parent->setCascadeColorEnabled(c.cascade);
        parent->setColor(c.parent);
        EXPECT_EQ(child->displayedColor(), c.shown) << "cascade " << c.cascade;
        EXPECT_EQ(child->color(), c.child);
    }
}

// The displayed values must return to the node's own, here full opacity and white, by two routes:
// leaving the parent, and the parent turning cascading off while the child stays.
TEST_F(NodeLookTest, DisplayedValuesResetWhenLeavingOrWhenCascadingStops) {
    Ref<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->setOpacity(51);
    parent->setColor(Rgb(0, 255, 255));
    // Held in a Ref because removeChild gives up the parent's reference and the child is used
    // again afterwards.
    Ref<Node> child(Node::create());
    parent->addChild(child.get());
    EXPECT_EQ(child->displayedOpacity(), 51);
    EXPECT_EQ(child->displayedColor(), Rgb(0, 255, 255));
    parent->removeChild(child.get());
    EXPECT_EQ(child->displayedOpacity(), 255);
    EXPECT_EQ(child->displayedColor(), Rgb(255, 255, 255));

    parent->addChild(child.get());
    parent->setCascadeOpacityEnabled(false);
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->displayedOpacity(), 255);
    EXPECT_EQ(child->displayedColor(), Rgb(255, 255, 255));
}

TEST_F(NodeLookTest, NodeToParentAppliesAnchorScaleRotationAndPosition) {
    Ref<Node> n(Node::create());
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Point(0.5f, 0.5f));
    n->setPosition(200, 300);
    n->setScale(2);
    n->setRotation(90);  // clockwise
    const Affine t = n->nodeToParentTransform();
    // The anchor lands on the position.
    EXPECT_TRUE(t.apply(Point(50, 25)).nearlyEquals(Point(200, 300)));
    // Upper-right corner: 50 right and 25 up of the anchor, doubled, turned a quarter clockwise.
    EXPECT_TRUE(t.apply(Point(100, 50)).nearlyEquals(Point(250, 200), 1e-3f));
    // Lower-left corner.
    EXPECT_TRUE(t.apply(Point(0, 0)).nearlyEquals(Point(150, 400), 1e-3f));
    // The box encloses the turned content, so its sides swap: the height of 50 doubled gives the
    // width 100, and the width of 100 doubled gives the height 200.
    const Rect box = n->boundingBox();
    EXPECT_NEAR(box.minX(), 150, 1e-3);
    EXPECT_NEAR(box.minY(), 200, 1e-3);
    EXPECT_NEAR(box.size.width, 100, 1e-3);
    EXPECT_NEAR(box.size.height, 200, 1e-3);

    // Different scales per axis without rotation: the anchor stays put.
    n->setRotation(0);
    n->setScaleX(3);
    n->setScaleY(-1);
    // The offset (50, 25) from the anchor becomes (150, -25) with scales 3 and -1, which gives
    // (350, 275). A negative scale mirrors about the anchor.
    EXPECT_TRUE(n->nodeToParentTransform().apply(Point(100, 50)).nearlyEquals(Point(350, 275)));
}

// Mixes uneven and negative scales, rotations and anchors at three levels, so that a wrong order
// of steps at any level shows up. None of the scales is zero, since such a transform could not be
// inverted.
TEST_F(NodeLookTest, WorldAndNodeSpaceRoundTripThroughNestedTransforms) {
    Ref<Node> root(Node::create());
    root->setPosition(40, -20);
    root->setRotation(30);
    root->setScale(1.5f, 0.5f);
    root->setContentSize(Size(300, 200));
    root->setAnchorPoint(Point(0.25f, 0.75f));
    Node* mid = Node::create();
    mid->setPosition(12, 34);
    mid->setRotation(-45);
    mid->setScale(0.8f);
    Node* leaf = Node::create();
    leaf->setContentSize(Size(64, 32));
    leaf->setAnchorPoint(Point(1, 0.5f));
    leaf->setPosition(-7, 9);
    leaf->setRotation(200);
    leaf->setScale(-2, 3);
    leaf->setFlipX(true);  // no effect on the transform
    root->addChild(mid);
    mid->addChild(leaf);

    const Point points[] = {{0, 0}, {64, 32}, {-100, 250}, {3.5f, -8.25f}};
    for (Point p : points) {
        const Point world = leaf->convertToWorldSpace(p);
        EXPECT_TRUE(leaf->convertToNodeSpace(world).nearlyEquals(p, 1e-3f)) << p.x << "," << p.y;
        // The same round trip starting from the world side, so both conversions are tested as each
        // other's inverse.
        EXPECT_TRUE(leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)).nearlyEquals(p, 1e-3f));
    }
    // The world transform is the chain of parent transforms.
    const Affine chained =
        root->nodeToParentTransform().concat(mid->nodeToParentTransform()).concat(leaf->nodeToParentTransform());
    EXPECT_TRUE(leaf->nodeToWorldTransform().apply(Point(5, 6)).nearlyEquals(chained.apply(Point(5, 6)), 1e-3f));
    // The anchor of a child maps to its position in the parent's space.
    EXPECT_TRUE(mid->convertToNodeSpace(leaf->convertToWorldSpace(leaf->anchorPointInPoints()))
                    .nearlyEquals(leaf->position(), 1e-3f));
}

TEST_F(NodeLookTest, IgnoringTheAnchorForPositionKeepsItAsPivot) {
    Ref<Node> n(Node::create());
    n->setContentSize(Size(100, 100));
    n->setAnchorPoint(Point(0.5f, 0.5f));
    n->setIgnoreAnchorPointForPosition(true);
    n->setPosition(10, 10);
    // With the anchor ignored, the position places the lower-left corner instead of the centre.
    EXPECT_TRUE(n->convertToWorldSpace(Point(0, 0)).nearlyEquals(Point(10, 10)));
    n->setRotation(90);  // about the centre (60, 60)
    // The corner lies at (-50, -50) from the centre; a quarter turn clockwise makes that (-50,
    // 50), so it moves to (10, 110) while the centre stays put.
    EXPECT_TRUE(n->convertToWorldSpace(Point(0, 0)).nearlyEquals(Point(10, 110), 1e-3f));
    EXPECT_TRUE(n->convertToWorldSpace(Point(50, 50)).nearlyEquals(Point(60, 60), 1e-3f));
}

// Reading the transform between changes gives it a chance to be cached, so a setter that failed to
// mark it stale would return the previous tx.
TEST_F(NodeLookTest, SettersMarkTheCachedTransformStale) {
    Ref<Node> n(Node::create());
    EXPECT_TRUE(n->nodeToParentTransform().isIdentity());
    n->setPosition(5, 6);
    EXPECT_EQ(n->nodeToParentTransform().tx, 5);
    n->setContentSize(Size(10, 10));
    n->setAnchorPoint(Point(1, 1));
    // The anchor at the far corner shifts the origin back by the full width: 5 - 10 = -5. Scale 2
    // makes it 5 - 20 = -15, and half a turn flips the shift to 5 + 20 = 25.
    EXPECT_EQ(n->nodeToParentTransform().tx, -5);
    n->setScale(2);
    EXPECT_EQ(n->nodeToParentTransform().tx, -15);
    n->setRotation(180);
    EXPECT_NEAR(n->nodeToParentTransform().tx, 25, 1e-4);
}

TEST_F(NodeLookTest, HitTestFollowsTheRotatedContent) {
    Ref<Node> parent(Node::create());
    parent->setPosition(100, 100);
    Node* n = Node::create();
    n->setContentSize(Size(40, 10));
    n->setAnchorPoint(Point(0, 0));
    n->setRotation(-90);  // counter-clockwise: the bar now points up from (100, 100)
    parent->addChild(n);
    struct Case {
        Point world;
        bool inside;
    };
    // Turned about (100, 100), the 40 by 10 bar covers x from 90 to 100 and y from 100 to 140. The
    // points at y 139 and 141 lie on either side of its top end, and x 101 is just past its right
    // edge.
    const Case cases[] = {
        {{95, 120}, true},    // inside the upright bar
        {{95, 139}, true},
        {{120, 105}, false},  // where the unrotated bar would have been
        {{95, 141}, false},
        {{101, 120}, false},  // just right of it
    };
    for (const Case& c : cases) EXPECT_EQ(n->hitTest(c.world), c.inside) << c.world.x << "," << c.world.y;
}
