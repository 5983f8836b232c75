#include "Classes/combat/Fight_skill.h"

#include <cctype>
#include <cstdlib>

#include "Classes/battle/RecordEntry.h"
#include "Classes/combat/BuffControl.h"
#include "Classes/combat/SkillStage.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"

namespace {

// Null until setStage is called, and again after setStage(nullptr), so users of it have to test
// it. The pointer is plain and does not keep the stage alive.
SkillStage* currentStage = nullptr;

// The two words stored under a target code: the first takes the whole group, the second says that
// the colour, job and area lists narrow it.
constexpr const char* kHave = "have";
constexpr const char* kHaveSome = "havesome";

bool has(const SkillData::TargetMap& map, int code, const char* word) {
    const auto it = map.find(code);
    return it != map.end() && it->second == word;
}

std::vector<std::string> listAt(const SkillData::TargetMap& map, int code) {
    const auto it = map.find(code);
    if (it == map.end() || it->second.empty()) return {};
    return TransformType::StringSplit(it->second, ",");
}

// Builds a comma list under one code, which listAt splits again: tokens 2 and 4 become "2,4".
void appendToList(SkillData::TargetMap& map, int code, const std::string& token) {
    std::string& list = map[code];
    if (!list.empty()) list += ",";
    list += token;
}

// A token with a number where atoi would find one (blanks, one sign, a digit).
bool holdsNumber(const std::string& token) {
    // Accepts " -3" and "7x", refuses "abc", "+" and an empty token.
    std::size_t i = 0;
    while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i]))) ++i;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
    return i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]));
}

void appendAll(LuaArray* from, LuaArray* to) {
    for (int i = 0; i < from->count(); ++i) to->addObject(from->getObjectAtIndex(i));
}

void addBeads(SkillStage* stage, int camp, int beadType, int colour, int job, int area, LuaArray* out) {
    // The query fills a list of its own, so beads gathered earlier in `out` are untouched whatever
    // it does with its argument.
    LuaArray* found = LuaArray::create();
    stage->getNowBeadByInfo(camp, beadType, colour, job, area, found);
    appendAll(found, out);
}

// Every read of a model's numbers in one place: the side's own player model answers with its own
// (virtual) operations, which sum the squad.
template <int (PlayerModel::*AsSide)() const, int (ModelBase::*AsModel)() const>
int readOf(ModelBase* model) {
    if (auto* player = dynamic_cast<PlayerModel*>(model)) return (player->*AsSide)();
    return (model->*AsModel)();
}
int maxHealthOf(ModelBase* m) { return readOf<&PlayerModel::getMaxHealth, &ModelBase::getMaxHealth>(m); }
int healthOf(ModelBase* m) { return readOf<&PlayerModel::getHealth, &ModelBase::getHealth>(m); }
int recoverOf(ModelBase* m) { return readOf<&PlayerModel::getRecover, &ModelBase::getRecover>(m); }
int defenseValueOf(ModelBase* m) { return readOf<&PlayerModel::getDefenseValue, &ModelBase::getDefenseValue>(m); }
int maxDefenseValueOf(ModelBase* m) {
    return readOf<&PlayerModel::getMaxDefenseValue, &ModelBase::getMaxDefenseValue>(m);
}
int attackOf(ModelBase* m) { return readOf<&PlayerModel::getAttack, &ModelBase::getAttack>(m); }

bool isMonster(SkillStage* stage, lune::Object* bead) {
    RoleModel* model = stage && bead ? stage->beadModel(bead) : nullptr;
    return model && model->getBeadType() == 4;
}

// The condition lists run in parallel and may differ in length. A missing entry reads as 0, which
// checkSatisfactory takes as a percentage comparison with a lower bound.
int at(const std::vector<int>& list, std::size_t i) { return i < list.size() ? list[i] : 0; }

// Property numbers a buff can carry.
bool knownBuffPro(int p) { return (p >= 1 && p <= 31) || (p >= 101 && p <= 104); }

}  // namespace

void Fight_skill::setStage(SkillStage* stage) { currentStage = stage; }
SkillStage* Fight_skill::getStage() { return currentStage; }

std::string Fight_skill::effectName(const ModelProBase* model, const char* key) {
    return model ? model->getStringInfoDic(key) : std::string();
}

// Detaches a bead from the role's skills: the four keyed ones, both skill lists and the four
// defences. The owner is cleared only where it is this very bead, so a skill that belongs to
// another bead keeps its owner. Null entries fail the cast and are passed over.
void Fight_skill::forgetOwnerBead(RoleModel* model, lune::Object* bead) {
    if (!model || !bead) return;
    auto forget = [bead](lune::Object* o) {
        auto* skill = dynamic_cast<SkillData*>(o);
        if (skill && skill->getMyOwner() == bead) skill->setMyOwner(nullptr);
    };
    for (const char* key : {RoleModel::kNormalSkillKey, RoleModel::kLeadSkillKey, RoleModel::kSpSkillKey,
                            RoleModel::kFrontSkillKey}) {
        forget(model->getObjValueDic(key));
    }
    for (LuaArray* list : {model->get_enemySkillArr(), model->get_teshu_skillDataArr()}) {
        for (int i = 0; list && i < list->count(); ++i) forget(list->getObjectAtIndex(i));
    }
    for (ModelProBase* defence : {model->getShieldSkill(), model->getWeakPointSkill(), model->getFangSkill(),
                                  model->getXixueSkill()}) {
        forget(defence);
    }
}

// --- making skills ---

SkillData* Fight_skill::creatSkillData(const std::string& id, const Json::Value& /*settings*/) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return nullptr;
    return dynamic_cast<SkillData*>(host->callScriptFor<lune::Object*>("SkillDataModel_creatSkillData", id).value_or(nullptr));
}

void Fight_skill::initSkillData(SkillData* skill, const Json::Value& settings) {
    if (!skill) return;
    skill->creatMySkillArr();
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return;
    host->callScript("SkillDataModel_initSkillData", skill, JsonUtil::JsonToJsonStr(settings));
}

SkillData* Fight_skill::copySkillData(SkillData* skill) {
    if (!skill) return nullptr;
    Json::Value settings(Json::objectValue);
    settings["level"] = skill->getSkillLevel();
    settings["cool_huihe"] = skill->getSkillCD();
    return creatSkillData(skill->getSkillID(), settings);
}

// --- target text ---

SkillData::TargetMap Fight_skill::getTargetMapByStr(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The full-width comma in its GBK form.
        if (static_cast<unsigned char>(text[i]) == 0xA3 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0xAC) {
            plain += ',';
            ++i;
        } else {
            plain += text[i];
        }
    }
    SkillData::TargetMap map;
    for (const std::string& token : TransformType::StringSplit(plain, ",")) {
        // Has to come before the number test: atoi would read a token such as "2_7" as plain 2 and
        // file it under the colours.
        if (token.find('_') != std::string::npos) {
            map[kOwnHeroes] = kHaveSome;
            appendToList(map, kPairList, token);
            continue;
        }
        // atoi would read such a token as 0, the caster itself.
        if (!holdsNumber(token)) {
            lune::log("skill target is error: %s", token.c_str());
            continue;
        }
        // The number range decides the group. "0,3,9" gives the caster, narrowed own heroes,
        // colour list "3" and job list "9"; 12 alone gives the own heroes unnarrowed. The lists
        // keep the raw tokens, and their readers subtract the offsets. Numbers 16 to 20 add no
        // entry.
        const int n = std::atoi(token.c_str());
        if (n == 0) {
            map[kSelf] = kHave;
        } else if (n == 1) {
            map[kOpposingSide] = kHave;
        } else if ((n >= 2 && n <= 5) || n < 0) {
            map[kOwnHeroes] = kHaveSome;
            appendToList(map, kColourList, token);
        } else if (n == 6) {
            map[kOwnHealBeads] = kHave;
        } else if (n >= 7 && n <= 11) {
            map[kOwnHeroes] = kHaveSome;
            appendToList(map, kJobList, token);
        } else if (n == 12) {
            map[kOwnHeroes] = kHave;
        } else if (n == 13 || n == 14) {
            map[kCasterBead] = kHave;
        } else if (n == 15) {
            map[kLineUp] = kHave;
        } else if (n >= 21) {
            map[kOwnHeroes] = kHaveSome;
            appendToList(map, kAreaList, token);
        }
    }
    return map;
}

void Fight_skill::initSkillTargetByStr(SkillData* skill, const std::string& text) {
    if (skill) skill->setTargetMap(getTargetMapByStr(text));
}

// --- candidates ---

LuaArray* Fight_skill::getSkillTargetArr(int camp, const SkillData::TargetMap& map, lune::Object* caster,
                                         RoleModel* casterRole) {
    LuaArray* out = LuaArray::create();
    SkillStage* stage = currentStage;
    for (const auto& [code, word] : map) {
        if (code == kLineUp && word == kHave) {
            if (!stage) return out;
            for (const char* key : {"1", "2", "3", "4", "13"}) {
                if (RoleModel* role = stage->teamRole(camp, key)) out->addObject(role);
            }
            return out;
        }
        if ((code == kSelf || code == kCasterBead) && word == kHave) {
            if (caster) {
                out->addObject(caster);
            } else if (casterRole && stage && stage->sidePlayerModel(camp)) {
                out->addObject(casterRole);
            }
            continue;
        }
        if (!stage) continue;
        if (code == kOpposingSide && word == kHave) {
            // Camp 0 counts as the player's side: its other side is camp 2.
            const int other = camp == 2 ? 1 : 2;
            if (stage->hasOwnGrid(other)) {
                addBeads(stage, other, 1, 0, 0, 0, out);
                addBeads(stage, other, 3, 0, 0, 0, out);
            } else {
                addBeads(stage, other, 4, 0, 0, 0, out);
            }
        } else if (code == kOwnHealBeads && word == kHave) {
            addBeads(stage, camp, 3, 0, 0, 0, out);
        } else if (code == kOwnHeroes && word == kHave) {
            addBeads(stage, camp, 1, 0, 0, 0, out);
        } else if (code == kOwnHeroes && word == kHaveSome) {
            for (const std::string& t : listAt(map, kColourList)) addBeads(stage, camp, 1, std::atoi(t.c_str()) - 1, 0, 0, out);
            for (const std::string& t : listAt(map, kJobList)) addBeads(stage, camp, 1, 0, std::atoi(t.c_str()) - 6, 0, out);
            for (const std::string& t : listAt(map, kAreaList)) addBeads(stage, camp, 1, 0, 0, std::atoi(t.c_str()) - 20, out);
        }
    }
    // A monster that chose its targets keeps them when the skill aims at their side.
    if (stage && caster && isMonster(stage, caster) && out->count() > 0) {
        LuaArray* targets = stage->monsterTargets(caster);
        if (targets && targets->count() > 0) {
            RoleModel* first = stage->beadModel(out->getObjectAtIndex(0));
            RoleModel* aimed = stage->beadModel(targets->getObjectAtIndex(0));
            if (first && aimed && first->getIntValueDic("camp") == aimed->getIntValueDic("camp")) {
                LuaArray* copy = LuaArray::create();
                appendAll(targets, copy);
                return copy;
            }
        }
    }
    return out;
}

// Flattens the map into records of five numbers: bead type, colour, job, area and side. Readers
// have to step by five, with 0 for an open filter. Job token 9 for side 1 gives 1, 0, 3, 0, 1. The
// offsets are the same as in getSkillTargetArr.
std::vector<int> Fight_skill::getBuffTargetArr(int camp, const SkillData::TargetMap& map) {
    std::vector<int> out;
    auto record = [&out](int t, int c, int j, int a, int side) { out.insert(out.end(), {t, c, j, a, side}); };
    if (has(map, kSelf, kHave)) record(0, 0, 0, 0, camp);
    if (has(map, kOpposingSide, kHave)) record(4, 0, 0, 0, 2);
    if (has(map, kOwnHealBeads, kHave)) record(3, 0, 0, 0, camp);
    if (has(map, kOwnHeroes, kHave)) {
        record(1, 0, 0, 0, camp);
    } else if (has(map, kOwnHeroes, kHaveSome)) {
        for (const std::string& t : listAt(map, kColourList)) {
            const int n = std::atoi(t.c_str());
            if (n < 2 || n > 5) lune::assertSoft("target color is error");
            record(1, n - 1, 0, 0, camp);
        }
        for (const std::string& t : listAt(map, kJobList)) {
            const int n = std::atoi(t.c_str());
            if (n < 7 || n > 11) lune::assertSoft("target zhiye is error");
            record(1, 0, n - 6, 0, camp);
        }
        for (const std::string& t : listAt(map, kAreaList)) record(1, 0, 0, std::atoi(t.c_str()) - 20, camp);
    }
    return out;
}

// --- conditions ---

bool Fight_skill::checkSatisfactory(lune::Object* bead, int camp, float chance, const std::vector<int>& items,
                                    const std::vector<int>& directions, const std::vector<int>& valueTypes,
                                    const std::vector<int>& values) {
    const long r = lrand48() % 100;
    if (chance < static_cast<float>(r)) return false;
    if (items.empty()) return true;
    SkillStage* stage = currentStage;
    ModelBase* model = nullptr;
    if (stage) model = bead ? static_cast<ModelBase*>(stage->beadModel(bead)) : stage->sidePlayerModel(camp == 0 ? 1 : camp);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int item = items[i];
        const int t = at(values, i);
        if (item == kHealth || item == kDefenseValue) {
            if (!model) return false;
            const int current = item == kHealth ? healthOf(model) : defenseValueOf(model);
            const int maximum = item == kHealth ? maxHealthOf(model) : maxDefenseValueOf(model);
            long long x;
            if (at(valueTypes, i) == 1) {
                x = static_cast<long long>(current) - t;
            } else {
                // No maximum: nothing to measure against, read as 0 %.
                const long long percent = maximum > 0 ? static_cast<long long>(current) * 100 / maximum : 0;
                x = percent - t;
            }
            if (at(directions, i) == 1 ? x > 0 : x < 0) return false;
        } else if (item == kChainLast || item == kChainFirst || item == kChainLength) {
            if (!bead || !stage) return false;
            LuaArray* chain = stage->linkArr();
            const int n = chain ? chain->count() : 0;
            // "At least t beads" holds for t <= 0 on an empty chain; last and first need a chain.
            if (n < t) return false;
            if (item == kChainLast && (n == 0 || chain->getObjectAtIndex(n - 1) != bead)) return false;
            if (item == kChainFirst && (n == 0 || chain->getObjectAtIndex(0) != bead)) return false;
        }
    }
    return true;
}

// --- using ---

float Fight_skill::useSkill(SkillData* skill, lune::Object* caster, int camp, int /*unused*/) {
    if (!skill) return 0.0f;
    lune::Ref<SkillData> hold(skill);
    SkillStage* stage = currentStage;
    const int type = skill->getSkillType();
    if (type < SkillData::kChangeColor || type > SkillData::kDamage) skill->reportOnce("skill type is error: %d", type);
    RoleModel* casterModel = stage && caster ? stage->beadModel(caster) : nullptr;
    const bool monsterCaster = casterModel && casterModel->getBeadType() == 4;

    if (type == SkillData::kHeal) {
        int p = 16;
        for (int pro : skill->proTypes()) {
            if (pro == 15 || pro == 16) p = pro;
        }
        ModelBase* source = casterModel ? static_cast<ModelBase*>(casterModel)
                                        : (stage ? stage->sidePlayerModel(camp) : nullptr);
        if (source) {
            const int base = p == 15 ? maxHealthOf(source) : recoverOf(source);
            const int amount = TransformType::AddSaturated(
                TransformType::FloatToInt(static_cast<float>(base) * skill->getAddValuePercent(p) / 100.0f),
                skill->getAddValue(p));
            if (monsterCaster) {
                stage->reHealthEnemy(caster, amount);
            } else if (stage) {
                stage->addPendingHealing(camp, amount);
                const std::string by = caster ? stage->recordName(caster) : std::string();
                RecordEntry::add({"heal", by.empty() ? std::to_string(camp == 0 ? 1 : camp) + ":side" : by, "", -1, amount,
                                  skill->getSkillID(), "", 0, 0, ""});
            }
        }
    }
    if (type == SkillData::kGlobalBuff) {
        BuffModel::addGlobalBuff(creatBuffModel(skill));
        if (stage) stage->refreshAllBeadInfo();
        return 1.0f;
    }
    if (monsterCaster) camp = 1;

    lune::Ref<LuaArray> candidates(getSkillTargetArr(camp, skill->targetMap(), caster, skill->getMyRoleOwner()));
    int n = skill->getTagetNum();
    if (n <= 0) n = candidates->count();
    for (int k = 0; k < n && candidates->count() > 0; ++k) {
        lune::Object* aimed = stage ? stage->targetBead() : nullptr;
        lune::Object* taken = aimed && candidates->containsObject(aimed)
                                  ? aimed
                                  : candidates->getObjectAtIndex(static_cast<int>(lrand48() % candidates->count()));
        lune::Ref<lune::Object> keep(taken);
        candidates->removeObject(taken);
        if (stage && stage->beadModel(taken)) {
            if (monsterCaster) {
                if (type == SkillData::kDamage) stage->addEnemyAttackCount(caster);
                beSKillByTiaojian(taken, skill);
            } else {
                beSkill(taken, skill);
            }
        } else if (auto* role = dynamic_cast<RoleModel*>(taken)) {
            if (type == SkillData::kGiveBuff) {
                skill->setIntValueDic("inTeamIndex", role->getIntValueDic("inTeamIndex"), true);
                BuffControl::addBuff(role, creatBuffModel(skill));
                EventData::dispatchevent("showHeadBeSkillEff", skill, false);
            }
        }
    }
    const std::string effect = effectName(skill, "shifang_texiao");
    if (caster && stage && !effect.empty()) return stage->showCasterEffect(caster, effect);
    return 0.0f;
}

// Turns a skill into a fresh buff for one target; useSkill and beSkill call it once per receiver,
// so rounds and the applied flag are not shared. Other skill types give null, which addBuff turns
// down.
BuffModel* Fight_skill::creatBuffModel(SkillData* skill) {
    if (!skill) return nullptr;
    const int type = skill->getSkillType();
    if (type != SkillData::kGiveBuff && type != SkillData::kGlobalBuff) return nullptr;
    BuffModel* buff = BuffModel::create();
    buff->setIntValueDic("buffCleanType", skill->getIntValueDic("buffCleanType"), true);
    for (const char* key : {"shifang_texiao", "beishifang_texiao", "chixu_texiao", "space_texiao"}) {
        buff->setStringInfoDic(key, skill->getStringInfoDic(key));
    }
    buff->setRandomValue(skill->getBuffRandom());
    buff->setTargetMap(skill->targetMap());
    buff->setEnmeyTeyou(skill->getEnmeyTeyou());
    buff->setSkillID(skill->getSkillID());
    ModelBase* casterModel = nullptr;
    if (currentStage && skill->getMyOwner()) casterModel = currentStage->beadModel(skill->getMyOwner());
    // The role behind the owner bead comes first; the role owner stands in when there is no stage,
    // bead or model.
    if (!casterModel) casterModel = skill->getMyRoleOwner();
    for (int p : skill->proTypes()) {
        if (!knownBuffPro(p)) {
            skill->reportOnce("buff pro is error: %d", p);
            continue;
        }
        // Marked apart from the amounts, since a state such as 17 can matter without carrying a
        // number.
        buff->markPro(p);
        if (p == 14) {
            // The caster's attack is worked into the flat amount now, so later changes to it do
            // not alter the tick: attack 400 at 50 percent plus 20 gives 220. The percentage is
            // not copied, because runOneBuff would read it as a share of the target's maximum
            // health.
            int value = skill->getAddValue(14);
            if (casterModel) {
                value = TransformType::AddSaturated(
                    value, TransformType::FloatToInt(static_cast<float>(attackOf(casterModel)) *
                                                     skill->getAddValuePercent(14) / 100.0f));
            }
            buff->setAddValue(14, value);
        } else {
            buff->setAddValue(p, skill->getAddValue(p));
            buff->setAddValuePercent(p, skill->getAddValuePercent(p));
        }
    }
    const int camp = skill->getIntValueDic("camp");
    buff->setIntValueDic("camp", camp == 0 ? 1 : camp, true);
    // addBuff reads this as the number of rounds, with 0 or less as endless.
    buff->setCurrentCD(skill->getAffectRound());
    return buff;
}

float Fight_skill::useActiveSkill(RoleModel* role, SkillData* skill, float value) {
    if (currentStage) currentStage->setInSkillTime(true);
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return 0.0f;
    return host->callScriptFor<float>("showActiveSkillEff", role, skill, value).value_or(0.0f);
}

// --- a skill reaching a bead ---

bool Fight_skill::beSkill(lune::Object* bead, SkillData* skill) {
    // True means that the skill reached a bead, not that it changed something: a type without a
    // case still refreshes the bead and shows the hit effect.
    SkillStage* stage = currentStage;
    if (!bead || !skill || !stage) return false;
    RoleModel* model = stage->beadModel(bead);
    switch (skill->getSkillType()) {
        case SkillData::kChangeColor:
            stage->changeBeadColor(bead, skill->getChangeToType());
            break;
        case SkillData::kGiveBuff:
            if (model) BuffControl::addBuff(model, creatBuffModel(skill));
            break;
        case SkillData::kCleanBuff:
            if (model) BuffControl::cleanBuffBySkill(model, skill);
            break;
        case SkillData::kPushCooldown:
            if (SkillData* now = stage->nowSkill(bead)) {
                now->setCurrentCD(-skill->getAddValue(0), false);
                now->setCDIng(true);
            }
            break;
        case SkillData::kDamage:
            // Only a damage skill without an owner bead strikes here; one with an owner just gets
            // the refresh and effect below.
            if (!skill->getMyOwner()) stage->behitByAttackSkill(bead, skill);
            break;
        default:
            break;
    }
    stage->refreshBeadInfo(bead);
    const std::string effect = effectName(skill, "beishifang_texiao");
    if (!effect.empty()) stage->showEffectOnBead(bead, effect, true);
    return true;
}

// The conditions are tested on the skill's owner bead, not on the bead being hit; without an owner
// the side's player model answers. useSkill calls this once per target, so each target has its own
// chance roll and a skill can reach some and miss others.
bool Fight_skill::beSKillByTiaojian(lune::Object* bead, SkillData* skill) {
    if (!skill) return false;
    if (!checkSatisfactory(skill->getMyOwner(), skill->getIntValueDic("camp"),
                           static_cast<float>(skill->getSkillRandom()), skill->conditionItems(),
                           skill->conditionDirections(), skill->conditionValueTypes(), skill->conditionValues())) {
        return false;
    }
    return beSkill(bead, skill);
}
