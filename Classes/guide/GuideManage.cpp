#include "Classes/guide/GuideManage.h"

#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/guide/GuideData.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/script/LuaManage.h"

GuideManage* GuideManage::s_instance = nullptr;

namespace {

GuideData* stepFrom(const char* function) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return nullptr;
    return dynamic_cast<GuideData*>(host->callScriptFor<lune::Object*>(function).value_or(nullptr));
}

}  // namespace

GuideManage* GuideManage::getInstance() {
    if (!s_instance) s_instance = new GuideManage();
    return s_instance;
}

GuideManage::~GuideManage() {
    if (s_instance == this) s_instance = nullptr;
}

GuideData* GuideManage::getNowGuideData() { return stepFrom("GuideDataModel_getNowGuideData"); }

GuideData* GuideManage::getNormalGuideData() { return stepFrom("GuideDataModel_getNormalGuideData"); }

std::string GuideManage::getNowFightID() {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return std::string();
    return host->callScriptFor<std::string>("GuideDataModel_getNowFightID").value_or(std::string());
}

int GuideManage::getNowFightIDIndex(const std::string& id) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return 0;
    return host->callScriptFor<int>("GuideDataModel_getNowFightIDIndex", id).value_or(0);
}

int GuideManage::getNowFightColor() {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return 0;
    return host->callScriptFor<int>("GuideDataModel_getNowFightColor").value_or(0);
}

void GuideManage::installInGame() {
    FightManage::setGuideStepIndex([] {
        GuideData* step = GuideManage::getInstance()->getNowGuideData();
        return step ? step->getIntValueDic("uiNameIndex") : 0;
    });
    FightPlayerData::setGuideFightQuery([](FightPlayerData::GuideFight& out) {
        GuideManage* guide = GuideManage::getInstance();
        if (!guide->getNowGuideData()) return false;
        out.colour = guide->getNowFightColor();
        out.id = guide->getNowFightID();
        out.idIndex = guide->getNowFightIDIndex(out.id);
        return true;
    });
    LoaderManager::RoleSources sources = LoaderManager::roleSources();
    sources.nowGuideData = []() -> ModelProBase* { return GuideManage::getInstance()->getNowGuideData(); };
    LoaderManager::setRoleSources(sources);
}
