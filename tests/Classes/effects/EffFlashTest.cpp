// The colour blink: timing slices, plain at the end, a colour matrix brought back.
#include <gtest/gtest.h>

#include "Classes/effects/EffFlash.h"
#include "Classes/effects/EffUtil.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Sprite.h"

namespace lune::test {
namespace {

class EffFlashTest : public EffectsFixture {
protected:
    Sprite* target() {
        Sprite* s = Sprite::createWithTexture(Texture::create(Image(4, 4, 0xff0000ffu)));
        Sprite* child = Sprite::createWithTexture(Texture::create(Image(2, 2, 0xff00ff00u)));
        s->addChild(child);
        scene->addChild(s);
        return s;
    }
    static bool tinted(Sprite* s) { return s->program() == ProgramCache::instance().programForKey("255_255_255"); }
};

// Two blinks over one second, stepped at 1/20 s: tinted while the time within a half-second slice
// is at most a quarter second.
TEST_F(EffFlashTest, TwoBlinksInOneSecondSliceByQuarters) {
    Loop::instance().setFrameInterval(1.0f / 20);
    Sprite* s = target();
    Sprite* child = static_cast<Sprite*>(s->children()[0]);
    s->runAction(EffFlash::create(1, 2, Rgb(255, 255, 255)));
    std::string seen;
    for (int i = 1; i <= 20; ++i) {
        Loop::instance().step(1.0f / 20);
        seen += tinted(s) ? "T" : ".";
        EXPECT_EQ(tinted(child), tinted(s)) << i;
    }
    // Steps 1-5 end at 0.05 .. 0.25 (tinted), 6-9 plain, 10-15 tinted (0.5 .. 0.75), then plain;
    // the last step ends the action and leaves it plain.
    EXPECT_EQ(seen, "TTTTT....TTTTTT....." );
    EXPECT_EQ(s->program(), ProgramCache::instance().positionTextureColor());
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

TEST_F(EffFlashTest, EndsWithTheColourMatrixRestored) {
    const std::string matrix = "0,1,0,0,0,0,0,1,0,0,1,0,0,0,0,0,0,0,1,0";
    Sprite* s = target();
    EffUtil::setColorMatrixFilterView(s, "m", matrix, true);
    ShaderProgram* p = ProgramCache::instance().programForKey(matrix);
    s->runAction(EffFlash::create(0.5f, 1, Rgb(255, 0, 0)));
    stepFrames(2);
    EXPECT_EQ(s->program(), ProgramCache::instance().programForKey("255_0_0"));
    stepFrames(20);
    EXPECT_EQ(s->program(), p);
    EXPECT_EQ(static_cast<Sprite*>(s->children()[0])->program(), p);
    // Stopping early restores it too.
    s->runAction(EffFlash::create(1, 3, Rgb(255, 0, 0)));
    stepFrames(1);
    s->stopAllActions();
    EXPECT_EQ(s->program(), p);
}

TEST_F(EffFlashTest, NegativeBlinksAreRefusedAndCopiesKeepTheirParameters) {
    EXPECT_EQ(EffFlash::create(1, -1, Rgb(1, 2, 3)), nullptr);
    EXPECT_TRUE(log.hasLine("blinks should be >= 0"));
    EffFlash* f = EffFlash::create(0.7f, 3, Rgb(1, 2, 3));
    for (EffFlash* c : {f->clone(), f->reverse()}) {
        ASSERT_NE(c, nullptr);
        EXPECT_FLOAT_EQ(c->duration(), 0.7f);
        EXPECT_EQ(c->blinks(), 3);
        EXPECT_EQ(c->color(), Rgb(1, 2, 3));
    }
}

}  // namespace
}  // namespace lune::test
