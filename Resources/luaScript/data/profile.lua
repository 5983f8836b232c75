-- The player's own progress on this device: squad, levels cleared with their stars, money. Kept in
-- the saved settings as JSON.
local base = require("luaScript/core/base")
local json = require("luaScript/core/json")
local profile = { squad = {}, cleared = {}, money = 0, exp = 0, user = "" }

local KEY = "profile"

-- Counts the save holds: whole numbers from 0 to the largest the native side's integers hold.
local COUNT_MAX = 2147483647

-- A saved count as a whole number in range; anything else (1e400, -5, nan, text) is clamped with
-- a log line, so a damaged save never turns into a wrong number written back.
function profile.count(v, what)
    local n = tonumber(v)
    if n == nil then
        if v ~= nil then print(string.format("profile: %s %q is not a number; kept as 0", what, tostring(v))) end
        return 0
    end
    local kept
    if n ~= n then kept = 0
    elseif n < 0 then kept = 0
    elseif n > COUNT_MAX then kept = COUNT_MAX
    else kept = math.floor(n) end
    if kept ~= n then print(string.format("profile: %s %s is out of range; kept as %d", what, tostring(v), kept)) end
    return kept
end

function profile.load(defaultSquad)
    local saved = json.decode(Store_getString(KEY, "")) or {}
    if type(saved) ~= "table" then saved = {} end
    profile.squad = type(saved.squad) == "table" and saved.squad or base.copy(defaultSquad or {})
    profile.cleared = {}
    if type(saved.cleared) == "table" then
        for id, stars in pairs(saved.cleared) do
            profile.cleared[tostring(id)] = profile.count(stars, "stars of level " .. tostring(id))
        end
    end
    profile.money = profile.count(saved.money, "money")
    profile.exp = profile.count(saved.exp, "exp")
end

function profile.save()
    -- Written by hand: level ids look like numbers, which the table-to-JSON rule would turn into
    -- array positions.
    local cleared, squad = {}, {}
    for id, stars in pairs(profile.cleared) do
        cleared[#cleared + 1] = string.format("%q:%d", tostring(id), profile.count(stars, "stars of level " .. tostring(id)))
    end
    table.sort(cleared)
    for _, id in ipairs(profile.squad) do squad[#squad + 1] = string.format("%q", tostring(id)) end
    Store_setString(KEY, string.format('{"money":%d,"exp":%d,"cleared":{%s},"squad":[%s]}', profile.count(profile.money, "money"),
        profile.count(profile.exp, "exp"), table.concat(cleared, ","), table.concat(squad, ",")))
end

-- The squad into the signed-in player's model (squad 1), which the battle reads.
function profile.applySquad()
    if not PlayerModel_getUserData then return end
    local player = base.as(PlayerModel_getUserData(), "PlayerModel")
    if not player then return end
    player:setRoleName(profile.user)
    player:creatAllTeamInfo()
    local team = base.as(player:get_allTeamInfo():getObjectAtIndex(0), "LuaDictionary")
    for i, id in ipairs(profile.squad) do
        local role = HeroDataModel_creatRoleModelByID(id)
        if role then
            role:setIntValueDic("roleIndex", i - 1, true)
            -- "ss_": the squad's keys are the texts "1", "2", ...
            team:setObject(role, "ss_" .. i)
        end
    end
    player:setNowTeamID(1)
    player:setHuobanInfo(team)
    PlayerControl_changeTeamID()
end

-- Stars of a level (0 when not cleared).
function profile.stars(levelId)
    return base.int(profile.cleared[tostring(levelId)], 0)
end

function profile.isOpen(levelId, order)
    for i, id in ipairs(order) do
        if tostring(id) == tostring(levelId) then
            return i == 1 or profile.stars(order[i - 1]) > 0
        end
    end
    return false
end

function profile.recordWin(levelId, stars, money, exp)
    levelId = tostring(levelId)
    profile.cleared[levelId] = math.max(profile.stars(levelId), math.max(1, stars))
    profile.money = profile.money + base.int(money)
    profile.exp = profile.exp + base.int(exp)
    profile.save()
end

function profile.reset(defaultSquad)
    profile.squad = base.copy(defaultSquad or {})
    profile.cleared = {}
    profile.money = 0
    profile.exp = 0
    profile.save()
end

return profile
