// Feeds arbitrary bytes to the armature file reader. Whatever it accepts must write back to a text
// that reads again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/armature/ArmatureData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lune::ArmatureFile file;
    std::string error;
    if (!lune::parseArmatureJson(text, file, &error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string written = lune::writeArmatureJson(file);
    lune::ArmatureFile again;
    if (!lune::parseArmatureJson(written, again, &error)) std::abort();
    if (lune::writeArmatureJson(again) != written) std::abort();
    return 0;
}
