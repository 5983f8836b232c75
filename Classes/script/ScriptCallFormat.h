// The format text of LuaManage::cppCallLuaFun, read apart from the call: which values it pushes,
// which results it reads and how many values it asks of the script. Reading it touches no script
// state, so its rules are tested on their own.
//
// The text is cut at every "%" into pieces; only pieces of one letter mean anything. Before the
// piece ":" each one is an argument, after it each one is a result. Letters the host does not know
// push nothing and take no argument. The call asks for (all "%" − arguments pushed − 1) values when
// there is a ":" piece, none otherwise, whatever letters follow it.
#pragma once

#include <string>

struct ScriptCallFormat {
    // False when the text has no "%" at all (the call is refused).
    bool valid = false;
    // The one-letter pieces before ":", in order, known or not.
    std::string arguments;
    // The one-letter pieces after ":", in order.
    std::string results;
    // Whether there is a ":" piece.
    bool hasResults = false;
    // How many argument letters push a value (d f b s j x o).
    int pushed = 0;
    // How many values the call asks of the script function.
    int resultCount = 0;
};

// Whether an argument letter pushes a value (and takes one from the variadic arguments).
bool isScriptArgumentLetter(char letter);

ScriptCallFormat parseScriptCallFormat(const char* format);
