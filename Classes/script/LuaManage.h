// The script host: owns the script engine's state for the game, calls global script functions by
// name with a format text, runs script files, and delivers the script handlers of native objects.
//
// Format: "%"-separated letters; before the piece ":" each letter pushes one argument taken from the
// variadic arguments (d int, f double, b int as truth, s text, j JSON text as a table, x a tag: the
// language texts as a table, o engine object), after it each letter receives one result through a
// pointer (d int*, f float*, b bool*, s const char**, o lune::Object**, w lune::Object** (a UI
// widget), t Json::Value*). "%" alone: no argument, no result. Texts received through "s" stay
// valid until the next call.
#pragma once

#include <lua.hpp>

#include <map>
#include <string>

#include <json/value.h>

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/scene/Node.h"

namespace lune {
class ScriptEngine;
}

class LuaManage : public lune::Node {
public:
    // The host; with create true it is made on first use (see the constructor for the order).
    static LuaManage* sharedHD(bool create);
    // Deletes the host and closes the script state (teardown and tests).
    static void purgeShared();

    // Whether the scripts define a global function of that name (nothing is logged).
    bool hasLuaFunction(const char* name) const;
    // Calls the global script function `name`; true when it ran and every result was accepted.
    bool cppCallLuaFun(const char* name, const char* format, ...);
    // Calls the custom callback a script registered on `nativeObject` with the object and the value.
    void cppCallCustomCBackLuaFun(lune::Object* nativeObject, lune::Object* obj, const Json::Value& value);
    // Runs a script file: the mapped name in the writable directory when it is there, else the
    // packaged file. False when no file was found or the script failed.
    bool registerLuaFile(const std::string& name);
    // Runs a file and reports its first result: false when it fails or returns false.
    bool runScriptFile(const std::string& path, std::string* error = nullptr);
    // The desktop program's --script: a path relative to the working directory, run in the host
    // (made if needed); a failure is reported on standard error, or handed back in `error` (the
    // script's message with its traceback) when one is given.
    static bool runMainScript(const std::string& path, std::string* error = nullptr);
    // The last error of a script file or chunk run by the host (message and traceback).
    const std::string& lastError() const { return lastError_; }

    int pushTable(lua_State* L, const Json::Value& value);
    int pushXTable(lua_State* L, const char* tag);

    lua_State* state() const;
    lune::ScriptEngine* engine() const { return engine_; }

    // Language texts (key to text); a key already present keeps its text.
    std::map<std::string, std::string> languageTexts;
    // The objects "getModelData" reads by index (retained).
    lune::Array* modelDataList = nullptr;

    ~LuaManage() override;

private:
    LuaManage();
    // Loads and runs a chunk; script errors go to "__G__TRACKBACK__". Leaves `nresults` values.
    bool runChunk(const std::string& bytes, const std::string& chunkName, int nresults, std::string* error);
    void reportError(const char* message);

    static LuaManage* m_shared;
    lune::ScriptEngine* engine_ = nullptr;
    bool inTraceback_ = false;
    std::string lastError_;
};
