#include "Classes/bindings/LuaRegisterFunc_Devtools.h"

#include "engine/script/Binding.h"

int LuaRegisterFunc_Devtools::DebugRoleTest_addRoleName(lua_State*) { return 0; }

int LuaRegisterFunc_Devtools::DebugRoleTest_addIconName(lua_State*) { return 0; }

void LuaRegisterFunc_Devtools::registerFuncHandle(lua_State* L) {
    lune::script::registerFunction(L, "DebugRoleTest_addRoleName", &DebugRoleTest_addRoleName);
    lune::script::registerFunction(L, "DebugRoleTest_addIconName", &DebugRoleTest_addIconName);
}
