// The armature node: bones built from loaded data, displays, and what a posed armature draws.
#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrameCache.h"
#include "tests/engine/armature/ArmatureTestArt.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune::test {
namespace {

class ArmatureNode : public ArmatureFixture {
protected:
    void SetUp() override {
        ArmatureFixture::SetUp();
        ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFile(writeHero()));
    }
};

TEST_F(ArmatureNode, UnknownNamesMakeNoArmature) {
    EXPECT_EQ(Armature::create("nobody"), nullptr);
    EXPECT_TRUE(log.hasLine("AnimationData not exist! "));
    Armature* empty = Armature::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->name(), "new_armature");
    EXPECT_TRUE(empty->bones().empty());
    EXPECT_EQ(empty->data(), nullptr);
    EXPECT_FALSE(empty->animation()->play("walk"));
    empty->animation()->update(1);
    EXPECT_EQ(empty->animation()->currentFrameIndex(), -1);
}

TEST_F(ArmatureNode, BonesFormTheHierarchyOfTheData) {
    Armature* a = Armature::create("hero");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "hero");
    ASSERT_EQ(a->bones().size(), 2u);
    Bone* body = a->bone("body");
    Bone* arm = a->bone("arm");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(a->bone("leg"), nullptr);
    EXPECT_EQ(body->parent(), a);
    EXPECT_EQ(body->parentBone(), nullptr);
    EXPECT_EQ(arm->parent(), body);
    EXPECT_EQ(arm->zOrder(), 1);
    EXPECT_EQ(a->findByName("arm"), arm);
    EXPECT_FALSE(a->init("hero"));  // once only
    EXPECT_TRUE(log.contains("already set up"));
    EXPECT_EQ(a->bones().size(), 2u);
    EXPECT_EQ(body->displaySprite()->pictureName(), "hero/body.png");
    EXPECT_TRUE(a->isCascadeOpacityEnabled());
    EXPECT_TRUE(a->isCascadeColorEnabled());
    // The displays' union: the 10 x 10 body round the origin and the 4 x 4 arm at (8, 0).
    const Rect bounds = a->displayBounds();
    EXPECT_EQ(bounds, Rect(-5, -5, 15, 10));
    EXPECT_EQ(a->contentSize(), Size(15, 10));
}

TEST_F(ArmatureNode, StartsInTheFirstFrameOfTheFirstMovement) {
    ArmatureFile f = heroArmature();
    f.armatures[0].name = "posed";
    f.armatures[0].bones[1].defaultDisplay = 1;  // rest pose: blue
    f.armatures[0].movements[0].tracks[0].keys[0].position = Point(3, 4);
    writeArmatureFile(path("posed.ExportJson"), f);
    ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFile("posed.ExportJson"));
    Armature* a = Armature::create("posed");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bone("body")->position(), Point(3, 4));
    EXPECT_EQ(a->bone("arm")->displayIndex(), 0);  // walk's frame 0 shows green
    EXPECT_EQ(a->animation()->currentMovementName(), "");
    EXPECT_FALSE(a->animation()->isPlaying());
}

TEST_F(ArmatureNode, ChangingADisplayAndForcingIt) {
    Armature* a = Armature::create("hero");
    Bone* arm = a->bone("arm");
    EXPECT_EQ(arm->displayCount(), 2);
    EXPECT_FALSE(arm->changeDisplayByIndex(2));
    EXPECT_TRUE(log.contains("no display 2"));
    EXPECT_TRUE(arm->changeDisplayByIndex(-1));
    EXPECT_FALSE(arm->displaySprite()->isVisible());
    // Unforced, the movement takes the display back; forced, it sticks until released.
    a->animation()->play("walk");
    EXPECT_EQ(arm->displayIndex(), 0);
    EXPECT_TRUE(arm->changeDisplayByIndex(1, true));
    a->animation()->update(1.0f / 30);
    EXPECT_EQ(arm->displayIndex(), 1);
    EXPECT_TRUE(arm->isDisplayForced());
    a->animation()->gotoAndPlay(0);
    EXPECT_EQ(arm->displayIndex(), 1);
    arm->releaseDisplay();
    a->animation()->gotoAndPlay(0);
    EXPECT_EQ(arm->displayIndex(), 0);
    // By frame name: a known frame joins the displays, an unknown one is refused.
    EXPECT_TRUE(arm->changeDisplayByName("hero/body.png"));
    EXPECT_EQ(arm->displayCount(), 3);
    EXPECT_EQ(arm->displayIndex(), 2);
    EXPECT_TRUE(arm->changeDisplayByName("hero/arm_green.png"));
    EXPECT_EQ(arm->displayIndex(), 0);
    EXPECT_FALSE(arm->changeDisplayByName("hero/tail.png"));
    EXPECT_TRUE(log.contains("no sprite frame \"hero/tail.png\""));
    EXPECT_EQ(arm->displayCount(), 3);
}

TEST_F(ArmatureNode, MissingFramesShowNothing) {
    SpriteFrameCache::instance().removeSpriteFrameByName("hero/arm_blue.png");
    Armature* a = Armature::create("hero");
    a->animation()->play("walk");
    a->animation()->gotoAndStop(2);
    EXPECT_EQ(a->bone("arm")->displayIndex(), 1);
    EXPECT_FALSE(a->bone("arm")->displaySprite()->isVisible());
}

// Draws `node` into a 64 x 64 black picture (design space y up, one unit a pixel).
Image draw(Node* node) {
    Renderer r(64, 64);
    r.clear(Rgba(0, 0, 0, 255));
    Affine designToFrame;
    designToFrame.d = -1;
    designToFrame.ty = 64;
    node->visit(&r, designToFrame);
    return r.target();
}

// Pixel (x, y) of the picture at design point (x, y).
Rgba at(const Image& img, int x, int y) { return img.colorAt(x, 63 - y); }

TEST_F(ArmatureNode, APosedArmatureDraws) {
    Armature* a = Armature::create("hero");
    a->setPosition(Point(12, 30));
    a->animation()->play("walk");
    Image rest = draw(a);
    dumpPicture("armature_rest", rest);
    EXPECT_EQ(at(rest, 12, 30), Rgba(255, 0, 0, 255));  // the body round the armature's origin
    EXPECT_EQ(at(rest, 20, 30), Rgba(0, 255, 0, 255));  // the arm over it at (8, 0)
    EXPECT_EQ(at(rest, 12, 40), Rgba(0, 0, 0, 255));
    a->animation()->gotoAndStop(2);  // body 20 to the right, arm blue
    Image posed = draw(a);
    dumpPicture("armature_frame2", posed);
    EXPECT_EQ(at(posed, 12, 30), Rgba(0, 0, 0, 255));
    EXPECT_EQ(at(posed, 32, 30), Rgba(255, 0, 0, 255));
    EXPECT_EQ(at(posed, 40, 30), Rgba(0, 0, 255, 255));
    // Opacity cascades from the armature through the bones to their displays.
    a->setOpacity(0);
    EXPECT_EQ(at(draw(a), 32, 30), Rgba(0, 0, 0, 255));
}

}  // namespace
}  // namespace lune::test
