// The content tables the server answers from (data/tables): levels with their waves and drops, the
// items with their kinds and prices, and the combining recipes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

namespace lune_server {

struct WaveMonster {
    std::string id;
    int num = 1;
    int64_t money = 0;
    std::vector<std::string> drops;
};

struct LevelDef {
    std::string id;
    int64_t energy = 0;
    int64_t money = 0;
    int64_t exp = 0;
    int64_t twoStar = 0;
    int64_t threeStar = 0;
    std::vector<std::vector<WaveMonster>> waves;
};

struct ItemDef {
    std::string id;
    int kind = 0;  // 1 a consumable (the "daoju" bag), any other the "item" bag
    int64_t price = 0;
};

struct RecipeDef {
    std::string id;
    std::string result;
    std::vector<std::pair<std::string, int64_t>> needs;
};

class GameData {
public:
    // Reads LevelDataModel.json, PropDataModel.json and HeChnegDataModel.json; false with a reason.
    bool load(const std::string& tablesDir, std::string& error);

    const LevelDef* level(const std::string& id) const;
    const ItemDef* item(const std::string& id) const;
    const RecipeDef* recipe(const std::string& id) const;

    // The battle's entry answer: {"id", "info": [{"creatID", "round", "num"}], "ifwin": [[{"id", "howmuch"}]]},
    // one "info" and one "ifwin" entry per monster, waves counted from 1.
    static Json::Value entryAnswer(const LevelDef& level);
    // Money a won battle pays: the level's own and every monster's.
    static int64_t winMoney(const LevelDef& level);
    // Stars of a won battle from its score (1 to 3).
    static int starsForScore(const LevelDef& level, int64_t score);

    // The bag a new player starts with.
    std::map<std::string, std::vector<struct BagStack>> starterBags() const;

private:
    std::map<std::string, LevelDef> levels_;
    std::map<std::string, ItemDef> items_;
    std::map<std::string, RecipeDef> recipes_;
};

}  // namespace lune_server
