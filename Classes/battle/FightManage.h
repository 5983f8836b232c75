// The battle manager: lives for the whole run and holds what outlives one battle layer (how the
// battle was entered, how it is played, its state, speed and totals), the combat rule numbers the
// scripts configure, the combat formulas, and the start of a battle.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

#include "Classes/app/InstanceBasic.h"
#include "Classes/battle/BattleRules.h"
#include "Classes/models/ModelProBase.h"

class LevelData;
class ModelBase;

// Final, so the battle's own calls on the manager stay direct; the enter, operate, state and hit
// result constants are BattleRules'.
class FightManage final : public InstanceBasic, public BattleRules {
public:
    // Made on first use; deleted with the other singletons at teardown.
    static FightManage* getInstance();
    // The instance when there is one, else null.
    static FightManage* current();

    // ---- configuration and state values (keys and values held as encoded value text) ----------
    // A key never set reads as 0.
    int getIntValueDic(const std::string& key) const override;
    // replace true stores value; false adds it to the stored one.
    void setIntValueDic(const std::string& key, int value, bool replace) override;
    // The key followed by the decimal texts of a and b ("min", 1, 5 -> "min15").
    int getTeshuPro(const std::string& key, int a, int b) const;
    void setTeshuPro(const std::string& key, int a, int b, int value);
    // Text values by plain key ("bossid"); the value is held encoded.
    std::string getStringValueDic(const std::string& key) const;
    void setStringValueDic(const std::string& key, const std::string& text);
    void setFightState(int state) { setIntValueDic("fightState", state, true); }
    int getFightState() const override { return getIntValueDic("fightState"); }

    // ---- totals of the battle in progress -------------------------------------------------------
    int getTotalScore() const;
    void setTotalScore(int value, bool replace) override;
    int getTotalHurt() const;
    void setTotalHurt(int value, bool replace) override;
    int getDropMoneyNum() const;
    void setDropMoneyNum(int value, bool replace) override;

    int getOperateType() const override;
    void setOperateType(int type);
    int getEnterType() const override;
    void setEnterType(int type);

    // The level per enter type; plain pointers, the scripts own the levels.
    LevelData* getFightLevelData(int enterType) const;
    void setFightLevelData(int enterType, LevelData* level);

    const std::string& getPkTargetID() const { return pkTargetID_; }
    void setPkTargetID(const std::string& id) { pkTargetID_ = id; }
    int getPkResurt() const;
    void setPkResurt(int result);
    const Json::Value& getPkResurtData() const { return pkResurtData_; }
    // Parses the text as JSON; text that is no JSON leaves null.
    void setPkResurtData(const std::string& jsonText);
    std::string getFriendBossID() const;
    void setFriendBossID(const std::string& id);
    int getFriendBossLevel() const;
    void setFriendBossLevel(int level);
    int getFriendBossHealth() const;
    void setFriendBossHealth(int health);

    // Two lists of texts and a map kept for the scripts' bookkeeping; the native code only clears
    // them (the battle layer empties the second list when it is built).
    std::vector<std::string>& textList() { return textList_; }
    std::vector<std::string>& secondTextList() { return secondTextList_; }
    ModelProBase::TextMap& thirdMap() { return thirdMap_; }

    // ---- combat formulas -----------------------------------------------------------------------
    int getIsShanbi(const ModelBase* attacker, const ModelBase* defender) const;
    int getIsBlock(const ModelBase* attacker, const ModelBase* defender) const;
    int getIsBaoji(const ModelBase* attacker, const ModelBase* defender) const;
    // The first of dodge, block and critical that happens, in that order (later ones draw nothing).
    int getAttackResurt(const ModelBase* attacker, const ModelBase* defender) const override;
    int getEndHurt(int hurt, int result) const override;
    float getAttackLinkRate(int n) const override;
    int getAttackScore(int chainLength, int damage) const override;
    // A new bead's colour from the weights configured for the current grid size.
    int getNowColor() const;
    std::string getFightDrop() const { return std::string(); }

    // ---- starting a battle ---------------------------------------------------------------------
    void enterFight(const Json::Value& answer);
    void initFriendBossFight(int bossLevel, int bossHealth);
    void initPvPFight(const std::string& targetID, int enterType);
    void initFight(LevelData* level);
    // The animations the battle needs are loaded ("enterFightByEndLoad").
    void initFightByLoaded(lune::Object* sender);

    // The "uiNameIndex" of the active tutorial step, or 0 when no step is active. The tutorial
    // installs it; until then no step is ever active.
    using GuideStepIndex = std::function<int()>;
    static void setGuideStepIndex(GuideStepIndex query);
    // Puts the battle layer and its HUD on screen once the animations are loaded. The battle layer
    // installs it; until then a loaded battle shows nothing.
    using BattleBuilder = std::function<void(FightManage*)>;
    static void setBattleBuilder(BattleBuilder build);

    // Scripts may make one of their own with new; the game's is getInstance's. Both sit in the
    // singleton registry until teardown.
    FightManage();
    ~FightManage() override;

private:
    // The level the scripts give for an id ("LevelDataModel_getLevelData"); null when none.
    static LevelData* levelById(const std::string& id);
    // Clamp bounds per job and property, in [0, 1] units.
    float chance(float v, int job, int property) const;

    std::string totalScore_;
    std::string totalHurt_;
    std::string dropMoneyNum_;
    std::vector<std::string> textList_;
    std::vector<std::string> secondTextList_;
    ModelProBase::TextMap valueMap_;
    ModelProBase::TextMap textValueMap_;
    ModelProBase::TextMap thirdMap_;
    std::string operateType_;
    std::string enterType_;
    std::map<int, LevelData*> fightLevelDataMap_;
    std::string pkTargetID_;
    std::string pkResurt_;
    Json::Value pkResurtData_;
    std::string friendBossID_;
    std::string friendBossLevel_;
    std::string friendBossHealth_;

    static FightManage* s_instance;
};
