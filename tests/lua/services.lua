-- Native functions: events, JSON, values, texts and the grid settings.
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local check = dofile(dir .. "check.lua")

local seen = {}
function respondEvent(name, t) seen[#seen + 1] = {name = name, t = t} end
dispatch("scriptEvent", {level = 3, names = {"a", "b"}})
check.eq(seen[1].name, "scriptEvent", "event name back")
check.eq(seen[1].t.level, "3", "numbers come back as strings")
check.eq(seen[1].t.names["1"], "b", "array positions as string keys")

local json = TabletoJson({k = 2})
check.eq(string.find(json, '"k" : 2', 1, true) ~= nil, true, "styled JSON text")

local enc = EncryptUtil_getEncryptStrInt(1234.9)
check.eq(EncryptUtil_getIntByString(enc), 1234, "encoded integer round trip")
check.eq(EncryptUtil_getStrByString(EncryptUtil_getEncryptStrString("abc")), "abc", "encoded text")
check.eq(TransformType_floatFloor(2.25) == "2.2" or TransformType_floatFloor(2.25) == "2.3", true, "one decimal")
check.eq(TransformType_floatFloor({}), "0.0", "non-number reads as 0")
check.eq(TransformType_getValueByPercent("35%"), 35, "percent text")

local w = getBeadLieNum()
setBeadLieNum("x")
check.eq(getBeadLieNum(), w, "non-number changes nothing")
setBeadLieNum(5)
check.eq(getBeadLieNum(), 5, "grid columns set")
setBeadLieNum(w)
check.eq(getUSE_SDK(), 1, "constant")
check.eq(type(getDebughaveGuide()), "boolean", "guide flag")
check.eq(getNormalFontName(), "font/DFPHaiBaoW12.ttf", "font name")
check.eq(getResNameByName("ui/a.png"), "ui/a.png", "unmapped names pass through")

-- The frame's pool still holds a created array: releasing the script's reference leaves it alive.
local kept = object_retain(LuaArray:create())
check.eq(rawequal(object_release(kept), kept), true, "held elsewhere: the same object back")
check.eq(kept:count(), 0, "still alive this frame")
return true
