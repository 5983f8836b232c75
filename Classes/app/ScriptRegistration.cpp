// The one game place that includes Classes/bindings/: it fills the host's registration hook.
#include "Classes/script/ScriptRegistration.h"

#include "Classes/bindings/LuaClassBindings.h"
#include "Classes/bindings/LuaRegisterFunc.h"

void registerScriptSurface(lua_State* L) {
    LuaClassBindings::registerAll(L);
    LuaRegisterFunc::registerFuncHandle(L);
}
