// The entry point of the battle's record for the combatants: what one event says, the call that
// adds it to the record of the battle in progress, and the names beads go by in it. The record
// itself (FightRecord) keeps the file, the rounds and the totals.
#pragma once

#include <string>

class RecordEntry {
public:
    struct Event {
        std::string kind;    // "hit", "heal", "reflect", "absorb", "steal", "skill", "buff", "death", "drop",
                             // "round", "wave", "turn", "end", "error"
        std::string actor;   // who acts ("" for none)
        std::string target;  // who is acted on ("" for none)
        int hit = -1;        // hit kind 0..3, -1 when not a hit
        int damage = 0;      // health change (negative: a loss)
        std::string skill;   // skill id
        std::string buff;    // buff id
        int drop = 0;        // boxes dropped
        int money = 0;       // coins dropped
        std::string text;    // anything else (the end's result, an error's message)
        int actorCamp = 0;   // the actor's and the target's camps (0: none); kept out of the lines
        int targetCamp = 0;
    };

    // Adds the event under the current round and wave; without an open record it does nothing.
    static void add(const Event& e);
    // The short name a bead goes by in the record: camp, kind and a number in the order of creation.
    static std::string nameFor(int camp, int beadType, const std::string& id, int serial);

protected:
    ~RecordEntry() = default;
};
