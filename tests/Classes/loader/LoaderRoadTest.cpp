// The start-up road against the reference server program on loopback: the first launch downloads
// the build's whole download tree into the writable directory and runs the scripts from there; a
// second launch downloads nothing; a file changed on the server is the only one fetched and a
// retired one is deleted; the server stopped mid-update gives the retries, the stated text and
// the dialog, and a later launch resumes from the journal; a newer app's dialog. Then the list's
// rules on their own: digests, the size prompt, unsafe names, "exception", the atomic save.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <thread>
#include <chrono>
#include <string>

#include <httplib.h>

#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LanManager.h"
#include "Classes/loader/LoaderManager.h"
#include "Classes/loader/UI_Loading.h"
#include "Classes/loader/UpdateSignature.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/WireCodec.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/ServerStart.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/resources/FileUtils.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Widgets.h"
#include "tests/Classes/effects/EffectsFixture.h"
#include "tests/Classes/net/NetFixture.h"
#include "tests/support/AppFixture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace lune::test {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Relative name -> MD5 of every regular file under a directory.
std::map<std::string, std::string> digests(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        out[fs::relative(e.path(), root).string()] = WireCodec::md5Hex(readFile(e.path().string()));
    }
    return out;
}

std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

class LoaderRoadTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        useSearchPaths();
        resetNet();
        serverDir = dir.path() + "/srv";
        fs::create_directories(serverDir);
        // The server's download root: a copy of the build's tree, which a test may change.
        fs::copy(TAMBERLUNE_DOWNLOAD_ROOT, serverDir + "/download", fs::copy_options::recursive);
        server = std::make_unique<ServerProcess>(serverDir);
    }
    void TearDown() override {
        closeGame();
        server.reset();
        resetNet();
        AppFixture::TearDown();
    }
    void useSearchPaths() {
        FileUtils::instance().setWritablePath(writable());
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
    }
    static void resetNet() {
        HttpParsing::setServerUrl("");
        HttpParsing::reQuestLostCount = 0;
        HttpParsing::urlMap.clear();
        ServerStart::setStartupXmlUrl("");
        PlayerControl::getInstance()->setSessionID("");
    }
    // The game ended as a process would end: every singleton, the scripts, the scene.
    void closeGame() {
        Manage::setLoaderEntry(nullptr);
        Manage::setLoaderPrepare(nullptr);
        AppFixture::TearDown();
        AppFixture::SetUp();
        useSearchPaths();
        resetNet();
    }
    // A launch of the game through the road; the size prompt, when it comes, is accepted.
    void launch() {
        ServerStart::setStartupXmlUrl(server->base() + "startup.xml");
        LoaderManager::installRoad();
        log.clear();
        buildRootScene();
        ASSERT_NE(UI_Loading::getInstance(false), nullptr);
        EXPECT_EQ(UI_Loading::getInstance(false)->parent(), LayerManage::getInstance(true)->getLayerByName("ui_layer"));
    }
    std::string logText() const {
        std::string all;
        for (const std::string& line : log.lines()) all += line + "\n";
        // Only the tail: a failure message stays readable.
        return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
    }
    std::string fullLog() const {
        std::string all;
        for (const std::string& line : log.lines()) all += line + "\n";
        return all;
    }
    bool titleOpen() { return LuaManage::sharedHD(false) != nullptr; }
    // Runs the launched road to the title, saying yes to the size prompt; lastPrompted says if it came.
    void runToTitle() {
        bool prompted = false;
        ASSERT_TRUE(pumpUntil(
            [&] {
                if (!prompted && dialogInfo().find(lan("loading_title_2")) != std::string::npos) {
                    prompted = true;
                    pressDialogButton();
                }
                return titleOpen();
            },
            60))
            << logText();
        lastPrompted = prompted;
    }
    void launchToTitle() {
        launch();
        runToTitle();
    }
    // Resource files saved by this launch (the record and the journal aside).
    std::size_t filesSaved() {
        std::size_t n = 0;
        for (const std::string& line : log.lines()) {
            if (line.find("savePath: ") != std::string::npos && line.find(".myData") == std::string::npos) ++n;
        }
        return n;
    }
    static std::string lan(const char* key) { return LanManager::getInstance()->getMyTextByName(key); }
    UIWidget* dialogWidget(const char* name) {
        Node* top = LayerManage::getInstance(true)->getLayerByName("UITOP_layer");
        return top ? findWidget(top, name) : nullptr;
    }
    std::string dialogInfo() {
        auto* info = dynamic_cast<UILabel*>(dialogWidget("Label_info"));
        return info && info->isVisible() && info->parent() ? info->text() : "";
    }
    void pressDialogButton() {
        auto* ok = dynamic_cast<UIButton*>(dialogWidget("Button_look"));
        ASSERT_NE(ok, nullptr);
        const Point at = ok->convertToWorldSpace(Point(ok->contentSize().width / 2, ok->contentSize().height / 2));
        TouchDispatcher::instance().touchBegan(at);
        TouchDispatcher::instance().touchEnded(at);
    }
    // Every file of the server's tree is in the writable directory under its stored name with
    // its digest, and the record maps it.
    void expectWritableHoldsTree() {
        const auto served = digests(serverDir + "/download");
        for (const auto& [name, md5] : served) {
            const std::string stored = GameVersion::getResNameByName(name, md5, true);
            ASSERT_EQ(WireCodec::md5Hex(readFile(writable() + stored)), md5) << name;
        }
    }
    bool lua(const std::string& code) {
        lua_State* L = LuaManage::sharedHD(false)->state();
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_settop(L, 0);
            return false;
        }
        const bool result = lua_gettop(L) == 0 || lua_toboolean(L, -1);
        lua_settop(L, 0);
        return result;
    }

    std::string serverDir;
    std::unique_ptr<ServerProcess> server;
    bool lastPrompted = false;
};

// First launch: everything downloaded (after the size prompt), the scripts run from the writable
// directory, the login leads to the game. Second: nothing downloaded. Third, after the server's
// tree changed: only the changed file fetched, the retired one deleted.
TEST_F(LoaderRoadTest, FirstSecondAndChangedLaunch) {
    ASSERT_TRUE(server->start()) << server->error;
    const std::size_t treeSize = digests(serverDir + "/download").size();
    ASSERT_GT(treeSize, 200u);

    launchToTitle();
    EXPECT_TRUE(lastPrompted);  // tens of megabytes: the player is asked first
    EXPECT_EQ(filesSaved(), treeSize);
    expectWritableHoldsTree();
    EXPECT_EQ(UI_Loading::getInstance(false), nullptr);  // removed once complete
    // The scripts are the downloaded ones: the controller's chunk comes from the writable directory.
    const std::string controller = GameVersion::getResNameByName("luaScript/controller.lua");
    EXPECT_NE(controller, "luaScript/controller.lua");
    EXPECT_TRUE(fs::exists(writable() + controller));
    EXPECT_NE(fullLog().find("savePath: " + writable() + "res.myData"), std::string::npos);
    // The login (the desktop's account comes at once) leads through the preload steps to the game.
    ASSERT_TRUE(pumpUntil([&] { return lua("return require('luaScript/data/online').loggedIn"); }, 20)) << logText();
    EXPECT_NE(fullLog().find("show userid "), std::string::npos);
    const std::string listServed = server->log();

    // Second launch: the record matches the server's list.
    closeGame();
    launchToTitle();
    EXPECT_FALSE(lastPrompted);
    EXPECT_EQ(filesSaved(), 0u) << logText();
    EXPECT_EQ(GameVersion::getResNameByName("luaScript/controller.lua"), controller);

    // The server's tree changes: one table rewritten, one picture retired.
    closeGame();
    const std::string table = "config/LevelDataModel.mData";
    const std::string changed = readFile(serverDir + "/download/" + table);
    writeFile(serverDir + "/download/" + table, JsonUtil::encryptWithZipAndBase32(
                                                    JsonUtil::unencryptWithZipAndBase32(changed) + " "));
    const std::string retired = "ui/common/battel_wenhao.png";
    ASSERT_TRUE(fs::exists(writable() + retired));
    fs::remove(serverDir + "/download/" + retired);
    const std::string oldStored = GameVersion::getResNameByName(table);
    launchToTitle();
    EXPECT_FALSE(lastPrompted);
    EXPECT_EQ(filesSaved(), 1u) << logText();
    EXPECT_NE(fullLog().find("now download :0/1"), std::string::npos);
    EXPECT_FALSE(fs::exists(writable() + retired));
    EXPECT_FALSE(fs::exists(writable() + oldStored));
    EXPECT_NE(GameVersion::getResNameByName(table), oldStored);
    expectWritableHoldsTree();
}

// The server stops mid-update: the download is tried again 100 times, then the loading screen
// and the dialog say the server cannot be reached. A later launch resumes: what the journal names
// is not fetched again, and the tree ends whole.
TEST_F(LoaderRoadTest, ServerStoppedMidUpdateThenResumed) {
    ASSERT_TRUE(server->start()) << server->error;
    const int port = server->port();
    const std::size_t treeSize = digests(serverDir + "/download").size();
    launch();
    bool prompted = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            if (!prompted && !dialogInfo().empty()) {
                prompted = true;
                pressDialogButton();
            }
            LoaderManager* loader = LoaderManager::current();
            return loader && loader->downloadIndex() >= 40;
        },
        30));
    server->stop();
    ASSERT_TRUE(pumpUntil([] { return LoaderManager::current()->hasFailed(); }, 60)) << logText();
    EXPECT_EQ(countOf(fullLog(), "LoaderManager: download of "), 101u);  // the first try and 100 more
    EXPECT_EQ(UI_Loading::getInstance(false)->statusText(), lan("loading_errow_1"));
    EXPECT_EQ(dialogInfo(), lan("loading_errow_1"));
    EXPECT_FALSE(titleOpen());
    const Json::Value journal = JsonUtil::ParseJsonFromFile("dowmloadList.myData", true);
    ASSERT_TRUE(journal.isObject());
    const std::size_t done = journal.size();
    EXPECT_GE(done, 40u);
    // Every file the journal names is whole under its stored name.
    for (const std::string& key : journal.getMemberNames()) {
        const std::string md5 = key.substr(0, 32), name = key.substr(33);
        EXPECT_EQ(WireCodec::md5Hex(readFile(writable() + GameVersion::getResNameByName(name, md5, true))), md5) << name;
    }

    closeGame();
    EXPECT_EQ(UI_Loading::getInstance(false), nullptr);  // the stopped road's screen went with the game
    ASSERT_TRUE(server->start(port)) << server->error;
    launchToTitle();
    EXPECT_EQ(filesSaved(), treeSize - done) << logText();
    expectWritableHoldsTree();
}

// A newer app: the stated dialog, and the road goes no further (no version check).
TEST_F(LoaderRoadTest, NewerAppVersionShowsTheDialog) {
    server->extraArgs = {"--app-ver", "9"};
    ASSERT_TRUE(server->start()) << server->error;
    launch();
    ASSERT_TRUE(pumpUntil([&] { return !dialogInfo().empty(); }, 10)) << logText();
    EXPECT_EQ(dialogInfo(), lan("dialogbox_newVersion"));
    pumpFor(0.3);
    EXPECT_EQ(fullLog().find("static_info"), std::string::npos);
    EXPECT_FALSE(titleOpen());
}

// A save killed between its temporary file and the rename leaves "*.tmp" (or "*.part") behind: the
// next launch removes them before anything saves, and leaves every other file and any link alone.
TEST_F(LoaderRoadTest, LeftoversOfAKilledUpdateGoAtTheNextLaunch) {
    const std::string outside = dir.path() + "/outside.tmp";
    writeFile(outside, "not ours");
    const std::vector<std::string> leftovers = {"dowmloadList.myData.tmp", "res.myData.tmp",
                                                "luaScript/controller_0123456789abcdef0123456789abcdef.lua.tmp",
                                                "ui/common/a/b/deep.png.part"};
    const std::vector<std::string> kept = {"ui/common/a/b/deep.png", "config/notes.tmpl", "tmp", "luaScript/.tmp"};
    for (const std::string& name : leftovers) writeFile(writable() + name, "half a fi");
    for (const std::string& name : kept) writeFile(writable() + name, "whole");
    fs::create_symlink(outside, writable() + "ui/common/link.tmp");
    launch();
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(fs::exists(writable() + name)) << name;
        EXPECT_NE(fullLog().find("LoaderManager: removed " + writable() + name + ", left by an interrupted save"),
                  std::string::npos)
            << name;
    }
    for (const std::string& name : kept) EXPECT_EQ(readFile(writable() + name), "whole") << name;
    EXPECT_TRUE(fs::is_symlink(writable() + "ui/common/link.tmp"));
    EXPECT_EQ(readFile(outside), "not ours");
    EXPECT_EQ(LoaderManager::removeLeftovers(), 0u);
}

// ---- signatures: the server signs with its key file, the game holds the public key ------------

class SignedRoadTest : public LoaderRoadTest {
protected:
    void TearDown() override {
        if (proxyThread.joinable()) {
            proxy.stop();
            proxyThread.join();
        }
        LoaderManager::setUpdatePublicKey("");
        LoaderRoadTest::TearDown();
    }
    // The server signs with a key of its own, written as an operator would keep it.
    std::string serverKey() {
        if (privateKey.empty()) {
            privateKey = UpdateSignature::newPrivateKey();
            const std::string path = serverDir + "/update.key";
            writeFile(path, privateKey + "\n");
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            server->extraArgs = {"--update-key", path};
        }
        return UpdateSignature::publicKeyFor(privateKey);
    }
    // A man in the middle on loopback: the start-up XML comes through it with its game server
    // pointed at itself (signed again with the server's key when `resignXml`, else left with the
    // server's signature), game requests go on to the server, and every download list in their
    // answers passes through `changeList` on the way back.
    void startProxy(bool resignXml, std::function<void(Json::Value&)> changeList) {
        proxy.Get("/startup.xml", [this, resignXml](const httplib::Request&, httplib::Response& res) {
            httplib::Client up("127.0.0.1", server->port());
            auto r = up.Get("/startup.xml");
            if (!r) {
                res.status = 502;
                return;
            }
            std::string xml = r->body;
            const std::string from = server->base(), to = proxyBase();
            for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
                xml.replace(at, from.size(), to);
            if (resignXml) xml = UpdateSignature::signXml(xml, privateKey);
            res.set_content(xml, "text/xml");
        });
        proxy.Get("/notice.txt", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
        proxy.Get("/index.php", [this, changeList](const httplib::Request& req, httplib::Response& res) {
            httplib::Client up("127.0.0.1", server->port());
            auto r = up.Get("/index.php?param=" + req.get_param_value("param"));
            if (!r) {
                res.status = 502;
                return;
            }
            res.status = r->status;
            Json::Value messages = JsonUtil::JsonFromJsonStr(JsonUtil::unencryptWithZipAndBase32(r->body));
            bool changed = false;
            for (Json::Value& m : messages) {
                if (m["type"].asString() == "version" && m["act"].asString() == "static") {
                    changeList(m["data"]);
                    changed = true;
                }
            }
            res.set_content(changed ? WireCodec::answerBody(JsonUtil::JsonToJsonStr(messages)) : r->body, "text/plain");
        });
        proxyPort = proxy.bind_to_any_port("127.0.0.1");
        proxyThread = std::thread([this] { proxy.listen_after_bind(); });
        while (!proxy.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string proxyBase() const { return "http://127.0.0.1:" + std::to_string(proxyPort) + "/"; }
    // A launch through the proxy.
    void launchThroughProxy() {
        LoaderManager::installRoad();
        log.clear();
        ServerStart::setStartupXmlUrl(proxyBase() + "startup.xml");
        buildRootScene();
    }
    // The road stopped with the stated text and dialog, no list applied and nothing downloaded.
    void expectRefused(const std::string& logged) {
        ASSERT_TRUE(pumpUntil([] { return LoaderManager::current() && LoaderManager::current()->hasFailed(); }, 20))
            << logText();
        EXPECT_NE(fullLog().find(logged), std::string::npos) << logText();
        EXPECT_EQ(UI_Loading::getInstance(false)->statusText(), lan("loading_errow_3"));
        EXPECT_EQ(dialogInfo(), lan("loading_errow_3"));
        EXPECT_EQ(filesSaved(), 0u);
        EXPECT_FALSE(titleOpen());
        EXPECT_FALSE(LoaderManager::newResData.isObject());
        EXPECT_FALSE(fs::exists(writable() + "res.myData"));
    }

    std::string privateKey;
    httplib::Server proxy;
    std::thread proxyThread;
    int proxyPort = 0;
};

// Signed by the server and checked by the game: the whole update goes through, and the list the
// game was given did carry a signature. The same server's answers with no key in the game are
// taken too (the signature is extra to the wire form).
TEST_F(SignedRoadTest, SignedXmlAndListAreAccepted) {
    ASSERT_TRUE(LoaderManager::setUpdatePublicKey(serverKey()));
    ASSERT_TRUE(server->start()) << server->error;
    int listsSigned = 0;
    startProxy(true, [&](Json::Value& list) { listsSigned += list["sign"].isString() ? 1 : 0; });
    launchThroughProxy();
    ASSERT_NO_FATAL_FAILURE(runToTitle());
    EXPECT_EQ(listsSigned, 1);
    EXPECT_EQ(fullLog().find("is refused"), std::string::npos);
    expectWritableHoldsTree();

    closeGame();
    LoaderManager::setUpdatePublicKey("");
    launchToTitle();  // straight from the server, no key held
    EXPECT_EQ(filesSaved(), 0u) << logText();
}

// With a key held, the start-up XML is refused unsigned, signed with another key, or changed on
// the way (its game server pointed elsewhere): the road stops before the version check.
TEST_F(SignedRoadTest, UnsignedWronglySignedOrChangedXmlIsRefused) {
    struct Case {
        const char* what;
        bool serverSigns;
        bool gameHoldsOtherKey;
        bool throughProxy;
        const char* logged;
    };
    const Case cases[] = {
        {"unsigned", false, false, false, "the start-up XML is refused: no signature"},
        {"another key", true, true, false, "the start-up XML is refused: the signature does not match"},
        {"changed on the way", true, false, true, "the start-up XML is refused: the signature does not match"},
    };
    const std::string otherKey = UpdateSignature::publicKeyFor(UpdateSignature::newPrivateKey());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string key = c.serverSigns ? serverKey() : UpdateSignature::publicKeyFor(UpdateSignature::newPrivateKey());
        if (!c.serverSigns) server->extraArgs.clear();
        ASSERT_TRUE(LoaderManager::setUpdatePublicKey(c.gameHoldsOtherKey ? otherKey : key));
        ASSERT_TRUE(server->start()) << server->error;
        if (c.throughProxy) {
            startProxy(false, [](Json::Value&) {});
            launchThroughProxy();
        } else {
            launch();
        }
        expectRefused(c.logged);
        EXPECT_EQ(fullLog().find("static_info"), std::string::npos);
        // The dialog's button tries again, and is refused again.
        pressDialogButton();
        ASSERT_TRUE(pumpUntil([&] { return countOf(fullLog(), "the start-up XML is refused") == 2; }, 20)) << logText();
        closeGame();
        server->stop();
        if (proxyThread.joinable()) {
            proxy.stop();
            proxyThread.join();
        }
    }
}

// With a key held, a download list is refused without its signature, signed with another key, or
// changed after signing (a script's digest, the download address): nothing is deleted or fetched.
TEST_F(SignedRoadTest, UnsignedWronglySignedOrChangedListIsRefused) {
    const std::string otherPrivate = UpdateSignature::newPrivateKey();
    const std::vector<std::pair<const char*, std::function<void(Json::Value&)>>> cases = {
        {"the download list is refused: no signature", [](Json::Value& l) { l.removeMember("sign"); }},
        {"the download list is refused: the signature does not match",
         [otherPrivate](Json::Value& l) { UpdateSignature::signList(l, otherPrivate); }},
        {"the download list is refused: the signature does not match",
         [](Json::Value& l) {
             l["content"]["modify"]["luaScript/controller.lua"] = WireCodec::md5Hex("os.execute('x')");
         }},
        {"the download list is refused: the signature does not match",
         [](Json::Value& l) { l["download_dir"] = "http://127.0.0.1:1/download/"; }},
    };
    ASSERT_TRUE(LoaderManager::setUpdatePublicKey(serverKey()));
    ASSERT_TRUE(server->start()) << server->error;
    std::function<void(Json::Value&)> change;
    startProxy(true, [&](Json::Value& l) { change(l); });
    for (const auto& [logged, how] : cases) {
        SCOPED_TRACE(logged);
        change = how;
        launchThroughProxy();
        expectRefused(logged);
        EXPECT_NE(fullLog().find("static_info"), std::string::npos);
        closeGame();
    }
}

// ---- the list's rules, with a loopback endpoint that serves what the test tells it ----------

class ListRulesTest : public LoaderRoadTest {
protected:
    void SetUp() override {
        LoaderRoadTest::SetUp();
        http.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            ++hits[name];
            auto it = bodies.find(name);
            if (it == bodies.end() || it->second.empty()) {
                res.status = 404;
                return;
            }
            // Each request takes the next body queued for the name; the last one stays.
            const std::string body = it->second.front();
            if (it->second.size() > 1) it->second.erase(it->second.begin());
            res.set_content(body, "application/octet-stream");
        });
        http.set_keep_alive_timeout(1);
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The road's state with the loading screen on, as at launch, without the start-up XML.
        Manage::setLoaderEntry(nullptr);
        Manage::setLoaderPrepare([] {
            LoaderManager::getInstance()->getOldResMap();
            LayerManage::getInstance(true)->getLayerByName("ui_layer")->addChild(UI_Loading::getInstance(true));
        });
        buildRootScene();
    }
    void TearDown() override {
        http.stop();
        if (thread.joinable()) thread.join();
        LoaderRoadTest::TearDown();
    }
    Json::Value list(const std::map<std::string, std::string>& modify, long long size) {
        Json::Value l(Json::objectValue);
        l["version"] = "v2";
        l["download_dir"] = "http://127.0.0.1:" + std::to_string(port) + "/files/";
        l["indx"] = 2;
        l["short_version"] = "1.2";
        l["exception"] = 0;
        for (const auto& [name, md5] : modify) l["content"]["modify"][name] = md5;
        l["content"]["delete"] = Json::Value(Json::objectValue);
        l["size"] = Json::Int64(size);
        l["sizeX"] = "1.0MB";
        return l;
    }
    void serve(const std::string& name, const std::string& md5, std::vector<std::string> sequence) {
        bodies[GameVersion::getResDownNameByName(name, md5)] = std::move(sequence);
    }
    int hitsOf(const std::string& name, const std::string& md5) { return hits[GameVersion::getResDownNameByName(name, md5)]; }

    httplib::Server http;
    std::thread thread;
    int port = 0;
    std::map<std::string, std::vector<std::string>> bodies;
    std::map<std::string, int> hits;
};

// A body whose MD5 does not match is fetched again and never lands under the real name; the good
// one does, and is journaled. A list of at most 1 MiB starts without asking.
TEST_F(ListRulesTest, CorruptBodyIsFetchedAgainAndNeverSaved) {
    const std::string good = "-- a script\nreturn 1\n";
    const std::string md5 = WireCodec::md5Hex(good);
    const std::string name = "luaScript/extra.lua";
    serve(name, md5, {"-- tampered", "-- tampered again", good});
    const std::string stored = writable() + GameVersion::getResNameByName(name, md5, true);
    LoaderManager* loader = LoaderManager::getInstance();
    loader->loadByListData(list({{name, md5}}, 1048576));
    EXPECT_TRUE(dialogInfo().empty());  // no size prompt at exactly 1 MiB
    ASSERT_TRUE(pumpUntil([&] { return hitsOf(name, md5) >= 2; }));
    EXPECT_FALSE(fs::exists(stored));  // the tampered bodies were never saved
    ASSERT_TRUE(pumpUntil([&] { return titleOpen(); }, 20)) << logText();
    EXPECT_EQ(hitsOf(name, md5), 3);
    EXPECT_EQ(readFile(stored), good);
    EXPECT_EQ(countOf(fullLog(), "arrived with the MD5"), 2u);
    EXPECT_EQ(GameVersion::getResNameByName(name), GameVersion::getResNameByName(name, md5, true));
}

// 101 corrupt bodies in a row: the stated "[name]" text; the dialog's button tries again.
TEST_F(ListRulesTest, CorruptBodiesUpToTheLimitThenTheStatedText) {
    const std::string good = "return 2\n";
    const std::string md5 = WireCodec::md5Hex(good);
    const std::string name = "luaScript/extra2.lua";
    std::vector<std::string> seq(101, "bad");
    seq.push_back(good);
    serve(name, md5, seq);
    LoaderManager::getInstance()->loadByListData(list({{name, md5}}, 100));
    ASSERT_TRUE(pumpUntil([] { return LoaderManager::current()->hasFailed(); }, 30)) << logText();
    EXPECT_EQ(hitsOf(name, md5), 101);
    const std::string shown = "[" + name + "]" + lan("loading_errow_2");
    EXPECT_EQ(UI_Loading::getInstance(false)->statusText(), shown);
    EXPECT_EQ(dialogInfo(), shown);
    pressDialogButton();
    ASSERT_TRUE(pumpUntil([&] { return titleOpen(); }, 20)) << logText();
    EXPECT_EQ(hitsOf(name, md5), 102);
}

// Over 1 MiB: the size prompt with the stated text; nothing is fetched before the player agrees.
TEST_F(ListRulesTest, SizePromptAboveOneMebibyte) {
    const std::string good = "return 3\n";
    const std::string md5 = WireCodec::md5Hex(good);
    const std::string name = "luaScript/extra3.lua";
    serve(name, md5, {good});
    LoaderManager::getInstance()->loadByListData(list({{name, md5}}, 1048577));
    EXPECT_EQ(dialogInfo(), lan("loading_title_2") + "1.0MB");
    EXPECT_EQ(UI_Loading::getInstance(false)->statusText(), lan("loading_title_2") + "1.0MB");
    // The band above the box carries the dialog's title (it stood there empty).
    auto* title = dynamic_cast<UILabel*>(dialogWidget("Label_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), lan("dialog_title"));
    EXPECT_TRUE(dialogWidget("title_bg")->isVisible());
    pumpFor(0.3);
    EXPECT_EQ(hitsOf(name, md5), 0);
    pressDialogButton();
    ASSERT_TRUE(pumpUntil([&] { return titleOpen(); }, 20)) << logText();
    EXPECT_EQ(hitsOf(name, md5), 1);
}

// Names that would leave the writable directory are refused and logged, in "modify" and in
// "delete"; a version text that is not a digest too. The rest of the list goes on.
TEST_F(ListRulesTest, UnsafeNamesAreRefused) {
    const std::string outside = dir.path() + "/outside.lua";
    writeFile(outside, "keep");
    const std::string good = "return 4\n";
    const std::string md5 = WireCodec::md5Hex(good);
    serve("luaScript/ok.lua", md5, {good});
    Json::Value l = list({{"../outside.lua", md5},
                          {outside, md5},
                          {"luaScript\\..\\..\\outside.lua", md5},
                          {"luaScript/./x.lua", md5},
                          {"luaScript/ok.lua", md5},
                          {"luaScript/badversion.lua", "../../outside"}},
                         100);
    l["content"]["delete"]["../outside.lua"] = "1";
    LoaderManager::getInstance()->loadByListData(l);
    ASSERT_TRUE(pumpUntil([&] { return titleOpen(); }, 20)) << logText();
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_EQ(countOf(fullLog(), "LoaderManager: refused the download list's entry"), 6u) << logText();
    EXPECT_EQ(readFile(writable() + GameVersion::getResNameByName("luaScript/ok.lua")), good);
    EXPECT_EQ(hits.size(), 1u);
}

// "exception" 1: every file the record names is deleted first, and the journal with it.
TEST_F(ListRulesTest, ExceptionDeletesWhatWasDownloadedBefore) {
    const std::string oldMd5 = WireCodec::md5Hex("old");
    const std::string oldName = "config/OldModel.mData";
    const std::string oldStored = GameVersion::getResNameByName(oldName, oldMd5, true);
    writeFile(writable() + oldStored, "old");
    writeFile(writable() + "ui/common/old.png", "png");
    Json::Value record(Json::objectValue);
    record["indx"] = 1;
    record["version"] = "v1";
    record["content"][oldName] = oldMd5;
    record["content"]["ui/common/old.png"] = WireCodec::md5Hex("png");
    LoaderManager::myResData = record;
    LoaderManager::res_version = "v1";
    JsonUtil::saveJsonFile("dowmloadList.myData", Json::Value(Json::objectValue));
    const std::string good = "return 5\n";
    const std::string md5 = WireCodec::md5Hex(good);
    serve("luaScript/new.lua", md5, {good});
    Json::Value l = list({{"luaScript/new.lua", md5}}, 10);
    l["exception"] = 1;
    LoaderManager::getInstance()->loadByListData(l);
    ASSERT_TRUE(pumpUntil([&] { return titleOpen(); }, 20)) << logText();
    EXPECT_FALSE(fs::exists(writable() + oldStored));
    EXPECT_FALSE(fs::exists(writable() + "ui/common/old.png"));
    const Json::Value saved = JsonUtil::ParseJsonFromFile("res.myData", true);
    ASSERT_TRUE(saved.isObject());
    EXPECT_FALSE(saved["content"].isMember(oldName));
    EXPECT_EQ(saved["content"]["luaScript/new.lua"].asString(), md5);
    EXPECT_EQ(saved["indx"].asInt(), 2);
}

// The scripts' side of the road: the display version, the new-resources flag, and a list the
// scripts pass on, which is applied like the server's.
TEST_F(ListRulesTest, TheScriptsNativeFunctions) {
    const std::string first = "return 7\n";
    const std::string md5 = WireCodec::md5Hex(first);
    serve("luaScript/first.lua", md5, {first});
    Json::Value l = list({{"luaScript/first.lua", md5}}, 10);
    LoaderManager::getInstance()->loadByListData(l);
    EXPECT_EQ(LoaderManager::getInstance()->getShort_version(), "1.2");
    ASSERT_TRUE(pumpUntil([&] { return titleOpen(); }, 20)) << logText();
    EXPECT_TRUE(lua("return LoaderManager_getshort_version() == ' '"));  // no list being applied
    EXPECT_TRUE(lua("return LoaderManager_isNewRes() == false"));
    const std::string second = "return 8\n";
    const std::string md5b = WireCodec::md5Hex(second);
    serve("luaScript/second.lua", md5b, {second});
    ASSERT_TRUE(lua("LoaderManager_loadByListData({version = 'v3', download_dir = 'http://127.0.0.1:" +
                    std::to_string(port) + "/files/', indx = 3, short_version = '1.3', exception = 0, size = 9, "
                    "sizeX = '9B', content = {modify = {['luaScript/second.lua'] = '" + md5b + "'}}})"));
    EXPECT_TRUE(lua("return LoaderManager_getshort_version() == '1.3'"));
    ASSERT_TRUE(pumpUntil([&] { return hitsOf("luaScript/second.lua", md5b) == 1 && LoaderManager::myResData.isIntegral(); },
                          20));
    EXPECT_EQ(readFile(writable() + GameVersion::getResNameByName("luaScript/second.lua")), second);
}

// A file that cannot be saved is never journaled: it is tried again and, at the limit, the road
// stops with nothing recorded for it.
TEST_F(ListRulesTest, JournalNamesOnlyFilesWhoseSaveSucceeded) {
    const std::string good = "return 6\n";
    const std::string md5 = WireCodec::md5Hex(good);
    const std::string name = "luaScript/blocked.lua";
    serve(name, md5, {good});
    // A directory where the file would go: the save's rename cannot replace it.
    fs::create_directories(writable() + GameVersion::getResNameByName(name, md5, true) + "/inside");
    LoaderManager::getInstance()->loadByListData(list({{name, md5}}, 10));
    ASSERT_TRUE(pumpUntil([] { return LoaderManager::current()->hasFailed(); }, 30)) << logText();
    EXPECT_EQ(countOf(fullLog(), "could not be saved"), 101u);
    const Json::Value journal = JsonUtil::ParseJsonFromFile("dowmloadList.myData", true);
    ASSERT_TRUE(journal.isObject());
    EXPECT_FALSE(journal.isMember(md5 + "_" + name));
}

// saveFile writes a temporary file beside the target and renames it over: a second name for the
// old file keeps the old bytes (an in-place rewrite would change them), and no temporary remains.
TEST(SaveFileTest, ReplacesTheFileWholeByRename) {
    TempDir dir;
    FileUtils::instance().setWritablePath(dir.path() + "/w/");
    ASSERT_EQ(JsonUtil::saveFile("a/b/c.txt", "old bytes"), 0);
    const std::string path = dir.path() + "/w/a/b/c.txt";
    ASSERT_EQ(::link(path.c_str(), (dir.path() + "/kept").c_str()), 0);
    ASSERT_EQ(JsonUtil::saveFile("a/b/c.txt", "new"), 0);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(dir.path() + "/kept"), "old bytes");
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path() + "/w/a/b")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(JsonUtil::saveFile("a/b/c.txt", ""), -1);  // empty content touches nothing
    EXPECT_EQ(readFile(path), "new");
    FileUtils::instance().reset();
}

}  // namespace
}  // namespace lune::test
