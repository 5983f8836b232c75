// The lab's numbers for designers: win rates with their 95 % intervals, rounds per battle, damage
// by hero and by job, skill use; written as a self-contained HTML page with PNG plots beside it
// (drawn by gnuplot) and the same numbers as tables.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "proj.linux/lab/LabBattle.h"

namespace lab {

// Wilson score interval of k successes in n trials at 95 %.
struct Interval {
    double low = 0;
    double high = 0;
};
Interval wilson95(int k, int n);

struct LevelStats {
    std::string level;
    int battles = 0;      // battles that ended (won or lost)
    int wins = 0;
    int failures = 0;     // crashed, hung, stalled or in error
    double winRate = 0;
    Interval interval;
    double meanRounds = 0;
    int minRounds = 0;
    int maxRounds = 0;
    double meanGameSeconds = 0;
};

struct HeroStats {
    std::string id;
    std::string role;     // the hero's role name from the hero table, when known
    int job = 0;          // 0 when not known
    int battles = 0;      // battles the hero took part in
    double dealt = 0;     // per battle
    double taken = 0;
    double skills = 0;
};

struct JobStats {
    int job = 0;
    double dealt = 0;     // per battle, all heroes of the job together
    double taken = 0;
};

struct Report {
    std::vector<LevelStats> levels;                    // in the order first seen
    std::vector<HeroStats> heroes;                     // by damage dealt, most first
    std::vector<JobStats> jobs;                        // by job number
    std::vector<std::pair<std::string, double>> skills;       // uses per battle, most first
    std::vector<std::pair<std::string, double>> enemySkills;
    int battles = 0;
    int failures = 0;
};

struct HeroInfo {
    std::string role;
    int job = 0;
};
// Hero id to role and job, read from the hero table's source ("heroes": [{id, role, job}]).
std::map<std::string, HeroInfo> readHeroTable(const std::string& path);

Report summarize(const std::vector<BattleResult>& results, const std::map<std::string, HeroInfo>& heroes);

// Writes DIR/report.html and its plots (winrate.png, rounds.png, damage_heroes.png,
// damage_jobs.png, skills.png) with gnuplot. False with the reason when something cannot be
// written; the page is written even when the plots cannot be drawn.
bool writeReport(const Report& report, const std::vector<BattleResult>& results, const std::string& dir,
                 std::string& error);

}  // namespace lab
