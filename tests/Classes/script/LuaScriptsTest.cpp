// Runs the script-side tests of tests/lua in the host, as `tamberlune --script` does.
#include "tests/Classes/script/ScriptHostFixture.h"

namespace lune::test {
namespace {

class LuaScriptsTest : public ScriptHostFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(LuaScriptsTest, ScriptPasses) {
    const std::string dir = std::string(TAMBERLUNE_SOURCE_DIR) + "/tests/lua/";
    lua_pushstring(L, dir.c_str());
    lua_setglobal(L, "SCRIPT_DIR");
    std::string error;
    EXPECT_TRUE(host->runScriptFile(dir + GetParam(), &error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Files, LuaScriptsTest, ::testing::Values("models.lua", "services.lua"));

}  // namespace
}  // namespace lune::test
