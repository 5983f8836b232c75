#include "proj.linux/lab/LabReport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

extern char** environ;

namespace lab {

namespace {

bool ended(const BattleResult& r) { return r.status == "ended" && (r.result == "won" || r.result == "lost"); }

std::string html(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Names go into gnuplot's data files as quoted strings.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s)
        if (c != '"' && c != '\n' && c != '\\') out += c;
    return out + "\"";
}

std::string fixed(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::string heroLabel(const HeroStats& h) { return h.role.empty() ? h.id : h.role + " (" + h.id + ")"; }

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// gnuplot with one script file: no shell between the lab and the plotter.
// It runs in the report's directory, so the script names only relative files.
bool runGnuplot(const std::string& dir, const std::string& script, std::string& error) {
    const char* argv[] = {"gnuplot", script.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "gnuplot", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::string("cannot run gnuplot: ") + std::strerror(rc);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "gnuplot failed on " + script;
        return false;
    }
    return true;
}

}  // namespace

Interval wilson95(int k, int n) {
    if (n <= 0) return {0, 0};
    const double z = 1.959963984540054;
    const double p = static_cast<double>(k) / n;
    const double denom = 1 + z * z / n;
    const double centre = (p + z * z / (2.0 * n)) / denom;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / denom;
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::map<std::string, HeroInfo> readHeroTable(const std::string& path) {
    std::map<std::string, HeroInfo> out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    if (!Json::parseFromStream(b, in, &v, &errors) || !v.isObject()) return out;
    for (const Json::Value& h : v["heroes"]) {
        if (!h.isObject() || !h["id"].isString()) continue;
        HeroInfo info;
        info.role = h["role"].isString() ? h["role"].asString() : "";
        info.job = h["job"].isIntegral() ? h["job"].asInt() : 0;
        out[h["id"].asString()] = info;
    }
    return out;
}

Report summarize(const std::vector<BattleResult>& results, const std::map<std::string, HeroInfo>& heroTable) {
    Report rep;
    std::map<std::string, std::size_t> levelIndex;
    std::map<std::string, std::vector<int>> rounds;
    std::map<std::string, double> seconds;
    std::map<std::string, HeroStats> heroes;
    std::map<int, JobStats> jobs;
    std::map<std::string, double> skills, enemySkills;
    int endedCount = 0;
    for (const BattleResult& r : results) {
        auto [it, fresh] = levelIndex.emplace(r.level, rep.levels.size());
        if (fresh) {
            LevelStats s;
            s.level = r.level;
            rep.levels.push_back(s);
        }
        LevelStats& ls = rep.levels[it->second];
        ++rep.battles;
        if (!ended(r)) {
            ++ls.failures;
            ++rep.failures;
            continue;
        }
        ++endedCount;
        ++ls.battles;
        if (r.result == "won") ++ls.wins;
        rounds[r.level].push_back(r.rounds);
        seconds[r.level] += r.gameSeconds;
        for (const auto& [id, t] : r.heroes) {
            HeroStats& h = heroes[id];
            h.id = id;
            ++h.battles;
            h.dealt += static_cast<double>(t.dealt);
            h.taken += static_cast<double>(t.taken);
            h.skills += t.skills;
            const auto info = heroTable.find(id);
            const int job = info == heroTable.end() ? 0 : info->second.job;
            JobStats& j = jobs[job];
            j.job = job;
            j.dealt += static_cast<double>(t.dealt);
            j.taken += static_cast<double>(t.taken);
        }
        for (const auto& [id, n] : r.skills) skills[id] += n;
        for (const auto& [id, n] : r.enemySkills) enemySkills[id] += n;
    }
    for (LevelStats& ls : rep.levels) {
        ls.winRate = ls.battles ? static_cast<double>(ls.wins) / ls.battles : 0;
        ls.interval = wilson95(ls.wins, ls.battles);
        const std::vector<int>& rs = rounds[ls.level];
        if (!rs.empty()) {
            double sum = 0;
            for (int n : rs) sum += n;
            ls.meanRounds = sum / rs.size();
            ls.minRounds = *std::min_element(rs.begin(), rs.end());
            ls.maxRounds = *std::max_element(rs.begin(), rs.end());
            ls.meanGameSeconds = seconds[ls.level] / rs.size();
        }
    }
    for (auto& [id, h] : heroes) {
        const auto info = heroTable.find(id);
        if (info != heroTable.end()) {
            h.role = info->second.role;
            h.job = info->second.job;
        }
        h.dealt /= h.battles;
        h.taken /= h.battles;
        h.skills /= h.battles;
        rep.heroes.push_back(h);
    }
    std::sort(rep.heroes.begin(), rep.heroes.end(), [](const HeroStats& a, const HeroStats& b) {
        return a.dealt != b.dealt ? a.dealt > b.dealt : a.id < b.id;
    });
    for (auto& [job, j] : jobs) {
        if (endedCount) {
            j.dealt /= endedCount;
            j.taken /= endedCount;
        }
        rep.jobs.push_back(j);
    }
    auto perBattle = [&](const std::map<std::string, double>& m, std::vector<std::pair<std::string, double>>& out) {
        for (const auto& [id, n] : m) out.emplace_back(id, endedCount ? n / endedCount : 0);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
    };
    perBattle(skills, rep.skills);
    perBattle(enemySkills, rep.enemySkills);
    return rep;
}

bool writeReport(const Report& rep, const std::vector<BattleResult>& results, const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path plots = fs::path(dir) / "plots";
    fs::create_directories(plots, ec);
    if (ec) {
        error = "cannot make the directory '" + plots.string() + "': " + ec.message();
        return false;
    }

    // Data for the plots.
    std::ostringstream win, heroes, jobs, skills, rounds;
    for (std::size_t i = 0; i < rep.levels.size(); ++i) {
        const LevelStats& l = rep.levels[i];
        win << i + 1 << ' ' << quoted(l.level) << ' ' << 100 * l.winRate << ' ' << 100 * l.interval.low << ' '
            << 100 * l.interval.high << '\n';
    }
    // One block per level that has ended battles; a box needs points.
    std::string roundsPlot;
    for (std::size_t i = 0, block = 0; i < rep.levels.size(); ++i) {
        bool any = false;
        for (const BattleResult& r : results) {
            if (!ended(r) || r.level != rep.levels[i].level) continue;
            rounds << i + 1 << ' ' << r.rounds << '\n';
            any = true;
        }
        if (!any) continue;
        rounds << "\n\n";
        roundsPlot += std::string(roundsPlot.empty() ? "" : ", ") + "'plots/rounds.dat' index " + std::to_string(block++) +
                      " using (" + std::to_string(i + 1) + "):2 with boxplot lc rgb '#6a9f58' notitle";
    }
    if (roundsPlot.empty()) roundsPlot = "NaN notitle";
    for (const HeroStats& h : rep.heroes) heroes << quoted(heroLabel(h)) << ' ' << h.dealt << ' ' << h.taken << '\n';
    for (const JobStats& j : rep.jobs)
        jobs << quoted(j.job ? "job " + std::to_string(j.job) : "unknown") << ' ' << j.dealt << ' ' << j.taken << '\n';
    for (const auto& [id, n] : rep.skills) skills << quoted(id) << ' ' << n << '\n';
    if (rep.skills.empty()) skills << "\"none\" 0\n";
    const int levels = static_cast<int>(rep.levels.size());
    std::string xtics;
    for (int i = 0; i < levels; ++i)
        xtics += (i ? ", " : "") + quoted(rep.levels[i].level) + " " + std::to_string(i + 1);

    const std::string p = plots.string() + "/";
    const std::string rel = "plots/";
    bool ok = writeText(p + "winrate.dat", win.str()) && writeText(p + "rounds.dat", rounds.str()) &&
              writeText(p + "heroes.dat", heroes.str().empty() ? "\"none\" 0 0\n" : heroes.str()) &&
              writeText(p + "jobs.dat", jobs.str().empty() ? "\"none\" 0 0\n" : jobs.str()) && writeText(p + "skills.dat", skills.str());
    if (!ok) {
        error = "cannot write the plot data under '" + plots.string() + "'";
        return false;
    }
    const std::string png;
    std::ostringstream gp;
    gp << "set terminal pngcairo size 960,560 font 'DejaVu Sans,11' noenhanced\n"
       << "set datafile separator whitespace\n"
       << "set grid ytics\nset key top right\n"
       << "set style fill solid 0.8 border -1\n"
       // Win rate per level with its interval.
       << "set output '" << png << "winrate.png'\n"
       << "set title 'Win rate per level (95 % interval)'\nset ylabel 'won %'\nset yrange [0:100]\n"
       << "set bmargin 7\nset lmargin 12\n"
       << "set xrange [0.3:" << levels + 0.7 << "]\nset xtics (" << xtics << ") rotate by 30 right\n"
       << "set boxwidth 0.6\n"
       << "plot '" << rel << "winrate.dat' using 1:3 with boxes lc rgb '#4f7fbf' title 'won', '' using 1:3:4:5 with yerrorbars lc rgb '#202020' pt 7 title '95 % interval'\n"
       // Rounds per battle, one box per level.
       << "set output '" << png << "rounds.png'\n"
       << "set title 'Rounds per battle'\nset ylabel 'rounds'\nset autoscale y\nset yrange [0:*]\n"
       << "set boxwidth 0.5\n"
       << "plot " << roundsPlot << "\n"
       // Damage by hero and by job.
       << "set xrange [*:*]\nset autoscale x\nset xtics auto rotate by 30 right\n"
       << "set style data histogram\nset style histogram cluster gap 1\nset boxwidth 0.9\n"
       << "set output '" << png << "damage_heroes.png'\n"
       << "set title 'Damage per battle by hero'\nset ylabel 'health per battle'\n"
       << "plot '" << rel << "heroes.dat' using 2:xtic(1) lc rgb '#c0504d' title 'dealt', '' using 3 lc rgb '#8064a2' title 'taken'\n"
       << "set output '" << png << "damage_jobs.png'\n"
       << "set title 'Damage per battle by job'\n"
       << "plot '" << rel << "jobs.dat' using 2:xtic(1) lc rgb '#c0504d' title 'dealt', '' using 3 lc rgb '#8064a2' title 'taken'\n"
       << "set output '" << png << "skills.png'\n"
       << "set title 'Skills used per battle (player)'\nset ylabel 'uses per battle'\n"
       << "plot '" << rel << "skills.dat' using 2:xtic(1) lc rgb '#f79646' notitle\n"
       << "unset output\n";
    std::string plotError;
    const bool plotted = writeText(p + "report.gp", gp.str()) && runGnuplot(dir, "plots/report.gp", plotError);

    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tamberlune battle lab</title>\n"
      << "<style>body{font-family:'DejaVu Sans',sans-serif;margin:24px;color:#222;background:#fafafa}"
         "h1{font-size:22px}h2{font-size:18px;margin-top:28px}table{border-collapse:collapse;margin:8px 0}"
         "td,th{border:1px solid #bbb;padding:3px 8px;text-align:right;white-space:nowrap}th{background:#e8e8e8}"
         "td:first-child,th:first-child{text-align:left}img{display:block;margin:8px 0;max-width:100%}"
         ".bad{color:#a00}</style></head><body>\n"
      << "<h1>Tamberlune battle lab</h1>\n<p>" << rep.battles << " battles";
    if (rep.failures) h << ", <span class=\"bad\">" << rep.failures << " did not end (crashed, hung or stalled)</span>";
    h << ". Automatic play; each line of battles.jsonl replays with <code>tamberlune --battle LEVEL --auto --seed S</code>.</p>\n";
    if (!plotted) h << "<p class=\"bad\">The plots could not be drawn: " << html(plotError) << "</p>\n";
    h << "<h2>Win rate per level</h2>\n";
    if (plotted) h << "<img src=\"winrate.png\" alt=\"win rate per level\">\n";
    h << "<table><tr><th>level</th><th>battles</th><th>won</th><th>win rate</th><th>95 % interval</th>"
         "<th>rounds (mean)</th><th>rounds (min–max)</th><th>game time (mean, s)</th><th>did not end</th></tr>\n";
    for (const LevelStats& l : rep.levels)
        h << "<tr><td>" << html(l.level) << "</td><td>" << l.battles << "</td><td>" << l.wins << "</td><td>"
          << fixed(100 * l.winRate, 1) << " %</td><td>" << fixed(100 * l.interval.low, 1) << "–" << fixed(100 * l.interval.high, 1)
          << " %</td><td>" << fixed(l.meanRounds, 1) << "</td><td>" << l.minRounds << "–" << l.maxRounds << "</td><td>"
          << fixed(l.meanGameSeconds, 1) << "</td><td" << (l.failures ? " class=\"bad\"" : "") << ">" << l.failures << "</td></tr>\n";
    h << "</table>\n<h2>Rounds per battle</h2>\n";
    if (plotted) h << "<img src=\"rounds.png\" alt=\"rounds per battle\">\n";
    h << "<h2>Damage by hero</h2>\n";
    if (plotted) h << "<img src=\"damage_heroes.png\" alt=\"damage by hero\">\n";
    h << "<table><tr><th>hero</th><th>job</th><th>battles</th><th>dealt per battle</th><th>taken per battle</th><th>skills per battle</th></tr>\n";
    for (const HeroStats& x : rep.heroes)
        h << "<tr><td>" << html(heroLabel(x)) << "</td><td>" << (x.job ? std::to_string(x.job) : "?") << "</td><td>" << x.battles
          << "</td><td>" << fixed(x.dealt, 1) << "</td><td>" << fixed(x.taken, 1) << "</td><td>" << fixed(x.skills, 2) << "</td></tr>\n";
    h << "</table>\n<h2>Damage by job</h2>\n";
    if (plotted) h << "<img src=\"damage_jobs.png\" alt=\"damage by job\">\n";
    h << "<table><tr><th>job</th><th>dealt per battle</th><th>taken per battle</th></tr>\n";
    for (const JobStats& j : rep.jobs)
        h << "<tr><td>" << (j.job ? "job " + std::to_string(j.job) : "unknown") << "</td><td>" << fixed(j.dealt, 1) << "</td><td>"
          << fixed(j.taken, 1) << "</td></tr>\n";
    h << "</table>\n<h2>Skill use</h2>\n";
    if (plotted) h << "<img src=\"skills.png\" alt=\"skill use\">\n";
    h << "<table><tr><th>skill (player)</th><th>uses per battle</th></tr>\n";
    for (const auto& [id, n] : rep.skills) h << "<tr><td>" << html(id) << "</td><td>" << fixed(n, 2) << "</td></tr>\n";
    h << "</table>\n<table><tr><th>skill (enemies)</th><th>uses per battle</th></tr>\n";
    for (const auto& [id, n] : rep.enemySkills) h << "<tr><td>" << html(id) << "</td><td>" << fixed(n, 2) << "</td></tr>\n";
    h << "</table>\n";
    bool failuresListed = false;
    for (const BattleResult& r : results) {
        if (ended(r)) continue;
        if (!failuresListed) {
            h << "<h2 class=\"bad\">Battles that did not end</h2>\n<table><tr><th>level</th><th>seed</th><th>what</th><th>why</th></tr>\n";
            failuresListed = true;
        }
        h << "<tr><td>" << html(r.level) << "</td><td>" << r.seed << "</td><td>" << html(r.result) << "</td><td>" << html(r.reason)
          << "</td></tr>\n";
    }
    if (failuresListed) h << "</table>\n";
    h << "</body></html>\n";
    if (!writeText((fs::path(dir) / "report.html").string(), h.str())) {
        error = "cannot write '" + (fs::path(dir) / "report.html").string() + "'";
        return false;
    }
    if (!plotted) {
        error = plotError;
        return false;
    }
    return true;
}

}  // namespace lab
