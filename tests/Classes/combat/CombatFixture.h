// A battle without a screen for skills and buffs: beads are plain objects carrying a role model, the
// stage records what the battle layer would have been asked to do.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/combat/SkillStage.h"
#include "Classes/models/BuffModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/NotificationCenter.h"
#include "tests/support/LogCapture.h"

namespace lune::test {

// Stands in for a bead on the board. The three references are what FakeStage hands back through
// beadModel, nowSkill and monsterTargets, so a test sets up a bead by filling these fields
// directly.
class FakeBead : public lune::Object {
public:
    explicit FakeBead(RoleModel* model) : model(model) {}
    lune::Ref<RoleModel> model;
    lune::Ref<SkillData> nowSkill;
    // Starts as an empty array rather than null, so monsterTargets gives a usable list before a
    // test adds a target.
    lune::Ref<LuaArray> targets{LuaArray::create()};
};

// Queries are answered from the public containers, which a test fills beforehand. Most commands
// append one line of text to `calls`, so comparing that vector checks the order as well as the
// content. Healing is the exception, being summed in a map, and the two refresh requests leave no
// trace.
class FakeStage : public SkillStage {
public:
    std::vector<lune::Ref<FakeBead>> beads;
    std::map<std::string, lune::Ref<RoleModel>> team;  // camp 1's team dictionary
    std::map<int, lune::Ref<ModelBase>> sides;
    std::map<int, bool> ownGrid;
    lune::Ref<lune::Object> aimed;
    lune::Ref<LuaArray> chain{LuaArray::create()};

    // What was asked of the battle, in order.
    std::vector<std::string> calls;
    std::map<int, int> pendingHealing;
    int nextEffect = 0;
    // Raw pointers, kept for comparing addresses only. The stage holds no reference to these
    // objects, so don't dereference an entry here.
    std::vector<lune::Object*> lastingEffects;

    // Null or an object of another class gives null, which the lookups below pass on as "no
    // model", "no skill" or "no targets".
    static FakeBead* bead(lune::Object* o) { return dynamic_cast<FakeBead*>(o); }
    // The name comes from the position in `beads`, so the first bead added is "bead0". Erasing or
    // reordering beads in the middle of a test would change the names in later lines.
    std::string nameOf(lune::Object* o) const {
        for (std::size_t i = 0; i < beads.size(); ++i) {
            if (beads[i].get() == o) return "bead" + std::to_string(i);
        }
        return "?";
    }

    RoleModel* beadModel(lune::Object* obj) override { return bead(obj) ? bead(obj)->model.get() : nullptr; }
    lune::Object* beadOfRole(RoleModel* role) override {
        for (auto& b : beads) {
            if (b->model.get() == role) return b.get();
        }
        return nullptr;
    }
    // Zero for colour, job or area means "don't care", whereas the bead type must match in every
    // case. Matches are appended in the order of `beads`, and `out` is not cleared first.
    void getNowBeadByInfo(int camp, int beadType, int colour, int job, int area, LuaArray* out) override {
        for (auto& b : beads) {
            RoleModel* m = b->model.get();
            if (m->getBeadType() != beadType) continue;
            // Type 4 skips the camp check: asking for type 4 with camp 1 also finds a type 4 bead
            // of camp 2.
            if (beadType != 4 && m->getIntValueDic("camp") != camp) continue;
            if (colour && m->getBeadColor() != colour) continue;
            if (job && m->getZhiye() != job) continue;
            if (area && m->getMyAreaID() != area) continue;
            out->addObject(b.get());
        }
    }
    // A camp that was never set reads as false, because the map's operator[] inserts that default.
    bool hasOwnGrid(int camp) override { return ownGrid[camp]; }
    lune::Object* targetBead() override { return aimed.get(); }
    LuaArray* linkArr() override { return chain.get(); }
    ModelBase* sidePlayerModel(int camp) override {
        auto it = sides.find(camp);
        return it == sides.end() ? nullptr : it->second.get();
    }
    RoleModel* teamRole(int camp, const std::string& key) override {
        if (camp != 1) return nullptr;
        auto it = team.find(key);
        return it == team.end() ? nullptr : it->second.get();
    }
    SkillData* nowSkill(lune::Object* b) override { return bead(b) ? bead(b)->nowSkill.get() : nullptr; }
    LuaArray* monsterTargets(lune::Object* b) override { return bead(b) ? bead(b)->targets.get() : nullptr; }
    void changeBeadColor(lune::Object* b, int colour) override {
        bead(b)->model->setBeadColor(colour);
        calls.push_back("colour " + nameOf(b) + " " + std::to_string(colour));
    }
    void behitByAttackSkill(lune::Object* b, SkillData*) override { calls.push_back("hit " + nameOf(b)); }
    void behitByBuff(lune::Object* b, BuffModel* buff, int amount) override {
        // The skill ID is added only when there is a buff with a non-empty one. A tick of -5 on
        // the first bead reads "tick bead0 -5", followed by a space and the ID if present.
        calls.push_back("tick " + nameOf(b) + " " + std::to_string(amount) + (buff && !buff->getSkillID().empty() ? " " + buff->getSkillID() : ""));
    }
    void reHealthEnemy(lune::Object* b, int amount) override {
        calls.push_back("selfheal " + nameOf(b) + " " + std::to_string(amount));
    }
    // Adds up per camp and records no call, so a test sees the total but not when each part
    // arrived.
    void addPendingHealing(int camp, int amount) override { pendingHealing[camp] += amount; }
    void addEnemyAttackCount(lune::Object* b) override { calls.push_back("count " + nameOf(b)); }
    void attackEnd(lune::Object* b, float delay) override {
        // The delay is written in whole tenths, cut off and not rounded: 0.75 becomes 7.5 and is
        // recorded as 7.
        calls.push_back("end " + nameOf(b) + " " + std::to_string(static_cast<int>(delay * 10)));
    }
    void refreshBeadInfo(lune::Object*) override {}
    void refreshAllBeadInfo() override {}
    void setInSkillTime(bool on) override { calls.push_back(on ? "inskill" : "outskill"); }
    float showCasterEffect(lune::Object* b, const std::string& name) override {
        calls.push_back("cast " + nameOf(b) + " " + name);
        // A fixed value that a float holds exactly, so times worked out from it are the same on
        // each run.
        return 0.75f;
    }
    void showEffectOnBead(lune::Object* b, const std::string& name, bool moved) override {
        calls.push_back("effect " + nameOf(b) + " " + name + (moved ? " moved" : ""));
    }
    lune::Object* addLastingEffect(lune::Object* b, const std::string& name) override {
        calls.push_back("lasting " + nameOf(b) + " " + name);
        auto* e = new lune::Object();
        lastingEffects.push_back(e);
        // Gives up the reference from `new` to the pool. A caller that needs the effect after the
        // pool drains must retain it.
        e->autorelease();
        return e;
    }
    void removeLastingEffect(lune::Object* e) override {
        for (std::size_t i = 0; i < lastingEffects.size(); ++i) {
            // The number is the order of creation. Entries are not erased on removal, so the
            // numbers of later effects don't shift.
            if (lastingEffects[i] == e) calls.push_back("unlasting " + std::to_string(i));
        }
    }
};

// Buffs, notifications and the current stage are shared by the whole process, so they are reset on
// both sides of a test to keep one test from leaking into the next.
class CombatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        NotificationCenter::instance().reset();
        BuffModel::cleanAllGlobalBuff();
        Fight_skill::setStage(&stage);
        // A fixed seed makes the draws of the drand48 family repeat in every test.
        srand48(20261224);
    }
    void TearDown() override {
        BuffModel::cleanAllGlobalBuff();
        stage.beads.clear();
        stage.team.clear();
        stage.sides.clear();
        // The stage is a member of the fixture and dies with it, so the global pointer has to be
        // cleared before that.
        Fight_skill::setStage(nullptr);
        AutoreleasePool::current().drain();
        NotificationCenter::instance().reset();
    }

    // A role of a kind: bead type, colour, job, camp; health full at `maxHealth`.
    static RoleModel* role(int beadType, int colour, int job, int camp, int attack = 100, int maxHealth = 500) {
        RoleModel* r = RoleModel::create();
        r->setBeadType(beadType);
        r->setBeadColor(colour);
        r->setZhiye(job);
        r->setMyAreaID(0);
        r->setIntValueDic("camp", camp, true);
        for (int i = 1; i <= 3; ++i) r->setIntValueDic("addZhiye_" + std::to_string(i), -1, true);
        // With the default attack of 100, a percentage can be read straight off the result: +20 %
        // gives 120.
        r->setAttack(attack, true);
        r->setRecover(40, true);
        r->setMaxHealth(maxHealth, true);
        r->setHealth(maxHealth, true);
        return r;
    }
    FakeBead* addBead(RoleModel* model) {
        stage.beads.emplace_back(new FakeBead(model));
        // The Ref in the vector took its own reference, so the one from `new` is given back here.
        // The vector then owns the bead, and the returned pointer stays good while the bead is in
        // `beads`, even if the vector grows.
        stage.beads.back()->release();
        return stage.beads.back().get();
    }
    static SkillData* skill(int type, const std::string& targets, int camp = 1) {
        SkillData* s = SkillData::create();
        s->setSkillType(type);
        Fight_skill::initSkillTargetByStr(s, targets);
        s->setIntValueDic("camp", camp, true);
        return s;
    }

    FakeStage stage;
    LogCapture log;
};

}  // namespace lune::test
