#include "server/GameApi.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>

#include <json/reader.h>
#include <json/writer.h>

#include "Classes/loader/UpdateSignature.h"
#include "Classes/models/WireCodec.h"
#include "server/Log.h"
#include "server/Secrets.h"

namespace lune_server {

namespace {

std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    return Json::writeString(w, v);
}

bool parse(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
}

// A whole decimal number (an optional minus and 1 to 18 digits), or false.
bool wholeNumber(const std::string& s, int64_t& out) {
    std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    if (s.size() == i || s.size() - i > 18) return false;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
    }
    out = std::strtoll(s.c_str(), nullptr, 10);
    return true;
}

std::string bagNameFor(const ItemDef* def) { return def && def->kind == 1 ? "daoju" : "item"; }

void addToBag(std::vector<BagStack>& bag, const std::string& id, int64_t howmuch) {
    for (BagStack& s : bag) {
        if (s.id == id) {
            s.howmuch += howmuch;
            return;
        }
    }
    int grid = 0;
    for (const BagStack& s : bag) grid = std::max(grid, s.grid + 1);
    bag.push_back({grid, id, howmuch});
}

// Takes `howmuch` of an item from the consumable and item bags, lowest grid first.
bool takeFromBags(Player& p, const std::string& id, int64_t howmuch) {
    int64_t have = 0;
    for (const char* name : {"daoju", "item"}) {
        for (const BagStack& s : p.bags[name]) {
            if (s.id == id) have += s.howmuch;
        }
    }
    if (have < howmuch) return false;
    for (const char* name : {"daoju", "item"}) {
        auto& bag = p.bags[name];
        std::sort(bag.begin(), bag.end(), [](const BagStack& a, const BagStack& b) { return a.grid < b.grid; });
        for (BagStack& s : bag) {
            if (howmuch == 0) break;
            if (s.id != id) continue;
            const int64_t take = std::min(howmuch, s.howmuch);
            s.howmuch -= take;
            howmuch -= take;
        }
        bag.erase(std::remove_if(bag.begin(), bag.end(), [](const BagStack& s) { return s.howmuch <= 0; }), bag.end());
    }
    return true;
}

// Acts that change what lasts; they need a "num" and are answered once per session and num.
constexpr int64_t kMostDamage = 1000000000000;

const std::set<std::string> kChanging = {
    "Fight/Index/enter",     "Fight/Index/over",     "Item/Index/use_daoju",  "Item/Index/hecheng",
    "Item/Index/sell",       "Friend/Index/request", "Friend/Index/accept",   "Friend/Index/refuse",
    "Friend/Index/remove",   "friendBoss/index/over",
};

}  // namespace

std::string messageText(const std::string& type, const std::string& act, const Json::Value& data) {
    Json::Value list(Json::arrayValue);
    Json::Value m(Json::objectValue);
    m["type"] = type;
    m["act"] = act;
    m["data"] = data;
    list.append(m);
    return compact(list);
}

std::string errorText(const std::string& act, const std::string& msg) {
    Json::Value data(Json::objectValue);
    data["msg"] = msg;
    return messageText("error", act, data);
}

GameApi::GameApi(Store& store, const GameData& data, DownloadTree& downloads, ApiConfig config)
    : store_(store), data_(data), downloads_(downloads), config_(std::move(config)) {}

int64_t GameApi::now() const {
    if (config_.clock) return config_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ApiAnswer GameApi::login(const DecodedRequest& r) {
    const std::string name = r.field("name");
    const std::string device = r.field("device");
    if (name.empty() || name.size() > 64 || device.size() > 128) return {200, errorText("login", "a name of 1 to 64 characters is needed")};
    const std::string session = newSessionId();
    if (session.empty()) {
        logLine("login: no random session id could be made");
        return {500, {}};
    }
    Player fresh;
    fresh.name = name;
    fresh.device = device;
    fresh.energy = config_.stamina.cap;
    fresh.tili = config_.stamina.cap;
    fresh.energyAt = fresh.tiliAt = now();
    fresh.bags = data_.starterBags();
    int64_t user = 0;
    switch (store_.login(name, device, fresh, sessionKey(session), now(), user)) {
        case LoginResult::Failed: return {500, {}};
        case LoginResult::NameTaken:
            logLine("refused login: the name is bound to another device");
            return {200, errorText("login", "this name belongs to another device")};
        case LoginResult::Ok: break;
    }
    Player p;
    if (!store_.loadPlayer(user, p)) return {500, {}};
    logLine("login: player " + std::to_string(user) + " session " + sessionTag(session));
    Json::Value data(Json::objectValue);
    data["session_id"] = session;
    data["user_id"] = std::to_string(user);
    data["player"] = playerRecord(p, now(), config_.stamina);
    return {200, messageText("user", "login", data)};
}

ApiAnswer GameApi::versionList(const DecodedRequest& r, const std::string& baseUrl) {
    const std::vector<DownloadTree::File> files = downloads_.scan();
    // The version names the whole set: the digest of every name with its digest.
    std::string listing;
    Json::Value current(Json::objectValue);
    for (const auto& f : files) {
        listing += f.name + ":" + f.md5 + "\n";
        current[f.name] = f.md5;
    }
    const std::string version = WireCodec::md5Hex(listing);
    int64_t indx = 0;
    if (!store_.resourceIndex(version, compact(current), indx)) return {500, {}};
    // Against a set the client is known to hold, only what changed; else everything.
    Json::Value before(Json::objectValue);
    std::string beforeText;
    const std::string theirs = r.field("version");
    if (!theirs.empty() && !store_.resourceContent(theirs, beforeText)) return {500, {}};
    if (!beforeText.empty() && !parse(beforeText, before)) before = Json::Value(Json::objectValue);
    Json::Value modify(Json::objectValue), remove(Json::objectValue);
    uint64_t size = 0;
    for (const auto& f : files) {
        if (before.isObject() && before[f.name].isString() && before[f.name].asString() == f.md5) continue;
        modify[f.name] = f.md5;
        size += f.size;
    }
    if (before.isObject()) {
        for (const std::string& name : before.getMemberNames()) {
            if (!current.isMember(name)) remove[name] = "1";
        }
    }
    Json::Value list(Json::objectValue);
    list["version"] = version;
    list["download_dir"] = baseUrl + "download/";
    list["indx"] = Json::Int64(indx);
    list["short_version"] = "1." + std::to_string(indx);
    list["exception"] = 0;
    Json::Value content(Json::objectValue);
    content["modify"] = modify;
    content["delete"] = remove;
    list["content"] = content;
    list["size"] = Json::UInt64(size);
    char sizeX[32];
    if (size >= 1024 * 1024) {
        std::snprintf(sizeX, sizeof sizeX, "%.1fMB", static_cast<double>(size) / (1024.0 * 1024.0));
    } else {
        std::snprintf(sizeX, sizeof sizeX, "%.1fKB", static_cast<double>(size) / 1024.0);
    }
    list["sizeX"] = sizeX;
    if (!config_.updatePrivateKey.empty()) UpdateSignature::signList(list, config_.updatePrivateKey);
    return {200, messageText("version", "static", list)};
}

ApiAnswer GameApi::changing(const DecodedRequest& r, const std::string& key, const std::string& act,
                            const std::function<bool(StoreTxn&, int64_t, Json::Value&)>& change) {
    int64_t num = 0;
    if (!wholeNumber(r.field("num"), num)) return {200, errorText(act, "this request needs its num")};
    std::string reply;
    const std::string digest = WireCodec::md5Hex(r.plain);
    const MutateResult result = store_.mutate(key, num, digest,
        [&](StoreTxn& txn, int64_t user, std::string& out) {
            Json::Value answer;
            if (!change(txn, user, answer)) return false;
            out = compact(answer);
            return true;
        },
        reply);
    switch (result) {
        case MutateResult::Applied: return {200, reply};
        case MutateResult::Replayed:
            logLine("resend of num " + std::to_string(num) + " answered again, not applied twice");
            return {200, reply};
        case MutateResult::NumReused:
            logLine("refused request: num " + std::to_string(num) + " reused for another request");
            return {200, errorText(act, "this num was used for another request")};
        case MutateResult::Stale:
            logLine("refused request: num " + std::to_string(num) + " is older than the session's last");
            return {200, errorText(act, "an older request")};
        case MutateResult::UnknownSession:
            logLine("refused request " + r.field("mod") + "/" + r.field("ctl") + "/" + act + ": unknown session " +
                    sessionTag(r.field("session_id")));
            return {200, errorText("session", "unknown session, log in again")};
        case MutateResult::Failed: return {500, {}};
    }
    return {500, {}};
}

ApiAnswer GameApi::handle(const DecodedRequest& r, const std::string& baseUrl) {
    const std::string mod = r.field("mod"), ctl = r.field("ctl"), act = r.field("act");
    const std::string route = mod + "/" + ctl + "/" + act;
    if (route == "User/Index/login") return login(r);
    if (route == "Version/Check/static_info") return versionList(r, baseUrl);

    const std::string session = r.field("session_id");
    if (session.empty()) {
        logLine("refused request " + route + ": no session");
        return {200, errorText("session", "log in first")};
    }
    const std::string key = sessionKey(session);
    const int64_t t = now();
    const StaminaRule& rule = config_.stamina;

    if (kChanging.count(route)) {
        auto reply = [&](Json::Value& out, const std::string& type, const std::string& a, const Json::Value& data) {
            Json::Value m(Json::objectValue);
            m["type"] = type;
            m["act"] = a;
            m["data"] = data;
            out = Json::Value(Json::arrayValue);
            out.append(m);
        };
        auto refuse = [&](Json::Value& out, const std::string& msg) {
            Json::Value data(Json::objectValue);
            data["msg"] = msg;
            reply(out, "error", act, data);
            return true;
        };
        return changing(r, key, act, [&](StoreTxn& txn, int64_t user, Json::Value& out) -> bool {
            Player p;
            if (!txn.loadPlayer(user, p)) return false;
            if (route == "Fight/Index/enter") {
                const LevelDef* level = data_.level(r.field("level_id"));
                if (!level) return refuse(out, "no such level");
                int64_t at = 0;
                const int64_t energy = staminaNow(p.energy, p.energyAt, t, rule, &at);
                if (energy < level->energy) return refuse(out, "not enough energy");
                p.energy = energy - level->energy;
                p.energyAt = at;
                p.fighting = level->id;
                if (!txn.savePlayer(p)) return false;
                reply(out, "fight", "enter", GameData::entryAnswer(*level));
                return true;
            }
            if (route == "Fight/Index/over") {
                const std::string id = r.field("level_id");
                const LevelDef* level = data_.level(id);
                if (!level || p.fighting != id) return refuse(out, "no battle of this level is open");
                const bool won = r.field("ifwin") == "1";
                int64_t star = 0, score = 0;
                wholeNumber(r.field("star"), star);
                wholeNumber(r.field("score"), score);
                Json::Value data(Json::objectValue);
                data["id"] = id;
                data["ifwin"] = won ? 1 : 0;
                int stars = 0;
                int64_t money = 0, exp = 0;
                if (won) {
                    stars = static_cast<int>(std::clamp<int64_t>(star, 0, 3));
                    if (stars < 1) stars = GameData::starsForScore(*level, std::max<int64_t>(0, score));
                    money = GameData::winMoney(*level);
                    exp = level->exp;
                    p.money += money;
                    p.exp += exp;
                    int& best = p.levels[id];
                    best = std::max(best, stars);
                    for (const auto& wave : level->waves) {
                        for (const WaveMonster& m : wave) {
                            for (const std::string& drop : m.drops) addToBag(p.bags[bagNameFor(data_.item(drop))], drop, 1);
                        }
                    }
                }
                p.fighting.clear();
                if (!txn.savePlayer(p)) return false;
                data["star"] = stars;
                data["money"] = Json::Int64(money);
                data["exp"] = Json::Int64(exp);
                data["player"] = playerRecord(p, t, rule);
                reply(out, "fight", "over", data);
                return true;
            }
            if (route == "Item/Index/use_daoju") {
                int64_t grid = 0, howmuch = 0;
                if (r.field("bag_num") != "daoju" || !wholeNumber(r.field("grid_num"), grid) ||
                    !wholeNumber(r.field("howmuch"), howmuch) || howmuch < 1)
                    return refuse(out, "use_daoju needs bag_num=daoju, a grid and an amount");
                auto& bag = p.bags["daoju"];
                auto it = std::find_if(bag.begin(), bag.end(), [&](const BagStack& s) { return s.grid == grid; });
                if (it == bag.end() || it->howmuch < howmuch) return refuse(out, "not so many in that grid");
                it->howmuch -= howmuch;
                if (it->howmuch == 0) bag.erase(it);
                if (!txn.savePlayer(p)) return false;
                reply(out, "bag", "use_daoju", bagsRecord(p));
                return true;
            }
            if (route == "Item/Index/hecheng") {
                const RecipeDef* recipe = data_.recipe(r.field("rule_id"));
                if (!recipe) return refuse(out, "no such rule");
                Player trial = p;
                for (const auto& [item, n] : recipe->needs) {
                    if (!takeFromBags(trial, item, n)) return refuse(out, "the bag lacks what the rule needs");
                }
                addToBag(trial.bags[bagNameFor(data_.item(recipe->result))], recipe->result, 1);
                if (!txn.savePlayer(trial)) return false;
                reply(out, "bag", "hecheng", bagsRecord(trial));
                return true;
            }
            if (route == "Item/Index/sell") {
                const std::string bagName = r.field("bag_num");
                if (bagName != "daoju" && bagName != "item" && bagName != "hufa") return refuse(out, "no such bag");
                std::set<int64_t> grids;
                std::string list = r.field("grid_num");
                std::size_t start = 0;
                while (start <= list.size()) {
                    std::size_t comma = list.find(',', start);
                    if (comma == std::string::npos) comma = list.size();
                    int64_t g = 0;
                    if (!wholeNumber(list.substr(start, comma - start), g)) return refuse(out, "grid_num is a list of grids");
                    grids.insert(g);
                    start = comma + 1;
                }
                auto& bag = p.bags[bagName];
                int64_t earned = 0;
                for (int64_t g : grids) {
                    auto it = std::find_if(bag.begin(), bag.end(), [&](const BagStack& s) { return s.grid == g; });
                    if (it == bag.end()) return refuse(out, "no such grid");
                    const ItemDef* def = data_.item(it->id);
                    earned += (def ? def->price : 0) * it->howmuch;
                }
                bag.erase(std::remove_if(bag.begin(), bag.end(), [&](const BagStack& s) { return grids.count(s.grid) > 0; }),
                          bag.end());
                p.money += earned;
                if (!txn.savePlayer(p)) return false;
                Json::Value data(Json::objectValue);
                data["money"] = Json::Int64(p.money);
                data["earned"] = Json::Int64(earned);
                data["bag"] = bagsRecord(p);
                reply(out, "bag", "sell", data);
                return true;
            }
            if (route == "friendBoss/index/over") {
                int64_t friendId = 0, howmuch = 0;
                // One report is at most a trillion, so the running total cannot overflow.
                if (!wholeNumber(r.field("user_id"), friendId) || !wholeNumber(r.field("howmuch"), howmuch) || howmuch < 0 ||
                    howmuch > kMostDamage)
                    return refuse(out, "over needs a user_id and an amount");
                FriendState st;
                if (!txn.friendState(user, friendId, st)) return false;
                if (st != FriendState::Friends) return refuse(out, "not a friend");
                int64_t& total = p.bossDamage[std::to_string(friendId)];
                total = std::min<int64_t>(total + howmuch, INT64_MAX / 2);
                if (!txn.savePlayer(p)) return false;
                Json::Value data(Json::objectValue);
                data["user_id"] = std::to_string(friendId);
                data["howmuch"] = Json::Int64(howmuch);
                data["total"] = Json::Int64(total);
                reply(out, "friendBoss", "over", data);
                return true;
            }
            // Friend/Index/request, accept, refuse, remove.
            int64_t other = 0;
            if (!wholeNumber(r.field("id"), other)) return refuse(out, "id names a player");
            if (other == user) return refuse(out, "not yourself");
            FriendState mine, theirs;
            if (!txn.friendState(user, other, mine) || !txn.friendState(other, user, theirs)) return false;
            bool ok = true;
            if (act == "request") {
                bool exists = false;
                if (!txn.playerExists(other, exists)) return false;
                if (!exists) return refuse(out, "no such player");
                if (mine == FriendState::Friends) return refuse(out, "already friends");
                if (theirs == FriendState::Asked) {
                    ok = txn.setFriendState(user, other, FriendState::Friends) &&
                         txn.setFriendState(other, user, FriendState::Friends);
                } else {
                    ok = txn.setFriendState(user, other, FriendState::Asked);
                }
            } else if (act == "accept") {
                if (theirs != FriendState::Asked) return refuse(out, "no request from that player");
                ok = txn.setFriendState(user, other, FriendState::Friends) &&
                     txn.setFriendState(other, user, FriendState::Friends);
            } else if (act == "refuse") {
                if (theirs != FriendState::Asked) return refuse(out, "no request from that player");
                ok = txn.setFriendState(other, user, FriendState::None);
            } else {
                if (mine != FriendState::Friends) return refuse(out, "not a friend");
                ok = txn.setFriendState(user, other, FriendState::None) && txn.setFriendState(other, user, FriendState::None);
            }
            if (!ok) return false;
            Json::Value data(Json::objectValue);
            data["id"] = std::to_string(other);
            reply(out, "friend", act, data);
            return true;
        });
    }

    const bool friendList = route == "Friend/Index/my_friends" || route == "Friend/Index/other_requests";
    const bool known = friendList || route == "User/Index/info" || route == "Item/Index/bag" ||
                       route == "/Role/energy_request_hour" || route == "/Role/tili_request_hour";
    if (!known) {
        logLine("refused request " + route + ": unknown query");
        return {200, errorText(act, "unknown query")};
    }
    Player p;
    const int found = store_.sessionPlayer(key, p);
    if (found < 0) return {500, {}};
    if (found == 0) {
        logLine("refused request " + route + ": unknown session " + sessionTag(session));
        return {200, errorText("session", "unknown session, log in again")};
    }
    if (route == "User/Index/info") return {200, messageText("user", "info", playerRecord(p, t, rule))};
    if (route == "Item/Index/bag") return {200, messageText("bag", "list", bagsRecord(p))};
    if (friendList) {
        std::vector<FriendEntry> list;
        if (!store_.friendsOf(p.id, act == "my_friends" ? FriendState::Friends : FriendState::Asked, list)) return {500, {}};
        Json::Value data(Json::arrayValue);
        for (const FriendEntry& f : list) {
            Json::Value e(Json::objectValue);
            e["id"] = std::to_string(f.id);
            e["name"] = f.name;
            e["level"] = f.level;
            data.append(e);
        }
        return {200, messageText("friend", act, data)};
    }
    Json::Value data(Json::objectValue);
    if (act == "energy_request_hour") {
        data["energy"] = Json::Int64(staminaNow(p.energy, p.energyAt, t, rule));
    } else {
        data["tili"] = Json::Int64(staminaNow(p.tili, p.tiliAt, t, rule));
    }
    return {200, messageText("role", act, data)};
}

}  // namespace lune_server
