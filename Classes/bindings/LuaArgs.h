// Argument reading shared by the native functions for scripts: arguments by stack position (a
// one-argument function reads the last one), and the pattern log of a wrong argument,
// "[LUA ERROR] <name> - arg0 is must to be <kind>".
#pragma once

#include <lua.hpp>

#include <string>

#include "Classes/script/LuaUtil.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptEngine.h"

namespace luaargs {

inline void argError(const char* fn, const char* kind) { lune::log("[LUA ERROR] %s - arg0 is must to be %s", fn, kind); }

inline bool textAt(lua_State* L, int index, std::string& out) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, index)) return false;
    std::size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    out.assign(s, n);
    return true;
}

// The last argument as text; false (after the pattern log) when it is not one.
inline bool lastText(lua_State* L, const char* fn, std::string& out) {
    if (textAt(L, -1, out)) return true;
    argError(fn, "string");
    return false;
}

inline bool lastNumber(lua_State* L, const char* fn, const char* kind, double& out) {
    if (lua_gettop(L) < 1 || !lua_isnumber(L, -1)) {
        argError(fn, kind);
        return false;
    }
    out = lua_tonumber(L, -1);
    return true;
}

// The native object of a script value when it is of class T, whatever script type the value was
// handed out with (scripts get many objects as "Object" and need not cast them first).
template <class T>
T* nativeAt(lua_State* L, int index) {
    if (index > lua_gettop(L) || !lune::ScriptEngine::isObjectOfType(L, index, "Object")) return nullptr;
    return dynamic_cast<T*>(lune::ScriptEngine::toObject(L, index));
}

inline void pushObject(lua_State* L, lune::Object* obj, const char* type) { LuaUtil::analyticalPushObject(L, obj, type); }

}  // namespace luaargs
