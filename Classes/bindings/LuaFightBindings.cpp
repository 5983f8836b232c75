#include "Classes/bindings/LuaFightBindings.h"

#include "Classes/bindings/LuaClassBindings.h"

using lune::script::Binding;

namespace {

const Binding kLevelData[] = {
    LUNE_NEW(LevelData),
    LUNE_METHOD(LevelData, getAllColorWeight),
    LUNE_METHOD(LevelData, getBigLevel),
    LUNE_METHOD(LevelData, getChapterBgIconName),
    LUNE_METHOD(LevelData, getExp),
    LUNE_METHOD(LevelData, getExploreBgIconName),
    LUNE_METHOD(LevelData, getFen),
    LUNE_METHOD(LevelData, getHong),
    LUNE_METHOD(LevelData, getHuang),
    LUNE_METHOD(LevelData, getLan),
    LUNE_METHOD(LevelData, getLevel),
    LUNE_METHOD(LevelData, getLevelChapter),
    LUNE_METHOD(LevelData, getLevelId),
    LUNE_METHOD(LevelData, getLevelType),
    LUNE_METHOD(LevelData, getLv),
    LUNE_METHOD(LevelData, getMaxConst),
    LUNE_METHOD(LevelData, getMoney),
    LUNE_METHOD(LevelData, getNeedEnergy),
    LUNE_METHOD(LevelData, getNowColor),
    LUNE_METHOD(LevelData, getPingfen),
    LUNE_METHOD(LevelData, getReConstGold),
    LUNE_METHOD(LevelData, getSamllChapterPos),
    LUNE_METHOD(LevelData, getThreeStar),
    LUNE_METHOD(LevelData, getTwoStar),
    LUNE_METHOD(LevelData, setAllColorWeight),
    LUNE_METHOD(LevelData, setBigLevel),
    LUNE_METHOD(LevelData, setChapterBgIconName),
    LUNE_METHOD(LevelData, setExp),
    LUNE_METHOD(LevelData, setExploreBgIconName),
    LUNE_METHOD(LevelData, setFen),
    LUNE_METHOD(LevelData, setHong),
    LUNE_METHOD(LevelData, setHuang),
    LUNE_METHOD(LevelData, setLan),
    LUNE_METHOD(LevelData, setLevel),
    LUNE_METHOD(LevelData, setLevelChapter),
    LUNE_METHOD(LevelData, setLevelId),
    LUNE_METHOD(LevelData, setLevelType),
    LUNE_METHOD(LevelData, setLv),
    LUNE_METHOD(LevelData, setMaxConst),
    LUNE_METHOD(LevelData, setMoney),
    LUNE_METHOD(LevelData, setNeedEnergy),
    LUNE_METHOD(LevelData, setPingfen),
    LUNE_METHOD(LevelData, setReConstGold),
    LUNE_METHOD(LevelData, setSamllChapterPos),
    LUNE_METHOD(LevelData, setThreeStar),
    LUNE_METHOD(LevelData, setTwoStar),
};

const Binding kFightManage[] = {
    LUNE_NEW(FightManage),
    LUNE_CLASS_FN(FightManage, getInstance),
    LUNE_METHOD(FightManage, enterFight),
    LUNE_METHOD(FightManage, getAttackLinkRate),
    LUNE_METHOD(FightManage, getAttackResurt),
    LUNE_METHOD(FightManage, getAttackScore),
    LUNE_METHOD(FightManage, getDropMoneyNum),
    LUNE_METHOD(FightManage, getEndHurt),
    LUNE_METHOD(FightManage, getEnterType),
    LUNE_METHOD(FightManage, getFightDrop),
    LUNE_METHOD(FightManage, getFightLevelData, 1),
    LUNE_METHOD(FightManage, getFriendBossHealth),
    LUNE_METHOD(FightManage, getFriendBossID),
    LUNE_METHOD(FightManage, getFriendBossLevel),
    LUNE_METHOD(FightManage, getIntValueDic),
    LUNE_METHOD(FightManage, getIsBaoji),
    LUNE_METHOD(FightManage, getIsBlock),
    LUNE_METHOD(FightManage, getIsShanbi),
    LUNE_METHOD(FightManage, getNowColor),
    LUNE_METHOD(FightManage, getOperateType),
    LUNE_METHOD(FightManage, getPkResurt),
    LUNE_METHOD(FightManage, getPkTargetID),
    LUNE_METHOD(FightManage, getStringValueDic),
    LUNE_METHOD(FightManage, getTeshuPro),
    LUNE_METHOD(FightManage, getTotalHurt),
    LUNE_METHOD(FightManage, getTotalScore),
    LUNE_METHOD(FightManage, initFight),
    LUNE_METHOD(FightManage, initFightByLoaded),
    LUNE_METHOD(FightManage, initFriendBossFight),
    LUNE_METHOD(FightManage, initPvPFight),
    LUNE_METHOD(FightManage, setDropMoneyNum, false),
    LUNE_METHOD(FightManage, setEnterType),
    LUNE_METHOD(FightManage, setFightLevelData),
    LUNE_METHOD(FightManage, setFightState),
    LUNE_METHOD(FightManage, setFriendBossHealth),
    LUNE_METHOD(FightManage, setFriendBossID),
    LUNE_METHOD(FightManage, setFriendBossLevel),
    LUNE_METHOD(FightManage, setIntValueDic),
    LUNE_METHOD(FightManage, setOperateType),
    LUNE_METHOD(FightManage, setPkResurt),
    LUNE_METHOD(FightManage, setPkResurtData),
    LUNE_METHOD(FightManage, setPkTargetID),
    LUNE_METHOD(FightManage, setStringValueDic),
    LUNE_METHOD(FightManage, setTeshuPro),
    LUNE_METHOD(FightManage, setTotalHurt, false),
    LUNE_METHOD(FightManage, setTotalScore, false),
};

static_assert(sizeof(kLevelData) / sizeof(Binding) == 46, "LevelData offers 46 methods");
static_assert(sizeof(kFightManage) / sizeof(Binding) == 46, "FightManage offers 46 methods");

}  // namespace

void LuaFightBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "LevelData", "ModelProBase", kLevelData);
    // The singleton base has no script type: only the manager's own methods are visible.
    lune::script::registerClass(L, "FightManage", "Object", kFightManage);
}
