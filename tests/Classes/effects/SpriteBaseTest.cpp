// Role sprites with frame animations: the exact (label, frame, total) reports, looping, later
// starts, the hit frame, holding, quiet label checks, colour kept across frames.
#include <gtest/gtest.h>

#include "Classes/effects/EffUtil.h"
#include "Classes/script/JsonObject.h"
#include "Classes/effects/SpriteBase.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "engine/resources/SpriteFrameCache.h"

namespace lune::test {
namespace {

using Triple = std::tuple<std::string, int, int>;

class SpriteBaseTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // r1: a frame-animated role whose family sheet role/r1 holds five attack frames and three
        // standby frames.
        std::vector<SheetFrame> frames = swfSequence("r1_attack", 5);
        for (const SheetFrame& f : swfSequence("r1_standby", 3)) frames.push_back(f);
        writeSheet("role/r1", frames);
        setRoleRecord("r1", "res_type", "1");
        rec = ActionRecorder::create();
        rec->retain();
    }
    void TearDown() override {
        rec->release();
        EffectsFixture::TearDown();
    }
    SpriteBase* makeRole(const std::string& role = "r1") {
        SpriteBase* s = SpriteBase::create();
        s->setRoleName(role);
        s->setMyFrameEventCallFunc(rec, &ActionRecorder::onFrame);
        s->setMyCompleteEventCallFunc(rec, &ActionRecorder::onComplete);
        scene->addChild(s);
        return s;
    }
    ActionRecorder* rec = nullptr;
};

// Five frames at 1/12 s each, stepped at 1/30 s: frame k shows once (k-1)/12 s have passed, so on
// loop frames 3, 5 (1/6 s exactly), 8 and 10 (1/3 s exactly); the pass of 5/12 s ends in frame 13.
TEST_F(SpriteBaseTest, PlayedOnceReportsEveryFrameThenCompletes) {
    SpriteBase* s = makeRole();
    EXPECT_EQ(s->getAnimaType(), 1);
    s->gotoAndStop("attack", 1, false);
    EXPECT_EQ(s->getTotalFrame(), 5);
    EXPECT_FLOAT_EQ(s->getLastTime(), 5.0f / 12.0f);
    EXPECT_EQ(s->getCurrentLabel(), "attack");
    stepFrames(20);
    const std::vector<Report> frames = {{"attack", 1, 5, 0}, {"attack", 1, 5, 0}, {"attack", 2, 5, 3},
                                        {"attack", 3, 5, 5}, {"attack", 4, 5, 8}, {"attack", 5, 5, 10}};
    EXPECT_EQ(rec->frames, frames);
    EXPECT_EQ(rec->completes, (std::vector<Report>{{"attack", 5, 5, 13}}));
    EXPECT_EQ(s->getCurrentFrame(), 5);
    // The sprite holds the last frame.
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("r1_attack/0004")));
}

// A looped action restarts through gotoAndStop at the end of each pass: the begin frame is
// reported twice again, then the pass's complete callback comes with the frame it restarted on.
TEST_F(SpriteBaseTest, LoopedRestartsAtOneAndCompletesEveryPass) {
    SpriteBase* s = makeRole();
    s->gotoAndStop("standby", 1, true);
    stepFrames(23);  // three frames at 1/12 s: a pass is 7.5 loop frames
    EXPECT_EQ(rec->journal, "f1 f1 f2 f3 f1 f1 c1 f2 f3 f1 f1 c1 f2 f3");
    for (const Report& c : rec->completes) EXPECT_EQ(c.label, "standby");
    ASSERT_EQ(rec->completes.size(), 2u);
    EXPECT_EQ(rec->completes[0].step, 8u);
    EXPECT_EQ(rec->completes[1].step, 16u);
    EXPECT_EQ(s->getCurrentLabel(), "standby");
}

// Started at frame 3: the begin frame twice, then the numbers after it as the pass reaches them.
TEST_F(SpriteBaseTest, StartedLaterReportsOnlyFramesAfterTheBeginFrame) {
    SpriteBase* s = makeRole();
    s->gotoAndStop("attack", 3, false);
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("r1_attack/0002")));
    stepFrames(20);
    EXPECT_EQ(rec->frameTriples(),
              (std::vector<Triple>{{"attack", 3, 5}, {"attack", 3, 5}, {"attack", 4, 5}, {"attack", 5, 5}}));
    EXPECT_EQ(rec->completeTriples(), (std::vector<Triple>{{"attack", 5, 5}}));
}

// A frame outside the sequence is logged and nothing is shown at once; the action still plays.
TEST_F(SpriteBaseTest, BeginFrameOutsideTheSequenceIsLogged) {
    SpriteBase* s = makeRole();
    s->gotoAndStop("attack", 9, false);
    EXPECT_TRUE(log.hasLine("index out of range in getObjectAtIndex()"));
    EXPECT_EQ(s->spriteFrame(), nullptr);
    stepFrames(20);
    EXPECT_EQ(rec->completeTriples(), (std::vector<Triple>{{"attack", 9, 5}}));
}

// Without "attack_frame" in the record the battle hits on frameCount / 2 + 1: frame 3 of 5, reached
// exactly once in the pass. The record's value wins when it has one; negative values read 0.
TEST_F(SpriteBaseTest, HitFrameDefaultsToTheMiddleFrame) {
    struct Case {
        const char* record;
        int stored;
    } cases[] = {{nullptr, 0}, {"4", 4}, {"-2", 0}, {"x", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record ? c.record : "(none)");
        setRoleRecord("r1", "attack_frame", c.record ? c.record : "");
        SpriteBase* s = makeRole();
        EXPECT_EQ(s->getIntValueDic("attack_frame"), c.stored);
        rec->frames.clear();
        s->gotoAndStop("attack", 1, false);
        stepFrames(20);
        int hit = s->getIntValueDic("attack_frame");
        if (hit < 1) hit = s->getTotalFrame() / 2 + 1;
        EXPECT_EQ(hit, c.stored ? c.stored : 3);
        int reached = 0;
        for (const Report& r : rec->frames) reached += r.frame == hit;
        EXPECT_EQ(reached, 1);
        s->removeFromParent();
    }
}

TEST_F(SpriteBaseTest, EffFrameComesFromTheRecordOrIsOne) {
    setRoleRecord("r1", "spattack_eff_frame", "4");
    SpriteBase* s = makeRole();
    s->gotoAndStop("attack", 1, false);
    EXPECT_EQ(s->getIntValueDic("attack_eff_frame"), 1);
    s->gotoAndStop("spattack", 1, false);  // no frames: nothing plays, but the value is read
    EXPECT_EQ(s->getIntValueDic("spattack_eff_frame"), 4);
    EXPECT_EQ(s->getCurrentLabel(), "attack");
}

TEST_F(SpriteBaseTest, StopWithFrameHoldsWithoutReporting) {
    SpriteBase* s = makeRole();
    s->gotoAndStop("attack", 1, false);
    stepFrames(6);  // frame 3 showing
    ASSERT_EQ(s->getCurrentFrame(), 3);
    const std::size_t reports = rec->frames.size();
    s->stopWithFrame(-1);
    stepFrames(20);
    EXPECT_EQ(rec->frames.size(), reports);
    EXPECT_TRUE(rec->completes.empty());
    EXPECT_EQ(s->getCurrentFrame(), 3);
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("r1_attack/0002")));

    // A given frame jumps there (reported twice, as every begin frame) and holds.
    s->stopWithFrame(2);
    EXPECT_EQ(rec->frames.size(), reports + 2);
    stepFrames(20);
    EXPECT_EQ(rec->frames.size(), reports + 2);
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("r1_attack/0001")));
}

TEST_F(SpriteBaseTest, MissingLabelPlaysNothingAndChecksQuietly) {
    SpriteBase* s = makeRole();
    s->gotoAndStop("attack", 1, false);
    stepFrames(2);
    log.clear();
    EXPECT_FALSE(s->checkHaveActionByLabel("hit"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_TRUE(s->checkHaveActionByLabel("standby"));
    EXPECT_NE(s->getAnimaByLabel("standby"), nullptr);

    s->gotoAndStop("hit", 1, false);
    EXPECT_TRUE(log.hasLine("================== action rosouce errow! begin ================="));
    EXPECT_TRUE(log.hasLine("================== action name :r1_hit_1 ================="));
    EXPECT_EQ(s->getCurrentLabel(), "attack");
    stepFrames(20);
    EXPECT_EQ(rec->completeTriples(), (std::vector<Triple>{{"attack", 5, 5}}));
}

TEST_F(SpriteBaseTest, PlainPictureRoleHasNoActions) {
    SpriteBase* s = makeRole("hero.png");
    EXPECT_EQ(s->getAnimaType(), -1);
    for (const char* label : {"standby", "attack", "hit"}) EXPECT_FALSE(s->checkHaveActionByLabel(label));
    s->gotoAndStop("attack");
    EXPECT_TRUE(rec->frames.size() == 0);
}

TEST_F(SpriteBaseTest, CallbackTargetCanSwitchActionFromTheCompleteCallback) {
    struct Switcher : Object {
        SpriteBase* sprite = nullptr;
        std::string journal;
        void onComplete(const std::string& label, int frame, int) {
            journal += label + std::to_string(frame) + " ";
            if (label == "attack") sprite->gotoAndStop("standby", 1, true);
        }
        void onFrame(const std::string& label, int frame, int) { journal += label[0] + std::to_string(frame) + " "; }
    };
    Ref<Switcher> sw(autoreleased(new Switcher()));
    SpriteBase* s = SpriteBase::create();
    s->setRoleName("r1");
    sw->sprite = s;
    s->setMyCompleteEventCallFunc(sw.get(), &Switcher::onComplete);
    s->setMyFrameEventCallFunc(sw.get(), &Switcher::onFrame);
    scene->addChild(s);
    s->gotoAndStop("attack", 1, false);
    stepFrames(16);
    EXPECT_EQ(sw->journal, "a1 a1 a2 a3 a4 a5 attack5 s1 s1 s2 ");
    EXPECT_EQ(s->getCurrentLabel(), "standby");
}

TEST_F(SpriteBaseTest, IntAndStringValues) {
    SpriteBase* s = SpriteBase::create();
    EXPECT_EQ(s->getIntValueDic("x"), 0);
    s->setIntValueDic("x", 3, true);
    s->setIntValueDic("x", 4, false);
    EXPECT_EQ(s->getIntValueDic("x"), 7);
    s->setIntValueDic("x", 1, true);
    EXPECT_EQ(s->getIntValueDic("x"), 1);
    EXPECT_EQ(s->getStringInfoDic("k"), "");
    s->setStringInfoDic("k", "v");
    EXPECT_EQ(s->getStringInfoDic("k"), "v");
}

// A recorded colour effect is put back on every frame change (a frame may bring another texture).
TEST_F(SpriteBaseTest, RecordedColourSurvivesFrameChanges) {
    const std::string matrix = "0,0,0,0,255,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0";
    SpriteBase* s = makeRole();
    s->gotoAndStop("attack", 1, false);
    EffUtil::setColorMatrixFilterView(s, "m", matrix, true);
    ShaderProgram* p = ProgramCache::instance().programForKey(matrix);
    ASSERT_NE(p, nullptr);
    s->setProgram(nullptr);  // as a texture change would leave it
    stepFrames(4);           // frame 2 shown
    EXPECT_EQ(s->program(), p);

    EffUtil::setColorMatrixFilterView(s, "", "", false);
    EffUtil::setColorMatrixColorView(s, Rgb(10, 20, 30), true);
    s->setProgram(nullptr);
    stepFrames(2);  // frame 3
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey("10_20_30"));

    EffUtil::setColorMatrixColorView(s, Rgb(10, 20, 30), false);
    EffUtil::setColorTransformView(s, "red", true);
    s->setProgram(nullptr);
    stepFrames(3);  // frame 4
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey("red"));
}

// A colour named for the role is looked up as role + "_color_" + colour and applied at each action.
TEST_F(SpriteBaseTest, RoleColourAppliesTheScriptsMatrix) {
    const std::string matrix = "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0";
    setEffColor("r1_color_blue", matrix);
    SpriteBase* s = SpriteBase::create();
    s->setRoleName("r1", "blue");
    EXPECT_EQ(s->getStringInfoDic("colorMatrixName"), matrix);
    EXPECT_TRUE(s->isCascadeColorEnabled());
    scene->addChild(s);
    s->gotoAndStop("attack");
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey(matrix));
    const JsonObject* j = EffUtil::recordedEffects(s);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->value["colorMatrixStr"].asString(), matrix);
}

TEST_F(SpriteBaseTest, WithoutScriptsRolesCountAsArmatures) {
    LuaManage::purgeShared();
    SpriteBase* s = SpriteBase::create();
    s->setRoleName("r1");
    EXPECT_EQ(s->getAnimaType(), 2);
    EXPECT_EQ(s->getIntValueDic("attack_frame"), 0);
}

}  // namespace
}  // namespace lune::test

namespace lune::test {
namespace {

using MyAnimationTest = EffectsFixture;

TEST_F(MyAnimationTest, SplitTimesFollowDelayUnitsAndCopiesDropLabelAndCallbacks) {
    writeSheet("effect/seq", swfSequence("seq", 3));
    SpriteFrameCache::instance().addSpriteFramesWithFile("effect/seq.plist");
    std::vector<AnimationFrame*> frames;
    const float units[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i)
        frames.push_back(AnimationFrame::create(SpriteFrameCache::instance().spriteFrameByName("seq/000" + std::to_string(i)), units[i]));
    Animation* anim = Animation::create(frames, 0.1f, 2);
    anim->setRestoreOriginalFrame(true);
    Ref<MyAnimation> a(MyAnimation::create(anim, "walk"));
    EXPECT_EQ(a->splitTimes(), (std::vector<float>{0, 0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(a->duration(), 0.8f);  // 0.4 s a pass, two loops
    EXPECT_EQ(a->totalFrames(), 3);
    ActionRecorder* rec = ActionRecorder::create();
    a->frameCallback = roleActionCallback(rec, &ActionRecorder::onFrame);
    a->setBeginFrame(3);
    EXPECT_NEAR(a->playedTime(), 0.3, 1e-6);  // three delay units before frame 3
    EXPECT_EQ(rec->frameTriples(), (std::vector<std::tuple<std::string, int, int>>{{"walk", 3, 3}}));

    Ref<MyAnimation> r(a->reverse());
    EXPECT_EQ(r->label(), "walk");
    EXPECT_EQ(r->animation()->frames()[0]->spriteFrame(), frames[2]->spriteFrame());
    EXPECT_EQ(r->splitTimes(), (std::vector<float>{0, 0.25f, 0.75f}));
    EXPECT_TRUE(r->animation()->restoreOriginalFrame());
    EXPECT_EQ(r->animation()->loops(), 2u);
    EXPECT_FALSE(r->frameCallback);
    Ref<MyAnimation> c(a->clone());
    EXPECT_EQ(c->label(), "");
    EXPECT_FALSE(c->frameCallback);
    EXPECT_FLOAT_EQ(c->duration(), 0.8f);

    // Two loops of the engine animation restart at frame 1 inside one run; the original frame
    // comes back at the end.
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrameCache::instance().spriteFrameByName("seq/0002"));
    scene->addChild(s);
    Ref<MyAnimation> played(MyAnimation::create(anim, "walk"));
    Ref<ActionRecorder> rec2(ActionRecorder::create());
    played->frameCallback = roleActionCallback(rec2.get(), &ActionRecorder::onFrame);
    played->completeCallback = roleActionCallback(rec2.get(), &ActionRecorder::onComplete);
    s->runAction(played.get());
    stepFrames(30);
    EXPECT_EQ(rec2->journal, "f1 f2 f3 f1 f2 f3 c3");
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("seq/0002")));
}

}  // namespace
}  // namespace lune::test
