// Starts the game's scripts straight from the root scene's hand-over (Manage::setLoaderEntry),
// without the start-up update road: the script host runs "luaScript/controller.lua", the language
// texts go to the scripts, the title screen opens, the data tables load and the game begins. When
// the start-up loader arrives it takes the hand-over instead and does the same steps on its road.
#pragma once

#include <string>

class DirectStart {
public:
    // Makes start() the root scene's hand-over.
    static void install();
    // The steps above, in the order the start-up road takes them. When the start-up scripts fail
    // (controller.lua missing or raising an error, no title) the loop is asked to end and
    // failure() tells why, with the script's traceback.
    static void start();
    static const std::string& failure();
    // The preload table "config/resouse.mData" ([{fileName, effName, preLoad}]): every entry not
    // marked preLoad 1 is loaded now (a layout into the widget cache, else a sprite sheet held for
    // the run), and each effect named in effName is recorded as living in that sheet. A table that
    // is missing or not a list loads nothing (logged).
    static void preload();

    // The game again from the title: everything is torn down (script state, loaded layouts, the
    // singletons) and the root scene is built anew, so scripts, tables and layouts are read afresh.
    // Call between frames.
    static void restart();

    // The names of the data tables, in the order the game loads them.
    static const char* const kTableNames[];
    static const int kTableCount;
};
