#include "Classes/script/LuaRegisterFunc_Battle.h"

#include "Classes/battle/FightLayer.h"
#include "engine/script/Binding.h"

int LuaRegisterFunc_Battle::FightLayer_setInSkillTime(lua_State* L) {
    // Only a real boolean true switches the flag on; the number 1 or the text "true" counts as
    // false.
    const bool on = lua_gettop(L) >= 1 && lua_isboolean(L, 1) && lua_toboolean(L, 1);
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->setInSkillTime(on);
    return 0;
}

int LuaRegisterFunc_Battle::FightLayer_friendBossRefight(lua_State*) {
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->friendBossRefight();
    return 0;
}

int LuaRegisterFunc_Battle::FightLayer_pause(lua_State* L) {
    const bool on = lua_gettop(L) >= 1 && lua_isboolean(L, 1) && lua_toboolean(L, 1);
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->setPaused(on);
    return 0;
}

int LuaRegisterFunc_Battle::FightLayer_isOnScreen(lua_State* L) {
    FightLayer* layer = FightLayer::getInstance(false);
    lua_pushboolean(L, layer && layer->isRunning());
    return 1;
}

void LuaRegisterFunc_Battle::registerFuncHandle(lua_State* L) {
    lune::script::registerFunction(L, "FightLayer_setInSkillTime", &FightLayer_setInSkillTime);
    lune::script::registerFunction(L, "FightLayer_friendBossRefight", &FightLayer_friendBossRefight);
    lune::script::registerFunction(L, "FightLayer_pause", &FightLayer_pause);
    lune::script::registerFunction(L, "FightLayer_isOnScreen", &FightLayer_isOnScreen);
}
