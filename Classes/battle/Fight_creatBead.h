// The monsters of a battle against the computer, grouped by wave. An instance is one spawn entry
// (one monster of the server's list); the class keeps the table of the running battle, which the
// battle layer reads when a wave begins.
#pragma once

#include <map>
#include <string>

#include <json/value.h>

#include "engine/core/Array.h"
#include "engine/core/Dictionary.h"
#include "engine/core/Object.h"

class Fight_creatBead : public lune::Object {
public:
    static Fight_creatBead* create();
    Fight_creatBead();
    ~Fight_creatBead() override;

    int getEntryIndex() const;  // position in the level's list, from 0
    int getDropBoxNum() const;
    int getDropMoneyNum() const;
    void setDropMoneyNum(int value);
    int getCreatRound() const;
    void setCreatRound(int value);
    std::string getCreatID() const;
    void setCreatID(const std::string& id);
    int getMyWeight() const;
    int getMyNum() const;
    // replace false adds to the current count (saturating).
    void setMyNum(int value, bool replace);

    // The table of the running battle. Each initialisation starts it afresh.
    // Wave number (as encoded value text) -> lune::Array of entries in list order.
    static lune::Dictionary* allCreatDic;
    static lune::Array* nowCreatArr;
    static std::string _maxWave;       // encoded
    static std::string allCreatEnemy;  // encoded, sum of myNum over all entries
    static std::map<std::string, std::string> dropDic;

    // info: the answer's monster list; ifwin: a parallel list of drops per monster, or not a list
    // (then nobody drops anything).
    static void initAllCreatInfo(const Json::Value& info, const Json::Value& ifwin);
    // One wave holding the single monster bossID; a and b are carried for the scripts only.
    static void initFriendBossCreatInfo(const std::string& bossID, int a, int b);
    // The wave's entries, or null when no entry names that wave (a gap in the rounds, an empty
    // list, or before any initialisation): the caller decides what an empty wave means.
    static lune::Array* getNowCreatIdArr(int wave);
    static int getMaxWave();
    static void setMaxWave(int value);
    static int getAllCreatEnemy();
    static void setAllCreatEnemy(int value, bool replace);
    // Called by the battle layer each round; nothing changes per round.
    static void updataCreatArr(int round);
    // Empties and releases the table at the end of the battle.
    static void deleteGame();

protected:
    // Encoded value text, in the entry's field order (the reserved ones are kept for the layout).
    std::string entryIndex;
    std::string reserved1;
    std::string dropBoxNum;
    std::string reserved2;
    std::string dropMoneyNum;
    std::string creatRound;
    std::string reserved3;
    std::string creatID;
    std::string myWeight;
    std::string myNum;

private:
    static void resetTable();
    static void addToWave(Fight_creatBead* entry);
};
