// Captures the engine log for the life of the object.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace lune::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const;  // any line containing text
    bool hasLine(const std::string& line) const;   // a line equal to line
    std::size_t countContaining(const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace lune::test
