#include "Classes/net/GameInfo.h"

#include <mutex>
#include <utility>
#include <vector>

#include <json/value.h>

#include "Classes/loader/LanManager.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/net/Platform.h"
#include "Classes/net/PlatformTools.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/loop/Loop.h"

namespace {

// One lock for the instance pointer and everything the entry points write: an entry point either
// finishes its write before the instance goes or finds no instance.
std::mutex& bridgeMutex() {
    static std::mutex m;
    return m;
}

GameInfo* s_instance = nullptr;

std::function<void()>& sdkReadyHandler() {
    static std::function<void()> handler;
    return handler;
}

// Runs fn on the live instance under the lock; logs and ignores when there is none.
template <class Fn>
void withLive(const char* entry, Fn fn) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    if (!s_instance) {
        lune::log("GameInfo: %s arrived while the game is not running; ignored", entry);
        return;
    }
    fn(*s_instance);
}

// A JSON scalar as text; anything else as the empty text.
std::string asText(const Json::Value& v) {
    if (v.isString()) return v.asString();
    if (v.isBool()) return v.asBool() ? "true" : "false";
    if (v.isIntegral()) return v.isInt64() ? std::to_string(v.asInt64()) : std::to_string(v.asUInt64());
    if (v.isDouble()) return v.asString();
    return std::string();
}

void raiseWithData(const char* name, const std::string& data) {
    auto* payload = new JsonObject();
    payload->value = Json::Value(Json::objectValue);
    payload->value["data"] = data;
    EventData::dispatchevent(name, payload, true);
}

}  // namespace

GameInfo* GameInfo::getInstance() {
    {
        std::lock_guard<std::mutex> lock(bridgeMutex());
        if (s_instance) return s_instance;
    }
    auto* made = new GameInfo();
    std::lock_guard<std::mutex> lock(bridgeMutex());
    s_instance = made;
    return made;
}

GameInfo* GameInfo::current() {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return s_instance;
}

GameInfo::GameInfo() {
    setIntValueDic("frontVersion", 3, true);
    EventData::addEventListener(this, &GameInfo::loginComplete, "sdk_loginComplete");
    EventData::addEventListener(this, &GameInfo::logoutComplete, "sdk_logout");
    EventData::addEventListener(this, &GameInfo::restartApp, "restartGame");
    EventData::addEventListener(this, &GameInfo::formal_enterGame, "formal_enterGame");
    lune::Loop::instance().scheduler().scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

GameInfo::~GameInfo() {
    {
        std::lock_guard<std::mutex> lock(bridgeMutex());
        if (s_instance == this) s_instance = nullptr;
    }
    lune::Loop::instance().scheduler().unscheduleUpdate(this);
    EventData::removeAllEventListener(this);
}

void GameInfo::setSdkReadyHandler(std::function<void()> handler) { sdkReadyHandler() = std::move(handler); }

// ---- the login and the stores --------------------------------------------------------------------

std::string GameInfo::getUserID() const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return m_userId;
}

void GameInfo::setUserID(const std::string& id) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    m_userId = id;
}

std::string GameInfo::getToken() const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return m_token;
}

int GameInfo::getServerID() const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return m_serverId;
}

void GameInfo::setServerID(int id) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    m_serverId = id;
}

std::string GameInfo::getServerUrl() const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return m_serverUrl;
}

void GameInfo::setServerUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    m_serverUrl = url;
}

namespace {
// Callers hold the lock.
void storeInt(std::map<std::string, std::string>& store, const std::string& key, int value, bool absolute) {
    const std::string encodedKey = EncryptUtil::getEncryptStr(key);
    if (!absolute) {
        auto it = store.find(encodedKey);
        if (it != store.end()) {
            // Wraps like the platform's 32-bit numbers do instead of overflowing.
            value = static_cast<int>(static_cast<unsigned>(value) +
                                     static_cast<unsigned>(EncryptUtil::getIntByString(it->second)));
        }
    }
    store[encodedKey] = EncryptUtil::getEncryptStr(value);
}
}  // namespace

void GameInfo::setIntValueDic(const std::string& key, int value, bool absolute) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    storeInt(m_intStore, key, value, absolute);
}

int GameInfo::getIntValueDic(const std::string& key) const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    auto it = m_intStore.find(EncryptUtil::getEncryptStr(key));
    return it == m_intStore.end() ? 0 : EncryptUtil::getIntByString(it->second);
}

void GameInfo::setStringValueDic(const std::string& key, const std::string& text) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    m_stringStore[key] = text;
}

std::string GameInfo::getStringValueDic(const std::string& key) const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    auto it = m_stringStore.find(key);
    return it == m_stringStore.end() ? std::string() : it->second;
}

void GameInfo::setBoolValueDic(const std::string& key, bool on) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    m_flagStore[key] = on;
}

bool GameInfo::getBoolValueDic(const std::string& key) const {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    auto it = m_flagStore.find(key);
    return it != m_flagStore.end() && it->second;
}

// ---- the account SDK -------------------------------------------------------------------------------

void GameInfo::login() {
    Platform* p = Platform::current();
    if (!p) {
        lune::log("GameInfo::login: no platform; skipped");
        return;
    }
    p->sdkLogin(getServerID());
}

void GameInfo::logout() {
    Platform* p = Platform::current();
    if (!p) {
        lune::log("GameInfo::logout: no platform; skipped");
        return;
    }
    p->sdkLogout();
}

void GameInfo::guestregester() {
    // Only a guest login has an account to register, and every login the platform reports is a
    // full one (status 1), so there is never one to register.
    if (!checkIsGeust()) return;
}

bool GameInfo::playerLoaded() const {
    PlayerControl* control = PlayerControl::current();
    return control && control->getPlayer();
}

void GameInfo::showRestartDialog() {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) {
        lune::log("GameInfo: the restart dialog needs the scripts; none running");
        return;
    }
    Json::Value dialog(Json::objectValue);
    Json::Value& data = dialog["data"];
    data["title"] = LanManager::getInstance()->getMyTextByName("error_cue");
    data["info"] = "请重启游戏!~祝你游戏愉快~";
    data["middleEventName"] = "restartGame";
    host->callScript("CreateCommonDialog", dialog, nullptr, "alert_ok", "alert_cannel", 0, "UITOP_layer");
}

void GameInfo::loginComplete(lune::Object* sender) {
    // A second account never mixes with the player already loaded.
    if (playerLoaded()) {
        showRestartDialog();
        return;
    }
    auto* login = dynamic_cast<JsonObject*>(sender);
    if (!login || !login->value.isObject()) {
        lune::log("GameInfo: sdk_loginComplete without the login (c_userid, c_token); ignored");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(bridgeMutex());
        m_userId = asText(login->value["c_userid"]);
        m_token = asText(login->value["c_token"]);
    }
    EventData::dispatchevent("loginComplete");
}

void GameInfo::logoutComplete(lune::Object*) {
    if (playerLoaded()) showRestartDialog();
}

void GameInfo::restartApp(lune::Object*) {
    const std::string channel = LanManager::getInstance()->getMyConfigTextByName("sp_id");
    if (channel == "91A") {
        PlatformTools::restartApp();
        return;
    }
    lune::log("GameInfo: restartGame ends the application (channel \"%s\")", channel.c_str());
    lune::Loop::instance().end();
}

// ---- the per-frame hand-over -----------------------------------------------------------------------

void GameInfo::update(float) {
    bool sdkReady = false, loginDone = false, logoutDone = false;
    bool friends = false, invitable = false;
    std::string friendList, invitableList, userId, token;
    std::vector<std::string> raised;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex());
        std::swap(sdkReady, m_sdkReady);
        std::swap(loginDone, m_loginDone);
        if (loginDone) {
            userId = std::exchange(m_pendingUserId, std::string());
            token = std::exchange(m_pendingToken, std::string());
        }
        std::swap(logoutDone, m_logoutDone);
        auto lower = [&](const char* key, std::string& text) {
            auto it = m_flagStore.find(key);
            if (it == m_flagStore.end() || !it->second) return false;
            it->second = false;
            auto t = m_stringStore.find(key);
            text = t == m_stringStore.end() ? std::string() : t->second;
            return true;
        };
        friends = lower("refreshFriend", friendList);
        invitable = lower("getInviteFriendList", invitableList);
        for (auto& [key, on] : m_flagStore) {
            if (!on) continue;
            on = false;
            raised.push_back(key);
        }
    }
    // Events run with the lock released: their listeners read and write the stores.
    if (sdkReady) {
        lune::log("GameInfo: the platform SDK is ready");
        if (sdkReadyHandler()) sdkReadyHandler()();
    }
    if (loginDone) {
        if (playerLoaded()) {
            // A second account never mixes with the player already loaded.
            lune::log("GameInfo: a platform login while a player is loaded; the player is asked to restart");
            showRestartDialog();
        } else {
            {
                std::lock_guard<std::mutex> lock(bridgeMutex());
                m_userId = userId;
                m_token = token;
            }
            EventData::dispatchevent("loginComplete");
        }
    }
    if (logoutDone) logoutComplete(nullptr);
    if (friends) {
        lune::log(" refreshFriend: %s", friendList.c_str());
        raiseWithData("sdk_getFbFriends", friendList);
    }
    if (invitable) raiseWithData("sdk_getFbInvitableFriends", invitableList);
    for (const std::string& key : raised) EventData::dispatchevent("gameinfo_" + key);
}

// ---- entry points ----------------------------------------------------------------------------------

void GameInfo::cgetDeviceID(const std::string& id) {
    withLive("cgetDeviceID", [&](GameInfo& g) {
        g.m_stringStore["deviceid"] = id;
        lune::log("deviceid:%s", id.c_str());
    });
}

void GameInfo::csetStringToGameInfo(const std::string& key, const std::string& value) {
    withLive("csetStringToGameInfo", [&](GameInfo& g) { g.m_stringStore[key] = value; });
}

void GameInfo::csetIntToGameInfo(const std::string& key, int value) {
    withLive("csetIntToGameInfo", [&](GameInfo& g) { storeInt(g.m_intStore, key, value, true); });
}

void GameInfo::csetFbID(const std::string& id, const std::string& name) {
    withLive("csetFbID", [&](GameInfo& g) {
        g.m_stringStore["fb_id"] = id;
        g.m_stringStore["fb_name"] = name;
        g.m_flagStore["fb_id"] = true;
    });
}

void GameInfo::cupdataGameInfoValue(const std::string& key) {
    withLive("cupdataGameInfoValue", [&](GameInfo& g) { g.m_flagStore[key] = true; });
}

void GameInfo::crefreshFriend(const std::string& list) {
    withLive("crefreshFriend", [&](GameInfo& g) {
        g.m_stringStore["refreshFriend"] = list;
        g.m_flagStore["refreshFriend"] = true;
    });
}

void GameInfo::cgetInviteFriendList(const std::string& list) {
    withLive("cgetInviteFriendList", [&](GameInfo& g) {
        g.m_stringStore["getInviteFriendList"] = list;
        g.m_flagStore["getInviteFriendList"] = true;
    });
}

void GameInfo::csdkInitOk() {
    withLive("csdkInitOk", [](GameInfo& g) { g.m_sdkReady = true; });
}

void GameInfo::csdkLogin(const std::string& userId, const std::string& token) {
    // Held until the update: only the game thread knows whether a player is loaded already.
    withLive("csdkLogin", [&](GameInfo& g) {
        g.m_pendingUserId = userId;
        g.m_pendingToken = token;
        g.m_loginDone = true;
    });
}

void GameInfo::csdkSetFbToken(const std::string& token) {
    withLive("csdkSetFbToken", [&](GameInfo& g) { g.m_stringStore["fbToken"] = token; });
}
