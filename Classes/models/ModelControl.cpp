#include "Classes/models/ModelControl.h"

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"

RoleModel* ModelControl::creatRoleModelByID(const std::string& id) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return nullptr;
    const std::optional<lune::Object*> made = host->callScriptFor<lune::Object*>("HeroDataModel_creatRoleModelByID", id);
    if (!made) return nullptr;
    auto* role = dynamic_cast<RoleModel*>(*made);
    if (!role) lune::log("HeroDataModel_creatRoleModelByID: no role for id %s", id.c_str());
    return role;
}

void ModelControl::setRoleDataByJson(RoleModel* role, const Json::Value& value, int n) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host || !role) return;
    host->callScript("HeroDataModel_setRoleDataByJson", role, JsonUtil::JsonToJsonStr(value), n);
}

void ModelControl::initPropByID(ModelBase* item, const std::string& id) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host || !item) return;
    const std::optional<lune::Object*> found = host->callScriptFor<lune::Object*>("PropDataModel_getSourcePropModelByID", id);
    if (!found) return;
    const auto* source = dynamic_cast<ModelProBase*>(*found);
    if (!source || source == item) return;
    item->intValueMap() = source->intValueMap();
    item->stringValueMap() = source->stringValueMap();
    item->stringInfoMap() = source->stringInfoMap();
}

void ModelControl::clearProByPart(ModelBase* role, const std::string& part) {
    if (!role) return;
    const std::string zero = EncryptUtil::getEncryptStr(0);
    // The keys stay and just their values change. The match is by substring, so part "arm" also
    // hits a key such as "charm_1", and an empty part hits every key.
    for (auto& [key, value] : role->addProValueMap()) {
        if (key.find(part) != std::string::npos) value = zero;
    }
    for (auto& [key, value] : role->addProPercentMap()) {
        if (key.find(part) != std::string::npos) value = zero;
    }
}

std::string ModelControl::getZhiyeIconByType(int job) {
    switch (job) {
        case 1: return "cut.png";
        case 2: return "stab.png";
        case 3: return "strike.png";
        case 4: return "bow.png";
        case 5: return "magic.png";
        default: return "";
    }
}

// The number is not range-checked: 3 gives "area_3.png" and -1 gives "area_-1.png".
std::string ModelControl::getAreaIconByType(int area) { return "area_" + std::to_string(area) + ".png"; }

std::string ModelControl::getColorIconByColor(int colour) {
    switch (colour) {
        case 0:
        case 5: return "pre_xue.png";
        case 1: return "pre_hong.png";
        case 2: return "pre_lan.png";
        case 3: return "pre_lv.png";
        case 4: return "pre_huang.png";
        default: return "";
    }
}
