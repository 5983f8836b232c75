-- Native functions of data files, the loader's caches, widget pictures, the UI layer and arrays,
-- as a script sees them. Expects the layout "ui/test/UI_Test_1.ExportJson" (a panel "root" with
-- "Button_ok" and an image "img"), the sheet "ui/common" with frames "common_a.png" and
-- "common_b.png", and the role "knight" as a frame animation (see LoaderManagerTest).
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local check = dofile(dir .. "check.lua")

-- Data files: a saved table reads back as JSON text; its numbers stay numbers in the file.
JsonUtil_saveJsonFile("script_rec.myData", {level = 7, names = {"a", "b"}})
check.eq(JsonUtil_checkFileHave("script_rec.myData"), true, "saved record is found")
local text = JsonUtil_ParseJsonFromFile("script_rec.myData")
check.eq(string.find(text, '"level" : 7', 1, true) ~= nil, true, "record text holds the level")
check.eq(string.find(JsonUtil_ParseJsonFromFile("no_such.myData"), "-1", 1, true), 1, "a missing file reads as -1")
check.eq(ModelControl_parse_mData("config/no_such.mData"), nil, "a missing table gives nil")
check.eq(JsonUtil_checkFileHave("no_such.myData"), false, "missing file")

-- Widget trees come as "Object"; the same instance again while it is off screen.
local w = getVellumStudioExprotJson("ui/test/UI_Test_1.ExportJson")
check.eq(tolua.type(w), "Object", "handed out as Object")
local root = tolua.cast(w, "UIWidget")
check.eq(root:getName(), "root", "the layout's root")
check.eq(rawequal(getVellumStudioExprotJson("ui/test/UI_Test_1.ExportJson"), w), true, "reused off screen")
local parent = Node:create()
parent:addChild(root)
local second = getVellumStudioExprotJson("ui/test/UI_Test_1.ExportJson")
check.eq(rawequal(second, w), false, "a clone while the first is in use")
parent:removeChild(root)
check.eq(rawequal(getVellumStudioExprotJson("ui/test/UI_Test_1.ExportJson"), w), true, "the first again")
LoaderManager_removeUIWidgetByName("ui/test/UI_Test_1.ExportJson")
check.eq(rawequal(getVellumStudioExprotJson("ui/test/UI_Test_1.ExportJson"), w), false, "read anew after removal")

-- Pictures from the sprite-frame cache: the functions return the widget under its own type.
LoaderManager_addSpriteFrameRes("ui/common.plist", "ui/common.png")
local button = root:findWidgetByName("Button_ok")
check.eq(UIButton_loadTexture(button, "common_a.png", "common_b.png"), nil, "three arguments: nothing")
local b = UIButton_loadTexture(button, "common_a.png", "common_b.png", "common_a.png")
check.eq(tolua.type(b), "UIButton", "the button comes back as a button")
check.eq(rawequal(b, button), true, "the same button")
local img = UIImageView_loadTexture(root:findWidgetByName("img"), "common_b.png")
check.eq(tolua.type(img), "UIImageView", "the image comes back as an image view")
LoaderManager_removeSpriteFrameRes("ui/common.plist", "ui/common.png")

-- The UI layer's swallowing.
local layer = UILayer:create()
UILayer_SetSwallowsTouches(layer, false)
UILayer_SetSwallowsTouches(layer, true)

-- Engine arrays, counted from 0.
local arr = Array:create()
arr:addObject(root)
check.eq(arr:count(), 1, "one element")
check.eq(rawequal(Array_objectAtIndex(arr, 0), w), true, "the element")
check.eq(Array_objectAtIndex(arr, 1), nil, "out of range gives nil")

-- Armatures before a battle: frame animations complete at once and the scripts are told.
local told = {}
function addLoad(flag) told[#told + 1] = "addLoad:" .. tostring(flag) end
function removeMe(flag) told[#told + 1] = "removeMe:" .. tostring(flag) end
function respondEvent(name) told[#told + 1] = name end
LoadManager_loadAnimationByListData({"knight"})
check.eq(table.concat(told, " "), "addLoad:false removeMe:true animationLoadComplete", "load told in order")
return true
