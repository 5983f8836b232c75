-- Battle scripts whose start never returns.
function Runner_startBattle()
    local n = 0
    while true do n = n + 1 end
end
