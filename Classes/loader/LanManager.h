// The configuration file "config/config.xml" and the language file "config/language_<code>.xml":
// lookups by key, and the whole language table for the scripts.
#pragma once

#include <string>

#include "Classes/app/InstanceBasic.h"
#include "Classes/loader/MyXmlParser.h"
#include "engine/core/Color.h"

namespace lune {
class TextLabel;
}

// The language code, read from the configuration key "app_language".
extern std::string app_language;

class LanManager : public InstanceBasic {
public:
    static LanManager* getInstance();
    // The instance when it exists (no creation).
    static LanManager* peekInstance();

    // The text under key, or the empty text; valid while the parser lives.
    const std::string& getMyTextByName(const std::string& key) const;
    const std::string& getMyConfigTextByName(const std::string& key) const;
    // A new text label in the engine's default font, anchored at its centre.
    static lune::TextLabel* createLabel(const std::string& text, lune::Rgb colour, float size);
    // Copies the language texts into the script host (a key already there keeps its text).
    void getAllPickData();
    // Reloads the language file (after a download) and hands it to the scripts again.
    void resetXML();

    MyXmlParser* configParser() const { return config_; }
    MyXmlParser* languageParser() const { return language_; }
    const std::string& deviceLanguage() const { return deviceLanguage_; }

protected:
    LanManager();
    ~LanManager() override;

private:
    void loadLanguage();

    static LanManager* s_instance;
    MyXmlParser* config_ = nullptr;
    MyXmlParser* language_ = nullptr;
    std::string deviceLanguage_;
};
