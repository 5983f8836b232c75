#include "Classes/bindings/LuaSkillBindings.h"

#include "Classes/bindings/LuaClassBindings.h"

using lune::script::Binding;

namespace {

const Binding kSkillData[] = {
    LUNE_NEW(SkillData),
    LUNE_CLASS_FN(SkillData, getNowInFightNums),
    LUNE_METHOD(SkillData, addTypeDicPushBack),
    LUNE_METHOD(SkillData, cdConst),
    LUNE_METHOD(SkillData, checkCanUse),
    LUNE_METHOD(SkillData, checkCanUseDirect),
    LUNE_METHOD(SkillData, creatMySkillArr),
    LUNE_METHOD(SkillData, fightInit),
    LUNE_METHOD(SkillData, getAddValue),
    LUNE_METHOD(SkillData, getAddValuePercent),
    LUNE_METHOD(SkillData, getAffectRound),
    LUNE_METHOD(SkillData, getBuffRandom),
    LUNE_METHOD(SkillData, getCdIng),
    LUNE_METHOD(SkillData, getChangeFromType),
    LUNE_METHOD(SkillData, getChangeToType),
    LUNE_METHOD(SkillData, getCurrentCD),
    LUNE_METHOD(SkillData, getEnmeyTeyou),
    LUNE_METHOD(SkillData, getInFight),
    LUNE_METHOD(SkillData, getIsActively),
    LUNE_METHOD(SkillData, getMyOwner),
    LUNE_METHOD(SkillData, getMyRoleOwner),
    LUNE_METHOD(SkillData, getMySkillArr),
    LUNE_METHOD(SkillData, getProCont),
    LUNE_METHOD(SkillData, getProTypeByIndex),
    LUNE_METHOD(SkillData, getSkillAng),
    LUNE_METHOD(SkillData, getSkillAreaX),
    LUNE_METHOD(SkillData, getSkillAreaY),
    LUNE_METHOD(SkillData, getSkillAttackConst),
    LUNE_METHOD(SkillData, getSkillCD),
    LUNE_METHOD(SkillData, getSkillEffName),
    LUNE_METHOD(SkillData, getSkillID),
    LUNE_METHOD(SkillData, getSkillInfo),
    LUNE_METHOD(SkillData, getSkillLevel),
    LUNE_METHOD(SkillData, getSkillName),
    LUNE_METHOD(SkillData, getSkillPro),
    LUNE_METHOD(SkillData, getSkillRandom),
    LUNE_METHOD(SkillData, getSkillType),
    LUNE_METHOD(SkillData, getSummonID),
    LUNE_METHOD(SkillData, getTagetNum),
    LUNE_METHOD(SkillData, getTiaojianArrConst),
    LUNE_METHOD(SkillData, getTiaojianByIndex),
    LUNE_METHOD(SkillData, getTiaojianTypeByIndex),
    LUNE_METHOD(SkillData, getTiaojianTypeConst),
    LUNE_METHOD(SkillData, getTiaojianValueByIndex),
    LUNE_METHOD(SkillData, getTiaojianValueConst),
    LUNE_METHOD(SkillData, getTiaojianValueTypeByIndex),
    LUNE_METHOD(SkillData, getTiaojianValueTypeConst),
    LUNE_METHOD(SkillData, setAddValue),
    LUNE_METHOD(SkillData, setAddValuePercent),
    LUNE_METHOD(SkillData, setAffectRound, false),
    LUNE_METHOD(SkillData, setBuffRandom, false),
    LUNE_METHOD(SkillData, setCDIng),
    LUNE_METHOD(SkillData, setChangeFromType),
    LUNE_METHOD(SkillData, setChangeToType),
    LUNE_METHOD(SkillData, setCurrentCD, false),
    LUNE_METHOD(SkillData, setEnmeyTeyou),
    LUNE_METHOD(SkillData, setInFight),
    LUNE_METHOD(SkillData, setIsActively),
    LUNE_METHOD(SkillData, setMyOwner),
    LUNE_METHOD(SkillData, setMyRoleOwner),
    LUNE_METHOD(SkillData, setSkillAng),
    LUNE_METHOD(SkillData, setSkillAreaX),
    LUNE_METHOD(SkillData, setSkillAreaY),
    LUNE_METHOD(SkillData, setSkillAttackConst),
    LUNE_METHOD(SkillData, setSkillCD, false),
    LUNE_METHOD(SkillData, setSkillEffName),
    LUNE_METHOD(SkillData, setSkillID),
    LUNE_METHOD(SkillData, setSkillInfo),
    LUNE_METHOD(SkillData, setSkillLevel, false),
    LUNE_METHOD(SkillData, setSkillName),
    LUNE_METHOD(SkillData, setSkillPro),
    LUNE_METHOD(SkillData, setSkillRandom, false),
    LUNE_METHOD(SkillData, setSkillType),
    LUNE_METHOD(SkillData, setSummonID),
    LUNE_METHOD(SkillData, setTagetNum),
    LUNE_METHOD(SkillData, tiaojianArrPushBack),
    LUNE_METHOD(SkillData, tiaojianTypePushBack),
    LUNE_METHOD(SkillData, tiaojianValuePushBack),
    LUNE_METHOD(SkillData, tiaojianValueTypePushBack),
    LUNE_METHOD(SkillData, useSkill),
    LUNE_METHOD(SkillData, useSkillDirect),
};

// The role's skill and buff operations; the role's other methods come with its own type.
const Binding kRoleModelSkills[] = {
    LUNE_METHOD(RoleModel, addBeiDongBuff),
    LUNE_METHOD(RoleModel, creatSkillArrByType),
    LUNE_METHOD(RoleModel, getActiveSpSkill),
    LUNE_METHOD(RoleModel, runBuff),
    LUNE_METHOD(RoleModel, runBuffByType),
};

static_assert(sizeof(kSkillData) / sizeof(Binding) == 81, "SkillData offers 81 methods");

}  // namespace

void LuaSkillBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "SkillData", "ModelProBase", kSkillData);
    lune::script::registerClass(L, "RoleModel", "ModelBase", kRoleModelSkills);
}
