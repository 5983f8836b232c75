#include "Classes/bindings/LuaRegisterFunc_Loader.h"

#include <cmath>
#include <string>

#include "Classes/script/JsonUtil.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/bindings/LuaArgs.h"
#include "Classes/script/LuaUtil.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptEngine.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widgets.h"

namespace {

using luaargs::argError;
using luaargs::nativeAt;
using luaargs::pushObject;
using luaargs::textAt;

const lune::script::Binding kArray[] = {
    LUNE_CLASS_FN(lune::Array, create),
    LUNE_BIND("count", &lune::Array::count),
    LUNE_BIND("addObject", &lune::Array::add),
};

}  // namespace

// ---- data files --------------------------------------------------------------------------------

int LuaRegisterFunc_Loader::ModelControl_parse_mData(lua_State* L) {
    std::string name;
    if (!textAt(L, -1, name)) {
        lune::log("[LUA ERROR] ModelControl_parse_mData return empty!");
        lua_pushnil(L);
        return 1;
    }
    lune::log("lua getName===%s", name.c_str());
    const std::string text = JsonUtil::ParseDataFromFileToLua(name);
    if (text.empty()) {
        lune::log(" [ ERROR ]-------------------    \tfailed  not get data form file name=\n\t%s", name.c_str());
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int LuaRegisterFunc_Loader::JsonUtil_saveJsonFile(lua_State* L) {
    std::string name;
    if (lua_gettop(L) < 1 || !textAt(L, 1, name)) {
        lune::log("[LUA ERROR] JsonUtil_saveJsonFile - must have filename");
        return 0;
    }
    if (lua_gettop(L) < 2 || !lua_istable(L, 2)) return 0;
    lua_pushvalue(L, 2);
    JsonUtil::saveJsonFile(name, LuaUtil::analyticalTable(L, true));
    return 0;
}

// ---- the loader's caches -----------------------------------------------------------------------

// ---- widgets, layers and arrays ----------------------------------------------------------------

int LuaRegisterFunc_Loader::UIButton_loadTexture(lua_State* L) {
    if (lua_gettop(L) != 4) return 0;
    auto* button = nativeAt<lune::UIButton>(L, 1);
    if (!button) {
        lune::log("Invalid Native Object");
        return 0;
    }
    std::string normal, selected, disabled;
    if (!textAt(L, 2, normal) || !textAt(L, 3, selected) || !textAt(L, 4, disabled)) {
        argError("UIButton_loadTexture", "string");
        return 0;
    }
    button->loadTextures(normal, selected, disabled, lune::ImageSource::Frame);
    pushObject(L, button, "UIButton");
    return 1;
}

int LuaRegisterFunc_Loader::UIImageView_loadTexture(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    auto* image = nativeAt<lune::UIImageView>(L, 1);
    if (!image) {
        lune::log("Invalid Native Object");
        return 0;
    }
    std::string name;
    if (!textAt(L, 2, name)) {
        argError("UIImageView_loadTexture", "string");
        return 0;
    }
    image->loadTexture(name, lune::ImageSource::Frame);
    pushObject(L, image, "UIImageView");
    return 1;
}

int LuaRegisterFunc_Loader::UILayer_SetSwallowsTouches(lua_State* L) {
    auto* layer = nativeAt<lune::UILayer>(L, 1);
    if (!layer) {
        lune::log("[LUA ERROR] return value is not UILayer type");
        return 0;
    }
    const bool swallow = lua_gettop(L) >= 2 && lua_isboolean(L, 2) && lua_toboolean(L, 2);
    layer->setSwallowsTouches(swallow);
    return 0;
}

int LuaRegisterFunc_Loader::Array_objectAtIndex(lua_State* L) {
    auto* array = nativeAt<lune::Array>(L, 1);
    if (!array) {
        lune::log("Invalid Native Object");
        return 0;
    }
    if (lua_gettop(L) < 2 || !lua_isnumber(L, 2)) {
        argError("Array_objectAtIndex", "int");
        return 0;
    }
    const double index = std::trunc(lua_tonumber(L, 2));
    if (!(index >= 0 && index < static_cast<double>(array->count()))) {
        lune::log("index out of range in getObjectAtIndex()");
        lua_pushnil(L);
        return 1;
    }
    pushObject(L, array->objectAt(static_cast<std::size_t>(index)), "Object");
    return 1;
}

namespace {

std::string JsonUtil_ParseJsonFromFile(const std::string& name) { return JsonUtil::JsonToJsonStr(JsonUtil::ParseJsonFromFile(name, true)); }
bool JsonUtil_checkFileHave(const std::string& name) { return JsonUtil::checkFileHave(name); }
lune::Object* getVellumStudioExprotJson(const std::string& name) { return LoaderManager::getUIWidgetByName(name); }
void LoaderManager_removeUIWidgetByName(const std::string& name) { LoaderManager::removeUIWidgetByName(name); }
void LoaderManager_addSpriteFrameRes(const std::string& plist, const std::string& png) { LoaderManager::addSpriteFrameRes(plist, png); }
void LoaderManager_removeSpriteFrameRes(const std::string& plist, const std::string& png) {
    LoaderManager::removeSpriteFrameRes(plist, png);
}
void LoadManager_loadAnimationByListData(const Json::Value& list) { LoaderManager::getInstance()->loadAnimationByListData(list, ""); }
void LoaderManager_loadByListData(const Json::Value& list) { LoaderManager::getInstance()->loadByListData(list); }
bool LoaderManager_isNewRes() { return LoaderManager::getInstance()->isNewRes(); }
std::string LoaderManager_getshort_version() { return LoaderManager::getInstance()->getShort_version(); }

}  // namespace

void LuaRegisterFunc_Loader::registerFuncHandle(lua_State* L) {
    lune::script::registerClass(L, "Array", "Object", kArray);
    static const lune::script::Binding kFunctions[] = {
        {"ModelControl_parse_mData", &ModelControl_parse_mData},
        {"JsonUtil_saveJsonFile", &JsonUtil_saveJsonFile},
        LUNE_FUNCTION("JsonUtil_ParseJsonFromFile", &JsonUtil_ParseJsonFromFile),
        LUNE_FUNCTION("JsonUtil_checkFileHave", &JsonUtil_checkFileHave),
        LUNE_FUNCTION("getVellumStudioExprotJson", &getVellumStudioExprotJson),
        LUNE_FUNCTION("LoaderManager_removeUIWidgetByName", &LoaderManager_removeUIWidgetByName),
        LUNE_FUNCTION("LoaderManager_addSpriteFrameRes", &LoaderManager_addSpriteFrameRes),
        LUNE_FUNCTION("LoaderManager_removeSpriteFrameRes", &LoaderManager_removeSpriteFrameRes),
        LUNE_FUNCTION("LoadManager_loadAnimationByListData", &LoadManager_loadAnimationByListData),
        LUNE_FUNCTION("LoaderManager_loadByListData", &LoaderManager_loadByListData),
        LUNE_FUNCTION("LoaderManager_isNewRes", &LoaderManager_isNewRes),
        LUNE_FUNCTION("LoaderManager_getshort_version", &LoaderManager_getshort_version),
        {"UIButton_loadTexture", &UIButton_loadTexture},
        {"UIImageView_loadTexture", &UIImageView_loadTexture},
        {"UILayer_SetSwallowsTouches", &UILayer_SetSwallowsTouches},
        {"Array_objectAtIndex", &Array_objectAtIndex},
    };
    lune::script::registerFunctions(L, kFunctions);
}
