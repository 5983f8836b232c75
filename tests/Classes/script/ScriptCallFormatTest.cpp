#include <gtest/gtest.h>

#include "Classes/script/ScriptCallFormat.h"

namespace lune::test {
namespace {

struct FormatCase {
    const char* format;
    bool valid;
    const char* arguments;
    int pushed;
    bool hasResults;
    const char* results;
    int resultCount;
};

TEST(ScriptCallFormatTest, PiecesLettersAndResultCounts) {
    const FormatCase cases[] = {
        {nullptr, false, "", 0, false, "", 0},
        {"", false, "", 0, false, "", 0},
        {"s", false, "", 0, false, "", 0},  // a letter without "%" is refused
        {"%", true, "", 0, false, "", 0},
        {"%d%s", true, "ds", 2, false, "", 0},
        {"d%s", true, "ds", 2, false, "", 0},  // the first piece needs no leading "%"
        {"y%s", true, "ys", 1, false, "", 0},  // an unknown letter is kept but pushes nothing
        {"%q%sx%s", true, "qs", 1, false, "", 0},  // "sx" is two letters: no piece at all
        {"%d%f%b%s%j%x%o", true, "dfbsjxo", 7, false, "", 0},
        {"%s%:%o", true, "s", 1, true, "o", 1},
        {"%:%o", true, "", 0, true, "o", 1},
        {"%:", true, "", 0, true, "", 0},
        {"%s%s%:%s", true, "ss", 2, true, "s", 1},
        {"%d%:%d%b", true, "d", 1, true, "db", 2},
        {"%o%d%d%d%d%d%b%:%o", true, "odddddb", 7, true, "o", 1},
        {"d%:%d", true, "d", 1, true, "d", 0},  // two "%" less one argument less one: nothing asked
        {"%:%dd%f", true, "", 0, true, "f", 2},  // "dd" asks a value but reads none
        {"%z%:%d", true, "z", 0, true, "d", 2},  // an unknown argument letter asks one more value
        {"%:%d%:", true, "", 0, true, "d:", 2},  // a second ":" is a result piece that reads nothing
        {"%:%t%w", true, "", 0, true, "tw", 2},
        // More letters than are kept inline.
        {"%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%s", true, "dddddddddddddddds", 17, false, "", 0},
        {"%:%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%f%b", true, "", 0, true, "ddddddddddddddddfb", 18},
    };
    for (const FormatCase& c : cases) {
        const char* shown = c.format ? c.format : "(null)";
        const ScriptCallFormat f = parseScriptCallFormat(c.format);
        EXPECT_EQ(f.valid, c.valid) << shown;
        EXPECT_EQ(f.arguments.str(), c.arguments) << shown;
        EXPECT_EQ(f.pushed, c.pushed) << shown;
        EXPECT_EQ(f.hasResults, c.hasResults) << shown;
        EXPECT_EQ(f.results.str(), c.results) << shown;
        EXPECT_EQ(f.resultCount, c.resultCount) << shown;
    }
}

TEST(ScriptCallFormatTest, OnlyTheSevenArgumentLettersPush) {
    for (int c = 1; c < 128; ++c) {
        const bool pushes = std::string("dfbsjxo").find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(isScriptArgumentLetter(static_cast<char>(c)), pushes) << static_cast<char>(c);
    }
}

}  // namespace
}  // namespace lune::test
