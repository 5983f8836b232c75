// One line per event on standard error, "tamberlune-server: " first; lines from the worker threads
// never interleave.
#pragma once

#include <string>

namespace lune_server {

void logLine(const std::string& text);
// Silences the log (tests that provoke refusals on purpose keep it on to check it).
void setLogSink(void (*sink)(const std::string& line));

// A short fingerprint of a session id for the log: never the id itself.
std::string sessionTag(const std::string& sessionId);

}  // namespace lune_server
