// The native functions for scripts that belong to the battle layer: its in-skill-time flag and the
// friend's-boss retry, and an event raised after a wait in the battle's time.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Battle {
public:
    static void registerFuncHandle(lua_State* L);

    // (optional boolean, false when absent): the battle layer's in-skill-time flag.
    static int FightLayer_setInSkillTime(lua_State* L);
    // (): FightLayer::friendBossRefight on the current battle layer.
    static int FightLayer_friendBossRefight(lua_State* L);
    // (seconds, event name): the event is raised that many seconds of game time later, timed on the
    // battle layer, so a battle that has gone (or been retried) gets nothing.
    static int FightLayer_dispatchAfter(lua_State* L);
};
