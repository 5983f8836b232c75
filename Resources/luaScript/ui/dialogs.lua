-- The common dialog, the loading screen after login, the busy sign and small tips.
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local ui = require("luaScript/core/ui")
local dialogs = { queue = 0 }

-- The dialog: desc.data = {title, info, middleName, middleEventName, leftName, leftEventName,
-- rightName, rightEventName}; left and right are the captions' language keys (the two texts of
-- "CreateCommonDialog"). A button raises its event, when it has one, and closes the dialog.
ui.register("UI_CommonDialog", {
    layout = "ui/commonDialog/UI_CommonDialog_1.ExportJson", layer = "UITOP_layer",
    back = function(s) if s.dismiss then s.dismiss() end end,
    init = function(s, args)
        local d = args.data or {}
        local root = s.root
        ui.setText(root, "Label_title", d.title or texts.get("dialog_title"))
        ui.setText(root, "Label_info", d.info or "")
        local function closeWith(eventName)
            return function()
                ui.close(s.name)
                if eventName and eventName ~= "" then dispatch(eventName) end
                if args.onClose then args.onClose(eventName) end
            end
        end
        local middle = d.middleName or d.middleEventName
        local look, yes, no = ui.find(root, "Button_look"), ui.find(root, "Button_yes"), ui.find(root, "Button_no")
        look:setVisible(middle ~= nil)
        yes:setVisible(middle == nil)
        no:setVisible(middle == nil and (args.right or "") ~= "")
        if middle then
            ui.setText(root, "Button_look", d.middleName and texts.get(d.middleName) or texts.get("btnText_sure"))
            ui.onTap(look, closeWith(d.middleEventName))
        else
            ui.setText(root, "Button_yes", texts.get(d.leftName or args.left or "btnText_sure"))
            ui.setText(root, "Button_no", texts.get(d.rightName or args.right or "btnText_cancel"))
            ui.onTap(yes, closeWith(d.leftEventName))
            ui.onTap(no, closeWith(d.rightEventName))
            if (args.right or "") == "" then yes:setPosition(260, 50) else yes:setPosition(150, 50) end
        end
        ui.button(root, "Button_close", closeWith(d.closeEventName))
        -- A dialog that waits for its one answer (the lost connection's retry) has no way out
        -- past it: closing it would leave the request held for ever.
        local close = ui.find(root, "Button_close")
        local needsAnswer = d.middleEventName ~= nil and d.closeEventName == nil
        close:setVisible(not needsAnswer)
        close:setTouchEnabled(not needsAnswer)
        -- The back key closes it as its close button does (and, like it, not when it waits).
        s.dismiss = not needsAnswer and closeWith(d.closeEventName) or nil
    end,
})

-- desc (JSON as a table), an object (unused), the left and right captions' keys, a kind (unused),
-- the layer ("UITOP_layer").
base.export("CreateCommonDialog", function(desc, obj, left, right, kind, layerName)
    if type(desc) ~= "table" then desc = {} end
    local args = base.copy(desc)
    args.left, args.right = left, right
    ui.show("UI_CommonDialog", args, layerName ~= "" and layerName or nil)
end)

-- A dialog from the scripts themselves: dialogs.show(title, info[, onClose]).
function dialogs.show(title, info, onClose)
    ui.show("UI_CommonDialog", { data = { title = title, info = info, middleName = "btnText_sure" }, onClose = onClose })
end

-- ---- loading after login ------------------------------------------------------------------------

local loading = { max = 1, step = 0 }

ui.register("UI_Loading", {
    layout = "ui/loading/UI_Loading.ExportJson", layer = "UI_layer",
    init = function(s) loading.screen = s; ui.setText(s.root, "Label_text", texts.get("loading_title_3")) end,
    close = function() loading.screen = nil end,
})

local function showProgress()
    if not loading.screen then return end
    local bar = ui.find(loading.screen.root, "Bar_load", "UILoadingBar")
    if bar then bar:setPercent(math.min(100, 100 * loading.step / math.max(1, loading.max))) end
    if loading.step >= loading.max then ui.close("UI_Loading") end
end

base.export("CreateUI_Loading", function(kind, layerName)
    loading.step = 0
    ui.show("UI_Loading", {}, layerName ~= "" and layerName or nil)
end)

base.export("UILoading_setMaxLoadStep", function(n)
    loading.max = math.max(1, base.int(n, 1))
    showProgress()
end)

-- One more step done (n steps).
base.export("UILoading_setLoadStep", function(n)
    loading.step = loading.step + base.int(n, 1)
    showProgress()
end)

-- A downloaded file of n bytes (done: it was already there).
base.export("UILoading_setNowDownloadOne", function(n, done)
    loading.downloaded = (loading.downloaded or 0) + base.int(n)
end)

base.export("UILoading_setShowText", function(text)
    if loading.screen then ui.setText(loading.screen.root, "Label_text", tostring(text)) end
end)

-- ---- the busy sign while a request is on the wire ---------------------------------------------

ui.register("UI_Busy", {
    layout = "ui/common/UI_Busy.ExportJson", layer = "UITOP_layer",
    init = function(s) ui.setText(s.root, "Label_text", texts.get("busy_text")) end,
})

base.export("addLoad", function(show)
    dialogs.queue = dialogs.queue + 1
    if not ui.isOpen("UI_Busy") then ui.show("UI_Busy") end
end)

-- An answer came: the sign goes when no request waits any more (true: every request is done).
base.export("removeMe", function(all)
    dialogs.queue = all and 0 or math.max(0, dialogs.queue - 1)
    if dialogs.queue == 0 then ui.close("UI_Busy") end
end)

-- Timed tips: -1 stops every one.
dialogs.tips = {}
base.export("stopTipTime", function(n)
    if base.int(n) == -1 then dialogs.tips = {} else dialogs.tips[base.int(n)] = nil end
end)

function dialogs.toast(key)
    smallAlert_CreatMe(texts.get(key))
end

return dialogs
