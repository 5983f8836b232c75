#include "Classes/combat/BeadAttack.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/HitPipeline.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffFlash.h"
#include "Classes/effects/EffShake.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/TransformType.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/loop/Loop.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"

namespace {

std::set<BeadAttack*>& liveStates() {
    static std::set<BeadAttack*> states;
    return states;
}

int& serialCounter() {
    static int n = 0;
    return n;
}

constexpr int kShakeTag = 999;
constexpr int kSignTag = 991;
constexpr const char* kJobWords[] = {"", "zhan", "tu", "da", "she", "mo"};

LuaManage* host() { return LuaManage::sharedHD(true); }
void playEffect(const std::string& path) { host()->cppCallLuaFun("AudioEngine_playEffect", "%s", path.c_str()); }

lune::Size winSize() { return lune::Stage::instance().viewport().designSize(); }

FightLayer* layer() { return FightLayer::getInstance(false); }

lune::Node* subLayer(BattleBoard::SubLayer which) {
    FightLayer* l = layer();
    return l ? l->getSubLayer(which) : nullptr;
}

bool isMonster(const Bead* b) { return b->getBeadType() == Bead::kMonster; }

std::string roleSetting(const Bead* b, const char* key) { return EffBase::getEffNameByRole(b->getRoleName(), key); }

// The stand-off of a melee attacker and the place of its hits' pop-ups are worked from the effect
// point in the bead layer's space.
lune::Point effPoint(const Bead* b) { return b->getEffPos_parent(); }

BeadModel* modelOf(const Bead* b) { return b ? b->getBeadModel() : nullptr; }

}  // namespace

// ---- the state ----------------------------------------------------------------------------------

BeadAttack::BeadAttack(Bead* bead) : bead_(bead) { liveStates().insert(this); }

BeadAttack::~BeadAttack() {
    liveStates().erase(this);
    clearTargets();
    lune::releaseAndClear(nextAttacker);
    lune::releaseAndClear(lastAttacker);
}

BeadAttack* BeadAttack::of(Bead* bead) {
    if (auto* a = dynamic_cast<BeadAttack*>(bead->userObject())) return a;
    BeadAttack* a = lune::autoreleased(new BeadAttack(bead));
    bead->setUserObject(a);
    return a;
}

void BeadAttack::dropAllLinks() {
    const std::set<BeadAttack*> states = liveStates();
    for (BeadAttack* a : states) {
        a->clearTargets();
        lune::releaseAndClear(a->nextAttacker);
        lune::releaseAndClear(a->lastAttacker);
    }
    serialCounter() = 0;
}

void BeadAttack::ensureName(Bead* bead) {
    if (!name_.empty()) return;
    BeadModel* m = bead->getBeadModel();
    std::string id = m ? m->getMyKemuId() : std::string();
    if (id.empty() && m) id = m->getMyID();
    name_ = FightRecord::nameFor(bead->getCamp(), bead->getBeadType(), id, ++serialCounter());
}

void BeadAttack::setNextAttacker(Bead* next) { lune::assignRetained(nextAttacker, next); }

int BeadAttack::targetCount() const { return targets ? targets->count() : 0; }

Bead* BeadAttack::targetAt(int i) const { return static_cast<Bead*>(targets->getObjectAtIndex(i)); }

void BeadAttack::clearTargets() {
    if (targets) targets->removeAllObjects();
    lune::releaseAndClear(targets);
}

void BeadAttack::listenToRole() {
    if (SpriteBase* role = bead_->getRoleSprite()) {
        role->setMyFrameEventCallFunc(this, &BeadAttack::actionEvent);
        role->setMyCompleteEventCallFunc(this, &BeadAttack::actionComplete);
    }
}

// ---- targets ------------------------------------------------------------------------------------

void BeadAttack::getAttackTarget(Bead* bead) {
    BeadAttack* a = of(bead);
    a->clearTargets();
    BeadModel* m = bead->getBeadModel();
    if (!m || isMonster(bead)) return;
    if (m->getBuffHuiheNumValue(18) != 0 || m->getBuffHuiheNumValue(Bead::kStunValue) != 0) return;
    a->targets = LuaArray::create();
    a->targets->retain();
    FightLayer* l = layer();
    if (!l) return;
    const int enter = FightManage::getInstance()->getEnterType();
    if (enter == FightManage::kEnterPvp || enter == FightManage::kEnterPvp2) {
        FightPlayerData* other = l->getFightPlayerData(bead->getCamp() == 1 ? 2 : 1);
        Bead* t = other ? other->getBeadAt(GRID_HEIGHT - 2, std::min(2, GRID_WIDTH - 1)) : nullptr;
        if (t) a->targets->addObject(t);
    } else {
        Bead* first = l->getTargetBead();
        if (!first || first->getIsDied()) {
            first = nullptr;
            for (int k = 1; k <= 4 && !first; ++k) {
                Bead* e = static_cast<Bead*>(l->getEnemyDic()->objectForKey(k));
                if (e && !e->getIsDied()) first = e;
            }
        }
        if (first) a->targets->addObject(first);
    }
    for (int i = 0; i < a->targets->count(); ++i) a->targetAt(i)->setBehitConst(1, false);
}

// ---- starting ---------------------------------------------------------------------------------

int BeadAttack::attackTypeOf(Bead* bead) {
    if (isMonster(bead)) return std::atoi(roleSetting(bead, "attack_type").c_str()) == 3 ? kArcShot : kStraightShot;
    int type = std::atoi(roleSetting(bead, "attack_type").c_str());
    if (type >= 1) return type;
    BeadModel* m = bead->getBeadModel();
    const int job = m ? m->getZhiye() : 0;
    if (job == 4) return kStraightShot;
    if (job == 5) return kArcShot;
    return kMelee;
}

void BeadAttack::enterAttack(Bead* bead) {
    lune::Ref<Bead> keep(bead);
    BeadAttack* a = of(bead);
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    FightLayer* l = layer();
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
        // A monster attacks through its skills; one whose skill cannot be used ends at once.
        attackEnd(bead);
        return;
    }
    const int type = attackTypeOf(bead);
    bead->setAttackConst(0);
    if (a->targetCount() == 0) {
        nextAttackBegin(bead);
        bead->deleteMeByAction();
        return;
    }
    a->attacking_ = true;
    for (int i = 0; i < a->targetCount(); ++i) {
        const int h = 1;
        bead->setAttackConst(bead->getAttackConst() + h);
        a->targetAt(i)->setBehitConst(h - 1, false);
    }
    Bead* target = a->targetAt(0);
    if (type == kMelee || type == kMeleeLarge) {
        BeadAttack* t = of(target);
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
    bead->runAction(lune::act::sequence({lune::act::wait(0.15f), lune::act::call([keep] { nextAttackBegin(keep.get()); })}));
}

void BeadAttack::attackAction(Bead* bead) {
    BeadAttack* a = of(bead);
    SpriteBase* role = bead->getRoleSprite();
    if (bead->getBeadType() == Bead::kHealing) {
        attackHit(bead);
        return;
    }
    BeadModel* m = bead->getBeadModel();
    if (m) playEffect("sound/effect/S_sp_" + roleSetting(bead, "sextype") + ".mp3");
    a->deleteDelay = 0;
    if (role && role->checkHaveActionByLabel("attack")) {
        a->listenToRole();
        role->gotoAndStop("attack", 1, false);
        return;
    }
    // A role without an attack animation hits at once and leaves when its hits have landed.
    attackHit(bead);
    bead->deleteMeByAction();
}

void BeadAttack::actionEvent(const std::string& label, int frame, int frameCount) {
    SpriteBase* role = bead_->getRoleSprite();
    if (!role) return;
    if (label == "hit") return;
    if (isBisha) return;
    if (label == "attack" || label == "spattack" || label == "spattack2") {
        int hitFrame = role->getIntValueDic(label + "_frame");
        if (hitFrame < 1) {
            hitFrame = frameCount / 2 + 1;
            role->setIntValueDic(label + "_frame", hitFrame, true);
        }
        if (frame == hitFrame) attackHit(bead_);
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
            bead_->runAction(lune::act::sequence({lune::act::wait(deleteDelay), lune::act::call([keep] { keep->deleteMeByAction(); })}));
        } else {
            bead_->deleteMeByAction();
        }
        return;
    }
    if (label == "hit") role->gotoAndStop("standby", 1, true);
}

// ---- the hit moment ---------------------------------------------------------------------------

void BeadAttack::attackHit(Bead* bead) {
    BeadAttack* a = of(bead);
    BeadModel* m = bead->getBeadModel();
    if (!m) return;
    if (bead->getBeadType() == Bead::kHealing) {
        playEffect("sound/effect/S_recover.mp3");
        lune::Node* effects = subLayer(BattleBoard::kEffect);
        EffBase* eff = effects ? EffBase::creatEffView("swf_eff_jiaxue", effects, effPoint(bead)) : nullptr;
        const int amount = TransformType::FloatToInt(static_cast<float>(m->getRecover()) * a->attackRate * a->scoreRate);
        if (FightLayer* l = layer()) {
            if (FightPlayerData* side = l->getFightPlayerData(bead->getCamp())) {
                side->setIntValueDic("reHealth", amount, false);
            }
        }
        FightRecord::add({"heal", a->name(), "", -1, amount, "", "", 0, 0, ""});
        lune::Ref<Bead> keep(bead);
        const float d = eff ? eff->getMyLastTime() : 0;
        bead->runAction(lune::act::sequence({lune::act::wait(d), lune::act::call([keep] {
                                                 keep->deleteMeByAction();
                                                 EffBase::cancelFousEff(0.02f);
                                             })}));
        nextAttackBegin(bead);
        return;
    }
    enterAttackWithSkill(bead);
}

void BeadAttack::enterAttackWithSkill(Bead* bead) {
    BeadAttack* a = of(bead);
    if (a->targetCount() == 0) return;
    const std::string bulletName = roleSetting(bead, "attack_bullet");
    const int type = attackTypeOf(bead);
    const float spacing = 0.12f;
    lune::Ref<Bead> keep(bead);
    const bool hero = bead->getBeadType() == Bead::kHero;
    lune::Ref<LuaArray> hitTargets(LuaArray::create());
    for (int i = 0; i < a->targetCount(); ++i) hitTargets->addObject(a->targetAt(i));
    for (int i = 0; i < hitTargets->count(); ++i) {
        lune::Ref<Bead> target(static_cast<Bead*>(hitTargets->getObjectAtIndex(i)));
        const int hits = 1;
        for (int j = 0; j < hits; ++j) {
            auto land = [keep, target, hero, j] {
                if (j == 0 && hero) checkShield(target.get(), keep.get());
                behit(target.get(), keep.get());
            };
            lune::Node* effects = subLayer(BattleBoard::kEffect);
            EffBase* shot = nullptr;
            if (!bulletName.empty() && effects) shot = EffBase::creatEffView(bulletName, effects, effPoint(bead), 1, 12, true);
            if (!shot) {
                if (j == 0) land();
                else bead->runAction(lune::act::sequence({lune::act::wait(spacing * j), lune::act::call(land)}));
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
    BeadAttack* a = of(bead);
    if (!a->nextAttacker) return;
    lune::Ref<Bead> next(a->nextAttacker);
    lune::releaseAndClear(a->nextAttacker);
    enterAttack(next.get());
}

void BeadAttack::attackEnd(Bead* bead) {
    BeadAttack* a = of(bead);
    a->clearTargets();
    a->attacking_ = false;
    if (a->nextAttacker) {
        lune::Ref<Bead> next(a->nextAttacker);
        enterAttack(next.get());
    } else {
        EventData::dispatchevent("FightLayer_showBehit");
    }
}

void BeadAttack::behitDelay(Bead* target, Bead* attacker) {
    lune::Ref<Bead> keepTarget(target);
    BeadAttack* t = of(target);
    if (attacker && attacker->getBeadType() == Bead::kHero) {
        const int before = attacker->getAttackConst();
        attacker->setAttackConst(std::max(0, before - 1));
        if (before == 1) {
            BeadAttack* a = of(attacker);
            a->clearTargets();
            a->attacking_ = false;
            if (a->deleteDelay <= 0) attacker->deleteMeByAction();
        }
    }
    target->setBehitConst(-1, false);
    if (target->getBehitConst() < 0) target->setBehitConst(0, true);
    if (isMonster(target)) {
        if (target->getIsDied() && target->getBehitConst() == 0) {
            target->deleteMeByAction();
        } else if (FightLayer* l = layer(); l && l->isEnemyBuffPhase()) {
            const int before = beadBehitByBuffConst;
            beadBehitByBuffConst = std::max(0, before - 1);
            if (before <= 1) l->enemyAction();
        }
    } else if (target->getBehitConst() == 0 && t->lastAttacker) {
        BeadAttack* m = of(t->lastAttacker);
        m->enemyAttackCount -= 1;
        if (m->enemyAttackCount <= 0) {
            m->enemyAttackCount = 0;
            attackEnd(t->lastAttacker);
        }
    }
    lune::releaseAndClear(t->lastAttacker);
}

// ---- the lock-on sign -------------------------------------------------------------------------

float BeadAttack::showTargetSign(Bead* bead) {
    if (isMonster(bead)) {
        FightLayer* l = layer();
        if (!l) return 1.2f;
        lune::Node* sign = l->getChildByTag(kSignTag);
        if (sign) sign->stopAllActions();
        else {
            sign = lune::Sprite::create("ui/common/fight_taget_1.png");
            if (!sign) sign = lune::Sprite::create();
            l->addChild(sign, 100, kSignTag);
        }
        sign->setPosition(effPoint(bead));
        sign->setScale(1.2f);
        sign->setOpacity(100);
        lune::FiniteTimeAction* pulse = lune::act::sequence({lune::act::spawn({lune::act::scaleTo(0.3f, 0.8f), lune::act::fadeTo(0.3f, 255)}),
                                                             lune::act::spawn({lune::act::scaleTo(0.3f, 1.2f), lune::act::fadeTo(0.3f, 100)})});
        sign->runAction(lune::act::sequence({lune::act::repeat(pulse, 2), lune::act::removeSelf()}));
        return 1.2f;
    }
    lune::Node* sign = bead->getChildByTag(kSignTag);
    if (sign) sign->stopAllActions();
    else {
        sign = lune::Sprite::create("ui/common/fight_taget_2.png");
        if (!sign) sign = lune::Sprite::create();
        bead->addChild(sign, 10, kSignTag);
        playEffect("sound/effect/S_lockon.mp3");
    }
    sign->setPosition(bead->getEffOffset());
    sign->setScale(1.2f);
    sign->runAction(lune::act::sequence({lune::act::scaleTo(0.3f, 0.8f), lune::act::scaleTo(0.3f, 1.2f), lune::act::removeSelf()}));
    return 0.6f;
}

// ---- hits -------------------------------------------------------------------------------------

int BeadAttack::behit(Bead* target, Bead* attacker) {
    BeadAttack* t = of(target);
    BeadModel* tm = target->getBeadModel();
    BeadModel* am = modelOf(attacker);
    if (!tm) return 0;
    lune::assignRetained(t->lastAttacker, attacker);
    FightLayer* l = layer();
    FightManage* fm = FightManage::getInstance();
    int kind = 0;
    if (am && !(l && l->isGuideSquad())) kind = fm->getAttackResurt(am, tm);
    t->hitKind = kind;
    int change = -1;
    if (am) {
        const BeadAttack* a = of(attacker);
        change = HitPipeline::normalHitChange(am->getAttack(), a->attackRate, a->scoreRate, tm->getProNum(25), tm->getProNumValue(25));
    }
    const int result = changeHealthByNums(target, attacker, change, kind);
    behitEff(target, attacker, t->hitKind);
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

int BeadAttack::changeHealthByNums(Bead* target, Bead* attacker, int change, int kind) {
    lune::log("hurt num is %d", change);
    BeadAttack* t = of(target);
    BeadModel* tm = target->getBeadModel();
    BeadModel* am = modelOf(attacker);
    FightManage* fm = FightManage::getInstance();
    FightLayer* l = layer();

    HitAttacker who;
    if (attacker && am) {
        who.present = true;
        who.colour = attacker->getBeadColor();
        who.job = am->getZhiye();
        who.reflectBase = am->getBaseProNumValue(ModelBase::kProReflectScale);
        who.absorbBase = am->getBaseProNumValue(ModelBase::kProLifestealScale);
        who.lifeStealPercent = am->getProNum(23);
        who.lifeStealValue = am->getProNumValue(23);
        who.special = of(attacker)->isBisha;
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
    what.weakPointRevealed = t->weakPointState == 2;
    what.reflectTarget = tm->getFangTarget();
    what.reflectType = tm->getFangTargetType();
    what.reflectRate = tm->getFangRate();
    what.absorbTarget = tm->getXixueTarget();
    what.absorbType = tm->getXixueTargetType();
    what.absorbRate = tm->getXixueRate();

    const HitOutcome out = HitPipeline::apply(change, kind, who, what, *fm);
    const std::string attackerName = attacker ? of(attacker)->name() : std::string();

    if (out.revealWeakPoint) {
        t->weakPointState = 2;
        resumeFrameRate();
    }
    if (out.reflected < 0 && attacker) {
        FightPlayerData::changeByHurt(out.reflected, attacker->getCamp());
        behitOnlyEff(attacker, nullptr, out.reflected, 0);
        FightRecord::add({"reflect", t->name(), attackerName, -1, out.reflected, "", "", 0, 0, ""});
    }
    if (out.absorbed > 0) {
        tm->setHealth(out.absorbed, false);
        target->updataInfoShow();
        target->updateBlood(false);
        if (lune::Node* effects = subLayer(BattleBoard::kEffect)) {
            EffBase::creatEffView("swf_eff_jiaxue", effects, effPoint(target));
            EffBase::creatEffView("swf_eff_taoxin", effects, effPoint(target));
        }
        FightRecord::add({"absorb", t->name(), attackerName, -1, out.absorbed, "", "", 0, 0, ""});
    }
    t->hitKind = kind;
    const int hurt = out.hurt;
    t->lastHurt = hurt;

    if (out.lifeSteal > 0 && attacker && am) {
        if (isMonster(attacker)) {
            am->setHealth(out.lifeSteal, false);
            attacker->updataInfoShow();
            attacker->updateBlood(false);
        } else if (l) {
            if (FightPlayerData* side = l->getFightPlayerData(attacker->getCamp())) {
                side->setIntValueDic("reHealth", out.lifeSteal, false);
                side->reHealthShow();
            }
        }
        FightRecord::add({"steal", attackerName, t->name(), -1, out.lifeSteal, "", "", 0, 0, ""});
    }

    FightRecord::add({"hit", attackerName, t->name(), kind, hurt, "", "", 0, 0, ""});

    if (isMonster(target)) {
        tm->setHealth(hurt, false);
        target->updataInfoShow();
        if (tm->getHealth() <= 0 && !target->getIsDied()) {
            ++enemyDiedNum;
            target->setIsDied(true);
            FightRecord::add({"death", attackerName, t->name(), -1, 0, "", "", tm->getDropNums(), tm->getDropMoneyNum(), ""});
            if (l) l->deleteEnemy(target);
        }
    }
    if (hurt > 0) {
        t->lastGain = hurt;
        t->totalGain = TransformType::AddSaturated(t->totalGain, hurt);
    }
    if (!isMonster(target)) {
        FightPlayerData::changeByHurt(hurt, target->getCamp());
    } else if (hurt < 0) {
        if (l) l->setTotalHurt(hurt, false);
        fm->setTotalHurt(TransformType::SaturateToInt(-static_cast<long long>(hurt)), false);
    }
    return hurt;
}

void BeadAttack::behitEff(Bead* target, Bead* attacker, int kind) {
    BeadAttack* t = of(target);
    behitOnlyEff(target, attacker, t->lastHurt, kind);
    FightLayer* l = layer();
    if (kind != FightManage::kHitDodged && isMonster(target) && l) l->setHitNums(1, false);
    float delay = 0.8f;
    if (kind == FightManage::kHitDodged) delay = 0.3f;
    else if (isMonster(target) && target->getIsDied()) delay = 0.2f;
    lune::Ref<Bead> keepT(target);
    lune::Ref<Bead> keepA(attacker);
    target->runAction(lune::act::sequence({lune::act::wait(delay), lune::act::call([keepT, keepA] { behitDelay(keepT.get(), keepA.get()); })}));
}

void BeadAttack::behitOnlyEff(Bead* target, Bead* attacker, int change, int kind) {
    FightLayer* l = layer();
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
        const float screenW = winSize().width / (l ? l->scaleX() : 1.0f);
        const float half = width / 2;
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
                pop->setScale(2);
                pop->setPositionY(pop->positionY() + rise);
                pop->runAction(sequence({wait(0.05f), scaleTo(0.15f, 0.8f), scaleTo(0.05f, 1), wait(0.6f), fadeOut(0.05f), removeSelf()}));
                break;
            default:
                pop->runAction(sequence({scaleTo(0.1f, 0.7f), scaleTo(0.1f, 1.8f), scaleTo(0.1f, 0.7f), wait(0.6f), fadeOut(0.2f), removeSelf()}));
                break;
        }
    }
    target->updateBlood(false);
    target->stopActionByTag(kShakeTag);
    if (kind == FightManage::kHitDodged) return;
    if (SpriteBase* role = target->getRoleSprite()) {
        role->runAction(EffFlash::create(0.5f, 5, lune::Rgb(255, 0, 0)));
        if (!(isMonster(target) && shielded)) {
            const std::string label = role->getCurrentLabel();
            const bool attacking = label == "attack" || label == "attack2" || label == "spattack" || label == "spattack2";
            if (!attacking && role->checkHaveActionByLabel("hit")) {
                target->setHitHold(0.5f);
                role->gotoAndStop("hit", 1, false);
            }
        }
    }
    if (!(isMonster(target) && shielded)) {
        lune::Action* shake = EffShake::createWithStrength(0.5f, 5, 20);
        shake->setTag(kShakeTag);
        target->runAction(shake);
        if (attacker && of(attacker)->isBisha && l) {
            l->stopActionByTag(kShakeTag);
            lune::Action* whole = EffShake::createWithStrength(0.5f, 5, 20);
            whole->setTag(kShakeTag);
            l->runAction(whole);
        }
        if (attacker) {
            std::string eff = roleSetting(attacker, "attack_behit_eff");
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
    if (attacker && attacker->getBeadColor() == c) tm->removeNowShildColor();
    lune::Node* effects = subLayer(BattleBoard::kEffect);
    if (tm->getShildColorCount() == 0) {
        playEffect("sound/effect/S_broken.mp3");
        if (effects) EffBase::creatEffView(std::string("swf_eff_dunsui_color_") + colour, effects, p);
        const int speed = FightManage::getInstance()->getIntValueDic("gameSpeed");
        lune::Loop::instance().setTimeScale(static_cast<float>(speed) * 0.2f);
        if (FightLayer* l = layer()) l->runAction(lune::act::sequence({lune::act::wait(0.3f), lune::act::call([] { resumeFrameRate(); })}));
    } else {
        playEffect("sound/effect/S_defense.mp3");
        if (effects) EffBase::creatEffView(std::string("swf_eff_hudun_huang_color_") + colour, effects, p);
    }
}

void BeadAttack::resumeFrameRate() {
    lune::Loop::instance().setTimeScale(static_cast<float>(FightManage::getInstance()->getIntValueDic("gameSpeed")));
}
