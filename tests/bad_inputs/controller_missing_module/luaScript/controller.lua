-- A controller whose module is missing.
require("luaScript/not_there")
