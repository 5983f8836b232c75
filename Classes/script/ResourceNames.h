// The host's hook for resource names: the name a script or table file is stored under once the
// start-up update has versioned it. The host reads files through it and never names the loader;
// the loader's version mapping defines it (Classes/loader/GameVersion.cpp).
#pragma once

#include <string>

std::string mappedResourceName(const std::string& name);
