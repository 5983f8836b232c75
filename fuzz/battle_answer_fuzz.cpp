// Feeds arbitrary bytes as the server's battle answer: read as JSON, handed to the battle start
// as-is, and handed on by a script after the conversions to a script table and back (lists come
// back as objects keyed "0", "1", ...) through FightManage_enterFightByStr. No crash, no hang, no
// allocation beyond what the answer holds; the wave table stays consistent with what was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "fuzz/FuzzSupport.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/battle/LevelData.h"
#include "Classes/script/LuaManage.h"
#include "Classes/script/LuaUtil.h"
#include "engine/core/Array.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Dictionary.h"
#include "engine/core/JsonText.h"
#include "engine/resources/FileUtils.h"
#include "engine/script/ScriptEngine.h"

namespace {

lua_State* setUp() {
    fuzz::silenceLog();
    const std::string dir = fuzz::temporaryDirectory("lune-battle-fuzz");
    lune::FileUtils::instance().setWritablePath(dir);
    lune::FileUtils::instance().setSearchPaths({dir});
    LuaManage* host = LuaManage::sharedHD(true);
    lua_State* L = host->state();
    // The level every answer naming "L1" plays, held for the whole session.
    static LevelData* level = [] {
        LevelData* l = LevelData::create();
        l->retain();
        l->setLevelId("L1");
        l->setLevelType(1);
        l->setAllColorWeight(10);
        l->setFen(10);
        return l;
    }();
    host->engine()->pushObject(level, "Object");
    lua_setglobal(L, "TheLevel");
    const char* scripts = R"(
        function removeUIByName(n) end
        function removeAllLuaSprite() end
        function setFightGridByLevel(v) end
        function setFightGridOffY(v) end
        function addLoad(b) end
        function removeMe(b) end
        function LevelDataModel_getLevelData(id) if id == "L1" then return TheLevel end end
        function handOn(answer) FightManage_enterFightByStr(answer) end
    )";
    if (luaL_loadstring(L, scripts) != 0 || lua_pcall(L, 0, 0, 0) != 0) std::abort();
    return L;
}

// Every entry stands in the wave of its round, every monster is counted (up to the saturated
// total), and the last wave is the largest round read.
void checkWaves() {
    if (!Fight_creatBead::allCreatDic) return;
    int64_t monsters = 0;
    int largest = 0;
    Fight_creatBead::allCreatDic->forEach([&](const lune::Dictionary::Key&, lune::Object* value) {
        auto* wave = dynamic_cast<lune::Array*>(value);
        if (!wave) std::abort();
        for (std::size_t i = 0; i < wave->count(); ++i) {
            auto* entry = dynamic_cast<Fight_creatBead*>(wave->objectAt(i));
            if (!entry || entry->getMyNum() < 1) std::abort();
            if (Fight_creatBead::getNowCreatIdArr(entry->getCreatRound()) != wave) std::abort();
            monsters += entry->getMyNum();
            if (entry->getCreatRound() > largest) largest = entry->getCreatRound();
        }
    });
    const int64_t counted = monsters > INT32_MAX ? INT32_MAX : monsters;
    if (Fight_creatBead::getAllCreatEnemy() != counted) std::abort();
    if (Fight_creatBead::getMaxWave() != largest) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = setUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value answer;
    if (!lune::parseJsonText(text, answer)) return 0;

    FightManage::getInstance()->enterFight(answer);
    checkWaves();

    if (answer.isObject() || answer.isArray()) {
        lua_getglobal(L, "handOn");
        lua_newtable(L);
        LuaUtil::analyticalObject(L, answer);
        if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        checkWaves();
    }
    if (lua_gettop(L) != 0) std::abort();

    Fight_creatBead::deleteGame();
    if (FightManage* f = FightManage::current()) f->deleteMe();
    lune::AutoreleasePool::current().drain();
    return 0;
}
