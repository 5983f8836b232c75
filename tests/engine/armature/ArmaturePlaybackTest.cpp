// Playback of armature movements: every frame reported in order (also across a loop wrap in one
// long update), frame events once per pass, completion of once and looping movements, jumps,
// speed and the global time scale, tweened bone poses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Scene.h"
#include "tests/engine/armature/ArmatureTestArt.h"

namespace lune::test {
namespace {

constexpr float kFrame = 1.0f / 30;  // one armature frame at speed 1 (the hero is keyed at 30)

// Gives the words used in the journal. There is no default label, so compilers that check switches
// over enums can point out a new enumerator; until it is handled it reads as "?".
std::string eventName(MovementEventType t) {
    switch (t) {
        case MovementEventType::Start: return "start";
        case MovementEventType::Complete: return "complete";
        case MovementEventType::LoopComplete: return "loop";
    }
    return "?";
}

// Writes the three kinds of callback into one journal, so tests can check their order relative to
// each other. A frame is logged as "3", a movement event as "start:walk", and a frame event as
// "hit@arm/3/6": event, bone, the frame it is keyed on, and the frame the update ends on.
class ArmaturePlayback : public ArmatureFixture {
protected:
    void SetUp() override {
        ArmatureFixture::SetUp();
        ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFile(writeHero()));
        // Held in a Ref because in most tests the armature has no parent node that would keep it
        // alive.
        hero = Armature::create("hero");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use hero
        // and anim unchecked.
        ASSERT_TRUE(hero);
        anim = hero->animation();
        anim->setFrameCallback([this](int f) { journal.push_back(std::to_string(f)); });
        anim->setMovementEventCallback([this](Armature* a, MovementEventType t, const std::string& m) {
            EXPECT_EQ(a, hero.get());
            journal.push_back(eventName(t) + ":" + m);
        });
        anim->setFrameEventCallback([this](const std::string& bone, const std::string& ev, int origin, int current) {
            journal.push_back(ev + "@" + bone + "/" + std::to_string(origin) + "/" + std::to_string(current));
        });
    }
    void TearDown() override {
        // The armature goes first, while what the base fixture set up is still there. The pointer
        // may already be empty, as in the test that drops it from a callback.
        hero.reset();
        ArmatureFixture::TearDown();
    }
    // Advances the animation by `frames` of its frames.
    void advance(float frames) { anim->update(frames * kFrame); }
    // Swapping empties the journal, so each check sees just the lines logged since the previous
    // take().
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    Ref<Armature> hero;
    // Belongs to the armature, so it must not be used once hero was the last reference and has
    // been reset.
    ArmatureAnimation* anim = nullptr;
    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

// Covers the order within an update: a frame's number comes before its events, and the loop line
// stands between the last frame of one pass and frame 0 of the next.
TEST_F(ArmaturePlayback, ReportsEveryFrameInOrderAcrossALoopWrap) {
    ASSERT_TRUE(anim->play("walk"));
    EXPECT_TRUE(take().empty()) << "nothing is reported inside play()";
    advance(1);
    EXPECT_EQ(take(), (Lines{"start:walk", "0", "step@body/0/1", "1"}));
    advance(5);  // 1 -> 6: 2, 3 (hit), 4, 5, 6
    EXPECT_EQ(take(), (Lines{"2", "3", "hit@arm/3/6", "4", "5", "6"}));
    advance(5);  // 6 -> 11 = frame 3 of the next pass
    // The walk has 8 frames, so 6 + 5 = 11 is frame 3 of the next pass.
    EXPECT_EQ(take(), (Lines{"7", "loop:walk", "0", "step@body/0/3", "1", "2", "3", "hit@arm/3/3"}));
    EXPECT_EQ(anim->currentFrameIndex(), 3);
    EXPECT_TRUE(anim->isPlaying());
}

TEST_F(ArmaturePlayback, OneUpdateLongerThanTwoPassesReportsBothPasses) {
    anim->play("walk");
    advance(1);
    take();
    advance(18);  // 1 -> 19: the rest of this pass, a whole pass, then 0..3
    Lines expected;
    for (int f = 2; f <= 7; ++f) expected.push_back(std::to_string(f));
    // The list holds 2, 3, 4 and so on at this point, so position 2 is right behind "3". The last
    // number of each event here is 3 even in the earlier passes, because the update as a whole
    // ends at 19 - 2 * 8 = 3.
    expected.insert(expected.begin() + 2, "hit@arm/3/3");
    expected.push_back("loop:walk");
    for (int f = 0; f <= 7; ++f) {
        expected.push_back(std::to_string(f));
        if (f == 0) expected.push_back("step@body/0/3");
        if (f == 3) expected.push_back("hit@arm/3/3");
    }
    expected.push_back("loop:walk");
    expected.insert(expected.end(), {"0", "step@body/0/3", "1", "2", "3", "hit@arm/3/3"});
    EXPECT_EQ(take(), expected);
}

TEST_F(ArmaturePlayback, SmallStepsReportEachFrameOnceAndEventsOncePerPass) {
    anim->play("walk");
    int hits = 0, loops = 0;
    std::vector<int> frames;
    // Setting a callback replaces the fixture's, so this test counts for itself and the journal
    // stays unused.
    anim->setFrameCallback([&](int f) { frames.push_back(f); });
    anim->setFrameEventCallback([&](const std::string&, const std::string& ev, int origin, int) {
        if (ev == "hit") {
            ++hits;
            EXPECT_EQ(origin, 3);
        }
    });
    anim->setMovementEventCallback([&](Armature*, MovementEventType t, const std::string&) {
        if (t == MovementEventType::LoopComplete) ++loops;
    });
    // 96 steps of a quarter frame make 24 frames. The last step must reach frame 24 for the third
    // loop and the closing 0 to appear, so time lost to rounding would show here.
    for (int i = 0; i < 3 * 8 * 4; ++i) advance(0.25f);  // three passes in quarter frames
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(loops, 3);
    std::vector<int> expected;
    for (int pass = 0; pass < 3; ++pass)
        for (int f = 0; f < 8; ++f) expected.push_back(f);
    expected.push_back(0);  // the fourth pass has just begun
    EXPECT_EQ(frames, expected);
}

TEST_F(ArmaturePlayback, OnceCompletesOnTheLastFrameAndHoldsIt) {
    anim->play("attack");
    advance(2);
    EXPECT_EQ(take(), (Lines{"start:attack", "0", "1", "2"}));
    advance(10);  // well past the end
    // The update overshoots, but the frames stop at 4, the last of five. Completion is reported
    // after that frame's own events, and the event has an empty bone name.
    EXPECT_EQ(take(), (Lines{"3", "4", "end@/4/4", "complete:attack"}));
    EXPECT_TRUE(anim->isComplete());
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentFrameIndex(), 4);
    advance(3);
    EXPECT_TRUE(take().empty());
}

// The second argument of play(): 0 plays once, 1 loops, and -1 keeps the movement's own setting,
// which is looping for "walk" and once for "attack".
TEST_F(ArmaturePlayback, LoopOverrideTurnsLoopingAndOnceAround) {
    struct Case {
        const char* movement;
        int loop;
        bool loops;
    };
    for (const Case& c : {Case{"walk", 0, false}, Case{"walk", -1, true}, Case{"attack", 1, true},
                          Case{"attack", -1, false}}) {
        SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop));
        anim->play(c.movement, c.loop);
        EXPECT_EQ(anim->isLooping(), c.loops);
        const int n = anim->rawDuration();
        // Two durations bring a looping movement to exactly its second wrap, for example 16 frames
        // of the 8-frame walk, while one that plays once completes a single time.
        advance(float(2 * n));
        const Lines lines = take();
        int completes = 0, loops = 0;
        for (const std::string& l : lines) {
            // rfind with position 0 can only match at the start, so this is a prefix test.
            if (l.rfind("complete:", 0) == 0) ++completes;
            if (l.rfind("loop:", 0) == 0) ++loops;
        }
        EXPECT_EQ(completes, c.loops ? 0 : 1);
        EXPECT_EQ(loops, c.loops ? 2 : 0);
        EXPECT_EQ(anim->isComplete(), !c.loops);
    }
}

TEST_F(ArmaturePlayback, GotoAndStopShowsTheFrameSilentlyAndResumeGoesOn) {
    anim->play("walk");
    advance(1);
    take();
    anim->gotoAndStop(2);
    EXPECT_EQ(anim->currentFrameIndex(), 2);
    EXPECT_TRUE(anim->isPaused());
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(hero->bone("body")->positionX(), 20);  // halfway from 0 (frame 0) to 40 (frame 4)
    advance(3);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(anim->currentFrameIndex(), 2);
    anim->resume();
    advance(2);
    // Frame 2 itself is never reported: playback goes on from it, and the three frames of time
    // spent while stopped are not caught up.
    EXPECT_EQ(take(), (Lines{"3", "hit@arm/3/4", "4"}));
}

TEST_F(ArmaturePlayback, GotoAndPlayReportsTheFrameItLandsOn) {
    anim->play("walk");
    anim->gotoAndPlay(5);
    advance(3);  // 5 -> 8 wraps to 0
    // The start line was still pending from play(), so it comes first. Frame 0 and its step event
    // are skipped by the jump, while the landing frame 5 is reported, unlike after gotoAndStop.
    EXPECT_EQ(take(), (Lines{"start:walk", "5", "6", "7", "loop:walk", "0", "step@body/0/0"}));
    anim->gotoAndPlay(99);  // clamped to the last frame
    EXPECT_EQ(anim->currentFrameIndex(), 7);
}

TEST_F(ArmaturePlayback, SpeedScaleMultipliesTheFrameRate) {
    anim->play("walk");
    anim->setSpeedScale(2);
    anim->update(kFrame);
    EXPECT_EQ(take(), (Lines{"start:walk", "0", "step@body/0/2", "1", "2"}));
    // At half speed an update of one frame time moves from 2 to 2.5, which reaches no new frame;
    // the second one arrives at 3.
    anim->setSpeedScale(0.5f);
    anim->update(kFrame);
    EXPECT_TRUE(take().empty());
    anim->update(kFrame);
    EXPECT_EQ(take(), (Lines{"3", "hit@arm/3/3"}));
    // A negative scale is refused with a log line, and the previous 0.5 stays in force.
    anim->setSpeedScale(-1);
    EXPECT_FLOAT_EQ(anim->speedScale(), 0.5f);
    EXPECT_TRUE(log.contains("speed scale"));
}

TEST_F(ArmaturePlayback, TheGlobalTimeScaleAppliesThroughTheFrameLoop) {
    Scene* scene = runScene();
    // Being in the running scene is what lets the loop update the armature; this test never calls
    // update() itself.
    scene->addChild(hero.get());
    Loop::instance().setFrameInterval(kFrame);
    anim->play("walk");
    anim->setSpeedScale(2);  // as the game plays its role armatures at 30 frames a second
    Loop::instance().setTimeScale(1.5f);
    // One step covers 1 frame * 1.5 global * 2 own speed = 3 frames.
    Loop::instance().stepFrames(1);  // 3 frames
    EXPECT_EQ(take(), (Lines{"start:walk", "0", "step@body/0/3", "1", "2", "3", "hit@arm/3/3"}));
    Loop::instance().stepFrames(2);  // 3 -> 9: wraps to 1
    EXPECT_EQ(take(), (Lines{"4", "5", "6", "7", "loop:walk", "0", "step@body/0/1", "1"}));
    Loop::instance().setTimeScale(0);
    Loop::instance().stepFrames(5);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(anim->currentFrameIndex(), 1);
}

TEST_F(ArmaturePlayback, AnArmatureOutsideTheSceneDoesNotPlay) {
    Loop::instance().setFrameInterval(kFrame);
    anim->play("walk");
    Loop::instance().stepFrames(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(ArmaturePlayback, BonesTweenBetweenKeysAndHoldUntweenedKeys) {
    anim->play("walk");
    Bone* body = hero->bone("body");
    Bone* arm = hero->bone("arm");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->parentBone(), body);
    // The pose of frame 0 is applied by play() itself, before any update.
    EXPECT_FLOAT_EQ(body->positionX(), 0);
    EXPECT_EQ(arm->displayIndex(), 0);
    advance(1.5f);  // time 1.5 of the 0 -> 4 key pair
    // The keys go from x = 0 at frame 0 to x = 40 at frame 4, so time 1.5 gives 40 * 1.5 / 4 = 15.
    EXPECT_FLOAT_EQ(body->positionX(), 15);
    EXPECT_EQ(arm->displayIndex(), 0);
    advance(0.5f);  // frame 2: the arm's untweened key shows the blue display
    EXPECT_FLOAT_EQ(body->positionX(), 20);
    EXPECT_EQ(arm->displayIndex(), 1);
    EXPECT_EQ(arm->displaySprite()->pictureName(), "hero/arm_blue.png");
    advance(4);  // frame 6: after the last tween, between equal keys
    EXPECT_FLOAT_EQ(body->positionX(), 40);
    EXPECT_FLOAT_EQ(arm->positionX(), 8);
}

TEST_F(ArmaturePlayback, EveryKeyedValueTweens) {
    ArmatureFile f = heroArmature();
    BoneKeyFrame k0, k1;
    k0.frame = 0;
    k0.position = Point(-10, 4);
    k0.rotation = 0;
    k0.scaleX = 1;
    k0.scaleY = 2;
    k0.opacity = 55;
    k1.frame = 10;
    k1.position = Point(10, 8);
    k1.rotation = 90;
    k1.scaleX = 3;
    k1.scaleY = 1;
    k1.opacity = 255;
    k1.display = -1;
    MovementData m;
    m.name = "pose";
    // Makes frame 10, where the second key lies, the last frame of the movement.
    m.duration = 11;
    m.tracks = {BoneTrack{"body", {k0, k1}}};
    // A new name, since "hero" is already registered by SetUp.
    f.armatures[0].name = "poser";
    f.armatures[0].movements = {m};
    writeArmatureFile(path("poser.ExportJson"), f);
    ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFile("poser.ExportJson"));
    Ref<Armature> a(Armature::create("poser"));
    ASSERT_TRUE(a);
    a->animation()->play("pose");
    // Halfway between the keys each value is the mean of the two, for example opacity 55 + (255 -
    // 55) / 2 = 155.
    a->animation()->update(5 * kFrame);
    Bone* body = a->bone("body");
    EXPECT_FLOAT_EQ(body->positionX(), 0);
    EXPECT_FLOAT_EQ(body->positionY(), 6);
    EXPECT_FLOAT_EQ(body->rotation(), 45);
    EXPECT_FLOAT_EQ(body->scaleX(), 2);
    EXPECT_FLOAT_EQ(body->scaleY(), 1.5f);
    EXPECT_EQ(body->opacity(), 155);
    EXPECT_EQ(body->displayIndex(), 0);  // the display comes from the earlier key
    a->animation()->update(5 * kFrame);
    EXPECT_EQ(body->displayIndex(), -1);
    EXPECT_FALSE(body->displaySprite()->isVisible());
}

TEST_F(ArmaturePlayback, ACallbackThatPlaysAgainDropsTheRestOfTheUpdate) {
    anim->play("walk");
    anim->setFrameCallback([this](int f) {
        journal.push_back(std::to_string(f));
        // Plays from inside the running update. Frames 3 to 5 of the walk must then be dropped,
        // and the start of "attack" waits for the next update.
        if (f == 2) anim->play("attack");
    });
    advance(5);
    // The step event carries 5, the frame this update was heading for, although it never gets
    // there.
    EXPECT_EQ(take(), (Lines{"start:walk", "0", "step@body/0/5", "1", "2"}));
    EXPECT_EQ(anim->currentMovementName(), "attack");
    EXPECT_EQ(anim->currentFrameIndex(), 0);
    advance(1);
    EXPECT_EQ(take(), (Lines{"start:attack", "0", "1"}));
}

TEST_F(ArmaturePlayback, ACallbackMayRemoveAndDropTheArmature) {
    Scene* scene = runScene();
    scene->addChild(hero.get());
    Loop::instance().setFrameInterval(kFrame);
    anim->play("walk");
    anim->setFrameEventCallback([this](const std::string&, const std::string& ev, int, int) {
        if (ev == "hit") {
            // The scene's reference goes here and the fixture's on the next line, so the update in
            // progress has to keep the armature alive until it returns.
            hero->removeFromParent();
            hero.reset();  // the last reference outside the update
        }
    });
    Loop::instance().stepFrames(6);
    EXPECT_FALSE(hero);
    // Frame 3 is logged before its hit event; nothing may follow once the callback has dropped the
    // armature, not even in the remaining steps.
    EXPECT_EQ(journal.back(), "3");
}

TEST_F(ArmaturePlayback, PauseHoldsAndResumeContinues) {
    anim->play("walk");
    advance(1);
    take();
    anim->pause();
    advance(3);
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(anim->isPaused());
    anim->resume();
    advance(1);
    // The next frame is 2, not 5: time that passes during a pause is lost.
    EXPECT_EQ(take(), (Lines{"2"}));
}

TEST_F(ArmaturePlayback, MovementQueriesAndRefusals) {
    EXPECT_EQ(anim->movementNames(), (Lines{"walk", "attack"}));
    EXPECT_EQ(anim->movementCount(), 2);
    EXPECT_TRUE(anim->hasMovement("attack"));
    EXPECT_FALSE(anim->hasMovement("run"));
    // Before the first successful play() there is no frame, no movement name and a duration of 0.
    EXPECT_EQ(anim->currentFrameIndex(), -1);
    EXPECT_EQ(anim->currentMovementName(), "");
    EXPECT_EQ(anim->rawDuration(), 0);
    EXPECT_FALSE(anim->play("run"));
    EXPECT_TRUE(log.contains("no movement \"run\" in \"hero\""));
    // Indices run from 0 to movementCount() - 1, so 2 is the first one refused.
    EXPECT_FALSE(anim->playByIndex(2));
    EXPECT_TRUE(anim->playByIndex(1));
    EXPECT_EQ(anim->currentMovementName(), "attack");
    EXPECT_EQ(anim->rawDuration(), 5);
}

}  // namespace
}  // namespace lune::test
