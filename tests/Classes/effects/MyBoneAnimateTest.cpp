// Armature roles: frames reported across jumps and a loop wrap, completion, "zhanshi", missing
// movements, and the role sprite driving its MyArmature.
#include <gtest/gtest.h>

#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/effects/MyArmature.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"

namespace lune::test {
namespace {

using Triple = std::tuple<std::string, int, int>;

class MyBoneAnimateTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        writeSheet("armature/a1", {{"a1/body.png", Rgba(200, 40, 40, 255)}}, 10, 10);
        ArmatureFile file;
        file.sheets = {"a1.plist"};
        ArmatureData& a = file.armatures.emplace_back();
        a.name = "a1";
        a.frameRate = 30;
        a.addBone("body").addDisplay("a1/body.png");
        MovementData& standby = a.addMovement("standby", 8, true);
        standby.addKey("body", 0);
        standby.addKey("body", 7).position = Point(7, 0);
        MovementData& attack = a.addMovement("attack", 10, false);
        attack.addKey("body", 0);
        attack.addKey("body", 9).position = Point(0, 9);
        std::string error;
        ASSERT_TRUE(validateArmatureFile(file, &error)) << error;
        ASSERT_TRUE(writeArmatureFile(resources_ + "armature/a1.ExportJson", file));
        setRoleRecord("a1", "res_type", "2");
        rec = ActionRecorder::create();
        rec->retain();
    }
    void TearDown() override {
        rec->release();
        EffectsFixture::TearDown();
    }
    SpriteBase* role() {
        SpriteBase* s = SpriteBase::create();
        s->setRoleName("a1");
        s->setMyFrameEventCallFunc(rec, &ActionRecorder::onFrame);
        s->setMyCompleteEventCallFunc(rec, &ActionRecorder::onComplete);
        scene->addChild(s);
        return s;
    }
    ActionRecorder* rec = nullptr;
};

// At 30 frames a second the speed scale is 2: two raw frames a loop frame.
TEST_F(MyBoneAnimateTest, OnceReportsEveryFrameAndCompletesOnce) {
    SpriteBase* s = role();
    EXPECT_EQ(s->getAnimaType(), 2);
    s->gotoAndStop("attack", 1, false);
    ASSERT_NE(s->getMyArmature(), nullptr);
    EXPECT_EQ(s->getMyArmature()->parent(), s);
    EXPECT_EQ(s->getMyArmature()->name(), "a1");
    EXPECT_FLOAT_EQ(s->getMyArmature()->getAnimation()->speedScale(), 2);
    EXPECT_EQ(s->getTotalFrame(), 10);
    EXPECT_FLOAT_EQ(s->getLastTime(), 10.0f / 60.0f);
    stepFrames(10);
    EXPECT_EQ(rec->journal, "f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 c10");
    EXPECT_EQ(rec->completeTriples(), (std::vector<Triple>{{"attack", 10, 10}}));
    ASSERT_EQ(rec->frames.size(), 10u);
    EXPECT_EQ(rec->frames[0].step, 0u);
    EXPECT_EQ(rec->frames[2].step, 1u);  // 2 and 3 in the first loop frame
    EXPECT_EQ(rec->completes[0].step, 5u);
    EXPECT_EQ(s->getCurrentFrame(), 9);
}

// A wrap reports the rest of the pass, its end, then the new pass from 1; a pass whose last frame
// was reached before the wrap completes once, not again at the wrap.
TEST_F(MyBoneAnimateTest, LoopWrapReportsToTheEndThenFromOne) {
    struct Case {
        int begin;
        const char* journal;
        uint64_t completeStep;
    } cases[] = {
        {1, "f1 f2 f3 f4 f5 f6 f7 f8 c8 f1 f2 f3 f4 f5", 4},  // 7 -> 1: crosses the end
        {2, "f2 f3 f4 f5 f6 f7 f8 c8 f1 f2 f3 f4 f5 f6", 3},  // lands on 8, then 8 -> 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begin);
        rec->journal.clear();
        rec->frames.clear();
        rec->completes.clear();
        SpriteBase* s = role();
        const uint64_t start = frameNumber();
        s->gotoAndStop("standby", c.begin, true);
        stepFrames(6);
        EXPECT_EQ(rec->journal, c.journal);
        for (const Report& r : rec->frames) EXPECT_EQ(r.label, "standby");
        ASSERT_EQ(rec->completes.size(), 1u);
        EXPECT_EQ(rec->completes[0].step - start, c.completeStep);
        EXPECT_EQ(rec->completeTriples(), (std::vector<Triple>{{"standby", 8, 8}}));
        s->removeFromParent();
    }
}

// A jump to the last frame or past it still ends in exactly one completion, and no frame comes
// twice after the jump: a jump past the end plays the movement through from 1 (the update takes
// it as a wrap whose new pass reaches the end); a jump to the end of a loop completes that pass
// once before the next one starts.
TEST_F(MyBoneAnimateTest, JumpsToOrPastTheEndCompleteExactlyOnce) {
    struct Case {
        const char* label;
        int begin;
        bool loop;
        int frames;
        const char* journal;
    } cases[] = {
        {"attack", 15, false, 10, "f15 f1 f2 f3 f4 f5 f6 f7 f8 f9 f10 c10"},
        {"attack", 10, false, 10, "f10 c10"},
        {"attack", 9, false, 10, "f9 f10 c10"},
        {"standby", 8, true, 3, "f8 c8 f1 f2 f3 f4 f5 f6"},
        {"standby", 13, true, 6, "f13 f1 f2 f3 f4 f5 f6 f7 f8 c8 f1 f2 f3 f4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " from " + std::to_string(c.begin));
        rec->journal.clear();
        rec->frames.clear();
        rec->completes.clear();
        SpriteBase* s = role();
        s->gotoAndStop(c.label, c.begin, c.loop);
        stepFrames(c.frames);
        EXPECT_EQ(rec->journal, c.journal);
        s->removeFromParent();
    }
}

TEST_F(MyBoneAnimateTest, StartedLaterAndJumpsReportInOrder) {
    SpriteBase* s = role();
    s->gotoAndStop("attack", 3, false);
    EXPECT_EQ(rec->journal, "f3");
    stepFrames(1);
    EXPECT_EQ(rec->journal, "f3 f4 f5");
    // One update from frame 3 to frame 6 reports 4, 5 and 6.
    MyArmature* a = MyArmature::create("a1");
    ASSERT_NE(a, nullptr);
    MyBoneAnimate* anim = a->getAnimation();
    ActionRecorder* r = ActionRecorder::create();
    anim->frameCallback = roleActionCallback(r, &ActionRecorder::onFrame);
    anim->play("attack", -1, -1, 0, 10000);
    anim->gotoAndPlay(2);
    anim->setSpeedScale(3);
    anim->update(kFrame);
    EXPECT_EQ(r->journal, "f3 f4 f5 f6");
    EXPECT_EQ(anim->nowFrame(), 6);
    EXPECT_EQ(anim->label(), "attack");

    // A new movement played without a jump starts before its first frame: nothing of the one
    // left behind is reported for it.
    anim->completeCallback = roleActionCallback(r, &ActionRecorder::onComplete);
    r->journal.clear();
    anim->setSpeedScale(2);
    anim->play("standby", -1, -1, 1, 10000);
    anim->update(kFrame);
    EXPECT_EQ(r->journal, "f1 f2 f3") << "raw frames 0 to 2 in the first update";
    EXPECT_EQ(anim->label(), "standby");
}

TEST_F(MyBoneAnimateTest, ZhanshiPlaysStandbyAndMissingMovementsAreLogged) {
    SpriteBase* s = role();
    s->gotoAndStop("zhanshi", 1, true);
    EXPECT_EQ(s->getCurrentLabel(), "standby");
    EXPECT_EQ(s->getMyArmature()->getAnimation()->currentMovementName(), "standby");
    s->gotoAndStop("spattack", 1, false);
    EXPECT_TRUE(log.hasLine("=============anima res resouce error! begin============"));
    EXPECT_TRUE(log.hasLine("===_myRoleName :a1 ===="));
    EXPECT_TRUE(log.hasLine("===action :spattack ===="));
    EXPECT_TRUE(log.hasLine("=============anima res resouce error! end============"));
    EXPECT_TRUE(s->checkHaveActionByLabel("attack"));
    EXPECT_FALSE(s->checkHaveActionByLabel("spattack"));
}

TEST_F(MyBoneAnimateTest, CheckBuildsTheArmatureAndStopHolds) {
    SpriteBase* s = role();
    EXPECT_EQ(s->getMyArmature(), nullptr);
    EXPECT_TRUE(s->checkHaveActionByLabel("standby"));
    EXPECT_NE(s->getMyArmature(), nullptr);
    s->gotoAndStop("standby", 1, true);
    stepFrames(2);
    const std::size_t n = rec->frames.size();
    s->stopWithFrame(-1);
    stepFrames(5);
    EXPECT_EQ(rec->frames.size(), n);
    EXPECT_TRUE(s->getMyArmature()->getAnimation()->isPaused());
}

TEST_F(MyBoneAnimateTest, MissingArmatureDataIsLoggedAndNothingPlays) {
    setRoleRecord("a2", "res_type", "2");
    SpriteBase* s = SpriteBase::create();
    s->setRoleName("a2");
    s->gotoAndStop("standby");
    EXPECT_EQ(s->getMyArmature(), nullptr);
    EXPECT_TRUE(log.contains("AnimationData not exist! "));
    EXPECT_FALSE(s->checkHaveActionByLabel("standby"));
    EXPECT_EQ(MyArmature::create("a2"), nullptr);
    MyArmature* empty = MyArmature::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->name().empty() ? std::string("new_armature") : empty->name(), "new_armature");
}

}  // namespace
}  // namespace lune::test
