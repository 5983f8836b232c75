#include "Classes/app/DirectStart.h"

#include <string>

#include <json/value.h>

#include "Classes/app/Manage.h"
#include "Classes/loader/LanManager.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/models/TransformType.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/Platform.h"
#include "Classes/script/EventData.h"
#include "engine/core/Log.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/loop/Loop.h"
#include "engine/scene/Stage.h"

const char* const DirectStart::kTableNames[] = {"GuideDataModel", "SkillDataModel", "MonsterModel",
                                                "HeChnegDataModel", "LevelDataModel", "FightConfigModel",
                                                "HeroDataModel", "PropDataModel"};
const int DirectStart::kTableCount = sizeof(kTableNames) / sizeof(kTableNames[0]);

void DirectStart::install() {
    Manage::setLoaderPrepare(nullptr);
    Manage::setLoaderEntry(&DirectStart::start);
}

void DirectStart::preload() {
    const Json::Value list = JsonUtil::ParseDataFromFile("config/resouse.mData");
    if (!list.isArray()) {
        lune::log("DirectStart: the preload table config/resouse.mData is not a list; nothing preloaded");
        return;
    }
    // Gives an empty string for a missing or non-string member, so a malformed entry falls to the
    // empty tests below instead of to a failed conversion.
    auto text = [](const Json::Value& v, const char* key) {
        const Json::Value& m = v[key];
        return m.isString() ? m.asString() : std::string();
    };
    for (const Json::Value& entry : list) {
        if (!entry.isObject()) continue;
        const std::string file = text(entry, "fileName");
        if (file.empty()) continue;
        const Json::Value& mark = entry["preLoad"];
        // The integer 1 alone defers an entry; a missing mark or another number leaves it loaded
        // now.
        const bool onDemand = mark.isInt() && mark.asInt() == 1;
        // Effects are recorded before the onDemand test, so the sheet of a deferred entry can
        // still be found by effect name. If two entries name the same effect, the later one wins.
        for (const std::string& effect : TransformType::StringSplit(text(entry, "effName"), ",")) {
            if (!effect.empty()) LoaderManager::effResDic[effect] = file;
        }
        if (onDemand) continue;
        if (file.find(".ExportJson") != std::string::npos) LoaderManager::getUIWidgetByName(file);
        else LoaderManager::initSpriteFrames(file);
    }
}

namespace {
std::string& failureText() {
    static std::string text;
    return text;
}

// The game cannot go on without its start-up scripts: the run ends, and says why.
void failStart(const std::string& what, const std::string& error) {
    failureText() = what + ": " + error;
    lune::Loop::instance().end();
}
}  // namespace

const std::string& DirectStart::failure() { return failureText(); }

void DirectStart::start() {
    failureText().clear();
    preload();
    LuaManage* host = LuaManage::sharedHD(true);
    if (!host->registerLuaFile("luaScript/controller.lua")) {
        failStart("the start-up script luaScript/controller.lua failed", host->lastError());
        return;
    }
    LanManager::getInstance()->getAllPickData();
    host->callScript("InitializeXmlList", ScriptLanguageTexts{"parsing"});

    Json::Value title(Json::objectValue);
    title["uiType"] = "ui_layer";
    title["uiName"] = "UI_Tamberlune";
    if (!host->callScript("openUI", title)) {
        failStart("the start-up scripts cannot open the title", host->lastError().empty() ? "no function openUI" : host->lastError());
        return;
    }
    host->callScript("setFightGridInfo", -1);

    Manage::parseData();
    for (int i = 0; i < kTableCount; ++i) host->callScript("initExcelDataByName", kTableNames[i]);
    GameInfo* info = GameInfo::current();
    if (Platform::current() && info) {
        // The platform's account first: the game begins with the login's "loginComplete".
        EventData::addEventListener(info, [info](lune::Object*) {
            EventData::removeEventListener(info, "loginComplete");
            Manage::beginGame();
        }, "loginComplete");
        info->login();
        return;
    }
    Manage::beginGame();
}

void DirectStart::restart() {
    if (Manage::getInstance()) Manage::deleteGame();
    lune::Stage::instance().runScene(Manage::scene());
}
