// Plays one battle from start to end on the loop's clock, for people (the desktop program's
// --battle), tests and benchmarks: the scripts start it ("Runner_startBattle" with the level id),
// the real battle layer plays it, and the runner watches for its end ("back_main") or for a battle
// that stopped moving. The application must be launched and the data scripts loaded.
#pragma once

#include <functional>
#include <string>

class FightRunner {
public:
    struct Options {
        std::string level;
        bool autoPlay = false;
        int speed = 0;               // 0: the scripts' speed
        std::string logPath;         // the battle's events as JSON lines
        double stallSeconds = 600;   // game seconds without progress before giving up
        double frameSeconds = 1.0 / 30;
        // Runs one frame (the desktop program draws and takes screenshots here); null steps the
        // loop directly.
        std::function<void(float dt)> stepFrame;
    };
    // The values are the desktop program's exit statuses (2 is its usage error).
    enum Status : int { kEnded = 0, kError = 1, kStalled = 3 };
    struct Summary {
        std::string result;  // "won", "lost" or "unfinished"
        int rounds = 0;
        int waves = 0;
        long long dealt = 0;
        long long taken = 0;
        int score = 0;
        int stars = 0;
        double gameSeconds = 0;
        long long frames = 0;
        bool levelKnown = true;  // false: the scripts have no such level (nothing was played)
    };

    // The battle's status; the summary is filled either way, the reason set for status 1 and 2.
    static Status run(const Options& options, Summary& summary, std::string& reason);
    // "battle LEVEL won: rounds R, waves W, damage dealt D, taken T, score S, stars N, game time G s"
    static std::string summaryLine(const std::string& level, const Summary& s);
};
