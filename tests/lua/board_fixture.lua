-- A small stand-in for the game's data tables, answering the calls the native models and the battle
-- board make (heroes, monsters, items, other players, Aurin units). Tests load it into the host and
-- may change BoardFixture's tables before the calls; every call is recorded in BoardFixture.calls.
BoardFixture = {
    calls = {},
    -- id = {showName, roleName, colour, job, area, attack, health, defence, recover}
    heroes = {
        hero_1 = {"Ash", "role_ash", 1, 1, 1, 40, 300, 5, 10},
        hero_2 = {"Brin", "role_brin", 2, 4, 2, 55, 240, 3, 8},
        hero_3 = {"Cael", "role_cael", 3, 5, 1, 70, 200, 2, 20},
        hero_4 = {"Dara", "role_dara", 4, 2, 3, 35, 360, 8, 6},
    },
    -- id = {showName, roleName, colour, job, healthInit, healthGrow, attackInit, attackGrow,
    --       defenseInit, defenseGrow, skill1}
    monsters = {
        mon_1 = {"Slime", "mon_slime", 1, 3, 80, 20, 6, 2, 1, 1, "sk_bite"},
        mon_2 = {"Bat", "mon_bat", 2, 4, 50, 10, 9, 3, 0, 1, ""},
    },
    -- id = {kemuID, showName, level, start attack, attack per level}
    props = {
        equip_1 = {"equip_sword", "Sword", 1, 12, 3},
        equip_2 = {"equip_shield", "Shield", 1, 0, 0},
    },
    -- userID = {heroes of squad 1}
    players = {
        u_rival = {"hero_2", "hero_3"},
    },
}

local function record(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
    table.insert(BoardFixture.calls, table.concat(parts, ":"))
end

-- Script errors inside these calls land here instead of passing unseen.
function __G__TRACKBACK__(message)
    record("error", message)
end

-- Objects come from native code as "Object"; the tables cast them to what they are.
local function as(obj, kind)
    return obj and tolua.cast(obj, kind)
end

-- A row with a missing value makes no model at all (and is recorded), never half a model.
local function complete(kind, id, row, n)
    for i = 1, n do
        if row[i] == nil then
            record("badRow", kind, id, i)
            return false
        end
    end
    return true
end

-- What heroes and monsters share: id, names, colour, job, bead type, and no extra jobs.
local function fillRole(r, id, row, beadType)
    r:setMyID(id)
    r:setShowName(row[1])
    r:setRoleName(row[2])
    r:setBeadColor(row[3])
    r:setZhiye(row[4])
    r:setBeadType(beadType)
    for k = 1, 3 do r:setIntValueDic("addZhiye_" .. k, -1, true) end
    return r
end

function HeroDataModel_creatRoleModelByID(id)
    record("creatRole", id)
    local h = BoardFixture.heroes[id]
    if not h or not complete("hero", id, h, 9) then return nil end
    local r = fillRole(RoleModel:new(), id, h, 1)
    r:setMyAreaID(h[5])
    r:setAttack(h[6], true)
    r:setMaxHealth(h[7], true)
    r:setHealth(h[7], true)
    r:setDefense(h[8], true)
    r:setRecover(h[9], true)
    return r
end

function HeroDataModel_getSourceRoleModelByID(id)
    return HeroDataModel_creatRoleModelByID(id)
end

function HeroDataModel_setRoleDataByJson(role, text, n)
    role = as(role, "RoleModel")
    record("setRoleData", role and role:getMyID() or "nil", text, n)
end

function HeroDataModel_useSuming(role, team)
    role = as(role, "RoleModel")
    record("useSuming", role:getMyID(), team)
end

function MonsterModel_creatBeadModelByID(id)
    record("creatMonster", id)
    local m = BoardFixture.monsters[id]
    if not m or not complete("monster", id, m, 11) then return nil end
    local b = fillRole(BeadModel:new(), id, m, 4)
    b:setHealthInit(m[5])
    b:setHealthGrow(m[6])
    b:setAttackInit(m[7])
    b:setAttackGrow(m[8])
    b:setDefenseInit(m[9])
    b:setDefenseGrow(m[10])
    b:setSkillID_1(m[11])
    return b
end

function PropDataModel_getSourcePropModelByID(id)
    record("sourceProp", id)
    local p = BoardFixture.props[id]
    if not p then return nil end
    local m = PropModel:new()
    m:setMyID(id)
    m:setMyKemuId(p[1])
    m:setShowName(p[2])
    m:setMyLevel(p[3])
    m:setStartPro(1, p[4])
    m:setUpPro(1, p[5])
    return m
end

function PlayerModel_getPlayerByID(id)
    record("getPlayer", id)
    local heroes = BoardFixture.players[id]
    if not heroes then return nil end
    local p = PlayerModel:new()
    p:setUserId(id)
    p:setNowTeamID(1)
    p:creatAllTeamInfo()
    local squad = tolua.cast(p:get_allTeamInfo():getObjectAtIndex(0), "LuaDictionary")
    for i, heroId in ipairs(heroes) do
        squad:setObject(HeroDataModel_creatRoleModelByID(heroId), i)
    end
    p:setHuobanInfo(squad)
    return p
end

-- Two units: the first takes part in battles.
function AurinDataModel_initAurinData(player)
    player = as(player, "PlayerModel")
    record("initAurin", player:getUserId())
    local inFight = LuaArray:create()
    for i = 1, 2 do
        local a = AurinModel:new()
        a:setMyID("aurin_" .. i)
        a:setAttPro(10 * i)
        a:setHpPro(5 * i)
        a:setIsActively(true)
        a:setInFight(i == 1)
        player:getAurinList():addObject(a)
        if i == 1 then inFight:addObject(a) end
    end
    player:setArrayValueDic("allAurinList", inFight)
end

function AurinDataModel_getAurinInFight(player)
    player = as(player, "PlayerModel")
    return player:getArrayValueDic("allAurinList")
end

return BoardFixture
