-- Events from the native bus ("respondEvent" "%s" or "%s%j") and server messages ("messageCenter"
-- "%s%:%b"), handed to the listeners scripts registered by name.
local base = require("luaScript/core/base")
local json = require("luaScript/core/json")
local events = { listeners = {} }

-- fn(name, data) is called for every event of that name; returns a handle for remove.
function events.on(name, fn)
    local list = events.listeners[name] or {}
    events.listeners[name] = list
    local handle = { fn = fn }
    list[#list + 1] = handle
    return handle
end

function events.remove(name, handle)
    local list = events.listeners[name]
    if not list then return end
    for i = #list, 1, -1 do
        if list[i] == handle then table.remove(list, i) end
    end
end

function events.emit(name, data)
    local list = events.listeners[name]
    if not list then return end
    -- A snapshot: listeners added while delivering wait for the next event.
    local snapshot = base.copy(list)
    for _, h in ipairs(snapshot) do h.fn(name, data) end
end

base.export("respondEvent", function(name, data)
    events.emit(name, data)
end)

-- A server answer: a JSON array of messages {"type", "act", "data"}; each reaches the listeners
-- of "server:<type>:<act>". True when the text was a message list.
base.export("messageCenter", function(text)
    local list = json.decode(text)
    if type(list) ~= "table" then
        base.log("[LUA ERROR] messageCenter: the answer is not a message list")
        return false
    end
    for _, msg in ipairs(list) do
        if type(msg) == "table" and msg.type then
            events.emit("server:" .. tostring(msg.type) .. ":" .. tostring(msg.act or ""), msg.data)
        end
    end
    return true
end)

return events
