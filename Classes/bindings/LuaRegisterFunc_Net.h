// The native functions for scripts that belong to the network: "send" (a query to the game
// server), the request manager and its plain downloads, and the game server's address.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Net {
public:
    static void registerFuncHandle(lua_State* L);

    // (query text, boolean): Server::sendInfo with both; the boolean shows the loading sign.
    static int send(lua_State* L);
    // (): the request manager, as "Object".
    static int HttpParsing_getInstance(lua_State* L);
    // (tag, url, optional boolean): a plain download saved under the tag (withBack).
    static int HttpParsing_loadRes(lua_State* L);
    // (tag, url, optional boolean): a plain download answered to the script callback registered
    // on the request manager (the boolean shows the loading sign).
    static int HttpParsing_loadResForLua(lua_State* L);
    // (address): the game server's address for every later request.
    static int SetGame_url(lua_State* L);
    // (): that address; empty while the game plays without a server.
    static int HttpParsing_getServerUrl(lua_State* L);
};
