#include "Classes/bindings/LuaRegisterFunc.h"

#include "Classes/bindings/LuaRegisterFunc_Devtools.h"

#include <tolua++.h>

#include <cstdio>
#include <optional>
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
using luaargs::pushObject;
using lune::script::Lenient;
using lune::script::Quiet;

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

// The references scripts took with object_retain and have not given back, per object. An object in
// here is alive (the script's reference keeps it), so its address stays its own.
std::unordered_map<const lune::Object*, int>& scriptReferences() {
    static std::unordered_map<const lune::Object*, int> held;
    return held;
}


}  // namespace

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

namespace {
// The object object_retain and object_release are handed (their last argument), or null, logged.
lune::Object* scriptObjectArgument(lua_State* L) {
    lune::Object* obj = lua_gettop(L) >= 1 && lune::ScriptEngine::isObjectOfType(L, -1, "Object")
                            ? lune::ScriptEngine::toObject(L, -1)
                            : nullptr;
    if (!obj) lune::log("Invalid Native Object");
    return obj;
}
}  // namespace

int LuaRegisterFunc::object_retain(lua_State* L) {
    lune::Object* obj = scriptObjectArgument(L);
    if (!obj) return 0;
    obj->retain();
    ++scriptReferences()[obj];
    pushObject(L, obj, "Object");
    return 1;
}

int LuaRegisterFunc::object_release(lua_State* L) {
    lune::Object* obj = scriptObjectArgument(L);
    if (!obj) return 0;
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


namespace {
// ---- the plain functions: the binding layer reads, checks and logs their arguments ----

void initRequire(const std::string& name) { LuaManage::sharedHD(true)->registerLuaFile("luaScript/" + name + ".lua"); }
std::string TabletoJson(const Json::Value& table) { return JsonUtil::JsonToJsonStr(table); }
int getUSE_SDK() { return 1; }
bool getDebughaveGuide() { return Debug_haveGuide; }
std::optional<std::string> getNormalFontName() {
    if (normalFontName.empty()) return std::nullopt;
    return normalFontName;
}
lune::Layer* getLayerByName(Lenient<std::string> name) {
    LayerManage* layers = LayerManage::getInstance(false);
    return layers ? layers->getLayerByName(name.value) : nullptr;
}
void LayerManage_pause(Lenient<bool> pause) {
    LayerManage* layers = LayerManage::getInstance(false);
    if (layers && layers->fristLayer) setPausedBelow(layers->fristLayer, pause.value);
}
// A non-text (a missing language key read as nil, say) still shows: an empty alert.
void smallAlert_CreatMe(Lenient<std::string> text) { smallAlert::CreatMe(text.value); }
std::string getResNameByName(const std::string& name) { return GameVersion::getResNameByName(name); }
std::string getOldResNameByName(const std::string& name) { return GameVersion::getOldResNameByName(name); }
std::string LanManger_getConfigTextByName(const std::string& key) { return LanManager::getInstance()->getMyConfigTextByName(key); }
std::string LanManger_getMyTextByName(const std::string& key) { return LanManager::getInstance()->getMyTextByName(key); }
// Encoded value texts end in NUL padding; scripts get the text up to the first NUL.
std::string EncryptUtil_getEncryptStrInt(int n) { return EncryptUtil::getEncryptStr(n).c_str(); }
std::string EncryptUtil_getEncryptStrFloat(float f) { return EncryptUtil::getEncryptStr(f).c_str(); }
std::string EncryptUtil_getEncryptStrString(const std::string& t) { return EncryptUtil::getEncryptStr(t).c_str(); }
int EncryptUtil_getIntByString(const std::string& t) { return EncryptUtil::getIntByString(t); }
double EncryptUtil_getFloatByString(const std::string& t) { return EncryptUtil::getFloatByString(t); }
std::string EncryptUtil_getStrByString(const std::string& t) { return EncryptUtil::getStrByString(t); }
float TransformType_getValueByPercent(const std::string& t) { return TransformType::getValueByPercent(t); }
std::string TransformType_floatFloor(Lenient<double> d) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.1lf", d.value);
    return buf;
}
// The grid settings: a non-integer changes nothing and logs nothing.
template <int* Setting>
int getSetting() {
    return *Setting;
}
template <int* Setting>
void setSetting(Quiet<int> value) {
    *Setting = value.value;
}

}  // namespace

void LuaRegisterFunc::registerFuncHandle(lua_State* L) {
    // A new script state holds no references yet.
    scriptReferences().clear();
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("initRequire", &initRequire),
        {"dispatch", &dispatchEventHandle},
        {"registerScriptHandler", &registerScriptHandler},
        {"unregisterScriptHandler", &unregisterScriptHandler},
        {"getModelData", &getModelData},
        LUNE_FUNCTION("TabletoJson", &TabletoJson),
        {"object_retain", &object_retain},
        {"object_release", &object_release},
        LUNE_FUNCTION("getUSE_SDK", &getUSE_SDK),
        LUNE_FUNCTION("getDebughaveGuide", &getDebughaveGuide),
        LUNE_FUNCTION("getNormalFontName", &getNormalFontName),
        LUNE_FUNCTION("getLayerByName", &getLayerByName),
        {"addNode", &addNode},
        LUNE_FUNCTION("LayerManage_pause", &LayerManage_pause),
        LUNE_FUNCTION("smallAlert_CreatMe", &smallAlert_CreatMe),
        LUNE_FUNCTION("getResNameByName", &getResNameByName),
        LUNE_FUNCTION("getOldResNameByName", &getOldResNameByName),
        LUNE_FUNCTION("LanManger_getConfigTextByName", &LanManger_getConfigTextByName),
        LUNE_FUNCTION("LanManger_getMyTextByName", &LanManger_getMyTextByName),
        LUNE_FUNCTION("EncryptUtil_getEncryptStrInt", &EncryptUtil_getEncryptStrInt),
        LUNE_FUNCTION("EncryptUtil_getEncryptStrFloat", &EncryptUtil_getEncryptStrFloat),
        LUNE_FUNCTION("EncryptUtil_getEncryptStrString", &EncryptUtil_getEncryptStrString),
        LUNE_FUNCTION("EncryptUtil_getIntByString", &EncryptUtil_getIntByString),
        LUNE_FUNCTION("EncryptUtil_getFloatByString", &EncryptUtil_getFloatByString),
        LUNE_FUNCTION("EncryptUtil_getStrByString", &EncryptUtil_getStrByString),
        LUNE_FUNCTION("TransformType_getValueByPercent", &TransformType_getValueByPercent),
        LUNE_FUNCTION("TransformType_floatFloor", &TransformType_floatFloor),
        LUNE_FUNCTION("getBeadLieNum", &getSetting<&GRID_WIDTH>),
        LUNE_FUNCTION("getBeadHangNum", &getSetting<&GRID_HEIGHT>),
        LUNE_FUNCTION("getBeadGridWidth", &getSetting<&gridWidth>),
        LUNE_FUNCTION("getBeadGridHeight", &getSetting<&gridHeight>),
        LUNE_FUNCTION("getBeadOffY", &getSetting<&beadOffY>),
        LUNE_FUNCTION("setBeadLieNum", &setSetting<&GRID_WIDTH>),
        LUNE_FUNCTION("setBeadHangNum", &setSetting<&GRID_HEIGHT>),
        LUNE_FUNCTION("setBeadGridWidth", &setSetting<&gridWidth>),
        LUNE_FUNCTION("setBeadGridHeight", &setSetting<&gridHeight>),
        LUNE_FUNCTION("setBeadOffY", &setSetting<&beadOffY>),
    };
    lune::script::registerFunctions(L, kFunctions);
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
