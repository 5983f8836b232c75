// The ghost trail behind a moving role: frame names, placement, tint and fading.
#include <gtest/gtest.h>

#include "Classes/effects/EffStreak.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/effects/SpriteBase.h"

namespace lune::test {
namespace {

// Checks the trail against a role frozen in its attack, so that the frame a ghost copies is known
// in advance. SetUp stores the role's record before a test names the role, and roleAtFrame4 writes
// the frames, starts at frame 4 and stops there. The streak then places ghosts by time while the
// tests move the role between steps.
class EffStreakTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        setRoleRecord("r1", "res_type", "1");
    }
    SpriteBase* roleAtFrame4(const std::string& seq) {
        writeSheet("role/r1", swfSequence(seq, 6));
        SpriteBase* s = SpriteBase::create();
        s->setRoleName("r1");
        scene->addChild(s, 5);
        s->gotoAndStop("attack", 4, false);
        // Holds the current frame, so the number stays 4 however many steps follow.
        s->stopWithFrame(-1);
        return s;
    }
};

TEST_F(EffStreakTest, GhostUsesTheFrameBeforeTheCurrentNumber) {
    SpriteBase* s = roleAtFrame4("r1_attack");
    ASSERT_EQ(s->getCurrentFrame(), 4);
    // The frame names in the sheet count from 0000, so number 4 leads to 0003.
    EXPECT_EQ(EffStreak::ghostFrameName(s), "r1_attack/0003");
}

TEST_F(EffStreakTest, FallsBackToTheUnderscoreOneFrames) {
    SpriteBase* s = roleAtFrame4("r1_attack_1");
    ASSERT_EQ(s->getCurrentFrame(), 4);
    EXPECT_EQ(EffStreak::ghostFrameName(s), "r1_attack_1/0003");
}

TEST_F(EffStreakTest, PlacesTintedFadingGhostsEveryInterval) {
    SpriteBase* s = roleAtFrame4("r1_attack");
    s->setFlipX(true);
    s->setScale(1.5f);
    s->setPosition(Point(40, 30));
    EffStreak* streak = EffStreak::creatMe(s, s, 0.2f, 0.1f, Rgb(255, 0, 0), Point(5, -5));
    ASSERT_NE(streak, nullptr);
    EXPECT_EQ(streak->parent(), scene);
    // One below the role's order of 5 and in the same parent, so the ghosts are drawn behind the
    // role.
    EXPECT_EQ(streak->zOrder(), 4);
    EXPECT_EQ(streak->position(), Point(0, 0));
    stepFrames(3);  // 0.1 s: the first ghost
    ASSERT_EQ(streak->childCount(), 1u);
    auto* ghost = static_cast<Sprite*>(streak->children()[0]);
    // The role's position plus the given offset: (40 + 5, 30 - 5).
    EXPECT_EQ(ghost->position(), Point(45, 25));
    EXPECT_TRUE(ghost->flipX());
    EXPECT_FLOAT_EQ(ghost->scaleX(), 1.5f);
    EXPECT_EQ(ghost->color(), Rgb(255, 0, 0));
    EXPECT_EQ(ghost->pictureName(), "r1_attack/0003");
    s->setPosition(Point(60, 30));
    stepFrames(3);
    ASSERT_EQ(streak->childCount(), 2u);
    // The place is read when a ghost is made; ghosts already placed stay where they are.
    EXPECT_EQ(streak->children()[1]->position(), Point(65, 25));
    stepFrames(3);
    // The first ghost was placed at 0.1 s, so at 0.3 s its fade is over, just as the third one
    // appears.
    EXPECT_EQ(ghost->opacity(), 0);  // faded over 0.2 s, left as an invisible child
    EXPECT_EQ(streak->childCount(), 3u);
}

TEST_F(EffStreakTest, NeedsAParentToFollowIn) {
    SpriteBase* s = SpriteBase::create();
    // The role was not added to a parent, so there is nowhere to put the streak and the result is
    // null.
    EXPECT_EQ(EffStreak::creatMe(s, s, 0.2f, 0.1f, Rgb(), Point()), nullptr);
}

}  // namespace
}  // namespace lune::test
