-- The battle's side of the scripts: rule values for the battle manager, the grid, starting a level,
-- the effects the battle asks for, which features are open, and the end of a battle.
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local tables = require("luaScript/data/tables")
local models = require("luaScript/data/models")
local profile = require("luaScript/data/profile")
local events = require("luaScript/core/events")
local online = require("luaScript/data/online")
local fight = { config = { values = {}, bounds = {}, grid = {}, features = {} } }

-- The rule values go into the battle manager as soon as the table is read.
tables.onLoaded("FightConfigModel", function(t)
    fight.config = t
    local fm = FightManage:getInstance()
    for key, v in pairs(t.values) do fm:setIntValueDic(key, base.int(v), true) end
    -- bounds: {"<job>": {"<property>": [min, max]}} in percent.
    for job, pros in pairs(t.bounds or {}) do
        for pro, mm in pairs(pros) do
            fm:setTeshuPro("min", base.int(job), base.int(pro), base.int(mm[1]))
            fm:setTeshuPro("max", base.int(job), base.int(pro), base.int(mm[2]))
        end
    end
end)

-- ---- grid ------------------------------------------------------------------------------------------

local function applyGrid(g)
    if not g then return end
    if g.columns then setBeadLieNum(base.int(g.columns)) end
    if g.rows then setBeadHangNum(base.int(g.rows)) end
    if g.cellWidth then setBeadGridWidth(base.int(g.cellWidth)) end
    if g.cellHeight then setBeadGridHeight(base.int(g.cellHeight)) end
    if g.offY then setBeadOffY(base.int(g.offY)) end
end

-- -1: the default grid of the game.
base.export("setFightGridInfo", function(n)
    applyGrid((fight.config.grid or {}).default)
end)

-- The grid's vertical offset for the tutorial and player-versus-player battles.
base.export("setFightGridOffY", function(n)
    local g = (fight.config.grid or {}).default or {}
    if g.offY then setBeadOffY(base.int(g.offY)) end
end)

-- The grid of the level about to be fought (its "grid" member, else the default).
base.export("setFightGridByLevel", function(n)
    local grid = fight.config.grid or {}
    local def = fight.current and models.levelDef(fight.current) or nil
    applyGrid(grid.default)
    if def and def.grid then applyGrid(def.grid) end
end)

-- ---- starting a level ------------------------------------------------------------------------------

-- The answer the battle manager reads: {"data": {"id", "info": [{"creatID", "round", "num"}],
-- "ifwin": [[{"id", "howmuch"}]]}}, made from the level's waves and drops.
function fight.answerFor(levelId)
    local def = models.levelDef(levelId)
    if not def then return nil end
    local info, ifwin = {}, {}
    for wave, list in ipairs(def.waves or {}) do
        for _, m in ipairs(list) do
            info[#info + 1] = { creatID = tostring(m.id), round = wave, num = base.int(m.num, 1) }
            local drops = {}
            if m.money then drops[#drops + 1] = { id = "value_money", howmuch = base.int(m.money) } end
            for _, item in ipairs(m.drops or {}) do drops[#drops + 1] = { id = tostring(item), howmuch = 1 } end
            ifwin[#ifwin + 1] = #drops > 0 and drops or { { id = "value_money", howmuch = 0 } }
        end
    end
    return { data = { id = tostring(levelId), info = info, ifwin = ifwin } }
end

-- The level from the content's tables alone (no server: the --offline desktop, the runner).
function fight.startLocal(levelId)
    local answer = fight.answerFor(levelId)
    if not answer then return false end
    fight.current = tostring(levelId)
    fight.started = true
    fight.fromServer = false
    FightManage_enterFightByStr(answer)
    return true
end

local function askToEnter(levelId)
    send("mod=Fight&ctl=Index&act=enter&level_id=" .. tostring(levelId), true)
end

-- With a server the level is asked for and the battle starts on the server's answer, never on
-- one made up here: an answer that does not come leaves the lost-connection dialog, and the
-- battle starts when a retry brings it. Without a server, from the tables.
function fight.start(levelId)
    if not online.enabled() then return fight.startLocal(levelId) end
    if not models.levelDef(levelId) then return false end
    fight.pendingEnter = tostring(levelId)
    askToEnter(levelId)
    return true
end

events.on("server:fight:enter", function(_, data)
    local wanted = fight.pendingEnter
    if not wanted or type(data) ~= "table" or tostring(data.id) ~= wanted then return end
    fight.pendingEnter = nil
    fight.current = wanted
    fight.started = true
    fight.fromServer = true
    FightManage_enterFightByStr({ data = data })
end)

events.on("server:error:enter", function(_, data)
    if not fight.pendingEnter then return end
    fight.pendingEnter = nil
    events.emit("fight:refused", type(data) == "table" and data.msg or "")
end)

-- Logged in again after an unknown session: the level asked for is asked for again.
events.on("online:login", function()
    if fight.pendingEnter then askToEnter(fight.pendingEnter) end
end)

-- The server's account of a reported battle: what it paid and the player's new record.
events.on("server:fight:over", function(_, data)
    if type(data) ~= "table" then return end
    online.applyPlayer(data.player)
    fight.lastReport = data
    events.emit("fight:reported", data)
end)

-- ---- effects the battle asks for ---------------------------------------------------------------

local function effectLayer()
    return getLayerByName("FightUIEff_layer") or getLayerByName("eff_layer")
end

local function centre()
    return { x = 320, y = 560 }
end

-- An effect in the middle of the battle; its length in seconds (0 when it cannot be shown).
local function playEffect(name, scale)
    local layer = effectLayer()
    if not layer or not name or name == "" then return 0 end
    local eff = EffBase:creatEffView(name, layer, centre(), scale or 1)
    if eff == nil then return 0 end
    return base.num(eff:getMyLastTime(), 0)
end

-- The heroes' special skills shown together at the start of a chain: their voice, then the strip.
base.export("showAllSpEff", function(beads, skills)
    AudioEngine_playEffect("sound/effect/S_sp_1.mp3")
    return math.max(0.6, playEffect("swf_eff_skill_buff", 1))
end)

-- A hero's skill chosen from its head (or queued for automatic play): the skill is used on its
-- targets (its cooldown restarts and the head counts down again), its effect plays, and when the
-- effect is over the battle's clock runs on (the battle stopped it when the skill was chosen).
base.export("showActiveSkillEff", function(role, skill, x)
    local s = base.as(skill, "SkillData")
    local name = s and s:getSkillEffName() or ""
    if name == "" then name = "swf_eff_skill_buff" end
    AudioEngine_playEffect("sound/effect/S_sp_2.mp3")
    local length = math.max(0.5, playEffect(name, 1))
    if s and s:checkCanUseDirect() then s:useSkillDirect() end
    FightLayer_dispatchAfter(length, "fight_skillTimeOver")
    return length
end)

events.on("fight_skillTimeOver", function()
    FightLayer_setInSkillTime(false)
end)

-- A hero's special attack: the hit effect of its job.
base.export("showBishaEff", function(job)
    job = math.max(1, math.min(5, base.int(job, 1)))
    return math.max(0.4, playEffect("swf_eff_beiji_zhiye_" .. job, 1.5))
end)

-- A small picture of a role, an item or an Aurin (the head of a hero or monster, an item icon).
base.export("createdItemViewStatic", function(obj, kind, a, b, c, d, grey)
    local m = base.as(obj, "ModelBase")
    if not m then return nil end
    local picture = m:getViewName()
    if picture == "" then picture = "head/" .. m:getRoleName() .. ".png" end
    local node = Sprite:create(picture)
    if node and grey then setGray(node, true) end
    return node
end)

-- ---- features ----------------------------------------------------------------------------------

-- A feature opens when the level named in the table has been cleared ("" or absent: always open).
function fight.isOpen(name)
    local f = (fight.config.features or {})[tostring(name)]
    if f == nil then return false end
    if f == true or f == "" then return true end
    if f == false then return false end
    return profile.stars(f) > 0
end

base.export("getGongnengIsOpen", function(name)
    return fight.isOpen(name)
end)

base.export("getOpenModelPro", function(name, what)
    local f = (fight.config.features or {})[tostring(name)]
    local def = type(f) == "string" and models.levelDef(f) or nil
    if what == "warning" and def then
        return texts.format("feature_locked", texts.get(def.name or f))
    end
    return texts.get("feature_closed")
end)

-- ---- the end of a battle -----------------------------------------------------------------------

-- The battle is over (0); the result screen reads the outcome from the battle manager.
base.export("fightOverFun", function(n)
    local fm = FightManage:getInstance()
    local state = fm:getIntValueDic("fightState")
    local result = {
        level = fight.current, won = state == 2, state = state,
        score = fm:getTotalScore(), hurt = fm:getTotalHurt(), money = fm:getDropMoneyNum(),
        stars = fm:getIntValueDic("pingfen"), drops = fm:getIntValueDic("nowDropNum"),
    }
    local def = fight.current and models.levelDef(fight.current) or nil
    if result.won and def then
        if result.stars < 1 then
            result.stars = result.score >= base.int(def.threeStar) and 3 or (result.score >= base.int(def.twoStar) and 2 or 1)
        end
        -- A level the server opened is the server's to record (its answer brings the record
        -- back); a battle of the tables (offline, the tutorial) is recorded on the device.
        if not fight.fromServer then
            profile.recordWin(fight.current, result.stars, base.int(def.money) + result.money, def.exp)
        end
    end
    if fight.fromServer and online.enabled() and fight.current then
        send(string.format("mod=Fight&ctl=Index&act=over&level_id=%s&ifwin=%d&star=%d&score=%d", fight.current,
            result.won and 1 or 0, result.won and base.int(result.stars) or 0, math.max(0, base.int(result.score))), false)
    end
    fight.started = false
    fight.lastResult = result
    events.emit("fight:result", result)
end)

return fight
