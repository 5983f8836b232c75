/*
 * Diverts the engine log into a vector, which the queries search linearly.
 */
#include "tests/support/LogCapture.h"

#include <algorithm>

namespace lune::test {

LogCapture::LogCapture() {
    // The sink holds this, so the object must outlive its installation.
    previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

// Nested captures must end in reverse order to restore the right sink.
LogCapture::~LogCapture() { setLogSink(previous_); }

bool LogCapture::contains(const std::string& text) const { return countContaining(text) > 0; }

bool LogCapture::hasLine(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::size_t LogCapture::countContaining(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

}  // namespace lune::test
