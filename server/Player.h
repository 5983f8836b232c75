// A player's lasting record as the server keeps it: one document per player (money, experience,
// stamina, stars per level, the three bags), stored as JSON text beside the player's id and name.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

namespace lune_server {

struct BagStack {
    int grid = 0;
    std::string id;
    int64_t howmuch = 0;
};

struct Player {
    int64_t id = 0;
    std::string name;
    std::string device;
    int64_t money = 0;
    int64_t exp = 0;
    // Stamina: the value at `...At` (unix seconds); it grows by one every regrowth interval up to the
    // cap, computed when read, so nothing has to tick.
    int64_t energy = 0;
    int64_t energyAt = 0;
    int64_t tili = 0;
    int64_t tiliAt = 0;
    std::map<std::string, int> levels;               // level id to stars (1 to 3)
    std::string fighting;                            // the level entered and not yet reported
    std::map<std::string, std::vector<BagStack>> bags;  // "daoju", "item", "hufa"
    std::map<std::string, int64_t> bossDamage;       // friend's user id to damage dealt to its boss

    int level() const;  // from the experience
    std::string docText() const;
    // False when the text is not a player document.
    bool readDoc(const std::string& text);
};

// Stamina rules: both kinds start full, cost what a level's "energy" says, and grow back one point
// every interval.
struct StaminaRule {
    int64_t cap = 120;
    int64_t interval = 360;  // seconds per point (ten an hour)
};

// The current value of a stamina kind at `now`, and the moved base time that keeps the part of an
// interval already grown.
int64_t staminaNow(int64_t stored, int64_t at, int64_t now, const StaminaRule& rule, int64_t* newAt = nullptr);

// The player record the client reads: {"user_id","name","money","exp","level","energy","tili","levels"}.
Json::Value playerRecord(const Player& p, int64_t now, const StaminaRule& rule);
// One bag as the client reads it: [{"grid_num","id","howmuch"}].
Json::Value bagRecord(const std::vector<BagStack>& bag);
Json::Value bagsRecord(const Player& p);

}  // namespace lune_server
