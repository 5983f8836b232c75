#include "Classes/bindings/LuaRegisterFunc_Fight.h"

#include <string>

#include "Classes/battle/FightManage.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/script/JsonObject.h"
#include "Classes/bindings/LuaArgs.h"
#include "Classes/script/LuaUtil.h"
#include "engine/script/Binding.h"

int LuaRegisterFunc_Fight::FightManage_enterFightByStr(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_istable(L, -1)) {
        luaargs::argError("FightManage_enterFightByStr", "table");
        return 0;
    }
    // The answer as a JSON object, alive for the whole start of the battle.
    JsonObject* answer = JsonObject::create();
    lune::Ref<JsonObject> hold(answer);
    lua_pushvalue(L, -1);
    answer->value = LuaUtil::analyticalTable(L, true);
    FightManage::getInstance()->enterFight(answer->value);
    return 0;
}

int LuaRegisterFunc_Fight::Fight_creatBead_initFriendBossCreatInfo(lua_State* L) {
    std::string id;
    if (!luaargs::textAt(L, 1, id)) {
        luaargs::argError("Fight_creatBead_initFriendBossCreatInfo", "string");
        return 0;
    }
    Fight_creatBead::initFriendBossCreatInfo(id, 0, 0);
    return 0;
}

void LuaRegisterFunc_Fight::registerFuncHandle(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"FightManage_enterFightByStr", &FightManage_enterFightByStr},
        {"Fight_creatBead_initFriendBossCreatInfo", &Fight_creatBead_initFriendBossCreatInfo},
    };
    for (const luaL_Reg& f : kFunctions) lune::script::registerFunction(L, f.name, f.func);
}
