#include "engine/script/ScriptEngine.h"

#include <tolua++.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/script/EngineBindings.h"

namespace lune {

namespace {
ScriptEngine* g_engine = nullptr;
constexpr const char* kRootType = "Object";

// The ubox (light userdata -> userdata, weak values) that tolua keeps for a type's family.
void pushUbox(lua_State* L, const char* type) {
    // Leaves exactly one value on the stack: the ubox found in the type's metatable, or else
    // whatever the registry holds under the same key, which may be nil. Callers test for a table
    // and pop it.
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (lua_istable(L, -1)) return;
    }
    lua_pop(L, 1);
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
}
}  // namespace

ScriptEngine* ScriptEngine::instance() {
    if (!g_engine) g_engine = new ScriptEngine();
    return g_engine;
}

ScriptEngine* ScriptEngine::current() { return g_engine; }

void ScriptEngine::destroyInstance() {
    // The pointer is cleared after the delete because collectors run inside lua_close and still
    // reach userdata_ through g_engine.
    delete g_engine;
    g_engine = nullptr;
}

ScriptEngine::ScriptEngine() {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    tolua_open(L_);
    lua_pushvalue(L_, LUA_REGISTRYINDEX);
    registry_ = lua_topointer(L_, -1);
    lua_pop(L_, 1);
    lua_newtable(L_);
    objectsRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_newtable(L_);
    typesRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    registerType("Object", "");
    g_engine = this;
    script::registerEngineTypes(L_);
    Object::setScriptForgetHook(&ScriptEngine::forget);
}

ScriptEngine::~ScriptEngine() {
    Object::setScriptForgetHook(nullptr);
    closing_ = true;
    lua_close(L_);
    L_ = nullptr;
}

void ScriptEngine::registerType(const char* name, const char* base) {
    if (hasType(name)) return;
    // A cached "no" for a name that was not registered yet could be wrong once the type exists, so
    // the cache starts over.
    for (TypeCheck& t : typeChecks_) t = TypeCheck{};
    // Every type of ours belongs to the "Object" family.
    if ((!base || !*base) && std::string(name) != "Object") base = "Object";
    tolua_usertype(L_, name);
    tolua_module(L_, nullptr, 0);
    tolua_beginmodule(L_, nullptr);
    tolua_cclass(L_, name, name, base, nullptr);
    tolua_endmodule(L_);
    // tolua_usertype makes two metatables, for example "Node" and "const Node", and a userdata may
    // carry either one, so both need the wrapped collector.
    wrapCollector(name);
    wrapCollector((std::string("const ") + name).c_str());
}

// The type's collector first forgets the userdata's address, then runs tolua's own collector.
void ScriptEngine::wrapCollector(const char* metatableName) {
    luaL_getmetatable(L_, metatableName);
    if (lua_istable(L_, -1)) {
        lua_getfield(L_, -1, "__gc");
        // The previous __gc becomes upvalue 1 of the new closure, which is how collectUserdata
        // finds it later.
        lua_pushcclosure(L_, &ScriptEngine::collectUserdata, 1);
        lua_setfield(L_, -2, "__gc");
    }
    lua_pop(L_, 1);
}

int ScriptEngine::collectUserdata(lua_State* L) {
    if (g_engine && g_engine->owns(L)) g_engine->userdata_.erase(lua_touserdata(L, 1));
    lua_pushvalue(L, lua_upvalueindex(1));
    if (!lua_isfunction(L, -1)) return 0;
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

bool ScriptEngine::hasType(const char* name) const {
    lua_State* S = state();
    luaL_getmetatable(S, name);
    bool has = lua_istable(S, -1);
    lua_pop(S, 1);
    return has;
}

void ScriptEngine::recordObject(Object* obj, const char* type) {
    lua_State* S = state();
    if (!obj) return;
    if (obj->scriptId() == 0) obj->setScriptId(obj->objectId());
    const int id = static_cast<int>(obj->scriptId());
    lua_rawgeti(S, LUA_REGISTRYINDEX, objectsRef_);
    lua_rawgeti(S, -1, id);
    const bool known = !lua_isnil(S, -1);
    lua_pop(S, 1);
    if (!known) {
        lua_pushlightuserdata(S, obj);
        lua_rawseti(S, -2, id);
        lua_rawgeti(S, LUA_REGISTRYINDEX, typesRef_);
        lua_pushstring(S, type);
        lua_rawseti(S, -2, id);
        lua_pop(S, 1);
        ++known_;
    }
    lua_pop(S, 1);
}

void ScriptEngine::pushObject(Object* obj, const char* type) {
    lua_State* S = state();
    if (!obj) {
        lua_pushnil(S);
        return;
    }
    recordObject(obj, type);
    tolua_pushusertype(S, obj, type);
    if (lua_type(S, -1) == LUA_TUSERDATA) userdata_.insert(lua_touserdata(S, -1));
}

Object* ScriptEngine::toObject(lua_State* L, int index) {
    // Light userdata is refused here: its value is the pointer itself, so the dereference below
    // would go one level too far.
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    return static_cast<Object*>(*static_cast<void**>(lua_touserdata(L, index)));
}

bool ScriptEngine::checkType(lua_State* L, int index, const char* type) {
    // The answer for a (metatable, type name) pair never changes while the state lives; remember
    // the recent ones so hot calls skip the type tables.
    if (!lua_getmetatable(L, index)) return false;
    const void* mt = lua_topointer(L, -1);
    lua_settop(L, -2);
    TypeCheck* slot = nullptr;
    if (g_engine && g_engine->owns(L)) {
        const auto h = (reinterpret_cast<uintptr_t>(mt) >> 4) ^ reinterpret_cast<uintptr_t>(type);
        slot = &g_engine->typeChecks_[h % kTypeCheckSlots];
        if (slot->mt == mt && slot->type == type) return slot->ok;
    }
    tolua_Error err;
    const bool ok = tolua_isusertype(L, index, type, 0, &err) != 0;
    if (slot) *slot = TypeCheck{mt, type, ok};
    return ok;
}

bool ScriptEngine::isObjectOfType(lua_State* L, int index, const char* type) {
    if (lua_type(L, index) != LUA_TUSERDATA) return false;
    // Made absolute because the type check pushes values, which would shift a relative index: with
    // three values on the stack, -1 becomes 3.
    if (index < 0) index = lua_gettop(L) + index + 1;
    return checkType(L, index, type);
}

int ScriptEngine::objectOfType(lua_State* L, int index, const char* type, Object*& out) {
    // The root type: any userdata this engine handed out is of it, whatever its own type.
    if (type == kRootType || std::strcmp(type, kRootType) == 0) {
        void* ud = lua_touserdata(L, index);
        if (ud && g_engine && g_engine->owns(L) && g_engine->userdata_.contains(ud)) {
            out = static_cast<Object*>(*static_cast<void**>(ud));
            return 1;
        }
    }
    const int kind = lua_type(L, index);
    if (kind == LUA_TNIL) {
        out = nullptr;
        return 0;
    }
    if (kind != LUA_TUSERDATA) return -1;
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (!checkType(L, index, type)) return -1;
    out = static_cast<Object*>(*static_cast<void**>(lua_touserdata(L, index)));
    return 1;
}

bool ScriptEngine::owns(lua_State* L) const {
    if (L == L_ || L == active_) return true;
    if (!L || !L_) return false;
    // Coroutines share the main state's registry.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    const void* theirs = lua_topointer(L, -1);
    lua_pop(L, 1);
    return theirs == registry_;
}

CallingState::CallingState(lua_State* L) : engine_(g_engine), previous_(g_engine ? g_engine->active_ : nullptr) {
    if (engine_ && engine_->owns(L)) engine_->active_ = L == engine_->L_ ? nullptr : L;
}

CallingState::~CallingState() {
    if (engine_ && engine_ == g_engine) engine_->active_ = previous_;
}

std::size_t ScriptEngine::knownObjectCount() const { return known_; }

std::string ScriptEngine::recordedTypeName(uint32_t scriptId) const {
    lua_State* S = state();
    lua_rawgeti(S, LUA_REGISTRYINDEX, typesRef_);
    lua_rawgeti(S, -1, static_cast<int>(scriptId));
    std::string name = lua_isstring(S, -1) ? lua_tostring(S, -1) : "";
    lua_pop(S, 2);
    return name;
}

void ScriptEngine::forget(Object* obj) {
    if (g_engine) g_engine->forgetObject(obj);
}

void ScriptEngine::forgetObject(Object* obj) {
    lua_State* S = state();
    const int id = static_cast<int>(obj->scriptId());
    for (int k = 0; k < kScriptHandlerKinds; ++k) {
        auto it = handlers_.find(handlerKey(obj->scriptId(), static_cast<ScriptHandlerKind>(k)));
        if (it != handlers_.end()) {
            luaL_unref(S, LUA_REGISTRYINDEX, it->second);
            handlers_.erase(it);
        }
    }
    lua_rawgeti(S, LUA_REGISTRYINDEX, typesRef_);
    lua_rawgeti(S, -1, id);
    if (lua_isnil(S, -1)) {
        lua_pop(S, 2);
        return;
    }
    std::string type = lua_tostring(S, -1);
    lua_pop(S, 1);
    lua_pushnil(S);
    lua_rawseti(S, -2, id);
    lua_pop(S, 1);
    lua_rawgeti(S, LUA_REGISTRYINDEX, objectsRef_);
    lua_pushnil(S);
    lua_rawseti(S, -2, id);
    lua_pop(S, 1);
    --known_;
    // The userdata may outlive the object in scripts: it now stands for nothing.
    pushUbox(S, type.c_str());
    if (lua_istable(S, -1)) {
        lua_pushlightuserdata(S, obj);
        lua_rawget(S, -2);
        if (lua_type(S, -1) == LUA_TUSERDATA) *static_cast<void**>(lua_touserdata(S, -1)) = nullptr;
        lua_pop(S, 1);
        lua_pushlightuserdata(S, obj);
        lua_pushnil(S);
        lua_rawset(S, -3);
    }
    lua_pop(S, 1);
}

void ScriptEngine::setHandler(Object* obj, ScriptHandlerKind kind, int functionIndex) {
    lua_State* S = state();
    if (!obj || !lua_isfunction(S, functionIndex)) return;
    recordObject(obj, "Object");
    removeHandler(obj, kind);
    lua_pushvalue(S, functionIndex);
    handlers_[handlerKey(obj->scriptId(), kind)] = luaL_ref(S, LUA_REGISTRYINDEX);
}

void ScriptEngine::removeHandler(Object* obj, ScriptHandlerKind kind) {
    lua_State* S = state();
    if (!obj || obj->scriptId() == 0) return;
    auto it = handlers_.find(handlerKey(obj->scriptId(), kind));
    if (it == handlers_.end()) return;
    luaL_unref(S, LUA_REGISTRYINDEX, it->second);
    handlers_.erase(it);
}

bool ScriptEngine::pushHandler(Object* obj, ScriptHandlerKind kind) const {
    lua_State* S = state();
    if (!obj || obj->scriptId() == 0) return false;
    auto it = handlers_.find(handlerKey(obj->scriptId(), kind));
    if (it == handlers_.end()) return false;
    lua_rawgeti(S, LUA_REGISTRYINDEX, it->second);
    return true;
}

bool ScriptEngine::hasHandler(Object* obj, ScriptHandlerKind kind) const {
    return obj && obj->scriptId() != 0 && handlers_.count(handlerKey(obj->scriptId(), kind)) != 0;
}

namespace {

// Runs the chunk a load left on the stack (rc is the load's result); errors are logged.
bool runLoadedChunk(lua_State* L, int top, int rc) {
    // A failed load skips the call and leaves its message on top, just as a failed call does, so
    // both are reported below. Values the chunk returns are discarded.
    if (rc == 0) rc = lua_pcall(L, 0, 0, 0);
    if (rc != 0) {
        const char* msg = lua_tostring(L, -1);
        log("[LUA ERROR] %s", msg ? msg : "(error object is not a string)");
    }
    // Restores the caller's stack height, and comes after logging because msg points into the
    // value being dropped.
    lua_settop(L, top);
    return rc == 0;
}

}  // namespace

bool ScriptEngine::runString(const std::string& code, const std::string& chunkName) {
    lua_State* S = state();
    const int top = lua_gettop(S);
    return runLoadedChunk(S, top, luaL_loadbuffer(S, code.data(), code.size(), chunkName.c_str()));
}

bool ScriptEngine::runFile(const std::string& path) {
    lua_State* S = state();
    const int top = lua_gettop(S);
    return runLoadedChunk(S, top, luaL_loadfile(S, path.c_str()));
}

}  // namespace lune
