#include "Classes/bindings/LuaActionWrapper.h"

#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptEngine.h"

namespace {

void callHandler(lune::Object* self, lune::ScriptHandlerKind kind, const std::string& label, int frame, int total) {
    lune::ScriptEngine* engine = lune::ScriptEngine::current();
    if (!engine) return;
    lua_State* L = engine->state();
    const int top = lua_gettop(L);
    if (!engine->pushHandler(self, kind)) return;
    lua_pushlstring(L, label.data(), label.size());
    lua_pushnumber(L, frame);
    lua_pushnumber(L, total);
    if (lua_pcall(L, 3, 0, 0) != 0) {
        const char* m = lua_tostring(L, -1);
        const std::string message = m ? m : "(error object is not a string)";
        lua_settop(L, top);
        lune::log("[LUA ERROR] %s", message.c_str());
        if (LuaManage* host = LuaManage::sharedHD(false)) {
            host->callScript("__G__TRACKBACK__", message);
        }
    }
    lua_settop(L, top);
}

}  // namespace

void LuaActionWrapper::actionCompleteCallback(const std::string& label, int frame, int total) {
    callHandler(this, lune::ScriptHandlerKind::ActionComplete, label, frame, total);
}

void LuaActionWrapper::actionFrameEventCallback(const std::string& label, int frame, int total) {
    callHandler(this, lune::ScriptHandlerKind::ActionFrameEvent, label, frame, total);
}
