// Effect sprites: naming and scale rules, colours by name, one-shot removal with the scripts told,
// the stage search of role frames, bmd frames, show rate across frames, follow direction, the
// focus zoom, the number label and the callback forms.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/effects/EffBase.h"
#include "Classes/script/JsonObject.h"
#include "engine/loop/Actions.h"
#include "engine/resources/FileUtils.h"
#include "Classes/effects/EffUtil.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "Classes/app/LayerManage.h"
#include "Classes/effects/SpriteBase.h"
#include "engine/render/Pixel.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/script/ScriptEngine.h"

namespace lune::test {
namespace {

// Builds effects from tiny sheets written to the resource folder, steps the scene and then reads
// what changed: node state, events sent to the scripts, log lines or drawn pixels. Most tests
// follow the same path: write the sheet or set the script data, create the effect under parent(),
// step, check. The data has to come first, because frames and colours are looked up while the
// effect is being created. A step lasts 1/30 s and the effects run at 12 frames a second, so one
// effect frame takes two and a half steps, and the step counts follow from that.
class EffBaseTest : public EffectsFixture {
protected:
    // The node has to hang in the scene, since stepFrames advances the actions of nodes that are
    // running there.
    Node* parent() {
        Node* p = Node::create();
        scene->addChild(p);
        return p;
    }
};

TEST_F(EffBaseTest, SwfNamesAreDrawnAtTwiceTheScale) {
    writeSheet("effect/swf_eff_jiaxue", swfSequence("swf_eff_jiaxue", 4), 10, 6);
    Node* p = parent();
    // After the frame rate come three flags, loop, isSwf and keep, and then the event sent to the
    // scripts at the end. All three are off here, so the name alone causes the doubling.
    EffBase* e = EffBase::creatEffView("swf_eff_jiaxue", p, Point(5, 7), 1, 12, false, false, false, "");
    EXPECT_EQ(e->scale(), 2);
    EXPECT_EQ(e->position(), Point(5, 7));
    EXPECT_EQ(e->parent(), p);
    // The content size stays that of the frame, 10 by 6; the doubling lives in the node's scale
    // and is not baked into the size.
    EXPECT_EQ(e->contentSize(), Size(10, 6));
    // One pass of four frames at 12 a second: 4 / 12, about 0.333 s.
    EXPECT_FLOAT_EQ(e->getMyLastTime(), 4.0f / 12);
    // isSwf alone doubles too; plain names use bmd frames at the asked scale.
    writeSheet("effect/hit", {{"hit_000.png", Rgba(255, 0, 0, 255)}, {"hit_001.png", Rgba(0, 255, 0, 255)}});
    // The lookup turns a plain name into the path of its sheet. It must be set before the effect
    // is created, because the two frames are already counted in getMyLastTime() right after
    // creation.
    EffBase::setEffSheetLookup([](const std::string& n) { return n == "hit" ? std::string("effect/hit") : ""; });
    EffBase* b = EffBase::creatEffView("hit", p, Point(), 1.5f, 12, false, false, true, "");
    EXPECT_EQ(b->scale(), 1.5f);
    EXPECT_FLOAT_EQ(b->getMyLastTime(), 2.0f / 12);
    EffBase* s = EffBase::creatEffView("swf_eff_jiaxue", p, Point(), 1, 12, false, true, false, "");
    EXPECT_EQ(s->scale(), 2);
}

TEST_F(EffBaseTest, OneShotTellsTheScriptsOnceAndLeaves) {
    writeSheet("effect/swf_eff_siwang_1", swfSequence("swf_eff_siwang_1", 3));
    Node* p = parent();
    // The Ref keeps the effect alive once its parent drops it; without it the checks after the
    // removal would read a freed object. Three frames at 12 a second last 0.25 s.
    Ref<EffBase> e(EffBase::creatEffView("swf_eff_siwang_1", p, Point(), 1, 12, false, false, false, "dead_done"));
    stepFrames(7);  // 0.233 s of 0.25
    EXPECT_EQ(respondedEvents(), "");
    EXPECT_EQ(e->parent(), p);
    // The eighth step reaches 0.267 s and so passes the end at 0.25 s. The event and the removal
    // both happen within this one step.
    stepFrames(1);
    EXPECT_EQ(respondedEvents(), "dead_done");
    EXPECT_EQ(e->parent(), nullptr);
    EXPECT_EQ(e->numberOfRunningActions(), 0u);
    // More steps after the end show that the event is not sent a second time.
    stepFrames(10);
    EXPECT_EQ(respondedEvents(), "dead_done");
}

TEST_F(EffBaseTest, LoopingAndKeptEffectsStay) {
    writeSheet("effect/swf_loop", swfSequence("swf_loop", 2));
    Node* p = parent();
    EffBase* loop = EffBase::creatEffView("swf_loop", p, Point(), 1, 12, true, false, false, "ev");
    EffBase* kept = EffBase::creatEffView("swf_loop", p, Point(), 1, 12, false, false, true, "ev");
    // The repeating action carries a fixed tag, which is how it can be told from other actions on
    // the same node.
    EXPECT_NE(loop->getActionByTag(EffBase::kLoopActionTag), nullptr);
    // Thirty steps are one second, six passes of the two frames (2 / 12 s each), so both effects
    // have had ample time to end if they were going to.
    stepFrames(30);
    EXPECT_EQ(loop->parent(), p);
    EXPECT_EQ(kept->parent(), p);
    // A kept effect rests on its last frame, 0001, and does not return to the first.
    EXPECT_TRUE(kept->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("swf_loop/0001")));
    // The kept effect was given an event too, yet passing its last frame sends nothing; with an
    // event name, the report goes together with the removal.
    EXPECT_EQ(respondedEvents(), "");
}

TEST_F(EffBaseTest, ColourSuffixLooksUpTheWholeNameAndPlaysTheBaseFrames) {
    // Four rows of five numbers, one row for each output channel: the weights of red, green, blue
    // and alpha, then an offset. These rows swap red and blue, so (200, 120, 40) would become (40,
    // 120, 200).
    const std::string matrix = "0,0,1,0,0,0,1,0,0,0,1,0,0,0,0,0,0,0,1,0";
    writeSheet("effect/swf_abc", swfSequence("swf_abc", 2));
    // The colour is stored under the full name with its suffix, while the sheet above exists under
    // the base name alone. Both lookups have to work for the effect to show.
    setEffColor("swf_abc_color_red", matrix);
    EffBase* e = EffBase::creatEffView("swf_abc_color_red", parent(), Point(), 1, 12, false, false, true, "");
    EXPECT_EQ(e->effName(), "swf_abc_color_red");
    // Programs are cached by their matrix text, so comparing the pointers is enough to prove that
    // this matrix is in use.
    EXPECT_EQ(e->program(), ProgramCache::instance().programForKey(matrix));
    EXPECT_EQ(EffUtil::recordedEffects(e)->value["colorMatrixStr"].asString(), matrix);
    // The frame is put on the sprite by the running animation, so one step is needed before it can
    // be checked.
    stepFrames(1);
    EXPECT_TRUE(e->isFrameDisplayed(SpriteFrameCache::instance().spriteFrameByName("swf_abc/0000")));
}

TEST_F(EffBaseTest, MissingFramesLogAndRemoveAtOnce) {
    Node* p = parent();
    // No sheet was written for this name. Creation still returns an effect, with an animation of
    // no frames and so no length, which ends at the first step.
    EffBase* e = EffBase::creatEffView("swf_none", p, Point(), 1, 12, false, false, false, "gone");
    EXPECT_TRUE(log.hasLine("================== eff rosouce errow! begin ================="));
    EXPECT_TRUE(log.hasLine("================== eff name :swf_none ================="));
    EXPECT_TRUE(log.hasLine("================== eff rosouce errow! end ================="));
    // Taken before the step, because that step removes the effect from its parent and could free
    // it.
    Ref<EffBase> hold(e);
    stepFrames(1);
    EXPECT_EQ(e->parent(), nullptr);
    // The scripts hear of the end even when nothing was shown, so a script waiting for the event
    // does not hang on a missing picture.
    EXPECT_EQ(respondedEvents(), "gone");
    // A looping effect without frames has nothing to repeat and stays, empty.
    EffBase* l = EffBase::creatEffView("swf_none", p, Point(), 1, 12, true, false, false, "");
    stepFrames(2);
    EXPECT_EQ(l->parent(), p);
}

// Role label frames: the family sheet (stage 0), the label's own sheet (stage 1), then the "_1"
// name in the sheets loaded so far (stage 3) or in its own sheet (stage 4).
TEST_F(EffBaseTest, StageSearchOfRoleFrames) {
    // The sheet is the file that gets written, the sequence the prefix of the frame names inside
    // it. Each row makes exactly one stage succeed. In the third, role/r1 is loaded at stage 0 but
    // holds no r1_attack frames, stage 1 finds no sheet of that name, and stage 3 then finds
    // r1_attack_1 among the frames stage 0 loaded.
    struct Case {
        const char* sheet;
        const char* seq;
    } cases[] = {
        {"role/r1", "r1_attack"},
        {"role/r1_attack", "r1_attack"},
        {"role/r1", "r1_attack_1"},
        {"role/r1_attack_1", "r1_attack_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet + std::string(" ") + c.seq);
        // Both the cached frames and the files on disk must go, or a sheet from an earlier row
        // would satisfy the search at an earlier stage and hide the one being tested.
        SpriteFrameCache::instance().removeAllSpriteFrames();
        std::filesystem::remove_all(resources_ + "role");
        writeSheet(c.sheet, swfSequence(c.seq, 3));
        log.clear();
        // The arguments after the delay are the role flag, the stage to start from and the quiet
        // flag.
        Animation* a = EffBase::createAnimFormSwf("r1_attack", 0.1f, true, 0, false);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->frames().size(), 3u);
        EXPECT_FLOAT_EQ(a->delayPerUnit(), 0.1f);
        EXPECT_EQ(a->frames()[0]->spriteFrame(), SpriteFrameCache::instance().spriteFrameByName(std::string(c.seq) + "/0000"));
        // Stages that fail on the way to a later success log nothing; the error block is kept for
        // a search that fails altogether.
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(EffBaseTest, FailedSearchesLogTheirBlockOrStayQuiet) {
    // A search that is not quiet gives an empty animation when it fails, not null, so the caller
    // can use the result without a check.
    Animation* a = EffBase::createAnimFormSwf("r9_hit", 0.1f, true, 0, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->frames().empty());
    // The logged name ends in "_1" although "r9_hit" was asked for: the last stages search under
    // the changed name, and that is the one reported.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"================== action rosouce errow! begin =================",
                                                     "================== action name :r9_hit_1 =================",
                                                     "================== action rosouce errow! end ================="}));
    log.clear();
    // With the quiet flag, failure is a null pointer and no log line, for role labels and other
    // effects alike. Callers that pass it must check the result.
    EXPECT_EQ(EffBase::createAnimFormSwf("r9_hit", 0.1f, true, 0, true), nullptr);
    EXPECT_EQ(EffBase::createAnimFormSwf("fx", 0.1f, false, 0, true), nullptr);
    EXPECT_TRUE(log.lines().empty());
    // A one-letter name at stage 2 gives the empty animation, quiet or not.
    Animation* one = EffBase::createAnimFormSwf("x", 0.1f, true, 2, true);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->frames().empty());
    // A non-role effect fails at stage 1 with the eff block.
    EffBase::createAnimFormSwf("fx", 0.1f, false, 0, false);
    // The name is logged as it was given, since the search for a non-role effect ends before the
    // "_1" name comes into play.
    EXPECT_TRUE(log.hasLine("================== eff name :fx ================="));
}

TEST_F(EffBaseTest, BmdFramesSkipAMissingFirstAndStopAtTheFirstGap) {
    writeSheet("effect/boom", {{"boom_001.png", Rgba(255, 0, 0, 255)},
                               {"boom_002.png", Rgba(0, 255, 0, 255)},
                               {"boom_004.png", Rgba(0, 0, 255, 255)}});
    // Nothing has loaded the frames yet, so the plain name finds none: an empty animation and a
    // log line.
    Animation* none = EffBase::createAnimFormBMD("boom", 0.05f, false);
    EXPECT_TRUE(none->frames().empty());
    EXPECT_TRUE(log.hasLine("boom eff can not find"));
    Animation* a = EffBase::createAnimFormBMD("effect/boom", 0.05f, true);
    // Cleared so that the empty log at the end speaks for the next search alone.
    log.clear();
    // The sheet named after the name is loaded; frames are looked up by the name.
    EffBase::setEffSheetLookup([](const std::string&) { return std::string("effect/boom"); });
    Animation* b = EffBase::createAnimFormBMD("boom", 0.05f, false);
    // Number 000 is missing and is skipped, 001 and 002 are taken, and the gap at 003 ends the
    // search, so 004 is not reached although the sheet has it.
    ASSERT_EQ(b->frames().size(), 2u);
    EXPECT_EQ(b->frames()[1]->spriteFrame(), SpriteFrameCache::instance().spriteFrameByName("boom_002.png"));
    EXPECT_FLOAT_EQ(b->delayPerUnit(), 0.05f);
    EXPECT_TRUE(log.lines().empty());
    (void)a;
}

TEST_F(EffBaseTest, ShowRateCutsEveryFrameToItsLeftPart) {
    // Wide frames in two colours, so that a cut at half the width gives whole numbers and a change
    // of frame can be seen.
    writeSheet("effect/swf_bar", {{"swf_bar/0000", Rgba(255, 0, 0, 255)}, {"swf_bar/0001", Rgba(0, 0, 255, 255)}}, 100, 4);
    Node* p = parent();
    EffBase* e = EffBase::creatEffView("swf_bar", p, Point(60, 10), 0.5f, 12, true, false, false, "");
    stepFrames(1);  // the first frame shows
    e->setShowRate(0.5f);
    EXPECT_EQ(e->textureRect().size.width, 50);
    EXPECT_EQ(e->contentSize(), Size(50, 4));
    // Six more steps cover two changes of frame, at 1/12 s and 2/12 s. A new frame brings its own
    // full rectangle of 100, so the cut has to be made again at each change, or the width would
    // jump back.
    for (int i = 0; i < 6; ++i) {
        stepFrames(1);
        EXPECT_EQ(e->textureRect().size.width, 50) << i;
        EXPECT_EQ(e->contentSize().width, 50) << i;
    }
    // Drawn at scale 1 (0.5 × 2): 50 pixels wide around x = 60, the left half of the frame.
    const Image img = drawNode(p, 120, 20, Rgba(0, 0, 0, 255));
    // The 50 pixels run from 35 to 85, so 40 and 80 lie inside, and 34 and 86 just outside.
    EXPECT_NE(img.colorAt(40, 10), Rgba(0, 0, 0, 255));
    EXPECT_NE(img.colorAt(80, 10), Rgba(0, 0, 0, 255));
    EXPECT_EQ(img.colorAt(34, 10), Rgba(0, 0, 0, 255));
    EXPECT_EQ(img.colorAt(86, 10), Rgba(0, 0, 0, 255));
    // Its right edge is the middle of the frame: no darker border there.
    const Rgba mid = img.colorAt(84, 10);
    EXPECT_TRUE(mid == Rgba(255, 0, 0, 255) || mid == Rgba(0, 0, 255, 255));
}

TEST_F(EffBaseTest, FollowDirectionFacesTheWayItMoved) {
    writeSheet("effect/swf_arrow", swfSequence("swf_arrow", 2));
    Node* p = parent();
    EffBase* e = EffBase::creatEffView("swf_arrow", p, Point(50, 100), 1, 12, true, false, false, "");
    e->setFollowDirection(true);
    // Straight down, from y = 100 to y = 20. Rotation counts clockwise from facing right, so this
    // direction is 90 degrees.
    e->runAction(act::moveTo(0.5f, Point(50, 20)));
    stepFrames(20);
    EXPECT_EQ(e->position(), Point(50, 20));
    // Twenty steps run past the half second of the move, so the effect has been standing still for
    // a while: it keeps its last direction and does not turn back to 0.
    EXPECT_EQ(e->rotation(), 90);
    Node* q = parent();
    EffBase* r = EffBase::creatEffView("swf_arrow", q, Point(0, 0), 1, 12, true, false, false, "");
    r->setFollowDirection(true);
    r->runAction(act::moveBy(0.3f, Point(30, 30)));
    // Checked in mid-move. Up and to the right is counter-clockwise from facing right, so equal x
    // and y steps give -45.
    stepFrames(5);
    EXPECT_EQ(r->rotation(), -45);
}

TEST_F(EffBaseTest, FocusZoomOnTheContainerLayers) {
    LayerManage* layers = LayerManage::getInstance(true);
    layers->initLayer(scene);
    // The focus point becomes the layers' anchor as a share of their size: 320 / 640 = 0.5 and 240
    // / 960 = 0.25. Scaling about that anchor makes the zoom grow from the focus. Fifteen steps
    // are the full half second.
    EffBase::setFocusEff(Point(320, 240), 0.5f);
    stepFrames(15);
    for (Object* o : *layers->getContainerArr()) {
        auto* l = static_cast<Node*>(o);
        EXPECT_EQ(l->anchorPoint(), Point(0.5f, 0.25f));
        EXPECT_FLOAT_EQ(l->scale(), 2);
    }
    // One layer is moved by hand so that the cancel has something to undo; otherwise the position
    // check below would pass even if the cancel left positions alone.
    layers->fristLayer->setPosition(Point(7, 7));
    EffBase::cancelFousEff(0.2f);
    stepFrames(6);
    for (Object* o : *layers->getContainerArr()) {
        auto* l = static_cast<Node*>(o);
        EXPECT_FLOAT_EQ(l->scale(), 1);
        EXPECT_EQ(l->position(), Point(0, 0));
    }
}

TEST_F(EffBaseTest, NumberLabelInTheNumberFont) {
    Image glyphs(16, 8, px::premultiply(Rgba(255, 255, 255, 255)));
    FileUtils::instance().createDirectory(resources_ + "font");
    ASSERT_TRUE(glyphs.savePng(resources_ + "font/nums.png"));
    // The label call takes no font, so the file must have exactly the name it looks for. The two
    // entries map character codes 49 and 50, "1" and "2", to the left and right halves of the
    // picture.
    writeFile(resources_ + "font/font_uiNums.fnt",
              "info face=\"nums\" size=8\ncommon lineHeight=8 base=8 scaleW=16 scaleH=8 pages=1\n"
              "page id=0 file=\"nums.png\"\nchars count=2\n"
              "char id=49 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n"
              "char id=50 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n");
    Node* p = parent();
    BitmapLabel* l = EffBase::creatTextEffView("12", p, Point(3, 4), 2);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->parent(), p);
    EXPECT_EQ(l->string(), "12");
    EXPECT_EQ(l->scale(), 2);
    EXPECT_EQ(l->position(), Point(3, 4));
}

// Writes down each call in order, with 1 if the effect still had a parent at that moment and 0 if
// it had already been removed. The second form also notes whether the argument came through as the
// same object.
class EndTarget : public Object {
public:
    void ended(Node* effect) { journal += "ended " + std::to_string(effect->parent() != nullptr) + ";"; }
    void endedWith(Node* effect, Object* arg) {
        journal += "with " + std::to_string(effect->parent() != nullptr) + " " + std::to_string(arg == expected) + ";";
    }
    std::string journal;
    // Compared by address and not owned; the test holds the object in its own Ref for as long as
    // calls can arrive.
    Object* expected = nullptr;
};

TEST_F(EffBaseTest, CallbackFormsCallTheTargetAfterTheEnd) {
    writeSheet("effect/swf_cb", swfSequence("swf_cb", 2));
    Ref<EndTarget> t(autoreleased(new EndTarget()));
    Ref<Object> arg(autoreleased(new JsonObject()));
    t->expected = arg.get();
    Node* p = parent();
    EffBase::creatEffView("swf_cb", p, Point(), 1, 12, false, false, false, t.get(), &EndTarget::ended);
    EffBase::creatEffView("swf_cb", p, Point(), 1, 12, false, false, true, t.get(),
                          static_cast<EffBase::EndMethod>(&EndTarget::ended));
    // The cast turns a method of EndTarget into the general callback type. That holds because the
    // object passed along with it really is an EndTarget.
    EffBase::creatEffView("swf_cb", p, Point(), 1, 12, false, false, false, t.get(),
                          static_cast<EffBase::EndMethodWithObject>(&EndTarget::endedWith), arg.get());
    stepFrames(10);
    // One-shot: removed first, then called; kept: called while still shown.
    EXPECT_EQ(t->journal, "ended 0;ended 1;with 0 1;");
    // Of the three effects just the kept one is left under the parent.
    EXPECT_EQ(p->childCount(), 1u);
}

TEST_F(EffBaseTest, BackFunCallsTheCustomScriptCallback) {
    writeSheet("effect/swf_cb", swfSequence("swf_cb", 2));
    EffBase* e = EffBase::creatEffView("swf_cb", parent(), Point(), 1, 12, false, false, false, "");
    ScriptEngine::instance()->pushObject(e, "EffBase");  // as scripts receive effects
    lua_setglobal(L, "eff");
    // Registered before the effect ends. The starting value 'none' tells a handler that was not
    // called from one called with nil.
    run("got = 'none'; registerScriptHandler(eff, function(o, v) got = (o ~= nil) and 'object' or 'nil' end)");
    stepFrames(10);
    EXPECT_EQ(globalString("got"), "object");
}

TEST_F(EffBaseTest, ResourceFactsFromTheScripts) {
    setRoleRecord("r1", "attack_eff", "swf_boom");
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "swf_boom");
    // A field missing from the record gives an empty name, not an error.
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "other"), "");
    setEffColor("x_color_red", "1,2");
    EXPECT_EQ(getEffColor("x_color_red"), "1,2");
    // With the script state dropped, both lookups come back empty, so neither serves a value
    // remembered from before.
    LuaManage::purgeShared();
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "");
    EXPECT_EQ(getEffColor("x_color_red"), "");
}

// A session that remembers the answers asks the scripts once per question until it forgets them;
// a question nobody could answer (no scripts) is asked again.
TEST_F(EffBaseTest, RememberedResourceFactsHoldUntilForgotten) {
    setRoleRecord("r1", "attack_eff", "swf_boom");
    setEffColor("x_color_red", "1,2");
    EffBase::setRememberScriptAnswers(true);
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "swf_boom");
    EXPECT_EQ(getEffColor("x_color_red"), "1,2");
    // Another role, key or colour is its own question.
    setRoleRecord("r1", "hit_eff", "swf_hit");
    setRoleRecord("r2", "attack_eff", "swf_zap");
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "hit_eff"), "swf_hit");
    EXPECT_EQ(EffBase::getEffNameByRole("r2", "attack_eff"), "swf_zap");

    setRoleRecord("r1", "attack_eff", "swf_other");
    setEffColor("x_color_red", "3,4");
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "swf_boom");
    EXPECT_EQ(getEffColor("x_color_red"), "1,2");
    EffBase::forgetScriptAnswers();
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "swf_other");
    EXPECT_EQ(getEffColor("x_color_red"), "3,4");

    // Switching off forgets too, and from then on every question goes to the scripts.
    EffBase::setRememberScriptAnswers(false);
    setRoleRecord("r1", "attack_eff", "swf_third");
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "swf_third");
    setRoleRecord("r1", "attack_eff", "swf_fourth");
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "swf_fourth");

    EffBase::setRememberScriptAnswers(true);
    LuaManage::purgeShared();
    EXPECT_EQ(EffBase::getEffNameByRole("r1", "attack_eff"), "");
    EffBase::setRememberScriptAnswers(false);
}

}  // namespace
}  // namespace lune::test

namespace lune::test {
namespace {

// A screenshot of a small battle corner: a role three frames into its attack under a colour
// matrix, a half-shown bar effect, and a grey role, all through their animations.
TEST_F(EffBaseTest, RolesAndEffectsOnScreen) {
    // Each frame has its own colour: index i is (230 - 20i, 40 + 30i, 30), so index 2 is (190,
    // 100, 30). A role showing the wrong frame would then not match the stored picture.
    std::vector<SheetFrame> attack;
    for (int i = 0; i < 5; ++i)
        attack.push_back({"r1_attack/000" + std::to_string(i), Rgba(uint8_t(230 - 20 * i), uint8_t(40 + 30 * i), 30, 255)});
    writeSheet("role/r1", attack, 12, 12);
    writeSheet("effect/swf_bar", {{"swf_bar/0000", Rgba(250, 200, 0, 255)}, {"swf_bar/0001", Rgba(0, 200, 250, 255)}}, 16, 4);
    setRoleRecord("r1", "res_type", "1");
    // Found through the role name, "_color_" and the colour given to setRoleName. The matrix swaps
    // red and blue, so (190, 100, 30) is drawn as (30, 100, 190).
    setEffColor("r1_color_blue", "0,0,1,0,0,0,1,0,0,0,1,0,0,0,0,0,0,0,1,0");
    Node* root = Node::create();
    scene->addChild(root);
    SpriteBase* role = SpriteBase::create();
    role->setRoleName("r1", "blue");
    role->setPosition(Point(10, 20));
    root->addChild(role);
    role->gotoAndStop("attack", 1, false);
    SpriteBase* grey = SpriteBase::create();
    grey->setRoleName("r1");
    grey->setPosition(Point(26, 20));
    root->addChild(grey);
    grey->gotoAndStop("attack", 1, true);
    // Set once, before the steps, so the grey has to last through the frame changes that follow.
    EffUtil::garyView(grey, true);
    EffBase* bar = EffBase::creatEffView("swf_bar", root, Point(48, 8), 0.5f, 12, true, false, false, "");
    stepFrames(6);  // 0.2 s: the roles show frame 3, the bar its second frame
    bar->setShowRate(0.5f);
    // Checked before the picture is compared, so that a timing error is reported as such and not
    // as a mismatch of pixels.
    ASSERT_EQ(role->getCurrentFrame(), 3);
    const Image img = drawNode(root, 64, 32, Rgba(40, 40, 40, 255));
    EXPECT_TRUE(matchesGolden("eff_roles_on_screen", img));
}

}  // namespace
}  // namespace lune::test
