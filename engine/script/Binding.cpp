#include "engine/script/Binding.h"

#include <tolua++.h>

#include <cstdio>
#include <deque>

#include "engine/core/Log.h"

namespace lune::script {

namespace {
// Thunks point at their info for the life of the process.
std::deque<BindingInfo>& infos() {
    static std::deque<BindingInfo> all;
    return all;
}
// Every native entry runs through here: the calling state is marked for the call (a coroutine's
// own stack, not the main state's), then the binding itself runs with the info in upvalue 1.
int callingStateTrampoline(lua_State* L) {
    CallingState calling(L);
    auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(2)));
    return fn(L);
}

void pushEntry(lua_State* L, const char* binding, const char* name, const char* cls, lua_CFunction fn) {
    infos().push_back(BindingInfo{binding, name, cls});
    lua_pushlightuserdata(L, &infos().back());
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
    lua_pushcclosure(L, &callingStateTrampoline, 2);
}
}  // namespace

void registerClass(lua_State* L, const char* name, const char* base, const Binding* entries, std::size_t count) {
    ScriptEngine* engine = ScriptEngine::current();
    if (engine && engine->state() == L) {
        engine->registerType(name, base);
    } else {
        tolua_usertype(L, name);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_cclass(L, name, name, base, nullptr);
        tolua_endmodule(L);
    }
    tolua_beginmodule(L, nullptr);
    tolua_beginmodule(L, name);
    for (std::size_t i = 0; i < count; ++i) {
        lua_pushstring(L, entries[i].name);
        pushEntry(L, (std::string(name) + "_" + entries[i].name).c_str(), entries[i].name, name, entries[i].fn);
        lua_rawset(L, -3);
    }
    tolua_endmodule(L);
    tolua_endmodule(L);
}

void registerFunction(lua_State* L, const char* name, lua_CFunction fn) {
    pushEntry(L, name, name, "", fn);
    lua_setglobal(L, name);
}

void registerFunctions(lua_State* L, const Binding* entries, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) registerFunction(L, entries[i].name, entries[i].fn);
}

void logRefusedArgument(lua_State* L, const char* kind) {
    if (kind) {
        log("[LUA ERROR] %s - arg0 is must to be %s", currentInfo(L).name, kind);
    } else {
        logInvalidNativeObject();
    }
}

const BindingInfo& currentInfo(lua_State* L) {
    // Valid only while a closure made by registerClass is running, since upvalue 1 belongs to the
    // running function.
    return *static_cast<const BindingInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void raiseWrongType(lua_State* L, int index, const char* type, bool classFunction) {
    // tolua reports only what it refuses (and takes nil as a valid object), so describe the
    // value ourselves when it says yes.
    tolua_Error err{};
    const bool accepted = classFunction ? tolua_isusertable(L, index, type, 0, &err) != 0
                                        : tolua_isusertype(L, index, type, 0, &err) != 0;
    if (accepted) {
        err.index = index;
        err.array = 0;
        err.type = type;
    }
    char msg[256];
    // tolua reads the leading "#f" as a marker: it strips it and appends the argument's index,
    // actual type and expected type, taken from err.
    std::snprintf(msg, sizeof msg, "#ferror in function '%s'.", currentInfo(L).binding.c_str());
    tolua_error(L, msg, &err);
    // tolua_error does not return; this keeps the compiler's view of the function honest.
    lua_error(L);
    __builtin_unreachable();
}

void raiseMissingObject(lua_State* L) {
    luaL_error(L, "invalid 'cobj' in function '%s'", currentInfo(L).binding.c_str());
    __builtin_unreachable();
}

void logWrongCount(const char* name, int given, int expected, bool classFunction) {
    // The two forms differ only in the order of the trailing space and line break.
    if (classFunction) {
        log("%s has wrong number of arguments: %d, was expecting %d\n ", name, given, expected);
    } else {
        log("%s has wrong number of arguments: %d, was expecting %d \n", name, given, expected);
    }
}

void logConversion(lua_State* L, int index, const char* expected) {
    const char* got = tolua_typename(L, index);
    log("[LUA ERROR] %s: argument #%d is '%s'; '%s' expected.", currentInfo(L).binding.c_str(), index,
        got ? got : "?", expected);
    lua_pop(L, 1);  // tolua_typename leaves the name on the stack
}

void logInvalidNativeObject() { log("Invalid Native Object"); }

bool isTypeTable(lua_State* L, int index, const char* type) {
    tolua_Error err;
    return tolua_isusertable(L, index, type, 0, &err) != 0;
}

bool checkCount(lua_State* L, int given, int expected) {
    if (given == expected) return true;
    logWrongCount(currentInfo(L).name, given, expected, false);
    return false;
}

bool readNumberField(lua_State* L, int table, const char* key, float& out) {
    lua_getfield(L, table, key);
    // lua_isnumber also accepts strings that convert, so "12" reads as 12. Otherwise out keeps its
    // old value, and the pop leaves the stack balanced either way.
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok) out = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return ok;
}

namespace {
void setNumber(lua_State* L, const char* key, double v) {
    // Expects the table on top of the stack; the pushed number moves it to -2, and setfield pops
    // the number again.
    lua_pushnumber(L, v);
    lua_setfield(L, -2, key);
}
bool readByte(lua_State* L, int table, const char* key, uint8_t& out, bool optional) {
    float f = 0;
    // An optional channel that is absent or not a number counts as success and leaves out as the
    // caller set it.
    if (!readNumberField(L, table, key, f)) return optional;
    // Clamps before the cast, which drops fractions: 300 becomes 255, -5 becomes 0 and 127.9
    // becomes 127.
    out = static_cast<uint8_t>(f < 0 ? 0 : (f > 255 ? 255 : f));
    return true;
}
}  // namespace

void Value<Point>::push(lua_State* L, Point p) {
    lua_createtable(L, 0, 2);
    setNumber(L, "x", p.x);
    setNumber(L, "y", p.y);
}

void Value<Size>::push(lua_State* L, Size s) {
    lua_createtable(L, 0, 2);
    setNumber(L, "width", s.width);
    setNumber(L, "height", s.height);
}

void Value<Rect>::push(lua_State* L, const Rect& r) {
    lua_createtable(L, 0, 4);
    setNumber(L, "x", r.origin.x);
    setNumber(L, "y", r.origin.y);
    setNumber(L, "width", r.size.width);
    setNumber(L, "height", r.size.height);
}

bool Value<Rgb>::check(lua_State* L, int i, Rgb& out) {
    // Reading stops at the first bad channel, so after a failure out may be partly written.
    return lua_istable(L, i) && readByte(L, i, "r", out.r, false) && readByte(L, i, "g", out.g, false) &&
           readByte(L, i, "b", out.b, false);
}

void Value<Rgb>::push(lua_State* L, Rgb c) {
    lua_createtable(L, 0, 3);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
}

bool Value<Rgba>::check(lua_State* L, int i, Rgba& out) {
    // Set first because alpha is optional: {r=10, g=20, b=30} comes out opaque.
    out.a = 255;
    return lua_istable(L, i) && readByte(L, i, "r", out.r, false) && readByte(L, i, "g", out.g, false) &&
           readByte(L, i, "b", out.b, false) && readByte(L, i, "a", out.a, true);
}

void Value<Rgba>::push(lua_State* L, Rgba c) {
    lua_createtable(L, 0, 4);
    setNumber(L, "r", c.r);
    setNumber(L, "g", c.g);
    setNumber(L, "b", c.b);
    setNumber(L, "a", c.a);
}

}  // namespace lune::script
