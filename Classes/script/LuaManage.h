// The script host: owns the script engine's state for the game, calls global script functions by
// name with a format text, runs script files, and delivers the script handlers of native objects.
//
// Format: "%"-separated letters; before the piece ":" each letter pushes one argument taken from the
// variadic arguments (d int, f double, b int as truth, s text, j JSON text as a table, x a tag: the
// language texts as a table, o engine object), after it each letter receives one result through a
// pointer (d int*, f float*, b bool*, s const char**, o lune::Object**, w lune::Object** (a UI
// widget), t Json::Value*). "%" alone: no argument, no result. Texts received through "s" stay
// valid until the next call (ScriptCallFormat.h has the rules of the format text).
//
// Typed calls (callScript, callScriptFor) make the same call with the format taken from the C++
// types: int d, float or double f (sent in single precision), bool b, const char* or std::string s,
// Json::Value j (pushed as a table), ScriptLanguageTexts x, a pointer to an engine object (or
// nullptr) o; results int, float, bool, std::string (an owned copy), lune::Object*, Json::Value.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include <json/value.h>

#include "engine/core/Array.h"
#include "engine/core/Object.h"
#include "engine/scene/Node.h"

namespace lune {
class ScriptEngine;
}

// The argument "x" of a typed call: the language texts as a table (the tag must not be empty).
struct ScriptLanguageTexts {
    const char* tag = nullptr;
};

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
    // The typed front end: calls `name` with the arguments; true when it ran.
    template <class... Args>
    bool callScript(const char* name, const Args&... args) {
        if (!beginCall(name)) return false;
        (pushTyped(args), ...);
        return finishCall(static_cast<int>(sizeof...(Args)), 0);
    }
    // ... and reads its first result as R; nothing when the call failed or the result is not an R
    // (logged as cppCallLuaFun logs it). A nil object result is a null pointer.
    template <class R, class... Args>
    std::optional<R> callScriptFor(const char* name, const Args&... args) {
        static_assert(std::is_same_v<R, int> || std::is_same_v<R, float> || std::is_same_v<R, bool> ||
                          std::is_same_v<R, std::string> || std::is_same_v<R, lune::Object*> ||
                          std::is_same_v<R, Json::Value>,
                      "a script result is int, float, bool, std::string, lune::Object* or Json::Value");
        if (!beginCall(name)) return std::nullopt;
        (pushTyped(args), ...);
        if (!finishCall(static_cast<int>(sizeof...(Args)), 1)) return std::nullopt;
        R out{};
        if (!finishTypedResult(readResult(1, out))) return std::nullopt;
        return out;
    }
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
    template <class>
    static constexpr bool kNoScriptLetter = false;
    template <class T>
    void pushTyped(const T& value) {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int> || std::is_same_v<D, std::string> ||
                      std::is_same_v<D, Json::Value> || std::is_same_v<D, ScriptLanguageTexts>) {
            pushArgument(value);
        } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
            pushArgument(static_cast<double>(value));
        } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
            pushArgument(static_cast<const char*>(value));
        } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
            pushArgument(static_cast<lune::Object*>(nullptr));
        } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<lune::Object, std::remove_pointer_t<D>>) {
            pushArgument(static_cast<lune::Object*>(value));
        } else {
            static_assert(kNoScriptLetter<D>, "no script argument for this type");
        }
    }
    // Clears the stack and pushes the function; false (logged) when there is no such function.
    bool beginCall(const char* name);
    // Runs the pushed call; a script error goes to "__G__TRACKBACK__" and clears the stack.
    bool finishCall(int pushed, int nresults);
    // A failed result read clears the stack, as cppCallLuaFun does.
    bool finishTypedResult(bool ok);
    void pushArgument(int value);
    void pushArgument(double value);
    void pushArgument(bool value);
    void pushArgument(const char* text);
    void pushArgument(const std::string& text);
    void pushArgument(const Json::Value& value);
    void pushArgument(ScriptLanguageTexts texts);
    void pushArgument(lune::Object* object);
    // Each read logs the mismatch and leaves `out` alone when the value is not of the kind.
    bool readResult(int index, int& out);
    bool readResult(int index, float& out);
    bool readResult(int index, bool& out);
    bool readResult(int index, std::string& out);
    bool readResult(int index, lune::Object*& out);
    bool readResult(int index, Json::Value& out);
    bool readObject(int index, const char* type, lune::Object*& out);
    const char* readText(int index);
    // Loads and runs a chunk; script errors go to "__G__TRACKBACK__". Leaves `nresults` values.
    bool runChunk(const std::string& bytes, const std::string& chunkName, int nresults, std::string* error);
    void reportError(const char* message);

    static LuaManage* m_shared;
    lune::ScriptEngine* engine_ = nullptr;
    bool inTraceback_ = false;
    std::string lastError_;
};
