#include "Classes/bindings/LuaRegisterFunc_Net.h"

#include <string>

#include "Classes/net/GameInfo.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/Server.h"
#include "engine/script/Binding.h"

namespace {

using lune::script::Lenient;

void send(const std::string& query, Lenient<bool> flag) { Server::getInstance()->sendInfo(query, flag.value); }
lune::Object* HttpParsing_getInstance() { return HttpParsing::getInstance(); }
void HttpParsing_loadRes(const std::string& tag, const std::string& url, Lenient<bool> flag) {
    HttpParsing::getInstance()->loadRes(tag, url, flag.value);
}
void HttpParsing_loadResForLua(const std::string& tag, const std::string& url, Lenient<bool> flag) {
    HttpParsing::getInstance()->loadResForLua(tag, url, flag.value);
}
void SetGame_url(const std::string& url) {
    GameInfo::getInstance()->setServerUrl(url);
    HttpParsing::setServerUrl(url);
}
std::string HttpParsing_getServerUrl() { return HttpParsing::getServerUrl(); }

}  // namespace

void LuaRegisterFunc_Net::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("send", &send),
        LUNE_FUNCTION("HttpParsing_getInstance", &HttpParsing_getInstance),
        LUNE_FUNCTION("HttpParsing_loadRes", &HttpParsing_loadRes),
        LUNE_FUNCTION("HttpParsing_loadResForLua", &HttpParsing_loadResForLua),
        LUNE_FUNCTION("SetGame_url", &SetGame_url),
        LUNE_FUNCTION("HttpParsing_getServerUrl", &HttpParsing_getServerUrl),
    };
    lune::script::registerFunctions(L, kFunctions);
}
