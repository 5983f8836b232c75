// The desktop window on a real X server: this test starts its own Xvfb (skipping only when Xvfb
// is not installed), opens the window, draws a known scene, captures the screen through the X
// server with xwd and compares it with the framebuffer and with the headless picture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/platform/View.h"
#include "engine/platform/WindowView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/XServer.h"
#include "tests/support/TempDir.h"
#include "tests/engine/render/RenderTestUtil.h"

namespace lune {
namespace {

using test::findProgram;
using test::XServer;


// Joins four bytes, highest first: 00 00 01 40 gives 320. Each char goes through uint8_t because a
// signed char of 0x80 or more would otherwise spread its sign over the higher bytes. The caller
// must make sure that at + 3 is inside the string.
uint32_t be32(const std::string& d, std::size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}

// Counts the zero bits below a channel mask: 0xff00 gives 8. The test for a zero mask ends the
// loop, which would otherwise never meet a set bit, and gives 0.
int shiftOf(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) { mask >>= 1; ++s; }
    return s;
}

// Reads a TrueColor ZPixmap XWD dump of 24 or 32 bits per pixel (what xwd writes for Xvfb).
bool readXwd(const std::string& path, Image& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header fields read below end at byte 79, so this check must come before them.
    if (d.size() < 100) { error = "short file"; return false; }
    const uint32_t headerSize = be32(d, 0), format = be32(d, 8), width = be32(d, 16), height = be32(d, 20);
    const uint32_t byteOrder = be32(d, 28), bpp = be32(d, 44), bytesPerLine = be32(d, 48);
    const uint32_t rmask = be32(d, 56), gmask = be32(d, 60), bmask = be32(d, 64), ncolors = be32(d, 76);
    if (format != 2 || (bpp != 32 && bpp != 24)) {
        error = "unexpected XWD format " + std::to_string(format) + "/" + std::to_string(bpp) + " of " + std::to_string(d.size()) + " bytes";
        return false;
    }
    // The pixels follow the header and a colour table of 12 bytes per entry, which can be present
    // even when the pixels don't index it.
    const std::size_t dataAt = headerSize + std::size_t(ncolors) * 12;
    // Rows are bytesPerLine apart, which may exceed width times the pixel size because of padding.
    // The product is widened first so that it cannot wrap in 32 bits and let a short file pass.
    if (d.size() < dataAt + std::size_t(bytesPerLine) * height) { error = "truncated XWD"; return false; }
    out.resize(int(width), int(height));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const int bytes = int(bpp / 8);
            const std::size_t at = dataAt + std::size_t(y) * bytesPerLine + std::size_t(x) * std::size_t(bytes);
            uint32_t v = 0;
            for (int k = 0; k < bytes; ++k) {
                const uint32_t b = uint8_t(d[at + std::size_t(k)]);
                // Byte order 0 puts the lowest byte first. With 32 bits per pixel, 5a 3c 1e 00
                // becomes 0x001e3c5a; masks 0xff0000, 0xff00 and 0xff then give 30, 60, 90, the
                // backdrop of knownScene.
                v |= byteOrder == 0 ? b << (8 * k) : b << (8 * (bytes - 1 - k));
            }
            // The cast keeps eight bits, so this suits channels of that width. Alpha is set to 255
            // because the capture supplies three channels and is compared with an opaque
            // framebuffer.
            out.setColor(int(x), int(y), Rgba(uint8_t((v & rmask) >> shiftOf(rmask)), uint8_t((v & gmask) >> shiftOf(gmask)),
                                               uint8_t((v & bmask) >> shiftOf(bmask)), 255));
        }
    return true;
}

// A scene with distinct colours everywhere it matters: a backdrop, a turned picture, a
// translucent square.
Scene* knownScene() {
    // Later children draw over earlier ones, so the backdrop goes in first. Each call builds a
    // fresh scene, which lets a test show the same picture again after Stage has been reset.
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(30, 60, 90, 255), Size(320, 240)));
    Sprite* s = Sprite::createWithTexture(test::quadrantTexture(80, 60));
    s->setPosition(110, 130);
    s->setRotation(20);
    scene->addChild(s);
    ColorLayer* glass = ColorLayer::create(Rgba(255, 255, 255, 128), Size(90, 70));
    glass->setPosition(200, 40);
    scene->addChild(glass);
    return scene;
}

// Gives each test its own X server and points DISPLAY at it before a window opens. Tests call
// openWindow, run frames, settle, then captureScreen; the order matters because the capture holds
// only what the server has already received.
class WindowXvfbTest : public test::SceneFixture {
protected:
    void SetUp() override {
        test::SceneFixture::SetUp();
#if defined(__SANITIZE_ADDRESS__)
        // SDL's X11 and D-Bus client libraries keep allocations the leak checker reports once SDL
        // unloads them; the window is tested in the plain build (./test.sh).
        GTEST_SKIP() << "window tests run in the build without sanitizers";
#endif
        std::string error;
        if (!server_.start(error)) {
            // A missing Xvfb is the one start error that skips; any other fails the test.
            if (error == "absent") GTEST_SKIP() << "Xvfb is not installed";
            FAIL() << "cannot start Xvfb: " << error;
        }
        const char* old = std::getenv("DISPLAY");
        hadDisplay_ = old != nullptr;
        if (old) oldDisplay_ = old;
        // Set before the view opens, because SDL picks its display from the environment. Programs
        // started through std::system inherit it too.
        setenv("DISPLAY", server_.display().c_str(), 1);
    }
    void TearDown() override {
        // The window closes while its server is still running and before the base fixture tears
        // down the scene state.
        view_.close();
        if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
        else unsetenv("DISPLAY");
        test::SceneFixture::TearDown();
    }
    // The design size stays 320 x 240 whatever the window size, so a 640 x 480 window shows it at
    // scale 2.
    bool openWindow(int w, int h) {
        if (!view_.open(Size(float(w), float(h)), "tamberlune test")) return false;
        Stage::instance().viewport().setDesignResolution(Size(320, 240), FitPolicy::ShowAll);
        return true;
    }
    // Captures the root window, so the image is the whole screen and callers must add
    // contentPosition to reach the window's pixels. Failures use ADD_FAILURE with a false result,
    // since the fatal macros cannot be used in a function that returns a value.
    bool captureScreen(Image& out) {
        const std::string xwd = findProgram("xwd");
        if (xwd.empty()) {
            ADD_FAILURE() << "xwd (x11-apps) is needed to capture the X screen";
            return false;
        }
        const std::string file = dir_.path() + "/screen.xwd";
        const std::string cmd = xwd + " -root -silent -display " + server_.display() + " -out " + file;
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "xwd failed";
            return false;
        }
        std::string error;
        if (!readXwd(file, out, error)) {
            ADD_FAILURE() << "cannot read the capture: " << error;
            return false;
        }
        return true;
    }
    // Lets the X server take the latest frame before capturing.
    void settle() {
        // Five rounds of 40 ms give the server about 200 ms. Presenting again in each round
        // repaints a window that was mapped or exposed late.
        for (int i = 0; i < 5; ++i) {
            view_.pumpEvents();
            view_.present();
            SDL_Delay(40);
        }
    }

    // Declared before view_, so that it is destroyed after it: members go in reverse order, and
    // the window needs its server to the end.
    XServer server_;
    WindowView view_;
    test::TempDir dir_;
    // Tells an unset DISPLAY from an empty one, which oldDisplay_ alone could not.
    bool hadDisplay_ = false;
    std::string oldDisplay_;
};

TEST_F(WindowXvfbTest, TheWindowShowsTheSamePictureAsTheHeadlessView) {
    ASSERT_TRUE(openWindow(320, 240));
    Stage::instance().runScene(knownScene());
    EXPECT_EQ(view_.run(3), 3);
    settle();
    Image screen;
    ASSERT_TRUE(captureScreen(screen));
    int wx = 0, wy = 0;
    ASSERT_TRUE(view_.contentPosition(wx, wy));
    // These bounds keep the copy below inside the captured image.
    ASSERT_LE(wx + 320, screen.width());
    ASSERT_LE(wy + 240, screen.height());
    Image shown(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) shown.set(x, y, screen.at(wx + x, wy + y));
    test::dumpPicture("xvfb_window", shown);
    // Known pixels: the backdrop, the picture's red quadrant near its centre, the glass square.
    EXPECT_EQ(shown.colorAt(5, 5), Rgba(30, 60, 90, 255));
    // The sprite's centre is at pixel (110, 240 - 130), so this point is 10 left of it and 10
    // above. That diagonal stays in the same quadrant after a turn of 20 degrees.
    EXPECT_EQ(shown.colorAt(100, 100), Rgba(255, 0, 0, 255));
    // Half-transparent white over the backdrop: red is 255 * 128/255 + 30 * 127/255, about 143,
    // and green and blue work out to 158 and 173. A difference of 1 allows for rounding.
    EXPECT_LE(test::colorDistance(shown.colorAt(240, 170), Rgba(143, 158, 173, 255)), 1);
    EXPECT_TRUE(shown == *view_.framebuffer());
    // Closed before the headless view opens, since the current view and the Stage renderer are
    // single slots. TearDown closes it again, so close must accept a view that is already closed.
    view_.close();

    // The same scene, headless.
    Stage::instance().reset();
    HeadlessView headless;
    ASSERT_TRUE(headless.open(Size(320, 240), "headless"));
    Stage::instance().viewport().setDesignResolution(Size(320, 240), FitPolicy::ShowAll);
    Stage::instance().runScene(knownScene());
    // One frame is enough against three in the window because nothing in the scene moves.
    EXPECT_EQ(headless.run(1), 1);
    EXPECT_TRUE(shown == *headless.framebuffer());
}

TEST_F(WindowXvfbTest, MouseIsTheTouchEscapeIsBackClosingEnds) {
    ASSERT_TRUE(openWindow(640, 480));  // design 320 x 240 shown at twice the size
    Scene* scene = Scene::create();
    Stage::instance().runScene(scene);
    // The callbacks below hold references to seen and backs, so no event may reach them after this
    // test returns.
    std::vector<std::string> seen;
    TouchListener* l = TouchListener::create();
    l->onBegan = [&](Touch* t) {
        seen.push_back("began " + std::to_string(int(t->location().x)) + "," + std::to_string(int(t->location().y)));
        return true;
    };
    l->onMoved = [&](Touch* t) { seen.push_back("moved " + std::to_string(int(t->location().x))); };
    l->onEnded = [&](Touch* t) { seen.push_back("ended " + std::to_string(int(t->location().y))); };
    TouchDispatcher::instance().addListener(l, scene);
    int backs = 0;
    KeyDispatcher::instance().addBackListener([&] { ++backs; }, scene);
    EXPECT_EQ(view_.run(1), 1);

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 80;  // pixel rows run down: design y = 240 - 80 / 2
    view_.handleEvent(e);
    // SDL_Event is a union, so it is cleared between kinds to keep button fields from being read
    // as motion fields.
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 300;
    e.motion.y = 80;
    view_.handleEvent(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 300;
    e.button.y = 400;
    view_.handleEvent(e);
    // Halving the window coordinates and flipping y gives 100 / 2 = 50 and 240 - 80 / 2 = 200 for
    // the press, 300 / 2 = 150 for the move and 240 - 400 / 2 = 40 for the release.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 50,200", "moved 150", "ended 40"}));
    EXPECT_FALSE(view_.isTouching());

    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    // SDL copies the event into its queue, so e can be reused at once.
    SDL_PushEvent(&e);  // through the real queue this time
    EXPECT_TRUE(view_.pumpEvents());
    EXPECT_EQ(backs, 1);

    e = SDL_Event{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // Quitting shows in two ways: pumpEvents returns false, and the loop is marked as ending,
    // which makes the later run return 0 frames.
    EXPECT_FALSE(view_.pumpEvents());
    EXPECT_TRUE(Loop::instance().isEnding());
    EXPECT_EQ(view_.run(5), 0);
}

TEST_F(WindowXvfbTest, AResizedWindowKeepsTheDesignPolicy) {
    ASSERT_TRUE(openWindow(320, 240));
    Stage::instance().runScene(knownScene());
    SDL_SetWindowSize(view_.window(), 640, 360);
    // The resize reaches the program as an event some time later, so this polls for up to 20 * 20
    // = 400 ms.
    for (int i = 0; i < 20 && view_.renderer()->width() != 640; ++i) {
        SDL_Delay(20);
        view_.pumpEvents();
    }
    if (view_.renderer()->width() != 640) view_.resizeFrame(640, 360);  // servers without resize events
    EXPECT_EQ(view_.renderer()->width(), 640);
    EXPECT_EQ(view_.renderer()->height(), 360);
    const Viewport& vp = Stage::instance().viewport();
    EXPECT_EQ(vp.frameSize(), Size(640, 360));
    EXPECT_FLOAT_EQ(vp.scaleX(), 1.5f);  // show all: limited by the height
    EXPECT_FLOAT_EQ(vp.scaleY(), 1.5f);
    // The scale is the smaller of 640 / 320 = 2 and 360 / 240 = 1.5. The picture is then 320 * 1.5
    // = 480 wide, leaving (640 - 480) / 2 = 80 on each side.
    EXPECT_EQ(vp.viewportRect(), Rect(80, 0, 480, 360));
    // The framebuffer must be drawn again at the new size before its pixels are read.
    EXPECT_EQ(view_.run(1), 1);
    // Borders left and right stay clear; the backdrop fills the design area.
    EXPECT_EQ(view_.framebuffer()->colorAt(40, 180), Rgba(0, 0, 0, 255));
    // Ten pixels inside the left edge of the picture at x = 80.
    EXPECT_EQ(view_.framebuffer()->colorAt(90, 10), Rgba(30, 60, 90, 255));
    settle();
    Image screen;
    ASSERT_TRUE(captureScreen(screen));
    int wx = 0, wy = 0;
    view_.contentPosition(wx, wy);
    EXPECT_EQ(screen.colorAt(wx + 90, wy + 10), Rgba(30, 60, 90, 255));
    EXPECT_EQ(screen.colorAt(wx + 40, wy + 180), Rgba(0, 0, 0, 255));
}

// The desktop program beside this test binary (build/<dir>/tamberlune).
std::string programPath() {
    char buf[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string self(buf, std::size_t(n));
    const auto slash = self.find_last_of('/');
    const std::string dir = self.substr(0, slash);
    // Cuts a second path component: /r/build/plain/tests/run becomes /r/build/plain/tests, then
    // /r/build/plain, where the program is expected.
    const auto up = dir.find_last_of('/');
    return dir.substr(0, up) + "/tamberlune";
}

TEST_F(WindowXvfbTest, TheProgramDrawsTheSameFramesInAWindowAndHeadless) {
    const std::string program = programPath();
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << "no program at " << program;
    // Both runs share the seed, size and frame count, so their pictures can be compared exactly.
    // Twelve frames leave room for the shot at frame 10.
    const std::string common = " --frames 12 --seed 7 --size 320x480 --writable " + dir_.path() + "/writable";
    const std::string shotW = dir_.path() + "/window.png", shotH = dir_.path() + "/headless.png";
    ASSERT_EQ(std::system((program + " --window" + common + " --screenshot " + shotW + " --screenshot-frame 10 >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system((program + " --headless" + common + " --screenshot " + shotH + " --screenshot-frame 10 >/dev/null").c_str()), 0);
    Image w, h;
    ASSERT_TRUE(w.loadPngFile(shotW));
    ASSERT_TRUE(h.loadPngFile(shotH));
    EXPECT_EQ(w.width(), 320);
    EXPECT_EQ(w.height(), 480);
    EXPECT_TRUE(w == h);
    // Without a display a demanded window is an error, not a silent headless run.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY " + program + " --window" + common + " >/dev/null 2>&1";
    // env removes the variables for the child alone, so the fixture's DISPLAY stays set for
    // TearDown.
    EXPECT_NE(std::system(noDisplay.c_str()), 0);
}

}  // namespace
}  // namespace lune
