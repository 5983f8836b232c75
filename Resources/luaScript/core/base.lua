-- What every script relies on: the log, the error report with its whole traceback, and "export",
-- which makes a script function callable by the native code.
local base = {}

function base.log(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    Game_log(table.concat(parts, " "))
end

-- print goes to the game's log, beside the native lines.
print = base.log

local reporting = false

-- The native code hands every script error here ("%s"). Errors raised inside exported functions
-- already carry their traceback; anything else gets the traceback of where it was reported.
function __G__TRACKBACK__(message)
    if reporting then return end
    reporting = true
    message = tostring(message)
    if not message:find("stack traceback:", 1, true) then message = debug.traceback(message, 2) end
    Game_log("----------------------------------------")
    for line in (message .. "\n"):gmatch("(.-)\n") do Game_log("LUA ERROR: " .. line) end
    Game_log("----------------------------------------")
    reporting = false
    if base.onError then pcall(base.onError, message) end
end

local function traced(err)
    if type(err) == "string" and err:find("stack traceback:", 1, true) then return err end
    -- Level 1: a runtime error's own function is the handler's caller, so nothing is skipped.
    return debug.traceback(tostring(err), 1)
end

-- Wraps fn so that an error inside it keeps the whole traceback of where it happened; the error is
-- raised again, so the native caller still sees the call fail and reports it.
function base.guard(fn)
    return function(...)
        local results = { xpcall(fn, traced, ...) }
        if not results[1] then error(results[2], 0) end
        return unpack(results, 2, table.maxn(results))
    end
end

-- The native code calls these functions by name.
base.exported = {}
function base.export(name, fn)
    base.exported[name] = true
    _G[name] = base.guard(fn)
end

-- A number from a script value, a table cell or a text; def when there is none.
function base.num(v, def)
    local n = tonumber(v)
    if n == nil then return def or 0 end
    return n
end

function base.int(v, def)
    local n = base.num(v, def)
    return n >= 0 and math.floor(n) or math.ceil(n)
end

-- A shallow copy.
function base.copy(t)
    local c = {}
    for k, v in pairs(t or {}) do c[k] = v end
    return c
end

-- Cast an engine object handed over as "Object" to the type a script needs.
function base.as(obj, typeName)
    if obj == nil then return nil end
    return tolua.cast(obj, typeName)
end

return base
