#include "Classes/bindings/LuaRegisterFunc_Skill.h"

#include <string>

#include "Classes/combat/Fight_skill.h"
#include "engine/script/Binding.h"

namespace {

// A nil, a destroyed object or one of another class is "Invalid Native Object", logged once.
void Fight_skill_initSkillTargetByStr(lune::script::Native<SkillData> skill, const std::string& text) {
    Fight_skill::initSkillTargetByStr(skill.value, text);
}

}  // namespace

void LuaRegisterFunc_Skill::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_COUNTED_FUNCTION("Fight_skill_initSkillTargetByStr", "Fight_skill_initSkillTargetByStr", &Fight_skill_initSkillTargetByStr),
    };
    lune::script::registerFunctions(L, kFunctions);
}
