-- The shipped battle scripts, with levels that break a lab worker: "crash" ends the process,
-- "hang" never returns, and "stall" is the first level left to a player who never touches it, so
-- the battle stops moving and stays on the stage. The lab must report each with its seed and go on.
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
dofile(dir .. "../../Resources/luaScript/runner.lua")
local start = Runner_startBattle
function Runner_startBattle(id)
    if id == "crash" then os.exit(3) end
    if id == "hang" then while true do end end
    if id == "stall" then
        FightManage:getInstance():setIntValueDic("recordOperateType", 1, true)
        return start("101010101")
    end
    return start(id)
end
