#include "Classes/script/ScriptCallFormat.h"

bool isScriptArgumentLetter(char letter) {
    switch (letter) {
        case 'd':
        case 'f':
        case 'b':
        case 's':
        case 'j':
        case 'x':
        case 'o':
            return true;
        default:
            return false;
    }
}

ScriptCallFormat parseScriptCallFormat(const char* format) {
    ScriptCallFormat out;
    if (!format) return out;
    int percents = 0;
    const char* piece = format;
    for (const char* c = format;; ++c) {
        if (*c != '%' && *c != '\0') continue;
        if (c - piece == 1) {
            const char letter = piece[0];
            if (out.hasResults) {
                out.results.push(letter);
            } else if (letter == ':') {
                out.hasResults = true;
            } else {
                out.arguments.push(letter);
                if (isScriptArgumentLetter(letter)) ++out.pushed;
            }
        }
        if (*c == '\0') break;
        ++percents;
        piece = c + 1;
    }
    if (percents == 0) {
        out = ScriptCallFormat{};
        return out;
    }
    out.valid = true;
    if (out.hasResults) {
        out.resultCount = percents - out.pushed - 1;
        if (out.resultCount < 0) out.resultCount = 0;
    }
    return out;
}
