-- The shipped content for the battle runner (tamberlune --battle LEVEL runs this file): the
-- game's own scripts and tables, the saved-or-starting squad, and the level started as the map's
-- "Fight!" button starts it. The result screen is skipped: the battle is left at once.
initRequire("controller")
LanManager_changeLanguage(LanManger_getConfigTextByName("app_language"))
for _, name in ipairs({ "ColorConfigModel", "RoleResouseModel", "GuideDataModel", "SkillDataModel", "MonsterModel",
                        "HeChnegDataModel", "LevelDataModel", "FightConfigModel", "HeroDataModel", "PropDataModel" }) do
    initExcelDataByName(name)
end
-- The login without a signed-in player: the runner makes the player before the battle.
local tables = require("luaScript/data/tables")
require("luaScript/data/profile").load(tables.get("HeroDataModel").startSquad)

-- What the loader preloads after the login: the sheets of the preload table (entries not marked
-- preLoad 1; layouts load when first used), so the battle finds its frames (health bars, shadows,
-- job icons, the skill bubble, the next-bead icons).
do
    local json = require("luaScript/core/json")
    local text = ModelControl_parse_mData("config/resouse.mData")
    local list = text and json.decode(text)
    for _, entry in ipairs(type(list) == "table" and list or {}) do
        local file = type(entry) == "table" and tostring(entry.fileName or "") or ""
        if file ~= "" and tonumber(entry.preLoad) ~= 1 and not file:find(".ExportJson", 1, true) then
            LoaderManager_addSpriteFrameRes(file .. ".plist", file .. ".png")
        end
    end
end

local events = require("luaScript/core/events")
local fight = require("luaScript/data/fight")
local profile = require("luaScript/data/profile")
events.on("fight:result", function() dispatch("outFight") end)
-- The runner plays any level automatically when asked, as a player who has opened automatic play
-- and the faster speeds; everything else stays as the tables say.
local tableIsOpen = fight.isOpen
local runnerOpens = { autofight = true, speed2 = true, speed3 = true }
function fight.isOpen(name)
    if runnerOpens[tostring(name)] then return true end
    return tableIsOpen(name)
end

function Runner_startBattle(id)
    -- The runner makes the player just before the battle: the squad goes in now.
    local ok, started = xpcall(function()
        profile.applySquad()
        return fight.start(id)
    end, debug.traceback)
    if not ok then print("[LUA ERROR] " .. tostring(started)) end
    return ok and started == true
end

-- The battle lab plays many battles in one host: each starts from the same player, with the given
-- squad (a JSON array of hero ids; empty: the content's first squad) and no progress, and nothing
-- is saved. Returns the squad it applied, ids joined by ",".
function Runner_useSquad(squadText)
    local json = require("luaScript/core/json")
    local squad = squadText ~= nil and squadText ~= "" and json.decode(squadText) or nil
    if type(squad) ~= "table" or #squad == 0 then squad = tables.get("HeroDataModel").startSquad or {} end
    local ids = {}
    for i, id in ipairs(squad) do ids[i] = tostring(id) end
    profile.squad = ids
    profile.cleared = {}
    profile.money = 0
    profile.exp = 0
    return table.concat(ids, ",")
end
