-- Tiny assertion helpers shared by the script-side tests.
local check = {}

function check.eq(got, want, what)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what or "value", tostring(got), tostring(want)), 2)
    end
end

function check.fails(fn, needle)
    local ok, err = pcall(fn)
    if ok then error("expected an error containing " .. needle, 2) end
    if not string.find(tostring(err), needle, 1, true) then
        error("error '" .. tostring(err) .. "' lacks '" .. needle .. "'", 2)
    end
end

return check
