#include "server/GameData.h"

#include <fstream>
#include <sstream>

#include <json/reader.h>

#include "server/Player.h"

namespace lune_server {

namespace {

bool readJson(const std::string& path, Json::Value& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    const std::string s = text.str();
    if (!reader->parse(s.data(), s.data() + s.size(), &out, &errors)) {
        error = path + ": not JSON (" + errors.substr(0, errors.find('\n')) + ")";
        return false;
    }
    return true;
}

// Table numbers come as numbers or as decimal texts.
int64_t num(const Json::Value& v, int64_t fallback = 0) {
    if (v.isIntegral()) return v.asInt64();
    if (v.isDouble()) return static_cast<int64_t>(v.asDouble());
    if (v.isString() && !v.asString().empty()) return std::strtoll(v.asString().c_str(), nullptr, 10);
    return fallback;
}

std::string text(const Json::Value& v) {
    if (v.isString()) return v.asString();
    if (v.isIntegral()) return std::to_string(v.asInt64());
    return {};
}

}  // namespace

bool GameData::load(const std::string& dir, std::string& error) {
    Json::Value levels, props, recipes;
    if (!readJson(dir + "/LevelDataModel.json", levels, error) || !readJson(dir + "/PropDataModel.json", props, error) ||
        !readJson(dir + "/HeChnegDataModel.json", recipes, error))
        return false;
    for (const Json::Value& l : levels["levels"]) {
        LevelDef d;
        d.id = text(l["id"]);
        if (d.id.empty()) continue;
        d.energy = num(l["energy"]);
        d.money = num(l["money"]);
        d.exp = num(l["exp"]);
        d.twoStar = num(l["twoStar"]);
        d.threeStar = num(l["threeStar"]);
        for (const Json::Value& wave : l["waves"]) {
            std::vector<WaveMonster> list;
            for (const Json::Value& m : wave) {
                WaveMonster w;
                w.id = text(m["id"]);
                w.num = static_cast<int>(num(m["num"], 1));
                w.money = num(m["money"]);
                for (const Json::Value& drop : m["drops"]) w.drops.push_back(text(drop));
                list.push_back(std::move(w));
            }
            d.waves.push_back(std::move(list));
        }
        levels_[d.id] = std::move(d);
    }
    for (const Json::Value& i : props["items"]) {
        ItemDef d;
        d.id = text(i["id"]);
        d.kind = static_cast<int>(num(i["kind"]));
        d.price = num(i["price"]);
        if (!d.id.empty()) items_[d.id] = d;
    }
    for (const Json::Value& r : recipes["recipes"]) {
        RecipeDef d;
        d.id = text(r["id"]);
        d.result = text(r["result"]);
        for (const Json::Value& n : r["needs"]) d.needs.emplace_back(text(n["item"]), num(n["num"], 1));
        if (!d.id.empty()) recipes_[d.id] = std::move(d);
    }
    if (levels_.empty()) {
        error = dir + "/LevelDataModel.json: no levels";
        return false;
    }
    return true;
}

const LevelDef* GameData::level(const std::string& id) const {
    auto it = levels_.find(id);
    return it == levels_.end() ? nullptr : &it->second;
}

const ItemDef* GameData::item(const std::string& id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : &it->second;
}

const RecipeDef* GameData::recipe(const std::string& id) const {
    auto it = recipes_.find(id);
    return it == recipes_.end() ? nullptr : &it->second;
}

Json::Value GameData::entryAnswer(const LevelDef& level) {
    Json::Value data(Json::objectValue);
    data["id"] = level.id;
    Json::Value info(Json::arrayValue), ifwin(Json::arrayValue);
    int round = 0;
    for (const auto& wave : level.waves) {
        ++round;
        for (const WaveMonster& m : wave) {
            Json::Value e(Json::objectValue);
            e["creatID"] = m.id;
            e["round"] = round;
            e["num"] = m.num;
            info.append(e);
            Json::Value drops(Json::arrayValue);
            if (m.money > 0) {
                Json::Value d(Json::objectValue);
                d["id"] = "value_money";
                d["howmuch"] = Json::Int64(m.money);
                drops.append(d);
            }
            for (const std::string& item : m.drops) {
                Json::Value d(Json::objectValue);
                d["id"] = item;
                d["howmuch"] = 1;
                drops.append(d);
            }
            if (drops.empty()) {
                // Every monster has a drop list; "nothing" is no money.
                Json::Value d(Json::objectValue);
                d["id"] = "value_money";
                d["howmuch"] = 0;
                drops.append(d);
            }
            ifwin.append(drops);
        }
    }
    data["info"] = info;
    data["ifwin"] = ifwin;
    return data;
}

int64_t GameData::winMoney(const LevelDef& level) {
    int64_t money = level.money;
    for (const auto& wave : level.waves) {
        for (const WaveMonster& m : wave) money += m.money;
    }
    return money;
}

int GameData::starsForScore(const LevelDef& level, int64_t score) {
    if (level.threeStar > 0 && score >= level.threeStar) return 3;
    if (level.twoStar > 0 && score >= level.twoStar) return 2;
    return 1;
}

std::map<std::string, std::vector<BagStack>> GameData::starterBags() const {
    std::map<std::string, std::vector<BagStack>> bags{{"daoju", {}}, {"item", {}}, {"hufa", {}}};
    const std::pair<const char*, int64_t> starter[] = {
        {"item_50001", 5}, {"item_50011", 3}, {"item_50003", 2}, {"item_50002", 5}, {"item_50005", 1}};
    for (const auto& [id, howmuch] : starter) {
        const ItemDef* def = item(id);
        if (!def) continue;
        auto& bag = bags[def->kind == 1 ? "daoju" : "item"];
        bag.push_back({static_cast<int>(bag.size()), id, howmuch});
    }
    return bags;
}

}  // namespace lune_server
