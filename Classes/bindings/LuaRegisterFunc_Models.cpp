#include "Classes/bindings/LuaRegisterFunc_Models.h"

#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/models/BagModel.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/ModelControl.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/bindings/LuaArgs.h"
#include "engine/core/Log.h"
#include "engine/script/Binding.h"

namespace {

using luaargs::nativeAt;

}  // namespace

int LuaRegisterFunc_Models::PlayerControl_setBagModel(lua_State* L) {
    auto* bag = nativeAt<BagModel>(L, lua_gettop(L));
    if (!bag) {
        lune::log("[LUA ERROR] PlayerControl_setBagModel return empty!");
        return 0;
    }
    PlayerControl::getInstance()->setBagModel(bag);
    return 0;
}

namespace {

using lune::script::Native;

// An object the player control holds, as "Object"; nil and the log line when it holds none.
lune::Object* held(lune::Object* obj, const char* emptyLine) {
    if (!obj) lune::log("%s", emptyLine);
    return obj;
}
lune::Object* PlayerModel_getUserData() {
    return held(PlayerControl::getInstance()->getPlayer(), "[LUA ERROR] PlayerModel_getUserData return empty!");
}
lune::Object* BagModel_getBagModel() {
    return held(PlayerControl::getInstance()->getBagModel(), "[LUA ERROR] BagModel_getBagModel return empty!");
}
void PlayerControl_setBagTypeNum(int n) { BAGTYPE_NUM = n; }
void PlayerControl_setBagTypeDicType(const std::string& name, int n) { PlayerControl::getInstance()->setBagTypeDicType(name, n); }
int PlayerControl_getBagTypeByTypeStr(const std::string& name) { return PlayerControl::getInstance()->getBagTypeByTypeStr(name); }
void PlayerControl_addProPart(const std::string& part) { ModelBase::addProPart(part); }
void ModelControl_clearProByPart(Native<ModelBase> model, const std::string& part) { ModelControl::clearProByPart(model.value, part); }
void PropDataModel_initPropByID(Native<ModelBase> model, const std::string& id) { ModelControl::initPropByID(model.value, id); }
void PlayerControl_setSessionID(const std::string& id) { PlayerControl::getInstance()->setSessionID(id); }
void PlayerControl_changeTeamID() { PlayerControl::getInstance()->changeTeamID(); }
void FriendControl_addZhuzhan(Native<FriendModel> friendModel) { PlayerControl::getInstance()->addZhuzhan(friendModel.value); }
void PlayerControl_deleteZhuzhan() { PlayerControl::getInstance()->deleteZhuzhan(); }
int Eat_getRoleState(const std::string& id) { return PlayerControl::getInstance()->getRoleState(id).front(); }

}  // namespace

void LuaRegisterFunc_Models::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("PlayerModel_getUserData", &PlayerModel_getUserData),
        LUNE_FUNCTION("BagModel_getBagModel", &BagModel_getBagModel),
        {"PlayerControl_setBagModel", &PlayerControl_setBagModel},
        LUNE_FUNCTION("PlayerControl_setBagTypeNum", &PlayerControl_setBagTypeNum),
        LUNE_FUNCTION("PlayerControl_setBagTypeDicType", &PlayerControl_setBagTypeDicType),
        LUNE_FUNCTION("PlayerControl_getBagTypeByTypeStr", &PlayerControl_getBagTypeByTypeStr),
        LUNE_FUNCTION("PlayerControl_addProPart", &PlayerControl_addProPart),
        LUNE_FUNCTION("ModelControl_clearProByPart", &ModelControl_clearProByPart),
        LUNE_FUNCTION("PropDataModel_initPropByID", &PropDataModel_initPropByID),
        LUNE_FUNCTION("PlayerControl_setSessionID", &PlayerControl_setSessionID),
        LUNE_FUNCTION("PlayerControl_changeTeamID", &PlayerControl_changeTeamID),
        LUNE_FUNCTION("FriendControl_addZhuzhan", &FriendControl_addZhuzhan),
        LUNE_FUNCTION("PlayerControl_deleteZhuzhan", &PlayerControl_deleteZhuzhan),
        LUNE_FUNCTION("Eat_getRoleState", &Eat_getRoleState),
    };
    lune::script::registerFunctions(L, kFunctions);
}
