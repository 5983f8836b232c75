#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "proj.linux/DesktopOptions.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/support/TempDir.h"

namespace {

// What one call to the parser gave; error is meant to be read when ok is false.
struct Parsed {
    bool ok;
    DesktopOptions options;
    std::string error;
};

// Runs the parser on args as if they came from the command line. The first entry stands for the
// program name, so real arguments start at index 1.
Parsed parseList(const std::vector<std::string>& args) {
    std::vector<std::string> owned{"tamberlune"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings in owned, so that vector must be complete before this loop and
    // outlive the parser call. There is no null pointer at the end, so the parser has to go by the
    // count.
    for (std::string& a : owned) argv.push_back(a.data());
    Parsed p;
    p.ok = parseDesktopOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

Parsed parse(std::initializer_list<std::string> args) { return parseList(std::vector<std::string>(args)); }

TEST(DesktopOptionsTest, ValuesComeAfterTheOptionOrAfterAnEqualsSign) {
    // --resources is refused unless the directory exists, so a real temporary one is needed.
    lune::test::TempDir dir;
    // Both spellings must give the same options. The separate "-4" also shows that a value
    // starting with a dash is taken as the seed and not as another option.
    for (const Parsed& p : {parse({"--frames", "12", "--seed", "-4", "--size", "320x480", "--resources", dir.path(),
                                   "--screenshot", "a.png", "--screenshot-frame", "12", "--script", "s.lua"}),
                            parse({"--frames=12", "--seed=-4", "--size=320x480", "--resources=" + dir.path(),
                                   "--screenshot=a.png", "--screenshot-frame=12", "--script=s.lua"})}) {
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.frames, 12);
        // This flag tells a given --frames from the default count, which the value alone cannot
        // do.
        EXPECT_TRUE(p.options.framesGiven);
        EXPECT_EQ(p.options.seed, -4);
        EXPECT_EQ(p.options.frameSize, lune::Size(320, 480));
        EXPECT_EQ(p.options.resources, dir.path());
        EXPECT_EQ(p.options.screenshot, "a.png");
        EXPECT_EQ(p.options.screenshotFrame, 12);
        EXPECT_EQ(p.options.script, "s.lua");
    }
    // An equals sign after the first belongs to the value.
    const Parsed eq = parse({"--script=a=b.lua"});
    ASSERT_TRUE(eq.ok);
    EXPECT_EQ(eq.options.script, "a=b.lua");
}

TEST(DesktopOptionsTest, DefaultsAndFlags) {
    const Parsed none = parse({});
    ASSERT_TRUE(none.ok);
    // Without arguments the count is 300, but framesGiven stays false so that later code can treat
    // it as a default and not as a limit that was asked for.
    EXPECT_EQ(none.options.frames, 300);
    EXPECT_FALSE(none.options.framesGiven);
    EXPECT_EQ(none.options.view, lune::ViewKind::Auto);
    EXPECT_FALSE(none.options.help);
    const Parsed flags = parse({"--headless", "--dev-log", "-h"});
    ASSERT_TRUE(flags.ok);
    EXPECT_EQ(flags.options.view, lune::ViewKind::Headless);
    EXPECT_TRUE(flags.options.devLog);
    EXPECT_TRUE(flags.options.help);
    EXPECT_EQ(parse({"--window"}).options.view, lune::ViewKind::Window);
    // Without --frames the screenshot frame is not bounded here: a window runs until it is closed.
    EXPECT_TRUE(parse({"--screenshot", "a.png", "--screenshot-frame", "900"}).ok);
    // The limit is inclusive: frame 10 of 10 is accepted here, while frame 11 of 10 is among the
    // refusals below.
    EXPECT_TRUE(parse({"--frames", "10", "--screenshot", "a.png", "--screenshot-frame", "10"}).ok);
}

TEST(DesktopOptionsTest, RefusalsGiveOneLineReasons) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A missing value and an empty one are different mistakes: "--frames" needs a value, while
    // "--frames=" is refused as not being a number. Checks between options do not depend on their
    // order: --screenshot-frame 5 is refused even though --frames=4 comes after it. An unknown
    // option is quoted as typed, with its value.
    const std::vector<Case> cases = {
        {{"--frames", "lots"}, "--frames takes a whole number of frames, not 'lots'"},
        {{"--frames=-1"}, "--frames takes a whole number of frames, not '-1'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames="}, "--frames takes a whole number of frames, not ''"},
        {{"--seed", "1.5"}, "--seed takes an integer, not '1.5'"},
        {{"--size", "640"}, "--size takes WIDTHxHEIGHT in pixels, such as 720x1280, not '640'"},
        {{"--resources", "/nonexistent/tamberlune-res"}, "--resources: no directory '/nonexistent/tamberlune-res'"},
        {{"--resources=/nonexistent/tamberlune-res"}, "--resources: no directory '/nonexistent/tamberlune-res'"},
        {{"--window", "--headless"}, "--window and --headless cannot be used together"},
        {{"--headless", "--frames", "3", "--window"}, "--window and --headless cannot be used together"},
        {{"--frames", "10", "--screenshot", "a.png", "--screenshot-frame", "11"},
         "--screenshot-frame 11 is beyond --frames 10"},
        {{"--screenshot-frame", "5", "--screenshot", "a.png", "--frames=4"}, "--screenshot-frame 5 is beyond --frames 4"},
        {{"--screenshot-frame", "0", "--screenshot", "a.png"}, "--screenshot-frame takes a frame number from 1, not '0'"},
        {{"--screenshot-frame", "5"}, "--screenshot-frame needs --screenshot"},
        {{"--screenshot="}, "--screenshot needs a file name"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fast"}, "unknown option --fast"},
        {{"--fast=1"}, "unknown option --fast=1"},
        {{"frames"}, "unknown option frames"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> owned{"tamberlune"};
        owned.insert(owned.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : owned) argv.push_back(a.data());
        DesktopOptions o;
        std::string error;
        EXPECT_FALSE(parseDesktopOptions(static_cast<int>(argv.size()), argv.data(), o, error)) << c.error;
        EXPECT_EQ(error, c.error);
        // The reason must fit on one line, so no message may contain a line break.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(DesktopOptionsTest, HelpListsEveryOptionAndTellsHowFramesRunInAWindow) {
    const std::string usage = desktopUsage();
    for (const char* name : {"--frames N", "--seed N", "--script FILE", "--writable DIR", "--resources DIR", "--size WxH",
                             "--window", "--headless", "--screenshot FILE", "--screenshot-frame N", "--dev-log",
                             "--help, -h", "--option=VALUE"}) {
        // The usage text is searched for each option together with its argument name, so an option
        // that is renamed or left out of the help fails here by name.
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
    EXPECT_NE(usage.find("a window runs until it is closed unless N is given"), std::string::npos);
    // --frames also limits a window when given, so the help must not describe it as a headless
    // setting.
    EXPECT_EQ(usage.find("frames to run headless"), std::string::npos);
}

}  // namespace

TEST(DesktopOptionsTest, BattleOptionsAndTheirRefusals) {
    lune::test::TempDir dir;
    const Parsed p = parse({"--battle", "1001", "--auto", "--seed", "5", "--speed", "3", "--log", "b.jsonl",
                            "--screenshot-every", "30", dir.path(), "--squad", "squad.json"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.battle, "1001");
    EXPECT_TRUE(p.options.autoPlay);
    EXPECT_EQ(p.options.speed, 3);
    EXPECT_EQ(p.options.battleLog, "b.jsonl");
    EXPECT_EQ(p.options.battleSquad, "squad.json");
    EXPECT_EQ(p.options.screenshotEvery, 30);
    EXPECT_EQ(p.options.screenshotDir, dir.path());

    struct Refused {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Refused> refused = {
        {{"--battle", "1", "--speed", "0"}, "--speed takes a whole number from 1 to 16, not '0'"},
        {{"--battle", "1", "--speed", "fast"}, "--speed takes a whole number from 1 to 16, not 'fast'"},
        {{"--battle", "1", "--screenshot-every", "10"}, "--screenshot-every needs N DIR"},
        {{"--battle", "1", "--screenshot-every", "0", "."}, "--screenshot-every takes a whole number of frames, not '0'"},
        {{"--battle", "1", "--screenshot-every", "5", ""}, "--screenshot-every needs a directory"},
        {{"--battle", "1", "--profile", ""}, "--profile needs a file name"},
        {{"--battle", "1", "--time-limit", "-3"}, "--time-limit takes a whole number of seconds, not '-3'"},
        {{"--headless", "--time-limit", "30"}, "--time-limit needs --battle or --script"},
        {{"--auto"}, "--auto needs --battle"},
        {{"--log", "x.jsonl"}, "--log needs --battle"},
        {{"--squad", "squad.json"}, "--squad needs --battle"},
        {{"--battle", "1", "--squad="}, "--squad needs a file name"},
        {{"--battle="}, "--battle needs a level id"},
    };
    for (const Refused& r : refused) {
        const Parsed p = parseList(r.args);
        EXPECT_FALSE(p.ok) << r.error;
        EXPECT_EQ(p.error, r.error);
    }
    // A directory that does not exist yet is made when the battle starts.
    const Parsed later = parseList({"--battle", "1", "--screenshot-every", "5", "/nonexistent/shots"});
    ASSERT_TRUE(later.ok) << later.error;
    EXPECT_EQ(later.options.screenshotDir, "/nonexistent/shots");
}

// Which runs leave the player's save alone, and how long a run may take on the wall clock.
TEST(DesktopOptionsTest, SavesAndTimeLimitsFollowTheKindOfRun) {
    struct Case {
        std::vector<std::string> args;
        bool temporary;
        double limit;
    };
    const std::vector<Case> cases = {
        {{}, !lune::displayAvailable(), 0},
        {{"--window"}, false, 0},
        {{"--headless"}, true, 0},
        {{"--battle", "101010101"}, true, kDefaultTimeLimit},
        {{"--battle", "101010101", "--window"}, true, 0},
        {{"--battle", "101010101", "--window", "--time-limit", "60"}, true, 60},
        {{"--battle", "101010101", "--time-limit", "0"}, true, 0},
        {{"--battle", "101010101", "--writable", "/tmp/w"}, false, kDefaultTimeLimit},
        {{"--battle", "101010101", "--profile", "/tmp/p.json"}, false, kDefaultTimeLimit},
        {{"--headless", "--script", "x.lua"}, true, kDefaultTimeLimit},
        {{"--window", "--script", "x.lua", "--writable", "/tmp/w"}, false, 0},
    };
    for (const Case& c : cases) {
        const Parsed p = parseList(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(usesTemporaryWritable(p.options), c.temporary) << shown;
        EXPECT_EQ(effectiveTimeLimit(p.options), c.limit) << shown;
    }
    // Every exit status is in the help.
    const std::string usage = desktopUsage();
    for (const char* status : {"0 done", "1 an error", "2 a refused command line", "3 a battle that made",
                               "4 over the --time-limit"})
        EXPECT_NE(usage.find(status), std::string::npos) << status;
}

namespace {

TEST(DesktopOptionsTest, AScreenshotWithoutAFrameIsOfTheLastFrameDrawn) {
    lune::test::TempDir dir;
    // No --screenshot-frame is given here, which is the case the rest of the test follows through
    // a real run.
    const Parsed last = parse({"--headless", "--frames", "3", "--screenshot", dir.path() + "/last.png"});
    ASSERT_TRUE(last.ok) << last.error;
    const Parsed chosen = parse({"--headless", "--frames", "3", "--screenshot", "a.png", "--screenshot-frame", "2"});
    ASSERT_TRUE(chosen.ok) << chosen.error;
    // A chosen frame is passed on unchanged.
    EXPECT_EQ(screenshotRequestFrame(chosen.options), 2u);

    lune::HeadlessView view;
    ASSERT_TRUE(view.open(lune::Size(8, 8), "test"));
    lune::Scene* scene = lune::Scene::create();
    std::vector<std::size_t> waiting;  // screenshots still waiting as each frame runs
    // The callback runs within each frame and records how many screenshots are still pending,
    // which shows when the picture was written and not just that it was.
    scene->schedule([&](float) { waiting.push_back(view.pendingScreenshots()); }, "watch");
    lune::Stage::instance().runScene(scene);
    // The request is made before the run starts, so that it is already waiting in the first frame.
    view.requestScreenshot(last.options.screenshot, screenshotRequestFrame(last.options));
    EXPECT_EQ(view.run(last.options.frames), 3);
    // Not written after the first frame (often still the black of start-up), only when the run ends.
    EXPECT_EQ(waiting, (std::vector<std::size_t>{1, 1, 1}));
    // After the run the request is gone and the file exists, so the picture was written before
    // run() returned or as its last act.
    EXPECT_EQ(view.pendingScreenshots(), 0u);
    EXPECT_TRUE(lune::FileUtils::instance().isFileExist(dir.path() + "/last.png"));
    view.close();
    // The scene's callback refers to the local view and waiting, so the stage is reset while both
    // still exist, and later tests do not find this scene running.
    lune::Stage::instance().reset();
}

}  // namespace

namespace {

TEST(DesktopOptionsTest, GameServerOptions) {
    const Parsed none = parse({});
    EXPECT_TRUE(none.options.server.empty());
    EXPECT_TRUE(none.options.signSuffix.empty());
    EXPECT_FALSE(none.options.realtime);
    EXPECT_FALSE(none.options.offline);
    const Parsed p = parse({"--server", "http://127.0.0.1:9/startup.xml", "--sign-suffix=&sign=Elsewhere00", "--realtime"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.server, "http://127.0.0.1:9/startup.xml");
    EXPECT_EQ(p.options.signSuffix, "&sign=Elsewhere00");
    EXPECT_TRUE(p.options.realtime);
    EXPECT_TRUE(parse({"--server=https://example.org/s.xml"}).ok);
    EXPECT_TRUE(parse({"--offline"}).options.offline);
    struct Refused {
        std::vector<std::string> args;
        std::string error;
    };
    for (const Refused& r : std::vector<Refused>{
             {{"--server", "ftp://h/s.xml"}, "--server takes an http:// or https:// address, not 'ftp://h/s.xml'"},
             {{"--server", "/tmp/s.xml"}, "--server takes an http:// or https:// address, not '/tmp/s.xml'"},
             {{"--sign-suffix="}, "--sign-suffix needs a text"},
             {{"--offline", "--server", "http://h/s.xml"}, "--offline and --server cannot be used together"},
             {{"--offline=1"}, "--offline takes no value"},
         }) {
        const Parsed q = parseList(r.args);
        EXPECT_FALSE(q.ok);
        EXPECT_EQ(q.error, r.error);
    }
    const std::string help = desktopUsage();
    for (const char* name : {"--server URL", "--sign-suffix TEXT", "--realtime", "--offline"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace
