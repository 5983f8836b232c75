/*
 * Plays a three-frame animation on a sprite in small time steps and checks which frame is shown
 * after each one. The frames are different corners of one texture, so they can be told apart by
 * rectangle. The same Animation is played twice, first forwards with the restore flag and then
 * reversed without it, so the flag change between the plays matters.
 */
#include <gtest/gtest.h>

#include "engine/scene/Animate.h"
#include "engine/scene/Sprite.h"
#include "tests/support/SceneFixture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

class AnimateTest : public test::SceneFixture {};

TEST_F(AnimateTest, FramesFollowTheirDelayUnitsAcrossLoopsAndTheOriginalComesBack) {
    Scene* scene = runScene();
    Texture* tex = test::quadrantTexture(8, 8);
    SpriteFrame* frames[3] = {SpriteFrame::create(tex, Rect(0, 0, 4, 4)), SpriteFrame::create(tex, Rect(4, 0, 4, 4)),
                              SpriteFrame::create(tex, Rect(0, 4, 4, 4))};
    SpriteFrame* original = SpriteFrame::create(tex, Rect(4, 4, 4, 4));
    Animation* anim = Animation::create({AnimationFrame::create(frames[0], 1), AnimationFrame::create(frames[1], 2),
                                         AnimationFrame::create(frames[2], 1)},
                                        0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    // The second half of the test uses anim again, after many drains, so it needs a reference of
    // its own.
    Ref<Animation> keep(anim);  // frames drain the autorelease pool
    Sprite* sprite = Sprite::createWithSpriteFrame(original);
    scene->addChild(sprite);
    Animate* animate = Animate::create(anim);
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->duration(), 0.8f);  // 4 units x 0.1 s x 2 loops
    sprite->runAction(animate);
    // Expected frame after each 0.05 s step: units 1, 2, 1 -> [0, 0.1) frame 0, [0.1, 0.3) frame 1, [0.3, 0.4) frame 2.
    const int expected[] = {0, 1, 1, 1, 1, 2, 2, 0, 0, 1, 1, 1, 1, 2, 2};
    // A step of zero length starts the action and shows its first frame without using up any time.
    Loop::instance().step(0.0f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
    int checked = 0;
    for (int want : expected) {
        Loop::instance().step(0.05f);
        // An early end leaves the loop here; the count of 15 below then turns the missing checks
        // into a failure.
        if (sprite->numberOfRunningActions() == 0) break;
        SCOPED_TRACE(Loop::instance().elapsed());
        EXPECT_TRUE(sprite->isFrameDisplayed(frames[want])) << "want frame " << want;
        ++checked;
    }
    EXPECT_EQ(checked, 15);
    // The 15 steps reach 0.75 s of 0.8 s. Up to three more let the action finish even if rounding
    // puts the sum just short of the end.
    for (int i = 0; i < 3 && sprite->numberOfRunningActions(); ++i) Loop::instance().step(0.05f);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->isFrameDisplayed(original));  // restored at the end

    // Without the restore flag the last frame stays; the reverse plays the frames backwards.
    anim->setRestoreOriginalFrame(false);
    Animate* back = Animate::create(anim)->reverse();
    sprite->runAction(back);
    Loop::instance().step(0.0f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2]));
    // Thirty steps cover 1.5 s, well over the 0.8 s needed, and the bound makes an action that
    // never ends fail instead of hang.
    for (int i = 0; i < 30 && sprite->numberOfRunningActions(); ++i) Loop::instance().step(0.05f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0]));
    // An animation with no frames has nothing to show, so create returns null.
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
}

}  // namespace
}  // namespace lune
