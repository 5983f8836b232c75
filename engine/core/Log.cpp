/*
 * Formats messages and passes each to the installed sink, or to standard error when there is none.
 * Assertions log through the same path before acting.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace lune {

namespace {
std::mutex g_logMutex;
LogSink g_sink;
AssertHandler g_assertHandler;
}  // namespace

void logLine(const std::string& line) {
    LogSink sink;
    {
        // The sink is copied under the lock but called outside it, so a sink may itself log or
        // replace the sink without deadlock.
        std::lock_guard<std::mutex> lock(g_logMutex);
        sink = g_sink;
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    // The first formatting pass consumes ap, so a second pass needs its own copy.
    va_copy(copy, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(copy);
        return;
    }
    // n excludes the terminator: 511 characters fit the buffer, 512 take the heap path.
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(copy);
        logLine(std::string(small, static_cast<size_t>(n)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    logLine(std::string(big.data(), static_cast<size_t>(n)));
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

AssertHandler setAssertHandler(AssertHandler handler) {
    AssertHandler old = std::move(g_assertHandler);
    g_assertHandler = std::move(handler);
    return old;
}

void assertSoft(const char* message) { log("Assert failed: %s", message); }

void assertFatal(const char* message) {
    log("Assert failed: %s", message);
    if (g_assertHandler) {
        g_assertHandler(message);
        // A handler that returns lets execution continue past the failed assertion.
        return;
    }
    std::abort();
}

}  // namespace lune
