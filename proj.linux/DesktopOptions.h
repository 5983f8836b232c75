// Command-line options of the desktop program.
#pragma once

#include <cstdint>

#include <string>

#include "engine/core/Geometry.h"
#include "engine/platform/View.h"

struct DesktopOptions {
    int frames = 300;
    bool framesGiven = false;
    std::string script;                   // a Lua file run in the script host after start-up
    long seed = 0;
    bool seedGiven = false;
    std::string writable;                 // empty: the user's data directory
    std::string resources;                // packaged resources (Resources/ of the source tree by default)
    std::string art;                      // generated art, searched after the resources
    lune::Size frameSize{640.0f, 960.0f};  // window frame size in pixels
    lune::ViewKind view = lune::ViewKind::Auto;  // window when a display is present
    std::string screenshot;               // PNG written after screenshotFrame (0: the last frame)
    int screenshotFrame = 0;
    bool devLog = false;                  // the developer log overlay (Debug_Test)
    bool viewer = false;                  // the animation viewer instead of the title
    // One battle played through the battle layer (--battle) and how.
    std::string battle;                   // level id; empty: no battle
    bool autoPlay = false;                // the player's side links by itself
    int speed = 0;                        // game speed; 0 keeps the scripts' speed
    std::string battleLog;                // the battle's events as JSON lines
    std::string battlePlayer = "auto";    // who chooses automatic play's chains (the lab's --player)
    std::string battleSquad;              // a lab squad file (squad and hero levels); empty: the save's
    int screenshotEvery = 0;              // a PNG every N frames of the battle ...
    std::string screenshotDir;            // ... into this directory
    std::string profile;                  // the saved settings (the player's profile) in this file
    double timeLimit = -1;                // wall-clock seconds for --battle and --script; <0: default
    bool help = false;
    // The game server.
    std::string server;                   // the start-up XML's address ("serverUrl"); empty: no server
    std::string signSuffix;               // the requests' signing suffix; empty: the shared default
    std::string updatePublicKey;          // the key the start-up XML and the download list are signed with
    bool realtime = false;                // headless frames paced to the wall clock
    bool offline = false;                 // table-only play: no request leaves the game
};

// Exit statuses of the desktop program.
enum DesktopExit : int {
    kExitOk = 0,
    kExitError = 1,      // an error, or an output (log, screenshot, save) that could not be written
    kExitUsage = 2,      // the command line was refused
    kExitStalled = 3,    // the battle made no progress for 600 s of game time
    kExitTimeLimit = 4,  // the run went over its wall-clock limit
};
// The wall-clock limit of a run (0: none): --time-limit, or by default kDefaultTimeLimit for
// --battle and --script runs without a window.
constexpr double kDefaultTimeLimit = 1200;
double effectiveTimeLimit(const DesktopOptions& o);
// Whether the run keeps to a temporary writable directory, so that it leaves the player's save
// alone: --battle, --script and headless runs (also without a display) that name neither
// --writable nor --profile.
bool usesTemporaryWritable(const DesktopOptions& o);

// Fills `out` from `--name value`, `--name=value` and flags; on a bad option returns false with a
// one-line reason (without the program's name).
bool parseDesktopOptions(int argc, char** argv, DesktopOptions& out, std::string& error);
// The frame after which the view writes the screenshot: the one asked for, or, with none asked
// for, the last frame the run draws (the view writes what is still waiting when its run ends).
uint64_t screenshotRequestFrame(const DesktopOptions& o);
// The help text, one line or more per option, made from the same table the parser reads.
std::string desktopUsage();
