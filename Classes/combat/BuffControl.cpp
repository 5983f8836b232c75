#include "Classes/combat/BuffControl.h"

#include <string>
#include <vector>

#include "Classes/battle/RecordEntry.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillStage.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"

namespace {

// The buffs of a list, held, so that removing them while walking is safe.
std::vector<lune::Ref<BuffModel>> snapshot(LuaArray* list) {
    std::vector<lune::Ref<BuffModel>> out;
    if (!list) return out;
    for (int i = 0; i < list->count(); ++i) {
        if (auto* buff = dynamic_cast<BuffModel*>(list->getObjectAtIndex(i))) out.emplace_back(buff);
    }
    return out;
}

// The range has to match the cases of handSpecialText: addBuff ends after handing a text over, so
// a number accepted only here would drop the buff with nothing done.
bool isSpecialText(int p) { return p >= 101 && p <= 104; }

// What a role in state 18 refuses: stun-like states, ticks, and lowered named properties.
bool harmful(const BuffModel* buff) {
    // For the states in the first test the property's presence is enough and its amounts are not
    // read. For 1 to 10 the sign decides: +50 on property 3 passes, -50 makes the whole buff
    // harmful.
    for (int p : buff->touchedPros()) {
        if (p == BuffControl::kHealthTick || p == BuffControl::kStun || p == BuffControl::kNoLink ||
            p == BuffControl::kFurtherState || p == BuffControl::kSilence) {
            return true;
        }
        if (p >= 1 && p <= 10 && (buff->getAddValue(p) < 0 || buff->getAddValuePercent(p) < 0.0f)) return true;
    }
    return false;
}

void handSpecialText(RoleModel* role, int p, const std::string& text) {
    switch (p) {
        case 101: role->setShildColorArr(text); break;
        case 102: role->setWeakPointInfo(text); break;
        case 103: role->setFangshangInfo(text); break;
        case 104: role->setXiXueInfo(text); break;
        default: break;
    }
}

lune::Object* beadOf(RoleModel* role) {
    SkillStage* stage = Fight_skill::getStage();
    return stage ? stage->beadOfRole(role) : nullptr;
}

// A role in the battle's record: its bead's name, or its side and id off the grid.
std::string recordNameOf(RoleModel* role) {
    SkillStage* stage = Fight_skill::getStage();
    lune::Object* bead = beadOf(role);
    std::string name = stage && bead ? stage->recordName(bead) : std::string();
    if (name.empty()) name = std::to_string(role->getIntValueDic("camp")) + ":role:" + role->getMyID();
    return name;
}

}  // namespace

bool BuffControl::addBuff(RoleModel* role, BuffModel* buff) {
    if (!role || !buff || buff->getApplied()) return false;
    lune::Ref<BuffModel> hold(buff);
    if (role->getBuffHuiheNumValue(kGuarded) > 0 && harmful(buff)) return false;
    if (buff->hasConditions()) {
        LuaArray* pending = role->getTiaojianBuffArr();
        if (!pending->containsObject(buff)) pending->addObject(buff);
        if (!buff->checkBuffRun()) return false;
    }
    const std::vector<int> pros = buff->touchedPros();
    const int rounds = buff->getCurrentCD();
    // In ascending order: a defence text (101-104) ends the walk, the buff is then not kept, and
    // what it touched below 101 stays applied.
    for (int p : pros) {
        if (isSpecialText(p)) {
            handSpecialText(role, p, buff->getEnmeyTeyou());
            return false;
        }
        const int oldMax = role->getMaxHealth();
        const int missing = oldMax - role->getHealth();
        role->setProNum(p, buff->getAddValuePercent(p), false);
        role->setProNumValue(p, buff->getAddValue(p), false);
        if (rounds <= 0) {
            role->setBuffHuiheNumValue(p, BuffModel::kEndless, true);
        } else {
            role->setBuffHuiheNumValue(p, rounds, false);
        }
        if (p == ModelBase::kProMaxHealth) {
            const int newMax = role->getMaxHealth();
            // The missing health stays the same when the maximum grows; a lower maximum caps it.
            if (newMax > oldMax) {
                role->setHealth(newMax - missing, true);
            } else if (role->getHealth() > newMax) {
                role->setHealth(newMax, true);
            }
            EventData::dispatchevent("changeHealth");
        }
    }
    initBuffEff(role, buff);
    if (!role->getBuffArr()->containsObject(buff)) role->getBuffArr()->addObject(buff);
    buff->setApplied(true);
    RecordEntry::add({"buff", "", recordNameOf(role), -1, 0, "", buff->getSkillID(), 0, 0, ""});
    return true;
}

void BuffControl::deleteBuff(RoleModel* role, BuffModel* buff) {
    if (!role || !buff) return;
    lune::Ref<BuffModel> hold(buff);
    if (buff->getApplied()) {
        // runOneBuff already takes one round per run off the role, so only the buff's outstanding
        // rounds may go here; subtracting its full length would eat into other buffs on the same
        // property.
        const int takeBack = buff->roundsToTakeBack();
        for (int p : buff->touchedPros()) {
            role->setProNum(p, -buff->getAddValuePercent(p), false);
            role->setProNumValue(p, -buff->getAddValue(p), false);
            role->setBuffHuiheNumValue(p, -takeBack, false);
            if (p == ModelBase::kProMaxHealth) {
                if (role->getHealth() > role->getMaxHealth()) role->setHealth(role->getMaxHealth(), true);
                EventData::dispatchevent("changeHealth");
            }
        }
    }
    buff->setApplied(false);
    buff->setLastingEffect(nullptr);
    // The event below carries only the buff, so the role's team index is written on it first.
    buff->setIntValueDic("inTeamIndex", role->getIntValueDic("inTeamIndex"), true);
    if (SkillStage* stage = Fight_skill::getStage()) stage->refreshAllBeadInfo();
    EventData::dispatchevent("cleanwBeSkillEff", buff, false);
    role->getBuffArr()->removeObject(buff);
    role->getTiaojianBuffArr()->removeObject(buff);
}

void BuffControl::runOneBuff(RoleModel* role, BuffModel* buff) {
    if (!role || !buff) return;
    lune::Ref<BuffModel> hold(buff);
    if (buff->getApplied()) {
        SkillStage* stage = Fight_skill::getStage();
        lune::Object* bead = beadOf(role);
        for (int p : buff->touchedPros()) {
            // The tick is a percentage of maximum health plus a flat amount: 5 percent of 2000
            // plus 30 gives 130. Without a bead or stage no tick lands, but the round below still
            // counts.
            if (buff->getTick() && p == kHealthTick && bead && stage) {
                const float tick = static_cast<float>(role->getMaxHealth()) * buff->getAddValuePercent(kHealthTick) / 100.0f;
                stage->behitByBuff(bead, buff, TransformType::FloatToInt(tick + static_cast<float>(buff->getAddValue(kHealthTick))));
            }
            role->setBuffHuiheNumValue(p, -1, false);
        }
        const std::string effect = Fight_skill::effectName(buff, "space_texiao");
        if (buff->getTick() && !effect.empty() && bead && stage) stage->showEffectOnBead(bead, effect, false);
    }
    // Pending buffs reach this line too, so one can run out and be dropped without having been
    // applied.
    buff->countDownOneRun();
    if (buff->getCurrentCD() == 0) deleteBuff(role, buff);
}

void BuffControl::runBuffByType(RoleModel* role, int beadType) {
    if (!role || role->getBeadType() != beadType) return;
    lune::Ref<RoleModel> hold(role);
    const auto applied = snapshot(role->getBuffArr());
    for (auto it = applied.rbegin(); it != applied.rend(); ++it) runOneBuff(role, it->get());
    // Copied only after the applied buffs have run, so it reflects what they removed.
    const auto pending = snapshot(role->getTiaojianBuffArr());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        // Only those still waiting: a pending buff that got applied ran above, and one dropped
        // meanwhile is gone from the role.
        if (!(*it)->getApplied() && role->getTiaojianBuffArr()->containsObject(it->get())) runOneBuff(role, it->get());
    }
}

void BuffControl::checkBuffWithTiaojianArr(RoleModel* role) {
    if (!role) return;
    const auto pending = snapshot(role->getTiaojianBuffArr());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (!(*it)->getApplied()) addBuff(role, it->get());
    }
}

namespace {

// Applied buffs of the clean type go through deleteBuff, which also takes them off the pending
// list. What the second loop still finds has changed no numbers, so plain removal is enough. With
// the last flag set, the other buffs stay and lose only their lasting effect, which initAllBuffEff
// can attach again.
void cleanByKind(RoleModel* role, int cleanType, bool keepOthersWithoutEffect) {
    for (const auto& buff : snapshot(role->getBuffArr())) {
        if (buff->getIntValueDic("buffCleanType") == cleanType) {
            BuffControl::deleteBuff(role, buff.get());
        } else if (keepOthersWithoutEffect) {
            buff->setLastingEffect(nullptr);
        }
    }
    for (const auto& buff : snapshot(role->getTiaojianBuffArr())) {
        if (buff->getIntValueDic("buffCleanType") == cleanType) {
            role->getTiaojianBuffArr()->removeObject(buff.get());
        } else if (keepOthersWithoutEffect) {
            buff->setLastingEffect(nullptr);
        }
    }
}

}  // namespace

void BuffControl::cleanBuffByWave(RoleModel* role) {
    if (role) cleanByKind(role, kCleanByWave, false);
}

void BuffControl::cleanBuffByDied(RoleModel* role) {
    if (role) cleanByKind(role, kCleanByDeath, true);
}

// A buff goes as a whole: cleaning one property also takes back the others it touches. Buffs still
// waiting for their conditions stay.
void BuffControl::cleanBuffByType(RoleModel* role, int property) {
    if (!role) return;
    for (const auto& buff : snapshot(role->getBuffArr())) {
        if (buff->getApplied() && buff->touches(property)) deleteBuff(role, buff.get());
    }
}

void BuffControl::cleanBuffBySkill(RoleModel* role, SkillData* skill) {
    if (!role || !skill) return;
    // Each pass copies the list afresh, so a buff touching two of these properties is already gone
    // on the second.
    for (int p : skill->proTypes()) cleanBuffByType(role, p);
}

void BuffControl::cleanAllBuff(RoleModel* role) {
    if (!role) return;
    for (const auto& buff : snapshot(role->getBuffArr())) deleteBuff(role, buff.get());
    role->getTiaojianBuffArr()->removeAllObjects();
}

void BuffControl::initBuffEff(RoleModel* role, BuffModel* buff) {
    if (!role || !buff) return;
    SkillStage* stage = Fight_skill::getStage();
    lune::Object* bead = beadOf(role);
    const std::string effect = Fight_skill::effectName(buff, "chixu_texiao");
    // A missing bead or effect name only means nothing is shown; the buff's numbers do not depend
    // on it.
    if (!stage || !bead || effect.empty()) return;
    buff->setLastingEffect(stage->addLastingEffect(bead, effect));
}

void BuffControl::initAllBuffEff(RoleModel* role) {
    if (!role) return;
    const auto applied = snapshot(role->getBuffArr());
    for (auto it = applied.rbegin(); it != applied.rend(); ++it) initBuffEff(role, it->get());
}
