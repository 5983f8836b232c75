#include "Classes/bindings/LuaRegisterFunc_Fight.h"

#include <string>

#include "Classes/battle/FightManage.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/script/JsonObject.h"
#include "Classes/bindings/LuaArgs.h"
#include "Classes/script/LuaUtil.h"
#include "engine/script/Binding.h"

namespace {

using lune::script::Lenient;

void FightManage_enterFightByStr(const Json::Value& table) {
    // The answer as a JSON object, alive for the whole start of the battle.
    JsonObject* answer = JsonObject::create();
    lune::Ref<JsonObject> hold(answer);
    answer->value = table;
    FightManage::getInstance()->enterFight(answer->value);
}
// The two integers are not used.
void Fight_creatBead_initFriendBossCreatInfo(const std::string& id, Lenient<int>, Lenient<int>) {
    Fight_creatBead::initFriendBossCreatInfo(id, 0, 0);
}

}  // namespace

void LuaRegisterFunc_Fight::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("FightManage_enterFightByStr", &FightManage_enterFightByStr),
        LUNE_FUNCTION("Fight_creatBead_initFriendBossCreatInfo", &Fight_creatBead_initFriendBossCreatInfo),
    };
    lune::script::registerFunctions(L, kFunctions);
}
