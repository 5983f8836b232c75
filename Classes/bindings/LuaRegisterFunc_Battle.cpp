#include "Classes/bindings/LuaRegisterFunc_Battle.h"

#include <string>

#include "Classes/battle/FightLayer.h"
#include "Classes/script/EventData.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/script/Binding.h"

int LuaRegisterFunc_Battle::FightLayer_setInSkillTime(lua_State* L) {
    const bool on = lua_gettop(L) >= 1 && lua_isboolean(L, 1) && lua_toboolean(L, 1);
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->setInSkillTime(on);
    return 0;
}

int LuaRegisterFunc_Battle::FightLayer_friendBossRefight(lua_State*) {
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->friendBossRefight();
    return 0;
}

int LuaRegisterFunc_Battle::FightLayer_dispatchAfter(lua_State* L) {
    if (lua_gettop(L) < 2 || !lua_isnumber(L, 1) || !lua_isstring(L, 2)) {
        lune::log("[LUA ERROR] FightLayer_dispatchAfter - arg0 is must to be number, arg1 string");
        return 0;
    }
    const float seconds = static_cast<float>(lua_tonumber(L, 1));
    const std::string name = lua_tostring(L, 2);
    FightLayer* layer = FightLayer::getInstance(false);
    if (!layer) return 0;
    layer->runAction(lune::act::sequence(
        {lune::act::wait(seconds > 0 ? seconds : 0.0f), lune::act::call([name] { EventData::dispatchevent(name); })}));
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
    lune::script::registerFunction(L, "FightLayer_dispatchAfter", &FightLayer_dispatchAfter);
    lune::script::registerFunction(L, "FightLayer_pause", &FightLayer_pause);
    lune::script::registerFunction(L, "FightLayer_isOnScreen", &FightLayer_isOnScreen);
}
