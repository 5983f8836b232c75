// Maps the names code and scripts use for tables and scripts to the stored names of their current
// downloaded versions (the version text replaces the file's base name). Names without a version
// entry pass through, so the packaged file is used.
#pragma once

#include <map>
#include <string>

#include <json/value.h>

class GameVersion {
public:
    // The stored name of `name` for `version`, when the name is mapped at all: scripts (under
    // "luaScript/") while useDownLua is set or forceLua is true, and non-scripts under "config/".
    static std::string getResNameByName(const std::string& name, const std::string& version, bool forceLua);
    // The stored name of the current version, or the name itself.
    static std::string getResNameByName(const std::string& name);
    // The name the server offers a version under: "_" + version before the last ".".
    static std::string getResDownNameByName(const std::string& name, const std::string& version);
    // The stored name under the old version map.
    static std::string getOldResNameByName(const std::string& name);

    static void setResMap(const Json::Value& map);
    static void setOldResMap(const std::map<std::string, std::string>& map);
    static const Json::Value& resMap();
    static const std::map<std::string, std::string>& oldResMap();
    static void inttVersionInfo();
};
