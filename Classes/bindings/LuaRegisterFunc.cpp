#include "Classes/bindings/LuaRegisterFunc.h"

#include "Classes/bindings/LuaRegisterFunc_Devtools.h"

#include <tolua++.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include <json/writer.h>

#include "Classes/models/EncryptUtil.h"
#include "Classes/script/EventData.h"
#include "Classes/app/GameConfig.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/loader/LanManager.h"
#include "Classes/app/LayerManage.h"
#include "Classes/bindings/LuaArgs.h"
#include "Classes/script/LuaManage.h"
#include "Classes/bindings/LuaRegisterFunc_Fight.h"
#include "Classes/bindings/LuaRegisterFunc_Skill.h"
#include "Classes/bindings/LuaRegisterFunc_Battle.h"
#include "Classes/bindings/LuaRegisterFunc_Net.h"
#include "Classes/bindings/LuaGuideBindings.h"
#include "Classes/bindings/LuaRegisterFunc_Loader.h"
#include "Classes/bindings/LuaRegisterFunc_Models.h"
#include "Classes/bindings/LuaRegisterFunc_Platform.h"
#include "Classes/script/LuaUtil.h"
#include "Classes/models/TransformType.h"
#include "Classes/widgets/smallAlert.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/script/Binding.h"
#include "engine/script/EngineBindings.h"
#include "engine/script/ScriptEngine.h"

namespace {

using luaargs::argError;
using luaargs::lastNumber;
using luaargs::lastText;
using luaargs::pushObject;

void pushText(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
// Encoded value texts end in NUL padding; scripts get the text up to the first NUL.
void pushCText(lua_State* L, const std::string& s) { lua_pushstring(L, s.c_str()); }

std::string styled(const Json::Value& value) { return JsonUtil::JsonToJsonStr(value); }

// Script errors of the handler registrations: a missing self, or wrong arguments (the first value
// not an object, the second not a function, or a wrong count).
[[noreturn]] void handlerError(lua_State* L, const char* fn, bool self, int expected) {
    char msg[160];
    if (self) {
        std::snprintf(msg, sizeof msg, "invalid 'self' in function 'LuaRegisterFunc - %s'\n", fn);
        luaL_error(L, "%s", msg);
    } else {
        tolua_Error err{};
        if (!lune::ScriptEngine::isObjectOfType(L, 1, "Object")) {
            err.index = 1;
            err.array = 0;
            err.type = "Object";
        } else if (expected >= 2 && !lua_isfunction(L, 2)) {
            err.index = 2;
            err.array = 0;
            err.type = "function";
        } else {
            tolua_isnoobj(L, expected + 1, &err);
        }
        std::snprintf(msg, sizeof msg, "#ferror in function 'LuaRegisterFunc - %s'.", fn);
        tolua_error(L, msg, &err);
    }
    lua_error(L);
    __builtin_unreachable();
}

// The references scripts took with object_retain and have not given back, per object. An object in
// here is alive (the script's reference keeps it), so its address stays its own.
std::unordered_map<const lune::Object*, int>& scriptReferences() {
    static std::unordered_map<const lune::Object*, int> held;
    return held;
}

template <int* Setting>
int getSetting(lua_State* L) {
    lua_pushnumber(L, *Setting);
    return 1;
}

template <int* Setting>
int setSetting(lua_State* L) {
    if (lua_gettop(L) >= 1 && lua_isnumber(L, -1)) *Setting = lune::script::toInt(L, -1);
    return 0;
}

}  // namespace

int LuaRegisterFunc::initRequire(lua_State* L) {
    std::string name;
    if (!lastText(L, "initRequire", name)) return 0;
    LuaManage::sharedHD(true)->registerLuaFile("luaScript/" + name + ".lua");
    return 0;
}

int LuaRegisterFunc::dispatchEventHandle(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1)) {
        lune::log("[LUA ERROR] dispatchEventHandle - arg0 is must to be string");
        return 0;
    }
    const std::string name = lua_tostring(L, 1);
    if (lua_gettop(L) >= 2 && lua_istable(L, 2)) {
        auto* payload = new JsonObject();
        lua_pushvalue(L, 2);
        payload->value = LuaUtil::analyticalTable(L, true);
        EventData::dispatchevent(name, payload, true);
    } else {
        EventData::dispatchevent(name);
    }
    return 0;
}

int LuaRegisterFunc::registerScriptHandler(lua_State* L) {
    if (lua_gettop(L) != 2 || !lune::ScriptEngine::isObjectOfType(L, 1, "Object") || !lua_isfunction(L, 2)) {
        handlerError(L, "registerScriptHandler", false, 2);
    }
    lune::Object* obj = lune::ScriptEngine::toObject(L, 1);
    if (!obj) handlerError(L, "registerScriptHandler", true, 2);
    lune::ScriptEngine::instance()->setHandler(obj, lune::ScriptHandlerKind::Custom, 2);
    return 0;
}

int LuaRegisterFunc::unregisterScriptHandler(lua_State* L) {
    if (lua_gettop(L) != 1 || !lune::ScriptEngine::isObjectOfType(L, 1, "Object")) {
        handlerError(L, "unregisterScriptHandler", false, 1);
    }
    lune::Object* obj = lune::ScriptEngine::toObject(L, 1);
    if (!obj) handlerError(L, "unregisterScriptHandler", true, 1);
    lune::ScriptEngine::instance()->removeHandler(obj, lune::ScriptHandlerKind::Custom);
    return 0;
}

int LuaRegisterFunc::getModelData(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_isnumber(L, -1)) {
        lune::log("[LUA ERROR] arg is must to be number");
        return 0;
    }
    const int index = lune::script::toInt(L, -1);
    lune::Array* list = LuaManage::sharedHD(true)->modelDataList;
    lune::Object* obj = index >= 0 ? list->objectAt(static_cast<std::size_t>(index)) : nullptr;
    pushObject(L, obj, "Object");
    return 1;
}

int LuaRegisterFunc::TabletoJson(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_istable(L, -1)) {
        argError("TabletoJson", "table");
        return 0;
    }
    lua_pushvalue(L, -1);
    const std::string text = styled(LuaUtil::analyticalTable(L, true));
    pushText(L, text);
    return 1;
}

int LuaRegisterFunc::object_retain(lua_State* L) {
    lune::Object* obj = lua_gettop(L) >= 1 && lune::ScriptEngine::isObjectOfType(L, -1, "Object")
                            ? lune::ScriptEngine::toObject(L, -1)
                            : nullptr;
    if (!obj) {
        lune::log("Invalid Native Object");
        return 0;
    }
    obj->retain();
    ++scriptReferences()[obj];
    pushObject(L, obj, "Object");
    return 1;
}

int LuaRegisterFunc::object_release(lua_State* L) {
    lune::Object* obj = lua_gettop(L) >= 1 && lune::ScriptEngine::isObjectOfType(L, -1, "Object")
                            ? lune::ScriptEngine::toObject(L, -1)
                            : nullptr;
    if (!obj) {
        lune::log("Invalid Native Object");
        return 0;
    }
    auto held = scriptReferences().find(obj);
    if (held == scriptReferences().end()) {
        // Not the script's to give back: the reference belongs to whoever holds the object.
        lune::log("[LUA ERROR] object_release cobj was not retained by the script");
        return 0;
    }
    if (obj->refCount() == 1 && lune::AutoreleasePool::current().contains(obj)) {
        // The frame's pool still owes this object its release; releasing now would free it under
        // the pool. It goes at the end of the frame instead.
        lune::log("[LUA ERROR] object_release cobj is owned by the autorelease pool");
        lua_pushnil(L);
        return 1;
    }
    if (--held->second == 0) scriptReferences().erase(held);
    if (obj->refCount() == 1) {
        obj->release();
        // Scripts closing give back what they kept for the whole run: the last release is expected.
        const lune::ScriptEngine* engine = lune::ScriptEngine::current();
        if (!engine || !engine->isClosing()) lune::log("[LUA ERROR] object_release cobj is null");
        lua_pushnil(L);
        return 1;
    }
    obj->release();
    pushObject(L, obj, "Object");
    return 1;
}

int LuaRegisterFunc::getUSE_SDK(lua_State* L) {
    lua_pushnumber(L, 1);
    return 1;
}

int LuaRegisterFunc::getDebughaveGuide(lua_State* L) {
    lua_pushboolean(L, Debug_haveGuide ? 1 : 0);
    return 1;
}

int LuaRegisterFunc::getNormalFontName(lua_State* L) {
    if (normalFontName.empty()) {
        lua_pushnil(L);
    } else {
        pushText(L, normalFontName);
    }
    return 1;
}

int LuaRegisterFunc::getLayerByName(lua_State* L) {
    const std::string name = lua_gettop(L) >= 1 && lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    LayerManage* layers = LayerManage::getInstance(false);
    pushObject(L, layers ? layers->getLayerByName(name) : nullptr, "Layer");
    return 1;
}

namespace {
lune::Node* nodeAt(lua_State* L, int index) {
    if (!lune::ScriptEngine::isObjectOfType(L, index, "Node")) return nullptr;
    return static_cast<lune::Node*>(lune::ScriptEngine::toObject(L, index));
}

void setPausedBelow(lune::Node* node, bool paused) {
    for (lune::Node* child : node->children()) {
        if (paused) child->pause(); else child->resume();
        setPausedBelow(child, paused);
    }
}
}  // namespace

int LuaRegisterFunc::addNode(lua_State* L) {
    const int given = lua_gettop(L);
    if (given < 2 || given > 4) {
        lune::script::logWrongCount("addNode", given, 3, false);
        return 0;
    }
    lune::Node* parent = nodeAt(L, 1);
    lune::Node* child = nodeAt(L, 2);
    if (!parent || !child) {
        lune::log("Invalid Native Object");
        return 0;
    }
    if (given == 2) {
        parent->addChild(child);
        return 0;
    }
    const int z = lua_isnumber(L, 3) ? lune::script::toInt(L, 3) : 0;
    if (given == 3) {
        parent->addChild(child, z);
    } else {
        parent->addChild(child, z, lua_isnumber(L, 4) ? lune::script::toInt(L, 4) : lune::Node::kNoTag);
    }
    return 0;
}

int LuaRegisterFunc::LayerManage_pause(lua_State* L) {
    const bool pause = lua_gettop(L) >= 1 && lua_isboolean(L, -1) && lua_toboolean(L, -1);
    LayerManage* layers = LayerManage::getInstance(false);
    if (layers && layers->fristLayer) setPausedBelow(layers->fristLayer, pause);
    return 0;
}

int LuaRegisterFunc::smallAlert_CreatMe(lua_State* L) {
    // A non-text (a missing language key read as nil, say) still shows: an empty alert.
    const std::string text = lua_gettop(L) >= 1 && lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    smallAlert::CreatMe(text);
    return 0;
}

int LuaRegisterFunc::getResNameByName(lua_State* L) {
    std::string name;
    if (!lastText(L, "getResNameByName", name)) return 0;
    pushText(L, GameVersion::getResNameByName(name));
    return 1;
}

int LuaRegisterFunc::getOldResNameByName(lua_State* L) {
    std::string name;
    if (!lastText(L, "getOldResNameByName", name)) return 0;
    pushText(L, GameVersion::getOldResNameByName(name));
    return 1;
}

int LuaRegisterFunc::LanManger_getConfigTextByName(lua_State* L) {
    std::string key;
    if (!lastText(L, "LanManger_getConfigTextByName", key)) return 0;
    pushText(L, LanManager::getInstance()->getMyConfigTextByName(key));
    return 1;
}

int LuaRegisterFunc::LanManger_getMyTextByName(lua_State* L) {
    std::string key;
    if (!lastText(L, "LanManger_getMyTextByName", key)) return 0;
    pushText(L, LanManager::getInstance()->getMyTextByName(key));
    return 1;
}

int LuaRegisterFunc::EncryptUtil_getEncryptStrInt(lua_State* L) {
    double d = 0;
    if (!lastNumber(L, "EncryptUtil_getEncryptStrInt", "int", d)) return 0;
    pushCText(L, EncryptUtil::getEncryptStr(lune::script::numberTo<int>(d)));
    return 1;
}

int LuaRegisterFunc::EncryptUtil_getEncryptStrFloat(lua_State* L) {
    double d = 0;
    if (!lastNumber(L, "EncryptUtil_getEncryptStrFloat", "float", d)) return 0;
    pushCText(L, EncryptUtil::getEncryptStr(static_cast<float>(d)));
    return 1;
}

int LuaRegisterFunc::EncryptUtil_getEncryptStrString(lua_State* L) {
    std::string text;
    if (!lastText(L, "EncryptUtil_getEncryptStrString", text)) return 0;
    pushCText(L, EncryptUtil::getEncryptStr(text));
    return 1;
}

int LuaRegisterFunc::EncryptUtil_getIntByString(lua_State* L) {
    std::string text;
    if (!lastText(L, "EncryptUtil_getIntByString", text)) return 0;
    lua_pushnumber(L, EncryptUtil::getIntByString(text));
    return 1;
}

int LuaRegisterFunc::EncryptUtil_getFloatByString(lua_State* L) {
    std::string text;
    if (!lastText(L, "EncryptUtil_getFloatByString", text)) return 0;
    lua_pushnumber(L, EncryptUtil::getFloatByString(text));
    return 1;
}

int LuaRegisterFunc::EncryptUtil_getStrByString(lua_State* L) {
    std::string text;
    if (!lastText(L, "EncryptUtil_getStrByString", text)) return 0;
    pushText(L, EncryptUtil::getStrByString(text));
    return 1;
}

int LuaRegisterFunc::TransformType_getValueByPercent(lua_State* L) {
    std::string text;
    if (!lastText(L, "TransformType_getValueByPercent", text)) return 0;
    lua_pushnumber(L, TransformType::getValueByPercent(text));
    return 1;
}

int LuaRegisterFunc::TransformType_floatFloor(lua_State* L) {
    const double d = lua_gettop(L) >= 1 && lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.1lf", d);
    lua_pushstring(L, buf);
    return 1;
}

int LuaRegisterFunc::getBeadLieNum(lua_State* L) { return getSetting<&GRID_WIDTH>(L); }
int LuaRegisterFunc::getBeadHangNum(lua_State* L) { return getSetting<&GRID_HEIGHT>(L); }
int LuaRegisterFunc::getBeadGridWidth(lua_State* L) { return getSetting<&gridWidth>(L); }
int LuaRegisterFunc::getBeadGridHeight(lua_State* L) { return getSetting<&gridHeight>(L); }
int LuaRegisterFunc::getBeadOffY(lua_State* L) { return getSetting<&beadOffY>(L); }
int LuaRegisterFunc::setBeadLieNum(lua_State* L) { return setSetting<&GRID_WIDTH>(L); }
int LuaRegisterFunc::setBeadHangNum(lua_State* L) { return setSetting<&GRID_HEIGHT>(L); }
int LuaRegisterFunc::setBeadGridWidth(lua_State* L) { return setSetting<&gridWidth>(L); }
int LuaRegisterFunc::setBeadGridHeight(lua_State* L) { return setSetting<&gridHeight>(L); }
int LuaRegisterFunc::setBeadOffY(lua_State* L) { return setSetting<&beadOffY>(L); }

void LuaRegisterFunc::registerFuncHandle(lua_State* L) {
    // A new script state holds no references yet.
    scriptReferences().clear();
    static const luaL_Reg kFunctions[] = {
        {"initRequire", &initRequire},
        {"dispatch", &dispatchEventHandle},
        {"registerScriptHandler", &registerScriptHandler},
        {"unregisterScriptHandler", &unregisterScriptHandler},
        {"getModelData", &getModelData},
        {"TabletoJson", &TabletoJson},
        {"object_retain", &object_retain},
        {"object_release", &object_release},
        {"getUSE_SDK", &getUSE_SDK},
        {"getDebughaveGuide", &getDebughaveGuide},
        {"getNormalFontName", &getNormalFontName},
        {"getLayerByName", &getLayerByName},
        {"addNode", &addNode},
        {"LayerManage_pause", &LayerManage_pause},
        {"smallAlert_CreatMe", &smallAlert_CreatMe},
        {"getResNameByName", &getResNameByName},
        {"getOldResNameByName", &getOldResNameByName},
        {"LanManger_getConfigTextByName", &LanManger_getConfigTextByName},
        {"LanManger_getMyTextByName", &LanManger_getMyTextByName},
        {"EncryptUtil_getEncryptStrInt", &EncryptUtil_getEncryptStrInt},
        {"EncryptUtil_getEncryptStrFloat", &EncryptUtil_getEncryptStrFloat},
        {"EncryptUtil_getEncryptStrString", &EncryptUtil_getEncryptStrString},
        {"EncryptUtil_getIntByString", &EncryptUtil_getIntByString},
        {"EncryptUtil_getFloatByString", &EncryptUtil_getFloatByString},
        {"EncryptUtil_getStrByString", &EncryptUtil_getStrByString},
        {"TransformType_getValueByPercent", &TransformType_getValueByPercent},
        {"TransformType_floatFloor", &TransformType_floatFloor},
        {"getBeadLieNum", &getBeadLieNum},
        {"getBeadHangNum", &getBeadHangNum},
        {"getBeadGridWidth", &getBeadGridWidth},
        {"getBeadGridHeight", &getBeadGridHeight},
        {"getBeadOffY", &getBeadOffY},
        {"setBeadLieNum", &setBeadLieNum},
        {"setBeadHangNum", &setBeadHangNum},
        {"setBeadGridWidth", &setBeadGridWidth},
        {"setBeadGridHeight", &setBeadGridHeight},
        {"setBeadOffY", &setBeadOffY},
    };
    for (const luaL_Reg& f : kFunctions) lune::script::registerFunction(L, f.name, f.func);
    LuaRegisterFunc_Platform::registerFuncHandle(L);
    LuaRegisterFunc_Loader::registerFuncHandle(L);
    LuaRegisterFunc_Fight::registerFuncHandle(L);
    LuaRegisterFunc_Models::registerFuncHandle(L);
    LuaRegisterFunc_Skill::registerFuncHandle(L);
    LuaRegisterFunc_Battle::registerFuncHandle(L);
    LuaRegisterFunc_Net::registerFuncHandle(L);
    LuaGuideBindings::registerFuncHandle(L);
    LuaRegisterFunc_Devtools::registerFuncHandle(L);
}
