-- The game's models made from the data tables: heroes, monsters, skills, levels, items, players,
-- Aurins, role resource records and effect colours. Every function the native side calls returns
-- a native model of the kind it expects (or nil when the id is unknown, which is logged).
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local tables = require("luaScript/data/tables")
local models = { heroes = {}, monsters = {}, skills = {}, levels = {}, items = {}, players = {},
                 aurins = {}, roleRes = {}, colors = {}, recipes = {}, source = {}, levelObjects = {} }

-- A native type by name; nil (logged once) when this build of the game lacks it.
local missingLogged = {}
local function nativeType(name)
    local t = rawget(_G, name)
    if t == nil and not missingLogged[name] then
        missingLogged[name] = true
        base.log("[LUA ERROR] the script type " .. name .. " is not in this build of the game")
    end
    return t
end

-- Objects the scripts own for the whole run (source models, levels) live in one retained array:
-- emptied when the tables are read again, let go when the script state closes.
local keptArray = nil
local function keep(obj)
    if obj == nil then return nil end
    if keptArray == nil then
        keptArray = object_retain(LuaArray:create())
        local sentinel = newproxy(true)
        getmetatable(sentinel).__gc = function()
            if keptArray then keptArray:removeAllObjects(); object_release(keptArray); keptArray = nil end
        end
        models.sentinel = sentinel
    end
    keptArray:addObject(obj)
    return obj
end

local function releaseKept()
    if keptArray then keptArray:removeAllObjects() end
    models.source = {}
    models.levelObjects = {}
end

-- The table row of id, or nil (logged) when the table has none.
local function row(list, model, kind, id)
    local def = list[tostring(id)]
    if not def then base.log(string.format("[LUA ERROR] %s: no %s with the id %s", model, kind, tostring(id))) end
    return def
end

local function index(list, key)
    local out = {}
    for _, row in ipairs(list or {}) do
        if row[key] ~= nil then out[tostring(row[key])] = row end
    end
    return out
end

tables.onLoaded("HeroDataModel", function(t)
    models.heroes = index(t.heroes, "id")
    models.heroOrder = {}
    for _, h in ipairs(t.heroes) do
        if not h.robot then models.heroOrder[#models.heroOrder + 1] = h.id end
    end
    models.players = index(t.players, "id")
    models.startSquad = t.startSquad or {}
    models.training = type(t.training) == "table" and t.training or {}
    models.source = {}
end)
tables.onLoaded("MonsterModel", function(t) models.monsters = index(t.monsters, "id") end)
tables.onLoaded("SkillDataModel", function(t) models.skills = index(t.skills, "id") end)
tables.onLoaded("LevelDataModel", function(t)
    models.levels = index(t.levels, "id")
    models.levelOrder = {}
    for _, l in ipairs(t.levels) do
        if not l.hidden then models.levelOrder[#models.levelOrder + 1] = l.id end
    end
    models.levelObjects = {}
end)
tables.onLoaded("PropDataModel", function(t)
    models.items = index(t.items, "id")
    models.aurins = index(t.aurins, "id")
end)
tables.onLoaded("RoleResouseModel", function(t) models.roleRes = t.roles end)
tables.onLoaded("ColorConfigModel", function(t) models.colors = t.colors end)
tables.onLoaded("HeChnegDataModel", function(t) models.recipes = index(t.recipes, "id") end)

-- "parsemData": the tables are about to be read (again): forget what was made from the old ones.
base.export("parsemData", function()
    releaseKept()
end)

-- ---- stats -----------------------------------------------------------------------------------------

-- The value of a stat at a level: base + grow × (level − 1), whole.
function models.statAt(def, stat, level)
    local b = base.num(def[stat], 0)
    local g = base.num((def.grow or {})[stat], 0)
    return math.floor(b + g * (math.max(1, level) - 1))
end

-- Property numbers of the rates: 5 hit, 6 dodge, 7 block, 8 unblock, 9 critical, 10 uncritical.
local ratePros = { hit = 5, dodge = 6, block = 7, unblock = 8, critical = 9, uncritical = 10 }

local function applyStats(model, def, level)
    model:setMyLevel(level)
    model:setAttack(models.statAt(def, "attack", level), true)
    model:setDefense(models.statAt(def, "defense", level), true)
    model:setRecover(models.statAt(def, "recover", level), true)
    local hp = models.statAt(def, "health", level)
    model:setMaxHealth(hp, true)
    model:setHealth(hp, true)
    for key, pro in pairs(ratePros) do
        model:setBaseProNumValue(pro, base.int((def.rates or {})[key], 0), true)
    end
end

-- ---- skills ----------------------------------------------------------------------------------------

local function fillSkill(skill, def, level)
    skill:setSkillID(tostring(def.id))
    skill:setSkillName(texts.get(def.name or def.id))
    skill:setSkillInfo(texts.get(def.info or ""))
    skill:setSkillEffName(def.effect or "")
    skill:setSkillType(base.int(def.type, 7))
    skill:setSkillLevel(level or 1, true)
    skill:setSkillCD(base.int(def.cd, 0), true)
    skill:setSkillAttackConst(base.int(def.hits, 1))
    skill:setTagetNum(base.int(def.targets, 0))
    skill:setAffectRound(base.int(def.rounds, 0), true)
    skill:setSkillRandom(base.int(def.chance, 100), true)
    skill:setBuffRandom(base.int(def.buffChance, 100), true)
    if def.changeFrom then skill:setChangeFromType(base.int(def.changeFrom)) end
    if def.changeTo then skill:setChangeToType(base.int(def.changeTo)) end
    if def.special then skill:setEnmeyTeyou(def.special) end
    for _, pro in ipairs(def.pros or {}) do skill:addTypeDicPushBack(base.int(pro)) end
    for pro, v in pairs(def.add or {}) do skill:setAddValue(base.int(pro), base.int(v)) end
    for pro, v in pairs(def.addPercent or {}) do skill:setAddValuePercent(base.int(pro), base.num(v)) end
    for _, c in ipairs(def.conditions or {}) do
        skill:tiaojianArrPushBack(base.int(c.item))
        skill:tiaojianTypePushBack(base.int(c.direction, 1))
        skill:tiaojianValueTypePushBack(base.int(c.valueType, 2))
        skill:tiaojianValuePushBack(base.int(c.value))
    end
    local keys = { camp = "camp", focusable = "focusable", buffCleanType = "buffCleanType", usetime = "usetime" }
    for field, key in pairs(keys) do
        if def[field] ~= nil then
            if type(def[field]) == "number" then skill:setIntValueDic(key, def[field], true)
            else skill:setStringValueDic(key, tostring(def[field])) end
        end
    end
    -- Effect names are plain texts of the skill's store: the battle reads them there.
    local effects = { casterEffect = "shifang_texiao", targetEffect = "beishifang_texiao",
                      lastingEffect = "chixu_texiao", spaceEffect = "space_texiao" }
    for field, key in pairs(effects) do
        if def[field] ~= nil then skill:setStringInfoDic(key, tostring(def[field])) end
    end
    Fight_skill_initSkillTargetByStr(skill, tostring(def.target or "0"))
end

local function makeSkill(id, level)
    local def = row(models.skills, "SkillDataModel", "skill", id)
    if not def then return nil end
    local SkillData = nativeType("SkillData")
    if not SkillData then return nil end
    local skill = SkillData:new()
    fillSkill(skill, def, level)
    return skill, def
end

-- The sub-skills that do the work: each listed id becomes one sub-skill; a skill without a list
-- does its own work as its only sub-skill.
local function addSubSkills(skill, def, level)
    local arr = skill:getMySkillArr()
    if arr == nil then
        skill:creatMySkillArr()
        arr = skill:getMySkillArr()
    end
    local subs = def.subs or { def.id }
    for _, subId in ipairs(subs) do
        local subDef = models.skills[tostring(subId)]
        if subDef then
            local sub = SkillData:new()
            fillSkill(sub, subDef, level)
            arr:addObject(sub)
        end
    end
end

base.export("SkillDataModel_creatSkillData", function(id)
    local skill, def = makeSkill(id, 1)
    if skill then addSubSkills(skill, def, 1) end
    return skill
end)

-- settings: {"level": n, "cool_huihe": rounds}; the skill's sub-skill array is empty and is filled
-- again for that level.
base.export("SkillDataModel_initSkillData", function(skill, settingsText)
    skill = base.as(skill, "SkillData")
    if not skill then return end
    local json = require("luaScript/core/json")
    local settings = json.decode(settingsText or "") or {}
    local def = models.skills[tostring(skill:getSkillID())]
    if not def then return end
    local level = base.int(settings.level, 1)
    skill:setSkillLevel(level, true)
    if settings.cool_huihe ~= nil then skill:setSkillCD(base.int(settings.cool_huihe), true) end
    local arr = skill:getMySkillArr()
    if arr and arr:count() == 0 then addSubSkills(skill, def, level) end
end)

-- ---- heroes ----------------------------------------------------------------------------------------

local function fillRole(role, def, level)
    role:setMyID(tostring(def.id))
    role:setMyKemuId(tostring(def.id))
    role:setRoleName(def.role)
    role:setShowName(texts.get(def.name or def.id))
    role:setZhiye(base.int(def.job))
    role:setBeadColor(base.int(def.color))
    role:setQuality(base.int(def.stars, 1))
    role:setMaxLevel(base.int(def.maxLevel, 30))
    role:setViewName("head/" .. def.role .. ".png")
    role:setBigViewName("portrait/" .. def.role .. ".png")
    applyStats(role, def, level)
    local skills = def.skills or {}
    local function dic(key, id)
        if not id then return end
        local s = SkillDataModel_creatSkillData(id)
        if s then
            s:setMyRoleOwner(role)
            role:setObjValueDic(key, s)
        end
    end
    dic("nomal_skills", skills.normal)
    dic("zhangmen_skills", skills.lead)
    dic("sp_skills", skills.sp)
    dic("front_skills", skills.front)
end

function models.heroDef(id) return models.heroes[tostring(id)] end

base.export("HeroDataModel_creatRoleModelByID", function(id)
    local def = row(models.heroes, "HeroDataModel", "hero", id)
    if not def then return nil end
    local RoleModel = nativeType("RoleModel")
    if not RoleModel then return nil end
    local role = RoleModel:new()
    fillRole(role, def, 1)
    return role
end)

-- The table's own model of a hero, made once and kept (the loader reads role names from it).
base.export("HeroDataModel_getSourceRoleModelByID", function(id)
    id = tostring(id)
    if models.source[id] == nil then
        local role = HeroDataModel_creatRoleModelByID(id)
        if role == nil then return nil end
        models.source[id] = keep(role)
    end
    return models.source[id]
end)

-- The server's (or the save's) data of a role: {"level": n, "exp": n, ...}; n is the squad number.
base.export("HeroDataModel_setRoleDataByJson", function(role, text, n)
    role = base.as(role, "ModelBase")
    if not role then return end
    local json = require("luaScript/core/json")
    local data = json.decode(text or "") or {}
    local def = models.heroes[tostring(role:getMyID())]
    if not def then return end
    local level = math.min(base.int(data.level, role:getMyLevel()), base.int(def.maxLevel, 30))
    applyStats(role, def, math.max(1, level))
    if data.exp ~= nil then role:setMyNowExp(base.int(data.exp), true) end
    role:setMyNextExp(100 * math.max(1, level), true)
end)

-- The squad's destiny skills ("suming"): the role's six arrays are emptied and the hero's listed
-- skills for this squad number are put in.
base.export("HeroDataModel_useSuming", function(role, team)
    role = base.as(role, "RoleModel")
    -- Destiny skills need the skill methods of the role (absent from a build without skills).
    if not role or not role.creatSkillArrByType then return end
    role:creatSkillArrByType("sumingSkill")
    local def = models.heroes[tostring(role:getMyID())]
    local arrs = role:get_sumingSkillArr()
    if not def or not def.suming or not arrs then return end
    for slot, id in ipairs(def.suming) do
        local arr = base.as(arrs:getObjectAtIndex((slot - 1) % 6), "LuaArray")
        local s = SkillDataModel_creatSkillData(id)
        if arr and s then
            s:setMyRoleOwner(role)
            s:setIntValueDic("inTeamIndex", base.int(team), true)
            arr:addObject(s)
        end
    end
end)

-- ---- monsters --------------------------------------------------------------------------------------

base.export("MonsterModel_creatBeadModelByID", function(id)
    local def = row(models.monsters, "MonsterModel", "monster", id)
    if not def then return nil end
    local BeadModel = nativeType("BeadModel")
    if not BeadModel then return nil end
    local m = BeadModel:new()
    m:setMyID(tostring(def.id))
    m:setMyKemuId(tostring(def.id))
    m:setRoleName(def.role)
    m:setShowName(texts.get(def.name or def.id))
    m:setBeadType(4)
    m:setBeadColor(base.int(def.color))
    m:setZhiye(base.int(def.job, 1))
    m:setHealthInit(base.int(def.health))
    m:setAttackInit(base.int(def.attack))
    m:setDefenseInit(base.int(def.defense))
    m:setHealthGrow(base.int((def.grow or {}).health))
    m:setAttackGrow(base.int((def.grow or {}).attack))
    m:setDefenseGrow(base.int((def.grow or {}).defense))
    m:setMonsterType(base.int(def.kind, 1))
    m:setBeadSize(base.int(def.size, 1))
    m:setBeadHeight(base.int(def.height, def.size or 1))
    m:setDropRate(base.int(def.dropRate, 0))
    m:setDropMoneyRate(base.int(def.moneyRate, 0))
    m:setCanBeHitNum(base.int(def.canBeHit, 0))
    m:setSkillInitCD(base.int(def.skillCD, 0))
    local skills = def.skills or {}
    if skills[1] then m:setSkillID_1(skills[1]) end
    if skills[2] then m:setSkillID_2(skills[2]) end
    if skills[3] then m:setSkillID_3(skills[3]) end
    -- The monster's skills in the order it uses them (a build without skill methods has none).
    if m.creat_enemySkillArr then
        m:creat_enemySkillArr()
        local arr = m:get_enemySkillArr()
        for _, sid in ipairs(skills) do
            local s = SkillDataModel_creatSkillData(sid)
            if s and arr then arr:addObject(s) end
        end
    end
    for key, pro in pairs(ratePros) do
        m:setBaseProNumValue(pro, base.int((def.rates or {})[key], 0), true)
    end
    local d = def.defences or {}
    if d.shield then m:setShildColorArr(d.shield) end
    if d.weakpoint then m:setWeakPointInfo(d.weakpoint) end
    if d.reflect then m:setFangshangInfo(d.reflect) end
    if d.absorb then m:setXiXueInfo(d.absorb) end
    if def.scale then m:setIntValueDic("scaleValue", base.int(def.scale), true) end
    return m
end)

base.export("MonsterModel_getBeadResNameByID", function(id)
    local def = models.monsters[tostring(id)]
    return def and def.role or ""
end)

base.export("MonsterModel_getBeadResColorByID", function(id)
    local def = models.monsters[tostring(id)]
    return def and tostring(def.color) or ""
end)

-- ---- levels ----------------------------------------------------------------------------------------

function models.levelDef(id) return models.levels[tostring(id)] end

local colorFields = { fen = "setFen", hong = "setHong", lv = "setLv", lan = "setLan", huang = "setHuang" }

-- The level's own object, made once per id and kept (the battle manager holds plain pointers).
base.export("LevelDataModel_getLevelData", function(id)
    id = tostring(id)
    if models.levelObjects[id] then return models.levelObjects[id] end
    local def = row(models.levels, "LevelDataModel", "level", id)
    if not def then return nil end
    local l = LevelData:new()
    l:setLevelId(id)
    l:setLevelType(base.int(def.type, 1))
    l:setLevelChapter(base.int(def.chapter, 1))
    l:setBigLevel(base.int(def.chapter, 1))
    l:setLevel(base.int(def.index, 1))
    l:setTwoStar(base.int(def.twoStar))
    l:setThreeStar(base.int(def.threeStar))
    l:setExp(base.int(def.exp))
    l:setMoney(base.int(def.money))
    l:setNeedEnergy(base.int(def.energy))
    l:setMaxConst(base.int(def.maxTries, 0))
    l:setReConstGold(0)
    local total = 0
    for key, setter in pairs(colorFields) do
        local w = base.int((def.colors or {})[key])
        l[setter](l, w)
        total = total + w
    end
    l:setAllColorWeight(total)
    l:setChapterBgIconName(def.background or "")
    l:setExploreBgIconName(def.background or "")
    l:setSamllChapterPos(def.mapPos and (def.mapPos[1] .. "," .. def.mapPos[2]) or "")
    -- The battle draws "scene/" + these names; a level without a "scene" picture fights on the
    -- plain background.
    l:setStringValueDic("level_mapName", def.scene or "")
    l:setStringValueDic("level_mapBgName", def.sceneLayers or "")
    l:setIntValueDic("level_mapType", base.int(def.scroll, 0), true)
    l:setStringValueDic("music", def.music or "sound/music/M_fight_1.mp3")
    l:setStringInfoDic("level_name", texts.get(def.name or id))
    models.levelObjects[id] = keep(l)
    return l
end)

-- ---- items, players, Aurins ----------------------------------------------------------------------

base.export("PropDataModel_getSourcePropModelByID", function(id)
    id = tostring(id)
    local def = row(models.items, "PropDataModel", "item", id)
    if not def then return nil end
    local key = "prop:" .. id
    if models.source[key] then return models.source[key] end
    local PropModel = nativeType("PropModel") or ModelBase
    local p = PropModel:new()
    p:setMyID(id)
    p:setMyKemuId(id)
    p:setShowName(texts.get(def.name or id))
    p:setMyInfo(texts.get(def.info or ""))
    p:setViewName(def.icon or "")
    p:setType(base.int(def.kind, 1))
    p:setQuality(base.int(def.stars, 1))
    p:setSalePrice(base.int(def.price, 0))
    for stat, pro in pairs({ attack = 1, defense = 2, health = 3, recover = 4 }) do
        if def[stat] then p:setBaseProNumValue(pro, base.int(def[stat]), true) end
    end
    models.source[key] = keep(p)
    return p
end)

-- Another player (a friend or an opponent) from the table, with their squad's totals.
base.export("PlayerModel_getPlayerByID", function(id)
    local def = row(models.players, "PlayerModel", "player", id)
    if not def then return nil end
    local PlayerModel = nativeType("PlayerModel")
    if not PlayerModel then return nil end
    local p = PlayerModel:new()
    p:setUserId(tostring(def.id))
    p:setRoleName(texts.get(def.name or def.id))
    p:setShowName(texts.get(def.name or def.id))
    p:setMyLevel(base.int(def.level, 1))
    -- Their squad: the player's health, attack and recover are its sums.
    local team = LuaDictionary:create()
    for i, heroId in ipairs(def.squad or {}) do
        local role = HeroDataModel_creatRoleModelByID(heroId)
        if role then
            HeroDataModel_setRoleDataByJson(role, string.format('{"level":%d}', base.int(def.level, 1)), 1)
            team:setObject(role, "ss_" .. i)
        end
    end
    p:setHuobanInfo(team)
    return p
end)

local function makeAurin(def)
    local AurinModel = nativeType("AurinModel")
    if not AurinModel then return nil end
    local a = AurinModel:new()
    a:setMyID(tostring(def.id))
    a:setRoleName(def.role or "")
    a:setShowName(texts.get(def.name or def.id))
    a:setViewName(def.icon or "")
    a:setAttPro(base.int(def.attackPercent, 0))
    a:setHpPro(base.int(def.healthPercent, 0))
    a:setActiveLevel(1)
    a:setIsActively(true)
    a:setInFight(def.inFight == true)
    return a
end

-- The player's Aurins (companions) from the table, put into the player's list.
base.export("AurinDataModel_initAurinData", function(player)
    player = base.as(player, "PlayerModel")
    if not player then return end
    local list = player:getAurinList()
    if not list then return end
    for _, def in pairs(models.aurins) do
        local a = makeAurin(def)
        if a then list:addObject(a) end
    end
    -- The battle reads the player's Aurins from the array under "allAurinList".
    player:setArrayValueDic("allAurinList", list)
end)

-- The Aurin that fights beside the current player, or nil.
base.export("AurinDataModel_getAurinInFight", function(_)
    local player = PlayerModel_getUserData and PlayerModel_getUserData() or nil
    player = base.as(player, "PlayerModel")
    if not player then return nil end
    local list = player:getAurinList()
    if not list then return nil end
    for i = 0, list:count() - 1 do
        local a = base.as(list:getObjectAtIndex(i), "AurinModel")
        if a and a:getInFight() then return a end
    end
    return nil
end)

-- ---- resources -------------------------------------------------------------------------------------

-- A role's resource record: key "res_type", "attack_frame", "<label>_eff", ...; "" when none.
base.export("RoleResouseModel_getRoleResInfoByKey", function(role, key)
    local r = models.roleRes[tostring(role)]
    if not r then
        -- A changed form or a colour variant shares its base role's record ("ogre_big").
        r = models.roleRes[tostring(role):match("^([^_]+)")]
    end
    if not r or r[key] == nil then return "" end
    return tostring(r[key])
end)

base.export("ColorConfigModel_getEffColor", function(name)
    local c = models.colors[tostring(name)]
    return c and tostring(c) or ""
end)

return models
