#include "Classes/bindings/LuaModelBindings.h"

#include "Classes/bindings/LuaRegisterFunc_Loader.h"

using lune::script::Binding;

namespace {

const Binding kRoleModel[] = {
    LUNE_NEW(RoleModel),
    LUNE_METHOD(RoleModel, creat_enemySkillArr),
    LUNE_METHOD(RoleModel, get_enemySkillArr),
    LUNE_METHOD(RoleModel, get_equipeDic),
    LUNE_METHOD(RoleModel, get_sumingSkillArr),
    LUNE_METHOD(RoleModel, get_teshu_skillDataArr),
    LUNE_METHOD(RoleModel, getAllPartDic),
    LUNE_METHOD(RoleModel, getFangSkill),
    LUNE_METHOD(RoleModel, getLeadSkillData),
    LUNE_METHOD(RoleModel, getNowShildColor),
    LUNE_METHOD(RoleModel, getShieldSkill),
    LUNE_METHOD(RoleModel, getShildRate),
    LUNE_METHOD(RoleModel, getSkillData),
    LUNE_METHOD(RoleModel, getWeakPoint),
    LUNE_METHOD(RoleModel, getWeakPointRate),
    LUNE_METHOD(RoleModel, getWeakPointSkill),
    LUNE_METHOD(RoleModel, getWeakPointState),
    LUNE_METHOD(RoleModel, getXixueSkill),
    LUNE_METHOD(RoleModel, initEquipeDic),
    LUNE_METHOD(RoleModel, setFangshangInfo),
    LUNE_METHOD(RoleModel, setFangSkill),
    LUNE_METHOD(RoleModel, setLeadSkillData),
    LUNE_METHOD(RoleModel, setShieldSkill),
    LUNE_METHOD(RoleModel, setShildColorArr),
    LUNE_METHOD(RoleModel, setShildRate),
    LUNE_METHOD(RoleModel, setSkillData),
    LUNE_METHOD(RoleModel, setWeakPoint),
    LUNE_METHOD(RoleModel, setWeakPointInfo),
    LUNE_METHOD(RoleModel, setWeakPointRate),
    LUNE_METHOD(RoleModel, setWeakPointSkill),
    LUNE_METHOD(RoleModel, setWeakPointState),
    LUNE_METHOD(RoleModel, setXiXueInfo),
    LUNE_METHOD(RoleModel, setXixueSkill),
};

const Binding kBeadModel[] = {
    LUNE_NEW(BeadModel),
    LUNE_CLASS_FN(BeadModel, creatBeadModelByRoleMode),
    LUNE_METHOD(BeadModel, getAttackGrow),
    LUNE_METHOD(BeadModel, getAttackInit),
    LUNE_METHOD(BeadModel, getBeadHeight),
    LUNE_METHOD(BeadModel, getBeadSize),
    LUNE_METHOD(BeadModel, getBeadState),
    LUNE_METHOD(BeadModel, getCanBeHitNum),
    LUNE_METHOD(BeadModel, getDefenseGrow),
    LUNE_METHOD(BeadModel, getDefenseInit),
    LUNE_METHOD(BeadModel, getDropMoneyNum),
    LUNE_METHOD(BeadModel, getDropMoneyRate),
    LUNE_METHOD(BeadModel, getDropNums),
    LUNE_METHOD(BeadModel, getDropRate),
    LUNE_METHOD(BeadModel, getHealthGrow),
    LUNE_METHOD(BeadModel, getHealthInit),
    LUNE_METHOD(BeadModel, getMonsterType),
    LUNE_METHOD(BeadModel, getRoundID),
    LUNE_METHOD(BeadModel, getSkillID_1),
    LUNE_METHOD(BeadModel, getSkillID_2),
    LUNE_METHOD(BeadModel, getSkillID_3),
    LUNE_METHOD(BeadModel, getSkillInitCD),
    LUNE_METHOD(BeadModel, setAttackGrow),
    LUNE_METHOD(BeadModel, setAttackInit),
    LUNE_METHOD(BeadModel, setBeadHeight),
    LUNE_METHOD(BeadModel, setBeadSize),
    LUNE_METHOD(BeadModel, setBeadState),
    LUNE_METHOD(BeadModel, setCanBeHitNum),
    LUNE_METHOD(BeadModel, setDefenseGrow),
    LUNE_METHOD(BeadModel, setDefenseInit),
    LUNE_METHOD(BeadModel, setDropMoneyNum),
    LUNE_METHOD(BeadModel, setDropMoneyRate),
    LUNE_METHOD(BeadModel, setDropNums),
    LUNE_METHOD(BeadModel, setDropRate),
    LUNE_METHOD(BeadModel, setHealthGrow),
    LUNE_METHOD(BeadModel, setHealthInit),
    LUNE_METHOD(BeadModel, setMonsterLevel),
    LUNE_METHOD(BeadModel, setMonsterType),
    LUNE_METHOD(BeadModel, setRoundID),
    LUNE_METHOD(BeadModel, setSkillID_1),
    LUNE_METHOD(BeadModel, setSkillID_2),
    LUNE_METHOD(BeadModel, setSkillID_3),
    LUNE_METHOD(BeadModel, setSkillInitCD),
};

const Binding kPlayerModel[] = {
    LUNE_NEW(PlayerModel),
    LUNE_METHOD(PlayerModel, creatAllTeamInfo),
    LUNE_METHOD(PlayerModel, get_allMailInfo),
    LUNE_METHOD(PlayerModel, get_allTeamInfo),
    LUNE_METHOD(PlayerModel, getAttack),
    LUNE_METHOD(PlayerModel, getAttackByID),
    LUNE_METHOD(PlayerModel, getAttackByPro, nullptr),
    LUNE_METHOD(PlayerModel, getAurinList),
    LUNE_METHOD(PlayerModel, getDefense),
    LUNE_METHOD(PlayerModel, getDefenseRecover),
    LUNE_METHOD(PlayerModel, getDefenseValue),
    LUNE_METHOD(PlayerModel, getEnergyRestore),
    LUNE_METHOD(PlayerModel, getFriendMaxNum),
    LUNE_METHOD(PlayerModel, getHaveZhuzhan),
    LUNE_METHOD(PlayerModel, getHealth),
    LUNE_METHOD(PlayerModel, getHuobanInfo),
    LUNE_METHOD(PlayerModel, getMaxDefenseValue),
    LUNE_METHOD(PlayerModel, getMaxEnergy),
    LUNE_METHOD(PlayerModel, getMaxHealth),
    LUNE_METHOD(PlayerModel, getMyEnergy),
    LUNE_METHOD(PlayerModel, getMyGold),
    LUNE_METHOD(PlayerModel, getMyMoney),
    LUNE_METHOD(PlayerModel, getNowTeamID),
    LUNE_METHOD(PlayerModel, getRecover),
    LUNE_METHOD(PlayerModel, getUserId),
    LUNE_METHOD(PlayerModel, getZhuzhanRole),
    LUNE_METHOD(PlayerModel, setDefenseValue, false),
    LUNE_METHOD(PlayerModel, setEnergyRestore, false),
    LUNE_METHOD(PlayerModel, setFriendMaxNum, false),
    LUNE_METHOD(PlayerModel, setHealth, false),
    LUNE_METHOD(PlayerModel, setHealthWithShiled),
    LUNE_METHOD(PlayerModel, setHuobanInfo),
    LUNE_METHOD(PlayerModel, setMaxEnergy, false),
    LUNE_METHOD(PlayerModel, setMyEnergy, false),
    LUNE_METHOD(PlayerModel, setMyGold, false),
    LUNE_METHOD(PlayerModel, setMyMoney, false),
    LUNE_METHOD(PlayerModel, setNowTeamID),
    LUNE_METHOD(PlayerModel, setUserId),
};

const Binding kAurinModel[] = {
    LUNE_NEW(AurinModel),
    LUNE_METHOD(AurinModel, getActiveItemCount),
    LUNE_METHOD(AurinModel, getActiveItemId),
    LUNE_METHOD(AurinModel, getActiveLevel),
    LUNE_METHOD(AurinModel, getAttPro),
    LUNE_METHOD(AurinModel, getAurinSkill),
    LUNE_METHOD(AurinModel, getHpPro),
    LUNE_METHOD(AurinModel, getInFight),
    LUNE_METHOD(AurinModel, getIsActively),
    LUNE_METHOD(AurinModel, getTianfuSkill),
    LUNE_METHOD(AurinModel, setActiveItemCount),
    LUNE_METHOD(AurinModel, setActiveItemId),
    LUNE_METHOD(AurinModel, setActiveLevel),
    LUNE_METHOD(AurinModel, setAttPro),
    LUNE_METHOD(AurinModel, setHpPro),
    LUNE_METHOD(AurinModel, setInFight),
    LUNE_METHOD(AurinModel, setIsActively),
};

const Binding kPropModel[] = {
    LUNE_NEW(PropModel),
    LUNE_METHOD(PropModel, getBagNum),
    LUNE_METHOD(PropModel, getEquipID),
    LUNE_METHOD(PropModel, getGuidNum),
    LUNE_METHOD(PropModel, getHaveHufa),
    LUNE_METHOD(PropModel, getPartNum),
    LUNE_METHOD(PropModel, setBagNum),
    LUNE_METHOD(PropModel, setEquipID),
    LUNE_METHOD(PropModel, setGuidNum),
    LUNE_METHOD(PropModel, setHaveHufa),
    LUNE_METHOD(PropModel, setPartNum),
    LUNE_METHOD(PropModel, updateEQuipePro),
};

const Binding kFriendModel[] = {
    LUNE_NEW(FriendModel),
    LUNE_METHOD(FriendModel, getAttack),
    LUNE_METHOD(FriendModel, getFriendState),
    LUNE_METHOD(FriendModel, getLevel),
    LUNE_METHOD(FriendModel, getMaxHealth),
    LUNE_METHOD(FriendModel, getMyMainHufaArr),
    LUNE_METHOD(FriendModel, getName),
    LUNE_METHOD(FriendModel, getRecover),
    LUNE_METHOD(FriendModel, getUserId),
    LUNE_METHOD(FriendModel, setFriendState),
    LUNE_METHOD(FriendModel, setLevel),
    LUNE_METHOD(FriendModel, setName),
    LUNE_METHOD(FriendModel, setUserId),
};

const Binding kBagModel[] = {
    LUNE_NEW(BagModel),
    LUNE_METHOD(BagModel, deleteHufaByID),
    LUNE_METHOD(BagModel, deletePropByID),
    LUNE_METHOD(BagModel, getDaojuCountByID),
    LUNE_METHOD(BagModel, getEntranceTag),
    LUNE_METHOD(BagModel, getHufaByID),
    LUNE_METHOD(BagModel, getListByTag),
    LUNE_METHOD(BagModel, getPickyType),
    LUNE_METHOD(BagModel, getPoolCount),
    LUNE_METHOD(BagModel, getProCountByKemuID),
    LUNE_METHOD(BagModel, getPropByID),
    LUNE_METHOD(BagModel, removeListByTag),
    LUNE_METHOD(BagModel, setEntranceTag),
    LUNE_METHOD(BagModel, setPickyType),
    LUNE_METHOD(BagModel, useTagAddItem),
};

// The skill and buff operations (5 of RoleModel's 38) come with the skills, the monster-skill ones
// (2 of BeadModel's 45) with the attack sequence.
static_assert(sizeof(kRoleModel) / sizeof(Binding) == 38 - 5, "RoleModel's data methods");
static_assert(sizeof(kBeadModel) / sizeof(Binding) == 45 - 2, "BeadModel's data methods");
static_assert(sizeof(kPlayerModel) / sizeof(Binding) == 38, "PlayerModel offers 38 methods");
static_assert(sizeof(kAurinModel) / sizeof(Binding) == 17, "AurinModel offers 17 methods");
static_assert(sizeof(kPropModel) / sizeof(Binding) == 12, "PropModel offers 12 methods");
static_assert(sizeof(kFriendModel) / sizeof(Binding) == 13, "FriendModel offers 13 methods");
static_assert(sizeof(kBagModel) / sizeof(Binding) == 15, "BagModel offers 15 methods");

}  // namespace

void LuaModelBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "RoleModel", "ModelBase", kRoleModel);
    lune::script::registerClass(L, "BeadModel", "RoleModel", kBeadModel);
    lune::script::registerClass(L, "PlayerModel", "RoleModel", kPlayerModel);
    lune::script::registerClass(L, "AurinModel", "RoleModel", kAurinModel);
    lune::script::registerClass(L, "PropModel", "ModelBase", kPropModel);
    lune::script::registerClass(L, "FriendModel", "ModelProBase", kFriendModel);
    lune::script::registerClass(L, "BagModel", "Object", kBagModel);
}
