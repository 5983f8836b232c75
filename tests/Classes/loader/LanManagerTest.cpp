/*
 * Checks the texts read from the configuration and language files, both natively and through the
 * script functions. The configuration is read first, because its app_language value picks the
 * language file. Files are written before the instance is first asked for, and a later resetXML
 * reads them again through the version map.
 */
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LanManager.h"
#include "tests/Classes/script/ScriptHostFixture.h"
#include "engine/scene/TextLabel.h"

namespace lune::test {
namespace {

class LanManagerTest : public ScriptHostFixture {
protected:
    void SetUp() override {
        ScriptHostFixture::SetUp();
        writeFile(resources_ + "config/config.xml",
                  "<config><app_language>en</app_language><sp_id>uc</sp_id><app_ver>12</app_ver></config>");
        // btnText_sure appears twice, and the lookups expect "OK", so the first entry wins over
        // "dup".
        writeFile(resources_ + "config/language_en.xml",
                  "<lan><btnText_sure>OK</btnText_sure><error_cue>Error</error_cue><btnText_sure>dup</btnText_sure></lan>");
    }
    void TearDown() override {
        // Deleting the instance makes the next test read its own files. It is peeked at so that
        // none is created just to be deleted.
        if (LanManager::peekInstance()) LanManager::peekInstance()->deleteMe();
        GameVersion::setResMap(Json::Value(Json::objectValue));
        ScriptHostFixture::TearDown();
    }
};

TEST_F(LanManagerTest, LooksUpConfigurationAndLanguageTexts) {
    LanManager* lan = LanManager::getInstance();
    EXPECT_EQ(app_language, "en");
    EXPECT_EQ(lan->getMyConfigTextByName("sp_id"), "uc");
    EXPECT_EQ(lan->getMyTextByName("btnText_sure"), "OK");
    EXPECT_EQ(lan->getMyTextByName("nowhere"), "");
    run("a = LanManger_getMyTextByName('error_cue'); b = LanManger_getConfigTextByName('app_ver'); "
        "c = LanManger_getMyTextByName('nowhere')");
    EXPECT_EQ(globalString("a"), "Error");
    EXPECT_EQ(globalString("b"), "12");
    EXPECT_EQ(globalString("c"), "");
}

TEST_F(LanManagerTest, ResetServesTheDownloadedFileAndKeepsEarlierScriptTexts) {
    LanManager* lan = LanManager::getInstance();
    // This fills the script side's texts with "OK" before the reset, so there are earlier values
    // to keep.
    lan->getAllPickData();
    EXPECT_EQ(host->languageTexts["btnText_sure"], "OK");
    run("function InitializeXmlList(t) got = t end");

    Json::Value map;
    map["config/language_en.xml"] = "v2";
    GameVersion::setResMap(map);
    writeFile(writable_ + "config/v2.xml", "<lan><btnText_sure>Sure</btnText_sure><error_linkNetAgain>Again</error_linkNetAgain></lan>");
    lan->resetXML();
    EXPECT_EQ(lan->getMyTextByName("btnText_sure"), "Sure");
    EXPECT_EQ(lan->getMyTextByName("error_cue"), "");
    // The native texts are replaced, but the script table is merged: the old 'OK' beats the new
    // "Sure", error_cue survives, and only the new key is added.
    run("assert(got.btnText_sure == 'OK' and got.error_linkNetAgain == 'Again' and got.error_cue == 'Error')");
}

TEST_F(LanManagerTest, MissingFilesGiveEmptyTexts) {
    FileUtils::instance().removeFile(resources_ + "config/config.xml");
    LanManager* lan = LanManager::getInstance();
    // language_en.xml still exists, but without app_language nothing selects it, so its texts are
    // empty too.
    EXPECT_EQ(app_language, "");
    EXPECT_EQ(lan->getMyConfigTextByName("app_ver"), "");
    EXPECT_EQ(lan->getMyTextByName("btnText_sure"), "");
}

TEST_F(LanManagerTest, LabelsForTexts) {
    TextLabel* label = LanManager::createLabel("OK", Rgb(10, 20, 30), 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "OK");
    EXPECT_EQ(label->fontSize(), 24);
    EXPECT_EQ(label->anchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(label->color(), Rgb(10, 20, 30));
}

}  // namespace
}  // namespace lune::test
