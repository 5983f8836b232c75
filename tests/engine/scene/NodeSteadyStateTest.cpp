/*
 * Drives sixty frames over a running scene whose single layer holds 300 nodes, changing
 * transforms, colours and z orders before each draw. The allocation count is taken after one
 * warm-up frame and must be unchanged at the end. The children's sorting and visit numbers are
 * checked last, so reordering cannot avoid allocations by leaving the order wrong.
 */
#include <gtest/gtest.h>

#include "tests/engine/loop/AllocationCounter.h"
#include "engine/scene/Layer.h"
#include "tests/support/SceneFixture.h"

using namespace lune;

namespace {

class NodeSteadyStateTest : public lune::test::SceneFixture {};

}  // namespace

TEST_F(NodeSteadyStateTest, FramesWithReorderingAndSettersAllocateNothing) {
    if (!lune::test::allocationCounterWorks()) GTEST_SKIP() << "allocation counter is not linked in";
    Scene* scene = runScene();
    Layer* layer = Layer::create();
    layer->setCascadeOpacityEnabled(true);
    layer->setCascadeColorEnabled(true);
    scene->addChild(layer);
    std::vector<Node*> nodes;
    for (int i = 0; i < 300; ++i) {
        Node* n = Node::create();
        // The z order runs from -2 to 2, 60 nodes each, so ties are common from the start.
        layer->addChild(n, i % 5 - 2);
        nodes.push_back(n);
    }
    AutoreleasePool::current().drain();
    Stage::instance().onFrameDraw();  // warm up

    const auto before = lune::test::allocationCount();
    for (int frame = 0; frame < 60; ++frame) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Node* n = nodes[i];
            n->setPosition(n->position() + Point(1, 0.5f));
            n->setRotation(static_cast<float>(frame * 3));
            n->setScale(1.0f + 0.01f * static_cast<float>(frame));
            n->setOpacity(static_cast<uint8_t>(frame * 4));
            n->setColor(Rgb(static_cast<uint8_t>(frame), 128, 255));
            // Moves 17 or 18 nodes per frame to a z from -3 to 3. In frame 0, node 17 gets 17 % 7
            // - 3 = 0.
            if ((i + static_cast<std::size_t>(frame)) % 17 == 0) n->setZOrder((frame + static_cast<int>(i)) % 7 - 3);
        }
        // Cascading is on, so this change concerns the children too.
        layer->setOpacity(static_cast<uint8_t>(255 - frame));
        Stage::instance().onFrameDraw();
    }
    EXPECT_EQ(lune::test::allocationCount(), before);
    // The order is still right after all that shuffling.
    const auto& kids = layer->children();
    for (std::size_t i = 1; i < kids.size(); ++i) {
        ASSERT_TRUE(kids[i - 1]->zOrder() < kids[i]->zOrder() ||
                    (kids[i - 1]->zOrder() == kids[i]->zOrder() &&
                     kids[i - 1]->arrivalOrder() < kids[i]->arrivalOrder()));
        EXPECT_LT(kids[i - 1]->visitOrder(), kids[i]->visitOrder());
    }
}
