-- The player's own progress on this device: squad, levels cleared with their stars, money. Kept in
-- the saved settings as JSON.
local base = require("luaScript/core/base")
local json = require("luaScript/core/json")
local profile = { squad = {}, cleared = {}, money = 0, exp = 0, user = "", levels = {}, heroExp = {} }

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
    -- Saves from before hero levels have none: every hero is at level 1 with no experience.
    profile.levels, profile.heroExp = {}, {}
    for key, field in pairs({ levels = "levels", heroExp = "heroExp" }) do
        if type(saved[field]) == "table" then
            for id, n in pairs(saved[field]) do profile[key][tostring(id)] = profile.count(n, field .. " of " .. tostring(id)) end
        end
    end
end

function profile.save()
    -- Written by hand: level ids look like numbers, which the table-to-JSON rule would turn into
    -- array positions.
    local function numbers(t, what)
        local out = {}
        for id, n in pairs(t) do out[#out + 1] = string.format("%q:%d", tostring(id), profile.count(n, what .. " of " .. tostring(id))) end
        table.sort(out)
        return table.concat(out, ",")
    end
    local squad = {}
    for _, id in ipairs(profile.squad) do squad[#squad + 1] = string.format("%q", tostring(id)) end
    Store_setString(KEY, string.format('{"money":%d,"exp":%d,"cleared":{%s},"squad":[%s],"levels":{%s},"heroExp":{%s}}',
        profile.count(profile.money, "money"), profile.count(profile.exp, "exp"), numbers(profile.cleared, "stars"),
        table.concat(squad, ","), numbers(profile.levels, "level"), numbers(profile.heroExp, "experience")))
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
            -- The hero fights at its own level.
            HeroDataModel_setRoleDataByJson(role, string.format('{"level":%d,"exp":%d}', profile.heroLevel(id),
                base.int(profile.heroExp[tostring(id)], 0)), 1)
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

-- ---- hero levels ---------------------------------------------------------------------------------
-- A won battle's experience goes in full to every hero of the squad. A hero at level n needs 100 × n
-- more to reach n + 1 (what is left over counts toward the next), up to its "maxLevel".

local function maxLevel(id)
    local def = require("luaScript/data/models").heroDef(id)
    return def and math.max(1, base.int(def.maxLevel, 30)) or 1
end

function profile.expToNext(level) return 100 * math.max(1, level) end

function profile.heroLevel(id)
    return math.min(math.max(1, base.int(profile.levels[tostring(id)], 1)), maxLevel(id))
end

-- Experience to one hero; its new level.
function profile.giveExp(id, amount)
    id = tostring(id)
    local level, exp, top = profile.heroLevel(id), base.int(profile.heroExp[id], 0) + math.max(0, base.int(amount)), maxLevel(id)
    while level < top and exp >= profile.expToNext(level) do
        exp = exp - profile.expToNext(level)
        level = level + 1
    end
    if level >= top then exp = 0 end
    profile.levels[id], profile.heroExp[id] = level, exp
    return level
end

-- ---- training ----------------------------------------------------------------------------------
-- Gold buys a hero one level on the squad screen: from level n to n + 1 costs the hero table's
-- training "moneyPerLevel" x n. The experience toward the next level is kept.

-- The price of the hero's next level; nil at its highest level (or when the table sells none).
function profile.trainPrice(id)
    local level = profile.heroLevel(id)
    local training = require("luaScript/data/models").training or {}
    local per = base.int(training.moneyPerLevel, 0)
    if level >= maxLevel(id) or per <= 0 then return nil end
    return per * level
end

-- One level for the gold it costs, saved; true with the new level, or false with why not
-- ("max": at its highest level, "money": not enough gold).
function profile.train(id)
    id = tostring(id)
    local price = profile.trainPrice(id)
    if not price then return false, "max" end
    if profile.count(profile.money, "money") < price then return false, "money" end
    profile.money = profile.money - price
    profile.levels[id] = profile.heroLevel(id) + 1
    local level = profile.giveExp(id, 0)
    profile.save()
    return true, level
end

function profile.recordWin(levelId, stars, money, exp)
    levelId = tostring(levelId)
    profile.cleared[levelId] = math.max(profile.stars(levelId), math.max(1, stars))
    profile.money = profile.money + base.int(money)
    profile.exp = profile.exp + base.int(exp)
    for _, id in ipairs(profile.squad) do profile.giveExp(id, exp) end
    profile.save()
end

function profile.reset(defaultSquad)
    profile.squad = base.copy(defaultSquad or {})
    profile.cleared = {}
    profile.money = 0
    profile.exp = 0
    profile.levels, profile.heroExp = {}, {}
    profile.save()
end

return profile
