// The random shake and the gravity ease.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Classes/effects/EffShake.h"
#include "Classes/effects/GravityEase.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "engine/loop/Actions.h"

namespace lune::test {
namespace {

using EffShakeTest = EffectsFixture;

TEST_F(EffShakeTest, StaysWithinTheStrengthAndStopsWhereItStarted) {
    // A fixed seed makes the random offsets the same in every run; the lower bound on maxX below
    // depends on how large the draws happen to be.
    srand48(7);
    Node* n = Node::create();
    n->setPosition(Point(100, 50));
    scene->addChild(n);
    n->runAction(EffShake::createWithStrength(1, 10, 4));
    float maxX = 0, maxY = 0;
    bool moved = false;
    // One step short of the full second, because the step that ends the action puts the node back
    // and would not be a sample of the shake.
    for (int i = 0; i < 29; ++i) {
        stepFrames(1);
        const Point d = n->position() - Point(100, 50);
        maxX = std::max(maxX, std::fabs(d.x));
        maxY = std::max(maxY, std::fabs(d.y));
        moved = moved || d != Point();
    }
    EXPECT_TRUE(moved);
    EXPECT_LE(maxX, 10.0f);
    EXPECT_LE(maxY, 4.0f);
    EXPECT_GT(maxX, 4.0f);  // the x strength is used, not the y one
    // These steps pass the end, and the start position has to come back exactly, with no leftover
    // offset.
    stepFrames(2);
    EXPECT_EQ(n->position(), Point(100, 50));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(EffShakeTest, SameStrengthBothWaysAndCopies) {
    EffShake* s = EffShake::create(0.5f, 6);
    EXPECT_EQ(s->strengthX(), 6);
    EXPECT_EQ(s->strengthY(), 6);
    EffShake* c = s->clone();
    EXPECT_FLOAT_EQ(c->duration(), 0.5f);
    EXPECT_EQ(c->strengthX(), 6);
    // A shake has no reverse, so callers get null and must check for it.
    EXPECT_EQ(s->reverse(), nullptr);
    // Stopped by hand mid-way: back at the start.
    Node* n = Node::create();
    n->setPosition(Point(3, 4));
    scene->addChild(n);
    n->runAction(s);
    stepFrames(3);
    // Stopping restores the start as well, so a cut-short shake cannot leave its node displaced.
    n->stopAllActions();
    EXPECT_EQ(n->position(), Point(3, 4));
}

TEST_F(EffShakeTest, GravityEaseIsAtAQuarterAtHalfTime) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(GravityEase::create(act::moveTo(1, Point(100, 0))));
    stepFrames(15);
    // The ease squares the time: at half time 0.5 × 0.5 = 0.25, a quarter of the 100.
    EXPECT_NEAR(n->position().x, 25.0f, 0.01f);
    stepFrames(15);
    EXPECT_FLOAT_EQ(n->position().x, 100.0f);
}

TEST_F(EffShakeTest, GravityEaseCurveReverseAndClone) {
    // Held in a Ref because it is cloned after sixty steps and, not being run itself, has no node
    // to keep it alive.
    Ref<GravityEase> g(GravityEase::create(act::moveBy(2, Point(10, 0))));
    EXPECT_EQ(g->ease(0), 0);
    EXPECT_EQ(g->ease(1), 1);
    EXPECT_FLOAT_EQ(g->ease(0.3f), 0.09f);
    EXPECT_FLOAT_EQ(g->period(), 0.3f);
    // The reverse wraps the reverse of the inner action, which moveBy has, so the node ends at -10
    // after the same two seconds.
    GravityEase* r = g->reverse();
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->duration(), 2);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(r);
    stepFrames(60);
    EXPECT_FLOAT_EQ(n->position().x, -10.0f);
    EXPECT_FLOAT_EQ(g->clone()->duration(), 2);
    // A reverse of an inner action that has none gives none.
    EXPECT_EQ(GravityEase::create(act::moveTo(1, Point()))->reverse(), nullptr);
}

}  // namespace
}  // namespace lune::test
