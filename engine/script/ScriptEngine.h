// The owner of the one script state: the typed userdata of engine objects, the two registry tables
// that map a script id to its object and to its type name, and the script handlers registered on
// native objects.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/script/PointerSet.h"

namespace lune {

class Object;

// A scroll view's two notices: its content scrolled, its content zoomed.
enum class ScriptHandlerKind { Custom = 0, ActionComplete = 1, ActionFrameEvent = 2, ScrollViewScroll = 3, ScrollViewZoom = 4 };
constexpr int kScriptHandlerKinds = 5;

class ScriptEngine {
public:
    // The process's script engine, created (with a fresh state) on first use.
    static ScriptEngine* instance();
    // The engine when it exists, else null.
    static ScriptEngine* current();
    // Closes the state; every script value of an engine object is forgotten. Tests and teardown.
    static void destroyInstance();

    // The state script calls go to: while a native function runs, the state it was called on (the
    // main state or a coroutine), so what it pushes and calls lands on the calling script's stack.
    lua_State* state() const { return active_ ? active_ : L_; }
    // The main state, for what belongs to the whole engine (types, the registry).
    lua_State* mainState() const { return L_; }
    // Whether L is the main state or one of its coroutines.
    bool owns(lua_State* L) const;

    // Registers a script type under `name` derived from `base` (empty for a root type). Registering a
    // name twice keeps the first registration.
    void registerType(const char* name, const char* base);
    bool hasType(const char* name) const;

    // Pushes the object as a userdata of `type`, or nil for none. The same object always gives the
    // same script value; an object is recorded in the registry tables the first time it is pushed.
    void pushObject(Object* obj, const char* type);
    // Records an object in the registry tables without pushing it (gives it a script id).
    void recordObject(Object* obj, const char* type);
    // The object a userdata stands for; null for a destroyed object or any other value.
    static Object* toObject(lua_State* L, int index);
    // Whether the value at index is a userdata of `type` or of a type derived from it.
    static bool isObjectOfType(lua_State* L, int index, const char* type);
    // For results: 0 with none for nil, 1 with the object (none when destroyed) for a userdata of
    // `type` or a derived type, -1 for anything else.
    static int objectOfType(lua_State* L, int index, const char* type, Object*& out);
    // Number of entries of the id-to-object table (objects scripts know and that still live).
    std::size_t knownObjectCount() const;
    // Number of userdata handed out for objects that scripts have not let go of yet.
    std::size_t liveUserdataCount() const { return userdata_.size(); }
    // The type name recorded for a script id, or "" when the id is unknown.
    std::string recordedTypeName(uint32_t scriptId) const;

    // Script handlers: one function per kind per object; setting again replaces it.
    void setHandler(Object* obj, ScriptHandlerKind kind, int functionIndex);
    void removeHandler(Object* obj, ScriptHandlerKind kind);
    // Pushes the handler and returns true, or pushes nothing and returns false.
    bool pushHandler(Object* obj, ScriptHandlerKind kind) const;
    bool hasHandler(Object* obj, ScriptHandlerKind kind) const;

    // Runs a chunk in protected mode; on error logs "[LUA ERROR] <message>" and returns false.
    bool runString(const std::string& code, const std::string& chunkName);
    bool runFile(const std::string& path);

    // The state is being closed: finalisers of the scripts run (their last releases are expected).
    bool isClosing() const { return closing_; }

private:
    ScriptEngine();
    ~ScriptEngine();
    static void forget(Object* obj);
    static bool checkType(lua_State* L, int index, const char* type);
    static int collectUserdata(lua_State* L);
    void wrapCollector(const char* metatableName);
    void forgetObject(Object* obj);
    static uint64_t handlerKey(uint32_t id, ScriptHandlerKind kind) {
        return (static_cast<uint64_t>(id) << 3) | static_cast<uint64_t>(kind);
    }

    struct TypeCheck {
        const void* mt = nullptr;
        const char* type = nullptr;
        bool ok = false;
    };
    static constexpr std::size_t kTypeCheckSlots = 64;

    friend class CallingState;
    lua_State* L_ = nullptr;
    lua_State* active_ = nullptr;  // the state of the native function running now, if any
    const void* registry_ = nullptr;  // shared by the main state and its coroutines

    bool closing_ = false;
    TypeCheck typeChecks_[kTypeCheckSlots];
    // Addresses of the userdata this engine handed out for objects (all of the "Object" family);
    // an address leaves when its userdata is collected.
    script::PointerSet userdata_;
    int objectsRef_ = LUA_NOREF;  // script id -> light userdata of the object
    int typesRef_ = LUA_NOREF;    // script id -> type name
    std::size_t known_ = 0;
    std::unordered_map<uint64_t, int> handlers_;  // (script id, kind) -> function reference
};

// Marks, for its lifetime, the state a native function was called on (see ScriptEngine::state).
// Script errors unwind through it like C++ exceptions, so it is restored on every way out.
class CallingState {
public:
    explicit CallingState(lua_State* L);
    ~CallingState();
    CallingState(const CallingState&) = delete;
    CallingState& operator=(const CallingState&) = delete;

private:
    ScriptEngine* engine_;
    lua_State* previous_;
};

}  // namespace lune
