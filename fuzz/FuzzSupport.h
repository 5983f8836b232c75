// What every fuzz target shares.
#pragma once

#include <string>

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

}  // namespace fuzz
