#include "Classes/bindings/LuaRegisterFunc_Net.h"

#include <string>

#include "Classes/net/GameInfo.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/Server.h"
#include "Classes/bindings/LuaArgs.h"
#include "engine/script/Binding.h"

namespace {

using luaargs::argError;
using luaargs::lastText;
using luaargs::pushObject;
using luaargs::textAt;

bool optionalBool(lua_State* L, int index) {
    return lua_gettop(L) >= index && lua_isboolean(L, index) && lua_toboolean(L, index);
}

// (tag, url, optional boolean) of the two downloads.
bool downloadArgs(lua_State* L, const char* fn, std::string& tag, std::string& url) {
    if (lua_gettop(L) < 2 || !textAt(L, 1, tag) || !textAt(L, 2, url)) {
        argError(fn, "string");
        return false;
    }
    return true;
}

}  // namespace

int LuaRegisterFunc_Net::send(lua_State* L) {
    std::string query;
    if (lua_gettop(L) < 1 || !textAt(L, 1, query)) {
        argError("send", "string");
        return 0;
    }
    Server::getInstance()->sendInfo(query, optionalBool(L, 2));
    return 0;
}

int LuaRegisterFunc_Net::HttpParsing_getInstance(lua_State* L) {
    pushObject(L, HttpParsing::getInstance(), "Object");
    return 1;
}

int LuaRegisterFunc_Net::HttpParsing_loadRes(lua_State* L) {
    std::string tag, url;
    if (!downloadArgs(L, "HttpParsing_loadRes", tag, url)) return 0;
    HttpParsing::getInstance()->loadRes(tag, url, optionalBool(L, 3));
    return 0;
}

int LuaRegisterFunc_Net::HttpParsing_loadResForLua(lua_State* L) {
    std::string tag, url;
    if (!downloadArgs(L, "HttpParsing_loadResForLua", tag, url)) return 0;
    HttpParsing::getInstance()->loadResForLua(tag, url, optionalBool(L, 3));
    return 0;
}

int LuaRegisterFunc_Net::SetGame_url(lua_State* L) {
    std::string url;
    if (!lastText(L, "SetGame_url", url)) return 0;
    GameInfo::getInstance()->setServerUrl(url);
    HttpParsing::setServerUrl(url);
    return 0;
}

int LuaRegisterFunc_Net::HttpParsing_getServerUrl(lua_State* L) {
    const std::string& url = HttpParsing::getServerUrl();
    lua_pushlstring(L, url.data(), url.size());
    return 1;
}

void LuaRegisterFunc_Net::registerFuncHandle(lua_State* L) {
    lune::script::registerFunction(L, "send", &send);
    lune::script::registerFunction(L, "HttpParsing_getInstance", &HttpParsing_getInstance);
    lune::script::registerFunction(L, "HttpParsing_loadRes", &HttpParsing_loadRes);
    lune::script::registerFunction(L, "HttpParsing_loadResForLua", &HttpParsing_loadResForLua);
    lune::script::registerFunction(L, "SetGame_url", &SetGame_url);
    lune::script::registerFunction(L, "HttpParsing_getServerUrl", &HttpParsing_getServerUrl);
}
