// Walks tests/data/script_surface.json through the game's own host with the shipped scripts loaded:
// every native function and every script type the file lists is there with the stated checks, log
// texts, defaults and result kinds, and nothing the scripts can reach is missing from the file.
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/script/ScriptCallFormat.h"
#include "engine/core/AutoreleasePool.h"
#include "tests/Classes/battle/ContentFixture.h"

namespace lune::test {
namespace {

Json::Value loadSurface() {
    std::ifstream in(std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/data/script_surface.json");
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

// "kind=default" or "kind?" to the bare kind.
std::string bareKind(const std::string& arg) {
    std::string k = arg.substr(arg.find(':') == std::string::npos ? 0 : arg.find(':') + 1);
    if (const auto eq = k.find('='); eq != std::string::npos) k = k.substr(0, eq);
    if (!k.empty() && k.back() == '?') k.pop_back();
    return k;
}
bool hasDefault(const std::string& arg) { return arg.find('=') != std::string::npos; }

// Lua code that checks a result value `r` (count `n`) against a stated result kind.
std::string resultCheck(const std::string& result) {
    if (result == "none") return "n == 0";
    std::string kind = result;
    bool orNil = false;
    if (const auto bar = kind.find("|nil"); bar != std::string::npos) {
        kind = kind.substr(0, bar);
        orNil = true;
    }
    std::string test;
    if (kind == "string" || kind == "number" || kind == "boolean") {
        test = "type(r) == '" + kind + "'";
    } else if (kind.find("table") != std::string::npos) {
        test = "type(r) == 'table'";
    } else if (kind == "Object") {
        test = "type(r) == 'userdata'";
    } else {
        test = "tolua.type(r) == '" + kind + "'";
    }
    return "n == 1 and (" + test + (orNil ? " or r == nil" : "") + ")";
}

class ScriptSurfaceTest : public ContentFixture {
protected:
    void SetUp() override {
        ContentFixture::SetUp();
        L = LuaManage::sharedHD(false)->state();
        surface = loadSurface();
        run("__th = coroutine.create(function() end)\n"
            "function __pack(...) return select('#', ...), ... end\n"
            "function __threads(k) local a = {} for i = 1, k do a[i] = __th end return unpack(a, 1, k) end");
    }

    std::string runError(const std::string& code) {
        const int top = lua_gettop(L);
        std::string err;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return err;
    }
    void run(const std::string& code) { ASSERT_EQ(runError(code), "") << code; }
    // The value of an expression as text ("<error: ...>" when it fails).
    std::string text(const std::string& expr) {
        const int top = lua_gettop(L);
        std::string out;
        if (luaL_loadstring(L, ("return tostring(" + expr + ")").c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            out = std::string("<error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?") + ">";
        } else {
            out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        }
        lua_settop(L, top);
        return out;
    }
    bool truth(const std::string& expr) { return text(expr) == "true"; }
    // Every log line since the last clear, for failure messages.
    std::string logged() const {
        std::string all;
        for (const std::string& l : log.lines()) all += "[" + l + "] ";
        return all;
    }

    lua_State* L = nullptr;
    Json::Value surface;
};

TEST_F(ScriptSurfaceTest, EveryFunctionIsThereAndKeepsItsStatedTexts) {
    for (const Json::Value& f : surface["functions"]) {
        const std::string name = f["name"].asString();
        SCOPED_TRACE(name);
        if (!truth("type(" + name + ") == 'function'")) {
            ADD_FAILURE() << name << " is not a function";
            continue;
        }
        for (const Json::Value& bad : f["bad"]) {
            const std::string args = bad["args"].asString();
            const std::string keep = f.get("keep", "").asString();
            const std::string before = keep.empty() ? "" : text(keep);
            log.clear();
            run("n, r = __pack(" + name + "(" + args + "))");
            if (bad["log"].isNull()) {
                EXPECT_TRUE(log.lines().empty()) << name << "(" << args << ") logged " << logged();
            } else {
                EXPECT_TRUE(log.hasLine(bad["log"].asString())) << name << "(" << args << ") logged " << logged();
            }
            const std::string gives = bad.get("gives", "").asString();
            EXPECT_TRUE(truth(gives.empty() ? "n == 0" : "n == 1 and r == " + gives)) << name << "(" << args << ")";
            if (!keep.empty()) {
                EXPECT_EQ(text(keep), before) << name << "(" << args << ") changed " << keep;
            }
        }
        if (f.isMember("sample")) {
            const std::string call = name + "(" + f["sample"].asString() + ")";
            run("n, r = __pack(" + call + ")");
            EXPECT_TRUE(truth(resultCheck(f["result"].asString())))
                << call << " gave " << text("n") << " value(s), " << text("type(r)") << " for " << f["result"].asString();
            if (f.isMember("expect")) {
                EXPECT_TRUE(truth("r == " + f["expect"].asString())) << call << " gave " << text("r");
                // A one-argument function reads the last argument it is given.
                if (f["args"].size() == 1 && f["args"][0].asString().back() != '?') {
                    const std::string twice = name + "({}, " + f["sample"].asString() + ")";
                    run("n, r = __pack(" + twice + ")");
                    EXPECT_TRUE(truth("r == " + f["expect"].asString())) << twice << " gave " << text("r");
                }
            }
        }
    }
}

// Nothing the scripts can reach is left out of the file: the host's global C functions beyond the
// language's own, and its script types, are all listed.
TEST_F(ScriptSurfaceTest, TheFileListsEverythingTheScriptsCanReach) {
    std::set<std::string> listed;
    for (const Json::Value& f : surface["functions"]) listed.insert(f["name"].asString());
    std::set<std::string> types;
    for (const Json::Value& t : surface["types"]) types.insert(t["name"].asString());
    lua_State* plain = luaL_newstate();
    luaL_openlibs(plain);
    std::set<std::string> language;
    lua_pushnil(plain);
    while (lua_next(plain, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(plain, -2) == LUA_TSTRING) language.insert(lua_tostring(plain, -2));
        lua_pop(plain, 1);
    }
    lua_close(plain);
    run("__c, __t = {}, {}\n"
        "for k, v in pairs(_G) do\n"
        "  if type(v) == 'function' and debug.getinfo(v, 'S').what == 'C' then __c[#__c + 1] = k end\n"
        "  if type(v) == 'table' and rawget(v, 'tolua_ubox') then __t[#__t + 1] = k end\n"
        "end\n"
        "__c = table.concat(__c, ' '); __t = table.concat(__t, ' ')");
    std::istringstream fns(text("__c"));
    for (std::string n; fns >> n;) {
        if (!language.count(n)) {
            EXPECT_TRUE(listed.count(n)) << n << " is registered but not in the file";
        }
    }
    std::istringstream tys(text("__t"));
    for (std::string n; tys >> n;) {
        if (n != "Object") {
            EXPECT_TRUE(types.count(n)) << n << " is a script type but not in the file";
        }
    }
    // And every method a type answers itself is listed under it.
    for (const Json::Value& t : surface["types"]) {
        const std::string type = t["name"].asString();
        std::set<std::string> methods;
        for (const Json::Value& m : t["methods"]) methods.insert(m.isObject() ? m["name"].asString() : m.asString());
        run("__m = {}\n"
            "for k, v in pairs(" + type + ") do\n"
            "  if type(k) == 'string' and type(v) == 'function' and not k:match('^__') and not k:match('^%.') then __m[#__m + 1] = k end\n"
            "end\n"
            "__m = table.concat(__m, ' ')");
        std::istringstream bound(text("__m"));
        for (std::string n; bound >> n;) EXPECT_TRUE(methods.count(n)) << type << "_" << n << " is bound but not in the file";
    }
}

TEST_F(ScriptSurfaceTest, EveryTypeHasItsMethodsWithTheStatedChecks) {
    for (const Json::Value& t : surface["types"]) {
        const std::string type = t["name"].asString();
        SCOPED_TRACE(type);
        if (!truth("type(" + type + ") == 'table'")) {
            ADD_FAILURE() << type << " is not bound";
            continue;
        }
        EXPECT_TRUE(truth("getmetatable(" + type + ") == " + t["base"].asString())) << type << " has another base";
        if (t.get("own", false).asBool()) {
            for (const Json::Value& m : t["methods"])
                EXPECT_TRUE(truth("type(rawget(" + type + ", '" + m.asString() + "')) == 'function'")) << m.asString();
            continue;
        }
        // One live object to call the methods on.
        const std::string make = type == "FightManage" ? "FightManage:getInstance()"
                                 : type == "EffFlash"  ? "EffFlash:create(1, 1, {r = 0, g = 0, b = 0})"
                                                       : type + ":new()";
        run("__o = " + make);
        ASSERT_TRUE(truth("tolua.type(__o) == '" + type + "'")) << make;
        for (const Json::Value& m : t["methods"]) {
            const std::string name = m["name"].asString();
            const std::string kind = m["kind"].asString();
            const std::string binding = type + "_" + name;
            SCOPED_TRACE(binding);
            // A name left unbound, with its reason in the file, stays unbound.
            if (m.isMember("unbound")) {
                EXPECT_TRUE(truth("rawget(" + type + ", '" + name + "') == nil")) << binding << " is bound now";
                continue;
            }
            if (!truth("type(rawget(" + type + ", '" + name + "')) == 'function'")) {
                ADD_FAILURE() << binding << " is missing";
                continue;
            }
            const std::string self = kind == "method" ? "__o" : type;
            const std::string fn = type + "." + name;
            std::vector<std::string> args;
            int required = 0;
            for (const Json::Value& a : m["args"]) {
                args.push_back(a.asString());
                if (!hasDefault(a.asString())) ++required;
            }
            const bool oddCreate = m.isMember("counts");
            // The scroll view's three functions written by hand name the function alone.
            const bool handwritten = m.get("handwritten", false).asBool();
            const std::string errorName = handwritten ? name : binding;
            // The wrong self type: the binding's own name in the script error.
            EXPECT_EQ(text("select(2, pcall(" + fn + ", 12)):match(\"^error in function '" + errorName + "'%.\") ~= nil"), "true")
                << text("select(2, pcall(" + fn + ", 12))");
            // A wrong count: the log line, and nothing comes back.
            const int tooMany = static_cast<int>(args.size()) + 1;
            log.clear();
            run("n, r = __pack(" + fn + "(" + self + ", __threads(" + std::to_string(tooMany) + ")))");
            char line[200];
            if (handwritten) {
                std::snprintf(line, sizeof line, "'%s' function of CustomScrollView %shas wrong number of arguments: %d, was expecting %d\n",
                              name.c_str(), name == "unregisterScriptHandler" ? " " : "", tooMany, required);
            } else if (oddCreate) {
                std::snprintf(line, sizeof line, "%s has wrong number of arguments: %d, was expecting %d", name.c_str(), tooMany, 4);
            } else if (kind == "class") {
                std::snprintf(line, sizeof line, "%s has wrong number of arguments: %d, was expecting %d\n ", name.c_str(), tooMany, required);
            } else {
                std::snprintf(line, sizeof line, "%s has wrong number of arguments: %d, was expecting %d \n",
                              kind == "new" ? type.c_str() : name.c_str(), tooMany, required);
            }
            EXPECT_TRUE(log.hasLine(line)) << binding << " logged " << logged();
            EXPECT_TRUE(truth("n == 0")) << binding;
            // A wrong kind for the first argument: the conversion line, and nothing comes back.
            if (!args.empty() && handwritten) {
                // A wrong argument is a script error naming the function; nothing is logged.
                log.clear();
                const std::string err = text("select(2, pcall(" + fn + ", " + self + ", __threads(" + std::to_string(required) + ")))");
                EXPECT_EQ(err.rfind("error in function '" + name + "'.", 0), 0u) << binding << ": " << err;
                EXPECT_TRUE(log.lines().empty()) << binding << " logged " << logged();
            } else if (!args.empty()) {
                const int given = std::max(1, oddCreate ? 3 : required);
                log.clear();
                run("n, r = __pack(" + fn + "(" + self + ", __threads(" + std::to_string(given) + ")))");
                const std::string expected = "[LUA ERROR] " + binding + ": argument #2 is 'thread'; '" + bareKind(args[0]) + "' expected.";
                EXPECT_TRUE(log.hasLine(expected)) << binding << " logged " << logged();
                EXPECT_TRUE(truth("n == 0")) << binding;
            }
            // Results of the stated kinds, where the call needs no arguments.
            if (m.isMember("result") && required == 0 && !oddCreate) {
                run("n, r = __pack(" + fn + "(" + self + "))");
                EXPECT_TRUE(truth(resultCheck(m["result"].asString()))) << binding << " gave " << text("tolua.type(r)");
            }
        }
        run("__o = nil");
    }
}

// The script functions the native code calls: the shipped scripts define every one, and each format
// the file gives is one the host reads (known letters only, results after ":").
TEST_F(ScriptSurfaceTest, TheShippedScriptsDefineEveryFunctionTheNativeCodeCalls) {
    for (const Json::Value& f : surface["scriptFunctions"]) {
        const std::string name = f["name"].asString();
        EXPECT_TRUE(truth("type(" + name + ") == 'function' and debug.getinfo(" + name + ", 'S').what == 'Lua'"))
            << name << " is not a script function";
        for (const Json::Value& fmt : f["formats"]) {
            const ScriptCallFormat parsed = parseScriptCallFormat(fmt.asCString());
            EXPECT_TRUE(parsed.valid) << name << " " << fmt.asString();
            for (char c : parsed.arguments.str()) EXPECT_TRUE(isScriptArgumentLetter(c)) << name << " " << fmt.asString();
            for (char c : parsed.results.str()) {
                EXPECT_NE(std::string("dfbsowt").find(c), std::string::npos) << name << " " << fmt.asString();
            }
        }
    }
}

// An object that went stays a value whose every method raises the missing-object error.
TEST_F(ScriptSurfaceTest, MethodsOfADestroyedObjectGiveTheMissingObjectError) {
    std::vector<std::string> made;
    for (const Json::Value& t : surface["types"]) {
        const std::string type = t["name"].asString();
        if (t.get("own", false).asBool() || type == "FightManage") continue;
        const std::string make = type == "EffFlash" ? "EffFlash:create(1, 1, {r = 0, g = 0, b = 0})" : type + ":new()";
        if (runError("__dead_" + type + " = " + make) != "") {
            ADD_FAILURE() << type << " cannot be made";
            continue;
        }
        made.push_back(type);
    }
    AutoreleasePool::current().drain();
    for (const Json::Value& t : surface["types"]) {
        const std::string type = t["name"].asString();
        if (std::find(made.begin(), made.end(), type) == made.end()) continue;
        for (const Json::Value& m : t["methods"]) {
            if (m["kind"].asString() != "method" || m.isMember("unbound")) continue;
            const std::string name = m["name"].asString();
            const std::string got = text("select(2, pcall(" + type + "." + name + ", __dead_" + type + "))");
            const std::string expected = m.get("handwritten", false).asBool()
                                             ? "invalid 'self' in function 'CustomScrollView_" + name + "'\n"
                                             : "invalid 'cobj' in function '" + type + "_" + name + "'";
            EXPECT_NE(got.find(expected), std::string::npos) << type << "_" << name << ": " << got;
        }
    }
}

// The value-and-flag setters: the flag left out adds, a wrong count or kind changes nothing.
TEST_F(ScriptSurfaceTest, LeftOutFlagsAddAndRefusedCallsChangeNothing) {
    int checked = 0;
    for (const Json::Value& t : surface["types"]) {
        const std::string type = t["name"].asString();
        for (const Json::Value& m : t["methods"]) {
            if (!m.isObject() || m["args"].size() != 2 || m["args"][0].asString() != "number" ||
                m["args"][1].asString() != "boolean=false")
                continue;
            const std::string set = m["name"].asString();
            // The player's health and shield are spread over the squad, whatever the flag says.
            if (type == "PlayerModel" && (set == "setHealth" || set == "setDefenseValue")) continue;
            const std::string get = "get" + set.substr(3);
            SCOPED_TRACE(type + "_" + set);
            run("__o = " + std::string(type == "FightManage" ? "FightManage:getInstance()" : type + ":new()"));
            // Values held under a maximum get room first.
            run("for _, m in ipairs({'setMaxHealth', 'setMaxDefenseValue', 'setMaxEnergy'}) do\n"
                "  if __o[m] then __o[m](__o, 1000, true) end\n"
                "end");
            run("__o:" + set + "(5, true)");
            if (text("__o:" + get + "()") != "5") {
                ADD_FAILURE() << type << "_" << set << " did not store 5: " << text("__o:" + get + "()");
                continue;
            }
            run("__o:" + set + "('five')");
            run("__o:" + set + "(1, true, 3)");
            EXPECT_EQ(text("__o:" + get + "()"), "5") << "a refused call changed the value";
            run("__o:" + set + "(3)");
            EXPECT_EQ(text("__o:" + get + "()"), "8") << "the left-out flag did not add";
            run("__o:" + set + "(0, true)");
            ++checked;
        }
    }
    EXPECT_EQ(checked, 28);
}

}  // namespace
}  // namespace lune::test
