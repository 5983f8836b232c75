-- The language texts: the native side hands the whole table over ("InitializeXmlList" "%x"), the
-- scripts and the native code look texts up by key ("getText" "%s%:%s").
local base = require("luaScript/core/base")
local texts = { table = {}, language = "en" }

base.export("InitializeXmlList", function(list)
    texts.table = type(list) == "table" and list or {}
    if texts.onChanged then texts.onChanged() end
end)

-- The text of key, or the key itself when no language file has it (so a missing text shows up on
-- screen instead of leaving a hole).
function texts.get(key)
    local t = texts.table[key]
    if t == nil or t == "" then return tostring(key) end
    return t
end

-- The text with "{1}", "{2}", ... replaced by the arguments.
function texts.format(key, ...)
    local args = { ... }
    return (texts.get(key):gsub("{(%d+)}", function(i) return tostring(args[tonumber(i)] or "") end))
end

base.export("getText", function(key)
    return texts.get(key)
end)

-- The saved choice of language, applied at start; false when that language has no file.
function texts.setLanguage(code)
    if not LanManager_changeLanguage(code) then return false end
    texts.language = code
    Store_setString("app_language", code)
    return true
end

function texts.start()
    local saved = Store_getString("app_language", "")
    texts.language = LanManger_getConfigTextByName("app_language")
    if texts.language == "" then texts.language = "en" end
    if saved ~= "" and saved ~= texts.language then texts.setLanguage(saved) end
end

return texts
