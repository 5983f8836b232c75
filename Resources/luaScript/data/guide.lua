-- The tutorial (table "GuideDataModel"): its steps in order, the battle it scripts and the saved
-- flag that says it was played ("guide_done" in the key-value store). The tutorial layer reads the
-- current step as a GuideData; a player who finished the tutorial has no current step.
--
-- A step's members: "ID", "step", "type", "guideType", "uiNameIndex" (3: a step of the tutorial
-- battle), "trigger" (when it shows: 1 the step before it is done, 3 the battle is in play, 4 a new
-- round), "overRequest", "talkerPos", "talkPos", "finishType", "chixuTime", "allTiaojianType",
-- "deleteTips", "arrowPos", "relative", "skillIndex" (numbers); "s_talk", "s_tips", "s_talker"
-- (text keys of the language files, or "self" / "leader" for the talker), "s_talkPic",
-- "s_guidePicName", "s_overRequestValue", "s_insertmap"; "path" ("row_col,row_col,...": the chain
-- to draw), "area" ("x_y,x_y": the corners of the area to touch) or "widget" ({layer = "...",
-- name = "..."}: the area is that widget where it stands when the step shows); "fightColor" (the colour of the
-- beads that enter while the step is current; -1 random, absent: the battle's own) and "fightID".
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local tables = require("luaScript/data/tables")
local guide = { steps = {}, index = 0, done = true, kept = nil, fight = {} }

local DONE_KEY = "guide_done"
local translated = { s_talk = true, s_tips = true, s_talker = true }

local function releaseKept()
    if guide.kept then object_release(guide.kept.obj) end
    guide.kept = nil
end

-- Teardown closes the scripts' screens; the step they keep goes with them.
local closeAll = rawget(_G, "removeAllLuaUi")
base.export("removeAllLuaUi", function(...)
    if closeAll then closeAll(...) end
    releaseKept()
end)

tables.onLoaded("GuideDataModel", function(t)
    guide.steps = type(t.steps) == "table" and t.steps or {}
    guide.fight = type(t.fight) == "table" and t.fight or {}
    guide.done = Store_getString(DONE_KEY, "") == "1" or #guide.steps == 0
    guide.index = guide.done and 0 or 1
    releaseKept()
end)

-- Steps are current only once the tutorial has begun (its battle started by the first launch),
-- so other battles of a player who has not played it stay as they are.
local function step() return guide.begun and not guide.done and guide.steps[guide.index] or nil end

-- The tutorial still to be played, and the level it is played in.
function guide.pending() return not guide.done and guide.steps[guide.index] ~= nil end
function guide.level() return guide.fight.level and tostring(guide.fight.level) or nil end
function guide.begin()
    if not guide.pending() then return false end
    -- A build with the tutorial switched off shows no step: the game goes on without it.
    if type(getDebughaveGuide) == "function" and not getDebughaveGuide() then return false end
    guide.begun = true
    return true
end

local function finish()
    guide.done = true
    guide.index = 0
    Store_setString(DONE_KEY, "1")
end

-- The current step as the native GuideData, made afresh when the step changes.
local function stepObject()
    local s = step()
    local GuideData = rawget(_G, "GuideData")
    if not s or not GuideData then return nil end
    if guide.kept and guide.kept.index == guide.index then return guide.kept.obj end
    releaseKept()
    local g = GuideData:new()
    -- Numbers first: the area reads "relative".
    for key, v in pairs(s) do
        if type(v) == "number" then g:setIntValueDic(key, v, true) end
    end
    for key, v in pairs(s) do
        if type(v) == "string" and key:sub(1, 2) == "s_" then
            g:setStringInfoDic(key, translated[key] and texts.get(v) or v)
        end
    end
    if type(s.path) == "string" and s.path ~= "" then g:setGridInfo(1, s.path) end
    if type(s.area) == "string" and s.area ~= "" then g:setGridInfo(2, s.area) end
    object_retain(g)
    guide.kept = { index = guide.index, obj = g }
    return g
end

-- A step that points at a widget ("widget": {layer, name}) finds it where it stands now. A widget
-- that is not there ends the tutorial: the player is never left with an area nobody can touch.
local function pointAtWidget(s)
    local w = type(s.widget) == "table" and s.widget or nil
    if not w then return true end
    local r = UI_Guide_getWorldRect(tostring(w.layer or ""), tostring(w.name or ""))
    if r == nil then
        base.log("guide: step " .. tostring(s.ID) .. " points at " .. tostring(w.name) .. ", which is not on screen; the tutorial ends")
        finish()
        UI_Guide_clearGuide()
        return false
    end
    UI_Guide_reSetGuide(base.int(s.overRequest), r.x, r.y, r.width, r.height, 0, 0)
    return true
end

-- Shows the current step and lets the battle (when there is one) take its hints.
local function refresh()
    local s = step()
    if not s then return end
    if type(UI_Guide_updataData) == "function" then UI_Guide_updataData() end
    if step() == s and not pointAtWidget(s) then
        dispatch("enterNextGuide")
        return
    end
    if step() then dispatch("enterNextGuide") end
end

-- Trigger n (1 a step done, 3 the battle in play, 4 a new round): the current step shows when it
-- waits for n.
base.export("GuideDataModel_checkGuide", function(n)
    local s = step()
    if s and base.int(s.trigger) == base.int(n) then refresh() end
end)

-- Condition n with a text (4 a battle starts with the level id, 6 an enemy enters with its id).
base.export("GuideDataModel_checkConditionGuide", function(n, text)
    local s = step()
    if s and s.condition and base.int(s.condition) == base.int(n) and (s.conditionText == nil or s.conditionText == text) then
        refresh()
    end
end)

-- -1: the next step; any other number jumps to the step of that "ID" (0, or an ID no step has,
-- ends the tutorial).
base.export("GuideDataModel_nextGuide", function(n)
    n = base.int(n, -1)
    if guide.done then return end
    if n == -1 then
        guide.index = guide.index + 1
    else
        local found = nil
        for i, s in ipairs(guide.steps) do
            if base.int(s.ID) == n then found = i end
        end
        if n ~= 0 and not found then base.log("guide: no step " .. n .. "; the tutorial ends") end
        guide.index = found or 0
    end
    if guide.index < 1 or guide.index > #guide.steps then finish() end
end)

base.export("GuideDataModel_getNowGuideData", function() return stepObject() end)
base.export("GuideDataModel_getNormalGuideData", function() return stepObject() end)

local function inFight()
    local s = step()
    return s and base.int(s.uiNameIndex) == 3
end

base.export("GuideDataModel_getNowFightID", function()
    local s = inFight() and step()
    return s and tostring(s.fightID or "") or ""
end)

-- The place of a hero id in the scripted battle's line-up (from 0), or -1.
base.export("GuideDataModel_getNowFightIDIndex", function(id)
    if id == nil or id == "" then return -1 end
    for i, hid in ipairs(guide.fight.heroes or {}) do
        if tostring(hid) == tostring(id) then return i - 1 end
    end
    return -1
end)

base.export("GuideDataModel_getNowFightColor", function()
    local s = inFight() and step()
    if not s then return -1 end
    return base.int(s.fightColor or guide.fight.color, -1)
end)

-- The scripted battle's line-up and levels while one of its steps is current; empty otherwise.
base.export("GuideDataModel_getBeadInitIDArr", function()
    if not inFight() then return {} end
    return guide.fight.heroes or {}
end)

base.export("GuideDataModel_getBeadInitLevelArr", function()
    if not inFight() then return {} end
    return guide.fight.levels or {}
end)

-- A step was completed (newStep nil: the tutorial is over, played or ended for a broken step).
base.export("guideOverEvent", function(newStep, doneStep)
    if newStep == nil then
        if not guide.done then finish() end
        -- The battle goes back to the player's own way of playing.
        dispatch("enterNextGuide")
    end
end)

return guide
