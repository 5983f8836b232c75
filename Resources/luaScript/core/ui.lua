-- Screens made from layout files: each screen is a layout ("ui/....ExportJson") in a full-screen
-- UI layer on one of the game's layers, opened and closed by name ("openUI", "removeUIByName").
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local audio = require("luaScript/core/audio")
local ui = { screens = {}, open = {}, order = {}, sprites = {} }

-- def = { layout = file, layer = "ui_layer", init = function(screen, args), music = file }
function ui.register(name, def)
    def.name = name
    ui.screens[name] = def
end

-- A widget of the screen by name, cast to the type a script needs (default UIWidget).
function ui.find(root, name, typeName)
    local w = root and root:findWidgetByName(name)
    if w == nil then
        base.log("[LUA ERROR] layout has no widget named " .. tostring(name))
        return nil
    end
    return base.as(w, typeName or "UIWidget")
end

-- Widget names say their kind: "Button_*" buttons (the text is the title), "Num_*" bitmap labels,
-- anything else a label.
function ui.setText(root, name, text)
    local w = root and root:findWidgetByName(name)
    if w == nil then
        base.log("[LUA ERROR] layout has no widget named " .. tostring(name))
        return
    end
    text = tostring(text)
    if name:find("^Button") then base.as(w, "UIButton"):setTitleText(text)
    elseif name:find("^Num") then base.as(w, "UIBitmapLabel"):setText(text)
    else base.as(w, "UILabel"):setText(text) end
end

-- Calls fn(widget) when a touch ends on the widget (with the click sound unless quiet).
function ui.onTap(widget, fn, quiet)
    if widget == nil then return end
    registerScriptHandler(widget, base.guard(function(sender, data)
        if type(data) == "table" and data.type == "ended" then
            if not quiet then audio.click() end
            fn(widget)
        end
    end))
end

function ui.button(root, name, fn, quiet)
    local b = ui.find(root, name)
    ui.onTap(b, fn, quiet)
    return b
end

function ui.isOpen(name) return ui.open[name] ~= nil end

-- The native side names layers by their own names; the lookup takes these.
local layerLookup = { UI_layer = "ui_layer", PLAY_layer = "play_layer", EFF_layer = "eff_layer",
                      HOME_layer = "home_layer", UIM_layer = "uim_layer", UIEFF_layer = "uieff_layer",
                      UIEFF_layer_2 = "uieff_layer2", BottomLayer = "bg_layer" }

function ui.layer(name)
    return getLayerByName(layerLookup[name] or name)
end

-- Opens the screen (closing it first when it is open); returns its record.
function ui.show(name, args, layerName)
    local def = ui.screens[name]
    if not def then
        base.log("[LUA ERROR] no screen named " .. tostring(name))
        return nil
    end
    ui.close(name)
    local root = getVellumStudioExprotJson(def.layout)
    if root == nil then
        base.log("[LUA ERROR] screen " .. name .. ": layout " .. def.layout .. " could not be read")
        return nil
    end
    root = base.as(root, "UIWidget")
    root:setVisible(true)
    local layer = UILayer:createFullScreen()
    layer:addChild(root)
    local parent = ui.layer(layerName or def.layer or "ui_layer")
    if parent == nil then
        base.log("[LUA ERROR] screen " .. name .. ": no layer named " .. tostring(layerName or def.layer))
        parent = ui.layer("ui_layer")
    end
    parent:addChild(layer, def.z or 0)
    local screen = { name = name, root = root, layer = layer, def = def, args = args or {} }
    ui.open[name] = screen
    ui.order[#ui.order + 1] = name
    if def.music then AudioEngine_playMusic(def.music, true) end
    if def.init then def.init(screen, args or {}) end
    return screen
end

function ui.close(name)
    local screen = ui.open[name]
    if not screen then return end
    ui.open[name] = nil
    for i = #ui.order, 1, -1 do
        if ui.order[i] == name then table.remove(ui.order, i) end
    end
    if screen.def.close then screen.def.close(screen) end
    screen.root:removeFromParent(true)
    screen.layer:removeFromParent(true)
end

function ui.closeAll()
    for i = #ui.order, 1, -1 do ui.close(ui.order[i]) end
end

-- Re-captions every open screen (after a change of language).
function ui.refreshTexts()
    for _, name in ipairs(base.copy(ui.order)) do
        local s = ui.open[name]
        if s and s.def.texts then s.def.texts(s) end
    end
end

-- ---- what the native side asks of the screens ------------------------------------------------

-- {"uiType": layer lookup name, "uiName": screen name, ...}
base.export("openUI", function(desc)
    if type(desc) ~= "table" or not desc.uiName then return end
    ui.show(desc.uiName, desc, desc.uiType)
end)

base.export("removeUIByName", function(name)
    ui.close(name)
end)

base.export("removeAllLuaUi", function()
    ui.closeAll()
end)

-- Pictures the scripts put on screen outside layouts.
function ui.addSprite(sprite, parent, z)
    parent:addChild(sprite, z or 0)
    ui.sprites[#ui.sprites + 1] = sprite
end

base.export("removeAllLuaSprite", function()
    for _, s in ipairs(ui.sprites) do
        if s:getParent() then s:removeFromParent(true) end
    end
    ui.sprites = {}
end)

return ui
