// An item (equipment, material, currency token). Its numbers grow with its level: the indexes of
// proTypeList get start value + level x growth as their base.
#pragma once

#include <string>

#include "Classes/models/ModelBase.h"

class PropModel : public ModelBase {
public:
    static PropModel* create();
    PropModel();
    ~PropModel() override;

    // For each index of proTypeList, in order: base = getStartPro + "level" x getUpPro.
    void updateEQuipePro();

    std::string getEquipID() const { return getStringValueDic("equipeID"); }
    void setEquipID(const std::string& id) { setStringValueDic("equipeID", id); }
    int getBagNum() const { return getIntValueDic("bagType"); }
    void setBagNum(int value) { setIntValueDic("bagType", value, true); }
    int getPartNum() const { return getIntValueDic("partNum"); }
    void setPartNum(int value) { setIntValueDic("partNum", value, true); }
    int getGuidNum() const { return getIntValueDic("guidNum"); }
    void setGuidNum(int value) { setIntValueDic("guidNum", value, true); }
    // The id of the hero wearing the item; empty when nobody does.
    std::string getHaveHufa() const { return getStringValueDic("owner"); }
    void setHaveHufa(const std::string& heroId) { setStringValueDic("owner", heroId); }
};
