// The animation viewer on the shipped content: its catalogue, its events against SpriteBase's own
// for the same label, its controls by key, and how it looks.
#include "tests/Classes/battle/ContentFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/app/Manage.h"
#include "Classes/devtools/AnimViewer.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Stage.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune::test {
namespace {

// Records a role's callbacks as the viewer words them.
class Recorder : public Object {
public:
    std::vector<std::string> events;
    int hit = 0;
    void onFrame(const std::string&, int frame, int total) {
        events.push_back("frame " + std::to_string(frame) + "/" + std::to_string(total));
        if (hit > 0 && frame == hit) events.push_back("hit " + std::to_string(frame));
    }
    void onComplete(const std::string&, int frame, int total) {
        events.push_back("complete " + std::to_string(frame) + "/" + std::to_string(total));
    }
};

class AnimViewerTest : public ContentFixture {
protected:
    AnimViewer* openViewer() {
        AnimViewer* v = AnimViewer::create();
        Stage::instance().runningScene()->addChild(v, 1000);
        return v;
    }
    static int find(const AnimViewer& v, AnimViewer::Kind kind, const std::string& name) {
        const auto& items = v.items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == kind && items[i].name == name) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(AnimViewerTest, ListsEveryRoleArmatureAndEffectTheResourcesHold) {
    AnimViewer* v = openViewer();
    const int swordsman = find(*v, AnimViewer::Kind::Role, "swordsman");
    ASSERT_GE(swordsman, 0);
    EXPECT_EQ(v->items()[swordsman].labels, (std::vector<std::string>{"standby", "run", "attack", "spattack", "hit", "die"}));
    // The role whose frames live in another role's sheet.
    EXPECT_GE(find(*v, AnimViewer::Kind::Role, "loading_yadianna"), 0);
    const int mage = find(*v, AnimViewer::Kind::Armature, "mage");
    ASSERT_GE(mage, 0);
    EXPECT_NE(std::find(v->items()[mage].labels.begin(), v->items()[mage].labels.end(), "attack"), v->items()[mage].labels.end());
    const bool anyEffect = std::any_of(v->items().begin(), v->items().end(),
                                       [](const AnimViewer::Item& i) { return i.kind == AnimViewer::Kind::Effect; });
    EXPECT_TRUE(anyEffect);
}

// The viewer's events for a label are those SpriteBase reports when the battle plays it.
TEST_F(AnimViewerTest, EventsOfALabelEqualSpriteBasesOwn) {
    struct Case {
        AnimViewer::Kind kind;
        const char* role;
        const char* label;
    };
    for (const Case c : {Case{AnimViewer::Kind::Role, "swordsman", "attack"}, Case{AnimViewer::Kind::Role, "bowman", "spattack"},
                         Case{AnimViewer::Kind::Armature, "mage", "attack"}}) {
        AnimViewer* v = openViewer();
        const int item = find(*v, c.kind, c.role);
        ASSERT_GE(item, 0) << c.role;
        v->select(item);
        const auto& labels = v->items()[item].labels;
        v->selectLabel(static_cast<int>(std::find(labels.begin(), labels.end(), c.label) - labels.begin()));
        ASSERT_EQ(v->currentLabel(), c.label);
        ASSERT_GT(v->hitFrame(), 0) << c.role << " " << c.label << ": the role record names a hit frame";

        Ref<Recorder> rec(autoreleased(new Recorder()));
        SpriteBase* own = SpriteBase::create();
        own->setRoleName(c.role);
        own->setAnimaType(c.kind == AnimViewer::Kind::Role ? 1 : 2);
        rec->hit = v->hitFrame();
        own->setMyFrameEventCallFunc(rec.get(), &Recorder::onFrame);
        own->setMyCompleteEventCallFunc(rec.get(), &Recorder::onComplete);
        Stage::instance().runningScene()->addChild(own);

        v->play(false);
        own->gotoAndStop(c.label, 1, false);
        stepFrames(90);
        EXPECT_EQ(v->events(), rec->events) << c.role << " " << c.label;
        EXPECT_NE(std::find(v->events().begin(), v->events().end(), "hit " + std::to_string(v->hitFrame())), v->events().end());
        EXPECT_EQ(v->events().back(), "complete " + std::to_string(v->totalFrames()) + "/" + std::to_string(v->totalFrames()));
        own->removeFromParent();
        v->removeFromParent();
    }
}

TEST_F(AnimViewerTest, KeysStepLoopSpeedAndEffects) {
    AnimViewer* v = openViewer();
    v->select(find(*v, AnimViewer::Kind::Role, "swordsman"));
    KeyDispatcher& keys = KeyDispatcher::instance();
    keys.keyPressed(key::kRight);
    keys.keyPressed(key::kRight);
    EXPECT_EQ(v->currentLabel(), "attack");
    // Frame by frame, wrapping at both ends.
    keys.keyPressed('.');
    EXPECT_EQ(v->frame(), 2);
    keys.keyPressed(',');
    keys.keyPressed(',');
    EXPECT_EQ(v->frame(), v->totalFrames());
    stepFrames(30);
    EXPECT_EQ(v->frame(), v->totalFrames()) << "a stepped frame is held";
    // Looping at double speed passes the label more than once in the time of one pass at speed 1.
    keys.keyPressed('+');
    EXPECT_FLOAT_EQ(v->speed(), 2);
    keys.keyPressed('l');
    stepFrames(60);
    const long passes = std::count_if(v->events().begin(), v->events().end(),
                                      [](const std::string& e) { return e.rfind("complete", 0) == 0; });
    EXPECT_GE(passes, 2);
    auto grey = [&] {
        const auto& nodes = EffUtil::grayNodes();
        return std::any_of(nodes.begin(), nodes.end(), [&](const Ref<Node>& n) { return n.get() == v->role(); });
    };
    keys.keyPressed('g');
    EXPECT_TRUE(grey());
    keys.keyPressed('g');
    EXPECT_FALSE(grey());
    keys.keyPressed(key::kDown);
    EXPECT_EQ(v->currentLabel(), "standby") << "another item starts at its first label";
    // Keys reach a viewer only while it is on the stage.
    v->removeFromParent();
    const int before = v->selected();
    keys.keyPressed(key::kDown);
    EXPECT_EQ(v->selected(), before);
}

TEST_F(AnimViewerTest, LooksLikeAToolForDevelopers) {
    AnimViewer* v = openViewer();
    v->select(find(*v, AnimViewer::Kind::Role, "swordsman"));
    v->selectLabel(2);
    v->setMirrored(true);
    v->stepFrame(v->hitFrame() - 1);
    stepFrames(2);
    Node* scene = Stage::instance().runningScene();
    EXPECT_TRUE(matchesGolden("anim_viewer", drawNode(scene, 640, 960, Rgba(0, 0, 0, 255))));
}

}  // namespace
}  // namespace lune::test
