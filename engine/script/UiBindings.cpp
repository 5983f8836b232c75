/*
 * Registers the UI widget classes and the UI layer with a Lua state, giving each its list of
 * entries and the name of its base type. The bases Node and Layer are named but not registered
 * here.
 */
#include "engine/script/UiBindings.h"

namespace lune::script {

namespace {

const Binding kWidget[] = {
    LUNE_NEW(UIWidget),
    LUNE_CLASS_FN(UIWidget, create),
    LUNE_METHOD(UIWidget, isTouchEnabled),
    LUNE_METHOD(UIWidget, setTouchEnabled),
    LUNE_METHOD(UIWidget, isEnabled),
    LUNE_METHOD(UIWidget, setEnabled),
    LUNE_METHOD(UIWidget, findWidgetByName),
    LUNE_METHOD(UIWidget, clone),
};

// The UI layer is made through its create functions only.
const Binding kUiLayer[] = {
    LUNE_CLASS_FN(UILayer, create),
    LUNE_CLASS_FN(UILayer, createFullScreen),
};

template <class W>
void registerKind(lua_State* L, const char* name, const char* base) {
    // Each W gets its own static array, which lives until the program ends, so a pointer to it
    // would stay valid after this call.
    static const Binding entries[] = {LUNE_NEW(W), LUNE_CLASS_FN(W, create)};
    registerClass(L, name, base, entries);
}

}  // namespace

void registerUiTypes(lua_State* L) {
    registerClass(L, "UIWidget", "Node", kWidget);
    registerKind<UIPanel>(L, "UIPanel", "UIWidget");
    registerKind<UIButton>(L, "UIButton", "UIWidget");
    registerKind<UIImageView>(L, "UIImageView", "UIWidget");
    registerKind<UILabel>(L, "UILabel", "UIWidget");
    registerKind<UIBitmapLabel>(L, "UIBitmapLabel", "UIWidget");
    registerKind<UILoadingBar>(L, "UILoadingBar", "UIWidget");
    // From here the base names form a chain: list view, scroll view, panel, widget.
    registerKind<UIScrollView>(L, "UIScrollView", "UIPanel");
    registerKind<UIListView>(L, "UIListView", "UIScrollView");
    registerClass(L, "UILayer", "Layer", kUiLayer);
}

}  // namespace lune::script
