-- The data tables: "config/<Name>.mData" files (zip+base32 of JSON, packed from data/tables/ at
-- build time), loaded by name when the native side asks ("initExcelDataByName" "%s").
local base = require("luaScript/core/base")
local json = require("luaScript/core/json")
local tables = { data = {}, failed = {}, loaders = {} }

function tables.fileName(name)
    return "config/" .. name .. ".mData"
end

-- What each table must hold at its top level, so a table that parses but is not what the game
-- expects is reported the same way as one that does not parse.
tables.required = {
    ColorConfigModel = "colors", RoleResouseModel = "roles", GuideDataModel = "steps",
    SkillDataModel = "skills", MonsterModel = "monsters", HeChnegDataModel = "recipes",
    LevelDataModel = "levels", FightConfigModel = "values", HeroDataModel = "heroes",
    PropDataModel = "items",
}

-- Called once a table is in; loaders[name](table) prepares the lookups of one model.
function tables.onLoaded(name, fn)
    tables.loaders[name] = fn
end

-- Reads one table. A missing or broken file is logged with its name and reason, kept in
-- tables.failed and reported to the player (tables.onFailure); the game goes on without it.
function tables.load(name)
    local file = tables.fileName(name)
    local text = ModelControl_parse_mData(file)
    local value, why
    if text == nil then
        why = "the file is missing or cannot be decoded"
    else
        value, why = json.decode(text)
        if value ~= nil and type(value) ~= "table" then value, why = nil, "the table is not a JSON object" end
        local need = tables.required[name]
        if value ~= nil and need and type(value[need]) ~= "table" then
            value, why = nil, "the member \"" .. need .. "\" is missing"
        end
    end
    if value == nil then
        base.log(string.format("[LUA ERROR] data table %s (%s) not loaded: %s", name, file, tostring(why)))
        tables.failed[name] = why
        tables.data[name] = nil
        if tables.onFailure then tables.onFailure(name, file, why) end
        return false
    end
    tables.failed[name] = nil
    tables.data[name] = value
    if tables.loaders[name] then tables.loaders[name](value) end
    return true
end

function tables.get(name)
    return tables.data[name]
end

base.export("initExcelDataByName", function(name)
    tables.load(tostring(name))
end)

return tables
