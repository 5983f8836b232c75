#include "Classes/bindings/LuaEffectBindings.h"

#include <tolua++.h>

#include <cstdio>

#include "Classes/effects/EffUtil.h"
#include "Classes/bindings/LuaActionWrapper.h"
#include "engine/core/Log.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/script/EngineBindings.h"
#include "engine/script/ScriptEngine.h"

using lune::script::Binding;
using lune::script::Value;

namespace {

// ---- adapters: results the scripts see under an engine type ---------------------------------------

lune::Node* creatTextEffView(const std::string& text, lune::Node* parent, lune::Point position, float scale) {
    return EffBase::creatTextEffView(text, parent, position, scale);
}
lune::Object* createAnimFormSwf(const std::string& name, float delay, bool isRole, int stage, bool quiet) {
    return EffBase::createAnimFormSwf(name, delay, isRole, stage, quiet);
}
lune::Object* createAnimFormBMD(const std::string& name, float delay, bool useNameAsSheet) {
    return EffBase::createAnimFormBMD(name, delay, useNameAsSheet);
}
EffBase* creatEffView(const std::string& name, lune::Node* parent, lune::Point position, float scale, int fps, bool loop,
                      bool isSwf, bool keep, const std::string& eventName) {
    return EffBase::creatEffView(name, parent, position, scale, fps, loop, isSwf, keep, eventName);
}

// Methods taking engine objects that have no script type of their own: any object of the right kind.
template <class Self, class Arg, void (Self::*Method)(Arg*)>
int objectArgument(lua_State* L) {
    Self* self = lune::script::checkSelf<Self>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 1)) return 0;
    lune::Object* obj = nullptr;
    if (!Value<lune::Object*>::check(L, 2, obj)) {
        lune::script::logConversion(L, 2, "Object");
        return 0;
    }
    auto* arg = dynamic_cast<Arg*>(obj);
    if (obj && !arg) {
        lune::script::logConversion(L, 2, "Object");
        return 0;
    }
    (self->*Method)(arg);
    return 0;
}

void startFlash(EffFlash* flash, lune::Node* target) {
    if (target) flash->startWithTarget(target);
}
int effFlashStartWithTarget(lua_State* L) {
    EffFlash* self = lune::script::checkSelf<EffFlash>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 1)) return 0;
    lune::Node* target = nullptr;
    if (!Value<lune::Node*>::check(L, 2, target)) {
        lune::script::logConversion(L, 2, "Node");
        return 0;
    }
    startFlash(self, target);
    return 0;
}

const Binding kSpriteBase[] = {
    LUNE_NEW(SpriteBase),
    LUNE_CLASS_FN(SpriteBase, create),
    Binding{"addAnima", &objectArgument<SpriteBase, MyAnimation, &SpriteBase::addAnima>},
    LUNE_METHOD(SpriteBase, checkHaveActionByLabel),
    LUNE_METHOD(SpriteBase, getAnimaByLabel),
    LUNE_METHOD(SpriteBase, getAnimaType),
    LUNE_METHOD(SpriteBase, getContentRect),
    LUNE_METHOD(SpriteBase, getCurrentFrame),
    LUNE_METHOD(SpriteBase, getCurrentLabel),
    LUNE_METHOD(SpriteBase, getIntValueDic),
    LUNE_METHOD(SpriteBase, getLastTime),
    LUNE_METHOD(SpriteBase, getMyArmature),
    LUNE_METHOD(SpriteBase, getRoleName),
    LUNE_METHOD(SpriteBase, getStringInfoDic),
    LUNE_METHOD(SpriteBase, getTotalFrame),
    LUNE_METHOD(SpriteBase, gotoAndStop, 1, false),
    LUNE_METHOD(SpriteBase, setAnimaType),
    LUNE_METHOD(SpriteBase, setContentRect),
    Binding{"setDisplayFrame", &objectArgument<SpriteBase, lune::SpriteFrame, &SpriteBase::setDisplayFrame>},
    LUNE_METHOD(SpriteBase, setIntValueDic),
    LUNE_METHOD(SpriteBase, setRoleName, lune::script::Text{""}),
    LUNE_METHOD(SpriteBase, setStringInfoDic),
    LUNE_METHOD(SpriteBase, stopWithFrame, -1),
};

const Binding kEffBase[] = {
    LUNE_NEW(EffBase),
    LUNE_CLASS_FN(EffBase, create),
    LUNE_CLASS_BIND(EffBase, "creatEffView", &creatEffView, 1, 12, false, false, false, lune::script::Text{""}),
    LUNE_CLASS_BIND(EffBase, "creatTextEffView", &creatTextEffView, 1),
    LUNE_CLASS_BIND(EffBase, "createAnimFormSwf", &createAnimFormSwf, false, 0, false),
    LUNE_CLASS_BIND(EffBase, "createAnimFormBMD", &createAnimFormBMD, false),
    LUNE_CLASS_FN(EffBase, getEffNameByRole),
    LUNE_CLASS_FN(EffBase, parseData),
    LUNE_CLASS_FN(EffBase, setFocusEff),
    LUNE_CLASS_FN(EffBase, cancelFousEff),
    LUNE_METHOD(EffBase, backFun),
    LUNE_METHOD(EffBase, getMyLastTime),
    Binding{"setDisplayFrame", &objectArgument<EffBase, lune::SpriteFrame, &EffBase::setDisplayFrame>},
    LUNE_METHOD(EffBase, setShowRate),
    LUNE_METHOD(EffBase, update),
};

const Binding kEffFlash[] = {
    LUNE_CLASS_FN(EffFlash, create),
    LUNE_METHOD(EffFlash, clone),
    LUNE_METHOD(EffFlash, initWithDuration),
    LUNE_METHOD(EffFlash, reverse),
    Binding{"startWithTarget", &effFlashStartWithTarget},
    LUNE_METHOD(EffFlash, stop),
    LUNE_METHOD(EffFlash, update),
};

const Binding kEffShake[] = {
    LUNE_NEW(EffShake),
    LUNE_CLASS_FN(EffShake, create),
    LUNE_CLASS_FN(EffShake, createWithStrength),
    LUNE_METHOD(EffShake, initWithDuration),
};

static_assert(sizeof(kSpriteBase) / sizeof(Binding) == 23, "SpriteBase offers 23 methods");
static_assert(sizeof(kEffBase) / sizeof(Binding) == 15, "EffBase offers 15 methods");
static_assert(sizeof(kEffFlash) / sizeof(Binding) == 7, "EffFlash offers 7 methods");
static_assert(sizeof(kEffShake) / sizeof(Binding) == 4, "EffShake offers 4 methods");

// The script errors shared by the handler registrations.
[[noreturn]] void registrationError(lua_State* L, bool self) {
    if (self) {
        luaL_error(L, "%s", "invalid 'self' in function 'LuaRegisterFunc - registerScriptHandler'\n");
    } else {
        tolua_Error err;
        tolua_isusertype(L, 1, "SpriteBase", 0, &err);
        tolua_error(L, "#ferror in function 'LuaRegisterFunc - registerScriptHandler'.", &err);
    }
    lua_error(L);
    __builtin_unreachable();
}

int registerActionHandler(lua_State* L, lune::ScriptHandlerKind kind, const char* flag, const char* twice) {
    if (lua_gettop(L) != 2 || !lune::ScriptEngine::isObjectOfType(L, 1, "SpriteBase") || !lua_isfunction(L, 2))
        registrationError(L, false);
    auto* sprite = static_cast<SpriteBase*>(lune::ScriptEngine::toObject(L, 1));
    if (!sprite) registrationError(L, true);
    if (sprite->getIntValueDic(flag) == 1) luaL_error(L, "%s", twice);
    // Held by the sprite, which releases it when it goes.
    auto* wrapper = new LuaActionWrapper();
    sprite->holdCallbackTarget(wrapper);
    wrapper->release();
    lune::ScriptEngine::instance()->setHandler(wrapper, kind, 2);
    sprite->setIntValueDic(flag, 1, true);
    if (kind == lune::ScriptHandlerKind::ActionComplete)
        sprite->setMyCompleteEventCallFunc(wrapper, &LuaActionWrapper::actionCompleteCallback);
    else
        sprite->setMyFrameEventCallFunc(wrapper, &LuaActionWrapper::actionFrameEventCallback);
    return 0;
}

// The node argument of the effect functions; null (logged) when it is not a live node.
lune::Node* nodeArgument(lua_State* L) {
    if (lua_gettop(L) < 1 || !lune::ScriptEngine::isObjectOfType(L, 1, "Node")) {
        lune::log("Invalid Native Object");
        return nullptr;
    }
    auto* node = static_cast<lune::Node*>(lune::ScriptEngine::toObject(L, 1));
    if (!node) lune::log("Invalid Native Object");
    return node;
}

}  // namespace

int LuaEffectBindings::setGray(lua_State* L) {
    lune::Node* node = nodeArgument(L);
    if (!node) return 0;
    const bool on = lua_gettop(L) >= 2 ? lua_toboolean(L, 2) != 0 : true;
    EffUtil::garyView(node, on);
    return 0;
}

int LuaEffectBindings::EffUtil_setColorMatrixFilterView(lua_State* L) {
    lune::Node* node = nodeArgument(L);
    if (!node) return 0;
    if (lua_gettop(L) < 3 || !lua_isstring(L, 2) || !lua_isstring(L, 3)) {
        lune::log("[LUA ERROR] EffUtil_setColorMatrixFilterView - arg0 is must to be string");
        return 0;
    }
    const bool on = lua_gettop(L) >= 4 ? lua_toboolean(L, 4) != 0 : true;
    EffUtil::setColorMatrixFilterView(node, lua_tostring(L, 2), lua_tostring(L, 3), on);
    return 0;
}

int LuaEffectBindings::registerActionCompleteScriptHandler(lua_State* L) {
    return registerActionHandler(L, lune::ScriptHandlerKind::ActionComplete, "luaTartgetComplete",
                                 "haveed registerActionCompleteScriptHandler \n");
}

int LuaEffectBindings::registerActionFrameEventScriptHandler(lua_State* L) {
    return registerActionHandler(L, lune::ScriptHandlerKind::ActionFrameEvent, "luaTartgetFrameEvent",
                                 "haveed registerActionFrameEventScriptHandler \n");
}

void LuaEffectBindings::registerAll(lua_State* L) {
    // The engine's action types, for the actions below (kept as they are when already there).
    lune::script::registerClass(L, "Action", "Object", nullptr, 0);
    lune::script::registerClass(L, "IntervalAction", "Action", nullptr, 0);
    lune::script::registerClass(L, "SpriteBase", "Sprite", kSpriteBase);
    lune::script::registerClass(L, "EffBase", "Sprite", kEffBase);
    lune::script::registerClass(L, "EffFlash", "IntervalAction", kEffFlash);
    lune::script::registerClass(L, "EffShake", "IntervalAction", kEffShake);
    // Functions with rules of their own (the optional flag's truth, the registrations' script errors).
    static const Binding kFunctions[] = {
        {"setGray", &setGray},
        {"EffUtil_setColorMatrixFilterView", &EffUtil_setColorMatrixFilterView},
        {"registerActionCompleteScriptHandler", &registerActionCompleteScriptHandler},
        {"registerActionFrameEventScriptHandler", &registerActionFrameEventScriptHandler},
    };
    lune::script::registerFunctions(L, kFunctions);
}
