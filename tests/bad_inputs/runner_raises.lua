-- Battle scripts that raise an error while loading, before any traceback handler exists.
local function load() error("the runner broke on purpose") end
load()
