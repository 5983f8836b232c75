-- The game server's side of the scripts: the login that names the player and brings the player's
-- record, the bag and the friends, and the answers that change them. Everything goes through the
-- native "send" and comes back through "messageCenter" as "server:<type>:<act>" events. Without a
-- server address (the --offline desktop, the battle runner) nothing is sent and the game plays
-- from its tables and the saved profile.
local base = require("luaScript/core/base")
local events = require("luaScript/core/events")
local profile = require("luaScript/data/profile")
local online = { loggedIn = false, loggingIn = false, userId = "", bag = nil, friends = nil, requests = nil }

function online.enabled()
    return HttpParsing_getServerUrl ~= nil and HttpParsing_getServerUrl() ~= ""
end

-- Letters and digits only: query values travel unescaped.
local function safe(text)
    return (tostring(text or ""):gsub("[^%w%-_]", ""))
end

-- The device's id from the platform; where it has none (yet), one made for this install and kept
-- in the saved settings.
local function deviceId()
    local platform = PlatformTools_getDeviceID and safe(PlatformTools_getDeviceID()) or ""
    if platform ~= "" then return platform end
    local id = Store_getString("device_id", "")
    if id == "" then
        local seed = tostring(os.time()) .. tostring(os.clock()) .. tostring({})
        local h = 5381
        for i = 1, #seed do h = (h * 33 + seed:byte(i)) % 4294967296 end
        math.randomseed(h)
        local digits = {}
        for i = 1, 16 do digits[i] = string.format("%x", math.random(0, 15)) end
        id = table.concat(digits)
        Store_setString("device_id", id)
    end
    return id
end

-- The name the server knows the player by: the platform's user id, else one made for this install.
function online.playerName()
    local name = safe(profile.user)
    if name == "" then name = "player-" .. deviceId():sub(1, 8) end
    return name
end

function online.login()
    if not online.enabled() or online.loggingIn then return false end
    online.loggingIn = true
    send("mod=User&ctl=Index&act=login&name=" .. online.playerName() .. "&device=" .. deviceId(), true)
    return true
end

-- The server's record of the player: {"user_id", "name", "money", "exp", "level", "levels"}.
function online.applyPlayer(p)
    if type(p) ~= "table" then return end
    profile.money = base.int(p.money, profile.money)
    profile.exp = base.int(p.exp, profile.exp)
    if type(p.levels) == "table" then
        local cleared = {}
        for id, stars in pairs(p.levels) do cleared[tostring(id)] = base.int(stars) end
        profile.cleared = cleared
    end
    online.player = p
    profile.save()
    events.emit("online:player", p)
end

events.on("server:user:login", function(_, data)
    online.loggingIn = false
    if type(data) ~= "table" or not data.session_id then return end
    PlayerControl_setSessionID(tostring(data.session_id))
    online.loggedIn = true
    online.userId = tostring(data.user_id or "")
    online.applyPlayer(data.player)
    send("mod=Item&ctl=Index&act=bag", false)
    send("mod=Friend&ctl=Index&act=my_friends", false)
    send("mod=Friend&ctl=Index&act=other_requests", false)
    events.emit("online:login", data)
end)

events.on("server:user:info", function(_, data) online.applyPlayer(data) end)

-- The bag: {"daoju": [...], "item": [...], "hufa": [...]}, each {"grid_num", "id", "howmuch"}.
local function applyBag(bag)
    if type(bag) ~= "table" then return end
    online.bag = bag
    events.emit("online:bag", bag)
end
events.on("server:bag:list", function(_, data) applyBag(data) end)
events.on("server:bag:use_daoju", function(_, data) applyBag(data) end)
events.on("server:bag:hecheng", function(_, data) applyBag(data) end)
events.on("server:bag:sell", function(_, data)
    if type(data) ~= "table" then return end
    profile.money = base.int(data.money, profile.money)
    applyBag(data.bag)
end)

-- The number of things in the bag (every stack's "howmuch").
function online.itemCount()
    local n = 0
    for _, list in pairs(online.bag or {}) do
        if type(list) == "table" then
            for _, stack in pairs(list) do
                if type(stack) == "table" then n = n + base.int(stack.howmuch, 1) end
            end
        end
    end
    return n
end

function online.useItem(gridNum, howmuch)
    send("mod=Item&ctl=Index&act=use_daoju&bag_num=daoju&grid_num=" .. safe(gridNum) .. "&howmuch=" .. base.int(howmuch, 1), true)
end

function online.combine(ruleId)
    send("mod=Item&ctl=Index&act=hecheng&rule_id=" .. safe(ruleId), true)
end

-- Friends: lists of {"id", "name", "level"}.
events.on("server:friend:my_friends", function(_, data)
    online.friends = type(data) == "table" and data or {}
    events.emit("online:friends", online.friends)
end)
events.on("server:friend:other_requests", function(_, data)
    online.requests = type(data) == "table" and data or {}
    events.emit("online:friends", online.friends)
end)
for _, act in ipairs({ "request", "accept", "refuse", "remove" }) do
    events.on("server:friend:" .. act, function()
        send("mod=Friend&ctl=Index&act=my_friends", false)
        send("mod=Friend&ctl=Index&act=other_requests", false)
    end)
end

function online.friendCount()
    local n = 0
    for _ in pairs(online.friends or {}) do n = n + 1 end
    return n
end

-- An unknown session (the server restarted, or the session ran out): log in again; whoever was
-- waiting for an answer hears "online:relogin" and asks again once logged in.
events.on("server:error:session", function()
    PlayerControl_setSessionID("")
    online.loggedIn = false
    online.loggingIn = false
    online.login()
    events.emit("online:relogin")
end)
events.on("server:error:login", function(_, data)
    online.loggingIn = false
    events.emit("online:loginRefused", data)
end)

return online
