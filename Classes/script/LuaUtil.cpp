#include "Classes/script/LuaUtil.h"

#include <cstring>

#include "Classes/script/ResourceNames.h"
#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/script/ScriptEngine.h"
#include "engine/script/ScriptJson.h"

std::string LuaUtil::csti(const Json::Value& value) { return lune::script::jsonScalarText(value); }

// The two pushes put the table at -3, and lua_rawset pops both again. The table is back on top
// afterwards, which lets analyticalObject call this in a loop.
void LuaUtil::writeTableFormItem(lua_State* L, const std::string& key, const std::string& value) {
    lua_pushlstring(L, key.data(), key.size());
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

void LuaUtil::analyticalObject(lua_State* L, const Json::Value& value) { lune::script::fillTableFromJson(L, value); }

void LuaUtil::analyticalObject(lua_State* L, const std::map<std::string, std::string>& texts) {
    for (const auto& [key, text] : texts) writeTableFormItem(L, key, text);
}

Json::Value LuaUtil::analyticalTable(lua_State* L, bool pop) { return lune::script::tableToJson(L, pop); }

int LuaUtil::analyticalPushObject(lua_State* L, lune::Object* obj, const char* type) {
    if (!obj) {
        lua_pushnil(L);
        return -1;
    }
    lune::ScriptEngine* engine = lune::ScriptEngine::instance();
    // pushObject works on the engine's own state, so for another L, such as a coroutine, the
    // object would land on the wrong stack.
    if (engine->state() != L) {
        lua_pushnil(L);
        return -1;
    }
    engine->pushObject(obj, type);
    return 0;
}

void LuaUtil::analyticalObjectSender(lua_State* L, const Json::Value& value) {
    if (!lune::script::pushJsonTable(L, value)) {
        lune::log("[LUA ERROR] analyticalObjectSender _value is empty!");
        lua_pushnil(L);
    }
}

int LuaUtil::luaA_SetLoader(lua_State* L, lua_CFunction loader) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return -1;
    }
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return -1;
    }
    lua_pushcfunction(L, loader);
    // Slot 1, the package.preload searcher, stays in front.
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
    return 0;
}

int LuaUtil::luaA_DoFile(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const int status = luaA_LoadFile(L, name);
    // Nothing was pushed in this case, and `require` expects a string from a searcher that found
    // nothing.
    if (status == -1) {
        lua_pushstring(L, name);
        return 1;
    }
    // Either the chunk or the load error message is on top.
    return 1;
}

int LuaUtil::luaA_LoadFile(lua_State* L, const char* name) {
    std::string file = name ? name : "";
    if (file.find('.') == std::string::npos) file += ".lua";
    file = mappedResourceName(file);
    lune::FileUtils& fu = lune::FileUtils::instance();
    const std::string path = fu.fullPathForFilename(file);
    std::string bytes;
    if (path.empty() || !fu.getContents(path, bytes) || bytes.empty()) return -1;
    const std::string chunk = "@" + path;
    return luaL_loadbuffer(L, bytes.data(), bytes.size(), chunk.c_str());
}

void LuaUtil::luaA_increaseDefaultPath(lua_State* L, const char* dir) {
    std::string d = dir ? dir : "";
    if (d.empty()) d = lune::FileUtils::instance().writablePath();
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "path");
    const char* old = lua_tostring(L, -1);
    // With path "./?.lua" and dir "/data" this gives "./?.lua;/data/?.lua".
    lua_pushfstring(L, "%s;%s/?.lua", old ? old : "", d.c_str());
    lua_setfield(L, -3, "path");
    lua_pop(L, 2);
}
