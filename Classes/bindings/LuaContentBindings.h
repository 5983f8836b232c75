// What the content scripts need beyond the game's own types: widget touches delivered to the
// handler a script registered on the widget ("registerScriptHandler"), the texts and values of
// layout widgets, sound, the saved settings, the choice of language and the log.
#pragma once

#include <lua.hpp>

#include <json/value.h>

namespace lune {
class UIWidget;
enum class TouchEventKind;
}

class LuaContentBindings {
public:
    static void registerAll(lua_State* L);

    // The table a widget's script handler receives for a touch: {"type": "began" | "moved" |
    // "ended" | "cancelled"}.
    static Json::Value touchPayload(lune::TouchEventKind kind);
    // Hands a widget's touch to its script handler, when the host runs and one is registered.
    static void deliverTouch(lune::UIWidget* sender, lune::TouchEventKind kind);
};
