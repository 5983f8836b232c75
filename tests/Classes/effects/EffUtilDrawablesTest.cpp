// Shader effects on every kind of drawable: nine-slice pictures, bitmap-font and character-map
// labels, progress timers and armature displays take grey, colour transforms, colour matrices,
// tints and flashes as sprites do, through the recursive forms on a small tree; text labels in
// the tree take every effect but grey. Checked by pixels; each kind's pictures are also written to
// /tmp/lune-render/drawables_<kind>.png (plain, grey, transform, matrix, tint, flash, side by side).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Classes/effects/EffFlash.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/effects/MyArmature.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/render/Renderer.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"
#include "engine/resources/SpriteFrameCache.h"

namespace lune::test {
namespace {

// The colour every drawable shows at the probe pixel: no channel equal, so that grey shows.
const Rgba kInk(200, 120, 40, 255);
// The background of every drawing; a pixel that differs from it in the text corner counts as text.
const Rgba kClear(0, 0, 0, 255);
constexpr int kW = 40, kH = 40;
// Inside the drawable of every tree; the tree's text label stays in the top rows.
constexpr int kProbeX = 14, kProbeY = 26;
// Red takes green, green takes blue, and blue takes red plus 51 on the 0 to 255 scale, so the ink
// (200, 120, 40) becomes (120, 40, 251).
const char* kSwapMatrix = "0,1,0,0,0,0,0,1,0,0,1,0,0,0,51,0,0,0,1,0";

// Rounds, then limits to a byte, as a colour channel saturates when drawn: 200 + 204 gives 255 and
// does not wrap around.
uint8_t clampByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Pairs a switch for one effect, on or off over a whole tree, with the same sum worked out in
// plain arithmetic, so the drawn pixel is compared with a value that does not come from the
// shaders.
struct Effect {
    const char* name;
    std::function<void(Node*, bool)> apply;
    std::function<Rgba(Rgba)> expected;  // of an opaque plain pixel
    bool reachesText;
};

// The order matters: the tests below pick grey as entry 0 and tint as entry 3 by number, so new
// effects belong at the end.
const std::vector<Effect>& effects() {
    static const std::vector<Effect> all = {
        {"grey", [](Node* n, bool on) { EffUtil::garyView(n, on); },
         [](Rgba p) {
             // For the ink: 59.8 + 70.44 + 4.56 = 134.8, so all three channels become 135.
             const uint8_t g = clampByte(0.299 * p.r + 0.587 * p.g + 0.114 * p.b);
             return Rgba(g, g, g, p.a);
         },
         false},
        {"transform", [](Node* n, bool on) { EffUtil::setColorTransformView(n, "red", on); },
         [](Rgba p) { return Rgba(clampByte(p.r + 0.8 * 255), p.g, p.b, p.a); }, true},
        {"matrix", [](Node* n, bool on) { EffUtil::setColorMatrixFilterView(n, "swap", kSwapMatrix, on); },
         [](Rgba p) { return Rgba(p.g, p.b, clampByte(p.r + 51.0), p.a); }, true},
        {"tint", [](Node* n, bool on) { EffUtil::setColorMatrixColorView(n, Rgb(255, 0, 0), on); },
         [](Rgba p) {
             // Green and blue are folded into a shared rest, and red is kept whole on top of it.
             // For the ink the rest is 22.8 + 4.4 = 27.2, which gives (227, 27, 27).
             const double rest = 0.19 * p.g + 0.11 * p.b;
             return Rgba(clampByte(p.r + rest), clampByte(rest), clampByte(rest), p.a);
         },
         true},
    };
    return all;
}

// Allows one step of difference per channel, because the renderer and the arithmetic here may
// round differently.
bool near(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && std::abs(a.a - b.a) <= 1;
}

std::string str(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) + ")";
}

// Gives each test the ink picture as a loaded frame, and the helpers to build a tree of one kind,
// draw it and count changed text pixels. EffUtil and the armature manager hold state that outlives
// a test, so it is cleared at the end, and EffUtil's before the start as well.
class EffUtilDrawablesTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        EffUtil::resetForTests();
        writeSheet("pics", {{"ink.png", kInk}}, 12, 12);
        ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("pics.plist"));
    }
    void TearDown() override {
        // The shared state is cleared while the base fixture is still up; its own teardown comes
        // last.
        EffUtil::resetForTests();
        ArmatureDataManager::instance().removeAllArmatureFiles();
        EffectsFixture::TearDown();
    }

    // A page of solid glyph blocks in the ink colour: "#" is 10 x 10.
    std::string writeBlockFont() {
        // Only the 10 by 10 corner is filled. The character-map label cuts its glyph from the same
        // picture, so block.png must exist before a tree of that kind is built.
        Image page(16, 16);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) page.setColor(x, y, kInk);
        EXPECT_TRUE(page.savePng(resources_ + "block.png"));
        std::ofstream(resources_ + "block.fnt")
            << "info face=\"block\" size=10\ncommon lineHeight=10 base=10 scaleW=16 scaleH=16 pages=1\n"
               "page id=0 file=\"block.png\"\nchars count=1\n"
               "char id=35 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
        return resources_ + "block.fnt";
    }
    void loadArmature() {
        writeSheet("armature/inkman", {{"inkman/body.png", kInk}}, 14, 14);
        ArmatureFile file;
        file.sheets = {"inkman.plist"};
        // A reference into the vector: adding another armature could move the elements and leave
        // it dangling.
        ArmatureData& a = file.armatures.emplace_back();
        a.name = "inkman";
        a.addBone("body").addDisplay("inkman/body.png");
        a.addMovement("standby", 2, true).addKey("body", 0);
        std::string error;
        // Checked before writing, so a mistake in the data built here shows its own message and
        // not a later failure to load.
        ASSERT_TRUE(validateArmatureFile(file, &error)) << error;
        ASSERT_TRUE(writeArmatureFile(resources_ + "armature/inkman.ExportJson", file));
        ASSERT_TRUE(ArmatureDataManager::instance().addArmatureFile("armature/inkman.ExportJson"));
    }

    // The tree of one kind: a holder with the drawable covering the probe, and a text label in
    // the top rows.
    Node* tree(const std::string& kind) {
        // A kind that is not in the list, or a drawable that could not be created, gives null. The
        // "charmap" and "armature" kinds need writeBlockFont and loadArmature to have run first.
        Node* holder = Node::create();
        Node* d = nullptr;
        if (kind == "sprite") {
            d = Sprite::createWithSpriteFrameName("ink.png");
        } else if (kind == "nineslice") {
            // The inner rectangle leaves borders of 3 pixels on each side of the 12 by 12 picture;
            // the larger size below then forces the middle to stretch.
            auto* nine = NineSliceSprite::createWithSpriteFrameName("ink.png", Rect(3, 3, 6, 6));
            if (nine) nine->setPreferredSize(Size(20, 16));
            d = nine;
        } else if (kind == "bitmaplabel") {
            d = BitmapLabel::create("##", writeBlockFont());
        } else if (kind == "charmap") {
            d = CharMapLabel::create("##", resources_ + "block.png", 10, 10, '#');
            // Centres the 20 by 10 block on its position, as the probe expects.
            if (d) d->setAnchorPoint(Point(0.5f, 0.5f));
        } else if (kind == "progresstimer") {
            auto* timer = ProgressTimer::create(Sprite::createWithSpriteFrameName("ink.png"));
            if (timer) {
                // A full bar shows the whole picture, so the probe cannot fall on a part that has
                // not been filled.
                timer->setType(ProgressTimer::Type::Bar);
                timer->setPercentage(100);
            }
            d = timer;
        } else if (kind == "armature") {
            d = MyArmature::create("inkman");
        }
        if (!d) return nullptr;
        // The probe counts rows from the top of the image, while nodes count from the bottom: row
        // 26 of 40 is y = 14.
        d->setPosition(float(kProbeX), float(kH - kProbeY));
        holder->addChild(d);
        TextLabel* text = TextLabel::create("Ab", "", 12);
        text->setColor(Rgb(kInk.r, kInk.g, kInk.b));
        // Hung by its top left corner at (24, 40), so the text falls in the corner that the pixel
        // counts look at and stays clear of the probe.
        text->setAnchorPoint(Point(0, 1));
        text->setPosition(24, float(kH));
        holder->addChild(text);
        return holder;
    }
    static Image draw(Node* n) {
        Node* root = Node::create();
        root->addChild(n);
        Image img = drawNode(root, kW, kH, kClear);
        // Taken off its temporary root again, because the same tree is drawn many times and then
        // moved under a node in the scene.
        n->removeFromParent();
        return img;
    }
    // Pixels of the text label's corner (x >= 24, top 14 rows) that differ between two pictures.
    static int textPixelsChanged(const Image& a, const Image& b) {
        // Compared exactly, without the tolerance of near(): where an effect must not touch the
        // text, even a difference of one counts.
        int n = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 24; x < kW; ++x)
                if (!(a.colorAt(x, y) == b.colorAt(x, y))) ++n;
        return n;
    }
    static int inkPixels(const Image& img) {
        int n = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 24; x < kW; ++x)
                if (!(img.colorAt(x, y) == kClear)) ++n;
        return n;
    }
    static void saveStrip(const std::string& kind, const std::vector<Image>& pictures) {
        // Two spare columns follow each picture, so neighbours do not run together.
        Image strip(int(pictures.size()) * (kW + 2), kH);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) strip.setColor(int(i) * (kW + 2) + x, y, pictures[i].colorAt(x, y));
        std::filesystem::create_directories("/tmp/lune-render");
        strip.savePng("/tmp/lune-render/drawables_" + kind + ".png");
    }
};

TEST_F(EffUtilDrawablesTest, EveryEffectReachesEveryDrawableAndGreyNeverReachesText) {
    writeBlockFont();
    loadArmature();
    for (const char* kind : {"sprite", "nineslice", "bitmaplabel", "charmap", "progresstimer", "armature"}) {
        SCOPED_TRACE(kind);
        Node* t = tree(kind);
        ASSERT_NE(t, nullptr);
        const Image plain = draw(t);
        const Rgba p = plain.colorAt(kProbeX, kProbeY);
        // The expected colours are worked out from this pixel, so nothing after it would mean much
        // if the drawable missed the probe.
        ASSERT_EQ(p, kInk) << "the drawable covers the probe";
        // An invisible label would let the grey check pass for nothing, since no text pixel could
        // change.
        ASSERT_GT(inkPixels(plain), 10) << "the text label shows";
        std::vector<Image> pictures{plain};
        for (const Effect& e : effects()) {
            SCOPED_TRACE(e.name);
            e.apply(t, true);
            const Image on = draw(t);
            pictures.push_back(on);
            const Rgba got = on.colorAt(kProbeX, kProbeY);
            EXPECT_TRUE(near(got, e.expected(p))) << str(got) << " instead of " << str(e.expected(p));
            if (e.reachesText) EXPECT_GT(textPixelsChanged(plain, on), 10) << "the text label takes it too";
            else EXPECT_EQ(textPixelsChanged(plain, on), 0) << "text labels are never grey";
            // Turned off before the next effect, so each one is judged from the plain state and
            // not on top of the one before.
            e.apply(t, false);
            const Image off = draw(t);
            EXPECT_EQ(off.colorAt(kProbeX, kProbeY), p) << "off gives the standard program back";
            EXPECT_EQ(textPixelsChanged(plain, off), 0);
        }

        // A flash of one blink: tinted in its first half, plain at the end.
        Node* running = Node::create();
        // The tree has to be in the scene for its actions to run; the drawings before this needed
        // no running node.
        scene->addChild(running);
        running->addChild(t);
        t->runAction(EffFlash::create(1.0f, 1, Rgb(255, 0, 0)));
        stepFrames(3);
        const Image flashed = drawNode(running, kW, kH, kClear);
        pictures.push_back(flashed);
        // Three steps are 0.1 s, well inside the tinted half second. The flash in red gives the
        // same colour as the red tint, so that entry serves as the expected value.
        EXPECT_TRUE(near(flashed.colorAt(kProbeX, kProbeY), effects()[3].expected(p)))
            << str(flashed.colorAt(kProbeX, kProbeY));
        EXPECT_GT(textPixelsChanged(plain, flashed), 10);
        // Brings the time to about 1.43 s, past the one second of the flash.
        stepFrames(40);
        const Image after = drawNode(running, kW, kH, kClear);
        EXPECT_EQ(after.colorAt(kProbeX, kProbeY), p) << "the flash ends plain";
        EXPECT_EQ(textPixelsChanged(plain, after), 0);
        running->removeFromParent();
        saveStrip(kind, pictures);
    }
}

// A progress timer draws with its own effect; without one it keeps drawing its sprite's program.
TEST_F(EffUtilDrawablesTest, ProgressTimerPrefersItsOwnProgramOverItsSprites) {
    Sprite* inner = Sprite::createWithSpriteFrameName("ink.png");
    ProgressTimer* timer = ProgressTimer::create(inner);
    ASSERT_NE(timer, nullptr);
    timer->setType(ProgressTimer::Type::Bar);
    timer->setPercentage(100);
    timer->setPosition(float(kProbeX), float(kH - kProbeY));
    // The timer has no effect of its own yet, so the grey of its inner sprite is what gets drawn.
    EffUtil::garyViewOne(inner, true);
    const Rgba grey = effects()[0].expected(kInk);
    EXPECT_TRUE(near(draw(timer).colorAt(kProbeX, kProbeY), grey));
    // Now both have one. Red over the plain ink is expected, not over the grey, so the two do not
    // add up.
    EffUtil::setColorMatrixColorViewOne(timer, Rgb(255, 0, 0), true);
    EXPECT_TRUE(near(draw(timer).colorAt(kProbeX, kProbeY), effects()[3].expected(kInk)));
    EffUtil::setColorMatrixColorViewOne(timer, Rgb(255, 0, 0), false);
    // Turning the effect off gives the timer a standard program of its own and does not clear it,
    // so the sprite's grey, which is still set, does not come back.
    EXPECT_EQ(draw(timer).colorAt(kProbeX, kProbeY), kInk) << "the timer's standard program wins";
}

}  // namespace
}  // namespace lune::test
