-- The game's screens: title, main menu, level map, squad, battle result and settings.
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local audio = require("luaScript/core/audio")
local events = require("luaScript/core/events")
local ui = require("luaScript/core/ui")
local dialogs = require("luaScript/ui/dialogs")
local models = require("luaScript/data/models")
local profile = require("luaScript/data/profile")
local fight = require("luaScript/data/fight")
local tables = require("luaScript/data/tables")
local online = require("luaScript/data/online")
local guide = require("luaScript/data/guide")

local jobIcons = { "cut.png", "stab.png", "strike.png", "bow.png", "magic.png" }
local colorIcons = { "pre_hong.png", "pre_lan.png", "pre_lv.png", "pre_huang.png", "pre_xue.png" }

-- ---- title -----------------------------------------------------------------------------------------

local function titleTexts(s)
    ui.setText(s.root, "Label_subtitle", texts.get("title_subtitle"))
    ui.setText(s.root, "Label_tap", texts.get("title_tap"))
    ui.setText(s.root, "Label_version", texts.format("title_version", LanManger_getConfigTextByName("app_ver")))
end

ui.register("UI_Tamberlune", {
    layout = "ui/title/UI_Tamberlune.ExportJson", music = "sound/music/M_title.mp3",
    texts = titleTexts,
    init = function(s)
        titleTexts(s)
        -- With a game server the menu opens once the login is answered.
        local function enter()
            ui.close("UI_Tamberlune")
            -- A first launch plays the tutorial battle (a battle of the tables, not a server
            -- level); the main menu follows it.
            if not (guide.level() and guide.begin() and fight.startLocal(guide.level())) then ui.show("UI_Main") end
        end
        ui.button(s.root, "Panel_touch", function()
            if not online.enabled() or online.loggedIn then return enter() end
            s.def.waitingLogin = true
            online.login()
        end)
        if not s.def.loginHook then
            s.def.loginHook = events.on("online:login", function()
                if s.def.waitingLogin and ui.isOpen("UI_Tamberlune") then
                    s.def.waitingLogin = false
                    enter()
                end
            end)
        end
    end,
})

-- ---- main menu -------------------------------------------------------------------------------------

local function mainTexts(s)
    ui.setText(s.root, "Label_title", texts.get("menu_title"))
    ui.setText(s.root, "Button_adventure", texts.get("menu_adventure"))
    ui.setText(s.root, "Button_squad", texts.get("menu_squad"))
    ui.setText(s.root, "Button_settings", texts.get("menu_settings"))
    if online.loggedIn then
        ui.setText(s.root, "Label_hint", texts.format("menu_online", online.friendCount(), online.itemCount()))
    else
        ui.setText(s.root, "Label_hint", texts.get("menu_hint"))
    end
    local name = profile.user ~= "" and profile.user or (online.player and online.player.name) or ""
    ui.setText(s.root, "Label_player", texts.format("menu_player", name ~= "" and tostring(name) or texts.get("menu_guest")))
    ui.setText(s.root, "Label_money", tostring(profile.money))
end

ui.register("UI_Main", {
    layout = "ui/main/UI_Main.ExportJson", music = "sound/music/M_bg_1.mp3", texts = mainTexts,
    back = function() ui.close("UI_Main"); ui.show("UI_Tamberlune") end,
    init = function(s)
        mainTexts(s)
        ui.button(s.root, "Button_adventure", function() ui.close("UI_Main"); ui.show("UI_LevelMap") end)
        ui.button(s.root, "Button_squad", function() ui.close("UI_Main"); ui.show("UI_Squad") end)
        ui.button(s.root, "Button_settings", function() ui.show("UI_Set", { kind = 1 }, "ALERT_layer") end)
    end,
})

-- ---- level map -------------------------------------------------------------------------------------

local function starsText(n)
    return string.rep("*", n) .. string.rep("-", 3 - n)
end

local function selectLevel(s, id)
    local def = models.levelDef(id)
    if not def then return end
    s.selected = id
    ui.setText(s.root, "Label_levelName", texts.get(def.name or id))
    local waves = #(def.waves or {})
    local info = texts.format("map_info", waves, def.energy or 0, def.money or 0)
    if base.int(def.type) == 3 then info = info .. "  " .. texts.get("map_timed") end
    ui.setText(s.root, "Label_levelInfo", info)
    ui.setText(s.root, "Label_stars", texts.format("map_stars", starsText(profile.stars(id))))
end

local function mapTexts(s)
    ui.setText(s.root, "Label_title", texts.get("map_title"))
    ui.setText(s.root, "Button_fight", texts.get("map_fight"))
    if s.selected then selectLevel(s, s.selected) end
end

ui.register("UI_LevelMap", {
    layout = "ui/levelmap/UI_LevelMap.ExportJson", music = "sound/music/M_bg_1.mp3", texts = mapTexts,
    back = function() ui.close("UI_LevelMap"); ui.show("UI_Main") end,
    init = function(s)
        local panel = ui.find(s.root, "Panel_levels")
        local template = ui.find(s.root, "Button_level", "UIButton")
        -- The layout comes back as its file gives it: the markers of an earlier visit are gone.
        s.def.markers = {}
        local order = models.levelOrder or {}
        local lastOpen = order[1]
        for i, id in ipairs(order) do
            local def = models.levelDef(id)
            local open = profile.isOpen(id, order)
            local b = base.as(template:clone(), "UIButton")
            local pic = profile.stars(id) > 0 and "ui/common/map_point_3.png"
                or (open and "ui/common/map_point_1.png" or "ui/common/map_point_2.png")
            b:loadTexturesFile(pic, pic, "")
            b:setVisible(true)
            local pos = def.mapPos or { 100 + 80 * i, 300 + 60 * i }
            b:setPosition(pos[1], pos[2])
            ui.setText(b, "Label_index", tostring(i))
            -- The number sits under the marker's picture.
            local size = b:getContentSize()
            ui.find(b, "Label_index"):setPosition(size.width / 2, -12)
            panel:addChild(b)
            s.def.markers[#s.def.markers + 1] = b
            if open then lastOpen = id end
            ui.onTap(b, function()
                if open then selectLevel(s, id) else dialogs.toast("map_locked") end
            end)
        end
        mapTexts(s)
        if lastOpen then selectLevel(s, lastOpen) end
        ui.button(s.root, "Button_back", function() ui.close("UI_LevelMap"); ui.show("UI_Main") end)
        ui.button(s.root, "Button_fight", function()
            if not s.selected then return end
            if #profile.squad == 0 then dialogs.toast("squad_empty"); return end
            fight.start(s.selected)
        end)
    end,
})


-- ---- squad -----------------------------------------------------------------------------------------

local SQUAD_SIZE = 8

local function inSquad(id)
    for i, hid in ipairs(profile.squad) do if hid == id then return i end end
    return nil
end

local function squadTexts(s)
    ui.setText(s.root, "Label_title", texts.get("squad_title"))
    ui.setText(s.root, "Label_help", texts.format("squad_help", SQUAD_SIZE))
end

-- A hero's row as it fights now: its level, its stats at that level and the price of the next.
local function showRow(row)
    local def = models.heroDef(row.id)
    local level = profile.heroLevel(row.id)
    ui.setText(row.item, "Label_name", texts.format("squad_name_level", texts.get(def.name), level))
    ui.setText(row.item, "Label_stats", texts.format("squad_stats", texts.get("job_" .. def.job),
        models.statAt(def, "attack", level), models.statAt(def, "health", level), models.statAt(def, "recover", level)))
    local price = profile.trainPrice(row.id)
    ui.setText(row.item, "Label_train", price and texts.format("train_price", price) or texts.get("train_max"))
    ui.setText(row.item, "Button_train", texts.get("train_button"))
    ui.find(row.item, "Button_train"):setVisible(price ~= nil)
end

local function showSquad(s)
    ui.setText(s.root, "Label_money", texts.format("squad_money", profile.count(profile.money, "money")))
    for i = 1, SQUAD_SIZE do
        local id = profile.squad[i]
        local def = id and models.heroDef(id)
        local head = ui.find(s.root, "Head_" .. i, "UIImageView")
        head:loadTextureFile(def and ("head/" .. def.role .. ".png") or "ui/common/slot_2.png")
        ui.setText(s.root, "Label_slot_" .. i, def and texts.get(def.name) or texts.get("squad_free"))
    end
    for _, row in ipairs(s.rows or {}) do
        showRow(row)
        ui.setText(row.item, "Label_mark", inSquad(row.id) and texts.get("squad_in") or "")
    end
end

ui.register("UI_Squad", {
    layout = "ui/squad/UI_Squad.ExportJson", music = "sound/music/M_bg_1.mp3",
    back = function() ui.close("UI_Squad"); ui.show("UI_Main") end,
    texts = function(s) squadTexts(s); showSquad(s) end,
    init = function(s)
        squadTexts(s)
        local list = ui.find(s.root, "List_heroes", "UIListView")
        -- The list is emptied first: on a reused layout its old rows, named as the template and
        -- found before it, would be taken for the template and freed under it.
        list:removeAllItems()
        local template = ui.find(s.root, "Item_hero")
        s.rows = {}
        for _, id in ipairs(models.heroOrder or {}) do
            local def = models.heroDef(id)
            local item = base.as(template:clone(), "UIWidget")
            item:setVisible(true)
            ui.find(item, "Image_head", "UIImageView"):loadTextureFile("head/" .. def.role .. ".png")
            ui.find(item, "Image_job", "UIImageView"):loadTextureFile("ui/common/" .. jobIcons[def.job])
            ui.find(item, "Image_color", "UIImageView"):loadTextureFile("ui/common/" .. colorIcons[def.color])
            list:pushBackItem(item)
            local row = { id = id, item = item }
            s.rows[#s.rows + 1] = row
            -- Training: a level for gold; the squad fights at it from the next battle.
            ui.button(item, "Button_train", function()
                local ok, why = profile.train(id)
                if not ok then dialogs.toast(why == "money" and "train_no_money" or "train_max"); return end
                profile.applySquad()
                showSquad(s)
            end)
            ui.onTap(item, function()
                local at = inSquad(id)
                if at then
                    if #profile.squad > 1 then table.remove(profile.squad, at) else dialogs.toast("squad_last") end
                elseif #profile.squad < SQUAD_SIZE then
                    profile.squad[#profile.squad + 1] = id
                else
                    dialogs.toast("squad_full")
                end
                profile.save()
                profile.applySquad()
                showSquad(s)
            end)
        end
        list:jumpToTop()
        -- A tap on a squad slot takes its hero out of the squad (the last one stays).
        for i = 1, SQUAD_SIZE do
            ui.onTap(ui.find(s.root, "Head_" .. i), function()
                if not profile.squad[i] then return end
                if #profile.squad > 1 then table.remove(profile.squad, i) else dialogs.toast("squad_last"); return end
                profile.save()
                profile.applySquad()
                showSquad(s)
            end)
        end
        showSquad(s)
        ui.button(s.root, "Button_back", function() ui.close("UI_Squad"); ui.show("UI_Main") end)
    end,
})

-- ---- result ----------------------------------------------------------------------------------------

-- Leaves the battle on screen; after: "map" or "retry" (what "back_main" does next).
local function leaveBattle(after)
    fight.leaving = after
    dispatch("outFight")
    -- Without a battle on screen nobody answers with "back_main".
    if fight.leaving then events.emit("back_main") end
end

ui.register("UI_FightResult", {
    layout = "ui/result/UI_FightResult.ExportJson", layer = "ALERT_layer",
    back = function(s) s.leave("map") end,
    init = function(s, r)
        ui.setText(s.root, "Label_title", texts.get(r.won and "result_win" or "result_lose"))
        for i = 1, 3 do
            local star = ui.find(s.root, "Image_star" .. i, "UIImageView")
            star:loadTextureFile((r.won and i <= r.stars) and "ui/common/star_1.png" or "ui/common/star_2.png")
        end
        local def = r.level and models.levelDef(r.level) or {}
        ui.setText(s.root, "Label_score", texts.format("result_score", r.score or 0))
        ui.setText(s.root, "Label_money", texts.format("result_money", r.won and (base.int(def.money) + base.int(r.money)) or 0))
        ui.setText(s.root, "Label_exp", texts.format("result_exp", r.won and base.int(def.exp) or 0))
        ui.setText(s.root, "Button_continue", texts.get("result_continue"))
        ui.setText(s.root, "Button_retry", texts.get("result_retry"))
        AudioEngine_playEffect(r.won and "sound/effect/S_win.mp3" or "sound/effect/S_lose.mp3")
        local function leave(after)
            ui.close("UI_FightResult")
            leaveBattle(after)
        end
        s.leave = leave
        ui.button(s.root, "Button_continue", function() leave("map") end)
        ui.button(s.root, "Button_retry", function() leave("retry") end)
    end,
})

events.on("fight:result", function(_, r)
    -- A battle left from its menu goes on at once, without its result.
    if not fight.quitting then ui.show("UI_FightResult", r) end
end)

-- The server refused the level (locked there, no energy, ...): say so; the map stays.
events.on("fight:refused", function(_, msg)
    dialogs.show(texts.get("dialog_title"), texts.format("fight_refused", msg or ""))
end)

-- What the server says of the player, the bag and the friends shows where it is on screen.
for _, name in ipairs({ "online:player", "online:bag", "online:friends" }) do
    events.on(name, function() ui.refreshTexts() end)
end

events.on("back_main", function()
    local after = fight.leaving or "map"
    fight.leaving = nil
    if after == "retry" and fight.current then
        fight.start(fight.current)
    elseif fight.current and fight.current == guide.level() then
        ui.show("UI_Main")
    else
        ui.show("UI_LevelMap")
    end
end)

-- The battle's animations are loaded and the battle layer is on screen (its native listener ran
-- first): the menus make way. A build without a battle layer says so and gives the map back
-- instead of leaving an empty screen.
events.on("enterFightByEndLoad", function()
    if not fight.started then return end
    local play = getLayerByName("play_layer")
    if play and play:getChildrenCount() > 0 then
        ui.closeAll()
        local def = models.levelDef(fight.current)
        if def and def.music then AudioEngine_playMusic(def.music, true) end
    else
        fight.started = false
        dialogs.show(texts.get("dialog_title"), texts.get("fight_unavailable"), function() ui.show("UI_LevelMap") end)
    end
end)

-- ---- settings --------------------------------------------------------------------------------------

local languages = { "en", "de" }

local function setTexts(s)
    ui.setText(s.root, "Label_title", texts.get("set_title"))
    ui.setText(s.root, "Button_music", texts.get(audio.music and "set_music_on" or "set_music_off"))
    ui.setText(s.root, "Button_effects", texts.get(audio.effects and "set_effects_on" or "set_effects_off"))
    ui.setText(s.root, "Button_language", texts.format("set_language", texts.get("language_name")))
    ui.setText(s.root, "Button_close", texts.get("set_close"))
end

ui.register("UI_Set", {
    layout = "ui/settings/UI_Set.ExportJson", layer = "ALERT_layer", texts = setTexts,
    init = function(s)
        setTexts(s)
        ui.button(s.root, "Button_music", function() audio.setMusic(not audio.music); setTexts(s) end)
        ui.button(s.root, "Button_effects", function() audio.setEffects(not audio.effects); setTexts(s) end)
        ui.button(s.root, "Button_language", function()
            local at = 1
            for i, code in ipairs(languages) do if code == texts.language then at = i end end
            texts.setLanguage(languages[at % #languages + 1])
            ui.refreshTexts()
        end)
        ui.button(s.root, "Button_close", function() ui.close("UI_Set") end)
    end,
    back = function() ui.close("UI_Set") end,
})

-- ---- the battle's menu: the battle stands still while it is open ---------------------------------

local function fightMenuTexts(s)
    ui.setText(s.root, "Label_title", texts.get("fightmenu_title"))
    ui.setText(s.root, "Button_resume", texts.get("fightmenu_resume"))
    ui.setText(s.root, "Button_retry", texts.get("fightmenu_retry"))
    ui.setText(s.root, "Button_leave", texts.get("fightmenu_leave"))
    ui.setText(s.root, "Label_hint", texts.get("fightmenu_hint"))
    ui.setText(s.root, "Button_settings", texts.get("fightmenu_settings"))
end

-- The battle ends as a loss (its result is not shown), then goes to the map or starts again.
local function quitBattle(after)
    ui.close("UI_FightMenu")
    fight.quitting = after
    dispatch("lost")
    dispatch("fight_over")
    fight.quitting = nil
    leaveBattle(after)
end

ui.register("UI_FightMenu", {
    layout = "ui/fightmenu/UI_FightMenu.ExportJson", layer = "ALERT_layer", texts = fightMenuTexts,
    init = function(s)
        FightLayer_pause(true)
        fightMenuTexts(s)
        ui.button(s.root, "Button_resume", function() ui.close("UI_FightMenu") end)
        ui.button(s.root, "Button_retry", function() quitBattle("retry") end)
        ui.button(s.root, "Button_leave", function() quitBattle("map") end)
        ui.button(s.root, "Button_settings", function() ui.show("UI_Set", { kind = 2 }, "ALERT_layer") end)
    end,
    close = function() FightLayer_pause(false) end,
    back = function() ui.close("UI_FightMenu") end,
})

local function battleInPlay()
    if not FightLayer_isOnScreen() then return false end
    local state = FightManage:getInstance():getIntValueDic("fightState")
    return state == 1 or state == 4
end

-- type 2: the battle's menu button (the battle's menu while it is in play, else the settings).
base.export("CreateUI_Set", function(kind, n, layerName)
    layerName = layerName ~= "" and layerName or "ALERT_layer"
    if base.int(kind) == 2 and battleInPlay() then
        if not ui.isOpen("UI_FightMenu") then ui.show("UI_FightMenu", {}, layerName) end
        return
    end
    ui.show("UI_Set", { kind = kind }, layerName)
end)

-- The back key: the screen on top goes back one screen; with none, a battle opens its menu.
base.export("onBackKey", function()
    local top = ui.open[ui.order[#ui.order]]
    if top then
        if top.def.back then top.def.back(top) end
        return
    end
    if battleInPlay() then ui.show("UI_FightMenu", {}, "ALERT_layer") end
end)

-- ---- a broken table ----------------------------------------------------------------------------

tables.onFailure = function(name, file, why)
    dialogs.show(texts.get("dialog_title"), texts.format("table_broken", name, file, why))
end

return {}
