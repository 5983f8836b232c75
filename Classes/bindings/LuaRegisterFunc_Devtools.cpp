#include "Classes/bindings/LuaRegisterFunc_Devtools.h"

#include <string>

#include "engine/script/Binding.h"

namespace {

using lune::script::Lenient;

// The game's tools read their lists themselves: what a script hands in is taken and kept nowhere.
void DebugRoleTest_addRoleName(Lenient<std::string>, Lenient<double>) {}
void DebugRoleTest_addIconName(Lenient<std::string>, Lenient<std::string>) {}

}  // namespace

void LuaRegisterFunc_Devtools::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("DebugRoleTest_addRoleName", &DebugRoleTest_addRoleName),
        LUNE_FUNCTION("DebugRoleTest_addIconName", &DebugRoleTest_addIconName),
    };
    lune::script::registerFunctions(L, kFunctions);
}
