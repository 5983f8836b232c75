#include "Classes/battle/FightRecord.h"

#include <json/value.h>
#include <json/writer.h>

#include "engine/loop/Loop.h"

namespace {

FightRecord* s_record = nullptr;

FightRecord::Observer& observer() {
    static FightRecord::Observer o;
    return o;
}

std::string& nextPathText() {
    static std::string path;
    return path;
}

// The record file of this run that could not be written (opened, written or closed), if any.
std::string& failedPathText() {
    static std::string path;
    return path;
}

// Skills, buffs and drops are not listed, so a battle that produces nothing else still counts as
// idle.
bool movesOn(const std::string& kind) {
    return kind == "hit" || kind == "death" || kind == "round" || kind == "wave" || kind == "end" || kind == "heal";
}

}  // namespace

FightRecord* FightRecord::current() { return s_record; }

bool FightRecord::begin(const std::string& path) {
    finish();
    s_record = new FightRecord();
    s_record->lastProgress_ = lune::Loop::instance().elapsed();
    if (path.empty()) return true;
    s_record->file_ = std::fopen(path.c_str(), "wb");
    s_record->path_ = path;
    if (!s_record->file_) failedPathText() = path;
    return s_record->file_ != nullptr;
}

const std::string& FightRecord::failedPath() { return failedPathText(); }
void FightRecord::clearFailedPath() { failedPathText().clear(); }

void FightRecord::finish() {
    delete s_record;
    s_record = nullptr;
}

FightRecord::~FightRecord() {
    if (file_ && (std::fclose(file_) != 0 || writeFailed_)) failedPathText() = path_;
}

void FightRecord::setObserver(Observer o) { observer() = std::move(o); }

void FightRecord::setNextPath(const std::string& path) { nextPathText() = path; }
const std::string& FightRecord::nextPath() { return nextPathText(); }

void FightRecord::setRound(int round) {
    if (!s_record) return;
    s_record->round_ = round;
    s_record->markProgress(lune::Loop::instance().elapsed());
}

void FightRecord::setWave(int wave) {
    if (!s_record) return;
    s_record->wave_ = wave;
    s_record->markProgress(lune::Loop::instance().elapsed());
}

std::string RecordEntry::nameFor(int camp, int beadType, const std::string& id, int serial) {
    const char* kind = beadType == 4 ? "monster" : beadType == 3 ? "heal" : "hero";
    return std::to_string(camp) + ":" + kind + ":" + id + "#" + std::to_string(serial);
}

void RecordEntry::add(const Event& e) {
    if (!s_record) return;
    FightRecord& r = *s_record;
    ++r.events_;
    // Every loss of a side's health counts: a hit's, and a reflection's on the attacker's side.
    if ((e.kind == "hit" || e.kind == "reflect") && e.damage < 0) {
        // A loss on camp 2 (or on a monster) is dealt by the player; one on camp 1 is taken.
        if (e.targetCamp == 1) r.taken_ -= e.damage;
        else r.dealt_ -= e.damage;
    }
    if (movesOn(e.kind)) r.markProgress(lune::Loop::instance().elapsed());
    if (r.file_) r.write(e);
    if (observer()) observer()(e, r.round_, r.wave_);
}

void FightRecord::write(const Event& e) {
    Json::Value line(Json::objectValue);
    line["round"] = round_;
    line["wave"] = wave_;
    line["event"] = e.kind;
    if (!e.actor.empty()) line["actor"] = e.actor;
    if (!e.target.empty()) line["target"] = e.target;
    if (e.hit >= 0) line["hit"] = e.hit;
    if (e.kind == "hit" || e.kind == "heal" || e.kind == "reflect" || e.kind == "absorb" || e.kind == "steal" || e.damage != 0)
        line["damage"] = e.damage;
    if (!e.skill.empty()) line["skill"] = e.skill;
    if (!e.buff.empty()) line["buff"] = e.buff;
    if (e.drop != 0) line["drop"] = e.drop;
    if (e.money != 0) line["money"] = e.money;
    if (!e.text.empty()) line["text"] = e.text;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    const std::string text = Json::writeString(builder, line) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) writeFailed_ = true;
}
