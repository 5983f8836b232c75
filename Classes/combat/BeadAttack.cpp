#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/SkillBubbles.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/BattleRules.h"
#include "Classes/battle/RecordEntry.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/HitPipeline.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffFlash.h"
#include "Classes/effects/EffShake.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/HTMLLabelTTF.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/TextLabel.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace {

// The first of every bead's state, linked through prevLive_ and nextLive_ (no allocation per bead).
BeadAttack*& firstLive() {
    static BeadAttack* first = nullptr;
    return first;
}

// Shared by the names of all beads. ensureName raises it before use, so the first name after a
// start or a dropAllLinks gets 1.
int& serialCounter() {
    static int n = 0;
    return n;
}

constexpr int kShakeTag = 999;
constexpr int kSignTag = 991;
// Indexed by the job number to build a sound file name; behitOnlyEff checks for 1 to 5 before it
// reads here, so the empty entry at 0 is just padding.
constexpr const char* kJobWords[] = {"", "zhan", "tu", "da", "she", "mo"};

LuaManage* host() { return LuaManage::sharedHD(true); }
void playEffect(const std::string& path) { host()->callScript("AudioEngine_playEffect", path); }

lune::Size winSize() { return lune::Stage::instance().viewport().designSize(); }

BattleBoard* board() { return BattleBoard::current(); }

// The node the battle's waits run on, or null without a battle.
lune::Node* battleNode() {
    BattleBoard* b = board();
    return b ? b->getBattleNode() : nullptr;
}

// Runs fn after `delay` seconds on the battle layer: a wait of the turn loop must not end with a
// bead that leaves the scene before it is over (and a bead out of the scene must not be kept alive
// by a wait of its own).
void later(lune::Node* fallback, float delay, std::function<void()> fn) {
    lune::Node* clock = battleNode() ? battleNode() : fallback;
    // A battle that is over (its layer gone from the scene) starts no more waits.
    if (!clock || !clock->isRunning()) return;
    clock->runAction(lune::act::sequence({lune::act::wait(delay), lune::act::call(std::move(fn))}));
}

// The battle is on screen. Once it has left (its end was announced and the scripts took it away,
// possibly inside the very callback now running), nothing more is started on its beads.
bool battleGoing() {
    lune::Node* n = battleNode();
    return n && n->isRunning();
}

// Looks (shakes, flashes) only for a bead still on screen.
bool onScreen(const lune::Node* n) { return n && n->parent(); }

lune::Node* subLayer(BattleBoard::SubLayer which) {
    BattleBoard* b = board();
    return b ? b->getSubLayer(which) : nullptr;
}

bool isMonster(const Bead* b) { return b->getBeadType() == Bead::kMonster; }

// Settings come as text. Callers turn numbers out of it with atoi or atof, where an empty text
// gives 0, and they treat 0 as "not set".
std::string roleSetting(const Bead* b, const char* key) { return EffBase::getEffNameByRole(b->getRoleName(), key); }

// The stand-off of a melee attacker and the place of its hits' pop-ups are worked from the effect
// point in the bead layer's space.
lune::Point effPoint(const Bead* b) { return b->getEffPos_parent(); }

// A change to a side's shared health. A side already at 0 takes no further losses, so its end
// ("lost", or "win" for the other side) is announced by the hit that emptied it and by no later one.
void changeSide(int value, int camp) {
    BattleBoard* board = BattleBoard::current();
    BattleSide* side = board ? board->getSide(camp) : nullptr;
    // Against the computer camp 2 has no shared health: its monsters keep their own.
    if (!side || (side->getHealth() <= 0 && value <= 0)) return;
    side->changeSideHealth(value);
}

// Accepts a null bead because buff damage and some skill hits have no attacker.
BeadModel* modelOf(const Bead* b) { return b ? b->getBeadModel() : nullptr; }

}  // namespace

// ---- the state ----------------------------------------------------------------------------------

BeadAttack::BeadAttack(Bead* bead) : bead_(bead) {
    nextLive_ = firstLive();
    if (nextLive_) nextLive_->prevLive_ = this;
    firstLive() = this;
}

namespace {
// A multiplier never set is the 1 every bead starts with (nothing is encoded for a bead that never
// attacks).
float decodedRate(const std::string& text) {
    return text.empty() ? 1.0f : static_cast<float>(EncryptUtil::getFloatByString(text));
}
}  // namespace

float BeadAttack::getAttackRate() const { return decodedRate(attackRate_); }
void BeadAttack::setAttackRate(float rate) { attackRate_ = EncryptUtil::getEncryptStr(rate); }
float BeadAttack::getAttackSocreRateNum() const {
    return decodedRate(attackSocreRateNum_);
}
void BeadAttack::setAttackSocreRateNum(float rate) { attackSocreRateNum_ = EncryptUtil::getEncryptStr(rate); }

BeadAttack::~BeadAttack() {
    if (prevLive_) prevLive_->nextLive_ = nextLive_;
    else firstLive() = nextLive_;
    if (nextLive_) nextLive_->prevLive_ = prevLive_;
    clearTargets();
    lune::releaseAndClear(nextAttacker);
    lune::releaseAndClear(lastAttacker);
}

// The skill in use is stored on the bead, not here, so code that asks the bead and code that asks
// this state see the same one.
SkillData* BeadAttack::getNowSkill() const { return bead_->getNowSkill(); }

void BeadAttack::setNowSkill(SkillData* skill) { bead_->setNowSkill(skill); }

bool BeadAttack::holdRunsOut(float dt) {
    hitTimer -= dt;
    if (hitTimer > 0) return false;
    setHitHold(0);
    return true;
}

void BeadAttack::dropAllLinks() {
    std::vector<BeadAttack*> states;
    for (BeadAttack* a = firstLive(); a; a = a->nextLive_) states.push_back(a);
    for (BeadAttack* a : states) {
        a->clearTargets();
        lune::releaseAndClear(a->nextAttacker);
        lune::releaseAndClear(a->lastAttacker);
        a->setNowSkill(nullptr);
    }
    serialCounter() = 0;
}

void BeadAttack::ensureName(Bead* bead) {
    if (!name_.empty()) return;
    BeadModel* m = bead->getBeadModel();
    std::string id = m ? m->getMyKemuId() : std::string();
    if (id.empty() && m) id = m->getMyID();
    name_ = RecordEntry::nameFor(bead->getCamp(), bead->getBeadType(), id, ++serialCounter());
}

// The link is retained. nextAttackBegin uses it up, while attackEnd follows it and leaves it in
// place.
void BeadAttack::setNextAttacker(Bead* next) { lune::assignRetained(nextAttacker, next); }

// No array counts as no targets, so loops over targetCount() need no null check of their own.
int BeadAttack::targetCount() const { return targets ? targets->count() : 0; }

// Needs an existing array and an index below targetCount(); neither is checked here.
Bead* BeadAttack::targetAt(int i) const { return static_cast<Bead*>(targets->getObjectAtIndex(i)); }

// The array is emptied before it is released, so another holder of the same array also sees it
// empty. enterAttackWithSkill works from its own copy for this reason.
void BeadAttack::clearTargets() {
    if (targets) targets->removeAllObjects();
    lune::releaseAndClear(targets);
}

// The callbacks sit on the role sprite, not on the bead. They must be set again when the sprite is
// replaced, and before an action starts, or its hit frame would go unheard.
void BeadAttack::listenToRole() {
    if (SpriteBase* role = bead_->getRoleSprite()) {
        role->setMyFrameEventCallFunc(this, &BeadAttack::actionEvent);
        role->setMyCompleteEventCallFunc(this, &BeadAttack::actionComplete);
    }
}

// ---- targets ------------------------------------------------------------------------------------

void BeadAttack::getAttackTarget(Bead* bead) {
    BeadAttack* a = &bead->attack();
    a->clearTargets();
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    if (isMonster(bead)) {
        SkillData* skill = a->getNowSkill();
        if (!skill) return;
        a->targets = LuaArray::create();
        a->targets->retain();
        lune::Ref<LuaArray> candidates(Fight_skill::getSkillTargetArr(1, skill->targetMap(), bead, skill->getMyRoleOwner()));
        int n = skill->getTagetNum();
        if (n < 1) n = candidates->count();
        for (int k = 0; k < n && candidates->count() > 0; ++k) {
            lune::Object* picked = candidates->getObjectAtIndex(static_cast<int>(lrand48() % candidates->count()));
            lune::Ref<lune::Object> keep(picked);
            candidates->removeObject(picked);
            Bead* b = dynamic_cast<Bead*>(picked);
            if (b && !isMonster(b)) a->targets->addObject(b);
        }
        return;
    }
    if (m->getBuffHuiheNumValue(18) != 0 || m->getBuffHuiheNumValue(Bead::kStunValue) != 0) return;
    a->targets = LuaArray::create();
    a->targets->retain();
    BattleBoard* l = board();
    if (!l) return;
    const int enter = BattleRules::getInstance()->getEnterType();
    const int wanted = a->getNowSkill() ? a->getNowSkill()->getTagetNum() : 1;
    if (enter == BattleRules::kEnterPvp || enter == BattleRules::kEnterPvp2) {
        BattleSide* other = l->getSide(bead->getCamp() == 1 ? 2 : 1);
        if (other && wanted > 1) {
            for (int c = GRID_WIDTH - 1; c >= 0 && a->targets->count() < wanted; --c) {
                for (int r = 0; r < GRID_HEIGHT && a->targets->count() < wanted; ++r) {
                    if (Bead* t = other->getBeadAt(r, c)) a->targets->addObject(t);
                }
            }
        } else if (other) {
            Bead* t = other->getBeadAt(GRID_HEIGHT - 2, std::min(2, GRID_WIDTH - 1));
            if (t) a->targets->addObject(t);
        }
    } else {
        Bead* first = l->getTargetBead();
        if (!first || first->getIsDied()) {
            first = nullptr;
            for (int k = 1; k <= 4 && !first; ++k) {
                Bead* e = l->getEnemyInSlot(k);
                if (e && !e->getIsDied()) first = e;
            }
        }
        if (first) a->targets->addObject(first);
        if (first && wanted > 1) {
            for (int k = 1; k <= 4 && a->targets->count() < wanted; ++k) {
                Bead* e = l->getEnemyInSlot(k);
                if (e && e != first && !e->getIsDied()) a->targets->addObject(e);
            }
        }
    }
    for (int i = 0; i < a->targets->count(); ++i) a->targetAt(i)->attack().setBehitConst(1, false);
}

// ---- starting ---------------------------------------------------------------------------------

int BeadAttack::attackTypeOf(Bead* bead, bool withSkill) {
    const char* key = withSkill ? "spattack_type" : "attack_type";
    if (isMonster(bead)) return std::atoi(roleSetting(bead, key).c_str()) == 3 ? kArcShot : kStraightShot;
    const int type = std::atoi(roleSetting(bead, key).c_str());
    if (type >= 1) return type;
    BeadModel* m = bead->getBeadModel();
    const int job = m ? m->getZhiye() : 0;
    // The special attack is made up close whatever the job.
    if (bead->attack().isBisha) return kMelee;
    if (job == 4) return kStraightShot;
    if (job == 5) return kArcShot;
    return kMelee;
}

void BeadAttack::enterAttack(Bead* bead) {
    if (!battleGoing()) return;
    lune::Ref<Bead> keep(bead);
    BeadAttack* a = &bead->attack();
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    BattleBoard* l = board();
    if (!isMonster(bead) && m->getIntValueDic("linkIndex") == 1 && l) {
        LuaArray* all = l->getAllBeadArr();
        for (int i = 0; i < all->count(); ++i) {
            Bead* b = static_cast<Bead*>(all->getObjectAtIndex(i));
            if (b->getCamp() != bead->getCamp() || isMonster(b)) continue;
            BeadModel* bm = b->getBeadModel();
            b->unSelectMe(bm && bm->getIntValueDic("linkIndex") == 0);
        }
    }
    if (bead->getBeadType() == Bead::kHealing) {
        if (m->getBuffHuiheNumValue(18) == 0) {
            attackAction(bead);
        } else {
            nextAttackBegin(bead);
            bead->deleteMeByAction();
        }
        return;
    }
    if (isMonster(bead)) {
        if (!bead->getIsMainBead()) return;
        SkillData* skill = a->getNowSkill();
        if (!skill || !skill->checkCanUseDirect()) {
            attackEnd(bead);
            return;
        }
        useShieldOrWeakPointSkill(bead);
        getAttackTarget(bead);
        if (a->targetCount() == 0) {
            setNowEnemyUseSKill(bead, checkSkillUse(m));
            attackEnd(bead);
            return;
        }
        float wait = 0;
        for (int i = 0; i < a->targetCount(); ++i) wait = showTargetSign(a->targetAt(i));
        later(bead, wait, [keep] { enemyAttackAction(keep.get()); });
        return;
    }
    const int type = attackTypeOf(bead, a->getNowSkill() != nullptr);
    bead->attack().setAttackConst(0);
    if (a->targetCount() == 0) {
        a->setNowSkill(nullptr);
        nextAttackBegin(bead);
        bead->deleteMeByAction();
        return;
    }
    const int extra = m->getProNumValue(26);
    for (int i = 0; i < a->targetCount(); ++i) {
        // The hits counted here are the hits sent: max(1, the skill's count), + extra hits.
        const int h = std::max(1, a->getNowSkill() ? a->getNowSkill()->getSkillAttackConst() : 1) + std::max(0, extra);
        bead->attack().setAttackConst(bead->attack().getAttackConst() + h);
        a->targetAt(i)->attack().setBehitConst(h - 1, false);
    }
    Bead* target = a->targetAt(0);
    BattleBoard* fl = board();
    if (a->isBisha && fl) {
        fl->showBishaBg();
        bead->showMe(true);
        if (lune::Node* info = bead->getInfoNode()) info->setVisible(false);
        SpriteBase* role = bead->getRoleSprite();
        if (role && role->checkHaveActionByLabel("attack")) {
            role->gotoAndStop("attack", 1, false);
            role->stopWithFrame(1);
        }
        const lune::Point centre(gridWidth * GRID_WIDTH / 2.0f, gridHeight * GRID_HEIGHT / 2.0f + beadOffY);
        bead->runAction(lune::act::sequence({lune::act::moveTo(0.15f, centre), lune::act::call([keep] {
                                                 EffBase::setFocusEff(keep->getEffPos_parent(), 0.15f);
                                             }),
                                             lune::act::wait(0.8f), lune::act::call([] { EffBase::cancelFousEff(0.15f); }),
                                             lune::act::wait(0.15f), lune::act::call([keep] { bishaEff(keep.get()); })}));
    } else if (type == kMelee || type == kMeleeLarge) {
        BeadAttack* t = &target->attack();
        t->attackSlot = (t->attackSlot + 1) % 3;
        bead->setZOrder(GRID_HEIGHT + t->attackSlot + 3);
        const float facing = bead->getCamp() == 1 ? 1.0f : -1.0f;
        lune::Point standOff(gridWidth * facing, (0.5f * t->attackSlot - 0.3f) * gridHeight);
        if (type == kMeleeLarge) standOff.x += facing * target->getShowSize().width * 0.5f;
        const lune::Point te = effPoint(target);
        const lune::Point stand = te - standOff;
        const lune::Point d = te - standOff;
        const float dist = std::sqrt(d.x * d.x + d.y * d.y);
        if (SpriteBase* role = bead->getRoleSprite(); role && role->checkHaveActionByLabel("run")) role->gotoAndStop("run", 1, true);
        const float duration = dist * 0.5f / winSize().height / 3.0f;
        bead->stopActionByTag(Bead::kMoveTag);
        bead->runAction(lune::act::sequence({lune::act::moveTo(duration, stand), lune::act::call([keep] { attackAction(keep.get()); })}));
    } else {
        attackAction(bead);
    }
    // The hand-over waits on the battle layer: the hero may leave the grid before it comes.
    const float handOver = a->getNowSkill() ? 0.35f : 0.15f;
    later(bead, handOver, [keep] { nextAttackBegin(keep.get()); });
}

void BeadAttack::attackAction(Bead* bead) {
    BeadAttack* a = &bead->attack();
    SpriteBase* role = bead->getRoleSprite();
    if (bead->getBeadType() == Bead::kHealing) {
        attackHit(bead);
        return;
    }
    std::string label = "attack";
    if (a->getNowSkill()) {
        if (!a->isBisha && role && role->checkHaveActionByLabel("spattack")) label = "spattack";
    } else {
        playEffect("sound/effect/S_sp_" + roleSetting(bead, "sextype") + ".mp3");
    }
    a->deleteDelay = 0;
    if (role && role->checkHaveActionByLabel(label)) {
        a->listenToRole();
        role->gotoAndStop(label, 1, false);
        return;
    }
    if (a->isBisha) return;  // the special attack lands its hit itself
    // A role without an attack animation hits at once and leaves when its hits have landed.
    attackHit(bead);
    bead->deleteMeByAction();
}

void BeadAttack::actionEvent(const std::string& label, int frame, int frameCount) {
    SpriteBase* role = bead_->getRoleSprite();
    if (!role) return;
    if (label == "hit") {
        if (frame == frameCount && !getHitHold() && getHitTimer() > 0) {
            setHitHold(getHitTimer());
            role->stopWithFrame(frame);
        }
        return;
    }
    if (isBisha) return;
    // Asked on every frame of every attack: the keys are built in one reused buffer, not anew.
    static std::string key;
    key.assign(label).append("_eff_frame");
    const int effFrame = role->getIntValueDic(key);
    if (effFrame > 0 && frame == effFrame) {
        const std::string name = roleSetting(bead_, (label + "_eff").c_str());
        lune::Node* effects = subLayer(BattleBoard::kEffect);
        if (!name.empty() && effects) {
            if (EffBase* eff = EffBase::creatEffView(name, effects, bead_->position() + role->position())) {
                eff->setScale(2 * eff->scaleX() * role->scaleX(), 2 * eff->scaleY() * role->scaleY());
                eff->setScaleX(std::fabs(eff->scaleX()) * (bead_->getCamp() == 1 ? 1.0f : -1.0f));
                // The hero stays until its attack's effect has played out.
                deleteDelay = std::max(0.0f, eff->getMyLastTime() - role->getLastTime());
            }
        }
    }
    if (label == "attack" || label == "spattack" || label == "spattack2") {
        key.assign(label).append("_frame");
        int hitFrame = role->getIntValueDic(key);
        if (hitFrame < 1) {
            hitFrame = frameCount / 2 + 1;
            role->setIntValueDic(key, hitFrame, true);
        }
        if (frame == hitFrame) {
            if (isMonster(bead_)) enemyAttackFunEvent(bead_);
            else attackHit(bead_);
        }
    }
}

void BeadAttack::actionComplete(const std::string& label, int, int) {
    SpriteBase* role = bead_->getRoleSprite();
    if (!role) return;
    if (label == "attack" || label == "spattack") {
        if (isMonster(bead_)) {
            role->gotoAndStop("standby", 1, true);
            return;
        }
        if (isBisha) return;
        lune::Ref<Bead> keep(bead_);
        if (deleteDelay > 0) {
            later(bead_, deleteDelay, [keep] { keep->deleteMeByAction(); });
        } else {
            bead_->deleteMeByAction();
        }
        return;
    }
    if (label == "hit") {
        setHitHold(0);
        role->gotoAndStop("standby", 1, true);
        return;
    }
    if (label == "change") {
        bead_->changeRoleName();
        // The new role is a new sprite: it reports here too.
        listenToRole();
        return;
    }
    // Any other action plays again from its start.
    role->gotoAndStop(label, 1, false);
}

// ---- the hit moment ---------------------------------------------------------------------------

void BeadAttack::attackHit(Bead* bead) {
    if (!battleGoing()) return;
    BeadAttack* a = &bead->attack();
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    if (bead->getBeadType() == Bead::kHealing) {
        playEffect("sound/effect/S_recover.mp3");
        lune::Node* effects = subLayer(BattleBoard::kEffect);
        EffBase* eff = effects ? EffBase::creatEffView("swf_eff_jiaxue", effects, effPoint(bead)) : nullptr;
        const int amount = TransformType::FloatToInt(static_cast<float>(m->getRecover()) * a->getAttackRate() * a->getAttackSocreRateNum());
        if (BattleBoard* l = board()) {
            if (BattleSide* side = l->getSide(bead->getCamp())) {
                side->addPendingHealing(amount);
            }
        }
        RecordEntry::add({"heal", a->name(), "", -1, amount, "", "", 0, 0, ""});
        lune::Ref<Bead> keep(bead);
        const float d = eff ? eff->getMyLastTime() : 0;
        later(bead, d, [keep] {
            keep->deleteMeByAction();
            EffBase::cancelFousEff(0.02f);
        });
        return;
    }
    enterAttackWithSkill(bead, a->getNowSkill());
}

void BeadAttack::enterAttackWithSkill(Bead* bead, SkillData* skill) {
    if (!battleGoing()) return;
    BeadAttack* a = &bead->attack();
    if (a->targetCount() == 0) return;
    const std::string bulletName = roleSetting(bead, skill ? "spattack_bullet" : "attack_bullet");
    const int type = attackTypeOf(bead, skill != nullptr);
    float spacing = 0.12f;
    if (skill) {
        const float s = static_cast<float>(std::atof(roleSetting(bead, "spattack_space").c_str()));
        if (s > 0) spacing = s;
    }
    lune::Ref<Bead> keep(bead);
    lune::Ref<SkillData> keepSkill(skill);
    const bool hero = bead->getBeadType() == Bead::kHero;
    BeadModel* am = bead->getBeadModel();
    const int camp = bead->getCamp();
    if (skill && hero) {
        if (LuaArray* subs = skill->getMySkillArr()) {
            lune::Ref<LuaArray> hold(subs);
            for (int i = subs->count() - 1; i >= 0; --i) {
                auto* sub = dynamic_cast<SkillData*>(subs->getObjectAtIndex(i));
                if (!sub) continue;
                if (sub->getSkillType() == SkillData::kGiveBuff) {
                    lune::Ref<LuaArray> reach(Fight_skill::getSkillTargetArr(camp, sub->targetMap(), bead, sub->getMyRoleOwner()));
                    if (reach->containsObject(bead)) Fight_skill::beSKillByTiaojian(bead, sub);
                }
                if (sub->getSkillType() != SkillData::kDamage) Fight_skill::useSkill(sub, bead, camp);
            }
        }
    }
    if (skill) {
        LuaArray* marked = skill->getArrayValueDic("buffTarget");
        if (!marked) {
            skill->setArrayValueDic("buffTarget", LuaArray::create());
            marked = skill->getArrayValueDic("buffTarget");
        }
        for (int i = 0; i < a->targetCount(); ++i) {
            if (!marked->containsObject(a->targetAt(i))) marked->addObject(a->targetAt(i));
        }
    }
    const int hits = std::max(1, skill ? skill->getSkillAttackConst() : 1) + std::max(0, am ? am->getProNumValue(26) : 0);
    lune::Ref<LuaArray> hitTargets(LuaArray::create());
    for (int i = 0; i < a->targetCount(); ++i) hitTargets->addObject(a->targetAt(i));
    for (int i = 0; i < hitTargets->count(); ++i) {
        lune::Ref<Bead> target(static_cast<Bead*>(hitTargets->getObjectAtIndex(i)));
        for (int j = 0; j < hits; ++j) {
            auto land = [keep, target, keepSkill, hero, j] {
                if (j == 0) {
                    if (keepSkill) {
                        if (BattleBoard* l = board()) l->shakeSceen();
                    }
                    if (hero) checkShield(target.get(), keep.get());
                }
                behit(target.get(), keep.get(), keepSkill.get());
            };
            lune::Node* effects = subLayer(BattleBoard::kEffect);
            EffBase* shot = nullptr;
            if (!bulletName.empty() && effects) shot = EffBase::creatEffView(bulletName, effects, effPoint(bead), 1, 12, true);
            if (!shot) {
                if (j == 0) land();
                else later(bead, spacing * j, land);
                continue;
            }
            const float facing = bead->getCamp() == 1 ? 1.0f : -1.0f;
            lune::Point s = effPoint(bead);
            if (hero) s = s + lune::Point(facing * (gridWidth / 2), gridHeight / 4);
            else s = s + lune::Point(facing * bead->getShowSize().width * 0.5f, 0);
            lune::Point e = effPoint(target.get());
            if (type == kStraightShot) e.y += static_cast<float>(lrand48() % 150) - 75;
            const float dx = e.x - s.x, dy = e.y - s.y;
            const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
            float t = static_cast<float>(d) / winSize().width * 0.5f;
            int bend = static_cast<int>(static_cast<float>(d) * 150 / winSize().width);
            if (type == kStraightShot) {
                bend = 0;
                t *= 0.5f;
            }
            const float angle = std::atan2(dy, dx) + static_cast<float>(M_PI) / 2;
            const lune::Point mid((s.x + e.x) / 2 + bend * std::cos(angle), (s.y + e.y) / 2 + bend * std::sin(angle));
            shot->setPosition(s);
            shot->setVisible(false);
            const std::string sound = type == kStraightShot ? "sound/effect/S_b_she.mp3" : "sound/effect/S_b_mo.mp3";
            shot->runAction(lune::act::sequence({
                lune::act::wait(spacing * j),
                lune::act::show(),
                lune::act::call([sound] { playEffect(sound); }),
                lune::act::bezierTo(t, lune::BezierPath{mid, mid, e}),
                lune::act::call(land),
                lune::act::removeSelf(),
            }));
        }
    }
}

// ---- hand-over --------------------------------------------------------------------------------

void BeadAttack::nextAttackBegin(Bead* bead) {
    if (!battleGoing()) return;
    BeadAttack* a = &bead->attack();
    if (!a->nextAttacker) return;
    lune::Ref<Bead> next(a->nextAttacker);
    lune::releaseAndClear(a->nextAttacker);
    enterAttack(next.get());
}

void BeadAttack::attackEnd(Bead* bead) {
    if (!battleGoing()) return;
    BeadAttack* a = &bead->attack();
    a->clearTargets();
    if (a->nextAttacker) {
        lune::Ref<Bead> next(a->nextAttacker);
        enterAttack(next.get());
    } else {
        EventData::dispatchevent("FightLayer_showBehit");
    }
}

void BeadAttack::behitDelay(Bead* target, Bead* attacker) {
    if (!battleGoing()) return;
    lune::Ref<Bead> keepTarget(target);
    BeadAttack* t = &target->attack();
    if (attacker && attacker->getBeadType() == Bead::kHero) {
        const int before = attacker->attack().getAttackConst();
        attacker->attack().setAttackConst(std::max(0, before - 1));
        if (before == 1) {
            BeadAttack* a = &attacker->attack();
            a->clearTargets();
            // A hero still showing its attack's effect leaves when that ends, unless it has already
            // walked off and was held back for this hit (its effect ended first): it leaves now.
            if (a->deleteDelay <= 0 || a->leaveHeldBack) attacker->deleteMeByAction();
            // The hero's leaving may have ended the battle.
            if (!battleGoing()) return;
        }
    }
    target->attack().setBehitConst(-1, false);
    if (target->attack().getBehitConst() < 0) target->attack().setBehitConst(0, true);
    if (isMonster(target)) {
        if (target->getIsDied() && target->attack().getBehitConst() == 0) {
            target->deleteMeByAction();
        } else if (BattleBoard* l = board(); l && l->isEnemyBuffPhase()) {
            if (TurnProgress::buffHitLanded()) l->enemyAction();
        }
    } else if (target->attack().getBehitConst() == 0 && t->lastAttacker && isMonster(t->lastAttacker)) {
        BeadAttack* m = &t->lastAttacker->attack();
        m->enemyAttackCount -= 1;
        if (m->enemyAttackCount <= 0) {
            m->enemyAttackCount = 0;
            attackEnd(t->lastAttacker);
        }
    }
    // The attacker is forgotten once every hit aimed at this bead has landed: a later hit of the
    // same attack is still on its way and must still count the attacker's targets down.
    if (target->attack().getBehitConst() == 0) lune::releaseAndClear(t->lastAttacker);
}

// ---- the lock-on sign -------------------------------------------------------------------------

namespace {

// The sign under `parent`, reused when there (its running pulse stopped), else made; true when new.
bool signOn(lune::Node* parent, const char* picture, int z, lune::Node*& sign) {
    sign = parent->getChildByTag(kSignTag);
    if (sign) {
        // This stops the removal at the end of the old pulse too, so the caller has to run a new
        // one or the sign would stay.
        sign->stopAllActions();
        return false;
    }
    sign = lune::Sprite::create(picture);
    // An empty sprite stands in when the picture cannot be loaded, so callers have a node to
    // animate.
    if (!sign) sign = lune::Sprite::create();
    parent->addChild(sign, z, kSignTag);
    return true;
}

}  // namespace

float BeadAttack::showTargetSign(Bead* bead) {
    lune::Node* sign = nullptr;
    if (isMonster(bead)) {
        lune::Node* l = battleNode();
        if (!l) return 1.2f;
        signOn(l, "ui/common/fight_taget_1.png", 100, sign);
        sign->setPosition(effPoint(bead));
        sign->setScale(1.2f);
        sign->setOpacity(100);
        lune::FiniteTimeAction* pulse = lune::act::sequence({lune::act::spawn({lune::act::scaleTo(0.3f, 0.8f), lune::act::fadeTo(0.3f, 255)}),
                                                             lune::act::spawn({lune::act::scaleTo(0.3f, 1.2f), lune::act::fadeTo(0.3f, 100)})});
        sign->runAction(lune::act::sequence({lune::act::repeat(pulse, 2), lune::act::removeSelf()}));
        return 1.2f;
    }
    if (signOn(bead, "ui/common/fight_taget_2.png", 10, sign)) playEffect("sound/effect/S_lockon.mp3");
    sign->setPosition(bead->getEffOffset());
    sign->setScale(1.2f);
    sign->runAction(lune::act::sequence({lune::act::scaleTo(0.3f, 0.8f), lune::act::scaleTo(0.3f, 1.2f), lune::act::removeSelf()}));
    return 0.6f;
}

// ---- hits -------------------------------------------------------------------------------------

int BeadAttack::behit(Bead* target, Bead* attacker, SkillData* skill) {
    BeadAttack* t = &target->attack();
    BeadModel* tm = target->getBeadModel();
    RoleModel* am = modelOf(attacker);
    if (!am && skill) am = skill->getMyRoleOwner();
    if (!tm) return 0;
    lune::assignRetained(t->lastAttacker, attacker);
    BattleBoard* l = board();
    BattleRules* fm = BattleRules::getInstance();
    int result = 0;
    if (skill) {
        lune::Ref<SkillData> keepSkill(skill);
        if (LuaArray* marked = skill->getArrayValueDic("buffTarget"); marked && marked->containsObject(target)) {
            marked->removeObject(target);
            if (LuaArray* subs = skill->getMySkillArr()) {
                lune::Ref<LuaArray> hold(subs);
                const int camp = attacker ? attacker->getCamp() : skill->getIntValueDic("camp");
                for (int i = subs->count() - 1; i >= 0; --i) {
                    auto* sub = dynamic_cast<SkillData*>(subs->getObjectAtIndex(i));
                    if (!sub || sub->getSkillType() != SkillData::kGiveBuff) continue;
                    lune::Ref<LuaArray> reach(Fight_skill::getSkillTargetArr(camp, sub->targetMap(), attacker, sub->getMyRoleOwner()));
                    if (reach->containsObject(target)) Fight_skill::beSKillByTiaojian(target, sub);
                }
            }
        }
        result = changeHealthBySkill(target, attacker, skill);
    } else {
        int kind = 0;
        if (am && !(l && l->isGuideSquad())) kind = fm->getAttackResurt(am, tm);
        int change = -1;
        if (am) {
            const BeadAttack* a = &attacker->attack();
            change = HitPipeline::normalHitChange(am->getAttack(), a->getAttackRate(), a->getAttackSocreRateNum(), tm->getProNum(25), tm->getProNumValue(25));
        }
        result = changeHealthByNums(target, attacker, change, kind);
        behitEff(target, attacker, t->hitKind);
    }
    if (target->getCamp() == 2 && l) {
        const int score = HitPipeline::scoreFor(l->getChainLength(), result, *fm);
        if (score != 0) {
            fm->setTotalScore(score, false);
            EventData::dispatchevent("updataFightScore");
        }
        if (isMonster(target) && am) target->showChain(am->getIntValueDic("linkIndex"));
    }
    return result;
}

int BeadAttack::changeHealthBySkill(Bead* target, Bead* attacker, SkillData* skill) {
    BeadAttack* t = &target->attack();
    BeadModel* tm = target->getBeadModel();
    RoleModel* am = modelOf(attacker);
    if (!am) am = skill->getMyRoleOwner();
    BattleBoard* l = board();
    const float rates = attacker ? attacker->attack().getAttackRate() * attacker->attack().getAttackSocreRateNum() : 1.0f;
    const int q = HitPipeline::skillTakenProperty(t->isBisha, attacker && attacker->attack().isBisha);
    const int change = HitPipeline::skillHitChange(am ? am->getAttack() : 0, skill->getAddValuePercent(14), skill->getAddValue(14),
                                                   rates, tm->getProNum(q), tm->getProNumValue(q));
    const float r = static_cast<float>(lrand48()) * (1.0f / 2147483648.0f) * 100.0f;
    int kind = HitPipeline::skillHitKind(skill->getIntValueDic("pro_9"), skill->getIntValueDic("pro_5"), skill->getIntValueDic("pro_8"), r);
    if (kind < 0) kind = am && !(l && l->isGuideSquad()) ? BattleRules::getInstance()->getAttackResurt(am, tm) : 0;
    const int result = changeHealthByNums(target, attacker, change, kind, skill->getSkillID());
    behitEff(target, attacker, t->hitKind, true);
    return result;
}

int BeadAttack::behitByBuff(Bead* target, int amount, const std::string& buffId) {
    // Only the other side's buff phase waits for buff hits, and only on its monsters, whose
    // landing counts them down.
    if (isMonster(target) && board() && board()->isEnemyBuffPhase()) TurnProgress::buffHitStarted();
    const int result = changeHealthByNums(target, nullptr, amount, 0, "", buffId);
    if (isMonster(target)) {
        target->attack().setBehitConst(1, false);
        if (BattleBoard* l = board()) {
            BattleRules* fm = BattleRules::getInstance();
            const int score = HitPipeline::scoreFor(1, result, *fm);
            if (score != 0) {
                fm->setTotalScore(score, false);
                EventData::dispatchevent("updataFightScore");
            }
            (void)l;
        }
    }
    behitEff(target, nullptr, 0);
    return result;
}

void BeadAttack::behitByAttackSkill(Bead* target, SkillData* skill) {
    if (!skill) return;
    LuaArray* marked = skill->getArrayValueDic("buffTarget");
    if (!marked) {
        skill->setArrayValueDic("buffTarget", LuaArray::create());
        marked = skill->getArrayValueDic("buffTarget");
    }
    if (!marked->containsObject(target)) marked->addObject(target);
    RoleModel* owner = skill->getMyRoleOwner();
    // The skill's hits and the role's extra hits, spaced by the whole seconds of "spattack_space".
    const int n = skill->getSkillAttackConst() + (owner ? owner->getProNumValue(26) : 0);
    float space = 0;
    if (owner) space = static_cast<float>(std::atoi(EffBase::getEffNameByRole(owner->getRoleName(), "spattack_space").c_str()));
    target->attack().setBehitConst(n, true);
    if (n <= 0) return;
    lune::Ref<Bead> keep(target);
    lune::Ref<SkillData> keepSkill(skill);
    std::vector<lune::FiniteTimeAction*> steps;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && space > 0) steps.push_back(lune::act::wait(space));
        steps.push_back(lune::act::call([keep, keepSkill] { behit(keep.get(), nullptr, keepSkill.get()); }));
    }
    lune::Node* clock = battleNode() ? battleNode() : static_cast<lune::Node*>(target);
    clock->runAction(lune::act::sequence(steps));
}

void BeadAttack::reHealthEnemy(Bead* target, int amount) {
    BeadModel* tm = target->getBeadModel();
    if (!tm) return;
    tm->setHealth(amount, false);
    target->updateBlood(false);
    if (lune::Node* effects = subLayer(BattleBoard::kEffect)) EffBase::creatEffView("swf_eff_jiaxue", effects, effPoint(target));
    RecordEntry::add({"heal", target->attack().name(), "", -1, amount, "", "", 0, 0, ""});
}

// ---- monsters ---------------------------------------------------------------------------------

void BeadAttack::enemyAttackAction(Bead* bead) {
    if (!battleGoing()) return;
    lune::Ref<Bead> keep(bead);
    BeadAttack* a = &bead->attack();
    std::vector<lune::FiniteTimeAction*> steps;
    if (a->getNowSkill() && a->getNowSkill()->getStringValueDic("focusable") == "1") {
        steps.push_back(lune::act::call([keep] { EffBase::setFocusEff(keep->getEffPos_parent(), 0.15f); }));
        steps.push_back(lune::act::wait(0.4f));
        steps.push_back(lune::act::call([] { EffBase::cancelFousEff(0.15f); }));
        steps.push_back(lune::act::wait(0.25f));
    }
    steps.push_back(lune::act::moveBy(0.05f, {10, 0}));
    steps.push_back(lune::act::moveBy(0.1f, {-40, 0}));
    steps.push_back(lune::act::call([keep] { enemyAttackFun(keep.get()); }));
    steps.push_back(lune::act::wait(0.15f));
    steps.push_back(lune::act::moveBy(0.1f, {30, 0}));
    bead->runAction(lune::act::sequence(steps));
}

void BeadAttack::enemyAttackFun(Bead* bead) {
    if (!battleGoing()) return;
    BeadAttack* a = &bead->attack();
    if (!a->getNowSkill()) {
        attackEnd(bead);
        return;
    }
    SpriteBase* role = bead->getRoleSprite();
    if (role && role->checkHaveActionByLabel("attack")) {
        a->listenToRole();
        role->gotoAndStop("attack", 1, false);
        return;
    }
    if (role && onScreen(bead)) role->runAction(EffFlash::create(0.12f, 3, lune::Rgb(255, 255, 255)));
    enemyAttackFunEvent(bead);
}

void BeadAttack::enemyAttackFunEvent(Bead* bead) {
    if (!battleGoing()) return;
    lune::Ref<Bead> keep(bead);
    BeadAttack* a = &bead->attack();
    if (!a->getNowSkill()) return;
    lune::Ref<SkillData> skill(a->getNowSkill());
    playEffect("sound/effect/S_sp_" + roleSetting(bead, "sextype") + ".mp3");
    skill->setIntValueDic("camp", bead->getCamp(), true);
    SkillData* damage = nullptr;
    if (LuaArray* subs = skill->getMySkillArr()) {
        for (int i = subs->count() - 1; i >= 0 && !damage; --i) {
            auto* sub = dynamic_cast<SkillData*>(subs->getObjectAtIndex(i));
            if (sub && sub->getSkillType() == SkillData::kDamage) damage = sub;
        }
    }
    lune::Ref<SkillData> keepDamage(damage);
    RecordEntry::add({"skill", a->name(), "", -1, 0, skill->getSkillID(), "", 0, 0, ""});
    skill->useSkillDirect();
    if (damage) {
        BeadModel* m = bead->getBeadModel();
        const int hits = std::max(1, damage->getSkillAttackConst() + (m ? m->getProNumValue(26) : 0));
        for (int i = 0; i < a->targetCount(); ++i) a->targetAt(i)->attack().setBehitConst(hits, true);
        enterAttackWithSkill(bead, damage);
    }
    setNowEnemyUseSKill(bead, checkSkillUse(bead->getBeadModel()));
}

void BeadAttack::setNowEnemyUseSKill(Bead* bead, SkillData* skill) {
    BeadAttack* a = &bead->attack();
    a->setNowSkill(skill);
    const std::string info = skill ? skill->getSkillInfo() : std::string();
    if (info.empty()) {
        bead->removeChildByTag(kBubbleTag);
        SkillBubbles::place(board());
        return;
    }
    lune::Node* bubble = bead->getChildByTag(kBubbleTag);
    if (!bubble) {
        lune::Sprite* s = lune::Sprite::createWithSpriteFrameName("enemydialog.png");
        bubble = s ? static_cast<lune::Node*>(s) : lune::Node::create();
        bubble->setPosition(0, bead->getShowSize().height);
        bead->addChild(bubble, 5, kBubbleTag);
    }
    // The skill's info is rich text (runs of fonts, colours and pictures).
    auto* label = dynamic_cast<HTMLLabelTTF*>(bubble->getChildByTag(kBubbleLabelTag));
    if (!label) {
        label = HTMLLabelTTF::create("", normalFontName, 22, lune::Rgb(0, 0, 0));
        label->setPosition(bubble->contentSize().width / 2, bubble->contentSize().height / 2 + 6);
        bubble->addChild(label, 0, kBubbleLabelTag);
    }
    label->setString(info);
    label->setAnchorPoint({0.5f, 0.5f});
    // A text longer than the bubble is shrunk to fit it, so it never runs past the bubble's edge
    // (nor, for the column at the screen's right, off the screen).
    const float room = bubble->contentSize().width - 24;
    const float wide = label->contentSize().width;
    label->setScale(room > 0 && wide > room ? room / wide : 1.0f);
    SkillBubbles::place(board());
}

namespace {

// Compares identity, not content: the skill has to be the very object the model holds. Null counts
// as no defence skill.
bool isDefenceSkill(RoleModel* m, lune::Object* s) {
    return s && (s == m->getShieldSkill() || s == m->getWeakPointSkill() || s == m->getFangSkill() || s == m->getXixueSkill());
}

}  // namespace

// Picks the next skill in list order and moves the cursor on. Defence skills are passed over
// because useShieldOrWeakPointSkill uses them. For A, D, B with D a defence skill, the calls give
// A, then B, then B again. Returns null for an empty list.
SkillData* BeadAttack::checkSkillUse(BeadModel* m) {
    LuaArray* list = m ? m->get_enemySkillArr() : nullptr;
    if (!list || list->count() == 0) return nullptr;
    const int n = list->count();
    // Brings a cursor outside the list back into it before it is used as an index.
    int c = std::clamp(m->getSkillCursor(), 0, n - 1);
    auto at = [list](int i) { return dynamic_cast<SkillData*>(list->getObjectAtIndex(i)); };
    while (c < n && isDefenceSkill(m, list->getObjectAtIndex(c))) ++c;
    if (c >= n) {
        // Nothing usable from the cursor on: take the last one before it. If the list holds
        // defence skills alone, the first entry is returned all the same.
        for (int i = n - 1; i >= 0; --i) {
            if (!isDefenceSkill(m, list->getObjectAtIndex(i))) {
                m->setSkillCursor(i);
                return at(i);
            }
        }
        m->setSkillCursor(0);
        return at(0);
    }
    SkillData* skill = at(c);
    // The cursor stays on the last skill once there: the last skill repeats.
    m->setSkillCursor(std::min(c + 1, n - 1));
    if (skill) {
        // A picked skill starts its cooldown from the beginning. initEnemySkill corrects this for
        // the first skill of a fight.
        skill->setCurrentCD(0, true);
        skill->setCDIng(true);
    }
    return skill;
}

void BeadAttack::useShieldOrWeakPointSkill(Bead* bead) {
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    const bool absent[4] = {m->getShildColorCount() == 0, m->getWeakPoint() <= 0, m->getFangTarget() <= 0, m->getXixueTarget() <= 0};
    ModelProBase* skills[4] = {m->getShieldSkill(), m->getWeakPointSkill(), m->getFangSkill(), m->getXixueSkill()};
    for (int i = 0; i < 4; ++i) {
        auto* skill = dynamic_cast<SkillData*>(skills[i]);
        if (!absent[i] || !skill) continue;
        if (LuaArray* subs = skill->getMySkillArr()) {
            lune::Ref<LuaArray> hold(subs);
            for (int k = subs->count() - 1; k >= 0; --k) {
                if (auto* sub = dynamic_cast<SkillData*>(subs->getObjectAtIndex(k))) Fight_skill::useSkill(sub, bead, bead->getCamp(), 1);
            }
        }
        bead->attack().enemyAttackCount = 0;
    }
}

void BeadAttack::initEnemySkill(Bead* bead) {
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    if (LuaArray* list = m->get_enemySkillArr()) {
        for (int i = 0; i < list->count(); ++i) {
            if (auto* skill = dynamic_cast<SkillData*>(list->getObjectAtIndex(i))) skill->setMyOwner(bead);
        }
    }
    SkillData* skill = checkSkillUse(m);
    if (skill) {
        const int cd = skill->getSkillCD();
        // Moves the first skill ahead in its cooldown. With a cooldown of 3, an initial value of 3
        // starts at 1, while an initial value of 1 or 0 starts at 3, which means ready. This must
        // follow checkSkillUse, which sets the cooldown to 0.
        skill->setCurrentCD(std::min(cd, cd - m->getSkillInitCD() + 1), true);
        if (skill->getCurrentCD() >= cd) skill->setCDIng(false);
    }
    setNowEnemyUseSKill(bead, skill);
    useShieldOrWeakPointSkill(bead);
    bead->updataInfoShow();
}

void BeadAttack::takeReadySpSkill(Bead* bead) {
    BeadModel* m = bead->getBeadModel();
    BeadAttack* a = &bead->attack();
    a->setNowSkill(m ? m->getActiveSpSkill() : nullptr);
    if (a->getNowSkill()) RecordEntry::add({"skill", a->name(), "", -1, 0, a->getNowSkill()->getSkillID(), "", 0, 0, ""});
}

void BeadAttack::takeSpecialAttack(Bead* bead) {
    lune::Ref<SkillData> skill(Fight_skill::creatSkillData("600001", Json::Value()));
    if (!skill) return;
    skill->setMyOwner(bead);
    BeadAttack* a = &bead->attack();
    a->setNowSkill(skill.get());
    a->isBisha = true;
}

void BeadAttack::bishaEff(Bead* bead) {
    lune::Ref<Bead> keep(bead);
    BeadModel* m = bead->getBeadModel();
    const float d = host()->callScriptFor<float>("showBishaEff", m ? m->getZhiye() : 0).value_or(0.0f);
    lune::Node* l = battleNode();
    if (!l) return;
    l->runAction(lune::act::sequence({lune::act::call([keep] { attackAction(keep.get()); }), lune::act::wait(d),
                                      lune::act::call([keep] { attackHit(keep.get()); }), lune::act::wait(0.3f),
                                      lune::act::call([] {
                                          if (BattleBoard* fl = board()) fl->removeBishaBg();
                                      }),
                                      lune::act::call([keep] { keep->deleteMeByAction(); })}));
}

HitReport BeadAttack::reportHit(Bead* target, Bead* attacker, int change, int kind, const std::string& skillId,
                                const std::string& buffId) {
    BeadModel* tm = target->getBeadModel();
    BeadModel* am = modelOf(attacker);

    HitAttacker who;
    if (attacker && am) {
        who.present = true;
        who.colour = attacker->getBeadColor();
        who.job = am->getZhiye();
        who.reflectBase = am->getBaseProNumValue(ModelBase::kProReflectScale);
        who.absorbBase = am->getBaseProNumValue(ModelBase::kProLifestealScale);
        who.lifeStealPercent = am->getProNum(23);
        who.lifeStealValue = am->getProNumValue(23);
        who.special = attacker->attack().isBisha;
    }
    HitTarget what;
    what.monster = isMonster(target);
    what.takenPercent = tm->getProNum(22);
    what.takenValue = tm->getProNumValue(22);
    what.shieldUp = tm->getShildColorCount() > 0;
    what.shieldRate = tm->getShildRate();
    what.weakPointJob = tm->getWeakPoint();
    what.weakPointRate = tm->getWeakPointRate();
    what.weakPointShowState = tm->getWeakPointState();
    what.weakPointRevealed = target->getWeakPointState() == 2;
    what.reflectTarget = tm->getFangTarget();
    what.reflectType = tm->getFangTargetType();
    what.reflectRate = tm->getFangRate();
    what.absorbTarget = tm->getXixueTarget();
    what.absorbType = tm->getXixueTargetType();
    what.absorbRate = tm->getXixueRate();
    what.health = tm->getHealth();
    what.maxHealth = tm->getMaxHealth();
    what.dead = target->getIsDied();

    HitReport r;
    r.outcome = HitPipeline::apply(change, kind, who, what, *BattleRules::getInstance());
    r.change = change;
    r.kind = kind;
    r.targetCamp = target->getCamp();
    r.targetMonster = what.monster;
    r.targetName = target->attack().name();
    if (attacker) {
        r.attackerCamp = attacker->getCamp();
        r.attackerMonster = isMonster(attacker);
        r.attackerName = attacker->attack().name();
    }
    r.skillId = skillId;
    r.buffId = buffId;
    if (r.outcome.killed) {
        r.drop = tm->getDropNums();
        r.money = tm->getDropMoneyNum();
    }
    return r;
}

void BeadAttack::recordHit(const HitReport& r) {
    const HitOutcome& out = r.outcome;
    // A reflection hurts the attacker's side, so its target is the attacker.
    if (out.reflected < 0 && r.attackerCamp != 0)
        RecordEntry::add({"reflect", r.targetName, r.attackerName, -1, out.reflected, "", "", 0, 0, "", r.targetCamp, r.attackerCamp});
    if (out.absorbRan) RecordEntry::add({"absorb", r.targetName, r.attackerName, -1, out.absorbed, "", "", 0, 0, "", r.targetCamp, r.attackerCamp});
    if (out.lifeSteal > 0 && r.attackerCamp != 0)
        RecordEntry::add({"steal", r.attackerName, r.targetName, -1, out.lifeSteal, "", "", 0, 0, "", r.attackerCamp, r.targetCamp});
    RecordEntry::add({"hit", r.attackerName, r.targetName, r.kind, r.hurt(), r.skillId, r.buffId, 0, 0, "", r.attackerCamp, r.targetCamp});
    if (out.killed)
        RecordEntry::add({"death", r.attackerName, r.targetName, -1, 0, "", "", r.drop, r.money, "", r.attackerCamp, r.targetCamp});
}

void BeadAttack::applyHit(Bead* target, Bead* attacker, const HitReport& r) {
    const HitOutcome& out = r.outcome;
    BeadAttack* t = &target->attack();
    BeadModel* tm = target->getBeadModel();
    BeadModel* am = modelOf(attacker);
    const int hurt = r.hurt();
    if (out.revealWeakPoint) target->setWeakPointState(2);
    if (out.reflected < 0 && attacker) changeSide(out.reflected, attacker->getCamp());
    if (out.absorbRan) tm->setHealth(out.absorbed, false);
    t->hitKind = r.kind;
    t->lastHurt = hurt;
    if (out.lifeSteal > 0 && attacker && am) {
        if (isMonster(attacker)) {
            am->setHealth(out.lifeSteal, false);
        } else if (BattleBoard* l = board()) {
            // The side's pending healing, taken into its health as it is shown.
            if (BattleSide* side = l->getSide(attacker->getCamp())) {
                side->addPendingHealing(out.lifeSteal);
                side->reHealthShow();
            }
        }
    }
    if (r.targetMonster) {
        tm->setHealth(hurt, false);
        if (out.killed) {
            TurnProgress::monsterDied();
            target->setIsDied(true);
            if (BattleBoard* l = board()) l->deleteEnemy(target);
        }
    }
    if (hurt > 0) {
        t->lastGain = hurt;
        t->totalGain = TransformType::AddSaturated(t->totalGain, hurt);
    }
    if (!r.targetMonster) {
        changeSide(hurt, r.targetCamp);
    } else if (hurt < 0) {
        if (BattleBoard* l = board()) l->setTotalHurt(hurt, false);
        BattleRules::getInstance()->setTotalHurt(TransformType::SaturateToInt(-static_cast<long long>(hurt)), false);
    }
}

void BeadAttack::showHitConsequences(Bead* target, Bead* attacker, const HitReport& r) {
    const HitOutcome& out = r.outcome;
    if (out.revealWeakPoint) {
        target->updataWeakPoint();
        resumeFrameRate();
    }
    if (out.reflected < 0 && attacker) behitOnlyEff(attacker, nullptr, out.reflected, 0);
    auto healed = [](Bead* b) {
        b->updataInfoShow();
        b->updateBlood(false);
        if (lune::Node* effects = subLayer(BattleBoard::kEffect)) {
            EffBase::creatEffView("swf_eff_jiaxue", effects, effPoint(b));
            EffBase::creatEffView("swf_eff_taoxin", effects, effPoint(b));
        }
    };
    if (out.absorbRan) healed(target);
    if (out.lifeSteal > 0 && attacker && modelOf(attacker) && isMonster(attacker)) healed(attacker);
    if (r.targetMonster) target->updataInfoShow();
}

int BeadAttack::changeHealthByNums(Bead* target, Bead* attacker, int change, int kind, const std::string& skillId,
                                   const std::string& buffId) {
    lune::log("hurt num is %d", change);
    const HitReport r = reportHit(target, attacker, change, kind, skillId, buffId);
    // Recorded first: a hit that empties a side ends the battle, and its end follows it in the record.
    recordHit(r);
    applyHit(target, attacker, r);
    showHitConsequences(target, attacker, r);
    return r.hurt();
}

void BeadAttack::behitEff(Bead* target, Bead* attacker, int kind, bool withSkill) {
    BeadAttack* t = &target->attack();
    behitOnlyEff(target, attacker, t->lastHurt, kind, withSkill);
    BattleBoard* l = board();
    if (kind != BattleRules::kHitDodged && isMonster(target) && l) l->setHitNums(1, false);
    float delay = 0.8f;
    if (kind == BattleRules::kHitDodged) delay = 0.3f;
    else if (isMonster(target) && target->getIsDied()) delay = 0.2f;
    lune::Ref<Bead> keepT(target);
    lune::Ref<Bead> keepA(attacker);
    later(target, delay, [keepT, keepA] { behitDelay(keepT.get(), keepA.get()); });
}

void BeadAttack::behitOnlyEff(Bead* target, Bead* attacker, int change, int kind, bool withSkill) {
    BattleBoard* l = board();
    lune::Node* whole = battleNode();
    lune::Node* top = subLayer(BattleBoard::kTop);
    BeadModel* tm = target->getBeadModel();
    const bool shielded = tm && tm->getShildColorCount() > 0;
    if (change < 1 && top) {
        lune::Node* pop = lune::Node::create();
        const lune::Point base = effPoint(target);
        const float dx = static_cast<float>(lrand48() % 100) - 50;
        const float dy = target->getEffOffset().y * 0.5f + static_cast<float>(lrand48() % 60) - 10;
        pop->setPosition(base.x + dx, base.y + dy);
        const char* word = kind == 1 ? "ui/common/text_shanbi.png" : kind == 2 ? "ui/common/text_block.png" : kind == 3 ? "ui/common/text_baoji.png" : nullptr;
        float width = 0;
        lune::Sprite* wordSprite = word ? lune::Sprite::create(word) : nullptr;
        if (kind == 0 && !shielded) {
            BeadModel* am = modelOf(attacker);
            if (attacker && am) {
                const int job = am->getZhiye();
                playEffect(std::string("sound/effect/S_") + (job >= 1 && job <= 5 ? kJobWords[job] : "behit_1") + ".mp3");
            } else {
                playEffect("sound/effect/S_behit_" + std::to_string(lrand48() % 2 + 1) + ".mp3");
            }
        }
        lune::BitmapLabel* number = nullptr;
        if (kind != 1) number = lune::BitmapLabel::create(std::to_string(-static_cast<long long>(change)), "font/font_fight_1.fnt");
        if (wordSprite) width += wordSprite->contentSize().width;
        if (number) width += number->contentSize().width;
        float x = -width / 2;
        if (wordSprite) {
            wordSprite->setAnchorPoint({0, 0.5f});
            wordSprite->setPosition(x, 0);
            x += wordSprite->contentSize().width;
            pop->addChild(wordSprite);
        }
        if (number) {
            number->setAnchorPoint({0, 0.5f});
            number->setPosition(x, 0);
            pop->addChild(number);
        }
        const float screenW = winSize().width / (whole ? whole->scaleX() : 1.0f);
        // Kept on the screen at the largest size it grows to (a critical starts at twice its size,
        // a plain hit swells to 1.8 times).
        // A pop-up wider than the screen at that size grows only as far as the screen allows.
        const float fit = width > 0 ? (screenW - 12) / width : 2.0f;
        const float critStart = std::min(2.0f, fit), hitSwell = std::min(1.8f, fit);
        const float peak = kind == 3 ? critStart : kind == 0 ? hitSwell : 1.0f;
        // A few pixels in from the edges, where a shake of the screen does not carry it off.
        const float half = std::min(width * peak / 2 + 6, screenW / 2);
        if (pop->positionX() - half < 0) pop->setPositionX(half);
        if (pop->positionX() + half > screenW) pop->setPositionX(screenW - half);
        const float rise = static_cast<float>(lrand48() % 30 + 20);
        top->addChild(pop);
        using namespace lune::act;
        switch (kind) {
            case 1:
                pop->setScale(0.8f);
                pop->setPositionY(pop->positionY() + rise);
                pop->runAction(sequence({wait(0.5f), spawn({moveBy(0.2f, {0, 15}), fadeOut(0.2f)}), removeSelf()}));
                break;
            case 2:
                pop->setScale(0.8f);
                pop->runAction(sequence({expoInOut(moveBy(0.5f, {0, rise})), wait(0.5f), fadeOut(0.15f), removeSelf()}));
                break;
            case 3:
                if (l) l->shakeSceen();
                pop->setScale(critStart);
                pop->setPositionY(pop->positionY() + rise);
                pop->runAction(sequence({wait(0.05f), scaleTo(0.15f, 0.8f), scaleTo(0.05f, 1), wait(0.6f), fadeOut(0.05f), removeSelf()}));
                break;
            default:
                pop->runAction(sequence({scaleTo(0.1f, 0.7f), scaleTo(0.1f, hitSwell), scaleTo(0.1f, 0.7f), wait(0.6f), fadeOut(0.2f), removeSelf()}));
                break;
        }
    }
    target->updateBlood(false);
    target->stopActionByTag(kShakeTag);
    if (kind == BattleRules::kHitDodged) return;
    if (SpriteBase* role = onScreen(target) ? target->getRoleSprite() : nullptr) {
        role->runAction(EffFlash::create(0.5f, 5, lune::Rgb(255, 0, 0)));
        if (!(isMonster(target) && shielded)) {
            const std::string label = role->getCurrentLabel();
            const bool attacking = label == "attack" || label == "attack2" || label == "spattack" || label == "spattack2";
            if (!attacking && role->checkHaveActionByLabel("hit")) {
                // Its last frame is held 0.5 s (a hit while it is held holds it anew).
                if (target->attack().getHitHold() && label == "hit") {
                    target->attack().setHitTimer(0.5f);
                } else {
                    target->attack().listenToRole();
                    target->attack().setHitHold(0);
                    target->attack().setHitTimer(0.5f);
                    role->gotoAndStop("hit", 1, false);
                }
            }
        }
    }
    const bool shaken = onScreen(target) && !(isMonster(target) && shielded);
    if (shaken) {
        lune::Action* shake = EffShake::createWithStrength(0.5f, 5, 20);
        shake->setTag(kShakeTag);
        target->runAction(shake);
        if (attacker && attacker->attack().isBisha && whole) {
            whole->stopActionByTag(kShakeTag);
            whole->setPosition(0, 0);  // the battle layer's rest place, whatever shook it before
            lune::Action* shakeAll = EffShake::createWithStrength(0.5f, 5, 20);
            shakeAll->setTag(kShakeTag);
            whole->runAction(shakeAll);
        }
    }
    // The attacker's own hit effect shows on a shielded monster too; only the default one waits
    // for the shake.
    if (onScreen(target) && attacker) {
        std::string eff = roleSetting(attacker, withSkill ? "spattack_behit_eff" : "attack_behit_eff");
        if (!eff.empty() || shaken) {
            if (eff.empty()) {
                BeadModel* am = modelOf(attacker);
                eff = isMonster(attacker) ? "swf_eff_beiji_zhanji_1" : "swf_eff_beiji_zhiye_" + std::to_string(am ? am->getZhiye() : 0);
            }
            lune::Point offset = target->getEffOffset();
            if (eff.find("_head") != std::string::npos) offset = isMonster(target) ? lune::Point(0, target->getShowSize().height) : lune::Point(0, gridHeight / 2);
            else if (eff.find("_down") != std::string::npos) offset = isMonster(target) ? lune::Point(0, 0) : (target->getRoleSprite() ? target->getRoleSprite()->position() : lune::Point());
            lune::Node* effects = subLayer(BattleBoard::kEffect);
            if (effects && EffBase::createAnimFormSwf(eff, 1.0f / 12, false, 0, true)) {
                if (EffBase* e = EffBase::creatEffView(eff, effects, target->position() + offset)) {
                    if (eff == "swf_eff_beiji_zhiye_1") e->setRotation(static_cast<float>(lrand48() % 360));
                    const float facing = target->getCamp() == 1 ? 1.0f : -1.0f;
                    e->setScaleX(-(e->scaleX() * facing));
                }
            }
        }
    }
}

void BeadAttack::checkShield(Bead* target, Bead* attacker) {
    BeadModel* tm = target->getBeadModel();
    if (!isMonster(target) || !tm || tm->getShildColorCount() == 0) return;
    static const char* kShieldColour[] = {"", "red", "blue", "green", "yellow"};
    const int c = tm->getNowShildColor();
    const char* colour = c >= 1 && c <= 4 ? kShieldColour[c] : "red";
    const int width = static_cast<int>(target->getShowSize().width);
    // A role narrower than one unit has no spread to draw from.
    const float spread = width >= 1 ? static_cast<float>(lrand48() % width) / 4 : 0;
    const lune::Point p = effPoint(target) - lune::Point(target->getShowSize().width * 0.25f + spread, 0);
    if (attacker && attacker->getBeadColor() == c && tm->removeNowShildColor()) target->updataShowShied();
    lune::Node* effects = subLayer(BattleBoard::kEffect);
    if (tm->getShildColorCount() == 0) {
        playEffect("sound/effect/S_broken.mp3");
        if (effects) EffBase::creatEffView(std::string("swf_eff_dunsui_color_") + colour, effects, p);
        const int speed = BattleRules::getInstance()->getIntValueDic("gameSpeed");
        lune::Loop::instance().setTimeScale(static_cast<float>(speed) * 0.2f);
        if (lune::Node* l = battleNode()) l->runAction(lune::act::sequence({lune::act::wait(0.3f), lune::act::call([] { resumeFrameRate(); })}));
        // A broken shield sets the monster's skill back to the start of its cooldown.
        if (SkillData* skill = target->getNowSkill()) {
            skill->setCurrentCD(0, true);
            skill->setCDIng(true);
            target->updataInfoShow();
        }
    } else {
        playEffect("sound/effect/S_defense.mp3");
        if (effects) EffBase::creatEffView(std::string("swf_eff_hudun_huang_color_") + colour, effects, p);
    }
}

void BeadAttack::resumeFrameRate() {
    lune::Loop::instance().setTimeScale(static_cast<float>(BattleRules::getInstance()->getIntValueDic("gameSpeed")));
}
