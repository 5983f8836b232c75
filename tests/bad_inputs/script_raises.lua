-- A --script that raises an error two calls deep: the run prints the error with its traceback.
local function inner() error("the script broke on purpose") end
local function outer() inner() end
outer()
