#include "server/Log.h"

#include <cstdio>
#include <mutex>

#include "server/Secrets.h"

namespace lune_server {

namespace {
std::mutex gLogMutex;
void (*gSink)(const std::string&) = nullptr;
}  // namespace

void logLine(const std::string& text) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gSink) {
        gSink(text);
        return;
    }
    std::fprintf(stderr, "tamberlune-server: %s\n", text.c_str());
    std::fflush(stderr);
}

void setLogSink(void (*sink)(const std::string& line)) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gSink = sink;
}

std::string sessionTag(const std::string& sessionId) {
    if (sessionId.empty()) return "none";
    return "#" + sessionKey(sessionId).substr(0, 8);
}

}  // namespace lune_server
