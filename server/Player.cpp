#include "server/Player.h"

#include <algorithm>

#include <json/reader.h>
#include <json/writer.h>

namespace lune_server {

namespace {
const char* const kBagNames[] = {"daoju", "item", "hufa"};

int64_t asInt64(const Json::Value& v) { return v.isIntegral() ? v.asInt64() : 0; }
}  // namespace

int Player::level() const {
    // 100 experience a level, from level 1.
    return static_cast<int>(1 + std::max<int64_t>(0, exp) / 100);
}

std::string Player::docText() const {
    Json::Value doc(Json::objectValue);
    doc["money"] = Json::Int64(money);
    doc["exp"] = Json::Int64(exp);
    doc["energy"] = Json::Int64(energy);
    doc["energy_at"] = Json::Int64(energyAt);
    doc["tili"] = Json::Int64(tili);
    doc["tili_at"] = Json::Int64(tiliAt);
    doc["fighting"] = fighting;
    Json::Value lv(Json::objectValue);
    for (const auto& [id, stars] : levels) lv[id] = stars;
    doc["levels"] = lv;
    Json::Value bagsDoc(Json::objectValue);
    for (const auto& [name, bag] : bags) bagsDoc[name] = bagRecord(bag);
    doc["bags"] = bagsDoc;
    Json::Value boss(Json::objectValue);
    for (const auto& [id, dmg] : bossDamage) boss[id] = Json::Int64(dmg);
    doc["boss"] = boss;
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, doc);
}

bool Player::readDoc(const std::string& text) {
    Json::CharReaderBuilder b;
    Json::Value doc;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &doc, &errors) || !doc.isObject()) return false;
    money = asInt64(doc["money"]);
    exp = asInt64(doc["exp"]);
    energy = asInt64(doc["energy"]);
    energyAt = asInt64(doc["energy_at"]);
    tili = asInt64(doc["tili"]);
    tiliAt = asInt64(doc["tili_at"]);
    fighting = doc["fighting"].isString() ? doc["fighting"].asString() : std::string();
    levels.clear();
    const Json::Value& lv = doc["levels"];
    if (lv.isObject()) {
        for (const auto& id : lv.getMemberNames()) levels[id] = static_cast<int>(asInt64(lv[id]));
    }
    bags.clear();
    const Json::Value& bagsDoc = doc["bags"];
    for (const char* name : kBagNames) {
        std::vector<BagStack>& bag = bags[name];
        const Json::Value& list = bagsDoc.isObject() ? bagsDoc[name] : Json::Value();
        if (!list.isArray()) continue;
        for (const Json::Value& s : list) {
            if (!s.isObject()) continue;
            bag.push_back({static_cast<int>(asInt64(s["grid_num"])), s["id"].asString(), asInt64(s["howmuch"])});
        }
    }
    bossDamage.clear();
    const Json::Value& boss = doc["boss"];
    if (boss.isObject()) {
        for (const auto& id : boss.getMemberNames()) bossDamage[id] = asInt64(boss[id]);
    }
    return true;
}

int64_t staminaNow(int64_t stored, int64_t at, int64_t now, const StaminaRule& rule, int64_t* newAt) {
    if (newAt) *newAt = now;
    if (stored >= rule.cap || rule.interval <= 0) return std::max(stored, int64_t{0});
    const int64_t elapsed = std::max<int64_t>(0, now - at);
    const int64_t grown = elapsed / rule.interval;
    const int64_t value = std::min(rule.cap, stored + grown);
    // Below the cap the part of an interval already waited counts towards the next point.
    if (newAt && value < rule.cap) *newAt = at + grown * rule.interval;
    return value;
}

Json::Value playerRecord(const Player& p, int64_t now, const StaminaRule& rule) {
    Json::Value r(Json::objectValue);
    r["user_id"] = std::to_string(p.id);
    r["name"] = p.name;
    r["money"] = Json::Int64(p.money);
    r["exp"] = Json::Int64(p.exp);
    r["level"] = p.level();
    r["energy"] = Json::Int64(staminaNow(p.energy, p.energyAt, now, rule));
    r["tili"] = Json::Int64(staminaNow(p.tili, p.tiliAt, now, rule));
    Json::Value lv(Json::objectValue);
    for (const auto& [id, stars] : p.levels) lv[id] = stars;
    r["levels"] = lv;
    return r;
}

Json::Value bagRecord(const std::vector<BagStack>& bag) {
    Json::Value list(Json::arrayValue);
    for (const BagStack& s : bag) {
        Json::Value e(Json::objectValue);
        e["grid_num"] = s.grid;
        e["id"] = s.id;
        e["howmuch"] = Json::Int64(s.howmuch);
        list.append(e);
    }
    return list;
}

Json::Value bagsRecord(const Player& p) {
    Json::Value r(Json::objectValue);
    for (const char* name : kBagNames) {
        auto it = p.bags.find(name);
        r[name] = it == p.bags.end() ? Json::Value(Json::arrayValue) : bagRecord(it->second);
    }
    return r;
}

}  // namespace lune_server
