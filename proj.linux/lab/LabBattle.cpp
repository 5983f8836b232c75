#include "proj.linux/lab/LabBattle.h"
#include "proj.linux/lab/LabPlayer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/Manage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/FightRunner.h"
#include "Classes/effects/EffBase.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/loop/Loop.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Stage.h"

namespace lab {

namespace {

// "1:hero:yingxiong_20001#7" → camp 1, kind "hero", id "yingxiong_20001".
struct BeadName {
    int camp = 0;
    std::string kind;
    std::string id;
};

BeadName parseName(const std::string& name) {
    BeadName b;
    const std::size_t a = name.find(':');
    if (a == std::string::npos) return b;
    const std::size_t k = name.find(':', a + 1);
    if (k == std::string::npos) return b;
    b.camp = std::atoi(name.substr(0, a).c_str());
    b.kind = name.substr(a + 1, k - a - 1);
    const std::size_t hash = name.rfind('#');
    b.id = name.substr(k + 1, (hash == std::string::npos || hash < k ? name.size() : hash) - k - 1);
    return b;
}

bool isPlayersHero(const BeadName& b) { return b.camp == 1 && b.kind == "hero"; }

void tally(BattleResult& r, const FightRecord::Event& e) {
    const BeadName actor = parseName(e.actor);
    const BeadName target = parseName(e.target);
    if ((e.kind == "hit" || e.kind == "reflect") && e.damage < 0) {
        if (isPlayersHero(actor) && target.camp != 1) r.heroes[actor.id].dealt -= e.damage;
        if (isPlayersHero(target)) r.heroes[target.id].taken -= e.damage;
    } else if (e.kind == "skill" && !e.skill.empty()) {
        if (actor.camp == 1) {
            ++r.skills[e.skill];
            if (isPlayersHero(actor)) ++r.heroes[actor.id].skills;
        } else if (actor.camp == 2) {
            ++r.enemySkills[e.skill];
        }
    }
}

std::vector<std::string> splitIds(const std::string& text) {
    std::vector<std::string> ids;
    std::stringstream in(text);
    std::string id;
    while (std::getline(in, id, ','))
        if (!id.empty()) ids.push_back(id);
    return ids;
}

Json::Value countsToJson(const std::map<std::string, int>& m) {
    Json::Value v(Json::objectValue);
    for (const auto& [k, n] : m) v[k] = n;
    return v;
}

}  // namespace

std::string squadJson(const std::vector<std::string>& squad) {
    Json::Value a(Json::arrayValue);
    for (const std::string& id : squad) a.append(id);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, a);
}

std::string toJsonLine(const BattleResult& r) {
    Json::Value v(Json::objectValue);
    v["level"] = r.level;
    v["seed"] = static_cast<Json::Int64>(r.seed);
    Json::Value squad(Json::arrayValue);
    for (const std::string& id : r.squad) squad.append(id);
    v["squad"] = squad;
    if (r.player != "auto") v["player"] = r.player;
    v["result"] = r.result;
    v["status"] = r.status;
    if (!r.reason.empty()) v["reason"] = r.reason;
    v["rounds"] = r.rounds;
    v["waves"] = r.waves;
    v["dealt"] = static_cast<Json::Int64>(r.dealt);
    v["taken"] = static_cast<Json::Int64>(r.taken);
    v["score"] = r.score;
    v["stars"] = r.stars;
    // Tenths of a second, as the summary line prints it.
    v["game_time"] = static_cast<double>(static_cast<long long>(r.gameSeconds * 10.0 + 0.5)) / 10.0;
    Json::Value heroes(Json::objectValue);
    for (const auto& [id, h] : r.heroes) {
        Json::Value t(Json::objectValue);
        t["dealt"] = static_cast<Json::Int64>(h.dealt);
        t["taken"] = static_cast<Json::Int64>(h.taken);
        t["skills"] = h.skills;
        heroes[id] = t;
    }
    v["heroes"] = heroes;
    v["skills"] = countsToJson(r.skills);
    v["enemy_skills"] = countsToJson(r.enemySkills);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["commentStyle"] = "None";
    w["precision"] = 1;
    w["precisionType"] = "decimal";
    return Json::writeString(w, v);
}

bool fromJsonLine(const std::string& line, BattleResult& out) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(line.data(), line.data() + line.size(), &v, &errors) || !v.isObject()) return false;
    if (!v["level"].isString() || !v["result"].isString()) return false;
    out = BattleResult();
    out.level = v["level"].asString();
    out.seed = v["seed"].isIntegral() ? static_cast<long>(v["seed"].asInt64()) : 0;
    for (const Json::Value& id : v["squad"])
        if (id.isString()) out.squad.push_back(id.asString());
    out.player = v["player"].isString() ? v["player"].asString() : "auto";
    out.result = v["result"].asString();
    out.status = v["status"].isString() ? v["status"].asString() : "";
    out.reason = v["reason"].isString() ? v["reason"].asString() : "";
    auto num = [&](const char* key) { return v[key].isNumeric() ? v[key].asInt64() : 0; };
    out.rounds = static_cast<int>(num("rounds"));
    out.waves = static_cast<int>(num("waves"));
    out.dealt = num("dealt");
    out.taken = num("taken");
    out.score = static_cast<int>(num("score"));
    out.stars = static_cast<int>(num("stars"));
    out.gameSeconds = v["game_time"].isNumeric() ? v["game_time"].asDouble() : 0;
    const Json::Value& heroes = v["heroes"];
    if (heroes.isObject()) {
        for (const std::string& id : heroes.getMemberNames()) {
            const Json::Value& h = heroes[id];
            if (!h.isObject()) continue;
            HeroTally t;
            t.dealt = h["dealt"].isNumeric() ? h["dealt"].asInt64() : 0;
            t.taken = h["taken"].isNumeric() ? h["taken"].asInt64() : 0;
            t.skills = h["skills"].isNumeric() ? h["skills"].asInt() : 0;
            out.heroes[id] = t;
        }
    }
    for (auto [key, target] : {std::pair{"skills", &out.skills}, std::pair{"enemy_skills", &out.enemySkills}}) {
        const Json::Value& m = v[key];
        if (!m.isObject()) continue;
        for (const std::string& id : m.getMemberNames())
            if (m[id].isNumeric()) (*target)[id] = m[id].asInt();
    }
    return true;
}

bool readSquadFile(const std::string& path, std::vector<std::string>& squad, std::string& error) {
    std::map<std::string, int> levels;
    return readSquadFile(path, squad, levels, error);
}

std::string levelsJson(const std::map<std::string, int>& levels) {
    Json::Value v(Json::objectValue);
    for (const auto& [id, level] : levels) v[id] = level;
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, v);
}

bool readSquadFile(const std::string& path, std::vector<std::string>& squad, std::map<std::string, int>& levels,
                   std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the squad file '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(s.data(), s.data() + s.size(), &v, &errors)) {
        error = "the squad file '" + path + "' is not JSON";
        return false;
    }
    const Json::Value& list = v.isObject() ? v["squad"] : v;
    if (!list.isArray() || list.empty() || list.size() > 8) {
        error = "the squad file '" + path + "' holds no list of 1 to 8 hero ids";
        return false;
    }
    squad.clear();
    for (const Json::Value& id : list) {
        if (!id.isString() || id.asString().empty()) {
            error = "the squad file '" + path + "' names a hero that is not a text";
            return false;
        }
        squad.push_back(id.asString());
    }
    levels.clear();
    const Json::Value& given = v.isObject() ? v["levels"] : Json::Value::nullSingleton();
    if (!given.isNull() && !given.isObject()) {
        error = "the squad file '" + path + "' has \"levels\" that are not an object of hero ids";
        return false;
    }
    for (const std::string& id : given.isObject() ? given.getMemberNames() : std::vector<std::string>{}) {
        const Json::Value& n = given[id];
        if (!n.isIntegral() || n.asInt64() < 1 || n.asInt64() > 1000) {
            error = "the squad file '" + path + "' gives the hero '" + id + "' a level that is not a whole number from 1";
            return false;
        }
        levels[id] = n.asInt();
    }
    return true;
}

struct LabSession::App {
    explicit App(long seed) : delegate(seed) {}
    AppDelegate delegate;
};

std::unique_ptr<LabSession> LabSession::open(const Setup& setup, std::string& error) {
    std::unique_ptr<LabSession> s(new LabSession());
    s->setup_ = setup;
    lune::FileUtils& files = lune::FileUtils::instance();
    files.setWritablePath(setup.writable);
    files.setSearchPaths({setup.resources, setup.art, TAMBERLUNE_CONTENT_DIR});
    // The packaged files stay as they are for the whole session: each name is looked up once.
    files.setRememberFoundPaths(true);
    if (!usePlayer(setup.player)) {
        error = "no player '" + setup.player + "'";
        return nullptr;
    }
    lune::Loop::instance().setClock(lune::ClockKind::Manual);
    lune::Stage::instance().viewport().setFrameSize({640.0f, 960.0f});
    // Every battle starts by dropping the pictures nothing holds; the next battle would only read
    // them again, so the session keeps what it has loaded (the same pictures, read once).
    lune::TextureCache::instance().setKeepUnused(true);
    lune::SpriteFrameCache::instance().setKeepUnused(true);
    // Nothing is drawn: the touch order is renumbered when a touch asks for it, not every frame.
    lune::Stage::instance().setVisitOrderOnDemand(true);
    // The role and colour tables do not change during a battle; each is asked once per battle.
    EffBase::setRememberScriptAnswers(true);
    s->app_ = std::make_unique<App>(0);
    if (!s->app_->delegate.onLaunchFinished()) {
        error = "the game did not launch";
        return nullptr;
    }
    const std::string scripts = setup.script.empty() ? setup.resources + "/luaScript/runner.lua" : setup.script;
    if (!LuaManage::runMainScript(scripts)) {
        error = "the battle scripts '" + scripts + "' did not load";
        return nullptr;
    }
    return s;
}

LabSession::~LabSession() {
    FightRecord::setObserver({});
    Tamberlune_releaseGame();
    lune::Stage::instance().reset();
    lune::AutoreleasePool::current().drain();
    app_.reset();
    lune::TextureCache::instance().setKeepUnused(false);
    lune::SpriteFrameCache::instance().setKeepUnused(false);
    lune::FileUtils::instance().setRememberFoundPaths(false);
    EffBase::setRememberScriptAnswers(false);
    usePlayer("auto");
}

BattleResult LabSession::play(const std::string& level, long seed, const std::vector<std::string>& squad) {
    BattleResult r;
    r.level = level;
    r.seed = seed;
    r.player = setup_.player;
    const std::optional<std::string> applied =
        LuaManage::sharedHD(true)->callScriptFor<std::string>("Runner_useSquad", squadJson(squad), setup_.levels);
    if (!applied) {
        r.result = "unfinished";
        r.status = "error";
        r.reason = "the battle scripts cannot take the squad";
        return r;
    }
    r.squad = splitIds(*applied);

    // Answers remembered in the last battle are not carried into this one.
    EffBase::forgetScriptAnswers();
    // The same seed at the same point as `tamberlune --battle`: just before the battle starts.
    srand48(seed);
    FightRecord::setObserver([&r](const FightRecord::Event& e, int, int) { tally(r, e); });
    FightRunner::Options run;
    run.level = level;
    run.autoPlay = true;
    run.speed = setup_.speed;
    run.frameSeconds = lune::Loop::instance().frameInterval();
    FightRunner::Summary summary;
    std::string reason;
    const FightRunner::Status status = FightRunner::run(run, summary, reason);
    FightRecord::setObserver({});
    lune::AutoreleasePool::current().drain();

    r.result = summary.result;
    r.status = status == FightRunner::kEnded ? "ended" : status == FightRunner::kStalled ? "stalled" : "error";
    r.reason = reason;
    r.rounds = summary.rounds;
    r.waves = summary.waves;
    r.dealt = summary.dealt;
    r.taken = summary.taken;
    r.score = summary.score;
    r.stars = summary.stars;
    r.gameSeconds = summary.gameSeconds;
    return r;
}

}  // namespace lab
