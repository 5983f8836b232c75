#include "Classes/script/LuaManage.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Classes/loader/GameVersion.h"
#include "Classes/script/LuaUtil.h"
#include "Classes/script/ScriptRegistration.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/script/Binding.h"
#include "engine/script/ScriptEngine.h"

LuaManage* LuaManage::m_shared = nullptr;

namespace {

// Script type name of the UI toolkit's widget base (results of the letter "w").
constexpr const char* kWidgetType = "UIWidget";

Json::Value parseJson(const char* text) {
    Json::Value value;
    if (text) lune::parseJsonText(text, value);
    return value;
}

}  // namespace

LuaManage* LuaManage::sharedHD(bool create) {
    if (!m_shared && create) m_shared = new LuaManage();
    return m_shared;
}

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
    if (m_shared == this) m_shared = nullptr;
}

lua_State* LuaManage::state() const { return engine_->state(); }

int LuaManage::pushTable(lua_State* L, const Json::Value& value) {
    if (!L) return 0;
    lua_createtable(L, 0, static_cast<int>(value.isArray() || value.isObject() ? value.size() : 0));
    LuaUtil::analyticalObject(L, value);
    return 1;
}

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
    cppCallLuaFun("__G__TRACKBACK__", "%s", message);
    inTraceback_ = false;
}

bool LuaManage::hasLuaFunction(const char* name) const {
    lua_State* L = engine_->state();
    lua_getglobal(L, name ? name : "");
    const bool is = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return is;
}

bool LuaManage::cppCallLuaFun(const char* name, const char* format, ...) {
    bool anyPercent = false;
    for (const char* c = format; c && *c; ++c) {
        if (*c == '%') {
            anyPercent = true;
            break;
        }
    }
    if (!anyPercent) {
        lune::log("[LUA ERROR] must be use %% by format!");
        return false;
    }
    lua_State* L = engine_->state();
    lua_settop(L, 0);
    if (!name) name = "";
    lua_getglobal(L, name);
    if (!lua_isfunction(L, 1)) {
        lune::log("[LUA ERROR] name '%s' does not represent a Lua function", name);
        lua_settop(L, 0);
        return false;
    }

    va_list ap;
    va_start(ap, format);
    // The pieces are the texts between the "%" of format + "%". One pass pushes the arguments,
    // counts the "%" and notes the one-letter pieces after ":" (the results, read after the call).
    constexpr int kNoted = 16;
    char resultLetters[kNoted];
    int noted = 0;
    bool tooMany = false;
    int percents = 0;
    int pushed = 0;
    const char* results = nullptr;  // first piece after ":"
    const char* piece = format;
    for (const char* c = format;; ++c) {
        if (*c != '%' && *c != '\0') continue;
        if (c - piece == 1) {
            if (results) {
                if (noted < kNoted) resultLetters[noted++] = piece[0];
                else tooMany = true;
            } else {
                switch (piece[0]) {
                    case ':':
                        results = *c ? c + 1 : c;
                        break;
                    case 'd':
                        lua_pushnumber(L, va_arg(ap, int));
                        ++pushed;
                        break;
                    case 'f':
                        lua_pushnumber(L, static_cast<float>(va_arg(ap, double)));
                        ++pushed;
                        break;
                    case 'b':
                        lua_pushboolean(L, va_arg(ap, int) != 0);
                        ++pushed;
                        break;
                    case 's': {
                        const char* s = va_arg(ap, const char*);
                        if (s) lua_pushstring(L, s); else lua_pushnil(L);
                        ++pushed;
                        break;
                    }
                    case 'j': {
                        const Json::Value value = parseJson(va_arg(ap, const char*));
                        if (value.isNull()) {
                            lune::log("[LUA ERROR] Json Value cannot be null ");
                            lua_pushnil(L);
                        } else {
                            pushTable(L, value);
                        }
                        ++pushed;
                        break;
                    }
                    case 'x': {
                        const char* tag = va_arg(ap, const char*);
                        if (!tag || !*tag) {
                            lune::log("[LUA ERROR] The data can not be empty ");
                            lua_pushnil(L);
                        } else {
                            pushXTable(L, tag);
                        }
                        ++pushed;
                        break;
                    }
                    case 'o':
                        LuaUtil::analyticalPushObject(L, va_arg(ap, lune::Object*), "Object");
                        ++pushed;
                        break;
                    default:
                        break;
                }
            }
        }
        if (*c == '\0') break;
        ++percents;
        piece = c + 1;
    }

    int nresults = 0;
    if (results) {
        // All "%" of the format, less the arguments pushed, less one.
        nresults = percents - pushed - 1;
        if (nresults < 0) nresults = 0;
    }

    if (lua_pcall(L, pushed, nresults, 0) != 0) {
        va_end(ap);
        const char* m = lua_tostring(L, -1);
        const std::string message = m ? m : "(error object is not a string)";
        lua_settop(L, 0);
        lastError_ = message;
        reportError(message.c_str());
        lua_settop(L, 0);
        return false;
    }
    if (!results) {
        va_end(ap);
        return true;
    }

    if (tooMany) {
        // More result pieces than noted: read the letters from the format again.
        noted = 0;
    }
    int index = 1;
    bool ok = true;
    const char* p = results;
    for (int k = 0; ok && index <= nresults; ++k) {
        char letter;
        if (!tooMany) {
            if (k >= noted) break;
            letter = resultLetters[k];
        } else {
            const char* end = p;
            while (*end && *end != '%') ++end;
            const bool single = end - p == 1;
            letter = single ? p[0] : '\0';
            const bool last = !*end;
            p = end + 1;
            if (!single) {
                if (last) break;
                continue;
            }
            if (last) p = end;
        }
        switch (letter) {
            case 'd':
                if (lua_isnumber(L, index)) {
                    *va_arg(ap, int*) = lune::script::toInt(L, index);
                } else {
                    lune::log("[LUA ERROR] return value is not int");
                    ok = false;
                }
                ++index;
                break;
            case 'f':
                if (lua_isnumber(L, index)) {
                    *va_arg(ap, float*) = static_cast<float>(lua_tonumber(L, index));
                } else {
                    lune::log("[LUA ERROR] return value is not float");
                    ok = false;
                }
                ++index;
                break;
            case 'b':
                if (lua_isboolean(L, index)) {
                    *va_arg(ap, bool*) = lua_toboolean(L, index) != 0;
                } else {
                    lune::log("[LUA ERROR] return value is not boolean");
                    ok = false;
                }
                ++index;
                break;
            case 's':
                if (lua_isstring(L, index)) {
                    *va_arg(ap, const char**) = lua_tostring(L, index);
                } else {
                    lune::log("[LUA ERROR] return value is not string");
                    ok = false;
                }
                ++index;
                break;
            case 'o': {
                lune::Object* obj = nullptr;
                if (lune::ScriptEngine::objectOfType(L, index, "Object", obj) >= 0) {
                    *va_arg(ap, lune::Object**) = obj;
                } else {
                    lune::log("[LUA ERROR] return value is not Object type");
                    ok = false;
                }
                ++index;
                break;
            }
            case 'w': {
                lune::Object* obj = nullptr;
                if (lune::ScriptEngine::objectOfType(L, index, kWidgetType, obj) >= 0) {
                    *va_arg(ap, lune::Object**) = obj;
                } else {
                    lune::log("[LUA ERROR] return value is not %s type", kWidgetType);
                    ok = false;
                }
                ++index;
                break;
            }
            case 't':
                if (lua_istable(L, index)) {
                    lua_pushvalue(L, index);
                    *va_arg(ap, Json::Value*) = LuaUtil::analyticalTable(L, true);
                } else {
                    lune::log("[LUA ERROR] return value is not table type");
                    ok = false;
                }
                ++index;
                break;
            default:
                break;
        }
    }
    va_end(ap);
    if (!ok) {
        lua_settop(L, 0);
        return false;
    }
    return true;
}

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
    const std::string downloaded = fu.writablePath() + GameVersion::getResNameByName(name);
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
