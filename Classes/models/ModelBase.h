// The model of everything with fighting numbers (roles, beads, the player, items). Adds to the keyed
// store the well-known keys and the "pro" numbers: properties by integer index whose effective value
// combines a base, named parts, percentages, direct bonuses and the global tables of BuffModel.
//
// None of the operations here is virtual. PlayerModel declares virtual operations with some of the
// same names (setHealth, setDefenseValue, getHealth, getMaxHealth, getAttack, getDefense, getRecover,
// getDefenseRecover, getDefenseValue, getMaxDefenseValue); they hide these and act only when called
// on a PlayerModel. ModelBase's own code always uses its own versions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Classes/models/ModelProBase.h"

class ModelBase : public ModelProBase {
public:
    // Pro indexes with a fixed meaning.
    enum ProIndex {
        kProAttack = 1,
        kProDefense = 2,
        kProMaxHealth = 3,
        kProRecover = 4,
        kProHitRate = 5,
        kProUnhitRate = 6,
        kProBlock = 7,
        kProUnblock = 8,
        kProCritical = 9,
        kProUncritical = 10,
        kProMaxDefenseValue = 12,
        kProDefenseRecover = 13,
        kProReflectScale = 30,
        kProLifestealScale = 31,
    };

    static ModelBase* create();
    ModelBase();
    ~ModelBase() override;

    // In every setter with a flag, true stores the value and false adds it to the current one.

    // Effective value: base scaled by the parts' percents, plus the parts' values, scaled by
    // getProNum, plus getProNumValue. Adding (flag false) starts from this effective value.
    void setBaseProNumValue(int index, int value, bool replace);
    int getBaseProNumValue(int index) const;
    // Direct bonus plus the global value table entries for this model.
    void setProNumValue(int index, int value, bool replace);
    int getProNumValue(int index) const;
    // Percent (100 when not set) plus the global percent table changes for this model.
    void setProNum(int index, float value, bool replace);
    float getProNum(int index) const;
    // Per named part; the part names counted are those of proPartList.
    void setAddProNumValue(std::string_view part, int index, int value, bool replace);
    int getAddProNumValue(std::string_view part, int index) const;
    // Adding to a stored percent first truncates it to a whole number.
    void setAddProNum(std::string_view part, int index, float value, bool replace);
    float getAddProNum(std::string_view part, int index) const;

    // Shared by all models; grows only, keeps duplicates (a part added twice counts twice).
    static void addProPart(const std::string& part);
    static const std::vector<std::string>& proPartList();

    // Round-state counters kept by the buffs.
    void setBuffHuiheNumValue(int index, int value, bool replace);
    int getBuffHuiheNumValue(int index) const;

    // Adding never goes below 0; either way the result is lowered to the maximum.
    int getHealth() const;
    void setHealth(int value, bool replace);
    int getDefenseValue() const;
    void setDefenseValue(int value, bool replace);

    int getAttack() const { return getBaseProNumValue(kProAttack); }
    void setAttack(int value, bool replace) { setBaseProNumValue(kProAttack, value, replace); }
    int getDefense() const { return getBaseProNumValue(kProDefense); }
    void setDefense(int value, bool replace) { setBaseProNumValue(kProDefense, value, replace); }
    int getMaxHealth() const { return getBaseProNumValue(kProMaxHealth); }
    // Also lowers the health to the new maximum.
    void setMaxHealth(int value, bool replace);
    int getRecover() const { return getBaseProNumValue(kProRecover); }
    void setRecover(int value, bool replace) { setBaseProNumValue(kProRecover, value, replace); }
    int getMaxDefenseValue() const { return getBaseProNumValue(kProMaxDefenseValue); }
    void setMaxDefenseValue(int value, bool replace) { setBaseProNumValue(kProMaxDefenseValue, value, replace); }
    int getDefenseRecover() const { return getBaseProNumValue(kProDefenseRecover); }
    void setDefenseRecover(int value, bool replace) { setBaseProNumValue(kProDefenseRecover, value, replace); }

    // "showName", followed by " +" and "jieLv" for model types 0 and 3 with a grade above 0.
    std::string getShowNameWithJie() const;

    // Well-known keys.
    std::string getMyID() const { return getStringValueDic("myID"); }
    void setMyID(const std::string& id) { setStringValueDic("myID", id); }
    int getMyNums() const { return getIntValueDic("myNums"); }
    void setMyNums(int value) { setIntValueDic("myNums", value, true); }
    int getZhiye() const { return getIntValueDic("zhiye"); }
    void setZhiye(int value) { setIntValueDic("zhiye", value, true); }
    int getBeadType() const { return getIntValueDic("beadType"); }
    void setBeadType(int value) { setIntValueDic("beadType", value, true); }
    int getBeadColor() const { return getIntValueDic("proColor"); }
    void setBeadColor(int value) { setIntValueDic("proColor", value, true); }
    int getShuxing() const { return getBeadColor(); }
    void setShuxing(int value) { setBeadColor(value); }
    std::string getRoleName() const { return getStringValueDic("roleName"); }
    void setRoleName(const std::string& name) { setStringValueDic("roleName", name); }
    std::string getMyKemuId() const { return getStringValueDic("kemuID"); }
    void setMyKemuId(const std::string& id) { setStringValueDic("kemuID", id); }
    int getMyAreaID() const { return getIntValueDic("areaID"); }
    void setMyAreaID(int value) { setIntValueDic("areaID", value, true); }
    int getType() const { return getIntValueDic("modelType"); }
    void setType(int value) { setIntValueDic("modelType", value, true); }
    std::string getShowName() const { return getStringInfoDic("showName"); }
    void setShowName(const std::string& name) { setStringInfoDic("showName", name); }
    int getMyLevel() const { return getIntValueDic("level"); }
    void setMyLevel(int value) { setIntValueDic("level", value, true); }
    int getMyNowExp() const { return getIntValueDic("nowExp"); }
    void setMyNowExp(int value, bool replace) { setIntValueDic("nowExp", value, replace); }
    int getMyNextExp() const { return getIntValueDic("nextExp"); }
    void setMyNextExp(int value, bool replace) { setIntValueDic("nextExp", value, replace); }
    int getMyExp() const { return getIntValueDic("eatExp"); }
    void setMyExp(int value, bool replace) { setIntValueDic("eatExp", value, replace); }
    int getEatMoney() const { return getIntValueDic("needMoney"); }
    void setEatMoney(int value, bool replace) { setIntValueDic("needMoney", value, replace); }
    int getFighting() const { return getIntValueDic("fightValue"); }
    void setFighting(int value, bool replace) { setIntValueDic("fightValue", value, replace); }

    // Keys the scripts read and write.
    std::string getViewName() const { return getStringValueDic("iconName"); }
    void setViewName(const std::string& name) { setStringValueDic("iconName", name); }
    std::string getBigViewName() const { return getStringValueDic("imgName"); }
    void setBigViewName(const std::string& name) { setStringValueDic("imgName", name); }
    std::string getZhuangshengId() const { return getStringValueDic("zhuanshengID"); }
    void setZhuangshengId(const std::string& id) { setStringValueDic("zhuanshengID", id); }
    std::string getMyInfo() const { return getStringInfoDic("info"); }
    void setMyInfo(const std::string& info) { setStringInfoDic("info", info); }
    int getSalePrice() const { return getIntValueDic("price"); }
    void setSalePrice(int value) { setIntValueDic("price", value, true); }
    int getMaxLevel() const { return getIntValueDic("maxLevel"); }
    void setMaxLevel(int value) { setIntValueDic("maxLevel", value, true); }
    int getQuality() const { return getIntValueDic("starLv"); }
    void setQuality(int value) { setIntValueDic("starLv", value, true); }

    // The pro indexes an item's level raises, in the order added.
    void setProType(int index);
    // The i-th index of that list; outside the list logs an assertion line and gives 0.
    int getProType(int i) const;
    int getHaveProCont() const { return static_cast<int>(proTypeList_.size()); }

    // Item values at level 0, growth per level, and values per advancement grade, by index.
    int getStartPro(int index) const;
    void setStartPro(int index, int value);
    int getUpPro(int index) const;
    void setUpPro(int index, int value);
    int getUpJieProMap(int index) const;
    void setUpJieProMap(int index, int value);

    // The raw fields (encoded as stored), for code that copies or sweeps a model's numbers.
    const std::string& healthText() const { return healthText_; }
    const std::string& defenseValueText() const { return defenseValueText_; }
    TextMap& baseProMap() { return baseProMap_; }
    const TextMap& baseProMap() const { return baseProMap_; }
    TextMap& addProValueMap() { return addProValueMap_; }
    const TextMap& addProValueMap() const { return addProValueMap_; }
    TextMap& addProPercentMap() { return addProPercentMap_; }
    const TextMap& addProPercentMap() const { return addProPercentMap_; }
    TextMap& proValueMap() { return proValueMap_; }
    const TextMap& proValueMap() const { return proValueMap_; }
    TextMap& proPercentMap() { return proPercentMap_; }
    const TextMap& proPercentMap() const { return proPercentMap_; }
    TextMap& buffHuiheMap() { return buffHuiheMap_; }
    const TextMap& buffHuiheMap() const { return buffHuiheMap_; }
    const std::vector<std::string>& proTypeList() const { return proTypeList_; }
    const TextMap& startProMap() const { return startProMap_; }
    const TextMap& upProMap() const { return upProMap_; }
    const TextMap& upJieProMap() const { return upJieProMap_; }

private:
    // The keys that select this model's global table entries, read once per computation.
    struct GlobalSelector {
        int type, colour, job, area, camp;
        int extraJobs[3];
    };
    GlobalSelector globalSelector() const;
    GlobalSelector globalSelectorIfNeeded() const;
    int proNumValueFor(const GlobalSelector& s, int index, std::string_view encodedIndex) const;
    float proNumFor(const GlobalSelector& s, int index, std::string_view encodedIndex) const;
    int baseProNumValueFor(const GlobalSelector& s, int index) const;

    int mapInt(const TextMap& map, int index) const;
    void setMapInt(TextMap& map, int index, int value, bool replace);

    std::string healthText_;
    std::string defenseValueText_;
    TextMap baseProMap_;
    TextMap addProValueMap_;
    TextMap addProPercentMap_;
    TextMap proValueMap_;
    TextMap proPercentMap_;
    TextMap buffHuiheMap_;
    std::vector<std::string> proTypeList_;
    TextMap startProMap_;
    TextMap upProMap_;
    TextMap upJieProMap_;
};
