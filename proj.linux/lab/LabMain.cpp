#include "proj.linux/lab/LabMain.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <json/reader.h>
#include <json/value.h>

#include "proj.linux/DesktopOptions.h"
#include "proj.linux/lab/LabBattle.h"
#include "proj.linux/lab/LabPlayer.h"
#include "proj.linux/lab/LabPool.h"
#include "proj.linux/lab/LabReport.h"

namespace lab {

namespace {

struct Spec {
    const char* name;
    const char* value;
    const char* help;
    std::function<bool(LabOptions&, const std::string&, std::string&)> apply;
};

bool wholeNumber(const std::string& name, const std::string& v, long lo, long hi, long& out, std::string& e) {
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < lo || n > hi) {
        e = name + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" + v + "'";
        return false;
    }
    out = n;
    return true;
}

const std::vector<Spec>& specs() {
    static const std::vector<Spec> s = {
        {"--levels", "L1,L2,…", "the levels to play, or \"all\" for every level on the map",
         [](LabOptions& o, const std::string& v, std::string& e) {
             o.levels.clear();
             std::stringstream in(v);
             std::string id;
             while (std::getline(in, id, ','))
                 if (!id.empty()) o.levels.push_back(id);
             if (o.levels.empty()) e = "--levels needs at least one level id";
             return !o.levels.empty();
         }},
        {"--seeds", "A-B", "the seeds of each level's battles: a range A-B or a list (default 1-20)",
         [](LabOptions& o, const std::string& v, std::string& e) {
             if (parseSeeds(v, o.seeds)) return true;
             e = "--seeds takes a range such as 1-100 or a list such as 1,5,9, not '" + v + "'";
             return false;
         }},
        {"--runs", "N", "battles per level, seeds 1 to N (instead of --seeds)",
         [](LabOptions& o, const std::string& v, std::string& e) {
             long n = 0;
             if (!wholeNumber("--runs", v, 1, 1000000, n, e)) return false;
             o.seeds.clear();
             for (long i = 1; i <= n; ++i) o.seeds.push_back(i);
             return true;
         }},
        {"--squad", "FILE", "the squad: a JSON list of hero ids, or {\"squad\": [...], \"levels\": {\"hero_id\": n}} (default the content's first squad at level 1)",
         [](LabOptions& o, const std::string& v, std::string&) {
             o.squadFile = v;
             return true;
         }},
        {"--jobs", "N", "worker processes (default one per core)",
         [](LabOptions& o, const std::string& v, std::string& e) {
             long n = 0;
             if (!wholeNumber("--jobs", v, 1, 256, n, e)) return false;
             o.jobs = static_cast<int>(n);
             return true;
         }},
        {"--out", "DIR", "where battles.jsonl, report.html and the plots go (made when missing)",
         [](LabOptions& o, const std::string& v, std::string&) {
             o.out = v;
             return true;
         }},
        {"--timeout", "S", "wall-clock seconds one battle may take before its worker is stopped (default 120)",
         [](LabOptions& o, const std::string& v, std::string& e) {
             long n = 0;
             if (!wholeNumber("--timeout", v, 1, 86400, n, e)) return false;
             o.timeout = static_cast<double>(n);
             return true;
         }},
        {"--speed", "X", "game speed of the battles, 1 to 16 (default the scripts' speed)",
         [](LabOptions& o, const std::string& v, std::string& e) {
             long n = 0;
             if (!wholeNumber("--speed", v, 1, 16, n, e)) return false;
             o.speed = static_cast<int>(n);
             return true;
         }},
        {"--player", "NAME", "who draws the chains: auto (the game's automatic play, default) or greedy (automatic play\n"
                             "with the longest chain on the board)",
         [](LabOptions& o, const std::string& v, std::string& e) {
             if (!isPlayerName(v)) {
                 e = "--player is auto or greedy, not '" + v + "'";
                 return false;
             }
             o.player = v;
             return true;
         }},
        {"--script", "FILE", "the battle scripts (default luaScript/runner.lua of the resources)",
         [](LabOptions& o, const std::string& v, std::string&) {
             o.script = v;
             return true;
         }},
        {"--resources", "DIR", "packaged resources (as for tamberlune)",
         [](LabOptions& o, const std::string& v, std::string&) {
             o.resources = v;
             return true;
         }},
        {"--art", "DIR", "generated art (as for tamberlune)",
         [](LabOptions& o, const std::string& v, std::string&) {
             o.art = v;
             return true;
         }},
        {"--tables", "DIR", "the data tables' JSON sources (levels for \"all\", the heroes' jobs)",
         [](LabOptions& o, const std::string& v, std::string&) {
             o.tables = v;
             return true;
         }},
        {"--no-progress", nullptr, "no progress bar",
         [](LabOptions& o, const std::string&, std::string&) {
             o.progress = false;
             return true;
         }},
        {"--worker", nullptr, nullptr,  // started by the lab itself
         [](LabOptions& o, const std::string&, std::string&) {
             o.worker = true;
             return true;
         }},
        {"--worker-writable", "DIR", nullptr,
         [](LabOptions& o, const std::string& v, std::string&) {
             o.workerWritable = v;
             return true;
         }},
        {"--help", nullptr, "this text",
         [](LabOptions& o, const std::string&, std::string&) {
             o.help = true;
             return true;
         }},
    };
    return s;
}

// Every level on the map, in the map's order.
std::vector<std::string> mapLevels(const std::string& tables) {
    std::vector<std::pair<int, std::string>> found;
    std::ifstream in(tables + "/LevelDataModel.json", std::ios::binary);
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    if (in && Json::parseFromStream(b, in, &v, &errors) && v.isObject()) {
        for (const Json::Value& l : v["levels"]) {
            if (!l.isObject() || !l["id"].isString() || l["hidden"].asBool()) continue;
            found.emplace_back(l["index"].isIntegral() ? l["index"].asInt() : 0, l["id"].asString());
        }
    }
    std::stable_sort(found.begin(), found.end());
    std::vector<std::string> ids;
    for (const auto& [i, id] : found) ids.push_back(id);
    return ids;
}

void drawProgress(std::size_t done, std::size_t total, std::chrono::steady_clock::time_point start, bool last) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int width = 32;
    const int filled = total ? static_cast<int>(width * done / total) : width;
    const double rate = seconds > 0 ? done / seconds : 0;
    const double eta = rate > 0 ? (total - done) / rate : 0;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu battles, %.1f/s, %s %.0f s  ", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), done, total, rate, last ? "took" : "left", last ? seconds : eta);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

bool parseSeeds(const std::string& text, std::vector<long>& seeds) {
    std::vector<long> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (part.empty()) return false;
        // A leading '-' is a negative seed, not a range.
        const std::size_t dash = part.find('-', 1);
        char* end = nullptr;
        const long a = std::strtol(part.c_str(), &end, 10);
        if (dash == std::string::npos) {
            if (*end) return false;
            out.push_back(a);
            continue;
        }
        if (end != part.c_str() + dash) return false;
        const long b = std::strtol(part.c_str() + dash + 1, &end, 10);
        if (*end || part.size() == dash + 1 || b < a || b - a > 10000000) return false;
        for (long s = a; s <= b; ++s) out.push_back(s);
    }
    if (out.empty()) return false;
    seeds = std::move(out);
    return true;
}

std::string labUsage() {
    std::string text =
        "usage: tamberlune-lab --levels L1,L2,… --seeds A-B [--squad FILE] [--jobs N] --out DIR\n"
        "Plays automatic battles through the real battle layer and the shipped scripts, spread over\n"
        "worker processes, and writes DIR/battles.jsonl (one line per battle) and DIR/report.html\n"
        "with its plots. Every line replays with: tamberlune --battle LEVEL --auto --seed S\n\n";
    for (const Spec& s : specs()) {
        if (!s.help) continue;
        std::string head = std::string("  ") + s.name + (s.value ? std::string(" ") + s.value : "");
        head += head.size() < 22 ? std::string(22 - head.size(), ' ') : " ";
        text += head + s.help + "\n";
    }
    text += "\nExit status: 0 when every battle ended, 1 when some did not (crashed, hung or stalled)\n"
            "or the report could not be written, 2 on a usage error.\n";
    return text;
}

bool parseLabOptions(const std::vector<std::string>& args, LabOptions& o, std::string& error) {
    // The same defaults as the game's program.
    DesktopOptions defaults;
    char name[] = "tamberlune";
    char* argv[] = {name, nullptr};
    std::string ignored;
    parseDesktopOptions(1, argv, defaults, ignored);
    o.resources = defaults.resources;
    o.art = defaults.art;
    o.tables = TAMBERLUNE_TABLE_SOURCES;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        bool inlineValue = false;
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const auto spec = std::find_if(specs().begin(), specs().end(), [&](const Spec& s) { return arg == s.name; });
        if (spec == specs().end()) {
            error = "unknown option " + args[i];
            return false;
        }
        if (spec->value && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            value = args[++i];
        } else if (!spec->value && inlineValue) {
            error = arg + " takes no value";
            return false;
        }
        if (!spec->apply(o, value, error)) return false;
    }
    if (o.help || o.worker) return true;
    if (o.levels.empty()) {
        error = "--levels is needed";
        return false;
    }
    if (o.out.empty()) {
        error = "--out is needed";
        return false;
    }
    if (o.seeds.empty()) parseSeeds("1-20", o.seeds);
    return true;
}

int labMain(const std::vector<std::string>& args, const std::vector<std::string>& selfCommand) {
    LabOptions o;
    std::string error;
    if (!parseLabOptions(args, o, error)) {
        std::fprintf(stderr, "tamberlune-lab: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::printf("%s", labUsage().c_str());
        return 0;
    }
    std::vector<std::string> squad;
    std::map<std::string, int> levels;
    if (!o.squadFile.empty() && !readSquadFile(o.squadFile, squad, levels, error)) {
        std::fprintf(stderr, "tamberlune-lab: %s\n", error.c_str());
        return o.worker ? 1 : 2;
    }
    if (o.worker) {
        LabSession::Setup setup;
        setup.resources = o.resources;
        setup.art = o.art;
        // Each worker keeps what the game writes apart from the others and from the player's save.
        setup.writable = o.workerWritable + "/worker-" + std::to_string(::getpid());
        std::error_code ec;
        std::filesystem::create_directories(setup.writable, ec);
        setup.speed = o.speed;
        setup.script = o.script;
        setup.levels = levelsJson(levels);
        setup.player = o.player;
        const int status = runWorker(setup, squad, 0, 3);
        std::filesystem::remove_all(setup.writable, ec);
        return status;
    }

    if (o.levels.size() == 1 && o.levels[0] == "all") {
        o.levels = mapLevels(o.tables);
        if (o.levels.empty()) {
            std::fprintf(stderr, "tamberlune-lab: no levels found in %s/LevelDataModel.json\n", o.tables.c_str());
            return 1;
        }
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(o.out) / "logs", ec);
    if (ec) {
        std::fprintf(stderr, "tamberlune-lab: cannot make the directory '%s': %s\n", o.out.c_str(), ec.message().c_str());
        return 1;
    }
    const std::string work = (fs::path(o.out) / ".work").string();
    fs::create_directories(work, ec);

    std::vector<Job> jobs;
    for (const std::string& level : o.levels)
        for (long seed : o.seeds) jobs.push_back({level, seed});

    PoolOptions pool;
    pool.workerCommand = selfCommand;
    pool.workerCommand.insert(pool.workerCommand.end(), {"--worker", "--worker-writable", work, "--resources", o.resources, "--art", o.art});
    if (!o.squadFile.empty()) pool.workerCommand.insert(pool.workerCommand.end(), {"--squad", o.squadFile});
    if (!o.script.empty()) pool.workerCommand.insert(pool.workerCommand.end(), {"--script", o.script});
    if (o.speed > 0) pool.workerCommand.insert(pool.workerCommand.end(), {"--speed", std::to_string(o.speed)});
    if (o.player != "auto") pool.workerCommand.insert(pool.workerCommand.end(), {"--player", o.player});
    pool.jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    pool.battleTimeout = o.timeout;
    pool.logDir = (fs::path(o.out) / "logs").string();
    const bool bar = o.progress && ::isatty(2);
    const auto start = std::chrono::steady_clock::now();
    pool.progress = [&](std::size_t done, std::size_t total) {
        if (bar) drawProgress(done, total, start, false);
    };
    std::vector<BattleResult> results = runPool(jobs, squad, pool);
    if (bar) drawProgress(results.size(), results.size(), start, true);
    fs::remove_all(work, ec);

    std::ofstream lines(fs::path(o.out) / "battles.jsonl", std::ios::binary | std::ios::trunc);
    int failures = 0;
    for (const BattleResult& r : results) {
        lines << toJsonLine(r) << '\n';
        if (r.status != "ended") {
            ++failures;
            std::fprintf(stderr, "tamberlune-lab: battle %s seed %ld %s: %s\n", r.level.c_str(), r.seed, r.result.c_str(),
                         r.reason.c_str());
        }
    }
    lines.close();
    if (!lines) {
        std::fprintf(stderr, "tamberlune-lab: cannot write %s/battles.jsonl\n", o.out.c_str());
        return 1;
    }
    const Report report = summarize(results, readHeroTable(o.tables + "/HeroDataModel.json"));
    if (!writeReport(report, results, o.out, error)) {
        std::fprintf(stderr, "tamberlune-lab: %s\n", error.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int won = 0;
    for (const BattleResult& r : results) won += r.result == "won";
    std::printf("tamberlune-lab: %zu battles on %zu levels, %d won, %d did not end, %.1f s with %d workers; %s/report.html\n",
                results.size(), o.levels.size(), won, failures, seconds, pool.jobs, o.out.c_str());
    return failures ? 1 : 0;
}

}  // namespace lab
