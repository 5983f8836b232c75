// What happened in the battle in progress, for people and for tests: every hit, heal, skill, buff,
// death and drop as one JSON object per line (keys sorted, no spaces, so the same battle gives the
// same bytes), and the totals a summary needs. The battle layer opens it when a battle is built and
// finishes it when the battle is over; the combatants record into it. Without an open record the
// calls do nothing.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "Classes/battle/RecordEntry.h"

// Events (Event), add and nameFor are RecordEntry's, the part the combatants see.
class FightRecord : public RecordEntry {
public:
    // The record of the battle in progress, or null.
    static FightRecord* current();
    // Starts a record; with a path the events are also written there (false when it cannot be
    // opened: the record still counts, nothing is written).
    static bool begin(const std::string& path);
    // Closes the file and drops the record.
    static void finish();
    // The record file of this process that could not be opened, written or closed (empty: none),
    // so a run whose log is incomplete does not report success.
    static const std::string& failedPath();
    static void clearFailedPath();
    // Where the next battle's record is written ("" for nowhere); the runner sets it before the
    // battle starts, the battle layer begins the record with it.
    static void setNextPath(const std::string& path);
    static const std::string& nextPath();

    // Sees every event added to any record, with its round and wave, whether or not a file is
    // written (the battle lab tallies battles this way); an empty function stops it.
    using Observer = std::function<void(const Event& e, int round, int wave)>;
    static void setObserver(Observer observer);
    static void setRound(int round);
    static void setWave(int wave);

    int round() const { return round_; }
    int wave() const { return wave_; }
    // Damage dealt to the other side's monsters or heroes and taken by the player's side, by the
    // camps the events carry: the losses of hits and of reflections (a reflection's target is the
    // attacker whose side loses the health).
    long long damageDealt() const { return dealt_; }
    long long damageTaken() const { return taken_; }
    int events() const { return events_; }
    // Game seconds since the last event that moves the battle on (a hit, a death, a round, a wave).
    double idleSeconds(double now) const { return now - lastProgress_; }
    void markProgress(double now) { lastProgress_ = now; }

private:
    friend class RecordEntry;
    FightRecord() = default;
    ~FightRecord();
    void write(const Event& e);

    std::FILE* file_ = nullptr;
    std::string path_;
    bool writeFailed_ = false;
    int round_ = 1;
    int wave_ = 1;
    long long dealt_ = 0;
    long long taken_ = 0;
    int events_ = 0;
    double lastProgress_ = 0;
};
