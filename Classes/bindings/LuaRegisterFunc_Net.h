// The native functions for scripts that belong to the network: "send" (a query to the game
// server), the request manager and its plain downloads, and the game server's address.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Net {
public:
    static void registerFuncHandle(lua_State* L);

    // (query text, boolean): Server::sendInfo with both; the boolean shows the loading sign.
    // (): the request manager, as "Object".
    // (tag, url, optional boolean): a plain download saved under the tag (withBack).
    // (tag, url, optional boolean): a plain download answered to the script callback registered
    // on the request manager (the boolean shows the loading sign).
    // (address): the game server's address for every later request.
    // (): that address; empty while the game plays without a server.
};
