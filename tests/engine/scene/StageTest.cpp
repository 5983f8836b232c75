/*
 * Checks how the stage takes, replaces and drops its running scene, and what one frame does with
 * and without a renderer. Scenes count their enters, exits and cleanups, while reference and live
 * object counts show who still holds them. Frames are driven through Loop, and the results are
 * read from visit numbers, the journal, the pixels of a small target and a recorded transform.
 */
#include <gtest/gtest.h>

#include "tests/support/SceneFixture.h"
#include "tests/support/LogCapture.h"

using namespace lune;
using lune::test::ProbeNode;

namespace {

class StageTest : public lune::test::SceneFixture {};

class ProbeScene : public Scene {
public:
    int enters = 0, exits = 0, cleanups = 0;
    void onEnter() override {
        // The counters rise after the base call has returned, here and in the two methods below.
        Scene::onEnter();
        ++enters;
    }
    void onExit() override {
        Scene::onExit();
        ++exits;
    }
    void cleanup() override {
        Scene::cleanup();
        ++cleanups;
    }
};

}  // namespace

TEST_F(StageTest, RunningAndReplacingScenes) {
    // Objects left in the pool would be counted in the baseline and then vanish in the later
    // drain.
    AutoreleasePool::current().drain();
    const auto before = Object::liveCount();
    Stage& stage = Stage::instance();
    auto* first = new ProbeScene();
    stage.runScene(first);
    first->release();  // the stage holds it now
    EXPECT_EQ(stage.runningScene(), first);
    EXPECT_EQ(first->enters, 1);
    EXPECT_TRUE(first->isRunning());
    stage.runScene(first);  // the same scene again: nothing happens
    EXPECT_EQ(first->enters, 1);

    Ref<ProbeScene> second(new ProbeScene());
    // The Ref holds its own reference, so the one from new is given back.
    second->release();
    first->retain();  // keep it to look at after the stage lets go
    stage.runScene(second.get());
    EXPECT_EQ(first->exits, 1);
    EXPECT_EQ(first->cleanups, 1);
    // The remaining reference is the retain above, so the stage has given up its own.
    EXPECT_EQ(first->refCount(), 1u);
    EXPECT_EQ(second->enters, 1);
    first->release();

    test::LogCapture log;
    stage.runScene(nullptr);
    EXPECT_TRUE(log.hasLine("Assert failed: runScene: the scene is null"));
    EXPECT_EQ(stage.runningScene(), second.get());

    stage.reset();
    EXPECT_EQ(stage.runningScene(), nullptr);
    EXPECT_EQ(second->exits, 1);
    // The stage and this Ref must both let go before the live count can return to the baseline.
    second.reset();
    AutoreleasePool::current().drain();
    EXPECT_EQ(Object::liveCount(), before);
}

TEST_F(StageTest, EveryFrameVisitsTheSceneEvenWithoutRenderer) {
    Scene* scene = runScene();
    ProbeNode* a = ProbeNode::create("a", &journal);
    ProbeNode* b = ProbeNode::create("b", &journal);
    // b is added first but has the higher z: children enter in the order b, a and are visited in
    // the order a, b.
    scene->addChild(b, 1);
    scene->addChild(a, 0);
    EXPECT_EQ(Stage::instance().renderer(), nullptr);
    Loop::instance().step(1.0f / 30);
    EXPECT_EQ(Stage::instance().framesBegun(), 1u);
    EXPECT_EQ(Stage::instance().framesDrawn(), 1u);
    EXPECT_FLOAT_EQ(Stage::instance().lastFrameDelta(), 1.0f / 30);
    EXPECT_GT(a->visitOrder(), scene->visitOrder());
    EXPECT_GT(b->visitOrder(), a->visitOrder());
    // No renderer: nothing is drawn (only enters were noted).
    EXPECT_EQ(journal, (std::vector<std::string>{"enter b", "enter a"}));
    EXPECT_FALSE(Stage::instance().isVisitOrderStale());

    b->setZOrder(-1);
    EXPECT_TRUE(Stage::instance().isVisitOrderStale());
    // Renumbers without a frame; b at z -1 now comes before the scene itself.
    Stage::instance().refreshVisitOrder();
    EXPECT_LT(b->visitOrder(), scene->visitOrder());
    EXPECT_FALSE(Stage::instance().isVisitOrderStale());
}

TEST_F(StageTest, SceneDrawsThroughTheDesignToFrameTransform) {
    Stage::instance().viewport().setFrameSize(Size(768, 1024));
    Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    Scene* scene = Scene::create();
    Stage::instance().runScene(scene);
    EXPECT_EQ(scene->contentSize(), Size(640, 960));

    struct Recorder : Node {
        Affine seen;
        void draw(Renderer*, const Affine& m) override { seen = m; }
    };
    auto* rec = new Recorder();
    rec->setPosition(320, 480);
    scene->addChild(rec);
    rec->release();
    Renderer frame(768, 1024);
    // A colour other than the stage's, so the pixels checked later show that the stage did the
    // clearing.
    frame.clear(Rgba(9, 9, 9, 255));
    Stage::instance().setRenderer(&frame);
    Stage::instance().setClearColor(Rgba(0, 0, 255, 255));
    Loop::instance().step(1.0f / 30);
    // The renderer is a local object, so the stage must drop the pointer before it goes out of
    // scope.
    Stage::instance().setRenderer(nullptr);
    // The frame began with the clear colour (the recorder draws nothing).
    EXPECT_EQ(frame.target().colorAt(0, 0), Rgba(0, 0, 255, 255));
    EXPECT_EQ(frame.target().colorAt(767, 1023), Rgba(0, 0, 255, 255));
    // The design centre lands on the frame centre, y down.
    EXPECT_TRUE(rec->seen.apply(Point(0, 0)).nearlyEquals(Point(384, 512), 1e-3f));
    // The scale is 1024 / 960, so 480 design units up are 512 pixels: 512 - 512 = 0, the top edge.
    EXPECT_TRUE(rec->seen.apply(Point(0, 480)).nearlyEquals(Point(384, 0), 1e-3f));
}
