#include "Classes/loader/LanManager.h"

#include <cstdlib>

#include "Classes/loader/GameVersion.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/String.h"
#include "engine/scene/TextLabel.h"

std::string app_language;

LanManager* LanManager::s_instance = nullptr;

LanManager* LanManager::getInstance() {
    if (!s_instance) s_instance = new LanManager();
    return s_instance;
}

// Unlike getInstance this never creates the manager, so it can return null.
LanManager* LanManager::peekInstance() { return s_instance; }

LanManager::LanManager() {
    // Only the first two letters count: "de_DE.UTF-8" gives "de", and an unset LANG gives "en".
    const char* lang = std::getenv("LANG");
    deviceLanguage_ = lang ? std::string(lang).substr(0, 2) : "en";
    config_ = MyXmlParser::create(GameVersion::getResNameByName("config/config.xml"));
    config_->retain();
    // The language must be known before loadLanguage, which builds its file name from it.
    // s_instance is still null during construction, so nothing called from here may use
    // getInstance.
    app_language = config_->textFor("app_language");
    loadLanguage();
}

LanManager::~LanManager() {
    lune::releaseAndClear(config_);
    lune::releaseAndClear(language_);
    // Clearing the pointer lets the next getInstance build a new manager.
    if (s_instance == this) s_instance = nullptr;
}

// Uses the current app_language, so a changed language takes effect at the next resetXML.
void LanManager::loadLanguage() {
    lune::releaseAndClear(language_);
    language_ = MyXmlParser::create(GameVersion::getResNameByName("config/language_" + app_language + ".xml"));
    language_->retain();
}

const std::string& LanManager::getMyTextByName(const std::string& key) const { return language_->textFor(key); }

const std::string& LanManager::getMyConfigTextByName(const std::string& key) const { return config_->textFor(key); }

void LanManager::getAllPickData() {
    LuaManage* host = LuaManage::sharedHD(true);
    language_->getData()->forEach([host](const lune::Dictionary::Key& key, lune::Object* value) {
        host->languageTexts.emplace(key.text, static_cast<lune::String*>(value)->text());
    });
}

void LanManager::resetXML() {
    loadLanguage();
    getAllPickData();
    LuaManage::sharedHD(true)->callScript("InitializeXmlList", ScriptLanguageTexts{"parsing"});
}

lune::TextLabel* LanManager::createLabel(const std::string& text, lune::Rgb colour, float size) {
    lune::TextLabel* label = lune::TextLabel::create(text, TAMBERLUNE_FALLBACK_FONT, size);
    if (!label) return nullptr;
    label->setAnchorPoint(lune::Point(0.5f, 0.5f));
    label->setColor(colour);
    return label;
}
