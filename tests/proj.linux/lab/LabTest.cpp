// The battle lab: its lines replay with the game's own --battle, broken workers are reported and
// the run goes on, and the report reads as numbers and plots.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "proj.linux/lab/LabBattle.h"
#include "proj.linux/lab/LabMain.h"
#include "proj.linux/lab/LabPool.h"
#include "proj.linux/lab/LabReport.h"
#include "tests/support/TempDir.h"

namespace {

using lune::test::TempDir;
using lune::test::readFileText;

// Standard output of a command run without a shell.
std::string run(const std::vector<std::string>& args, int* status = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::vector<lab::BattleResult> readLines(const std::string& path) {
    std::vector<lab::BattleResult> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        lab::BattleResult r;
        EXPECT_TRUE(lab::fromJsonLine(line, r)) << line;
        out.push_back(r);
    }
    return out;
}

// The summary line `tamberlune --battle` prints for a battle.
std::string summaryOf(const lab::BattleResult& r) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "tamberlune: battle %s %s: rounds %d, waves %d, damage dealt %lld, taken %lld, score %d, stars %d, game time %.1f s",
                  r.level.c_str(), r.result.c_str(), r.rounds, r.waves, r.dealt, r.taken, r.score, r.stars, r.gameSeconds);
    return text;
}

std::string lastLine(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Width and height from a PNG's header; 0 when the bytes are not a PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
    static const char kSig[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, 8, kSig, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto be = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

}  // namespace

TEST(LabProgram, LinesReplayWithTheGamesOwnBattle) {
    TempDir out;
    int status = -1;
    const std::string said = run({TAMBERLUNE_LAB_PROGRAM, "--levels", "101010101,101010102", "--seeds", "1-3", "--jobs", "2",
                                  "--out", out.path(), "--no-progress"}, &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_NE(said.find("6 battles on 2 levels"), std::string::npos) << said;
    const std::vector<lab::BattleResult> lines = readLines(out.path() + "/battles.jsonl");
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const lab::BattleResult& r = lines[i];
        // In the order asked for, whatever worker played it.
        EXPECT_EQ(r.level, i < 3 ? "101010101" : "101010102");
        EXPECT_EQ(r.seed, static_cast<long>(i % 3 + 1));
        EXPECT_EQ(r.status, "ended");
        EXPECT_FALSE(r.squad.empty());
        long long dealt = 0;
        for (const auto& [id, h] : r.heroes) dealt += h.dealt;
        EXPECT_GT(dealt, 0) << "heroes dealt no damage in " << r.level << " seed " << r.seed;
        // A fresh process with its own writable directory plays the same battle.
        TempDir writable;
        const std::string game = run({TAMBERLUNE_PROGRAM, "--battle", r.level, "--auto", "--seed", std::to_string(r.seed),
                                      "--writable", writable.path()});
        EXPECT_EQ(lastLine(game), summaryOf(r));
    }
    // The lab leaves its results, its logs and the report, nothing of the workers' own.
    EXPECT_FALSE(std::filesystem::exists(out.path() + "/.work"));
    EXPECT_TRUE(std::filesystem::exists(out.path() + "/report.html"));
}

// The searching player draws other chains than automatic play (the same seeds play differently),
// never shorter ones in the first turn, and its lines replay with `--battle --player greedy`.
TEST(LabProgram, TheGreedyPlayersLinesReplayAndItsChainsAreItsOwn) {
    TempDir autoOut, greedyOut;
    const std::vector<std::string> common = {"--levels", "101010104,101010106", "--seeds", "1-3", "--jobs", "2", "--no-progress"};
    auto lab = [&](const std::string& out, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {TAMBERLUNE_LAB_PROGRAM, "--out", out};
        args.insert(args.end(), common.begin(), common.end());
        args.insert(args.end(), extra.begin(), extra.end());
        int status = -1;
        const std::string said = run(args, &status);
        EXPECT_EQ(status, 0) << said;
        return readLines(out + "/battles.jsonl");
    };
    const std::vector<lab::BattleResult> automatic = lab(autoOut.path(), {});
    const std::vector<lab::BattleResult> greedy = lab(greedyOut.path(), {"--player", "greedy"});
    ASSERT_EQ(automatic.size(), 6u);
    ASSERT_EQ(greedy.size(), 6u);
    int differ = 0;
    for (std::size_t i = 0; i < greedy.size(); ++i) {
        const lab::BattleResult& r = greedy[i];
        EXPECT_EQ(r.player, "greedy");
        EXPECT_EQ(automatic[i].player, "auto");
        differ += summaryOf(r) != summaryOf(automatic[i]);
        TempDir writable;
        const std::string game = run({TAMBERLUNE_PROGRAM, "--battle", r.level, "--auto", "--seed", std::to_string(r.seed),
                                      "--player", "greedy", "--writable", writable.path()});
        EXPECT_EQ(lastLine(game), summaryOf(r));
    }
    EXPECT_GE(differ, 4) << "the greedy player played like automatic play";
    // The same first board: the greedy chain is at least as long as automatic play's (later boards
    // differ, as the battles part).
    auto chains = [&](const char* player) {
        TempDir writable, dir;
        const std::string log = dir.path() + "/events.jsonl";
        run({TAMBERLUNE_PROGRAM, "--battle", "101010104", "--auto", "--seed", "2", "--player", player, "--writable", writable.path(),
             "--log", log});
        std::vector<int> lengths;
        std::istringstream in(readFileText(log));
        const std::string mark = "\"text\":\"chain ";
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find(mark);
            if (at != std::string::npos) lengths.push_back(std::atoi(line.c_str() + at + mark.size()));
        }
        return lengths;
    };
    const std::vector<int> a = chains("auto"), g = chains("greedy");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(g.empty());
    EXPECT_GE(g.front(), a.front());
}

TEST(LabProgram, ABrokenWorkerIsReportedWithItsSeedAndTheRunGoesOn) {
    // The "crash" worker ends its process on purpose without tearing anything down; under the leak
    // checker that exit would be reported as leaks (and turned into an abort) instead.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
    TempDir out;
    int status = -1;
    const std::string script = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/lab_faults.lua";
    run({TAMBERLUNE_LAB_PROGRAM, "--levels", "101010101,crash,hang", "--seeds", "1-2", "--jobs", "2", "--timeout", "3",
         "--script", script, "--out", out.path(), "--no-progress"}, &status);
    EXPECT_EQ(status, 1);  // some battles did not end
    const std::vector<lab::BattleResult> lines = readLines(out.path() + "/battles.jsonl");
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].result, "won") << lines[i].reason;
        EXPECT_EQ(lines[2 + i].result, "crashed");
        EXPECT_EQ(lines[2 + i].seed, i + 1);
        EXPECT_EQ(lines[2 + i].reason, "worker exited with status 3");
        EXPECT_EQ(lines[4 + i].result, "hung");
        EXPECT_EQ(lines[4 + i].seed, i + 1);
        EXPECT_EQ(lines[4 + i].reason, "no result within 3 s of wall-clock time");
    }
    const std::string page = readFileText(out.path() + "/report.html");
    EXPECT_NE(page.find("Battles that did not end"), std::string::npos);
}

// A battle that stops moving stays on the stage; the battles after it are played by a fresh worker,
// so they replay exactly.
TEST(LabProgram, BattlesAfterAStalledOneReplayExactly) {
    TempDir out;
    int status = -1;
    const std::string script = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/lab_faults.lua";
    run({TAMBERLUNE_LAB_PROGRAM, "--levels", "stall,101010102", "--seeds", "1-2", "--jobs", "1", "--script", script, "--out",
         out.path(), "--no-progress"}, &status);
    EXPECT_EQ(status, 1);
    const std::vector<lab::BattleResult> lines = readLines(out.path() + "/battles.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].status, "stalled");
        EXPECT_EQ(lines[i].reason, "battle stall made no progress for 600 s of game time");
        const lab::BattleResult& r = lines[2 + i];
        ASSERT_EQ(r.status, "ended") << r.reason;
        TempDir writable;
        EXPECT_EQ(lastLine(run({TAMBERLUNE_PROGRAM, "--battle", r.level, "--auto", "--seed", std::to_string(r.seed), "--writable",
                                writable.path()})),
                  summaryOf(r));
    }
}

TEST(LabProgram, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"--seeds", "1-3", "--out", "/tmp/x"}, "--levels is needed"},
        {{"--levels", "1"}, "--out is needed"},
        {{"--levels", "1", "--out", "/tmp/x", "--seeds", "3-1"}, "--seeds takes a range such as 1-100 or a list such as 1,5,9, not '3-1'"},
        {{"--levels", "1", "--out", "/tmp/x", "--jobs", "0"}, "--jobs takes a whole number from 1 to 256, not '0'"},
        {{"--levels", "1", "--out", "/tmp/x", "--fast"}, "unknown option --fast"},
        {{"--levels", "1", "--out", "/tmp/x", "--help=yes"}, "--help takes no value"},
        {{"--levels", "1", "--out", "/tmp/x", "--player", "hand"}, "--player is auto or greedy, not 'hand'"},
    };
    for (const Case& c : cases) {
        lab::LabOptions o;
        std::string error;
        EXPECT_FALSE(lab::parseLabOptions(c.args, o, error));
        EXPECT_EQ(error, c.said);
    }
}

TEST(LabSeeds, RangesAndLists) {
    struct Case {
        const char* text;
        std::vector<long> seeds;  // empty: refused
    };
    const Case cases[] = {
        {"1-4", {1, 2, 3, 4}},
        {"7", {7}},
        {"1-2,9,-3", {1, 2, 9, -3}},
        {"-5-(-4)", {}},
        {"5-5", {5}},
        {"4-2", {}},
        {"1,,2", {}},
        {"a-b", {}},
        {"", {}},
        {"3-", {}},
    };
    for (const Case& c : cases) {
        std::vector<long> seeds{42};
        EXPECT_EQ(lab::parseSeeds(c.text, seeds), !c.seeds.empty()) << c.text;
        if (!c.seeds.empty()) EXPECT_EQ(seeds, c.seeds) << c.text;
        else EXPECT_EQ(seeds, std::vector<long>{42}) << c.text;
    }
}

TEST(LabSquad, FilesAreListsOfHeroIds) {
    TempDir dir;
    struct Case {
        const char* text;
        std::vector<std::string> squad;  // empty: refused
    };
    const Case cases[] = {
        {R"(["yingxiong_20001", "yingxiong_20003"])", {"yingxiong_20001", "yingxiong_20003"}},
        {R"({"squad": ["yingxiong_20007"]})", {"yingxiong_20007"}},
        {R"([])", {}},
        {R"(["a","b","c","d","e","f","g","h","i"])", {}},
        {R"(["a", 3])", {}},
        {R"(not json)", {}},
        {R"({"heroes": ["a"]})", {}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/squad.json";
        std::ofstream(path) << c.text;
        std::vector<std::string> squad;
        std::string error;
        EXPECT_EQ(lab::readSquadFile(path, squad, error), !c.squad.empty()) << c.text;
        if (!c.squad.empty()) EXPECT_EQ(squad, c.squad);
        else EXPECT_FALSE(error.empty());
    }
    std::vector<std::string> squad;
    std::string error;
    EXPECT_FALSE(lab::readSquadFile(dir.path() + "/missing.json", squad, error));
    EXPECT_EQ(error, "cannot read the squad file '" + dir.path() + "/missing.json'");
}

TEST(LabSquad, FilesMayGiveTheHeroesLevels) {
    TempDir dir;
    struct Case {
        const char* text;
        bool ok;
        std::map<std::string, int> levels;
    };
    const Case cases[] = {
        {R"({"squad": ["yingxiong_20001"], "levels": {"yingxiong_20001": 4, "yingxiong_20003": 2}})", true,
         {{"yingxiong_20001", 4}, {"yingxiong_20003", 2}}},
        {R"({"squad": ["yingxiong_20001"]})", true, {}},
        {R"(["yingxiong_20001"])", true, {}},
        {R"({"squad": ["yingxiong_20001"], "levels": {"yingxiong_20001": 0}})", false, {}},
        {R"({"squad": ["yingxiong_20001"], "levels": {"yingxiong_20001": 2.5}})", false, {}},
        {R"({"squad": ["yingxiong_20001"], "levels": {"yingxiong_20001": "3"}})", false, {}},
        {R"({"squad": ["yingxiong_20001"], "levels": [3]})", false, {}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/squad.json";
        std::ofstream(path) << c.text;
        std::vector<std::string> squad;
        std::map<std::string, int> levels = {{"stale", 9}};
        std::string error;
        EXPECT_EQ(lab::readSquadFile(path, squad, levels, error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(levels, c.levels) << c.text;
        else EXPECT_FALSE(error.empty()) << c.text;
    }
    EXPECT_EQ(lab::levelsJson({}), "{}");
    EXPECT_EQ(lab::levelsJson({{"yingxiong_20001", 4}}), R"({"yingxiong_20001":4})");
}

// Levels reach the battle as the profile's own do: the levelled squad's lines differ from the
// level-1 squad's, and `tamberlune --battle --squad` replays them.
TEST(LabProgram, LevelledSquadsFightStrongerAndReplayWithTheirSquadFile) {
    TempDir dir;
    const std::string squadFile = dir.path() + "/squad.json";
    std::ofstream(squadFile) << R"({"squad": ["yingxiong_20001", "yingxiong_20003", "yingxiong_20006", "yingxiong_20010"],
        "levels": {"yingxiong_20001": 12, "yingxiong_20003": 12, "yingxiong_20006": 12, "yingxiong_20010": 12}})";
    const std::string plainFile = dir.path() + "/plain.json";
    std::ofstream(plainFile) << R"(["yingxiong_20001", "yingxiong_20003", "yingxiong_20006", "yingxiong_20010"])";
    std::vector<lab::BattleResult> results[2];
    for (int i = 0; i < 2; ++i) {
        const std::string out = dir.path() + "/out" + std::to_string(i);
        int status = -1;
        const std::string said = run({TAMBERLUNE_LAB_PROGRAM, "--levels", "101010106", "--seeds", "1-2", "--jobs", "2",
                                      "--squad", i == 0 ? plainFile : squadFile, "--out", out, "--no-progress"}, &status);
        ASSERT_EQ(status, 0) << said;
        results[i] = readLines(out + "/battles.jsonl");
        ASSERT_EQ(results[i].size(), 2u);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        const lab::BattleResult& plain = results[0][k];
        const lab::BattleResult& levelled = results[1][k];
        EXPECT_EQ(levelled.squad, plain.squad);
        // Twelve levels put 55 attack and about 300 health on each hero: the dragon's castle falls.
        EXPECT_EQ(levelled.result, "won") << "seed " << levelled.seed;
        EXPECT_NE(summaryOf(levelled), summaryOf(plain));
        for (const std::string& file : {squadFile, plainFile}) {
            const lab::BattleResult& r = file == squadFile ? levelled : plain;
            TempDir writable;
            const std::string game = run({TAMBERLUNE_PROGRAM, "--battle", r.level, "--auto", "--seed", std::to_string(r.seed),
                                          "--squad", file, "--writable", writable.path()});
            EXPECT_EQ(lastLine(game), summaryOf(r));
        }
    }
}

TEST(LabReport, WinRatesCarryTheirWilsonIntervals) {
    struct Case {
        int k, n;
        double low, high;
    };
    const Case cases[] = {{0, 10, 0.0, 0.2775}, {10, 10, 0.7225, 1.0}, {5, 10, 0.2366, 0.7634}, {3, 20, 0.0524, 0.3604}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        const lab::Interval i = lab::wilson95(c.k, c.n);
        EXPECT_NEAR(i.low, c.low, 1e-3) << c.k << "/" << c.n;
        EXPECT_NEAR(i.high, c.high, 1e-3) << c.k << "/" << c.n;
    }
}

TEST(LabReport, NumbersPerLevelHeroJobAndSkill) {
    auto battle = [](const char* level, const char* result, int rounds, long long dealtA, long long takenB) {
        lab::BattleResult r;
        r.level = level;
        r.result = result;
        r.status = "ended";
        r.rounds = rounds;
        r.heroes["a"] = {dealtA, 0, 1};
        r.heroes["b"] = {0, takenB, 0};
        r.skills["s1"] = 2;
        return r;
    };
    std::vector<lab::BattleResult> results = {battle("L1", "won", 4, 100, 10), battle("L1", "lost", 8, 300, 30),
                                              battle("L2", "won", 6, 200, 0)};
    lab::BattleResult crashed;
    crashed.level = "L2";
    crashed.result = crashed.status = "crashed";
    results.push_back(crashed);
    const std::map<std::string, lab::HeroInfo> table = {{"a", {"swordsman", 1}}, {"b", {"wose", 3}}};
    const lab::Report rep = lab::summarize(results, table);
    ASSERT_EQ(rep.levels.size(), 2u);
    EXPECT_EQ(rep.levels[0].level, "L1");
    EXPECT_EQ(rep.levels[0].battles, 2);
    EXPECT_EQ(rep.levels[0].wins, 1);
    EXPECT_DOUBLE_EQ(rep.levels[0].winRate, 0.5);
    EXPECT_DOUBLE_EQ(rep.levels[0].meanRounds, 6);
    EXPECT_EQ(rep.levels[0].minRounds, 4);
    EXPECT_EQ(rep.levels[0].maxRounds, 8);
    // The crashed battle counts apart, not as a loss.
    EXPECT_EQ(rep.levels[1].battles, 1);
    EXPECT_EQ(rep.levels[1].failures, 1);
    EXPECT_DOUBLE_EQ(rep.levels[1].winRate, 1.0);
    ASSERT_EQ(rep.heroes.size(), 2u);
    EXPECT_EQ(rep.heroes[0].id, "a");
    EXPECT_EQ(rep.heroes[0].role, "swordsman");
    EXPECT_DOUBLE_EQ(rep.heroes[0].dealt, 200);
    EXPECT_DOUBLE_EQ(rep.heroes[1].taken, 40.0 / 3);
    ASSERT_EQ(rep.jobs.size(), 2u);
    EXPECT_EQ(rep.jobs[0].job, 1);
    EXPECT_DOUBLE_EQ(rep.jobs[0].dealt, 200);
    EXPECT_EQ(rep.jobs[1].job, 3);
    ASSERT_EQ(rep.skills.size(), 1u);
    EXPECT_DOUBLE_EQ(rep.skills[0].second, 2);
}

TEST(LabReport, APageWithPlotsAndNothingToFetch) {
    lab::BattleResult r;
    r.level = "101010101";
    r.result = "won";
    r.status = "ended";
    r.rounds = 5;
    r.heroes["yingxiong_20001"] = {120, 30, 1};
    r.skills["skill_1201"] = 1;
    lab::BattleResult hostile = r;
    hostile.level = "<b onclick=\"x()\">L&2</b>";
    hostile.result = "lost";
    const std::vector<lab::BattleResult> results = {r, hostile};
    TempDir dir;
    std::string error;
    ASSERT_TRUE(lab::writeReport(lab::summarize(results, {}), results, dir.path(), error)) << error;
    const std::string page = readFileText(dir.path() + "/report.html");
    for (const char* png : {"winrate.png", "rounds.png", "damage_heroes.png", "damage_jobs.png", "skills.png"}) {
        EXPECT_NE(page.find(std::string("src=\"") + png + "\""), std::string::npos) << png;
        EXPECT_EQ(pngSize(readFileText(dir.path() + "/" + png)), std::make_pair(960, 560)) << png;
    }
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http://"), std::string::npos);
    EXPECT_EQ(page.find("https://"), std::string::npos);
    // A level's name stays text.
    EXPECT_NE(page.find("&lt;b onclick=&quot;x()&quot;&gt;L&amp;2&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b "), std::string::npos);
}

// The page as a person sees it: headless Chromium opens it and takes a picture.
TEST(LabReport, ChromiumShowsThePage) {
    std::string chromium;
    for (const char* name : {"chromium", "chromium-browser"}) {
        for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
            if (access((std::string(dir) + name).c_str(), X_OK) == 0) {
                chromium = std::string(dir) + name;
                break;
            }
        }
        if (!chromium.empty()) break;
    }
    if (chromium.empty()) GTEST_SKIP() << "no chromium on this machine; ./scripts/setup.sh installs it";
    TempDir out;
    int status = -1;
    run({TAMBERLUNE_LAB_PROGRAM, "--levels", "101010101,101010103", "--seeds", "1-2", "--jobs", "2", "--out", out.path(),
         "--no-progress"}, &status);
    ASSERT_EQ(status, 0);
    TempDir profile;
    const std::string shot = out.path() + "/page.png";
    std::vector<std::string> args = {chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                     "--user-data-dir=" + profile.path(), "--window-size=1000,1400",
                                     "--screenshot=" + shot, "file://" + out.path() + "/report.html"};
    // Chromium refuses to start as root with its sandbox on; users are not root.
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    run(args, &status);
    ASSERT_EQ(status, 0);
    const std::string bytes = readFileText(shot);
    EXPECT_EQ(pngSize(bytes), std::make_pair(1000, 1400));
    // A blank page compresses to almost nothing; the tables and plots do not.
    EXPECT_GT(bytes.size(), 40000u);
}
