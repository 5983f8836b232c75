// `tamberlune-lab` (also `tamberlune --lab`): many automatic battles over worker processes, their
// numbers as JSON lines and a report with plots.
//   tamberlune-lab --levels L1,L2,… --seeds A-B [--squad FILE] [--jobs N] --out DIR
#pragma once

#include <string>
#include <vector>

namespace lab {

struct LabOptions {
    std::vector<std::string> levels;   // "all": every level on the map
    std::vector<long> seeds;
    std::string squadFile;             // empty: the content's first squad
    int jobs = 0;                      // 0: one worker per core
    std::string out;
    double timeout = 120;              // wall-clock seconds per battle
    int speed = 0;
    std::string player = "auto";       // who chooses the chains: "auto" or "greedy" (LabPlayer.h)
    std::string resources;
    std::string art;
    std::string script;                // the battle scripts (default luaScript/runner.lua)
    std::string tables;                // the tables' sources (levels for "all", heroes' jobs)
    bool progress = true;              // the progress bar on a terminal
    bool help = false;
    // Inside a worker process.
    bool worker = false;
    std::string workerWritable;
};

// Parses the arguments after the program's name; false with a one-line reason.
bool parseLabOptions(const std::vector<std::string>& args, LabOptions& out, std::string& error);
std::string labUsage();

// "1-20" or "1,5,9" (or both mixed: "1-3,7").
bool parseSeeds(const std::string& text, std::vector<long>& seeds);

// The program: `selfCommand` is how this program starts itself as a worker (the executable and
// the arguments that come before the lab's own, such as "--lab" for the game's program).
int labMain(const std::vector<std::string>& args, const std::vector<std::string>& selfCommand);

}  // namespace lab
