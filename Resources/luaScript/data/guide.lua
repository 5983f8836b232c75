-- The tutorial's steps (table "GuideDataModel"): which step is awaited, what it shows and which
-- battle it scripts. The tutorial layer reads the current step as a GuideData; a build of the game
-- without that type, or a player who finished the tutorial, has no current step.
local base = require("luaScript/core/base")
local tables = require("luaScript/data/tables")
local guide = { steps = {}, index = 0, done = false, kept = nil }

tables.onLoaded("GuideDataModel", function(t)
    guide.steps = t.steps
    guide.done = Store_getString("guide_done", "") == "1" or #t.steps == 0
    guide.index = guide.done and 0 or 1
    guide.fight = t.fight or {}
end)

local function step() return not guide.done and guide.steps[guide.index] or nil end

-- The current step as the native GuideData, made afresh when the step changes.
local function stepObject()
    local s = step()
    local GuideData = rawget(_G, "GuideData")
    if not s or not GuideData then return nil end
    if guide.kept and guide.kept.index == guide.index then return guide.kept.obj end
    if guide.kept then object_release(guide.kept.obj) end
    local g = GuideData:new()
    for key, v in pairs(s) do
        if type(v) == "number" then g:setIntValueDic(key, v, true)
        elseif type(v) == "string" then g:setStringInfoDic(key, v) end
    end
    object_retain(g)
    guide.kept = { index = guide.index, obj = g }
    return g
end

local function refresh()
    if type(UI_Guide_updataData) == "function" and step() then UI_Guide_updataData() end
end

-- Trigger n (1 step done, 3 battle in play, 4 new round): the awaited step shows when it waits for n.
base.export("GuideDataModel_checkGuide", function(n)
    local s = step()
    if s and base.int(s.trigger) == base.int(n) then refresh() end
end)

base.export("GuideDataModel_checkConditionGuide", function(n, text)
    local s = step()
    if s and base.int(s.condition) == base.int(n) and (s.conditionText == nil or s.conditionText == text) then refresh() end
end)

-- -1: the next step; any other number jumps to that step (0 ends the tutorial).
base.export("GuideDataModel_nextGuide", function(n)
    n = base.int(n, -1)
    guide.index = n == -1 and guide.index + 1 or n
    if guide.index < 1 or guide.index > #guide.steps then
        guide.done = true
        guide.index = 0
        Store_setString("guide_done", "1")
    end
end)

base.export("GuideDataModel_getNowGuideData", function() return stepObject() end)
base.export("GuideDataModel_getNormalGuideData", function() return stepObject() end)

base.export("GuideDataModel_getNowFightID", function()
    local s = step()
    return s and tostring(s.fightID or "") or ""
end)

-- The place of a hero id in the scripted battle's line-up (from 0), or -1.
base.export("GuideDataModel_getNowFightIDIndex", function(id)
    for i, hid in ipairs(guide.fight.heroes or {}) do
        if tostring(hid) == tostring(id) then return i - 1 end
    end
    return -1
end)

base.export("GuideDataModel_getNowFightColor", function()
    local s = step()
    return s and base.int(s.fightColor, -1) or -1
end)

-- The scripted battle's line-up and levels while a step of it is awaited; empty otherwise.
base.export("GuideDataModel_getBeadInitIDArr", function()
    if not step() then return {} end
    return guide.fight.heroes or {}
end)

base.export("GuideDataModel_getBeadInitLevelArr", function()
    if not step() then return {} end
    return guide.fight.levels or {}
end)

base.export("guideOverEvent", function(newStep, doneStep)
    if newStep == nil then Store_setString("guide_done", guide.done and "1" or "") end
end)

return guide
