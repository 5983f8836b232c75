#include "Classes/battle/FightSkillStage.h"

#include <cstdlib>

#include "Classes/app/GameConfig.h"
#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/models/BuffModel.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "engine/loop/Actions.h"

#include <cmath>

namespace {

Bead* asBead(lune::Object* obj) { return dynamic_cast<Bead*>(obj); }

}  // namespace

RoleModel* FightSkillStage::beadModel(lune::Object* obj) {
    Bead* b = asBead(obj);
    return b ? b->getBeadModel() : nullptr;
}

// Appends to the caller's array without clearing it, so the results of several searches can be
// gathered in one list.
void FightSkillStage::getNowBeadByInfo(int camp, int beadType, int colour, int job, int area, LuaArray* out) {
    if (!out) return;
    LuaArray* found = layer_->getNowBeadByInfo(camp, beadType, colour, job, area);
    for (int i = 0; i < found->count(); ++i) out->addObject(found->getObjectAtIndex(i));
}

lune::Object* FightSkillStage::beadOfRole(RoleModel* role) {
    // Only the role's own bead: a squad member off the grid has none, and a bead of another model
    // that shows the same role is a stranger to its buffs.
    return role ? role->getOwnerBead() : nullptr;
}

bool FightSkillStage::hasOwnGrid(int camp) { return layer_->getFightPlayerData(camp) != nullptr; }

lune::Object* FightSkillStage::targetBead() { return layer_->getTargetBead(); }

LuaArray* FightSkillStage::linkArr() { return layer_->getLinkArr(); }

ModelBase* FightSkillStage::sidePlayerModel(int camp) {
    FightPlayerData* side = layer_->getFightPlayerData(camp);
    return side ? side->getPlayerModel() : nullptr;
}

RoleModel* FightSkillStage::teamRole(int camp, const std::string& key) {
    FightPlayerData* side = layer_->getFightPlayerData(camp);
    PlayerModel* player = side ? side->getPlayerModel() : nullptr;
    LuaDictionary* squad = player ? player->getHuobanInfo() : nullptr;
    // Squads are keyed by number or by its text: roleAt reads either.
    return PlayerModel::roleAt(squad, std::atoi(key.c_str()));
}

SkillData* FightSkillStage::nowSkill(lune::Object* bead) {
    Bead* b = asBead(bead);
    return b ? b->attack().getNowSkill() : nullptr;
}

LuaArray* FightSkillStage::monsterTargets(lune::Object* bead) {
    Bead* b = asBead(bead);
    return b ? b->attack().getTargets() : nullptr;
}

void FightSkillStage::changeBeadColor(lune::Object* bead, int colour) {
    if (Bead* b = asBead(bead)) b->changeBeadColor(colour, false);
}

void FightSkillStage::behitByAttackSkill(lune::Object* bead, SkillData* skill) {
    if (Bead* b = asBead(bead)) BeadAttack::behitByAttackSkill(b, skill);
}

// A null buff still hits for the full amount, only with an empty skill id.
void FightSkillStage::behitByBuff(lune::Object* bead, BuffModel* buff, int amount) {
    if (Bead* b = asBead(bead)) BeadAttack::behitByBuff(b, amount, buff ? buff->getSkillID() : std::string());
}

void FightSkillStage::reHealthEnemy(lune::Object* bead, int amount) {
    if (Bead* b = asBead(bead)) BeadAttack::reHealthEnemy(b, amount);
}

void FightSkillStage::addPendingHealing(int camp, int amount) {
    if (FightPlayerData* side = layer_->getFightPlayerData(camp)) {
        side->setIntValueDic("reHealth", amount, false);
        side->reHealthShow();
    }
}

void FightSkillStage::addEnemyAttackCount(lune::Object* bead) {
    if (Bead* b = asBead(bead)) b->attack().enemyAttackCount += 1;
}

void FightSkillStage::attackEnd(lune::Object* bead, float delay) {
    Bead* b = asBead(bead);
    if (!b) return;
    // The callback owns a reference of its own, so the bead still exists when the delay runs out,
    // even if its other holders have let go of it.
    lune::Ref<Bead> keep(b);
    // Waits on the battle layer: the monster may leave the scene meanwhile.
    layer_->runAction(lune::act::sequence({lune::act::wait(delay), lune::act::call([keep] { BeadAttack::attackEnd(keep.get()); })}));
}

void FightSkillStage::refreshBeadInfo(lune::Object* bead) {
    if (Bead* b = asBead(bead)) b->updataInfoShow();
}

void FightSkillStage::refreshAllBeadInfo() {
    LuaArray* all = layer_->getAllBeadArr();
    for (int i = 0; i < all->count(); ++i) {
        if (Bead* b = asBead(all->getObjectAtIndex(i))) b->updataInfoShow();
    }
}

void FightSkillStage::setInSkillTime(bool on) { layer_->setInSkillTime(on); }

std::string FightSkillStage::recordName(lune::Object* bead) {
    Bead* b = asBead(bead);
    return b ? b->attack().name() : std::string();
}

// Returns the effect's duration, or 0 when nothing could be shown, so the result can be used
// directly as a waiting time.
float FightSkillStage::showCasterEffect(lune::Object* bead, const std::string& name) {
    Bead* b = asBead(bead);
    lune::Node* effects = layer_->getSubLayer(BattleBoard::kEffect);
    if (!b || !effects) return 0;
    EffBase* e = EffBase::creatEffView(name, effects, b->getEffPos_parent());
    if (!e) return 0;
    // Camp 1 faces along positive x and other camps are mirrored. Taking the absolute value first
    // drops any sign the effect came with: a scale of -0.5 becomes 0.5 for camp 1 and stays -0.5
    // for camp 2.
    const float facing = b->getCamp() == 1 ? 1.0f : -1.0f;
    e->setScaleX(std::abs(e->scaleX()) * facing);
    return e->getMyLastTime();
}

namespace {
// Where an effect named for the head or the feet sits on a bead; others sit at its effect offset.
lune::Point effectPlace(Bead* b, const std::string& name) {
    const bool monster = b->getBeadType() == Bead::kMonster;
    if (name.find("_head") != std::string::npos)
        return monster ? lune::Point(0, b->getShowSize().height) : lune::Point(0, static_cast<float>(gridHeight / 2));
    if (name.find("_down") != std::string::npos)
        return monster ? lune::Point(0, 0) : (b->getRoleSprite() ? b->getRoleSprite()->position() : lune::Point());
    return b->getEffOffset();
}
}  // namespace

void FightSkillStage::showEffectOnBead(lune::Object* bead, const std::string& name, bool movedForHeadDown) {
    Bead* b = asBead(bead);
    if (!b) return;
    EffBase::creatEffView(name, b, movedForHeadDown ? effectPlace(b, name) : b->getEffOffset());
}

lune::Object* FightSkillStage::addLastingEffect(lune::Object* bead, const std::string& name) {
    Bead* b = asBead(bead);
    if (!b) return nullptr;
    return EffBase::creatEffView(name, b, effectPlace(b, name), 1, 12, true);
}

// Null and objects that are not nodes are ignored, so the result of a failed addLastingEffect can
// be passed in.
void FightSkillStage::removeLastingEffect(lune::Object* effect) {
    if (auto* node = dynamic_cast<lune::Node*>(effect)) node->removeFromParent();
}
