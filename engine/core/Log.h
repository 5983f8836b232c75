// printf-style engine log with a replaceable sink, and the engine assertion.
#pragma once

#include <functional>
#include <string>

namespace lune {

using LogSink = std::function<void(const std::string& line)>;

// Writes one line (no trailing newline needed) to the current sink.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

// Replaces the sink; returns the previous one. An empty sink restores standard error.
LogSink setLogSink(LogSink sink);

// Called after "Assert failed: ..." is logged by LUNE_ASSERT. The default stops the process.
using AssertHandler = std::function<void(const char* message)>;
AssertHandler setAssertHandler(AssertHandler handler);

// Logs "Assert failed: <message>" and continues; used where the engine refuses an operation.
void assertSoft(const char* message);
// Logs "Assert failed: <message>" and calls the assert handler.
void assertFatal(const char* message);

}  // namespace lune

#define LUNE_ASSERT(cond, msg)                         \
    do {                                               \
        if (!(cond)) ::lune::assertFatal(msg);         \
    } while (0)

// Refusal checks: log and evaluate to false when the condition does not hold.
#define LUNE_CHECK(cond, msg) ((cond) ? true : (::lune::assertSoft(msg), false))
