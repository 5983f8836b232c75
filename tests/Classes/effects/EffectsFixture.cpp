#include "tests/Classes/effects/EffectsFixture.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/app/LayerManage.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/loop/Loop.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Stage.h"

namespace lune::test {

// Gives test failures a readable form: label, frame and total, then the loop's frame count after
// the @ sign.
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "(" << r.label << ", " << r.frame << ", " << r.total << " @" << r.step << ")";
}

// The recorder belongs to the autorelease pool, so whoever needs it beyond the next drain must
// retain it.
ActionRecorder* ActionRecorder::create() { return autoreleased(new ActionRecorder()); }

// Besides the list entry, each report adds a token to the journal shared with onComplete(). The
// lists alone cannot show how the two kinds of report interleave; a journal such as "f0 f1 c1"
// can.
void ActionRecorder::onFrame(const std::string& label, int frame, int total) {
    frames.push_back({label, frame, total, Loop::instance().frameCount()});
    journal += (journal.empty() ? "f" : " f") + std::to_string(frame);
}

void ActionRecorder::onComplete(const std::string& label, int frame, int total) {
    completes.push_back({label, frame, total, Loop::instance().frameCount()});
    journal += (journal.empty() ? "c" : " c") + std::to_string(frame);
}

// Leaves out the step, so a test can compare the sequence of reports without fixing the loop frame
// in which each one arrived.
std::vector<std::tuple<std::string, int, int>> ActionRecorder::frameTriples() const {
    std::vector<std::tuple<std::string, int, int>> out;
    for (const Report& r : frames) out.emplace_back(r.label, r.frame, r.total);
    return out;
}

std::vector<std::tuple<std::string, int, int>> ActionRecorder::completeTriples() const {
    std::vector<std::tuple<std::string, int, int>> out;
    for (const Report& r : completes) out.emplace_back(r.label, r.frame, r.total);
    return out;
}

namespace {
// Runs before and after each test, so state left in the singletons does not reach the next one.
// The scene goes before the caches it draws from, and the pool is drained last to take along what
// the earlier resets left in it.
void resetEngine() {
    Stage::instance().reset();
    TouchDispatcher::instance().reset();
    KeyDispatcher::instance().reset();
    Loop::instance().reset();
    SpriteFrameCache::instance().removeAllSpriteFrames();
    TextureCache::instance().removeAllTextures();
    ArmatureDataManager::instance().reset();
    ProgramCache::instance().reset();
    EffUtil::resetForTests();
    EffBase::setEffSheetLookup(nullptr);
    AutoreleasePool::current().drain();
}
}  // namespace

void EffectsFixture::SetUp() {
    ScriptHostFixture::SetUp();
    resetEngine();
    // The getters answer an empty string for an unknown role, key or colour. Tests fill the tables
    // through setRoleRecord() and setEffColor(), and respondEvent() appends names for
    // respondedEvents() to read.
    run(R"(
        RoleRes = {}
        function RoleResouseModel_getRoleResInfoByKey(role, key)
            local r = RoleRes[role]
            if r and r[key] then return r[key] end
            return ""
        end
        EffColors = {}
        function ColorConfigModel_getEffColor(name) return EffColors[name] or "" end
        Responded = {}
        function respondEvent(name) Responded[#Responded + 1] = name end
    )");
    Loop::instance().setFrameInterval(kFrame);
    Stage::instance().viewport().setFrameSize(Size(640, 960));
    // Design and frame size are equal, so the scale is 1 and one design unit is one pixel.
    Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    scene = Scene::create();
    Stage::instance().runScene(scene);
}

void EffectsFixture::TearDown() {
    EffBase::setRememberScriptAnswers(false);
    if (LayerManage* layers = LayerManage::getInstance(false)) layers->deleteMe();
    resetEngine();
    ScriptHostFixture::TearDown();
}

// Writes base.png and base.plist; base is a path under the resource directory without an
// extension. The frames all have the same size and stand in one row, so with w = 20 frame 2
// occupies {{40,0},{20,h}}.
void EffectsFixture::writeSheet(const std::string& base, const std::vector<SheetFrame>& frames, int w, int h) {
    Image img(w * int(frames.size()), h);
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rgba c = frames[i].color;
        // The one-pixel border has half the brightness, so a frame cut out at the wrong place
        // shows in the picture.
        const Rgba edge(uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), c.a);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                img.setColor(int(i) * w + x, y, border ? edge : c);
            }
        plist << "<key>" << frames[i].name << "</key><dict><key>frame</key><string>{{" << i * w << ",0},{" << w << ","
              << h << "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              << "<key>sourceSize</key><string>{" << w << "," << h << "}</string></dict>\n";
    }
    // Without a slash, find_last_of() returns npos, and adding 1 wraps to 0, so the whole base is
    // taken as the name.
    const std::string name = base.substr(base.find_last_of('/') + 1);
    plist << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>"
          << name << ".png</string></dict></dict></plist>\n";
    const std::string path = resources_ + base;
    FileUtils::instance().createDirectory(path.substr(0, path.find_last_of('/')));
    // A failed save ends the function here, before the plist is written.
    ASSERT_TRUE(img.savePng(path + ".png")) << path;
    writeFile(path + ".plist", plist.str());
}

std::vector<SheetFrame> EffectsFixture::swfSequence(const std::string& seq, int count) {
    std::vector<SheetFrame> out;
    for (int i = 0; i < count; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "/%04d", i);
        // Colours follow from the index alone: frame 0 is (40, 200, 90), frame 1 is (90, 170,
        // 110). Red repeats every 5 frames, green every 6 and blue every 8, so a whole colour
        // returns only after 120. No component exceeds 240, so the casts lose nothing.
        out.push_back({seq + buf, Rgba(uint8_t(40 + 50 * (i % 5)), uint8_t(200 - 30 * (i % 6)), uint8_t(90 + 20 * i % 160), 255)});
    }
    return out;
}

void EffectsFixture::setRoleRecord(const std::string& role, const std::string& key, const std::string& value) {
    // The table of a role is created only when missing, so keys set earlier survive. The arguments
    // are placed inside single-quoted Lua strings and must not contain quotes or backslashes.
    run("RoleRes['" + role + "'] = RoleRes['" + role + "'] or {}; RoleRes['" + role + "']['" + key + "'] = '" + value +
        "'");
}

void EffectsFixture::setEffColor(const std::string& name, const std::string& matrix) {
    run("EffColors['" + name + "'] = '" + matrix + "'");
}

std::string EffectsFixture::respondedEvents() {
    // The list is never emptied here, so the result covers all events since SetUp(), in order and
    // separated by spaces.
    run("RespondedText = table.concat(Responded, ' ')");
    return globalString("RespondedText");
}

void EffectsFixture::stepFrames(int n) {
    for (int i = 0; i < n; ++i) Loop::instance().step(kFrame);
}

uint64_t EffectsFixture::frameNumber() const { return Loop::instance().frameCount(); }

Image drawNode(Node* root, int w, int h, Rgba clear) {
    Renderer r(w, h);
    r.clear(clear);
    // Flips the y axis, since nodes count upwards from the bottom and image rows downwards from
    // the top: with h = 24, a point at y = 20 lands on row 4.
    root->visit(&r, Affine{1, 0, 0, -1, 0, float(h)});
    return r.target();
}

::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual) {
    std::filesystem::create_directories("/tmp/lune-render");
    // The actual picture is saved on every call, even when the comparison passes, so it can be
    // viewed beside the golden one.
    actual.savePng("/tmp/lune-render/" + name + ".png");
    const std::string path = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const char* update = std::getenv("TAMBERLUNE_UPDATE_GOLDEN");
    // Only the exact value 1 switches to updating. The golden file is then overwritten and the
    // check succeeds without comparing.
    if (update && std::string(update) == "1") {
        if (!actual.savePng(path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    Image golden;
    std::string err;
    if (!golden.loadPngFile(path, &err))
        return ::testing::AssertionFailure() << "no golden picture " << path << " (" << err
                                             << "); run with TAMBERLUNE_UPDATE_GOLDEN=1 to make it";
    // The sizes must agree before the loops, which read both images at the golden picture's
    // coordinates.
    if (golden.width() != actual.width() || golden.height() != actual.height())
        return ::testing::AssertionFailure() << "size differs from " << path;
    for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x) {
            const Rgba g = golden.colorAt(x, y), a = actual.colorAt(x, y);
            // The largest difference among the four channels decides, so one channel that is off
            // cannot be averaged away by the others.
            const int d = std::max({std::abs(g.r - a.r), std::abs(g.g - a.g), std::abs(g.b - a.b), std::abs(g.a - a.a)});
            // Shaded pixels are computed, not edge-sampled: every one must match within rounding.
            if (d > 2)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") golden (" << int(g.r) << "," << int(g.g) << "," << int(g.b)
                       << "," << int(g.a) << ") actual (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                       << int(a.a) << "); see /tmp/lune-render/" << name << ".png";
        }
    return ::testing::AssertionSuccess();
}

}  // namespace lune::test
