// The start-up road of LoaderManager: record, start-up XML, version check, update, scripts, and
// after the login the preload steps. Everything runs on the game thread; downloads come back
// through onGetResFinished, one file of the list in flight at a time.
#include "Classes/loader/LoaderManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/JournalWriter.h"
#include "Classes/loader/LanManager.h"
#include "Classes/loader/MyXmlParser.h"
#include "Classes/loader/UI_Loading.h"
#include "Classes/loader/UpdateSignature.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"
#include "Classes/models/WireCodec.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/Platform.h"
#include "Classes/net/PlatformTools.h"
#include "Classes/net/Server.h"
#include "Classes/net/ServerStart.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/loop/Loop.h"
#include "engine/net/HttpClient.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/KeyValueStore.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Stage.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widgets.h"

Json::Value LoaderManager::myResData = Json::Value(0);
Json::Value LoaderManager::newResData = Json::Value(0);
Json::Value LoaderManager::downLoadedData = Json::Value(0);
std::string LoaderManager::res_version;
int LoaderManager::reTryConst = 0;
bool LoaderManager::needReLan = false;

namespace {

constexpr const char* kJournal = "dowmloadList.myData";
constexpr const char* kRecord = "res.myData";
constexpr const char* kPackagedRecord = "localRes.myData";
constexpr const char* kPreloadTable = "config/resouse.mData";

const char* const kTableOrder[] = {"GuideDataModel", "SkillDataModel",   "MonsterModel", "HeChnegDataModel",
                                   "LevelDataModel", "FightConfigModel", "HeroDataModel", "PropDataModel"};
constexpr int kTableCount = sizeof(kTableOrder) / sizeof(kTableOrder[0]);

bool noRecord(const Json::Value& v) { return v.isNull() || v.isIntegral(); }

std::string text(const Json::Value& v) { return TransformType::JsonToStr(v); }

const std::string& lanText(const char* key) { return LanManager::getInstance()->getMyTextByName(key); }

GameInfo* platformInfo() { return GameInfo::getInstance(); }

std::string& publicKey() {
    static std::string key;
    return key;
}

}  // namespace

bool LoaderManager::setUpdatePublicKey(const std::string& hex) {
    if (!hex.empty() && !UpdateSignature::validKeyText(hex)) {
        lune::log("LoaderManager: the update's public key is not 64 hexadecimal digits; the key before stays");
        return false;
    }
    publicKey() = hex;
    return true;
}

const std::string& LoaderManager::updatePublicKey() { return publicKey(); }

bool LoaderManager::trustedXml(const std::string& body) {
    if (publicKey().empty()) return true;
    std::string why;
    if (UpdateSignature::verifyXml(body, publicKey(), why)) return true;
    lune::log("LoaderManager: the start-up XML is refused: %s", why.c_str());
    return false;
}

bool LoaderManager::trustedList(const Json::Value& list) {
    if (publicKey().empty()) return true;
    std::string why;
    if (UpdateSignature::verifyList(list, publicKey(), why)) return true;
    lune::log("LoaderManager: the download list is refused: %s", why.c_str());
    return false;
}

void LoaderManager::setStartupXmlUrl(const std::string& url) { ServerStart::setStartupXmlUrl(url); }
std::string LoaderManager::startupXmlUrl() { return ServerStart::startupXmlUrl(); }

bool LoaderManager::safeListName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    std::size_t from = 0;
    while (from <= name.size()) {
        std::size_t to = name.find('/', from);
        if (to == std::string::npos) to = name.size();
        const std::string part = name.substr(from, to - from);
        if (part.empty() || part == "." || part == "..") return false;
        from = to + 1;
    }
    return true;
}

bool LoaderManager::safeVersionText(const std::string& md5) {
    if (md5.size() != 32) return false;
    for (char c : md5) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void LoaderManager::deleteStored(const std::string& name, const std::string& version) {
    if (!safeListName(name)) {
        lune::log("LoaderManager: refused to delete a name outside the writable directory: %s", name.c_str());
        return;
    }
    const bool mapped = GameVersion::getResNameByName(name, version, true) != name;
    if (mapped && !safeVersionText(version)) {
        lune::log("LoaderManager: refused to delete %s under the version text \"%s\"", name.c_str(), version.c_str());
        return;
    }
    // A file that is not there is no error.
    lune::FileUtils& fu = lune::FileUtils::instance();
    fu.removeFile(fu.writablePath() + GameVersion::getResNameByName(name, version, true));
}

std::size_t LoaderManager::removeLeftovers() {
    namespace fs = std::filesystem;
    const std::string root = lune::FileUtils::instance().writablePath();
    if (root.empty()) return 0;
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // Links are neither followed nor removed: only what a save of ours could have left.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string name = it->path().filename().string();
        auto endsWith = [&](const char* tail) {
            const std::size_t n = std::strlen(tail);
            return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
        };
        if (endsWith(".tmp") || endsWith(".part")) found.push_back(it->path());
    }
    std::size_t removed = 0;
    for (const fs::path& path : found) {
        if (fs::remove(path, ec)) {
            ++removed;
            lune::log("LoaderManager: removed %s, left by an interrupted save", path.c_str());
        }
    }
    return removed;
}

void LoaderManager::installRoad() {
    Manage::setLoaderPrepare([] {
        LoaderManager::getInstance()->getOldResMap();
        if (LayerBase* ui = LayerManage::getInstance(true)->getLayerByName("ui_layer"))
            ui->addChild(UI_Loading::getInstance(true));
    });
    Manage::setLoaderEntry([] { LoaderManager::getInstance()->initLoadResNoDelay(); });
}

LoaderManager::ListEntries LoaderManager::readListEntries(const Json::Value& list, bool logRefusals) {
    ListEntries out;
    if (!list.isObject() || !list["content"].isObject()) return out;
    const Json::Value& modify = list["content"]["modify"];
    if (modify.isObject()) {
        // Member order of the object: ascending by name.
        for (const std::string& name : modify.getMemberNames()) {
            if (!safeListName(name) || !safeVersionText(text(modify[name]))) {
                if (logRefusals)
                    lune::log("LoaderManager: refused the download list's entry \"%s\" (%s)", name.c_str(),
                              text(modify[name]).c_str());
                continue;
            }
            out.modify.push_back(name);
        }
    }
    const Json::Value& retired = list["content"]["delete"];
    if (retired.isObject()) {
        for (const std::string& name : retired.getMemberNames()) {
            if (text(retired[name]).empty()) continue;
            if (!safeListName(name)) {
                if (logRefusals) lune::log("LoaderManager: refused the download list's entry \"%s\" (delete)", name.c_str());
                continue;
            }
            out.retired.push_back(name);
        }
    }
    return out;
}

// ---- R1 ----------------------------------------------------------------------------------------

void LoaderManager::getOldResMap() {
    // The road starts afresh: nothing of an earlier run in this process carries over.
    reTryConst = 0;
    needReLan = false;
    newResData = Json::Value(0);
    downLoadedData = Json::Value(0);
    m_failed = false;
    m_superseded.clear();
    waitForJournal();
    removeLeftovers();
    // The writable directory is searched first, then the packaged resources (FileUtils).
    const Json::Value local = JsonUtil::ParseJsonFromFile(kPackagedRecord, true);
    const int localIndex = noRecord(local) || !local.isObject() ? -2 : local["indx"].asInt();
    myResData = JsonUtil::ParseJsonFromFile(kRecord, true);
    if (noRecord(myResData) || !myResData.isObject()) {
        if (localIndex < 1) {
            myResData = Json::Value(0);
            GameVersion::setResMap(Json::Value(Json::objectValue));
            return;
        }
        myResData = local;
    } else if (myResData["indx"].isIntegral() && myResData["indx"].asInt() < localIndex) {
        // The app shipped a newer set: what the old record downloaded goes.
        const Json::Value& content = myResData["content"];
        if (content.isObject()) {
            for (const std::string& name : content.getMemberNames()) deleteStored(name, text(content[name]));
        }
        myResData = local;
        lune::FileUtils& fu = lune::FileUtils::instance();
        fu.removeFile(fu.writablePath() + kJournal);
    }
    GameVersion::setResMap(myResData["content"].isObject() ? myResData["content"] : Json::Value(Json::objectValue));
}

// ---- R2, R3 ------------------------------------------------------------------------------------

void LoaderManager::download(const std::string& tag, const std::string& url, bool toFile) {
    m_lastTag = tag;
    m_lastUrl = url;
    m_lastToFile = toFile;
    if (!toFile) {
        HttpParsing::getInstance()->loadRes(
            tag, url, this, [this](lune::HttpResponse* r) { onGetResFinished(r); }, true);
        return;
    }
    // The body goes to the disk as it arrives, and its MD5 is made on the way: the game thread
    // neither holds nor reads it. The file is whole under its real name only after the rename.
    const std::string path = lune::FileUtils::instance().writablePath() + tag;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    UI_Loading::setNowDownloadOneStatic(0, true);
    lune::HttpRequest* request =
        lune::HttpRequest::create(url, tag, [this](lune::HttpResponse* r) { onGetResFinished(r); }, this);
    request->setSaveTo(path + ".part");
    lune::HttpClient::getInstance()->send(request);
}

bool LoaderManager::commitDownloaded(const std::string& tag) {
    const std::string path = lune::FileUtils::instance().writablePath() + tag;
    if (std::rename((path + ".part").c_str(), path.c_str()) == 0) {
        lune::log("savePath: %s", path.c_str());
        return true;
    }
    lune::log("LoaderManager: %s could not be put in place (%s)", path.c_str(), std::strerror(errno));
    std::remove((path + ".part").c_str());
    return false;
}

void LoaderManager::initLoadRes(bool force) {
    if (LanManager::getInstance()->getMyConfigTextByName("sp_id") == "uc" && !force) return;
    if (!m_listeningLogin) {
        EventData::addEventListener(this, &LoaderManager::enterGame, "loginComplete");
        m_listeningLogin = true;
    }
    HttpParsing::setLoadingScreen({&UI_Loading::setNowDownloadOneStatic, &UI_Loading::setNowDownloadOneStatic});
    HttpParsing::getInstance();  // its progress dispatch runs every frame from here on
    const std::string url = startupXmlUrl();
    lune::log("begin get firstXML---%s", url.c_str());
    download("firstXML", url);
}

void LoaderManager::stopOnFailure(const std::string& shown) {
    m_failed = true;
    lune::log("LoaderManager: the update stopped: %s", shown.c_str());
    if (UI_Loading* screen = UI_Loading::getInstance(false)) screen->setShowText(shown);
    showDialogbox(shown, 3);
}

void LoaderManager::onGetResFinished(lune::HttpResponse* response) {
    const std::string tag = response ? response->tag() : m_lastTag;
    if (!response || !response->isSucceed()) {
        lune::log("LoaderManager: download of %s failed (%s)", tag.c_str(),
                  response ? response->errorText().c_str() : "no answer");
        // The notice is a side fetch: its loss does not hold up the road.
        if (tag == "gonggaoUrl") return;
        if (reTryConst < kMaxRetries) {
            ++reTryConst;
            download(m_lastTag, m_lastUrl, m_lastToFile);
        } else {
            stopOnFailure(lanText("loading_errow_1"));
        }
        return;
    }
    if (tag == "gonggaoUrl") {
        platformInfo()->setStringValueDic("gonggaoStr", response->body());
        return;
    }
    if (tag == "firstXML") {
        reTryConst = 0;
        lune::log("end get firstXML---");
        // It names the game server, and through it the list of scripts to run.
        if (!trustedXml(response->body())) {
            stopOnFailure(lanText("loading_errow_3"));
            return;
        }
        lune::Ref<MyXmlParser> xml(MyXmlParser::createWithData(response->body()));
        if (!xml) {
            stopOnFailure(lanText("loading_errow_1"));
            return;
        }
        const int appVer = std::atoi(LanManager::getInstance()->getMyConfigTextByName("app_ver").c_str());
        const std::string sandbox = xml->textFor("sandbox_ver");
        if (!sandbox.empty() && std::atoi(sandbox.c_str()) == appVer) {
            platformInfo()->setIntValueDic("isSandBox", 1, true);
            const std::string other = ServerStart::undelimited(xml->textFor("sandbox_first_xml"));
            if (!other.empty()) {
                download("firstXML", other);
                return;
            }
        }
        if (!xml->textFor("testType").empty()) platformInfo()->setStringValueDic("testType", xml->textFor("testType"));
        if (std::atoi(xml->textFor("app_ver").c_str()) > appVer) {
            if (!xml->textFor("downUrl").empty()) platformInfo()->setStringValueDic("downUrl", xml->textFor("downUrl"));
            showDialogbox(lanText("dialogbox_newVersion"), 2);
            return;
        }
        const std::string notice = ServerStart::undelimited(xml->textFor("gong_gao"));
        if (!notice.empty()) {
            platformInfo()->setStringValueDic("gonggaoUrl", notice);
            HttpParsing::getInstance()->loadRes(
                "gonggaoUrl", notice, this, [this](lune::HttpResponse* r) { onGetResFinished(r); }, true);
        }
        const std::string server = ServerStart::chooseServerUrl(xml.get());
        if (server.empty()) {
            lune::log("the start-up XML names no game server (no usable domain element)");
            stopOnFailure(lanText("loading_errow_1"));
            return;
        }
        platformInfo()->setServerUrl(server);
        HttpParsing::setServerUrl(server);
        beginLoadRequest(nullptr);
        return;
    }
    // A file of the list (R8).
    if (m_downloadIndex < 0 || m_downloadIndex >= static_cast<int>(m_modifyNames.size())) return;
    const std::string& name = m_modifyNames[m_downloadIndex];
    const std::string expected = text(newResData["content"]["modify"][name]);
    const bool inFile = !response->request()->saveTo().empty();
    const std::string& body = response->body();
    const std::string got = inFile ? response->savedMd5() : WireCodec::md5Hex(body);
    if (got == expected) {
        // Recorded in the journal only once it is whole under its real name.
        if (inFile ? commitDownloaded(tag) : JsonUtil::saveFile(tag, body) == 0) {
            reTryConst = 0;
            downLoadedData[expected + "_" + name] = Json::Int64(inFile ? response->savedBytes() : body.size());
            // Saved once the next file is on its way (loaderNext), so that the two overlap.
            m_journalDirty = true;
            loaderNext();
            return;
        }
        lune::log("LoaderManager: %s could not be saved", tag.c_str());
    } else {
        if (inFile) std::remove(response->request()->saveTo().c_str());
        lune::log("LoaderManager: %s arrived with the MD5 %s instead of %s; fetched again", name.c_str(), got.c_str(),
                  expected.c_str());
    }
    if (reTryConst < kMaxRetries) {
        ++reTryConst;
        if (UI_Loading* screen = UI_Loading::getInstance(false)) screen->setNowDownloadOne(0, true);
        download(m_lastTag, m_lastUrl, m_lastToFile);
    } else {
        stopOnFailure("[" + name + "]" + lanText("loading_errow_2"));
    }
}

// ---- R5, R6 ------------------------------------------------------------------------------------

void LoaderManager::beginLoadRequest(lune::Object*) {
    res_version = myResData.isObject() ? text(myResData["version"]) : std::string();
    Manage::Addlog("begin checkResVersion");
    HttpParsing::setVersionListHandler([](const Json::Value& list) {
        if (LoaderManager* self = LoaderManager::current()) self->loadByListData(list);
    });
    Server::setResVersion(res_version);
    Server::getInstance()->checkResVersion();
}

void LoaderManager::loadByListData(const Json::Value& listIn) {
    const Json::Value list = listIn.isObject() ? listIn : Json::Value(Json::objectValue);
    waitForJournal();
    // The list names the scripts the game runs next: an unsigned or wrongly signed one changes
    // nothing.
    if (!trustedList(list)) {
        stopOnFailure(lanText("loading_errow_3"));
        return;
    }
    newResData = list;
    m_listVersion = text(list["version"]);
    m_downloadBase = text(list["download_dir"]);
    const int indx = list["indx"].isNumeric() ? list["indx"].asInt() : 0;
    m_downloadIndex = 0;
    m_downloadTotal = 0;
    m_modifyNames.clear();
    platformInfo()->setIntValueDic("resVersion", indx, true);
    if (res_version == m_listVersion || !list.isMember("content")) {
        loadComplete();
        return;
    }
    const bool fresh = noRecord(myResData) || !myResData.isObject();
    if (fresh) {
        // The list's own "content" (modify/delete) is no version map: the record starts empty.
        myResData = list;
        myResData["content"] = Json::Value(Json::objectValue);
    }
    myResData["indx"] = indx;
    myResData["version"] = m_listVersion;
    myResData["short_version"] = text(list["short_version"]);
    lune::FileUtils& fu = lune::FileUtils::instance();
    if (list["exception"].isNumeric() && list["exception"].asInt() == 1 && !fresh) {
        const Json::Value& content = myResData["content"];
        if (content.isObject()) {
            for (const std::string& name : content.getMemberNames()) {
                const std::string version = text(content[name]);
                if (!version.empty()) deleteStored(name, version);
            }
        }
        myResData.removeMember("content");
        myResData["content"] = Json::Value(Json::objectValue);
        fu.removeFile(fu.writablePath() + kJournal);
    }
    downLoadedData = JsonUtil::ParseJsonFromFile(kJournal, true);
    if (noRecord(downLoadedData) || !downLoadedData.isObject()) downLoadedData = Json::Value(Json::objectValue);

    const ListEntries entries = readListEntries(list, true);
    m_modifyNames = entries.modify;
    m_downloadTotal = static_cast<int>(m_modifyNames.size());
    for (const std::string& name : entries.retired) {
        deleteStored(name, text(myResData["content"][name]));
        myResData["content"].removeMember(name);
    }
    JsonUtil::saveJsonFile(kJournal, downLoadedData);
    if (m_downloadTotal == 0) {
        loadComplete();
        return;
    }
    const long long size = list["size"].isNumeric() ? list["size"].asInt64() : 0;
    const std::string prompt = lanText("loading_title_2") + text(list["sizeX"]);
    if (UI_Loading* screen = UI_Loading::getInstance(false)) {
        screen->setTotalToDownload(static_cast<double>(size));
        screen->setShowText(prompt);
    }
    if (size <= kAskAbove) {
        m_downloadIndex = -1;
        loaderNext();
    } else {
        showDialogbox(prompt, 1);
    }
}

// ---- R7 ----------------------------------------------------------------------------------------

void LoaderManager::loaderNext() {
    // Only while a list is being applied (a late press of an old size prompt finds none).
    if (!newResData.isObject()) return;
    for (;;) {
        ++m_downloadIndex;
        lune::log("now download :%d/%d", m_downloadIndex, m_downloadTotal);
        if (m_downloadIndex >= m_downloadTotal) {
            loadComplete();
            return;
        }
        const std::string& name = m_modifyNames[m_downloadIndex];
        const std::string md5 = text(newResData["content"]["modify"][name]);
        // The version it replaces goes once the new record is saved (it still serves until then).
        const std::string before = text(myResData["content"][name]);
        if (!before.empty() && before != md5) m_superseded[name] = before;
        myResData["content"][name] = md5;
        const Json::Value& done = downLoadedData[md5 + "_" + name];
        if (!done.isNull() && !text(done).empty()) {
            if (UI_Loading* screen = UI_Loading::getInstance(false)) screen->setNowDownloaded(done.asDouble(), false);
            continue;
        }
        if (name.find("language_") != std::string::npos) needReLan = true;
        download(GameVersion::getResNameByName(name, md5, true),
                 m_downloadBase + GameVersion::getResDownNameByName(name, md5), true);
        saveJournal();
        return;
    }
}

// ---- R9, R10 -----------------------------------------------------------------------------------

void LoaderManager::saveJournal() {
    if (!m_journalDirty || !downLoadedData.isObject()) return;
    m_journalDirty = false;
    // The journal's usual encoding, written compactly: the styled writer took most of an update's
    // time on the game thread once the journal held a few hundred files. The write itself goes to
    // the journal writer: replacing a file can wait on the disk.
    if (!m_journalWriter) m_journalWriter = std::make_unique<JournalWriter>();
    m_journalWriter->post(lune::FileUtils::instance().writablePath() + kJournal,
                          base32_encode(UpdateSignature::canonicalJson(downLoadedData), kBase32ModePrivate));
}

void LoaderManager::waitForJournal() {
    if (!m_journalWriter) return;
    std::string error;
    m_journalWriter->drain(&error);
    if (!error.empty()) lune::log("LoaderManager: the journal could not be saved (%s)", error.c_str());
}

void LoaderManager::loadComplete() {
    saveJournal();
    JsonUtil::saveJsonFile(kRecord, myResData);
    for (const auto& [name, version] : m_superseded) {
        const std::string now = myResData.isObject() ? text(myResData["content"][name]) : std::string();
        if (GameVersion::getResNameByName(name, version, true) != GameVersion::getResNameByName(name, now, true))
            deleteStored(name, version);
    }
    m_superseded.clear();
    downLoadedData = Json::Value(0);
    GameVersion::setResMap(myResData.isObject() && myResData["content"].isObject() ? myResData["content"]
                                                                                     : Json::Value(Json::objectValue));
    myResData = Json::Value(0);
    newResData = Json::Value(0);
    m_modifyNames.clear();
    m_downloadTotal = 0;
    HttpParsing::setVersionListHandler(nullptr);

    m_preloadList.clear();
    const Json::Value table = JsonUtil::ParseDataFromFile(kPreloadTable);
    if (table.isArray()) {
        for (const Json::Value& entry : table) {
            if (!entry.isObject()) continue;
            const std::string file = text(entry["fileName"]);
            const std::string eff = text(entry["effName"]);
            const int preLoad = entry["preLoad"].isNumeric() ? entry["preLoad"].asInt() : 0;
            if (file.empty()) continue;
            if (preLoad != 1) m_preloadList.push_back(file);
            if (!eff.empty()) {
                for (const std::string& piece : TransformType::StringSplit(eff, ",")) effResDic[piece] = file;
            }
        }
    }
    if (HttpParsing* gateway = HttpParsing::current()) gateway->stopDispatchCallbacks();
    HttpParsing::setLoadingScreen({});
    if (UI_Loading* screen = UI_Loading::getInstance(false)) screen->deleteMe();
    initTamberlune();
}

void LoaderManager::initTamberlune() {
    LuaManage* host = LuaManage::sharedHD(true);
    host->registerLuaFile("luaScript/controller.lua");
    if (needReLan) {
        LanManager::getInstance()->resetXML();
    } else {
        LanManager::getInstance()->getAllPickData();
        host->callScript("InitializeXmlList", ScriptLanguageTexts{"parsing"});
    }
    Json::Value title(Json::objectValue);
    title["uiType"] = "ui_layer";
    title["uiName"] = "UI_Tamberlune";
    host->callScript("openUI", title);
    host->callScript("setFightGridInfo", -1);
    // The platform's account: its login ends in "loginComplete". Without a platform the game
    // signs in at once.
    GameInfo* info = GameInfo::current();
    if (Platform::current() && info) info->login();
    else EventData::dispatchevent("loginComplete");
}

// ---- R11, R12 ----------------------------------------------------------------------------------

void LoaderManager::enterGame(lune::Object*) {
    GameInfo* info = platformInfo();
    lune::log("show userid %s, show url %s", info->getUserID().c_str(), info->getServerUrl().c_str());
    lune::KeyValueStore* store = lune::KeyValueStore::instance();
    store->setString("userName", info->getUserID());
    store->flush();
    loadCount = 0;
    loadingAsset = false;
    if (LuaManage* host = LuaManage::sharedHD(false)) {
        host->callScript("CreateUI_Loading", 0, "UI_layer");
        host->callScript("UILoading_setShowText", lanText("loading_title_3"));
        host->callScript("UILoading_setMaxLoadStep", static_cast<int>(m_preloadList.size()) + 8);
    }
    lune::Loop::instance().scheduler().scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

void LoaderManager::update(float) {
    const int n = static_cast<int>(m_preloadList.size());
    if (loadingAsset) return;
    loadingAsset = true;
    if (loadCount < n) {
        const std::string name = m_preloadList[loadCount];
        if (name.find(".ExportJson") != std::string::npos) {
            getUIWidgetByName(name);
            ++loadCount;
            loadingAsset = false;
        } else {
            lune::TextureCache::instance().addImage(GameVersion::getResNameByName(name + ".png"));
            initSpriteFrames(name);
        }
    } else if (loadCount == n) {
        parseData();
    } else if (loadCount <= n + kTableCount) {
        if (LuaManage* host = LuaManage::sharedHD(false))
            host->callScript("initExcelDataByName", kTableOrder[loadCount - n - 1]);
        ++loadCount;
        loadingAsset = false;
    } else {
        lune::Loop::instance().scheduler().unscheduleUpdate(this);
        m_preloadList.clear();
        loadingAsset = false;
        Manage::beginGame();
        return;
    }
    if (LuaManage* host = LuaManage::sharedHD(false)) host->callScript("UILoading_setLoadStep", 1);
}

void LoaderManager::parseData() {
    Manage::parseData();
    ++loadCount;
    loadingAsset = false;
}

// ---- R13 ---------------------------------------------------------------------------------------

void LoaderManager::showDialogbox(const std::string& shown, int tag) {
    addSpriteFrameRes("ui/commonDialog/commonDialog.plist", "ui/commonDialog/commonDialog.png");
    LayerBase* top = LayerManage::getInstance(true)->getLayerByName("UITOP_layer");
    lune::UIWidget* layout = getUIWidgetByName("ui/commonDialog/UI_CommonDialog_1.ExportJson");
    if (!top || !layout) {
        lune::log("LoaderManager: the start-up dialog cannot be shown: %s", shown.c_str());
        return;
    }
    if (m_dialog) {
        m_dialog->removeFromParent();
        m_dialog = nullptr;
    }
    lune::UILayer* layer = lune::UILayer::createFullScreen();
    layer->addWidget(layout);
    top->addChild(layer);
    m_dialog = layer;
    for (const char* hidden : {"itemView", "Button_yes", "Button_no", "Button_close"}) {
        if (lune::UIWidget* w = lune::findWidget(layout, hidden)) w->setVisible(false);
    }
    if (auto* look = dynamic_cast<lune::UIButton*>(lune::findWidget(layout, "Button_look"))) {
        look->setTag(tag);
        look->setTitleText(lanText("btnText_sure"));
        look->setPosition(look->position().x, 60);
        look->setTouchEnabled(true);
        look->setVisible(true);
        look->setTouchHandler([this](lune::UIWidget* sender, lune::TouchEventKind kind) {
            dialogBoxSure(sender, static_cast<int>(kind));
        });
    }
    float a = 180;
    if (auto* info = dynamic_cast<lune::UILabel*>(lune::findWidget(layout, "Label_info"))) {
        info->setText(shown);
        a = static_cast<float>(static_cast<int>(info->contentSize().height + 180));
        info->setPosition(info->position().x, a - 30);
    }
    if (lune::UIWidget* bg = lune::findWidget(layout, "bg")) {
        bg->setContentSize({bg->contentSize().width, a});
        // The box stands on the layer's origin, so the layer's height below centres it.
        bg->setPosition(bg->position().x, 0);
    }
    if (lune::UIWidget* titleBg = lune::findWidget(layout, "title_bg")) titleBg->setPosition(0, a - 1);
    // The band above the box is the dialog's title: the one the scripts' dialogs show by default.
    if (auto* title = dynamic_cast<lune::UILabel*>(lune::findWidget(layout, "Label_title")))
        title->setText(lanText("dialog_title"));
    const float h = lune::Stage::instance().viewport().designSize().height;
    layer->setPosition(0, h / 2 - static_cast<int>(a / 2) - 23);
}

void LoaderManager::dialogBoxSure(lune::Object* sender, int touchEvent) {
    if (touchEvent != static_cast<int>(lune::TouchEventKind::Ended)) return;
    auto* button = dynamic_cast<lune::Node*>(sender);
    const int tag = button ? button->tag() : 0;
    auto removeDialog = [this] {
        if (!m_dialog) return;
        lune::Node* d = m_dialog;
        m_dialog = nullptr;
        // Not from inside its own touch handler: the next frame.
        d->retain();
        lune::Loop::instance().scheduler().scheduleOnce(
            [d](float) {
                d->removeFromParent();
                d->release();
            },
            d, "LoaderManager.dialog", 0);
    };
    if (tag == 1) {
        m_downloadIndex = -1;
        removeDialog();
        loaderNext();
    } else if (tag == 2) {
        const std::string url = platformInfo()->getStringValueDic("downUrl");
        if (url.empty()) lune::Loop::instance().end();
        else PlatformTools::openURL(url);
    } else if (tag == 3) {
        // The update again from where it stopped; the journal keeps what is done.
        m_failed = false;
        reTryConst = 0;
        removeDialog();
        if (UI_Loading* screen = UI_Loading::getInstance(false)) screen->setShowText(lanText("loading_title_1"));
        download(m_lastTag, m_lastUrl, m_lastToFile);
    }
}

std::string LoaderManager::getShort_version() const {
    if (myResData.isObject() && myResData.isMember("short_version")) return text(myResData["short_version"]);
    return " ";
}
