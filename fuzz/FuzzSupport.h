// What every fuzz target shares.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace fuzz {

// The readers log every refusal; a fuzzing run would spend its time writing them out.
inline void silenceLog() {
    static const bool once = [] {
        lune::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)once;
}

// A fresh directory for the target's files ("/tmp/<prefix>-XXXXXX/", with the slash), removed
// with everything in it when the fuzzing run ends.
inline std::string temporaryDirectory(const char* prefix) {
    static std::string made;
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    made = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    return pattern + "/";
}

}  // namespace fuzz
