// The platform bridge against a real JVM: every request reaches its Java method with its exact
// class, name, descriptor and arguments and frees what it made; Java exceptions are cleared and
// logged; answers from Java threads only store values and raise flags, and GameInfo's per-frame
// update turns them into events on the game thread; bad input and callbacks while no game runs are
// logged and ignored.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "Classes/app/Manage.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/JniPlatform.h"
#include "Classes/net/PlatformTools.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/platform/Jni.h"
#include "tests/jni/JvmHarness.h"
#include "tests/support/AppFixture.h"

namespace {

using Call = std::vector<std::string>;
using Calls = std::vector<Call>;

// Log lines from every thread (the entry points log on the Java threads).
class SharedLog {
public:
    void install() {
        previous_ = lune::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    void uninstall() { lune::setLogSink(previous_); }
    bool contains(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& l : lines_) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    lune::LogSink previous_;
};

// The events the bridge raises, with their payload's "data" and the thread they were raised on.
struct Seen {
    std::string name;
    std::string data;
    bool onGameThread;
};

class Listener : public lune::Object {};

class JniBridgeTest : public lune::test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!jvmtest::vm()) GTEST_SKIP() << jvmtest::whyNot();
        shared.install();
        jvmtest::reset();
        Platform::install(std::make_unique<JniPlatform>());
        gameThread = std::this_thread::get_id();
    }
    void TearDown() override {
        if (jvmtest::vm()) {
            jvmtest::awaitCallbacks();
            shared.uninstall();
        }
        if (listener) EventData::removeAllEventListener(listener.get());
        Platform::install(nullptr);
        GameInfo::setSdkReadyHandler(nullptr);
        AppFixture::TearDown();
        LuaManage::purgeShared();
    }

    void startGame() {
        buildRootScene();
        listener = std::make_unique<Listener>();
        for (const char* name : {"loginComplete", "sdk_getFbFriends", "sdk_getFbInvitableFriends", "gameinfo_a",
                                 "gameinfo_b", "gameinfo_fb_id", "gameinfo_refreshFriend",
                                 "gameinfo_getInviteFriendList", "gameinfo_storm"}) {
            EventData::addEventListener(listener.get(), [this, name](lune::Object* payload) {
                Seen s{name, "", std::this_thread::get_id() == gameThread};
                if (auto* j = dynamic_cast<JsonObject*>(payload)) s.data = j->value["data"].asString();
                seen.push_back(s);
            }, name);
        }
    }

    std::vector<std::string> seenNames() {
        std::vector<std::string> out;
        for (const Seen& s : seen) out.push_back(s.name);
        seen.clear();
        return out;
    }

    SharedLog shared;
    std::thread::id gameThread;
    std::unique_ptr<Listener> listener;
    std::vector<Seen> seen;
};

// ---- native → Java ---------------------------------------------------------------------------------

TEST_F(JniBridgeTest, EveryRequestReachesItsJavaMethodWithItsArgumentsAndFreesWhatItMade) {
    startGame();
    GameInfo::getInstance()->setServerID(7);
    struct Case {
        const char* what;
        std::function<void()> request;
        Call expected;
    };
    const std::vector<Case> cases = {
        {"openURL", [] { PlatformTools::openURL("https://example.org/notice?id=3"); },
         {"openURL", "https://example.org/notice?id=3"}},
        {"getDeviceID", [] { PlatformTools::getDeviceID(); }, {"getDeviceID"}},
        {"restartApp", [] { PlatformTools::restartApp(); }, {"restartApp"}},
        {"getInviteFriendList", [] { PlatformTools::getInviteFriendList(); }, {"getInviteFriendList"}},
        {"inviteFriend", [] { PlatformTools::inviteFriend("fb-17", "Komm spielen 🎲"); },
         {"inviteFriend", "fb-17", "Komm spielen 🎲"}},
        {"refreshFriend", [] { PlatformTools::refreshFriend(); }, {"refreshFriend"}},
        // Characters beyond the basic plane arrive whole; bytes that are not UTF-8 become U+FFFD.
        {"shareMe", [] { PlatformTools::shareMe("Würfel 🎲 \xff!"); }, {"shareMe", "Würfel 🎲 \xEF\xBF\xBD!"}},
        {"shareMe empty", [] { PlatformTools::shareMe(""); }, {"shareMe", ""}},
        {"eventRecord", [] { PlatformTools::eventRecord("level", "101010101", "won", "3", "京"); },
         {"eventRecord", "level", "101010101", "won", "3", "京"}},
        {"sdkLogin", [] { GameInfo::getInstance()->login(); }, {"sdkLogin", "7"}},
        {"sdkLogout", [] { GameInfo::getInstance()->logout(); }, {"sdkLogout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jvmtest::auditBegin();
        c.request();
        const jvmtest::AuditResult audit = jvmtest::auditEnd();
        EXPECT_EQ(audit.leaked, std::vector<std::string>{});
        // The class at least was looked up and let go again.
        EXPECT_GE(audit.created, 1);
        EXPECT_EQ(audit.created, audit.deleted);
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        jvmtest::awaitCallbacks();
        EXPECT_EQ(jvmtest::drain(), Calls{c.expected});
    }
}

TEST_F(JniBridgeTest, TheAuditSeesAReferenceThatIsNotFreed) {
    // What the request checks above rely on: a reference the program makes and keeps is reported.
    jvmtest::auditBegin();
    jstring kept = lune::jni::newString(jvmtest::env(), "kept");
    jstring freed = lune::jni::newString(jvmtest::env(), "freed");
    jvmtest::env()->DeleteLocalRef(freed);
    const jvmtest::AuditResult audit = jvmtest::auditEnd();
    EXPECT_EQ(audit.leaked, std::vector<std::string>{"NewString"});
    EXPECT_EQ(audit.created, 2);
    EXPECT_EQ(audit.deleted, 1);
    jvmtest::env()->DeleteLocalRef(kept);
}

TEST_F(JniBridgeTest, AJavaExceptionIsClearedAndLoggedAndTheNextCallGoesThrough) {
    startGame();
    for (const char* method : {"shareMe", "sdkLogin", "getDeviceID"}) {
        SCOPED_TRACE(method);
        shared.clear();
        jvmtest::failNext(method);
        jvmtest::auditBegin();
        if (std::string(method) == "shareMe") PlatformTools::shareMe("boom");
        else if (std::string(method) == "sdkLogin") GameInfo::getInstance()->login();
        else PlatformTools::getDeviceID();
        const jvmtest::AuditResult audit = jvmtest::auditEnd();
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        // The exception object and its text were references too.
        EXPECT_EQ(audit.leaked, std::vector<std::string>{});
        EXPECT_TRUE(shared.contains(std::string(method) + " threw: java.lang.IllegalStateException: stand-in failure in " +
                                    method))
            << method;
        // The failing call was made (and recorded) before it threw; the next one is not poisoned.
        PlatformTools::openURL("https://example.org/after");
        Calls calls = jvmtest::drain();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0][0], method);
        EXPECT_EQ(calls[1], (Call{"openURL", "https://example.org/after"}));
    }
}

TEST_F(JniBridgeTest, AMethodOrClassThatIsNotThereIsSkippedAndLogged) {
    startGame();
    struct Case {
        const char* cls;
        const char* method;
        const char* descriptor;
        const char* line;
    } cases[] = {
        {JniPlatform::kAndroidUtils, "noSuchMethod", "()V",
         "jni: static method com/Quillfen/Tamberlune/AndroidUtils.noSuchMethod()V not found"},
        // A descriptor that does not match is another method.
        {JniPlatform::kAndroidUtils, "shareMe", "(I)V", "jni: static method com/Quillfen/Tamberlune/AndroidUtils.shareMe(I)V not found"},
        {"com/Quillfen/Tamberlune/NoSuchClass", "shareMe", "(Ljava/lang/String;)V",
         "jni: class com/Quillfen/Tamberlune/NoSuchClass not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        jvmtest::auditBegin();
        lune::jni::StaticMethod m;
        EXPECT_FALSE(lune::jni::findStaticMethod(m, c.cls, c.method, c.descriptor));
        const jvmtest::AuditResult audit = jvmtest::auditEnd();
        EXPECT_EQ(audit.leaked, std::vector<std::string>{});
        EXPECT_EQ(m.cls, nullptr);
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        EXPECT_TRUE(shared.contains(c.line));
    }
    PlatformTools::shareMe("still there");
    EXPECT_EQ(jvmtest::drain(), (Calls{{"shareMe", "still there"}}));
}

// ---- Java → native → events ------------------------------------------------------------------------

TEST_F(JniBridgeTest, AnswersFromJavaThreadsBecomeEventsOnTheGameThreadAtTheNextUpdate) {
    startGame();
    const std::string friends = R"([{"id":"fb-1","name":"Ann"},{"id":"fb-2","name":"Bo 🎲"}])";
    jvmtest::setAnswer("friends", friends);
    jvmtest::setAnswer("invitable", R"([{"id":"fb-9"}])");
    jvmtest::setAnswer("deviceId", "android-5e1f");
    GameInfo::getInstance()->setServerID(12);

    PlatformTools::refreshFriend();
    PlatformTools::getInviteFriendList();
    PlatformTools::getDeviceID();
    GameInfo::getInstance()->login();
    jvmtest::awaitCallbacks();
    jvmtest::drain();

    // Each answer came from a Java thread of its own.
    const std::vector<std::string> threads = jvmtest::callbackThreads();
    ASSERT_EQ(threads.size(), 4u);
    for (const std::string& t : threads) EXPECT_NE(t.find("@platform-callback-"), std::string::npos) << t;

    // Stored, not yet raised: the values are there, the events wait for the update.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GameInfo::getInstance()->getStringValueDic("deviceid"), "android-5e1f");
    EXPECT_TRUE(shared.contains("deviceid:android-5e1f"));
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), "");

    stepFrames(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "loginComplete");
    EXPECT_EQ(seen[1].name, "sdk_getFbFriends");
    EXPECT_EQ(seen[1].data, friends);
    EXPECT_EQ(seen[2].name, "sdk_getFbInvitableFriends");
    EXPECT_EQ(seen[2].data, R"([{"id":"fb-9"}])");
    for (const Seen& s : seen) EXPECT_TRUE(s.onGameThread) << s.name;
    EXPECT_TRUE(shared.contains(" refreshFriend: " + friends));
    EXPECT_EQ(GameInfo::getInstance()->getUserID(), "user-12");
    EXPECT_EQ(GameInfo::getInstance()->getToken(), "token-12");

    // Each once.
    seen.clear();
    stepFrames(2);
    EXPECT_TRUE(seen.empty());
}

TEST_F(JniBridgeTest, EntryPointsStoreValuesAndRaiseFlagsThatBecomeEventsInKeyOrder) {
    startGame();
    bool sdkReady = false;
    GameInfo::setSdkReadyHandler([&] { sdkReady = true; });
    GameInfo* info = GameInfo::getInstance();

    jvmtest::fire("csetIntToGameInfo", {"gold"}, 5);
    info->setIntValueDic("gold", 2, false);
    EXPECT_EQ(info->getIntValueDic("gold"), 7);
    jvmtest::fire("csetStringToGameInfo", {"gonggaoUrl", "https://example.org/news"});
    jvmtest::fire("csetStringToGameInfo", {"gonggaoStr", "Neues 🎲"});
    jvmtest::fire("csdkSetFbToken", {"fb-token-1"});
    jvmtest::fire("cupdataGameInfoValue", {"b"});
    jvmtest::fire("cupdataGameInfoValue", {"a"});
    jvmtest::fire("csetFbID", {"fb-42", "Ann"});
    jvmtest::fire("csdkInitOk", {});
    // Registration callbacks carry nothing the game reads.
    jvmtest::fire("csdkRegester", {"x", "y"});
    jvmtest::fire("csdkGuestReg", {std::nullopt, std::nullopt});

    EXPECT_EQ(info->getStringValueDic("gonggaoUrl"), "https://example.org/news");
    EXPECT_EQ(info->getStringValueDic("gonggaoStr"), "Neues 🎲");
    EXPECT_EQ(info->getStringValueDic("fbToken"), "fb-token-1");
    EXPECT_EQ(info->getStringValueDic("fb_id"), "fb-42");
    EXPECT_EQ(info->getStringValueDic("fb_name"), "Ann");
    EXPECT_TRUE(info->getBoolValueDic("a"));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(sdkReady);

    stepFrames(1);
    EXPECT_TRUE(sdkReady);
    EXPECT_EQ(seenNames(), (std::vector<std::string>{"gameinfo_a", "gameinfo_b", "gameinfo_fb_id"}));
    EXPECT_FALSE(info->getBoolValueDic("a"));
    stepFrames(1);
    EXPECT_TRUE(seenNames().empty());
}

TEST_F(JniBridgeTest, NullAndOverLongStringsFromJavaAreLoggedAndIgnored) {
    startGame();
    GameInfo* info = GameInfo::getInstance();
    info->setStringValueDic("deviceid", "kept");
    struct Case {
        const char* entry;
        std::vector<std::optional<std::string>> texts;
        const char* line;
    } cases[] = {
        {"cgetDeviceID", {std::nullopt}, "GameInfo: cgetDeviceID with a null id; ignored"},
        {"csetStringToGameInfo", {std::nullopt, "v"}, "GameInfo: csetStringToGameInfo with a null key; ignored"},
        {"csetStringToGameInfo", {"deviceid", std::nullopt}, "GameInfo: csetStringToGameInfo with a null value; ignored"},
        {"csetIntToGameInfo", {std::nullopt}, "GameInfo: csetIntToGameInfo with a null key; ignored"},
        {"csetFbID", {std::nullopt, "Ann"}, "GameInfo: csetFbID with a null id; ignored"},
        {"csetFbID", {"fb-1", std::nullopt}, "GameInfo: csetFbID with a null name; ignored"},
        {"cupdataGameInfoValue", {std::nullopt}, "GameInfo: cupdataGameInfoValue with a null key; ignored"},
        {"crefreshFriend", {std::nullopt}, "GameInfo: crefreshFriend with a null list; ignored"},
        {"cgetInviteFriendList", {std::nullopt}, "GameInfo: cgetInviteFriendList with a null list; ignored"},
        {"csdkLogin", {std::nullopt, "t"}, "GameInfo: csdkLogin with a null user id; ignored"},
        {"csdkLogin", {"u", std::nullopt}, "GameInfo: csdkLogin with a null token; ignored"},
        {"csdkSetFbToken", {std::nullopt}, "GameInfo: csdkSetFbToken with a null token; ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        shared.clear();
        jvmtest::fire(c.entry, c.texts, 9);
        EXPECT_TRUE(shared.contains(c.line));
    }
    const int keyLimit = static_cast<int>(JniPlatform::kMaxKeyUnits);
    const int textLimit = static_cast<int>(JniPlatform::kMaxTextUnits);
    shared.clear();
    jvmtest::fireLong("cupdataGameInfoValue", keyLimit + 1);
    EXPECT_TRUE(shared.contains("GameInfo: cupdataGameInfoValue with a key of 1025 characters (at most 1024); ignored"));
    jvmtest::fireLong("crefreshFriend", textLimit + 1);
    EXPECT_TRUE(shared.contains("GameInfo: crefreshFriend with a list of 1048577 characters (at most 1048576); ignored"));
    jvmtest::fireLong("csetStringToGameInfo", keyLimit + 1);
    EXPECT_TRUE(shared.contains("GameInfo: csetStringToGameInfo with a key of 1025 characters"));

    // Nothing changed and nothing is raised.
    EXPECT_EQ(info->getStringValueDic("deviceid"), "kept");
    EXPECT_EQ(info->getStringValueDic("fb_id"), "");
    EXPECT_EQ(info->getIntValueDic(""), 0);
    EXPECT_EQ(info->getUserID(), "");
    stepFrames(1);
    EXPECT_TRUE(seen.empty());

    // At the limits the texts are taken.
    jvmtest::fireLong("cupdataGameInfoValue", keyLimit);
    jvmtest::fireLong("crefreshFriend", textLimit);
    EXPECT_EQ(info->getStringValueDic("refreshFriend").size(), static_cast<std::size_t>(textLimit));
    EXPECT_TRUE(info->getBoolValueDic(std::string(static_cast<std::size_t>(keyLimit), 'x')));
}

TEST_F(JniBridgeTest, CallbacksBeforeTheSceneAndAfterTeardownAreIgnoredAndASecondGameGetsThem) {
    // Before the root scene: no GameInfo yet, and the callback does not make one off the game thread.
    jvmtest::fire("cgetDeviceID", {"early"});
    jvmtest::fire("csdkLogin", {"u", "t"});
    EXPECT_TRUE(shared.contains("GameInfo: cgetDeviceID arrived while the game is not running; ignored"));
    EXPECT_TRUE(shared.contains("GameInfo: csdkLogin arrived while the game is not running; ignored"));
    EXPECT_EQ(GameInfo::current(), nullptr);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        startGame();
        jvmtest::fire("cupdataGameInfoValue", {"a"});
        stepFrames(1);
        EXPECT_EQ(seenNames(), std::vector<std::string>{"gameinfo_a"});
        EventData::removeAllEventListener(listener.get());
        Manage::deleteGame();
        EXPECT_EQ(GameInfo::current(), nullptr);
        shared.clear();
        jvmtest::fire("crefreshFriend", {"[]"});
        EXPECT_TRUE(shared.contains("GameInfo: crefreshFriend arrived while the game is not running; ignored"));
        lune::test::AppFixture::TearDown();
        lune::test::AppFixture::SetUp();
    }
}

TEST_F(JniBridgeTest, JavaThreadsCallingBackWhileTheGameRunsAndEndsDoNotRace) {
    // Java threads keep calling back while the game thread steps frames and then tears the game
    // down under them: every call either lands in the live GameInfo or is ignored.
    startGame();
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&stop, t] {
            JNIEnv* e = lune::jni::env();
            ASSERT_NE(e, nullptr);
            const std::string key = t == 0 ? "storm" : "storm" + std::to_string(t);
            jstring k = lune::jni::newString(e, key);
            jstring v = lune::jni::newString(e, "[1,2,3]");
            while (!stop.load()) {
                Java_com_Quillfen_Tamberlune_AndroidUtils_cupdataGameInfoValue(e, nullptr, k);
                Java_com_Quillfen_Tamberlune_AndroidUtils_crefreshFriend(e, nullptr, v);
                Java_com_Quillfen_Tamberlune_AndroidUtils_csetIntToGameInfo(e, nullptr, k, 1);
            }
            e->DeleteLocalRef(k);
            e->DeleteLocalRef(v);
        });
    }
    // Frames until the callers are well under way (stepping alone takes no time).
    for (int i = 0; i < 5000 && seen.size() < 30; ++i) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GE(seen.size(), 30u);
    for (const Seen& s : seen) EXPECT_TRUE(s.onGameThread) << s.name;
    EventData::removeAllEventListener(listener.get());
    Manage::deleteGame();
    for (int i = 0; i < 5; ++i) std::this_thread::yield();
    stop.store(true);
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(GameInfo::current(), nullptr);
    EXPECT_TRUE(shared.contains("arrived while the game is not running; ignored"));
}

// ---- through the scripts ---------------------------------------------------------------------------

TEST_F(JniBridgeTest, TheShippedScriptsReachJavaAndHearItsAnswers) {
    startGame();
    LuaManage* host = LuaManage::sharedHD(true);
    ASSERT_TRUE(host->registerLuaFile("luaScript/controller.lua"));
    lua_State* L = host->state();
    const char* script = R"(
        local events = require("luaScript/core/events")
        heard = {}
        events.on("sdk_getFbFriends", function(name, data) heard[#heard + 1] = name .. "=" .. data.data end)
        events.on("loginComplete", function(name) heard[#heard + 1] = name .. ":" .. getGame_userID() end)
        setGame_sevelID(3)
        GameInfo_login()
        PlatformTools_refreshFriend()
        PlatformTools_shareMe("Sieg! 🎲")
        PlatformTools_eventRecord("a", "b", "c", "d", "e")
        PlatformTools_eventRecord("a", "b", "c", "d")
        PlatformTools_openURL({})
    )";
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    jvmtest::awaitCallbacks();
    EXPECT_EQ(jvmtest::drain(), (Calls{{"sdkLogin", "3"}, {"refreshFriend"}, {"shareMe", "Sieg! 🎲"},
                                       {"eventRecord", "a", "b", "c", "d", "e"}}));
    stepFrames(1);
    ASSERT_EQ(luaL_dostring(L, "return table.concat(heard, ' ')"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "loginComplete:user-3 sdk_getFbFriends=[]");
    lua_pop(L, 1);
}

// ---- the Android entry glue ------------------------------------------------------------------------

extern "C" jint JNI_OnLoad(JavaVM* vm, void*);

TEST_F(JniBridgeTest, TheLoadHookKeepsTheMachineAndPutsJavaBehindTheRequests) {
    Platform::install(nullptr);
    lune::jni::setJavaVM(nullptr);
    EXPECT_EQ(JNI_OnLoad(jvmtest::vm(), nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(lune::jni::javaVM(), jvmtest::vm());
    ASSERT_NE(Platform::current(), nullptr);
    EXPECT_STREQ(Platform::current()->name(), "android");
    PlatformTools::shareMe("via the glue");
    EXPECT_EQ(jvmtest::drain(), (Calls{{"shareMe", "via the glue"}}));
}

TEST_F(JniBridgeTest, TheStartUpHookMakesOneApplicationThatLaunchesTheGame) {
    ASSERT_EQ(lune::Application::instance(), nullptr);
    lune_android_makeApplication();
    lune::Application* app = lune::Application::instance();
    ASSERT_NE(app, nullptr);
    // The activity coming back keeps the one object.
    lune_android_makeApplication();
    EXPECT_EQ(lune::Application::instance(), app);
    ASSERT_TRUE(app->onLaunchFinished());
    ASSERT_NE(GameInfo::current(), nullptr);
    jvmtest::fire("cupdataGameInfoValue", {"a"});
    listener = std::make_unique<Listener>();
    int raised = 0;
    EventData::addEventListener(listener.get(), [&](lune::Object*) { ++raised; }, "gameinfo_a");
    stepFrames(1);
    EXPECT_EQ(raised, 1);
    lune_android_dropApplication();
    EXPECT_EQ(lune::Application::instance(), nullptr);
    EXPECT_EQ(GameInfo::current(), nullptr);
}

}  // namespace
