// Every query of the game through real HTTP on loopback, on both store backends: the answers' shapes
// as the scripts read them, records that last, resends that are not applied twice, players kept
// apart, and refused requests that are logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "Classes/models/WireCodec.h"
#include "tests/server/ServerFixture.h"

namespace lune_server {
namespace {

namespace fs = std::filesystem;

class ApiTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        CapturedLog::start();
        CapturedLog::clear();
        dir_ = makeTempDir();
        fs::create_directories(dir_ + "/root/config");
        std::ofstream(dir_ + "/root/config/resouse.mData") << "packed table";
        std::ofstream(dir_ + "/root/readme") << "no extension";
        std::string skip;
        store_ = freshStore(GetParam(), dir_, skip);
        if (!store_) {
            if (!skip.empty()) GTEST_SKIP() << skip;
            FAIL() << "no store";
        }
        clock_ = 1700000000;
        server_ = std::make_unique<RunningServer>(*store_, dir_ + "/root", &clock_);
    }
    void TearDown() override {
        server_.reset();
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    std::unique_ptr<WireClient> player(const std::string& name, const std::string& device = "dev") {
        auto c = server_->client();
        EXPECT_TRUE(c->login(name, device)) << name;
        return c;
    }

    static void expectRecord(const Json::Value& p) {
        for (const char* key : {"user_id", "name", "money", "exp", "level", "energy", "tili", "levels"}) {
            EXPECT_TRUE(p.isMember(key)) << key;
        }
        EXPECT_TRUE(p["levels"].isObject());
    }

    std::string dir_;
    std::unique_ptr<Store> store_;
    std::atomic<int64_t> clock_{0};
    std::unique_ptr<RunningServer> server_;
};

TEST_P(ApiTest, LoginGivesASessionAndTheRecordWhichInfoReadsBack) {
    auto c = server_->client();
    WireClient::Reply r = c->send("mod=User&ctl=Index&act=login&name=ayla&device=d1");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.type(), "user");
    EXPECT_EQ(r.act(), "login");
    const std::string session = r.data()["session_id"].asString();
    EXPECT_EQ(session.size(), 32u);
    expectRecord(r.data()["player"]);
    EXPECT_EQ(r.data()["player"]["name"].asString(), "ayla");
    EXPECT_EQ(r.data()["user_id"].asString(), r.data()["player"]["user_id"].asString());
    // The session id is never written to the log.
    for (const std::string& line : CapturedLog::lines()) EXPECT_EQ(line.find(session), std::string::npos) << line;

    c->session = session;
    r = c->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.type(), "user");
    EXPECT_EQ(r.act(), "info");
    expectRecord(r.data());
    EXPECT_EQ(r.data()["energy"].asInt(), 120);

    // A second login of the same name on the same device is the same player with a new session;
    // from another device it is refused.
    auto again = player("ayla", "d1");
    EXPECT_EQ(again->userId, r.data()["user_id"].asString());
    EXPECT_NE(again->session, session);
    auto thief = server_->client();
    r = thief->send("mod=User&ctl=Index&act=login&name=ayla&device=other");
    EXPECT_EQ(r.type(), "error");
    EXPECT_EQ(r.act(), "login");
}

TEST_P(ApiTest, APlayerKeepsItsFourNewestSessions) {
    std::vector<std::unique_ptr<WireClient>> logins;
    for (int i = 0; i < 6; ++i) {
        logins.push_back(player("lark"));
        clock_ += 60;
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const WireClient::Reply r = logins[i]->send("mod=User&ctl=Index&act=info");
        EXPECT_EQ(r.type(), i < 2 ? "error" : "user");
        if (i < 2) {
            EXPECT_EQ(r.act(), "session");
        }
    }
    // An ended session cannot change anything either.
    EXPECT_EQ(logins[0]->send("mod=Fight&ctl=Index&act=enter&level_id=101010101").act(), "session");
}

TEST_P(ApiTest, LevelEnteredAndReportedChangesTheRecordTwiceInARow) {
    auto c = player("bram");
    for (int battle = 1; battle <= 2; ++battle) {
        SCOPED_TRACE(battle);
        WireClient::Reply r = c->send("mod=Fight&ctl=Index&act=enter&level_id=101010101");
        ASSERT_EQ(r.type(), "fight");
        EXPECT_EQ(r.act(), "enter");
        const Json::Value& d = r.data();
        EXPECT_EQ(d["id"].asString(), "101010101");
        // The level's one wave of three monsters, as the battle reads them.
        ASSERT_EQ(d["info"].size(), 3u);
        ASSERT_EQ(d["ifwin"].size(), 3u);
        EXPECT_EQ(d["info"][0]["creatID"].asString(), "guaiwu_30001");
        EXPECT_EQ(d["info"][0]["round"].asInt(), 1);
        EXPECT_EQ(d["info"][0]["num"].asInt(), 1);
        EXPECT_EQ(d["ifwin"][0][0]["id"].asString(), "value_money");
        EXPECT_EQ(d["ifwin"][0][0]["howmuch"].asInt(), 20);

        r = c->send("mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=" + std::to_string(battle + 1) +
                    "&score=2000");
        ASSERT_EQ(r.type(), "fight");
        EXPECT_EQ(r.act(), "over");
        EXPECT_EQ(r.data()["ifwin"].asInt(), 1);
        EXPECT_EQ(r.data()["star"].asInt(), battle + 1);
        EXPECT_EQ(r.data()["money"].asInt(), 80 + 3 * 20);
        EXPECT_EQ(r.data()["exp"].asInt(), 40);
        expectRecord(r.data()["player"]);
        EXPECT_EQ(r.data()["player"]["money"].asInt(), battle * 140);
        EXPECT_EQ(r.data()["player"]["exp"].asInt(), battle * 40);
        EXPECT_EQ(r.data()["player"]["levels"]["101010101"].asInt(), battle + 1);
        EXPECT_EQ(r.data()["player"]["energy"].asInt(), 120 - battle * 6);
    }
    // A report without an entry pays nothing.
    WireClient::Reply r = c->send("mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=3&score=9999");
    EXPECT_EQ(r.type(), "error");
    EXPECT_EQ(r.act(), "over");
    r = c->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.data()["money"].asInt(), 280);
    EXPECT_EQ(r.data()["levels"]["101010101"].asInt(), 3);

    // A lost battle pays nothing and keeps the stars; an unknown level is refused.
    c->send("mod=Fight&ctl=Index&act=enter&level_id=101010102");
    r = c->send("mod=Fight&ctl=Index&act=over&level_id=101010102&ifwin=0&star=0&score=10");
    EXPECT_EQ(r.data()["money"].asInt(), 0);
    EXPECT_FALSE(r.data()["player"]["levels"].isMember("101010102"));
    r = c->send("mod=Fight&ctl=Index&act=enter&level_id=999");
    EXPECT_EQ(r.type(), "error");
    EXPECT_EQ(r.act(), "enter");
}

TEST_P(ApiTest, ResentRequestsAreAnsweredAgainWithoutBeingAppliedTwice) {
    auto c = player("cato");
    c->send("mod=Fight&ctl=Index&act=enter&level_id=101010101");
    // The game resends the very same URL after a lost answer.
    const std::string over =
        c->paramFor("mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=2&score=0", c->num, c->session);
    ++c->num;
    const WireClient::Reply first = c->sendParam(over);
    const WireClient::Reply second = c->sendParam(over);
    const WireClient::Reply third = c->sendParam(over);
    ASSERT_EQ(first.type(), "fight");
    EXPECT_EQ(second.plain, first.plain);
    EXPECT_EQ(third.plain, first.plain);
    EXPECT_TRUE(CapturedLog::contains("answered again, not applied twice"));
    WireClient::Reply r = c->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.data()["money"].asInt(), 140);

    // The same num with a different request is refused, and so is an older num.
    const long long used = c->num - 2;
    r = c->sendParam(c->paramFor("mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=0", used, c->session));
    EXPECT_EQ(r.type(), "error");
    r = c->sendParam(c->paramFor("mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=0", 0, c->session));
    EXPECT_EQ(r.type(), "error");
    r = c->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.data()["money"].asInt(), 140);
    // A changing request without its num is refused.
    auto bare = server_->client();
    bare->session = c->session;
    r = bare->sendParam(WireCodec::scramble(
        WireCodec::signedText("mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=0&session_id=" + c->session, 0, "",
                              WireCodec::kDefaultSignSuffix),
        "abcd", "efgh"));
    EXPECT_EQ(r.type(), "error");
}

TEST_P(ApiTest, CopiesOfOneRequestArrivingTogetherAreAppliedOnce) {
    // A resend can reach the server while the first copy is still being answered (the game timed
    // out): the copies run one after the other and all get the same answer.
    auto c = player("cyra");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(c->send("mod=Fight&ctl=Index&act=enter&level_id=101010101").type(), "fight");
        const std::string over =
            c->paramFor("mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=1&score=0", c->num++, c->session);
        std::vector<std::string> answers(4);
        std::vector<std::thread> copies;
        for (int i = 0; i < 4; ++i) {
            copies.emplace_back([&, i] {
                auto copy = server_->client();
                answers[i] = copy->sendParam(over).plain;
            });
        }
        for (auto& t : copies) t.join();
        EXPECT_NE(answers[0].find("\"over\""), std::string::npos) << answers[0];
        for (int i = 1; i < 4; ++i) EXPECT_EQ(answers[i], answers[0]);
        const WireClient::Reply r = c->send("mod=User&ctl=Index&act=info");
        EXPECT_EQ(r.data()["money"].asInt(), (round + 1) * 140);
    }
}

TEST_P(ApiTest, TwoPlayersAreKeptApart) {
    auto a = player("dana");
    auto b = player("eli");
    a->send("mod=Fight&ctl=Index&act=enter&level_id=101010101");
    // b reports a's battle: b has no battle open, and a's record is untouched.
    WireClient::Reply r = b->send("mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=3&score=0");
    EXPECT_EQ(r.type(), "error");
    // A user_id parameter names nobody: the session decides whose record is read.
    r = b->send("mod=User&ctl=Index&act=info&user_id=" + a->userId);
    EXPECT_EQ(r.data()["user_id"].asString(), b->userId);
    r = a->send("mod=Fight&ctl=Index&act=over&level_id=101010101&ifwin=1&star=3&score=0");
    EXPECT_EQ(r.data()["player"]["money"].asInt(), 140);
    r = b->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.data()["money"].asInt(), 0);
    EXPECT_EQ(r.data()["levels"].size(), 0u);
    EXPECT_EQ(r.data()["energy"].asInt(), 120);
    // Selling from b's bag leaves a's bag whole.
    r = b->send("mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=0");
    EXPECT_EQ(r.type(), "bag");
    r = a->send("mod=Item&ctl=Index&act=bag");
    EXPECT_EQ(r.data()["item"].size(), 2u);
}

TEST_P(ApiTest, TamperedRequestsAreRefusedAndLogged) {
    auto c = player("fenn");
    // Wrong md5: HTTP 403 and a log line.
    std::string plain = WireCodec::signedText("mod=User&ctl=Index&act=info", c->num, c->session, "&sign=NotTheSuffix");
    WireClient::Reply r = c->sendParam(WireCodec::scramble(plain, "abcd", "efgh"));
    EXPECT_EQ(r.status, 403);
    EXPECT_TRUE(CapturedLog::contains("refused request from 127.0.0.1")) << ::testing::PrintToString(CapturedLog::lines());
    EXPECT_TRUE(CapturedLog::contains("wrong md5"));
    // Unknown session: the scripts are told to log in again, and the log says so without the id.
    CapturedLog::clear();
    auto forged = server_->client();
    forged->session = "0123456789abcdef0123456789abcdef";
    r = forged->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.type(), "error");
    EXPECT_EQ(r.act(), "session");
    r = forged->send("mod=Fight&ctl=Index&act=enter&level_id=101010101");
    EXPECT_EQ(r.act(), "session");
    EXPECT_TRUE(CapturedLog::contains("unknown session"));
    for (const std::string& line : CapturedLog::lines()) EXPECT_EQ(line.find(forged->session), std::string::npos);
    // Not the wire form at all.
    r = c->get("/index.php?param=nonsense-param");
    EXPECT_EQ(r.status, 400);
}

TEST_P(ApiTest, BagItemsAndSelling) {
    auto c = player("gale");
    WireClient::Reply r = c->send("mod=Item&ctl=Index&act=bag");
    ASSERT_EQ(r.type(), "bag");
    EXPECT_EQ(r.act(), "list");
    for (const char* bag : {"daoju", "item", "hufa"}) ASSERT_TRUE(r.data()[bag].isArray()) << bag;
    ASSERT_EQ(r.data()["daoju"].size(), 3u);
    for (const Json::Value& s : r.data()["daoju"]) {
        for (const char* key : {"grid_num", "id", "howmuch"}) EXPECT_TRUE(s.isMember(key)) << key;
    }
    EXPECT_EQ(r.data()["daoju"][0]["id"].asString(), "item_50001");
    EXPECT_EQ(r.data()["daoju"][0]["howmuch"].asInt(), 5);

    r = c->send("mod=Item&ctl=Index&act=use_daoju&bag_num=daoju&grid_num=0&howmuch=2");
    EXPECT_EQ(r.type(), "bag");
    EXPECT_EQ(r.act(), "use_daoju");
    EXPECT_EQ(r.data()["daoju"][0]["howmuch"].asInt(), 3);
    r = c->send("mod=Item&ctl=Index&act=use_daoju&bag_num=daoju&grid_num=0&howmuch=4");
    EXPECT_EQ(r.type(), "error");

    // recipe_1: two item_50002 and one item_50011 make an item_50004.
    r = c->send("mod=Item&ctl=Index&act=hecheng&rule_id=recipe_1");
    ASSERT_EQ(r.type(), "bag");
    EXPECT_EQ(r.act(), "hecheng");
    bool made = false;
    for (const Json::Value& s : r.data()["item"]) made = made || s["id"].asString() == "item_50004";
    EXPECT_TRUE(made);
    EXPECT_EQ(r.data()["item"][0]["howmuch"].asInt(), 3);   // item_50002: 5 - 2
    EXPECT_EQ(r.data()["daoju"][1]["howmuch"].asInt(), 2);  // item_50011: 3 - 1
    r = c->send("mod=Item&ctl=Index&act=hecheng&rule_id=recipe_3");  // needs item_50005 and two item_50011
    EXPECT_EQ(r.type(), "bag");
    r = c->send("mod=Item&ctl=Index&act=hecheng&rule_id=recipe_3");  // nothing left for it
    EXPECT_EQ(r.type(), "error");

    // Selling grids 0 (three item_50002 at 40) of the item bag.
    r = c->send("mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=0");
    ASSERT_EQ(r.type(), "bag");
    EXPECT_EQ(r.act(), "sell");
    EXPECT_EQ(r.data()["money"].asInt(), 120);
    EXPECT_EQ(r.data()["earned"].asInt(), 120);
    EXPECT_TRUE(r.data()["bag"]["item"].isArray());
    r = c->send("mod=Item&ctl=Index&act=sell&bag_num=item&grid_num=0");  // already sold
    EXPECT_EQ(r.type(), "error");
    r = c->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.data()["money"].asInt(), 120);
}

TEST_P(ApiTest, FriendsAskAcceptRemoveAndTheFriendsBoss) {
    auto a = player("hale");
    auto b = player("iris");
    auto c = player("juno");
    WireClient::Reply r = a->send("mod=Friend&ctl=Index&act=request&id=" + b->userId);
    EXPECT_EQ(r.type(), "friend");
    EXPECT_EQ(r.act(), "request");
    EXPECT_EQ(r.data()["id"].asString(), b->userId);
    c->send("mod=Friend&ctl=Index&act=request&id=" + b->userId);
    r = b->send("mod=Friend&ctl=Index&act=other_requests");
    EXPECT_EQ(r.act(), "other_requests");
    ASSERT_EQ(r.data().size(), 2u);
    EXPECT_EQ(r.data()[0]["name"].asString(), "hale");
    EXPECT_EQ(r.data()[0]["level"].asInt(), 1);
    r = b->send("mod=Friend&ctl=Index&act=accept&id=" + a->userId);
    EXPECT_EQ(r.act(), "accept");
    r = b->send("mod=Friend&ctl=Index&act=refuse&id=" + c->userId);
    EXPECT_EQ(r.act(), "refuse");
    r = b->send("mod=Friend&ctl=Index&act=other_requests");
    EXPECT_EQ(r.data().size(), 0u);
    r = a->send("mod=Friend&ctl=Index&act=my_friends");
    ASSERT_EQ(r.data().size(), 1u);
    EXPECT_EQ(r.data()[0]["id"].asString(), b->userId);
    r = c->send("mod=Friend&ctl=Index&act=my_friends");
    EXPECT_EQ(r.data().size(), 0u);
    // Refusals: yourself, nobody, a second accept.
    EXPECT_EQ(a->send("mod=Friend&ctl=Index&act=request&id=" + a->userId).type(), "error");
    EXPECT_EQ(a->send("mod=Friend&ctl=Index&act=request&id=987654").type(), "error");
    EXPECT_EQ(b->send("mod=Friend&ctl=Index&act=accept&id=" + a->userId).type(), "error");

    r = a->send("mod=friendBoss&ctl=index&act=over&user_id=" + b->userId + "&howmuch=300");
    EXPECT_EQ(r.type(), "friendBoss");
    EXPECT_EQ(r.act(), "over");
    EXPECT_EQ(r.data()["user_id"].asString(), b->userId);
    EXPECT_EQ(r.data()["howmuch"].asInt(), 300);
    EXPECT_EQ(a->send("mod=friendBoss&ctl=index&act=over&user_id=" + c->userId + "&howmuch=5").type(), "error");
    EXPECT_EQ(a->send("mod=friendBoss&ctl=index&act=over&user_id=" + b->userId + "&howmuch=-5").type(), "error");
    EXPECT_EQ(a->send("mod=friendBoss&ctl=index&act=over&user_id=" + b->userId + "&howmuch=999999999999999999").type(),
              "error");
    r = a->send("mod=friendBoss&ctl=index&act=over&user_id=" + b->userId + "&howmuch=50");
    EXPECT_EQ(r.data()["total"].asInt(), 350);

    r = b->send("mod=Friend&ctl=Index&act=remove&id=" + a->userId);
    EXPECT_EQ(r.act(), "remove");
    r = a->send("mod=Friend&ctl=Index&act=my_friends");
    EXPECT_EQ(r.data().size(), 0u);
}

TEST_P(ApiTest, StaminaIsSpentAndGrowsBackWithTime) {
    auto c = player("kai");
    for (int i = 0; i < 20; ++i) {
        WireClient::Reply r = c->send("mod=Fight&ctl=Index&act=enter&level_id=101010101");
        ASSERT_EQ(r.type(), "fight") << i;
    }
    WireClient::Reply r = c->send("ctl=Role&act=energy_request_hour");
    EXPECT_EQ(r.type(), "role");
    EXPECT_EQ(r.act(), "energy_request_hour");
    EXPECT_EQ(r.data()["energy"].asInt(), 0);
    r = c->send("mod=Fight&ctl=Index&act=enter&level_id=101010101");
    EXPECT_EQ(r.type(), "error");
    clock_ += 3600;  // an hour: ten points
    r = c->send("ctl=Role&act=energy_request_hour");
    EXPECT_EQ(r.data()["energy"].asInt(), 10);
    r = c->send("ctl=Role&act=tili_request_hour");
    EXPECT_EQ(r.act(), "tili_request_hour");
    EXPECT_EQ(r.data()["tili"].asInt(), 120);
    clock_ += 2000;  // 5 more points and 200 s towards the next
    EXPECT_EQ(c->send("mod=Fight&ctl=Index&act=enter&level_id=101010101").type(), "fight");
    clock_ += 160;  // the 200 s already waited count: one more point
    r = c->send("mod=User&ctl=Index&act=info");
    EXPECT_EQ(r.data()["energy"].asInt(), 15 - 6 + 1);
}

TEST_P(ApiTest, VersionListStartupXmlNoticeAndDownloads) {
    auto c = server_->client();
    WireClient::Reply r = c->send("mod=Version&ctl=Check&act=static_info&version=");
    ASSERT_EQ(r.type(), "version");
    EXPECT_EQ(r.act(), "static");
    const Json::Value list = r.data();
    const std::string base = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
    EXPECT_EQ(list["download_dir"].asString(), base + "download/");
    EXPECT_EQ(list["indx"].asInt(), 1);
    EXPECT_EQ(list["exception"].asInt(), 0);
    const std::string md5 = WireCodec::md5Hex("packed table");
    EXPECT_EQ(list["content"]["modify"]["config/resouse.mData"].asString(), md5);
    EXPECT_EQ(list["content"]["modify"]["readme"].asString(), WireCodec::md5Hex("no extension"));
    EXPECT_EQ(list["size"].asInt(), 12 + 12);
    EXPECT_FALSE(list["sizeX"].asString().empty());

    // The listed files download under their versioned names.
    r = c->get("/download/config/resouse_" + md5 + ".mData");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.plain, "packed table");
    r = c->get("/download/readme_" + WireCodec::md5Hex("no extension"));
    EXPECT_EQ(r.plain, "no extension");
    EXPECT_EQ(c->get("/download/config/resouse.mData").status, 404);
    EXPECT_EQ(c->get("/download/config/resouse_" + WireCodec::md5Hex("old") + ".mData").status, 404);

    // A changed file makes a new version whose list, against the old one, names only that change.
    const std::string oldVersion = list["version"].asString();
    std::ofstream(dir_ + "/root/config/resouse.mData") << "packed table, edited";
    fs::remove(dir_ + "/root/readme");
    r = c->send("mod=Version&ctl=Check&act=static_info&version=" + oldVersion);
    EXPECT_NE(r.data()["version"].asString(), oldVersion);
    EXPECT_EQ(r.data()["indx"].asInt(), 2);
    EXPECT_EQ(r.data()["content"]["modify"].size(), 1u);
    EXPECT_EQ(r.data()["content"]["modify"]["config/resouse.mData"].asString(), WireCodec::md5Hex("packed table, edited"));
    EXPECT_TRUE(r.data()["content"]["delete"].isMember("readme"));
    EXPECT_EQ(c->get("/download/config/resouse_" + md5 + ".mData").status, 404);

    r = c->get("/startup.xml");
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.plain.find("<domain>[" + base + "]</domain>"), std::string::npos) << r.plain;
    EXPECT_NE(r.plain.find("<gong_gao>[" + base + "notice.txt]</gong_gao>"), std::string::npos);
    EXPECT_NE(r.plain.find("<app_ver>1</app_ver>"), std::string::npos);
    EXPECT_EQ(c->get("/notice.txt").plain, "notice for tests");
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace lune_server
