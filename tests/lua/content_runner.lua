-- The shipped content for the battle runner (tamberlune --battle LEVEL --script this file): the
-- game's own scripts and tables, the saved-or-starting squad, and the level started as the map's
-- "Fight!" button starts it. The result screen is skipped: the battle is left at once.
initRequire("controller")
LanManager_changeLanguage(LanManger_getConfigTextByName("app_language"))
for _, name in ipairs({ "ColorConfigModel", "RoleResouseModel", "GuideDataModel", "SkillDataModel", "MonsterModel",
                        "HeChnegDataModel", "LevelDataModel", "FightConfigModel", "HeroDataModel", "PropDataModel" }) do
    initExcelDataByName(name)
end
Lua_Login("runner", "")

local events = require("luaScript/core/events")
local fight = require("luaScript/data/fight")
events.on("fight:result", function() dispatch("outFight") end)

function Runner_startBattle(id)
    local ok, started = xpcall(function() return fight.start(id) end, debug.traceback)
    if not ok then print("[LUA ERROR] " .. tostring(started)) end
    return ok and started == true
end
