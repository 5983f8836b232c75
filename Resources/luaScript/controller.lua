-- The first script the game runs: loads the script side and answers the native side's calls.
-- Modules are found through the game's loader ("luaScript/core/base" is luaScript/core/base.lua,
-- a downloaded version first).
local base = require("luaScript/core/base")
local texts = require("luaScript/core/texts")
local audio = require("luaScript/core/audio")
require("luaScript/core/events")
require("luaScript/core/ui")
local tables = require("luaScript/data/tables")
local models = require("luaScript/data/models")
local profile = require("luaScript/data/profile")
local online = require("luaScript/data/online")
require("luaScript/data/fight")
require("luaScript/data/guide")
require("luaScript/ui/dialogs")
require("luaScript/ui/screens")

audio.load()
texts.start()

-- A new login: what belonged to the last player goes (n: 1 a fresh login).
base.export("cleanDataByReLogin", function(n)
    profile.user = ""
end)

-- The platform login (user id and token; both empty for a player without an account). The saved
-- progress is loaded; with a game server the login goes on there (the session and the server's
-- record of the player come back in its answer).
base.export("Lua_Login", function(userId, token)
    profile.user = tostring(userId or "")
    local heroTable = tables.get("HeroDataModel")
    profile.load(heroTable and heroTable.startSquad or {})
    profile.applySquad()
    online.login()
end)
