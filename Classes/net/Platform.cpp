#include "Classes/net/Platform.h"

namespace {
std::unique_ptr<Platform>& installed() {
    static std::unique_ptr<Platform> platform;
    return platform;
}
}  // namespace

Platform* Platform::current() { return installed().get(); }

void Platform::install(std::unique_ptr<Platform> platform) { installed() = std::move(platform); }
