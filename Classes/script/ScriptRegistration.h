// The host's registration hook: what a new script state is given before any script runs (the
// script types and the native functions). The host calls it and never names a binding; the one
// start-up place that knows the bindings defines it (Classes/app/ScriptRegistration.cpp), so every
// program that links the game gets the same set.
#pragma once

#include <lua.hpp>

void registerScriptSurface(lua_State* L);
