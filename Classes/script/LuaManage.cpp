#include "Classes/script/LuaManage.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Classes/script/ResourceNames.h"
#include "Classes/script/LuaUtil.h"
#include "Classes/script/ScriptCallFormat.h"
#include "Classes/script/ScriptRegistration.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/script/Binding.h"
#include "engine/script/ScriptEngine.h"

// Set by sharedHD and cleared by the destructor, so it is null before the first creating call and
// after the host is gone.
LuaManage* LuaManage::m_shared = nullptr;

namespace {

// Script type name of the UI toolkit's widget base (results of the letter "w").
constexpr const char* kWidgetType = "UIWidget";

// Null text leaves the value at JSON null, which the "j" argument treats as an error.
Json::Value parseJson(const char* text) {
    Json::Value value;
    if (text) lune::parseJsonText(text, value);
    return value;
}

}  // namespace

// With create false the result is null until someone has made the host. m_shared is assigned only
// after the constructor has returned, so code the constructor calls must use the state it is
// handed and not ask for the host here.
LuaManage* LuaManage::sharedHD(bool create) {
    if (!m_shared && create) m_shared = new LuaManage();
    return m_shared;
}

// The host goes first because it points into the engine. Clearing m_shared is left to the
// destructor, so nobody else may still hold a retain on the host at this point.
void LuaManage::purgeShared() {
    if (!m_shared) return;
    LuaManage* host = m_shared;
    host->release();
    lune::ScriptEngine::destroyInstance();
}

LuaManage::LuaManage() {
    modelDataList = lune::Array::create();
    modelDataList->retain();
    engine_ = lune::ScriptEngine::instance();
    lua_State* L = engine_->state();
    registerScriptSurface(L);
    LuaUtil::luaA_increaseDefaultPath(L, "");
    LuaUtil::luaA_SetLoader(L, &LuaUtil::luaA_DoFile);
}

LuaManage::~LuaManage() {
    lune::releaseAndClear(modelDataList);
    // The comparison keeps the destruction of any other instance from clearing the shared pointer.
    if (m_shared == this) m_shared = nullptr;
}

lua_State* LuaManage::state() const { return engine_->state(); }

// Returns how many values were pushed: 0 without a state, else 1. The size is only a preallocation
// hint, so an object with 3 keys reserves 3 slots, and a scalar, which has no members, reserves
// none.
int LuaManage::pushTable(lua_State* L, const Json::Value& value) {
    if (!L) return 0;
    lua_createtable(L, 0, static_cast<int>(value.isArray() || value.isObject() ? value.size() : 0));
    LuaUtil::analyticalObject(L, value);
    return 1;
}

// The tag is not used: whichever one is passed, the whole of languageTexts becomes the table.
int LuaManage::pushXTable(lua_State* L, const char* /*tag*/) {
    if (!L) return 0;
    lua_createtable(L, 0, static_cast<int>(languageTexts.size()));
    LuaUtil::analyticalObject(L, languageTexts);
    return 1;
}

void LuaManage::reportError(const char* message) {
    if (inTraceback_) {
        // A failing "__G__TRACKBACK__" must not report itself again.
        lune::log("[LUA ERROR] %s", message);
        return;
    }
    inTraceback_ = true;
    callScript("__G__TRACKBACK__", message);
    inTraceback_ = false;
}

bool LuaManage::hasLuaFunction(const char* name) const {
    lua_State* L = engine_->state();
    lua_getglobal(L, name ? name : "");
    const bool is = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return is;
}

bool LuaManage::beginCall(const char* name) {
    lua_State* L = engine_->state();
    lua_settop(L, 0);
    if (!name) name = "";
    lua_getglobal(L, name);
    if (!lua_isfunction(L, 1)) {
        lune::log("[LUA ERROR] name '%s' does not represent a Lua function", name);
        lua_settop(L, 0);
        return false;
    }
    return true;
}

bool LuaManage::finishCall(int pushed, int nresults) {
    lua_State* L = engine_->state();
    if (lua_pcall(L, pushed, nresults, 0) == 0) return true;
    const char* m = lua_tostring(L, -1);
    const std::string message = m ? m : "(error object is not a string)";
    lua_settop(L, 0);
    lastError_ = message;
    reportError(message.c_str());
    lua_settop(L, 0);
    return false;
}

void LuaManage::pushArgument(int value) { lua_pushnumber(engine_->state(), value); }

void LuaManage::pushArgument(double value) {
    // Reals go to the scripts in single precision, as the letter "f" always sent them.
    lua_pushnumber(engine_->state(), static_cast<float>(value));
}

void LuaManage::pushArgument(bool value) { lua_pushboolean(engine_->state(), value); }

void LuaManage::pushArgument(const char* text) {
    lua_State* L = engine_->state();
    if (text) lua_pushstring(L, text);
    else lua_pushnil(L);
}

void LuaManage::pushArgument(const std::string& text) { lua_pushlstring(engine_->state(), text.data(), text.size()); }

void LuaManage::pushArgument(const Json::Value& value) {
    lua_State* L = engine_->state();
    if (value.isNull()) {
        lune::log("[LUA ERROR] Json Value cannot be null ");
        lua_pushnil(L);
    } else {
        pushTable(L, value);
    }
}

void LuaManage::pushArgument(ScriptLanguageTexts texts) {
    lua_State* L = engine_->state();
    if (!texts.tag || !*texts.tag) {
        lune::log("[LUA ERROR] The data can not be empty ");
        lua_pushnil(L);
    } else {
        pushXTable(L, texts.tag);
    }
}

void LuaManage::pushArgument(lune::Object* object) {
    LuaUtil::analyticalPushObject(engine_->state(), object, "Object");
}

bool LuaManage::readResult(int index, int& out) {
    lua_State* L = engine_->state();
    if (!lua_isnumber(L, index)) {
        lune::log("[LUA ERROR] return value is not int");
        return false;
    }
    out = lune::script::toInt(L, index);
    return true;
}

bool LuaManage::readResult(int index, float& out) {
    lua_State* L = engine_->state();
    if (!lua_isnumber(L, index)) {
        lune::log("[LUA ERROR] return value is not float");
        return false;
    }
    out = static_cast<float>(lua_tonumber(L, index));
    return true;
}

bool LuaManage::readResult(int index, bool& out) {
    lua_State* L = engine_->state();
    if (!lua_isboolean(L, index)) {
        lune::log("[LUA ERROR] return value is not boolean");
        return false;
    }
    out = lua_toboolean(L, index) != 0;
    return true;
}

const char* LuaManage::readText(int index) {
    lua_State* L = engine_->state();
    if (!lua_isstring(L, index)) {
        lune::log("[LUA ERROR] return value is not string");
        return nullptr;
    }
    return lua_tostring(L, index);
}

bool LuaManage::readResult(int index, std::string& out) {
    lua_State* L = engine_->state();
    if (!readText(index)) return false;
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    out.assign(text, length);
    return true;
}

bool LuaManage::readObject(int index, const char* type, lune::Object*& out) {
    lune::Object* obj = nullptr;
    if (lune::ScriptEngine::objectOfType(engine_->state(), index, type, obj) < 0) {
        lune::log("[LUA ERROR] return value is not %s type", type);
        return false;
    }
    out = obj;
    return true;
}

bool LuaManage::readResult(int index, lune::Object*& out) { return readObject(index, "Object", out); }

bool LuaManage::readResult(int index, Json::Value& out) {
    lua_State* L = engine_->state();
    if (!lua_istable(L, index)) {
        lune::log("[LUA ERROR] return value is not table type");
        return false;
    }
    lua_pushvalue(L, index);
    out = LuaUtil::analyticalTable(L, true);
    return true;
}

bool LuaManage::cppCallLuaFun(const char* name, const char* format, ...) {
    const ScriptCallFormat shape = parseScriptCallFormat(format);
    if (!shape.valid) {
        lune::log("[LUA ERROR] must be use %% by format!");
        return false;
    }
    if (!beginCall(name)) return false;

    va_list ap;
    va_start(ap, format);
    for (std::size_t i = 0; i < shape.arguments.size(); ++i) {
        switch (shape.arguments[i]) {
            case 'd':
                pushArgument(va_arg(ap, int));
                break;
            case 'f':
                pushArgument(va_arg(ap, double));
                break;
            case 'b':
                pushArgument(va_arg(ap, int) != 0);
                break;
            case 's':
                pushArgument(va_arg(ap, const char*));
                break;
            case 'j':
                pushArgument(parseJson(va_arg(ap, const char*)));
                break;
            case 'x':
                pushArgument(ScriptLanguageTexts{va_arg(ap, const char*)});
                break;
            case 'o':
                pushArgument(va_arg(ap, lune::Object*));
                break;
            default:
                break;
        }
    }
    if (!finishCall(shape.pushed, shape.resultCount)) {
        va_end(ap);
        return false;
    }

    int index = 1;
    bool ok = true;
    for (std::size_t k = 0; ok && index <= shape.resultCount && k < shape.results.size(); ++k) {
        switch (shape.results[k]) {
            case 'd':
                ok = readResult(index++, *va_arg(ap, int*));
                break;
            case 'f':
                ok = readResult(index++, *va_arg(ap, float*));
                break;
            case 'b':
                ok = readResult(index++, *va_arg(ap, bool*));
                break;
            case 's': {
                // Stays valid until the next call clears the stack.
                const char* text = readText(index++);
                ok = text != nullptr;
                if (ok) *va_arg(ap, const char**) = text;
                break;
            }
            case 'o':
                ok = readResult(index++, *va_arg(ap, lune::Object**));
                break;
            case 'w':
                ok = readObject(index++, kWidgetType, *va_arg(ap, lune::Object**));
                break;
            case 't':
                ok = readResult(index++, *va_arg(ap, Json::Value*));
                break;
            default:
                break;
        }
    }
    va_end(ap);
    if (!ok) {
        lua_settop(engine_->state(), 0);
        return false;
    }
    return true;
}

bool LuaManage::finishTypedResult(bool ok) {
    if (!ok) lua_settop(engine_->state(), 0);
    return ok;
}

// Without a handler registered on the object this does nothing. The handler gets two arguments,
// and its results are discarded.
void LuaManage::cppCallCustomCBackLuaFun(lune::Object* nativeObject, lune::Object* obj, const Json::Value& value) {
    if (!nativeObject) {
        lune::assertSoft("CLuaManager.cppCallCustomCBackLuaFun - invalid uNativeObject");
        return;
    }
    lua_State* L = engine_->state();
    const int top = lua_gettop(L);
    if (!engine_->pushHandler(nativeObject, lune::ScriptHandlerKind::Custom)) return;
    LuaUtil::analyticalPushObject(L, obj, "Object");
    LuaUtil::analyticalObjectSender(L, value);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        const char* m = lua_tostring(L, -1);
        const std::string message = m ? m : "(error object is not a string)";
        lua_settop(L, top);
        reportError(message.c_str());
    }
    lua_settop(L, top);
}

bool LuaManage::runChunk(const std::string& bytes, const std::string& chunkName, int nresults, std::string* error) {
    lua_State* L = engine_->state();
    // The error carries the traceback of where it was raised (the stack is gone once pcall returns).
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) lua_getfield(L, -1, "traceback");
    else lua_pushnil(L);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    const int handler = lua_gettop(L);
    const bool haveHandler = !lua_isnil(L, handler);
    int rc = luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str());
    if (rc == 0) rc = lua_pcall(L, 0, nresults, haveHandler ? handler : 0);
    if (rc != 0) {
        const char* m = lua_tostring(L, -1);
        const std::string message = m ? m : "(error object is not a string)";
        lua_pop(L, 2);  // the error and the handler
        lastError_ = message;
        lune::log("[LUA ERROR] %s", message.c_str());
        if (error) *error = message;
        lua_getglobal(L, "__G__TRACKBACK__");
        const bool haveTraceback = lua_isfunction(L, -1);
        lua_pop(L, 1);
        if (haveTraceback) {
            const int top = lua_gettop(L);
            reportError(message.c_str());
            lua_settop(L, top);
        }
        return false;
    }
    lua_remove(L, handler);
    return true;
}

bool LuaManage::registerLuaFile(const std::string& name) {
    lune::FileUtils& fu = lune::FileUtils::instance();
    const std::string downloaded = fu.writablePath() + mappedResourceName(name);
    std::string path;
    if (fu.isFileExist(downloaded)) {
        path = downloaded;
    } else if (lune::FileUtils::isAbsolute(name)) {
        path = name;
    } else {
        // The packaged file under the unmapped name: the resource directories only.
        for (const std::string& dir : fu.searchPaths()) {
            std::string candidate = dir;
            if (!candidate.empty() && candidate.back() != '/') candidate += '/';
            candidate += name;
            if (fu.isFileExist(candidate)) {
                path = candidate;
                break;
            }
        }
    }
    std::string bytes;
    if (path.empty() || !fu.getContents(path, bytes)) {
        lune::log("[LUA ERROR] script file not found: %s", name.c_str());
        lastError_ = "script file not found: " + name;
        return false;
    }
    lua_State* L = engine_->state();
    const int top = lua_gettop(L);
    const bool ok = runChunk(bytes, "@" + path, 0, nullptr);
    lua_settop(L, top);
    return ok;
}

bool LuaManage::runScriptFile(const std::string& path, std::string* error) {
    lune::FileUtils& fu = lune::FileUtils::instance();
    const std::string full = fu.fullPathForFilename(path);
    std::string bytes;
    if (full.empty() || !fu.getContents(full, bytes)) {
        lune::log("[LUA ERROR] script file not found: %s", path.c_str());
        lastError_ = "script file not found: " + path;
        if (error) *error = lastError_;
        return false;
    }
    lua_State* L = engine_->state();
    const int top = lua_gettop(L);
    if (!runChunk(bytes, "@" + full, 1, error)) {
        lua_settop(L, top);
        return false;
    }
    // Returning nothing counts as success; only an explicit false fails.
    const bool ok = !(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    if (!ok && error) *error = "script returned false";
    lua_settop(L, top);
    return ok;
}

bool LuaManage::runMainScript(const std::string& path, std::string* error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string why;
    const bool ok = sharedHD(true)->runScriptFile(ec ? path : absolute.string(), &why);
    if (ok) return true;
    if (error) *error = why;
    else std::fprintf(stderr, "tamberlune: script %s failed: %s\n", path.c_str(), why.c_str());
    return false;
}
