#include "Classes/bindings/LuaClassBindings.h"

#include "Classes/bindings/LuaBeadAttackBindings.h"
#include "Classes/bindings/LuaContentBindings.h"
#include "Classes/bindings/LuaEffectBindings.h"
#include "Classes/bindings/LuaFightBindings.h"
#include "Classes/bindings/LuaGuideBindings.h"
#include "Classes/bindings/LuaModelBindings.h"
#include "Classes/bindings/LuaSkillBindings.h"
#include "Classes/bindings/LuaWidgetBindings.h"

using lune::script::Binding;

namespace {

// Dictionary keys from scripts: setObject and removeObjectForKey try the integer form first (a
// number, or a text that reads as one, cut to its integer part); objectForKey tries the text form
// first, so a number is looked up as its decimal text.
int dictionarySetObject(lua_State* L) {
    LuaDictionary* self = lune::script::checkSelf<LuaDictionary>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 2)) return 0;
    lune::Object* obj = nullptr;
    if (!lune::script::Value<lune::Object*>::check(L, 2, obj)) {
        lune::script::logConversion(L, 2, "Object");
        return 0;
    }
    if (lua_isnumber(L, 3)) {
        self->setObject(obj, lune::script::toInt(L, 3));
    } else if (lua_isstring(L, 3)) {
        self->setObject(obj, std::string(lua_tostring(L, 3)));
    } else {
        lune::script::logConversion(L, 3, "number or string");
    }
    return 0;
}

int dictionaryRemoveObjectForKey(lua_State* L) {
    LuaDictionary* self = lune::script::checkSelf<LuaDictionary>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 1)) return 0;
    if (lua_isnumber(L, 2)) {
        self->removeObjectForKey(lune::script::toInt(L, 2));
    } else if (lua_isstring(L, 2)) {
        self->removeObjectForKey(std::string(lua_tostring(L, 2)));
    } else {
        lune::script::logConversion(L, 2, "number or string");
    }
    return 0;
}

int dictionaryObjectForKey(lua_State* L) {
    LuaDictionary* self = lune::script::checkSelf<LuaDictionary>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 1)) return 0;
    std::string key;
    if (!lune::script::Value<std::string>::check(L, 2, key)) {
        lune::script::logConversion(L, 2, "string");
        return 0;
    }
    lune::script::Value<lune::Object*>::push(L, self->objectForKey(key));
    return 1;
}

const Binding kLuaArray[] = {
    LUNE_NEW(LuaArray),
    LUNE_CLASS_FN(LuaArray, create),
    LUNE_METHOD(LuaArray, addObject),
    LUNE_METHOD(LuaArray, containsObject),
    LUNE_METHOD(LuaArray, count),
    LUNE_METHOD(LuaArray, getObjectAtIndex),
    LUNE_METHOD(LuaArray, removeAllObjects),
    LUNE_METHOD(LuaArray, removeLastObject),
    LUNE_METHOD(LuaArray, removeObject),
    LUNE_METHOD(LuaArray, removeObjectAtIndex),
};

const Binding kLuaDictionary[] = {
    LUNE_NEW(LuaDictionary),
    LUNE_CLASS_FN(LuaDictionary, create),
    LUNE_METHOD(LuaDictionary, count),
    LUNE_METHOD(LuaDictionary, objectBtIndex),
    Binding{"objectForKey", &dictionaryObjectForKey},
    LUNE_METHOD(LuaDictionary, removeAllObjects),
    Binding{"removeObjectForKey", &dictionaryRemoveObjectForKey},
    Binding{"setObject", &dictionarySetObject},
};

const Binding kModelProBase[] = {
    LUNE_NEW(ModelProBase),
    LUNE_METHOD(ModelProBase, getIntValueDic),
    LUNE_METHOD(ModelProBase, setIntValueDic),
    LUNE_METHOD(ModelProBase, getStringValueDic),
    LUNE_METHOD(ModelProBase, setStringValueDic),
    LUNE_METHOD(ModelProBase, getStringInfoDic),
    LUNE_METHOD(ModelProBase, setStringInfoDic),
    LUNE_METHOD(ModelProBase, getObjValueDic),
    LUNE_METHOD(ModelProBase, setObjValueDic),
    LUNE_METHOD(ModelProBase, getArrayValueDic),
    LUNE_METHOD(ModelProBase, setArrayValueDic),
    LUNE_METHOD(ModelProBase, getDicValueDic),
    LUNE_METHOD(ModelProBase, setDicValueDic),
};

const Binding kModelBase[] = {
    LUNE_NEW(ModelBase),
    LUNE_CLASS_FN(ModelBase, addProPart),
    LUNE_METHOD(ModelBase, getAddProNum),
    LUNE_METHOD(ModelBase, getAddProNumValue),
    LUNE_METHOD(ModelBase, getAttack),
    LUNE_METHOD(ModelBase, getBaseProNumValue),
    LUNE_METHOD(ModelBase, getBeadColor),
    LUNE_METHOD(ModelBase, getBeadType),
    LUNE_METHOD(ModelBase, getBigViewName),
    LUNE_METHOD(ModelBase, getBuffHuiheNumValue),
    LUNE_METHOD(ModelBase, getDefense),
    LUNE_METHOD(ModelBase, getDefenseRecover),
    LUNE_METHOD(ModelBase, getDefenseValue),
    LUNE_METHOD(ModelBase, getEatMoney),
    LUNE_METHOD(ModelBase, getFighting),
    LUNE_METHOD(ModelBase, getHaveProCont),
    LUNE_METHOD(ModelBase, getHealth),
    LUNE_METHOD(ModelBase, getMaxDefenseValue),
    LUNE_METHOD(ModelBase, getMaxHealth),
    LUNE_METHOD(ModelBase, getMaxLevel),
    LUNE_METHOD(ModelBase, getMyAreaID),
    LUNE_METHOD(ModelBase, getMyExp),
    LUNE_METHOD(ModelBase, getMyID),
    LUNE_METHOD(ModelBase, getMyInfo),
    LUNE_METHOD(ModelBase, getMyKemuId),
    LUNE_METHOD(ModelBase, getMyLevel),
    LUNE_METHOD(ModelBase, getMyNextExp),
    LUNE_METHOD(ModelBase, getMyNowExp),
    LUNE_METHOD(ModelBase, getMyNums),
    LUNE_METHOD(ModelBase, getProNum),
    LUNE_METHOD(ModelBase, getProNumValue),
    LUNE_METHOD(ModelBase, getProType),
    LUNE_METHOD(ModelBase, getQuality),
    LUNE_METHOD(ModelBase, getRecover),
    LUNE_METHOD(ModelBase, getRoleName),
    LUNE_METHOD(ModelBase, getSalePrice),
    LUNE_METHOD(ModelBase, getShowName),
    LUNE_METHOD(ModelBase, getShowNameWithJie),
    LUNE_METHOD(ModelBase, getShuxing),
    LUNE_METHOD(ModelBase, getStartPro),
    LUNE_METHOD(ModelBase, getType),
    LUNE_METHOD(ModelBase, getUpJieProMap),
    LUNE_METHOD(ModelBase, getUpPro),
    LUNE_METHOD(ModelBase, getViewName),
    LUNE_METHOD(ModelBase, getZhiye),
    LUNE_METHOD(ModelBase, getZhuangshengId),
    LUNE_METHOD(ModelBase, setAddProNum),
    LUNE_METHOD(ModelBase, setAddProNumValue),
    LUNE_METHOD(ModelBase, setAttack, false),
    LUNE_METHOD(ModelBase, setBaseProNumValue),
    LUNE_METHOD(ModelBase, setBeadColor),
    LUNE_METHOD(ModelBase, setBeadType),
    LUNE_METHOD(ModelBase, setBigViewName),
    LUNE_METHOD(ModelBase, setBuffHuiheNumValue),
    LUNE_METHOD(ModelBase, setDefense, false),
    LUNE_METHOD(ModelBase, setDefenseRecover, false),
    LUNE_METHOD(ModelBase, setDefenseValue, false),
    LUNE_METHOD(ModelBase, setEatMoney, false),
    LUNE_METHOD(ModelBase, setFighting, false),
    LUNE_METHOD(ModelBase, setHealth, false),
    LUNE_METHOD(ModelBase, setMaxDefenseValue, false),
    LUNE_METHOD(ModelBase, setMaxHealth, false),
    LUNE_METHOD(ModelBase, setMaxLevel),
    LUNE_METHOD(ModelBase, setMyAreaID),
    LUNE_METHOD(ModelBase, setMyExp, false),
    LUNE_METHOD(ModelBase, setMyID),
    LUNE_METHOD(ModelBase, setMyInfo),
    LUNE_METHOD(ModelBase, setMyKemuId),
    LUNE_METHOD(ModelBase, setMyLevel),
    LUNE_METHOD(ModelBase, setMyNextExp, false),
    LUNE_METHOD(ModelBase, setMyNowExp, false),
    LUNE_METHOD(ModelBase, setMyNums),
    LUNE_METHOD(ModelBase, setProNum),
    LUNE_METHOD(ModelBase, setProNumValue),
    LUNE_METHOD(ModelBase, setProType),
    LUNE_METHOD(ModelBase, setQuality),
    LUNE_METHOD(ModelBase, setRecover, false),
    LUNE_METHOD(ModelBase, setRoleName),
    LUNE_METHOD(ModelBase, setSalePrice),
    LUNE_METHOD(ModelBase, setShowName),
    LUNE_METHOD(ModelBase, setShuxing),
    LUNE_METHOD(ModelBase, setStartPro),
    LUNE_METHOD(ModelBase, setType),
    LUNE_METHOD(ModelBase, setUpJieProMap),
    LUNE_METHOD(ModelBase, setUpPro),
    LUNE_METHOD(ModelBase, setViewName),
    LUNE_METHOD(ModelBase, setZhiye),
    LUNE_METHOD(ModelBase, setZhuangshengId),
};

static_assert(sizeof(kModelProBase) / sizeof(Binding) == 13, "ModelProBase offers 13 methods");
static_assert(sizeof(kModelBase) / sizeof(Binding) == 88, "ModelBase offers 88 methods");
static_assert(sizeof(kLuaArray) / sizeof(Binding) == 10, "LuaArray offers 10 methods");
static_assert(sizeof(kLuaDictionary) / sizeof(Binding) == 8, "LuaDictionary offers 8 methods");

}  // namespace

void LuaClassBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "LuaArray", "Object", kLuaArray);
    lune::script::registerClass(L, "LuaDictionary", "Object", kLuaDictionary);
    lune::script::registerClass(L, "ModelProBase", "Object", kModelProBase);
    lune::script::registerClass(L, "ModelBase", "ModelProBase", kModelBase);
    LuaModelBindings::registerAll(L);
    LuaEffectBindings::registerAll(L);
    LuaFightBindings::registerAll(L);
    LuaSkillBindings::registerAll(L);
    LuaBeadAttackBindings::registerAll(L);
    LuaContentBindings::registerAll(L);
    LuaGuideBindings::registerAll(L);
    LuaWidgetBindings::registerAll(L);
}
