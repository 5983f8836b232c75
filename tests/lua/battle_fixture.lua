-- A small stand-in for the game's content for whole battles: the combat rules, a few levels with
-- their waves, the player's squad, an opponent for player-versus-player battles, and the script
-- functions the battle calls (sounds, tutorial checks, the end of a battle). The desktop program's
-- --battle runs it when no other scripts are given; tests load it into the host.
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
dofile(dir .. "board_fixture.lua")


-- The role that pads a squad to the grid's size.
BoardFixture.heroes.yingxiong_30001 = {"Recruit", "role_recruit", 1, 1, 1, 20, 100, 2, 5}

BattleFixture = {
    calls = {},
    -- level id = {type, name, two stars, three stars, waves: list of {monster id, wave}}
    levels = {
        ["1001"] = {1, "Three waves", 600, 1200, {{"mon_1", 1}, {"mon_2", 1}, {"mon_2", 2}, {"mon_1", 3}}},
        ["1002"] = {1, "A stranger", 100, 200, {{"mon_1", 1}, {"mon_missing", 1}, {"mon_2", 2}}},
        ["1003"] = {3, "Against the clock", 100, 200, {{"mon_1", 1}}},
        ["1004"] = {1, "Too strong", 100, 200, {{"mon_boss", 1}}},
        ["1005"] = {1, "Every defence", 100, 200, {{"mon_guard", 1}, {"mon_guard", 2}}},
        ["101010001"] = {1, "Arena", 100, 200, {}},
    },
    squad = {"hero_1", "hero_2", "hero_3", "hero_4"},
    opponent = "u_rival",
    sounds = 0,
}

local function record(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
    table.insert(BattleFixture.calls, table.concat(parts, ":"))
end

-- The combat rules the game's "FightConfigModel" table holds.
local function configure()
    local fm = FightManage:getInstance()
    local function set(k, v) fm:setIntValueDic(k, v, true) end
    for n = 1, 12 do
        set("attackLinkRate_" .. n, 100 + 10 * (n - 1))
        set("attackScore_" .. n, 10 * (n - 1))
    end
    set("baseScore", 100)
    set("baseHitRate", 50)
    set("baseBlockRate", 50)
    set("baseCriticalRate", 0)
    set("blockValue", 50)
    set("baojiValue", 150)
    for job = 1, 5 do
        fm:setTeshuPro("min", job, 5, 75)
        fm:setTeshuPro("max", job, 5, 95)
        fm:setTeshuPro("min", job, 8, 80)
        fm:setTeshuPro("max", job, 8, 95)
        fm:setTeshuPro("min", job, 9, 5)
        fm:setTeshuPro("max", job, 9, 25)
    end
    for _, cells in ipairs({12, 15}) do
        set("allColroWeight_" .. cells, 100)
        set("colorFen_" .. cells, 8)
        set("colorHong_" .. cells, 23)
        set("colorLv_" .. cells, 23)
        set("colorLan_" .. cells, 23)
        set("colorHuang_" .. cells, 23)
    end
    for _, r in ipairs({3, 4}) do
        set("goodTime_" .. r, 8000)
        set("greatTime_" .. r, 5000)
        set("perfectTime_" .. r, 3000)
    end
    set("goodRate", 100)
    set("greatRate", 120)
    set("perfectRate", 150)
end

local function makePlayer()
    local p = tolua.cast(PlayerModel_getUserData(), "PlayerModel")
    p:setUserId("u_me")
    p:setNowTeamID(1)
    local squad = LuaDictionary:create()
    for i, id in ipairs(BattleFixture.squad) do
        squad:setObject(HeroDataModel_creatRoleModelByID(id), i)
    end
    p:setHuobanInfo(squad)
    return p
end

-- Skills: id = {cooldown in rounds, damage percent of attack, targets, hits, info}
BattleFixture.skills = {
    sk_bite = {2, -120, 1, 1, "Bite"},
    sk_swarm = {3, -60, 0, 2, "Swarm"},
    ["600001"] = {0, -300, 1, 1, ""},
    sk_nova = {3, -150, 0, 2, "Nova"},
}
BoardFixture.monsters.mon_2[11] = "sk_swarm"
BoardFixture.monsters.mon_guard = {"Warden", "mon_warden", 2, 3, 400, 40, 8, 2, 1, 1, "sk_bite"}
-- Defence texts per monster: shields, reflect, absorb, weak point.
BattleFixture.defences = {
    mon_guard = {"50%_23", "30%_2", "40%_4", "200%_7_0"},
}
BoardFixture.monsters.mon_boss = {"Giant", "mon_giant", 3, 3, 90000, 0, 900, 0, 50, 0, "sk_swarm"}

function SkillDataModel_creatSkillData(id)
    local k = BattleFixture.skills[id]
    if not k then return nil end
    local s = SkillData:new()
    s:setSkillID(id)
    s:setSkillCD(k[1], true)
    s:setSkillInfo(k[5])
    s:setIsActively(true)
    s:setAffectRound(0, true)
    s:setSkillAttackConst(k[4])
    s:setTagetNum(k[3])
    s:addTypeDicPushBack(14)
    s:setAddValuePercent(14, k[2])
    Fight_skill_initSkillTargetByStr(s, "12")
    s:creatMySkillArr()
    local damage = SkillData:new()
    damage:setSkillID(id .. "_hit")
    damage:setSkillType(7)
    damage:setIsActively(true)
    damage:setSkillAttackConst(k[4])
    damage:setTagetNum(k[3])
    damage:addTypeDicPushBack(14)
    damage:setAddValuePercent(14, k[2])
    Fight_skill_initSkillTargetByStr(damage, "12")
    s:getMySkillArr():addObject(damage)
    return s
end

-- Heroes with a special skill: id = skill id.
BattleFixture.spSkills = {hero_3 = "sk_nova"}

local boardHero = HeroDataModel_creatRoleModelByID
function HeroDataModel_creatRoleModelByID(id)
    local r = boardHero(id)
    local sp = r and BattleFixture.spSkills[id]
    if sp then
        local skill = SkillDataModel_creatSkillData(sp)
        skill:setSkillRandom(100, true)
        -- A hero's special skill aims at the other side.
        Fight_skill_initSkillTargetByStr(skill, "1")
        Fight_skill_initSkillTargetByStr(skill:getMySkillArr():getObjectAtIndex(0), "1")
        r:setObjValueDic("sp_skills", skill)
    end
    return r
end

local boardMonster = MonsterModel_creatBeadModelByID
function MonsterModel_creatBeadModelByID(id)
    local b = boardMonster(id)
    if not b then return nil end
    local skill = SkillDataModel_creatSkillData(BoardFixture.monsters[id][11])
    b:creat_enemySkillArr()
    if skill then b:get_enemySkillArr():addObject(skill) end
    local d = BattleFixture.defences[id]
    if d then
        b:setShildColorArr(d[1])
        b:setFangshangInfo(d[2])
        b:setXiXueInfo(d[3])
        b:setWeakPointInfo(d[4])
    end
    return b
end

-- Levels made once and held (the scripts own their levels) until the game closes the scripts' UI.
BattleFixture.made = {}

function LevelDataModel_getLevelData(id)
    record("level", id)
    if BattleFixture.made[id] then return BattleFixture.made[id] end
    local l = BattleFixture.levels[id]
    if not l then return nil end
    local level = LevelData:new()
    level:setLevelId(id)
    level:setLevelType(l[1])
    level:setStringInfoDic("level_name", l[2])
    level:setTwoStar(l[3])
    level:setThreeStar(l[4])
    level:setStringValueDic("music", "M_fight_1.mp3")
    level:setStringValueDic("level_mapName", "map_grass.png")
    level:setStringValueDic("level_mapBgName", "bg_far.png,bg_near.png")
    object_retain(level)
    BattleFixture.made[id] = level
    return level
end

-- The server's answer that opens a level: its monsters, wave by wave, and what they drop.
local function answerFor(id)
    local l = BattleFixture.levels[id]
    local info, ifwin = {}, {}
    for i, m in ipairs(l[5]) do
        info[i] = {creatID = m[1], round = m[2], num = 1}
        ifwin[i] = {{id = "value_money", howmuch = 5 * i}, {id = "box_1", howmuch = 1}}
    end
    return {data = {id = id, info = info, ifwin = ifwin}}
end

-- The runner starts one battle; "pvp" and "pvp5" start a battle against the fixture's opponent,
-- "boss" a friend's boss.
local function startBattle(id)
    configure()
    makePlayer()
    if id == "boss" then
        -- A friend's boss: one wave of the warden at level 3 with 600 health left.
        Fight_creatBead_initFriendBossCreatInfo("mon_guard", 1, 1)
        FightManage:getInstance():initFriendBossFight(3, 600)
        return true
    end
    if id == "pvp" or id == "pvp5" then
        FightManage:getInstance():initPvPFight(BattleFixture.opponent, id == "pvp" and 4 or 5)
        return true
    end
    if not BattleFixture.levels[id] then return false end
    FightManage_enterFightByStr(answerFor(id))
    return true
end

function Runner_startBattle(id)
    record("start", id)
    local ok, result = xpcall(function() return startBattle(id) end, debug.traceback)
    if not ok then io.stderr:write("[LUA ERROR] " .. tostring(result) .. "\n") end
    return ok and result
end

function setFightGridByLevel() record("gridByLevel") end
function setFightGridOffY() record("gridOffY") end
function removeUIByName(name) record("removeUI", name) end
function removeAllLuaSprite() record("removeSprites") end
function AudioEngine_playMusic(path) record("music", path) end
function AudioEngine_playEffect() BattleFixture.sounds = BattleFixture.sounds + 1 end
function GuideDataModel_checkConditionGuide() end
function removeAllLuaUi()
    for id, level in pairs(BattleFixture.made) do object_release(level) end
    BattleFixture.made = {}
end
function respondEvent() end
-- Role settings: the size of a monster's picture (the warden has none), and its attack types.
BattleFixture.roleInfo = {
    mon_slime = {res_width = "110", res_height = "90"},
    mon_bat = {res_width = "90", res_height = "80"},
    mon_giant = {res_width = "200", res_height = "260"},
}
function RoleResouseModel_getRoleResInfoByKey(role, key)
    local info = BattleFixture.roleInfo[role]
    return info and info[key] or ""
end
function addLoad() end
function ColorConfigModel_getEffColor() return "" end
function removeMe() end
function stopTipTime() end
function GuideDataModel_checkGuide() end
function GuideDataModel_getBeadInitIDArr() return {} end
function GuideDataModel_getBeadInitLevelArr() return {} end
-- Special skills are open; nothing else is.
function getGongnengIsOpen(name) return name == "spskill" end
-- The special skills' show: each skill is spent (it cools down from here).
function showAllSpEff(beads, skills)
    for i = 0, skills:count() - 1 do
        local skill = tolua.cast(skills:getObjectAtIndex(i), "SkillData")
        skill:setCurrentCD(0, true)
        skill:setCDIng(true)
    end
    return 0.5
end
function showBishaEff() return 0.5 end

-- The result screen: the fixture leaves the battle at once.
function fightOverFun()
    record("fightOver")
    dispatch("outFight")
end

return BattleFixture
