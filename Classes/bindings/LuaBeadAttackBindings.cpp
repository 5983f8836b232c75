#include "Classes/bindings/LuaBeadAttackBindings.h"

#include "Classes/combat/Bead.h"
#include "Classes/combat/BeadAttack.h"
#include "Classes/bindings/LuaModelBindings.h"
#include "Classes/bindings/LuaSkillBindings.h"

using lune::script::Binding;

namespace {

// BeadModel:checkSkillUse() → SkillData or nil: the next skill, its cursor advanced.
int checkSkillUse(lua_State* L) {
    BeadModel* self = lune::script::checkSelf<BeadModel>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 0)) return 0;
    return lune::script::pushResult(L, BeadAttack::checkSkillUse(self));
}

// BeadModel:useShieldOrWeakPointSkill(): the defence skills are used on the model's bead; a model
// that is on no bead has nothing to use them on.
int useShieldOrWeakPointSkill(lua_State* L) {
    BeadModel* self = lune::script::checkSelf<BeadModel>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 0)) return 0;
    if (Bead* bead = self->getOwnerBead()) BeadAttack::useShieldOrWeakPointSkill(bead);
    return 0;
}

const Binding kBeadModelAttack[] = {
    {"checkSkillUse", &checkSkillUse},
    {"useShieldOrWeakPointSkill", &useShieldOrWeakPointSkill},
};

}  // namespace

void LuaBeadAttackBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "BeadModel", "RoleModel", kBeadModelAttack);
}
