// A fresh script host per test: temporary writable and resource directories, an empty notification
// centre, the tunables at their start values and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Classes/app/GameConfig.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "engine/resources/FileUtils.h"
#include "engine/script/ScriptEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace lune::test {

class ScriptHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The same clearing runs here and in TearDown, so a test doesn't depend on what ran before
        // it. The host goes first, and the drain and reset follow with it gone.
        LuaManage::purgeShared();
        AutoreleasePool::current().drain();
        NotificationCenter::instance().reset();
        resetGameConfig();
        // Both paths end in a slash because the tests append file names to them directly.
        writable_ = dir.path() + "/writable/";
        resources_ = dir.path() + "/res/";
        FileUtils::instance().setWritablePath(writable_);
        FileUtils::instance().createDirectory(resources_);
        FileUtils::instance().setSearchPaths({resources_});
        // The host is made last, when the paths and tunables are already in place.
        host = LuaManage::sharedHD(true);
        L = host->state();
    }
    // This runs before the members are destroyed, so FileUtils is reset while the temporary
    // directory still exists.
    void TearDown() override {
        LuaManage::purgeShared();
        AutoreleasePool::current().drain();
        NotificationCenter::instance().reset();
        FileUtils::instance().reset();
        resetGameConfig();
    }

    // Runs a chunk; "" on success, else the script error message.
    std::string runError(const std::string& code) {
        const int top = lua_gettop(L);
        std::string err;
        // A failed load skips the call. Either failure leaves its message on top of the stack, so
        // one read serves both.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            // lua_tostring gives null for an error value such as a table, and "?" keeps that from
            // looking like success.
            err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        }
        lua_settop(L, top);
        return err;
    }
    // The assertion returns from run() only, so the calling test carries on after a failure.
    void run(const std::string& code) { ASSERT_EQ(runError(code), "") << code; }

    std::string globalString(const char* name) {
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers, so 5 reads as "5", while an unset global reads as
        // "<nil>".
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<" + std::string(luaL_typename(L, -1)) + ">";
        lua_pop(L, 1);
        return s;
    }
    double globalNumber(const char* name) {
        lua_getglobal(L, name);
        // A value that can't be converted gives 0, so 0 may also mean that the global is unset.
        double d = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return d;
    }
    std::string globalType(const char* name) {
        lua_getglobal(L, name);
        std::string t = luaL_typename(L, -1);
        lua_pop(L, 1);
        return t;
    }
    void writeFile(const std::string& path, const std::string& text) {
        const std::size_t slash = path.rfind('/');
        // The parent directory is made first, so tests can write into nested paths directly.
        if (slash != std::string::npos) FileUtils::instance().createDirectory(path.substr(0, slash));
        ASSERT_TRUE(FileUtils::instance().writeFile(path, text)) << path;
    }
    void endFrame() { AutoreleasePool::current().drain(); }

    LogCapture log;
    TempDir dir;
    LuaManage* host = nullptr;
    lua_State* L = nullptr;
    std::string writable_;
    std::string resources_;
};

}  // namespace lune::test
