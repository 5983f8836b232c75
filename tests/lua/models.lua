-- Models from scripts: creating, filling, defaults, base methods and the binding errors.
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local check = dofile(dir .. "check.lua")

local m = ModelBase:new()
m:setAttack(10)            -- the flag left out: adds
m:setAttack(5)
check.eq(m:getAttack(), 15, "attack after two adds")
m:setAttack(7, true)
check.eq(m:getAttack(), 7, "attack stored")
m:setIntValueDic("gold", 40, true)
m:setIntValueDic("gold", 2, false)
check.eq(m:getIntValueDic("gold"), 42, "encoded integer")
m:setStringValueDic("myID", "h1")
check.eq(m:getMyID(), "h1", "text through the base store")
m:setRoleName("hero")
check.eq(m:getRoleName(), "hero", "role name")

local p = ModelProBase:new()
check.fails(function() return ModelBase.getAttack(p) end, "error in function 'ModelBase_getAttack'.")

local arr = LuaArray:create()
arr:addObject(m)
check.eq(arr:count(), 1, "array count")
check.eq(arr:containsObject(m), true, "array contains")
check.eq(tolua.type(arr:getObjectAtIndex(0)), "ModelBase", "same script value keeps its type")
check.eq(rawequal(arr:getObjectAtIndex(0), m), true, "same object, same value")

local d = LuaDictionary:create()
d:setObject(m, "7")        -- integer key
check.eq(d:count(), 1, "dictionary count")
local t = LuaDictionary:create()
t:setObject(m, "ss_7")     -- text key 7
check.eq(rawequal(t:objectForKey(7), m), true, "text key looked up by a number")

-- Models reach native code through the store of another model.
local holder = ModelProBase:new()
holder:setArrayValueDic("list", arr)
check.eq(holder:getArrayValueDic("list"):count(), 1, "array kept by a model")
return true
