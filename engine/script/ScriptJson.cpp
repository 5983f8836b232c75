/*
 * Converts both ways between JSON values and Lua tables, working on the top of the Lua stack.
 * Going to Lua, fillTableFromJson walks an array or object and calls pushElement for each entry,
 * which calls back for nested containers and pushes scalars as strings. Going to JSON,
 * convertTable walks a table with lua_next and recurses into nested tables, while tableToJson
 * wraps it and restores the stack height. These routines depend on exact stack positions, so a
 * push or pop added in one of them must be balanced there.
 */
#include "engine/script/ScriptJson.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

namespace lune::script {

// Null and boolean values have no text of their own here and take the default branch.
std::string jsonScalarText(const Json::Value& value) {
    char buf[64];
    switch (value.type()) {
        case Json::intValue:
            std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(value.asInt64()));
            return buf;
        case Json::uintValue:
            std::snprintf(buf, sizeof buf, "%" PRIu64, static_cast<uint64_t>(value.asUInt64()));
            return buf;
        case Json::realValue: {
            // "%f" writes out the whole integer part, so a value near 1e308 needs over 300
            // characters and does not fit the 64. snprintf still returns the full length, which
            // sizes the second attempt.
            const int n = std::snprintf(buf, sizeof buf, "%f", value.asDouble());
            if (n >= 0 && static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
            // The extra byte is for the terminating zero that snprintf writes; the resize below
            // drops it again.
            std::string out(static_cast<std::size_t>(n) + 1, '\0');
            std::snprintf(out.data(), out.size(), "%f", value.asDouble());
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        case Json::stringValue: {
            const char* b = nullptr;
            const char* e = nullptr;
            // Taking both ends keeps zero bytes inside the string, which a plain C string would
            // cut short.
            value.getString(&b, &e);
            return b ? std::string(b, e) : std::string();
        }
        default:
            return {};
    }
}

namespace {

// Pushes the scalar text of a value without a temporary string: integers as decimal text, reals
// as "%f" would write them.
void pushScalar(lua_State* L, const Json::Value& v) {
    // The longest fixed form of a double has a sign, 309 digits, a point and 6 decimals, 317
    // characters in all, so 400 is enough.
    char buf[400];
    switch (v.type()) {
        case Json::intValue: {
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(v.asInt64()));
            lua_pushlstring(L, buf, static_cast<std::size_t>(r.ptr - buf));
            return;
        }
        case Json::uintValue: {
            auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(v.asUInt64()));
            lua_pushlstring(L, buf, static_cast<std::size_t>(r.ptr - buf));
            return;
        }
        case Json::realValue: {
            auto r = std::to_chars(buf, buf + sizeof buf, v.asDouble(), std::chars_format::fixed, 6);
            if (r.ec == std::errc()) {
                lua_pushlstring(L, buf, static_cast<std::size_t>(r.ptr - buf));
            } else {
                const std::string text = jsonScalarText(v);
                lua_pushlstring(L, text.data(), text.size());
            }
            return;
        }
        case Json::stringValue: {
            const char* b = nullptr;
            const char* e = nullptr;
            v.getString(&b, &e);
            lua_pushlstring(L, b ? b : "", b ? static_cast<std::size_t>(e - b) : 0);
            return;
        }
        default:
            // An empty string rather than nil: storing nil under a key would leave the key out, so
            // a JSON null or boolean stays visible to the script as "".
            lua_pushlstring(L, "", 0);
            return;
    }
}

void pushElement(lua_State* L, const Json::Value& v) {
    if (v.isArray() || v.isObject()) {
        // The size hint goes to the hash part, since array positions become string keys too.
        lua_createtable(L, 0, static_cast<int>(v.size()));
        fillTableFromJson(L, v);
        return;
    }
    pushScalar(L, v);
}

}  // namespace

void fillTableFromJson(lua_State* L, const Json::Value& value) {
    if (value.isArray()) {
        char key[24];
        const Json::ArrayIndex n = value.size();
        for (Json::ArrayIndex i = 0; i < n; ++i) {
            // The index becomes text counted from 0, so the third element is found under "2" and
            // not under the number 3.
            auto r = std::to_chars(key, key + sizeof key, i);
            lua_pushlstring(L, key, static_cast<std::size_t>(r.ptr - key));
            pushElement(L, value[i]);
            // The table is at -3 below key and value. The call pops both, which brings the table
            // back to the top for the next turn.
            lua_rawset(L, -3);
        }
    } else if (value.isObject()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const char* e = nullptr;
            const char* b = it.memberName(&e);
            lua_pushlstring(L, b, static_cast<std::size_t>(e - b));
            pushElement(L, *it);
            lua_rawset(L, -3);
        }
    }
}

bool pushJsonTable(lua_State* L, const Json::Value& value) {
    if (!value.isArray() && !value.isObject()) return false;
    lua_createtable(L, 0, static_cast<int>(value.size()));
    fillTableFromJson(L, value);
    return true;
}

namespace {

enum class Shape { None, Object, Array };

// Converts the table at `index` (absolute). Returns false when the conversion must stop.
bool convertTable(lua_State* L, int index, Json::Value& out) {
    // Until a pair converts, the shape stays None and `out` is left as the caller passed it, which
    // is null for both callers.
    Shape shape = Shape::None;
    bool warnedMix = false;
    // lua_next pops a key and pushes the following key with its value, and nil starts the walk.
    // Each turn must therefore pop the value and leave the key.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const int keyType = lua_type(L, -2);
        if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
            log("[LUA ERROR] read table argi is must to be number");
            lua_pop(L, 2);
            return false;
        }
        // Numeric keys only select the array form; their values are not used. A table {[5]="a"}
        // becomes ["a"].
        const Shape want = keyType == LUA_TSTRING ? Shape::Object : Shape::Array;
        Json::Value item;
        bool keep = true;
        switch (lua_type(L, -1)) {
            case LUA_TNUMBER: {
                const double d = lua_tonumber(L, -1);
                // Numbers under numeric keys stay reals, while whole ones under string keys become
                // integers: {7} holds 7.0 but {n=7} holds 7. The limit of 9.2e18 lies just inside
                // the 64-bit range, so the cast is defined, and infinities and NaN stay reals.
                if (want == Shape::Array) {
                    item = Json::Value(d);
                } else if (std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18) {
                    item = Json::Value(static_cast<Json::Int64>(d));
                } else {
                    item = Json::Value(d);
                }
                break;
            }
            case LUA_TBOOLEAN:
                item = Json::Value(lua_toboolean(L, -1) != 0);
                break;
            case LUA_TSTRING: {
                std::size_t len = 0;
                const char* s = lua_tolstring(L, -1, &len);
                item = Json::Value(s, s + len);
                break;
            }
            case LUA_TTABLE:
                // The nested table is on top, so lua_gettop gives its absolute index. A failed
                // inner call has already popped its own pair, which leaves this level's key and
                // value to remove.
                if (!convertTable(L, lua_gettop(L), item)) {
                    lua_pop(L, 2);
                    return false;
                }
                break;
            default:
                keep = false;  // functions, userdata and the like have no JSON form
                break;
        }
        if (!keep) {
            lua_pop(L, 1);
            continue;
        }
        // Only pairs that convert give the table its kind: one holding nothing but functions stays
        // null, as an empty one does.
        if (shape == Shape::None) {
            // The first pair that converts settles the kind, and lua_next promises no order, so a
            // mixed table should not count on which kind wins.
            shape = want;
            out = Json::Value(want == Shape::Object ? Json::objectValue : Json::arrayValue);
        } else if (shape != want) {
            // One table is either an object or an array; the pairs of the other kind are left out.
            if (!warnedMix) log("[LUA ERROR] read table mixes string keys with other keys");
            warnedMix = true;
            lua_pop(L, 1);
            continue;
        }
        if (want == Shape::Object) {
            // lua_tolstring would turn a number key into a string in place and confuse lua_next;
            // only string keys get here.
            std::size_t len = 0;
            const char* k = lua_tolstring(L, -2, &len);  // the key is a string: no conversion
            *out.demand(k, k + len) = std::move(item);
        } else {
            out.append(std::move(item));
        }
        lua_pop(L, 1);
    }
    return true;
}

}  // namespace

Json::Value tableToJson(lua_State* L, bool pop) {
    Json::Value result;
    const int index = lua_gettop(L);
    if (lua_istable(L, index)) {
        // A stopped conversion discards the partial result and gives a string value, which callers
        // can tell from the null of an empty table or of a value that is no table.
        if (!convertTable(L, index, result)) result = Json::Value("");
        lua_settop(L, index);
    }
    if (pop) lua_pop(L, 1);
    return result;
}

}  // namespace lune::script
