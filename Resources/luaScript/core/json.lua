-- JSON text to script values (numbers stay numbers, arrays become sequences from 1). The game's
-- data files arrive as JSON text ("ModelControl_parse_mData"); tables go back to JSON through the
-- native "TabletoJson".
local json = {}

local escapes = { ['"'] = '"', ['\\'] = '\\', ['/'] = '/', b = '\b', f = '\f', n = '\n', r = '\r', t = '\t' }

local function fail(text, pos, what)
    local line, col = 1, 1
    for i = 1, pos - 1 do
        if text:sub(i, i) == "\n" then line, col = line + 1, 1 else col = col + 1 end
    end
    error(string.format("line %d, column %d: %s", line, col, what), 0)
end

local function skip(text, pos)
    local _, e = text:find("^[ \t\r\n]*", pos)
    return e + 1
end

local function utf8char(code)
    if code < 0x80 then return string.char(code) end
    if code < 0x800 then return string.char(0xC0 + math.floor(code / 64), 0x80 + code % 64) end
    return string.char(0xE0 + math.floor(code / 4096), 0x80 + math.floor(code / 64) % 64, 0x80 + code % 64)
end

local parseValue

local function parseString(text, pos)
    local out, i = {}, pos + 1
    while true do
        local c = text:sub(i, i)
        if c == "" then fail(text, pos, "unterminated string") end
        if c == '"' then return table.concat(out), i + 1 end
        if c == "\\" then
            local n = text:sub(i + 1, i + 1)
            if n == "u" then
                local hex = text:sub(i + 2, i + 5)
                if not hex:match("^%x%x%x%x$") then fail(text, i, "bad \\u escape") end
                out[#out + 1] = utf8char(tonumber(hex, 16))
                i = i + 6
            elseif escapes[n] then
                out[#out + 1] = escapes[n]
                i = i + 2
            else
                fail(text, i, "bad escape")
            end
        else
            out[#out + 1] = c
            i = i + 1
        end
    end
end

parseValue = function(text, pos, depth)
    if depth > 200 then fail(text, pos, "nested too deeply") end
    pos = skip(text, pos)
    local c = text:sub(pos, pos)
    if c == "{" then
        local obj = {}
        pos = skip(text, pos + 1)
        if text:sub(pos, pos) == "}" then return obj, pos + 1 end
        while true do
            pos = skip(text, pos)
            if text:sub(pos, pos) ~= '"' then fail(text, pos, "a member name was expected") end
            local key
            key, pos = parseString(text, pos)
            pos = skip(text, pos)
            if text:sub(pos, pos) ~= ":" then fail(text, pos, "':' was expected") end
            obj[key], pos = parseValue(text, pos + 1, depth + 1)
            pos = skip(text, pos)
            local d = text:sub(pos, pos)
            if d == "}" then return obj, pos + 1 end
            if d ~= "," then fail(text, pos, "',' or '}' was expected") end
            pos = pos + 1
        end
    elseif c == "[" then
        local arr = {}
        pos = skip(text, pos + 1)
        if text:sub(pos, pos) == "]" then return arr, pos + 1 end
        while true do
            arr[#arr + 1], pos = parseValue(text, pos, depth + 1)
            pos = skip(text, pos)
            local d = text:sub(pos, pos)
            if d == "]" then return arr, pos + 1 end
            if d ~= "," then fail(text, pos, "',' or ']' was expected") end
            pos = pos + 1
        end
    elseif c == '"' then
        return parseString(text, pos)
    elseif text:sub(pos, pos + 3) == "true" then
        return true, pos + 4
    elseif text:sub(pos, pos + 4) == "false" then
        return false, pos + 5
    elseif text:sub(pos, pos + 3) == "null" then
        return json.null, pos + 4
    else
        local num = text:match("^-?%d+%.?%d*[eE]?[-+]?%d*", pos)
        if not num or num == "" or not tonumber(num) then fail(text, pos, "a value was expected") end
        return tonumber(num), pos + #num
    end
end

-- A value that stands for JSON null inside tables (nil cannot be stored).
json.null = setmetatable({}, { __tostring = function() return "null" end })

-- The value of a JSON text, or nil and the reason ("line 3, column 7: ...").
function json.decode(text)
    if type(text) ~= "string" then return nil, "not a text" end
    local ok, value, pos = pcall(parseValue, text, 1, 0)
    if not ok then return nil, value end
    pos = skip(text, pos)
    if pos <= #text then
        local _, why = pcall(fail, text, pos, "text after the value")
        return nil, why
    end
    return value
end

function json.encode(value)
    return TabletoJson(value)
end

return json
