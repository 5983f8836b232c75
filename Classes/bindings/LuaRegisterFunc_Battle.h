// The native functions for scripts that belong to the battle layer: its in-skill-time flag, the
// friend's-boss retry, an event raised after a wait in the battle's time, and the pause of the
// battle's menu.
#pragma once

#include <lua.hpp>

class LuaRegisterFunc_Battle {
public:
    static void registerFuncHandle(lua_State* L);

    // (optional boolean, false when absent): the battle layer's in-skill-time flag.
    // (): FightLayer::friendBossRefight on the current battle layer.
    // (seconds, event name): the event is raised that many seconds of game time later, timed on the
    // battle layer, so a battle that has gone (or been retried) gets nothing.
    static int FightLayer_dispatchAfter(lua_State* L);
    // (boolean): true pauses the current battle (FightLayer::setPaused), anything else resumes it.
    // (): true while a battle layer is on screen.
};
