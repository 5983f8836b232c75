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

using luaargs::argError;
using luaargs::lastNumber;
using luaargs::lastText;
using luaargs::nativeAt;
using luaargs::pushObject;
using luaargs::textAt;

// A model (first) and a text (second) handed to one ModelControl operation.
int withModelAndText(lua_State* L, const char* fn, void (*op)(ModelBase*, const std::string&)) {
    auto* model = nativeAt<ModelBase>(L, 1);
    std::string text;
    if (!textAt(L, 2, text)) {
        argError(fn, "string");
        return 0;
    }
    if (!model) {
        lune::log("Invalid Native Object");
        return 0;
    }
    op(model, text);
    return 0;
}

// An object the player control holds, as "Object"; nil and the log line when it holds none.
int pushHeld(lua_State* L, lune::Object* obj, const char* emptyLine) {
    if (!obj) lune::log("%s", emptyLine);
    pushObject(L, obj, "Object");
    return 1;
}

}  // namespace

int LuaRegisterFunc_Models::PlayerModel_getUserData(lua_State* L) {
    return pushHeld(L, PlayerControl::getInstance()->getPlayer(), "[LUA ERROR] PlayerModel_getUserData return empty!");
}

int LuaRegisterFunc_Models::BagModel_getBagModel(lua_State* L) {
    return pushHeld(L, PlayerControl::getInstance()->getBagModel(), "[LUA ERROR] BagModel_getBagModel return empty!");
}

int LuaRegisterFunc_Models::PlayerControl_setBagModel(lua_State* L) {
    auto* bag = nativeAt<BagModel>(L, lua_gettop(L));
    if (!bag) {
        lune::log("[LUA ERROR] PlayerControl_setBagModel return empty!");
        return 0;
    }
    PlayerControl::getInstance()->setBagModel(bag);
    return 0;
}

int LuaRegisterFunc_Models::PlayerControl_setBagTypeNum(lua_State* L) {
    double n = 0;
    if (!lastNumber(L, "PlayerControl_setBagTypeNum", "int", n)) return 0;
    BAGTYPE_NUM = lune::script::numberTo<int>(n);
    return 0;
}

int LuaRegisterFunc_Models::PlayerControl_setBagTypeDicType(lua_State* L) {
    std::string name;
    if (!textAt(L, 1, name)) {
        argError("PlayerControl_setBagTypeDicType", "string");
        return 0;
    }
    if (lua_gettop(L) < 2 || !lua_isnumber(L, 2)) {
        argError("PlayerControl_setBagTypeDicType", "int");
        return 0;
    }
    PlayerControl::getInstance()->setBagTypeDicType(name, lune::script::toInt(L, 2));
    return 0;
}

int LuaRegisterFunc_Models::PlayerControl_getBagTypeByTypeStr(lua_State* L) {
    std::string name;
    if (!lastText(L, "PlayerControl_getBagTypeByTypeStr", name)) return 0;
    lua_pushnumber(L, PlayerControl::getInstance()->getBagTypeByTypeStr(name));
    return 1;
}

int LuaRegisterFunc_Models::PlayerControl_addProPart(lua_State* L) {
    std::string part;
    if (!lastText(L, "PlayerControl_addProPart", part)) return 0;
    ModelBase::addProPart(part);
    return 0;
}

int LuaRegisterFunc_Models::ModelControl_clearProByPart(lua_State* L) {
    return withModelAndText(L, "ModelControl_clearProByPart", &ModelControl::clearProByPart);
}

int LuaRegisterFunc_Models::PropDataModel_initPropByID(lua_State* L) {
    return withModelAndText(L, "PropDataModel_initPropByID", &ModelControl::initPropByID);
}

int LuaRegisterFunc_Models::PlayerControl_setSessionID(lua_State* L) {
    std::string id;
    if (!lastText(L, "PlayerControl_setSessionID", id)) return 0;
    PlayerControl::getInstance()->setSessionID(id);
    return 0;
}

int LuaRegisterFunc_Models::PlayerControl_changeTeamID(lua_State*) {
    PlayerControl::getInstance()->changeTeamID();
    return 0;
}

int LuaRegisterFunc_Models::FriendControl_addZhuzhan(lua_State* L) {
    auto* friendModel = nativeAt<FriendModel>(L, lua_gettop(L));
    if (!friendModel) {
        lune::log("Invalid Native Object");
        return 0;
    }
    PlayerControl::getInstance()->addZhuzhan(friendModel);
    return 0;
}

int LuaRegisterFunc_Models::PlayerControl_deleteZhuzhan(lua_State*) {
    PlayerControl::getInstance()->deleteZhuzhan();
    return 0;
}

int LuaRegisterFunc_Models::Eat_getRoleState(lua_State* L) {
    std::string id;
    if (!lastText(L, "Eat_getRoleState", id)) return 0;
    lua_pushnumber(L, PlayerControl::getInstance()->getRoleState(id).front());
    return 1;
}

void LuaRegisterFunc_Models::registerFuncHandle(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"PlayerModel_getUserData", &PlayerModel_getUserData},
        {"BagModel_getBagModel", &BagModel_getBagModel},
        {"PlayerControl_setBagModel", &PlayerControl_setBagModel},
        {"PlayerControl_setBagTypeNum", &PlayerControl_setBagTypeNum},
        {"PlayerControl_setBagTypeDicType", &PlayerControl_setBagTypeDicType},
        {"PlayerControl_getBagTypeByTypeStr", &PlayerControl_getBagTypeByTypeStr},
        {"PlayerControl_addProPart", &PlayerControl_addProPart},
        {"ModelControl_clearProByPart", &ModelControl_clearProByPart},
        {"PropDataModel_initPropByID", &PropDataModel_initPropByID},
        {"PlayerControl_setSessionID", &PlayerControl_setSessionID},
        {"PlayerControl_changeTeamID", &PlayerControl_changeTeamID},
        {"FriendControl_addZhuzhan", &FriendControl_addZhuzhan},
        {"PlayerControl_deleteZhuzhan", &PlayerControl_deleteZhuzhan},
        {"Eat_getRoleState", &Eat_getRoleState},
    };
    for (const luaL_Reg& f : kFunctions) lune::script::registerFunction(L, f.name, f.func);
}
