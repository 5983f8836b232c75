#include "Classes/bindings/LuaGuideBindings.h"

#include "Classes/guide/GuideManage.h"
#include "Classes/guide/UI_Guide.h"
#include "Classes/guide/UI_talkInfo.h"
#include "Classes/bindings/LuaClassBindings.h"
#include "Classes/app/LayerManage.h"
#include "engine/core/Log.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>

using lune::script::Binding;

namespace {

// The path as a list of {x = row, y = column}.
int guideGetNodeArr(lua_State* L) {
    GuideData* self = lune::script::checkSelf<GuideData>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 0)) return 0;
    const std::vector<lune::Point>& cells = self->getNodeArr();
    lua_createtable(L, static_cast<int>(cells.size()), 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        lune::script::Value<lune::Point>::push(L, cells[i]);
        lua_rawseti(L, -2, static_cast<int>(i) + 1);
    }
    return 1;
}

const Binding kGuideData[] = {
    LUNE_NEW(GuideData),
    LUNE_METHOD(GuideData, checkInMyGuide),
    Binding{"getNodeArr", &guideGetNodeArr},
    LUNE_METHOD(GuideData, getRectArr),
    LUNE_METHOD(GuideData, setGridInfo),
};

const Binding kMyRect[] = {
    LUNE_NEW(MyRect),
    LUNE_BIND("getMyRect", &MyRect::getRect),
};

static_assert(sizeof(kGuideData) / sizeof(Binding) == 5, "GuideData offers 5 methods");
static_assert(sizeof(kMyRect) / sizeof(Binding) == 2, "MyRect offers 2 methods");

}  // namespace

void LuaGuideBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "GuideData", "ModelProBase", kGuideData);
    lune::script::registerClass(L, "MyRect", "Object", kMyRect);
}

int LuaGuideBindings::UI_Guide_nextGuide(lua_State* L) {
    if (!lua_isnumber(L, 1)) {
        lune::log("[LUA ERROR] arg0 is must to be int");
        return 0;
    }
    const int request = lune::script::toInt(L, 1);
    const std::string text = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    UI_Guide::checkNextGuide(request, text);
    return 0;
}

int LuaGuideBindings::UI_Guide_reSetGuide(lua_State* L) {
    int v[5];
    for (int i = 0; i < 5; ++i) {
        if (!lua_isnumber(L, i + 1)) {
            lune::log("[LUA ERROR] UI_Guide_reSetGuide - arg%d is must to be int", i);
            return 0;
        }
        v[i] = lune::script::toInt(L, i + 1);
    }
    for (int i = 6; i <= 7; ++i) {
        if (!lua_isnumber(L, i)) {
            lune::log("[LUA ERROR] UI_Guide_reSetGuide - arg%d is must to be number", i - 1);
            return 0;
        }
    }
    const double ax = lua_tonumber(L, 6), ay = lua_tonumber(L, 7);
    UI_Guide* guide = UI_Guide::getInstance(false);
    GuideData* step = guide ? guide->getGuideData() : nullptr;
    if (!step || step->getIntValueDic("overRequest") != v[0]) return 0;
    guide->reSetGuide(static_cast<int>(v[1] - v[3] * ax), static_cast<int>(v[2] - v[4] * ay), v[3], v[4]);
    return 0;
}

namespace {

lune::UIWidget* visibleWidget(lune::Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (auto* w = dynamic_cast<lune::UIWidget*>(root); w && w->name() == name) return w;
    for (lune::Node* child : root->children())
        if (lune::UIWidget* found = visibleWidget(child, name)) return found;
    return nullptr;
}

}  // namespace

int LuaGuideBindings::UI_Guide_getWorldRect(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING) {
        lune::log("[LUA ERROR] UI_Guide_getWorldRect - arg0 and arg1 are must to be string");
        return 0;
    }
    LayerManage* layers = LayerManage::getInstance();
    lune::UIWidget* w = layers ? visibleWidget(layers->getLayerByName(lua_tostring(L, 1)), lua_tostring(L, 2)) : nullptr;
    if (!w) {
        lua_pushnil(L);
        return 1;
    }
    const lune::Size s = w->contentSize();
    const lune::Point a = w->convertToWorldSpace({0, 0}), b = w->convertToWorldSpace({s.width, s.height});
    lune::script::Value<lune::Rect>::push(
        L, lune::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)));
    return 1;
}

namespace {

lune::Object* UI_Guide_getInstance() { return UI_Guide::getInstance(false); }
void UI_Guide_updataData() { UI_Guide::getInstance(true)->updataData(); }
void UI_Guide_clearGuide() { UI_Guide::clearGuide(); }
lune::Object* GuideManager_getNowGuideData() { return GuideManage::getInstance()->getNowGuideData(); }
void UI_talkInfo_updataData() {
    if (UI_talkInfo* talk = UI_talkInfo::getInstance(false)) talk->updataData();
}

}  // namespace

void LuaGuideBindings::registerFuncHandle(lua_State* L) {
    static const Binding kFunctions[] = {
        {"UI_Guide_getWorldRect", &UI_Guide_getWorldRect},
        LUNE_FUNCTION("UI_Guide_getInstance", &UI_Guide_getInstance),
        {"UI_Guide_nextGuide", &UI_Guide_nextGuide},
        {"UI_Guide_reSetGuide", &UI_Guide_reSetGuide},
        LUNE_FUNCTION("UI_Guide_updataData", &UI_Guide_updataData),
        LUNE_FUNCTION("UI_Guide_clearGuide", &UI_Guide_clearGuide),
        LUNE_FUNCTION("GuideManager_getNowGuideData", &GuideManager_getNowGuideData),
        LUNE_FUNCTION("UI_talkInfo_updataData", &UI_talkInfo_updataData),
    };
    lune::script::registerFunctions(L, kFunctions);
}
