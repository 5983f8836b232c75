// HttpParsing's wire form, queue, losses and decoder; the Server builders; the network's native
// functions through the shipped scripts. A small loopback HTTP endpoint (cpp-httplib) answers as
// told: a status, a body, a delay; it also counts the requests it holds at once.
#include <gtest/gtest.h>

#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/app/DirectStart.h"
#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/app/Manage.h"
#include "Classes/loader/MyXmlParser.h"
#include "Classes/models/BagModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/WireCodec.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/HttpParsing.h"
#include "Classes/net/Server.h"
#include "Classes/net/ServerStart.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/loop/Loop.h"
#include "engine/net/HttpClient.h"
#include "engine/resources/FileUtils.h"
#include "tests/Classes/net/NetFixture.h"
#include "tests/support/AppFixture.h"

namespace lune::test {
namespace {

// What the endpoint answers to "/index.php": `fail` answers with 500 first, then `status` and
// `body`, after `delayMs`. Other paths come from `files`.
class Endpoint {
public:
    Endpoint() {
        http_.Get("/index.php", [this](const httplib::Request& req, httplib::Response& res) {
            const int now = ++inFlight_;
            int seen = maxInFlight_.load();
            while (now > seen && !maxInFlight_.compare_exchange_weak(seen, now)) {}
            {
                std::lock_guard<std::mutex> lock(mutex_);
                params_.push_back(req.get_param_value("param"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
            if (fail > 0) {
                --fail;
                res.status = 500;
            } else {
                std::lock_guard<std::mutex> lock(mutex_);
                res.status = status;
                res.set_content(body, "text/plain");
            }
            --inFlight_;
        });
        http_.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = files.find(req.matches[1]);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "text/plain");
        });
        // One answer a connection, so stopping does not wait out an idle keep-alive.
        http_.set_keep_alive_max_count(1);
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // stop() before the loop runs would be lost, and the join would wait for ever.
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Endpoint() {
        http_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string indexUrl() const { return base() + "index.php?"; }
    void answer(int s, const std::string& b) {
        std::lock_guard<std::mutex> lock(mutex_);
        status = s;
        body = b;
    }
    std::vector<std::string> params() {
        std::lock_guard<std::mutex> lock(mutex_);
        return params_;
    }
    std::size_t requestCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return params_.size();
    }

    std::atomic<int> fail{0};
    std::atomic<int> delayMs{0};
    std::atomic<int> maxInFlight_{0};
    std::map<std::string, std::string> files;

private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    int status = 200;
    std::string body;
    std::vector<std::string> params_;
    std::atomic<int> inFlight_{0};
};

std::string messages(const std::string& json) { return JsonUtil::encryptWithZipAndBase32(json); }

class HttpParsingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        FileUtils::instance().setSearchPaths(
            {std::string(TAMBERLUNE_SOURCE_DIR) + "/Resources", TAMBERLUNE_GENERATED_DIR, TAMBERLUNE_CONTENT_DIR});
        HttpParsing::setServerUrl("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/index.php?");
        HttpParsing::reQuestLostCount = 0;
        HttpParsing::urlMap.clear();
        PlayerControl::getInstance()->setSessionID("");
    }
    void TearDown() override {
        Manage::setLoaderEntry(nullptr);
        if (HttpParsing* h = HttpParsing::current()) h->deleteMe();
        if (Server* s = Server::current()) s->deleteMe();
        if (HttpClient::hasInstance()) HttpClient::destroyInstance();  // tests that used it directly
        HttpParsing::setServerUrl("");
        HttpParsing::setRetryBackoffBase(0.25f);
        HttpParsing::setMaxAnswerBytes(64u * 1024 * 1024);
        HttpParsing::setLoadingScreen({});
        PlayerControl::getInstance()->setSessionID("");
        AppFixture::TearDown();
    }
    // The shipped game up to its title (scripts running, "messageCenter" and the dialogs there).
    // Without a server address while it starts, so the scripts' own login stays out of the way.
    void startScripts() {
        const std::string url = HttpParsing::getServerUrl();
        HttpParsing::setServerUrl("");
        DirectStart::install();
        buildRootScene();
        stepFrames(8);
        HttpParsing::setServerUrl(url);
        ASSERT_NE(LuaManage::sharedHD(false), nullptr);
    }
    std::size_t sends() const { return log.countContaining("send______ "); }
    std::size_t childrenOf(const char* layer) {
        return LayerManage::getInstance(true)->getLayerByName(layer)->children().size();
    }
    // Runs Lua source in the script host; false when it fails.
    bool runLua(const std::string& source) {
        const std::string path = dir.path() + "/snippet.lua";
        std::ofstream(path) << source;
        return LuaManage::sharedHD(true)->runScriptFile(path);
    }
};

bool alnum(const std::string& s) {
    for (char c : s) if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// P with and without a session, the parameter's shape, the digest, the link id's advance.
TEST_F(HttpParsingTest, TheRequestOnTheWireCarriesTheSignedPlainText) {
    struct Case {
        std::string session;
        bool advance;
        std::string head;  // the text the digest covers
        int linkAfter;
    };
    const std::string q = "mod=User&ctl=Index&act=info";
    const std::vector<Case> cases = {
        {"", true, q, 8},
        {"", false, q, 7},
        {"sess42", true, q + "&num=7&session_id=sess42", 8},
        {"sess42", false, q + "&num=7&session_id=sess42", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session + (c.advance ? " advancing" : " keeping"));
        HttpParsing::urlMap.clear();
        HttpParsing* hp = HttpParsing::getInstance();
        PlayerControl::getInstance()->setSessionID(c.session);
        hp->setLinkID(7, true);
        hp->send(q, false, c.advance);
        ASSERT_EQ(hp->requestQueue().size(), 1u);
        const std::string url = hp->requestQueue().front();
        const std::string plain = plainOfUrl(url);
        const std::string digest = HttpParsing::getMD5URL(c.head + "&sign=Tamberlune1");
        EXPECT_EQ(plain, c.head + "&md5=" + digest);
        EXPECT_TRUE(std::regex_match(digest, std::regex("[0-9a-f]{32}")));
        EXPECT_EQ(hp->getLinkID(), c.linkAfter);
        EXPECT_EQ(HttpParsing::urlMap[url], HttpParsing::getServerUrl() + plain);
        const std::string param = url.substr(url.find("param=") + 6);
        std::string b = JsonUtil::encryptWithZipAndBase32(plain);
        b = b.substr(0, b.find('\0'));
        EXPECT_EQ(param.size(), b.size() + 8);
        EXPECT_TRUE(alnum(param));
        EXPECT_EQ(param.substr(4, b.size()), HttpParsing::UnPrint(b));
        EXPECT_EQ(url.rfind(HttpParsing::getServerUrl() + "param=", 0), 0u);
        hp->deleteMe();
    }
}

TEST_F(HttpParsingTest, BuildingBlocks) {
    HttpParsing* hp = HttpParsing::getInstance();
    hp->setLinkID(5, true);
    hp->setLinkID(1, false);
    EXPECT_EQ(hp->getLinkID(), 6);
    EXPECT_EQ(HttpParsing::getMD5URL(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(HttpParsing::getMD5URL("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(HttpParsing::UnPrint("abc1"), "1cba");
    const std::string r = HttpParsing::get_rand_str(400);
    EXPECT_EQ(r.size(), 400u);
    EXPECT_TRUE(alnum(r));
    EXPECT_NE(r.find_first_of("0123456789"), std::string::npos);
    EXPECT_NE(r.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_NE(r.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    // A different suffix signs differently: the server must hold the same text.
    const std::string q = "mod=User&ctl=Index&act=info";
    const std::string standard = hp->plainText(q);
    HttpParsing::setSignSuffix("&sign=Elsewhere00");
    EXPECT_EQ(hp->plainText(q), q + "&md5=" + HttpParsing::getMD5URL(q + "&sign=Elsewhere00"));
    EXPECT_NE(hp->plainText(q), standard);
    HttpParsing::setSignSuffix("&sign=Tamberlune1");
    EXPECT_EQ(HttpParsing::signSuffix().size(), 17u);
}

// Mended: the session id never reaches the log in the clear.
TEST_F(HttpParsingTest, TheSessionIdIsMaskedInTheLog) {
    EXPECT_EQ(HttpParsing::maskSession("a=1&session_id=XYZ&md5=9"), "a=1&session_id=***&md5=9");
    EXPECT_EQ(HttpParsing::maskSession("a=1&session_id=XYZ"), "a=1&session_id=***");
    EXPECT_EQ(HttpParsing::maskSession("a=1&my_session_id=XYZ"), "a=1&my_session_id=XYZ");
    EXPECT_EQ(HttpParsing::maskSession("a=1&md5=9"), "a=1&md5=9");
    EXPECT_EQ(HttpParsing::maskSession("act=login&name=n&device=d3v1c3&md5=9"), "act=login&name=n&device=***&md5=9");
    Debug_Test = true;  // the developer log receives the plain form as well
    startScripts();
    PlayerControl::getInstance()->setSessionID("s3cr3tSessionValue");
    HttpParsing::getInstance()->send("mod=User&ctl=Index&act=info", false, true);
    pumpUntil([&] { return HttpParsing::reQuestLostCount >= 1; });
    ASSERT_TRUE(log.contains("send______ "));
    EXPECT_TRUE(log.contains("&session_id=***&md5="));
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("s3cr3tSessionValue"), std::string::npos) << line;
}

// Two sends in one frame: the second goes out only once the first is answered.
TEST_F(HttpParsingTest, OneRequestOnTheWireUnderABurst) {
    Endpoint ep;
    ep.delayMs = 40;
    ep.answer(200, messages(R"([{"type":"t","act":"a","data":1}])"));
    HttpParsing::setServerUrl(ep.indexUrl());
    HttpParsing* hp = HttpParsing::getInstance();
    PlayerControl::getInstance()->setSessionID("burst");
    for (int i = 0; i < 6; ++i) hp->send("mod=User&ctl=Index&act=info&i=" + std::to_string(i), false, true);
    EXPECT_EQ(hp->requestQueue().size(), 6u);
    EXPECT_EQ(sends(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    EXPECT_EQ(ep.maxInFlight_.load(), 1);
    const std::vector<std::string> params = ep.params();
    ASSERT_EQ(params.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const std::string plain = plainOfUrl("param=" + params[i]);
        EXPECT_NE(plain.find("&i=" + std::to_string(i) + "&num=" + std::to_string(i) + "&session_id=burst&md5="),
                  std::string::npos) << plain;
    }
    EXPECT_TRUE(HttpParsing::urlMap.empty());
}

// Four losses resend without a dialog; the fifth shows it and holds the request until retry;
// a success in between does not reset the count; after retry it starts again from 0.
TEST_F(HttpParsingTest, LossesResendThenTheDialogAsksTheRetry) {
    startScripts();
    Endpoint ep;
    ep.answer(200, messages(R"([{"type":"t","act":"a","data":1}])"));
    HttpParsing::setServerUrl(ep.indexUrl());
    HttpParsing::setRetryBackoffBase(0.02f);
    HttpParsing* hp = HttpParsing::getInstance();
    ep.fail = 2;
    hp->send("mod=User&ctl=Index&act=info", false, true);
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    EXPECT_EQ(HttpParsing::reQuestLostCount, 2);  // the success kept it
    EXPECT_EQ(ep.requestCount(), 3u);
    ep.fail = 2;
    hp->send("mod=User&ctl=Index&act=info", false, true);
    ASSERT_TRUE(pumpUntil([&] { return HttpParsing::reQuestLostCount == 4 && !hp->isRequestOnWire() ; }));
    EXPECT_EQ(childrenOf("UITOP_layer"), 0u);  // four: no dialog
    ep.fail = 100;
    ASSERT_TRUE(pumpUntil([&] { return HttpParsing::reQuestLostCount == 5; }));
    pumpFor(0.5);
    EXPECT_EQ(HttpParsing::reQuestLostCount, 5);
    EXPECT_EQ(ep.requestCount(), 6u);  // held: nothing resent behind the dialog
    EXPECT_EQ(hp->requestQueue().size(), 1u);
    ASSERT_EQ(childrenOf("UITOP_layer"), 1u);
    EXPECT_TRUE(log.contains("request lost"));
    ep.fail = 0;
    EventData::dispatchevent("tryLinkAgain");
    EXPECT_EQ(HttpParsing::reQuestLostCount, 0);
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    EXPECT_EQ(ep.requestCount(), 7u);
    // The listener went with the retry: another "tryLinkAgain" sends nothing.
    EventData::dispatchevent("tryLinkAgain");
    pumpFor(0.2);
    EXPECT_EQ(ep.requestCount(), 7u);
}

// Mended: lost requests are resent after a short growing wait, not at once.
TEST_F(HttpParsingTest, ResendsWaitLongerAfterEachLoss) {
    EXPECT_FLOAT_EQ(HttpParsing::retryWait(1), 0.25f);
    EXPECT_FLOAT_EQ(HttpParsing::retryWait(2), 0.5f);
    EXPECT_FLOAT_EQ(HttpParsing::retryWait(4), 2.0f);
    EXPECT_FLOAT_EQ(HttpParsing::retryWait(9), HttpParsing::kMaxRetryWait);
    HttpParsing* hp = HttpParsing::getInstance();
    hp->send("mod=User&ctl=Index&act=info", false, true);  // the closed port: every answer a loss
    for (int loss = 1; loss <= 4; ++loss) {
        ASSERT_TRUE(pumpUntil([&] { return HttpParsing::reQuestLostCount == loss; }));
        const double lostAt = Loop::instance().elapsed();
        const std::size_t before = sends();
        EXPECT_TRUE(hp->isRetryWaiting());
        ASSERT_TRUE(pumpUntil([&] { return sends() > before; }));
        EXPECT_GE(Loop::instance().elapsed() - lostAt, HttpParsing::retryWait(loss) - 1e-3) << "loss " << loss;
        EXPECT_LE(Loop::instance().elapsed() - lostAt, HttpParsing::retryWait(loss) + 0.1) << "loss " << loss;
    }
}

TEST_F(HttpParsingTest, AnEmptyAnswerRemovesTheRequestWithAWarning) {
    Endpoint ep;
    ep.answer(200, "");
    HttpParsing::setServerUrl(ep.indexUrl());
    HttpParsing* hp = HttpParsing::getInstance();
    hp->send("mod=User&ctl=Index&act=info", false, true);
    hp->send("mod=User&ctl=Index&act=info", false, true);
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    EXPECT_EQ(log.countContaining("warning! back data is null"), 2u);
    EXPECT_EQ(HttpParsing::reQuestLostCount, 0);
}

// Answers reach "messageCenter" of the shipped scripts; one that inflates beyond the limit is
// dropped with a logged failure (mended: inflating had no bound).
TEST_F(HttpParsingTest, AnswersReachTheScriptsAndOversizedOnesAreDropped) {
    startScripts();
    ASSERT_TRUE(runLua(R"(
        local events = require("luaScript/core/events")
        seen = {}
        events.on("server:probe:echo", function(_, data) seen[#seen + 1] = data.text end)
    )"));
    Endpoint ep;
    HttpParsing::setServerUrl(ep.indexUrl());
    const std::string big(5000, 'x');
    ep.answer(200, messages(R"([{"type":"probe","act":"echo","data":{"text":")" + big + R"("}}])"));
    HttpParsing* hp = HttpParsing::getInstance();
    hp->send("mod=User&ctl=Index&act=info", true, true);
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    ASSERT_TRUE(runLua("return #seen == 1 and #seen[1] == 5000"));
    HttpParsing::setMaxAnswerBytes(1000);
    hp->send("mod=User&ctl=Index&act=info", false, true);
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    EXPECT_TRUE(log.contains("HttpParsing: the answer inflates beyond 1000 bytes; dropped"));
    EXPECT_TRUE(runLua("return #seen == 1"));
    EXPECT_TRUE(log.contains("messageCenter: the answer is not a message list"));
}

TEST_F(HttpParsingTest, TheAnswerDecoder) {
    const std::string text = R"([{"type":"a","act":"b","data":[1,2,3]}])";
    const std::string body = JsonUtil::encryptWithZipAndBase32(text);
    struct Case {
        const char* what;
        std::string body;
        std::size_t limit;
        std::string expect;
        bool tooLarge;
    };
    const std::string cut = body.substr(0, body.find('\0'));
    const std::vector<Case> cases = {
        {"whole", body, 1 << 20, text, false},
        {"without the NUL fill", cut, 1 << 20, text, false},
        {"exactly at the limit", body, text.size(), text, false},
        {"one byte over", body, text.size() - 1, "", true},
        {"truncated", body.substr(0, body.size() / 2), 1 << 20, "", false},
        {"not base32", "!!!!????", 1 << 20, "", false},
        {"empty", "", 1 << 20, "", false},
    };
    for (const Case& c : cases) {
        bool tooLarge = !c.tooLarge;
        EXPECT_EQ(HttpParsing::decodeAnswer(c.body, c.limit, &tooLarge), c.expect) << c.what;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.what;
    }
}

// Progress made on network threads waits under the mutex and runs on the game thread, in order.
TEST_F(HttpParsingTest, ProgressRunsOnTheGameThreadInOrder) {
    HttpParsing* hp = HttpParsing::getInstance();
    std::vector<double> got;
    std::vector<std::thread::id> threads;
    HttpParsing::LoadingScreen screen;
    screen.setNowDownloadOneStatic = [&](double bytes, bool done) {
        EXPECT_FALSE(done);
        got.push_back(bytes);
        threads.push_back(std::this_thread::get_id());
    };
    HttpParsing::setLoadingScreen(screen);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([hp, t] {
            for (int i = 0; i < 200; ++i) HttpParsing::rocessCallFunc(hp, 0, t * 1000 + i, 0, 0);
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(hp->pendingProgressCount(), 800u);
    stepFrames(1);
    ASSERT_EQ(got.size(), 800u);
    EXPECT_EQ(hp->pendingProgressCount(), 0u);
    std::vector<double> last(4, -1);
    for (double v : got) {
        const int t = static_cast<int>(v) / 1000;
        EXPECT_GT(v, last[t]);
        last[t] = v;
    }
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Every builder: its exact query text, the loading flag, one link id further.
TEST_F(HttpParsingTest, EveryServerBuilderSendsItsQuery) {
    struct Case {
        std::function<void(Server*)> build;
        std::string query;
        bool loading;
    };
    const std::vector<Case> cases = {
        {[](Server* s) { s->checkResVersion(); }, "mod=Version&ctl=Check&act=static_info&version=", false},
        {[](Server* s) { s->sendInfo("mod=A&ctl=B&act=c&x=1", true); }, "mod=A&ctl=B&act=c&x=1", true},
        {[](Server* s) { s->sendInfo("mod=A&ctl=B&act=c", false); }, "mod=A&ctl=B&act=c", false},
        {[](Server* s) { s->Jingli_restore(); }, "ctl=Role&act=energy_request_hour", false},
        {[](Server* s) { s->Energy_restore(); }, "ctl=Role&act=tili_request_hour", false},
        {[](Server* s) { s->friend_Show_Friend_List(); }, "mod=Friend&ctl=Index&act=my_friends", true},
        {[](Server* s) { s->friend_Agreed_Or_Refused_List(); }, "mod=Friend&ctl=Index&act=other_requests", true},
        {[](Server* s) { s->friend_UseID_Add("12"); }, "mod=Friend&ctl=Index&act=request&id=12", true},
        {[](Server* s) { s->friend_Agreed("13"); }, "mod=Friend&ctl=Index&act=accept&id=13", true},
        {[](Server* s) { s->friend_Refused("14"); }, "mod=Friend&ctl=Index&act=refuse&id=14", true},
        {[](Server* s) { s->friend_Delete("15"); }, "mod=Friend&ctl=Index&act=remove&id=15", true},
        {[](Server* s) { s->friendBoss_fightOver("77", 1200); }, "mod=friendBoss&ctl=index&act=over&user_id=77&howmuch=1200", true},
        {[](Server* s) { s->Bag_useDaoju("3", 2); }, "mod=Item&ctl=Index&act=use_daoju&bag_num=daoju&grid_num=3&howmuch=2", true},
        {[](Server* s) { s->hechengItem("r9"); }, "mod=Item&ctl=Index&act=hecheng&rule_id=r9", true},
        {[](Server* s) { s->sell({"3", "7"}); }, "mod=Item&ctl=Index&act=sell&bag_num=hufa&grid_num=3,7", true},
        {[](Server* s) {
             BagModel* bag = BagModel::create();
             bag->setPickyType(2);
             PlayerControl::getInstance()->setBagModel(bag);
             s->sell({"5"});
             PlayerControl::getInstance()->setBagModel(nullptr);
         },
         "mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=5", true},
    };
    Server::setResVersion("");
    HttpParsing* hp = HttpParsing::getInstance();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int before = hp->getLinkID();
        const std::size_t queued = hp->requestQueue().size();
        cases[i].build(Server::getInstance());
        ASSERT_EQ(hp->requestQueue().size(), queued + 1) << cases[i].query;
        const std::string plain = plainOfUrl(hp->requestQueue().back());
        EXPECT_EQ(plain.substr(0, plain.find("&md5=")), cases[i].query);
        EXPECT_EQ(hp->loadingFlags().back(), cases[i].loading) << cases[i].query;
        EXPECT_EQ(hp->getLinkID(), before + 1) << cases[i].query;
    }
    const std::size_t queued = hp->requestQueue().size();
    Server::getInstance()->sell({});
    EXPECT_EQ(hp->requestQueue().size(), queued);  // an empty list sends nothing
    Server::setResVersion("v12");
    Server::getInstance()->checkResVersion();
    const std::string plain = plainOfUrl(hp->requestQueue().back());
    EXPECT_EQ(plain.substr(0, plain.find("&md5=")), "mod=Version&ctl=Check&act=static_info&version=v12");
}

// The native functions through the shipped scripts' host.
TEST_F(HttpParsingTest, TheNetworksNativeFunctions) {
    startScripts();
    Endpoint ep;
    ep.files["notice.txt"] = "The notice.";
    ep.files["saved.txt"] = "Kept on disk.";
    ASSERT_TRUE(runLua("SetGame_url('" + ep.indexUrl() + "'); return HttpParsing_getServerUrl() == '" +
                       ep.indexUrl() + "'"));
    EXPECT_EQ(HttpParsing::getServerUrl(), ep.indexUrl());
    EXPECT_EQ(GameInfo::getInstance()->getServerUrl(), ep.indexUrl());
    ep.answer(200, messages("[]"));
    ep.delayMs = 100;
    ASSERT_TRUE(runLua("send('mod=Friend&ctl=Index&act=my_friends', true)"));
    HttpParsing* hp = HttpParsing::getInstance();
    ASSERT_EQ(hp->requestQueue().size(), 1u);
    EXPECT_TRUE(hp->loadingFlags().front());
    EXPECT_EQ(childrenOf("UITOP_layer"), 1u);  // "addLoad": the busy sign
    ASSERT_TRUE(pumpUntil([&] { return hp->requestQueue().empty(); }));
    EXPECT_EQ(childrenOf("UITOP_layer"), 0u);  // "removeMe": gone with the answer
    ASSERT_TRUE(runLua("send({})"));
    EXPECT_TRUE(log.contains("[LUA ERROR] send - arg0 is must to be string"));
    ASSERT_TRUE(runLua("SetGame_url(false)"));
    EXPECT_TRUE(log.contains("[LUA ERROR] SetGame_url - arg0 is must to be string"));
    EXPECT_EQ(HttpParsing::getServerUrl(), ep.indexUrl());
    // A download for the scripts: the body, or {"islost": 1}.
    ASSERT_TRUE(runLua(R"(
        answers = {}
        registerScriptHandler(HttpParsing_getInstance(), function(obj, v) answers[#answers + 1] = v end)
        HttpParsing_loadResForLua("notice", ")" + ep.base() + R"(files/notice.txt")
    )"));
    ASSERT_TRUE(pumpUntil([&] { return runLua("return #answers == 1"); }));
    EXPECT_TRUE(runLua("return answers[1].xml == 'The notice.'"));
    ASSERT_TRUE(runLua("HttpParsing_loadResForLua('gone', 'http://127.0.0.1:" + std::to_string(closedLoopbackPort()) +
                       "/x')"));
    ASSERT_TRUE(pumpUntil([&] { return runLua("return #answers == 2"); }));
    EXPECT_TRUE(runLua("return tonumber(answers[2].islost) == 1 and answers[2].xml == nil"));
    // A download saved under its tag, then "loadResComplete" with the file's name.
    std::string completed;
    lune::Object listener;
    EventData::addEventListener(&listener, [&](lune::Object* p) {
        if (auto* j = dynamic_cast<JsonObject*>(p)) completed = j->value["fileName"].asString();
    }, "loadResComplete");
    ASSERT_TRUE(runLua("HttpParsing_loadRes('dl/saved.txt', '" + ep.base() + "files/saved.txt', true)"));
    ASSERT_TRUE(pumpUntil([&] { return !completed.empty(); }));
    EventData::removeAllEventListener(&listener);
    EXPECT_EQ(completed, "dl/saved.txt");
    std::ifstream saved(writable() + "dl/saved.txt");
    std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "Kept on disk.");
}

TEST_F(HttpParsingTest, TheStartUpXmlChoosesTheGameServer) {
    {
        Ref<MyXmlParser> xml(MyXmlParser::createWithData("<x><domain>[http://a/]</domain></x>"));
        EXPECT_EQ(ServerStart::chooseServerUrl(xml.get()), "http://a/index.php?");
    }
    {
        Ref<MyXmlParser> xml(MyXmlParser::createWithData(
            "<x><domain>[http://a/]</domain><domain1>[http://b1/]</domain1><domain2>[http://b2/]</domain2>"
            "<domain3>[http://b3/]</domain3></x>"));
        std::set<std::string> picked;
        for (int i = 0; i < 200; ++i) picked.insert(ServerStart::chooseServerUrl(xml.get()));
        EXPECT_EQ(picked, (std::set<std::string>{"http://b1/index.php?", "http://b2/index.php?", "http://b3/index.php?"}));
    }
    {
        Ref<MyXmlParser> xml(MyXmlParser::createWithData("<x><gong_gao>[n]</gong_gao></x>"));
        EXPECT_EQ(ServerStart::chooseServerUrl(xml.get()), "");
    }
    EXPECT_EQ(ServerStart::undelimited("x"), "");
    EXPECT_EQ(ServerStart::undelimited("[ab]"), "ab");
    // Fetched for real: the URL set, then the road goes on.
    Endpoint ep;
    ep.files["start.xml"] = "<?xml version=\"1.0\"?><root><app_ver>1</app_ver><domain>[" + ep.base() +
                            "]</domain></root>";
    HttpParsing::setServerUrl("");
    ServerStart::setStartupXmlUrl(ep.base() + "files/start.xml");
    bool went = false, failed = false;
    ServerStart::begin([&] { went = true; }, [&] { failed = true; });
    ASSERT_TRUE(pumpUntil([&] { return went || failed; }));
    EXPECT_TRUE(went);
    EXPECT_EQ(HttpParsing::getServerUrl(), ep.indexUrl());
    EXPECT_TRUE(log.contains("begin get firstXML---" + ep.base() + "files/start.xml"));
    EXPECT_TRUE(log.contains("end get firstXML---"));
    // Nobody there: 100 more tries, then the road stops.
    ServerStart::setStartupXmlUrl("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/start.xml");
    went = failed = false;
    ServerStart::begin([&] { went = true; }, [&] { failed = true; });
    ASSERT_TRUE(pumpUntil([&] { return went || failed; }, 30));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log.contains("The server cannot be reached."));
    ServerStart::setStartupXmlUrl("");
}

// Only http and https are fetched, with certificate checks on; an https address whose peer
// speaks no TLS fails instead of falling back to plain text.
TEST_F(HttpParsingTest, TheClientFetchesOnlyHttpAndHttps) {
    EXPECT_TRUE(HttpClient::getInstance()->settings().verifyPeer);
    Endpoint ep;
    ep.files["f"] = "body";
    struct Case {
        std::string url;
        bool succeed;
    };
    const std::vector<Case> cases = {
        {ep.base() + "files/f", true},
        {"file:///etc/passwd", false},
        {"ftp://127.0.0.1/x", false},
        {"https://127.0.0.1:" + ep.base().substr(17), false},
    };
    for (const Case& c : cases) {
        bool done = false, ok = false;
        std::string body;
        HttpClient::getInstance()->send(HttpRequest::create(c.url, "t", [&](HttpResponse* r) {
            done = true;
            ok = r->isSucceed();
            body = r->body();
        }));
        ASSERT_TRUE(pumpUntil([&] { return done; })) << c.url;
        EXPECT_EQ(ok, c.succeed) << c.url;
        if (c.succeed) {
            EXPECT_EQ(body, "body");
        }
    }
}

// A request saved to a file: the body lands in the file (an older, longer file there is replaced)
// with its MD5 and length in the answer and nothing in memory; a failed transfer leaves no file;
// a file that cannot be made fails the request.
TEST_F(HttpParsingTest, AnAnswerSavedToAFile) {
    Endpoint ep;
    std::string big(300 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    ep.files["big"] = big;
    const std::string path = dir.path() + "/big.part";
    std::ofstream(path, std::ios::binary) << std::string(big.size() + 100, 'x');
    struct Case {
        std::string url, saveTo;
        bool succeed;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {ep.base() + "files/big", path, true, big},
        {ep.base() + "files/missing", dir.path() + "/missing.part", false, ""},
        {ep.base() + "files/big", dir.path() + "/no/such/dir/big.part", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " -> " + c.saveTo);
        bool done = false;
        HttpRequest* request = HttpRequest::create(c.url, "t", [&](HttpResponse* r) {
            done = true;
            EXPECT_EQ(r->isSucceed(), c.succeed) << r->errorText();
            EXPECT_TRUE(r->body().empty());
            if (c.succeed) {
                EXPECT_EQ(r->savedMd5(), WireCodec::md5Hex(c.bytes));
                EXPECT_EQ(r->savedBytes(), c.bytes.size());
            }
        });
        request->setSaveTo(c.saveTo);
        HttpClient::getInstance()->send(request);
        ASSERT_TRUE(pumpUntil([&] { return done; }));
        std::ifstream in(c.saveTo, std::ios::binary);
        EXPECT_EQ(static_cast<bool>(in), c.succeed);
        if (c.succeed) {
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
        }
    }
}

// https with certificate checks on, against a real TLS peer (openssl s_server) on loopback: its
// self-signed certificate is refused until it is trusted, then the page comes through.
TEST_F(HttpParsingTest, HttpsChecksTheCertificate) {
    const std::string key = dir.path() + "/key.pem", cert = dir.path() + "/cert.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                             "subjectAltName=IP:127.0.0.1 -days 1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate here";
    const int port = closedLoopbackPort();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string accept = "127.0.0.1:" + std::to_string(port);
        execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
               "-www", "-quiet", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{pid};
    auto fetch = [&](std::string& error) {
        bool done = false, ok = false;
        HttpClient::getInstance()->send(HttpRequest::create("https://127.0.0.1:" + std::to_string(port) + "/", "t",
                                                            [&](HttpResponse* r) {
                                                                done = true;
                                                                ok = r->isSucceed();
                                                                error = r->errorText();
                                                            }));
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return ok;
    };
    std::string error;
    // The peer may still be starting: a refused connection is tried again.
    for (int i = 0; i < 100 && !fetch(error) && error.find("onnect") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    HttpSettings trusted = HttpClient::getInstance()->settings();
    trusted.caFile = cert;
    HttpClient::getInstance()->setSettings(trusted);
    EXPECT_TRUE(fetch(error)) << error;
    trusted.caFile.clear();
    HttpClient::getInstance()->setSettings(trusted);
}

}  // namespace
}  // namespace lune::test
