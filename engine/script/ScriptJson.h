// JSON values and script tables. Scalars reach scripts as strings and array positions as the string
// keys "0", "1", ...; a table comes back as an object of its string keys or an array of its other
// keys' values. The round trip is deliberately lossy (numbers come back as strings).
#pragma once

#include <lua.hpp>

#include <string>

#include <json/value.h>

namespace lune::script {

// Integers as their decimal text, strings unchanged, reals as "%f", everything else "".
std::string jsonScalarText(const Json::Value& value);

// Fills the table on top of the stack from an array or object value; other values change nothing.
void fillTableFromJson(lua_State* L, const Json::Value& value);
// Pushes a new table for an array or object value and returns true; pushes nothing otherwise.
bool pushJsonTable(lua_State* L, const Json::Value& value);

// The JSON form of the table on top of the stack (popped when `pop`). An empty table gives null; a
// key that is neither a string nor a number stops the conversion with a log and gives "".
Json::Value tableToJson(lua_State* L, bool pop);

}  // namespace lune::script
