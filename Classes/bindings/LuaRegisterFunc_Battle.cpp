#include "Classes/bindings/LuaRegisterFunc_Battle.h"

#include <string>

#include "Classes/battle/FightLayer.h"
#include "Classes/script/EventData.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/script/Binding.h"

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

namespace {

using lune::script::Lenient;

void FightLayer_setInSkillTime(Lenient<bool> on) {
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->setInSkillTime(on.value);
}
void FightLayer_friendBossRefight() {
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->friendBossRefight();
}
void FightLayer_pause(Lenient<bool> on) {
    if (FightLayer* layer = FightLayer::getInstance(false)) layer->setPaused(on.value);
}
bool FightLayer_isOnScreen() {
    FightLayer* layer = FightLayer::getInstance(false);
    return layer && layer->isRunning();
}

}  // namespace

void LuaRegisterFunc_Battle::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("FightLayer_setInSkillTime", &FightLayer_setInSkillTime),
        LUNE_FUNCTION("FightLayer_friendBossRefight", &FightLayer_friendBossRefight),
        {"FightLayer_dispatchAfter", &FightLayer_dispatchAfter},
        LUNE_FUNCTION("FightLayer_pause", &FightLayer_pause),
        LUNE_FUNCTION("FightLayer_isOnScreen", &FightLayer_isOnScreen),
    };
    lune::script::registerFunctions(L, kFunctions);
}
