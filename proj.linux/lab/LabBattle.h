// One automatic battle of the lab, played in this process through the real battle layer and the
// shipped scripts, and its numbers as one JSON line. A worker launches the game once
// (`LabSession`) and plays battle after battle in it; each battle starts from the same state
// (the squad, an empty progress, the seed), so a line can be replayed by
// `tamberlune --battle LEVEL --auto --seed S`.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lab {

struct HeroTally {
    long long dealt = 0;   // health taken from the other side by this hero's beads
    long long taken = 0;   // health this hero's beads lost
    int skills = 0;        // skills this hero used
};

struct BattleResult {
    std::string level;
    long seed = 0;
    std::vector<std::string> squad;
    std::string player = "auto";  // in the line only when another than automatic play's own
    std::string result;    // "won", "lost", "unfinished", or the worker's "crashed" / "hung"
    std::string status;    // "ended", "error", "stalled", "crashed", "hung"
    std::string reason;    // why, when the status is not "ended"
    int rounds = 0;
    int waves = 0;
    long long dealt = 0;
    long long taken = 0;
    int score = 0;
    int stars = 0;
    double gameSeconds = 0;
    std::map<std::string, HeroTally> heroes;       // by hero id
    std::map<std::string, int> skills;             // the player's skills used, by skill id
    std::map<std::string, int> enemySkills;        // the other side's skills, by skill id
};

// One JSON object on one line (keys sorted, no spaces), and back.
std::string toJsonLine(const BattleResult& r);
bool fromJsonLine(const std::string& line, BattleResult& out);

// A squad file: a JSON array of hero ids, or an object with the array under "squad" and, optionally,
// the heroes' levels under "levels" ({"hero_id": n}, n from 1).
bool readSquadFile(const std::string& path, std::vector<std::string>& squad, std::string& error);
bool readSquadFile(const std::string& path, std::vector<std::string>& squad, std::map<std::string, int>& levels,
                   std::string& error);
// The levels as the battle scripts take them: a JSON object, "{}" for none.
std::string levelsJson(const std::map<std::string, int>& levels);

// The game launched once for many battles.
class LabSession {
public:
    struct Setup {
        std::string resources;   // packaged resources
        std::string art;         // generated art
        std::string writable;    // this session's own writable directory
        std::string script;      // the battle scripts; empty: luaScript/runner.lua of the resources
        int speed = 0;           // 0: the scripts' speed
        std::string levels = "{}";  // the squad's hero levels (levelsJson); "{}": all at level 1
        std::string player = "auto";  // who chooses the chains (LabPlayer.h)
    };
    // Launches the application and loads the battle scripts; false with the reason when it cannot.
    static std::unique_ptr<LabSession> open(const Setup& setup, std::string& error);
    ~LabSession();

    // Plays one battle to its end. An empty squad is the content's starting squad.
    BattleResult play(const std::string& level, long seed, const std::vector<std::string>& squad);

private:
    LabSession() = default;
    struct App;
    std::unique_ptr<App> app_;
    Setup setup_;
};

// What a battle line says about the squad in the scripts' terms: "[]" for the content's own.
std::string squadJson(const std::vector<std::string>& squad);

}  // namespace lab
