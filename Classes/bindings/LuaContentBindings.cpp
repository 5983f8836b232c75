#include "Classes/bindings/LuaContentBindings.h"

#include <string>

#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LanManager.h"
#include "Classes/bindings/LuaArgs.h"
#include "Classes/script/LuaManage.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/KeyValueStore.h"
#include "engine/script/Binding.h"
#include "engine/script/ScriptEngine.h"
#include "engine/script/UiBindings.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"

namespace {

using luaargs::argError;
using luaargs::textAt;

// ---- widget texts and values --------------------------------------------------------------------

const lune::script::Binding kLabel[] = {
    LUNE_BIND("setText", &lune::UILabel::setText),
    LUNE_BIND("getText", &lune::UILabel::text),
};

const lune::script::Binding kBitmapLabel[] = {
    LUNE_BIND("setText", &lune::UIBitmapLabel::setText),
    LUNE_BIND("getText", &lune::UIBitmapLabel::text),
};

// button:loadTexturesFile(normal, pressed, disabled): picture files; "" leaves a state without one.
int buttonLoadTexturesFile(lua_State* L) {
    lune::UIButton* self = lune::script::checkSelf<lune::UIButton>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 3)) return 0;
    std::string names[3];
    for (int i = 0; i < 3; ++i) {
        if (!textAt(L, 2 + i, names[i])) {
            lune::script::logConversion(L, 2 + i, "string");
            return 0;
        }
    }
    self->loadTextures(lune::ImageRef::file(names[0]), lune::ImageRef::file(names[1]), lune::ImageRef::file(names[2]));
    return 0;
}

const lune::script::Binding kButton[] = {
    {"loadTexturesFile", &buttonLoadTexturesFile},
    LUNE_BIND("setTitleText", &lune::UIButton::setTitleText),
    LUNE_BIND("getTitleText", &lune::UIButton::titleText),
};

const lune::script::Binding kLoadingBar[] = {
    LUNE_BIND("setPercent", &lune::UILoadingBar::setPercent),
    LUNE_BIND("getPercent", &lune::UILoadingBar::percent),
};

const lune::script::Binding kListView[] = {
    LUNE_BIND("pushBackItem", &lune::UIListView::pushBackItem),
    LUNE_BIND("removeAllItems", &lune::UIListView::removeAllItems),
    LUNE_BIND("jumpToTop", &lune::UIScrollView::jumpToTop),
};

// image:loadTextureFile(name): a picture file (through the texture cache), where the native
// "UIImageView_loadTexture" takes a cached sprite frame.
int imageLoadTextureFile(lua_State* L) {
    lune::UIImageView* self = lune::script::checkSelf<lune::UIImageView>(L);
    if (!lune::script::checkCount(L, lua_gettop(L) - 1, 1)) return 0;
    std::string name;
    if (!textAt(L, 2, name)) {
        lune::script::logConversion(L, 2, "string");
        return 0;
    }
    self->loadTexture(lune::ImageRef::file(name));
    return 0;
}

const lune::script::Binding kImageView[] = {
    {"loadTextureFile", &imageLoadTextureFile},
};

// ---- global functions -----------------------------------------------------------------------------

// Game_log(text): one line in the game's log (scripts' print goes here too).
void Game_log(const std::string& text) { lune::log("%s", text.c_str()); }

void Sound_playEffect(const std::string& file) { lune::Audio::instance().playEffect(file); }

// Sound_playMusic(file[, loop]): loop is true unless false is given.
int Sound_playMusic(lua_State* L) {
    std::string file;
    if (!textAt(L, 1, file)) {
        argError("Sound_playMusic", "string");
        return 0;
    }
    const bool loop = lua_gettop(L) < 2 || !lua_isboolean(L, 2) || lua_toboolean(L, 2);
    lune::Audio::instance().playMusic(file, loop);
    return 0;
}

void Sound_stopMusic() { lune::Audio::instance().stopMusic(); }

// Store_getString(key[, default]) and Store_setString(key, value): the saved settings.
int Store_getString(lua_State* L) {
    std::string key, def;
    if (!textAt(L, 1, key)) {
        argError("Store_getString", "string");
        return 0;
    }
    if (lua_gettop(L) >= 2) textAt(L, 2, def);
    const std::string value = lune::KeyValueStore::instance()->getString(key, def);
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

void Store_setString(const std::string& key, const std::string& value) {
    lune::KeyValueStore* store = lune::KeyValueStore::instance();
    store->setString(key, value);
    store->flush();
}

// LanManager_changeLanguage(code): true when "config/language_<code>.xml" exists; the language
// texts are then read from it afresh (keys the old language had and the new one lacks are gone)
// and handed to the scripts' "InitializeXmlList" again.
bool LanManager_changeLanguage(const std::string& code) {
    bool known = !code.empty() && code.find_first_of("/\\.") == std::string::npos;
    const std::string file = GameVersion::getResNameByName("config/language_" + code + ".xml");
    if (known) known = !lune::FileUtils::instance().fullPathForFilename(file).empty();
    if (!known) {
        lune::log("[LUA ERROR] LanManager_changeLanguage - no language file for '%s'", code.c_str());
        return false;
    }
    app_language = code;
    if (LuaManage* host = LuaManage::sharedHD(false)) host->languageTexts.clear();
    LanManager::getInstance()->resetXML();
    return true;
}

}  // namespace

Json::Value LuaContentBindings::touchPayload(lune::TouchEventKind kind) {
    Json::Value payload(Json::objectValue);
    payload["type"] = lune::touchEventKindName(kind);
    return payload;
}

void LuaContentBindings::deliverTouch(lune::UIWidget* sender, lune::TouchEventKind kind) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host || !sender) return;
    host->cppCallCustomCBackLuaFun(sender, sender, touchPayload(kind));
}

void LuaContentBindings::registerAll(lua_State* L) {
    lune::script::registerClass(L, "UILabel", "UIWidget", kLabel);
    lune::script::registerClass(L, "UIBitmapLabel", "UIWidget", kBitmapLabel);
    lune::script::registerClass(L, "UIButton", "UIWidget", kButton);
    lune::script::registerClass(L, "UILoadingBar", "UIWidget", kLoadingBar);
    lune::script::registerClass(L, "UIImageView", "UIWidget", kImageView);
    lune::script::registerClass(L, "UIListView", "UIScrollView", kListView);
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("Game_log", &Game_log),
        LUNE_FUNCTION("Sound_playEffect", &Sound_playEffect),
        {"Sound_playMusic", &Sound_playMusic},
        LUNE_FUNCTION("Sound_stopMusic", &Sound_stopMusic),
        {"Store_getString", &Store_getString},
        LUNE_COUNTED_FUNCTION("Store_setString", "Store_setString", &Store_setString),
        LUNE_FUNCTION("LanManager_changeLanguage", &LanManager_changeLanguage),
    };
    lune::script::registerFunctions(L, kFunctions);
    lune::UIWidget::setScriptTouchHook(&LuaContentBindings::deliverTouch);
}
