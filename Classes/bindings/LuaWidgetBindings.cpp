#include "Classes/bindings/LuaWidgetBindings.h"

#include <tolua++.h>

#include <cstdio>

#include "Classes/bindings/LuaRegisterFunc_Loader.h"
#include "engine/core/Array.h"
#include "engine/core/Log.h"
#include "engine/script/ScriptEngine.h"
#include "engine/script/EngineBindings.h"
#include "engine/script/UiBindings.h"

using lune::script::Binding;

namespace {

// ---- HTMLLabelTTF --------------------------------------------------------------------------------

// HTMLLabelTTF:create(): an empty label; (text, font, size) or (text, font, size, colour). Its wrong
// count names 4 and ends without a line break.
int htmlCreate(lua_State* L) {
    if (!lune::script::isTypeTable(L, 1, "HTMLLabelTTF")) lune::script::raiseWrongType(L, 1, "HTMLLabelTTF", true);
    const int given = lua_gettop(L) - 1;
    if (given != 0 && given != 3 && given != 4) {
        lune::log("%s has wrong number of arguments: %d, was expecting %d", "create", given, 4);
        return 0;
    }
    if (given == 0) {
        lune::script::Value<HTMLLabelTTF*>::push(L, HTMLLabelTTF::create());
        return 1;
    }
    std::string text, font;
    double size = 0;
    lune::Rgb color = lune::Rgb::white();
    if (!lune::script::Value<std::string>::check(L, 2, text)) {
        lune::script::logConversion(L, 2, "string");
        return 0;
    }
    if (!lune::script::Value<std::string>::check(L, 3, font)) {
        lune::script::logConversion(L, 3, "string");
        return 0;
    }
    if (!lune::script::Value<double>::check(L, 4, size)) {
        lune::script::logConversion(L, 4, "number");
        return 0;
    }
    if (given == 4 && !lune::script::Value<lune::Rgb>::check(L, 5, color)) {
        lune::script::logConversion(L, 5, "colour table");
        return 0;
    }
    lune::script::Value<HTMLLabelTTF*>::push(L, HTMLLabelTTF::create(text, font, lune::script::numberTo<int>(size), color));
    return 1;
}

void htmlSetFontSize(HTMLLabelTTF* self, int size) { self->setFontSize(size); }

const Binding kHTMLLabelTTF[] = {
    LUNE_NEW(HTMLLabelTTF),
    Binding{"create", &htmlCreate},
    LUNE_METHOD(HTMLLabelTTF, getBoundingBox),
    LUNE_METHOD(HTMLLabelTTF, getContentSize),
    LUNE_METHOD(HTMLLabelTTF, getFontColor),
    LUNE_METHOD(HTMLLabelTTF, getFontName),
    LUNE_METHOD(HTMLLabelTTF, getFontSize),
    LUNE_METHOD(HTMLLabelTTF, getHorizontalAlignment),
    LUNE_METHOD(HTMLLabelTTF, getLimitSize),
    LUNE_METHOD(HTMLLabelTTF, getString),
    LUNE_METHOD(HTMLLabelTTF, setAnchorPoint),
    LUNE_METHOD(HTMLLabelTTF, setBlackbg),
    LUNE_METHOD(HTMLLabelTTF, setContentSize),
    LUNE_METHOD(HTMLLabelTTF, setFontColor),
    LUNE_METHOD(HTMLLabelTTF, setFontName),
    LUNE_ADAPT("setFontSize", &htmlSetFontSize),
    LUNE_METHOD(HTMLLabelTTF, setHorizontalAlignment),
    LUNE_METHOD(HTMLLabelTTF, setLimitSize),
    LUNE_METHOD(HTMLLabelTTF, setString),
};

// ---- CustomScrollView ----------------------------------------------------------------------------
// The scrolled children live in the inner container, so the child operations go there.

lune::Node* svChildByTag(CustomScrollView* self, int tag) { return self->container()->getChildByTag(tag); }
lune::Array* svChildren(CustomScrollView* self) {
    lune::Array* all = lune::Array::create();
    for (lune::Node* child : self->container()->children()) all->add(child);
    return all;
}
int svChildrenCount(CustomScrollView* self) { return static_cast<int>(self->container()->children().size()); }
lune::UIPanel* svContainer(CustomScrollView* self) { return self->container(); }
lune::Point svContentOffset(CustomScrollView* self) { return self->contentOffset(); }
float svDifference(CustomScrollView* self) { return self->lastTravelX(); }
bool svEnd(CustomScrollView* self) { return self->isTouchMoved(); }
void svSetEnd(CustomScrollView* self, bool moved) { self->setTouchMoved(moved); }
lune::Node* svParent(CustomScrollView* self) { return self->parent(); }
lune::Point svPosition(CustomScrollView* self) { return self->position(); }
int svPriority(CustomScrollView* self) { return self->touchPriority(); }
void svSetPriority(CustomScrollView* self, int p) { self->setTouchPriority(p); }
float svScale(CustomScrollView* self) { return self->scale(); }
lune::Rect svTouchRect(CustomScrollView* self) { return self->touchRect(); }
void svSetTouchRect(CustomScrollView* self, lune::Rect r) { self->setTouchRect(r); }
lune::Size svViewSize(CustomScrollView* self) { return self->viewSize(); }
void svSetViewSize(CustomScrollView* self, lune::Size s) { self->setViewSize(s); }
void svIgnoreAnchor(CustomScrollView* self, bool on) { self->setIgnoreAnchorPointForPosition(on); }
bool svTouchEnabled(CustomScrollView* self) { return self->isTouchEnabled(); }
void svSetTouchEnabled(CustomScrollView* self, bool on) { self->setTouchEnabled(on); }
void svRemoveChild(CustomScrollView* self, lune::Node* child, bool cleanup) {
    if (child) self->removeChild(child, cleanup);
}
void svRemoveFromParent(CustomScrollView* self) { self->removeFromParent(true); }
void svRemoveFromParentAndCleanup(CustomScrollView* self, bool cleanup) { self->removeFromParent(cleanup); }
void svSetAnchorPoint(CustomScrollView* self, lune::Point p) { self->setAnchorPoint(p); }
void svSetBounceable(CustomScrollView* self, bool on) { self->setBounceEnabled(on); }
void svSetClipping(CustomScrollView* self, bool on) { self->setClippingEnabled(on); }
void svSetContentOffset(CustomScrollView* self, lune::Point offset, bool animated) { self->setContentOffset(offset, animated); }
void svSetContentSize(CustomScrollView* self, lune::Size s) { self->setScrollContentSize(s); }
// 0 none, 1 vertical, 2 horizontal, 3 both; other numbers are ignored.
void svSetDirection(CustomScrollView* self, int d) {
    if (d >= 0 && d <= 3) self->setDirection(static_cast<lune::ScrollDirection>(d));
}
// Moves the view under another parent (none: just takes it off its parent).
void svSetParent(CustomScrollView* self, lune::Node* parent) {
    lune::Ref<CustomScrollView> hold(self);
    self->removeFromParent(false);
    if (parent) parent->addChild(self);
}
void svSetPosition(CustomScrollView* self, lune::Point p) { self->setPosition(p); }
void svSetScale(CustomScrollView* self, float s) { self->setScale(s); }
void svUpdate(CustomScrollView* self, float dt) { self->update(dt); }

// The three functions written by hand, with the texts of the engine's own scroll view: a script
// error naming the function for a wrong self or argument, "invalid 'self'" for a view that went, and
// a log line for a wrong count.
[[noreturn]] void svArgumentError(lua_State* L, const char* fn, int index, const char* type) {
    tolua_Error err{};
    err.index = index;
    err.array = 0;
    err.type = type;
    char msg[96];
    std::snprintf(msg, sizeof msg, "#ferror in function '%s'.", fn);
    tolua_error(L, msg, &err);
    lua_error(L);
    __builtin_unreachable();
}

CustomScrollView* svSelf(lua_State* L, const char* fn) {
    if (!lune::ScriptEngine::isObjectOfType(L, 1, "CustomScrollView")) svArgumentError(L, fn, 1, "CustomScrollView");
    auto* self = static_cast<CustomScrollView*>(lune::ScriptEngine::toObject(L, 1));
    if (!self) luaL_error(L, "invalid 'self' in function 'CustomScrollView_%s'\n", fn);
    return self;
}

// Kind 0: the content scrolled; 1: it zoomed.
bool svKind(lua_State* L, int index, lune::ScriptHandlerKind& kind) {
    const int k = lune::script::toInt(L, index);
    if (k != 0 && k != 1) return false;
    kind = k == 0 ? lune::ScriptHandlerKind::ScrollViewScroll : lune::ScriptHandlerKind::ScrollViewZoom;
    return true;
}

int svSetDelegate(lua_State* L) {
    CustomScrollView* self = svSelf(L, "setDelegate");
    const int given = lua_gettop(L) - 1;
    if (given != 0) {
        lune::log("'setDelegate' function of CustomScrollView has wrong number of arguments: %d, was expecting %d\n", given, 0);
        return 0;
    }
    self->setDelegate();
    return 0;
}

int svRegisterScriptHandler(lua_State* L) {
    CustomScrollView* self = svSelf(L, "registerScriptHandler");
    const int given = lua_gettop(L) - 1;
    if (given != 2) {
        lune::log("'registerScriptHandler' function of CustomScrollView has wrong number of arguments: %d, was expecting %d\n",
                  given, 2);
        return 0;
    }
    if (!lua_isfunction(L, 2)) svArgumentError(L, "registerScriptHandler", 2, "function");
    if (!lua_isnumber(L, 3)) svArgumentError(L, "registerScriptHandler", 3, "number");
    lune::ScriptHandlerKind kind;
    if (svKind(L, 3, kind)) lune::ScriptEngine::instance()->setHandler(self, kind, 2);
    return 0;
}

int svUnregisterScriptHandler(lua_State* L) {
    CustomScrollView* self = svSelf(L, "unregisterScriptHandler");
    const int given = lua_gettop(L) - 1;
    if (given != 1) {
        lune::log("'unregisterScriptHandler' function of CustomScrollView  has wrong number of arguments: %d, was expecting %d\n",
                  given, 1);
        return 0;
    }
    if (!lua_isnumber(L, 2)) svArgumentError(L, "unregisterScriptHandler", 2, "number");
    lune::ScriptHandlerKind kind;
    if (svKind(L, 2, kind)) lune::ScriptEngine::instance()->removeHandler(self, kind);
    return 0;
}

// A notice of a view with a delegate reaches the script handler of its kind, with the view.
void deliverScrollNotice(CustomScrollView* view, int kind) {
    lune::ScriptEngine* engine = lune::ScriptEngine::current();
    if (!engine) return;
    const auto k = kind == 0 ? lune::ScriptHandlerKind::ScrollViewScroll : lune::ScriptHandlerKind::ScrollViewZoom;
    lua_State* L = engine->state();
    const int top = lua_gettop(L);
    if (!engine->pushHandler(view, k)) return;
    engine->pushObject(view, "CustomScrollView");
    if (lua_pcall(L, 1, 0, 0) != 0) {
        const char* m = lua_tostring(L, -1);
        lune::log("[LUA ERROR] %s", m ? m : "(error object is not a string)");
    }
    lua_settop(L, top);
}

const Binding kCustomScrollView[] = {
    LUNE_NEW(CustomScrollView),
    LUNE_CLASS_FN(CustomScrollView, create),
    LUNE_ADAPT("getChildByTag", &svChildByTag),
    LUNE_ADAPT("getChildren", &svChildren),
    LUNE_ADAPT("getChildrenCount", &svChildrenCount),
    LUNE_ADAPT("getContainer", &svContainer),
    LUNE_ADAPT("getContentOffset", &svContentOffset),
    LUNE_ADAPT("getDifference", &svDifference),
    LUNE_ADAPT("getEnd", &svEnd),
    LUNE_ADAPT("getParent", &svParent),
    LUNE_ADAPT("getPosition", &svPosition),
    LUNE_ADAPT("getPriority", &svPriority),
    LUNE_ADAPT("getScale", &svScale),
    LUNE_ADAPT("getTouchRect", &svTouchRect),
    LUNE_ADAPT("getViewSize", &svViewSize),
    LUNE_ADAPT("ignoreAnchorPointForPosition", &svIgnoreAnchor),
    LUNE_ADAPT("isTouchEnabled", &svTouchEnabled),
    LUNE_ADAPT("removeChild", &svRemoveChild, true),
    LUNE_ADAPT("removeFromParent", &svRemoveFromParent),
    LUNE_ADAPT("removeFromParentAndCleanup", &svRemoveFromParentAndCleanup),
    LUNE_ADAPT("setAnchorPoint", &svSetAnchorPoint),
    LUNE_ADAPT("setBounceable", &svSetBounceable),
    LUNE_ADAPT("setClippingToBounds", &svSetClipping),
    LUNE_ADAPT("setContentOffset", &svSetContentOffset, false),
    LUNE_METHOD(CustomScrollView, setContentOffsetInDuration),
    LUNE_ADAPT("setContentSize", &svSetContentSize),
    LUNE_ADAPT("setDirection", &svSetDirection),
    LUNE_ADAPT("setEnd", &svSetEnd),
    LUNE_ADAPT("setParent", &svSetParent),
    LUNE_ADAPT("setPosition", &svSetPosition),
    LUNE_ADAPT("setPriority", &svSetPriority),
    LUNE_ADAPT("setScale", &svSetScale),
    LUNE_METHOD(CustomScrollView, setTocuhEnableDispatch),
    LUNE_ADAPT("setTouchEnabled", &svSetTouchEnabled),
    LUNE_ADAPT("setTouchRect", &svSetTouchRect),
    LUNE_ADAPT("setViewSize", &svSetViewSize),
    LUNE_ADAPT("update", &svUpdate),
    Binding{"setDelegate", &svSetDelegate},
    Binding{"registerScriptHandler", &svRegisterScriptHandler},
    Binding{"unregisterScriptHandler", &svUnregisterScriptHandler},
};

// ---- StarShow ------------------------------------------------------------------------------------

StarShow* creatStarShow(const std::string& name, float maxValue, int starCount, float spacing, bool noPartial,
                        bool showEmpty, bool wholeOnly) {
    return StarShow::creatStarShow(name, maxValue, starCount, spacing, noPartial, showEmpty, wholeOnly);
}
lune::Size starPerSize(StarShow* self) { return self->starSize(); }

const Binding kStarShow[] = {
    LUNE_NEW(StarShow),
    LUNE_CLASS_FN(StarShow, create),
    LUNE_CLASS_BIND(StarShow, "creatStarShow", &creatStarShow, false, true, true),
    LUNE_ADAPT("getMyPerSize", &starPerSize),
    LUNE_METHOD(StarShow, setLayoutType),
    LUNE_METHOD(StarShow, updataShow),
};

// ---- UILuaButton ---------------------------------------------------------------------------------

// The menu items of the array become the menu's items, in order; anything else in it is skipped.
bool buttonInitWithArray(UILuaButton* self, lune::Array* items) {
    if (!items) return false;
    for (lune::Object* o : *items)
        if (auto* item = dynamic_cast<lune::MenuItem*>(o)) self->addItem(item);
    return true;
}

const Binding kUILuaButton[] = {
    LUNE_NEW(UILuaButton),
    LUNE_CLASS_FN(UILuaButton, create),
    LUNE_ADAPT("initWithArray", &buttonInitWithArray),
};

}  // namespace

void LuaWidgetBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "Menu", "Layer", nullptr, 0);
    lune::script::registerClass(L, "HTMLLabelTTF", "ColorLayer", kHTMLLabelTTF);
    lune::script::registerClass(L, "CustomScrollView", "UIScrollView", kCustomScrollView);
    lune::script::registerClass(L, "StarShow", "Layer", kStarShow);
    lune::script::registerClass(L, "UILuaButton", "Menu", kUILuaButton);
    CustomScrollView::setNoticeHook(&deliverScrollNotice);
}
