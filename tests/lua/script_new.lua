-- Every class the bindings offer "new" for, made from a script and left to the game's teardown.
-- Under the address sanitizer a second release of any of them (a singleton made by "new" was once
-- released by the autorelease pool and again by the registry's teardown) ends the run.
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local check = dofile(dir .. "check.lua")

-- The classes known to have "new" today; any other class table with one is made as well.
local known = { "LuaArray", "LuaDictionary", "ModelProBase", "ModelBase", "RoleModel", "BeadModel", "PlayerModel",
    "AurinModel", "PropModel", "FriendModel", "BagModel", "LevelData", "FightManage", "SpriteBase", "EffBase",
    "EffShake", "SkillData", "UIWidget", "UIPanel", "UIButton", "UIImageView", "UILabel", "UIBitmapLabel",
    "UILoadingBar", "UIScrollView", "UIListView", "Node", "Layer" }

local made = {}
local function make(name)
    if made[name] then return end
    local class = rawget(_G, name)
    check.eq(type(class), "table", name .. " is a class")
    local new = rawget(class, "new")
    check.eq(type(new), "function", name .. " has new")
    local a = class:new()
    local b = class:new()
    check.eq(a ~= nil and b ~= nil, true, name .. ":new() made an object")
    check.eq(rawequal(a, b), false, name .. ":new() made two objects")
    made[name] = true
end
for _, name in ipairs(known) do make(name) end
for name, class in pairs(_G) do
    if type(class) == "table" and type(rawget(class, "new")) == "function" then make(name) end
end

-- The battle's singleton is still the one getInstance makes, and survives its siblings made by new.
local fm = FightManage:getInstance()
check.eq(rawequal(fm, FightManage:getInstance()), true, "one battle manager")
fm:setIntValueDic("pveSpeed", 2, true)
check.eq(FightManage:getInstance():getIntValueDic("pveSpeed"), 2, "the singleton keeps its values")
return true
