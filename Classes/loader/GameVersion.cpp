#include "Classes/loader/GameVersion.h"

#include "Classes/app/GameConfig.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/ResourceNames.h"

namespace {
// A static inside a function is made on first use, so the map is ready even for a caller that runs
// during static initialisation.
Json::Value& versionDic() {
    static Json::Value dic(Json::objectValue);
    return dic;
}
std::map<std::string, std::string>& oldversionDic() {
    static std::map<std::string, std::string> dic;
    return dic;
}
}  // namespace

std::string GameVersion::getResNameByName(const std::string& name, const std::string& version, bool forceLua) {
    const bool isScript = name.find("luaScript/") != std::string::npos;
    const bool isConfig = name.find("config/") != std::string::npos;
    const bool mapped = ((useDownLua || forceLua) && isScript) || (!isScript && isConfig);
    if (!mapped) return name;
    const std::size_t slash = name.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.find('.');
    // The first dot of the whole name ends the base name; a dot only in a directory name leaves
    // the base name without an extension.
    const std::size_t end = (dot == std::string::npos || dot < start) ? name.size() : dot;
    // "config/config.xml" with version "abc" becomes "config/abc.xml"; "config/a.b.xml" becomes
    // "config/abc.b.xml", as the base name ends at the first dot.
    std::string out = name;
    out.erase(start, end - start);
    out.insert(start, version);
    return out;
}

std::string GameVersion::getResNameByName(const std::string& name) {
    const Json::Value& dic = versionDic();
    // setResMap takes any JSON value, and the member lookup below must not run on a list or a
    // plain value.
    if (!dic.isObject()) return name;
    const Json::Value* v = dic.find(name.data(), name.data() + name.size());
    const std::string version = v ? TransformType::JsonToStr(*v) : std::string();
    if (version.empty()) return name;
    return getResNameByName(name, version, false);
}

std::string GameVersion::getResDownNameByName(const std::string& name, const std::string& version) {
    // Here the last dot counts: "a.b.xml" with version "7" becomes "a.b_7.xml", and a name without
    // a dot gets "_7" at its end.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + "_" + version;
    std::string out = name;
    out.insert(dot, "_" + version);
    return out;
}

std::string GameVersion::getOldResNameByName(const std::string& name) {
    auto it = oldversionDic().find(name);
    if (it == oldversionDic().end() || it->second.empty()) return name;
    return getResNameByName(name, it->second, false);
}

void GameVersion::setResMap(const Json::Value& map) { versionDic() = map; }

void GameVersion::setOldResMap(const std::map<std::string, std::string>& map) { oldversionDic() = map; }

// This refers to the live map, so a later setResMap shows through it.
const Json::Value& GameVersion::resMap() { return versionDic(); }

const std::map<std::string, std::string>& GameVersion::oldResMap() { return oldversionDic(); }

void GameVersion::inttVersionInfo() {}

std::string mappedResourceName(const std::string& name) { return GameVersion::getResNameByName(name); }
