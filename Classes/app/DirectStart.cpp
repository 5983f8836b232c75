#include "Classes/app/DirectStart.h"

#include <json/value.h>

#include "Classes/app/Manage.h"
#include "Classes/loader/LanManager.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/scene/Stage.h"

const char* const DirectStart::kTableNames[] = {"GuideDataModel", "SkillDataModel", "MonsterModel",
                                                "HeChnegDataModel", "LevelDataModel", "FightConfigModel",
                                                "HeroDataModel", "PropDataModel"};
const int DirectStart::kTableCount = sizeof(kTableNames) / sizeof(kTableNames[0]);

void DirectStart::install() { Manage::setLoaderEntry(&DirectStart::start); }

void DirectStart::start() {
    LuaManage* host = LuaManage::sharedHD(true);
    host->registerLuaFile("luaScript/controller.lua");
    LanManager::getInstance()->getAllPickData();
    host->cppCallLuaFun("InitializeXmlList", "%x", "parsing");

    Json::Value title(Json::objectValue);
    title["uiType"] = "ui_layer";
    title["uiName"] = "UI_Tamberlune";
    host->cppCallLuaFun("openUI", "%j", JsonUtil::JsonToJsonStr(title).c_str());
    host->cppCallLuaFun("setFightGridInfo", "%d", -1);

    Manage::parseData();
    for (int i = 0; i < kTableCount; ++i) host->cppCallLuaFun("initExcelDataByName", "%s", kTableNames[i]);
    Manage::beginGame();
}

void DirectStart::restart() {
    if (Manage::getInstance()) Manage::deleteGame();
    lune::Stage::instance().runScene(Manage::scene());
}
