#include "Classes/bindings/LuaRegisterFunc_Skill.h"

#include <string>

#include "Classes/combat/Fight_skill.h"
#include "Classes/bindings/LuaArgs.h"
#include "engine/script/Binding.h"

int LuaRegisterFunc_Skill::Fight_skill_initSkillTargetByStr(lua_State* L) {
    static const char* const kName = "Fight_skill_initSkillTargetByStr";
    if (lua_gettop(L) != 2) {
        lune::script::logWrongCount(kName, lua_gettop(L), 2, false);
        return 0;
    }
    std::string text;
    if (!luaargs::textAt(L, 2, text)) {
        luaargs::argError(kName, "string");
        return 0;
    }
    // A nil, or an object that went, is logged by the check itself; only another kind of value is
    // logged here: once either way.
    lune::Object* obj = nullptr;
    if (!lune::script::Value<lune::Object*>::check(L, 1, obj)) {
        lune::script::logInvalidNativeObject();
        return 0;
    }
    auto* skill = dynamic_cast<SkillData*>(obj);
    if (!skill) {
        if (obj) lune::script::logInvalidNativeObject();
        return 0;
    }
    Fight_skill::initSkillTargetByStr(skill, text);
    return 0;
}

void LuaRegisterFunc_Skill::registerFuncHandle(lua_State* L) {
    lune::script::registerFunction(L, "Fight_skill_initSkillTargetByStr", &Fight_skill_initSkillTargetByStr);
}
