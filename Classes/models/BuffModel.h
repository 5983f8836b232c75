// A buff: a temporary change of numeric properties and round states, given by a skill. It sits on
// one role (BuffControl) or is global: written into the three process-wide tables of changes that
// apply to whole groups of beads (by bead type, colour, job, area and camp).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Classes/models/ModelProBase.h"
#include "Classes/models/ProAddValues.h"

class LuaArray;

class BuffModel : public ModelProBase {
public:
    static BuffModel* create();
    BuffModel();
    ~BuffModel() override;

    // Round value that stands for "never runs out" in a round state.
    static constexpr int kEndless = 99999;

    // --- one buff ---
    void setMyOwner(lune::Object* owner) { owner_ = owner; }
    lune::Object* getMyOwner() const { return owner_; }
    using TargetMap = std::map<int, std::string>;
    const TargetMap& targetMap() const { return targetMap_; }
    void setTargetMap(TargetMap map) { targetMap_ = std::move(map); }
    // Remaining rounds; 0 or less when made: the buff never runs out.
    int getCurrentCD() const;
    void setCurrentCD(int value);
    // Runs so far, counted down from 0.
    int getRunRound() const;
    void setRunRound(int value);
    // With s > 0 the buff acts only on runs whose run count is a multiple of s.
    int getSpaceRound() const;
    void setSpaceRound(int value);
    bool getTick() const { return tick_; }
    void setTick(bool on) { tick_ = on; }
    bool getApplied() const { return applied_; }
    void setApplied(bool on) { applied_ = on; }
    // The properties touched, ascending.
    void markPro(int pro);
    bool touches(int pro) const;
    std::vector<int> touchedPros() const;
    int getAddValue(int pro) const { return adds_.value(pro); }
    void setAddValue(int pro, int value) { adds_.setValue(pro, value); }
    float getAddValuePercent(int pro) const { return adds_.percent(pro); }
    void setAddValuePercent(int pro, float value) { adds_.setPercent(pro, value); }
    int getRandomValue() const;
    void setRandomValue(int value);
    std::string getEnmeyTeyou() const;
    void setEnmeyTeyou(const std::string& text);
    // The id of the skill that gave the buff (how the battle's record names a buff's tick).
    const std::string& getSkillID() const { return skillID_; }
    void setSkillID(const std::string& id) { skillID_ = id; }
    // The lasting effect on the owner bead (retained); none removes the one shown.
    lune::Object* getLastingEffect() const { return lastingEffect_; }
    void setLastingEffect(lune::Object* effect);
    // Conditions, as a skill's.
    std::vector<int> conditionItems, conditionDirections, conditionValueTypes, conditionValues;
    bool hasConditions() const { return !conditionItems.empty(); }
    // The conditions against the buff's chance (Fight_skill::checkSatisfactory).
    bool checkBuffRun() const;
    // One run: remaining rounds and run count down by one; the tick flag for the next run.
    void countDownOneRun();
    // What taking the buff off gives back to round state counters: the rounds it added, less those
    // already counted down (a buff that never runs out added kEndless).
    int roundsToTakeBack() const;

    // Live buffs (debug).
    static int liveBuffNum();

    // --- global buffs ---
    // Writes the buff into the tables for every record of its targets, shows "beishifang_texiao"
    // on the beads it reaches, and keeps it in the global list.
    static void addGlobalBuff(lune::Object* buff);
    static void deleteGlobalBuff(lune::Object* buff);
    // Every global buff one round on, from the last ("all globalBuffArr nums is  %d").
    static void runGlobalBuff();
    static void runGlobalBuff(lune::Object* payload);
    static void runOneGlobalBuff(lune::Object* buff);
    // Deletes every global buff (from the last) and empties the tables: the end of a battle.
    static void cleanAllGlobalBuff();
    static void setBuff(lune::Object* buff);
    static void removeBuff(lune::Object* buff);
    // The active global buffs (made on first use).
    static LuaArray* globalBuffArr();

    // Table keys are "t_c_j_a_camp_p". A 0 in the colour, job or area place means every one of them;
    // bead type 0 is a side's own player model.
    static std::string globalKey(int t, int c, int j, int a, int camp, int p);

    // Percent table (100 means no change). Combined: 100 plus, over the entries for the type in
    // general, its job, its colour and its area, each entry minus 100. Only: the job entry minus 100.
    static float getGlobalProNum(int t, int c, int j, int a, int camp, int p);
    static float getGlobalProNumOnly(int t, int c, int j, int a, int camp, int p);
    static void setGlobalProNum(int t, int c, int j, int a, int camp, int p, float value, bool replace);

    // Value table (flat amounts; missing reads 0): the sum of the same four entries, or the job entry.
    static int getGlobalProNumValue(int t, int c, int j, int a, int camp, int p);
    static int getGlobalProNumValueOnly(int t, int c, int j, int a, int camp, int p);
    static void setGlobalProNumValue(int t, int c, int j, int a, int camp, int p, int value, bool replace);

    // Round table (round counts of round states; missing reads 0), read like the value table.
    static int getGlobalBuffHuiheNumValue(int t, int c, int j, int a, int camp, int p);
    static int getGlobalBuffHuiheNumValueOnly(int t, int c, int j, int a, int camp, int p);
    static void setGlobalBuffHuiheNumValue(int t, int c, int j, int a, int camp, int p, int value, bool replace);

    // Empties all three tables (a fresh run; tests).
    static void resetGlobalTables();

    static const TextMap& globalPercentTable();
    static const TextMap& globalValueTable();
    static const TextMap& globalRoundTable();

private:
    lune::Object* owner_ = nullptr;
    TargetMap targetMap_;
    std::string unused_;
    std::string currentCD_;
    bool tick_ = true;
    std::string runRound_;
    std::string spaceRound_;
    std::map<int, std::string> proMarks_;
    ProAddValues adds_;
    std::string randomValue_;
    std::string enmeyTeyou_;
    std::string skillID_;
    lune::Object* lastingEffect_ = nullptr;
    bool applied_ = false;
};
