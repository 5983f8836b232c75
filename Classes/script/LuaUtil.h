// JSON values and script tables, engine objects handed to scripts, and the hooks that make
// `require` load script files through the game's resource mapping.
#pragma once

#include <lua.hpp>

#include <map>
#include <string>

#include <json/value.h>

#include "engine/core/Object.h"

class LuaUtil {
public:
    // The scalar text of a JSON value: integers as decimal text, strings unchanged, reals as "%f",
    // everything else "".
    static std::string csti(const Json::Value& value);
    // Sets key to value (both strings) in the table on top of the stack.
    static void writeTableFormItem(lua_State* L, const std::string& key, const std::string& value);
    // Fills the table on top of the stack: scalars as strings, array positions as "0", "1", ...
    static void analyticalObject(lua_State* L, const Json::Value& value);
    static void analyticalObject(lua_State* L, const std::map<std::string, std::string>& texts);
    // The JSON form of the table on top of the stack (see ScriptJson.h for the rules).
    static Json::Value analyticalTable(lua_State* L, bool pop);
    // 0 when the object was pushed as `type`, -1 when nil was pushed for none.
    static int analyticalPushObject(lua_State* L, lune::Object* obj, const char* type);
    // An array or object value as a new table; anything else logs and pushes nil.
    static void analyticalObjectSender(lua_State* L, const Json::Value& value);

    // Replaces the script-file searcher of `require` (package.loaders[2]); -1 without package tables.
    static int luaA_SetLoader(lua_State* L, lua_CFunction loader);
    // The searcher: the loaded chunk, the load error, or the module name when there is no file.
    static int luaA_DoFile(lua_State* L);
    // Loads a script by name (".lua" appended to names without a dot, then mapped); -1 when the
    // file is missing or empty, else the load status with the chunk or the message pushed.
    static int luaA_LoadFile(lua_State* L, const char* name);
    // Appends "<dir>/?.lua" to package.path; the empty text means the writable directory.
    static void luaA_increaseDefaultPath(lua_State* L, const char* dir);
};
