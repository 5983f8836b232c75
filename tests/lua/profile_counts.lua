-- The saved profile's counts through the shipped profile module: whatever a damaged save holds,
-- what is loaded and saved again is a whole number in range (with a log line when it was not).
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
local check = dofile(dir .. "check.lua")
local profile = require("luaScript/data/profile")

local cases = {
    { 120, 120 }, { 3.7, 3 }, { 0, 0 }, { -5, 0 }, { 1e400, 2147483647 }, { -1e400, 0 }, { 0 / 0, 0 },
    { 2147483648, 2147483647 }, { "42", 42 }, { "lots", 0 }, { nil, 0 },
}
for _, c in ipairs(cases) do
    check.eq(profile.count(c[1], "money"), c[2], "count of " .. tostring(c[1]))
end

-- A save written by an older build with numbers out of range loads clamped and saves clean.
Store_setString("profile", '{"money":1e400,"exp":-7,"cleared":{"101010101":1e400,"101010102":2}}')
profile.load({ "yingxiong_20001" })
check.eq(profile.money, 2147483647, "money")
check.eq(profile.exp, 0, "exp")
check.eq(profile.stars("101010101"), 2147483647, "stars kept in range")
check.eq(profile.stars("101010102"), 2, "stars")
profile.save()
local saved = Store_getString("profile", "")
check.eq(saved:find('"money":2147483647', 1, true) ~= nil, true, "money saved in range: " .. saved)
check.eq(saved:find("-", 1, true), nil, "no negative number saved: " .. saved)
return true
