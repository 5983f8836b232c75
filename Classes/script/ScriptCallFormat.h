// The format text of LuaManage::cppCallLuaFun, read apart from the call: which values it pushes,
// which results it reads and how many values it asks of the script. Reading it touches no script
// state, so its rules are tested on their own.
//
// The text is cut at every "%" into pieces; only pieces of one letter mean anything. Before the
// piece ":" each one is an argument, after it each one is a result. Letters the host does not know
// push nothing and take no argument. The call asks for (all "%" − arguments pushed − 1) values when
// there is a ":" piece, none otherwise, whatever letters follow it.
#pragma once

#include <cstddef>
#include <string>

// Letters of a format in order: the first few inline, so that reading a format allocates nothing.
class ScriptLetters {
public:
    void push(char letter) {
        if (size_ < kInline) inline_[size_] = letter;
        else spill_ += letter;
        ++size_;
    }
    std::size_t size() const { return size_; }
    char operator[](std::size_t i) const { return i < kInline ? inline_[i] : spill_[i - kInline]; }
    std::string str() const { return std::string(inline_, size_ < kInline ? size_ : kInline) + spill_; }

private:
    static constexpr std::size_t kInline = 16;
    char inline_[kInline];
    std::size_t size_ = 0;
    std::string spill_;
};

struct ScriptCallFormat {
    // False when the text has no "%" at all (the call is refused).
    bool valid = false;
    // The one-letter pieces before ":", in order, known or not.
    ScriptLetters arguments;
    // The one-letter pieces after ":", in order.
    ScriptLetters results;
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
