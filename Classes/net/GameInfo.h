// The platform's state as the game sees it: the platform login (user id, token, server id, server
// URL), three key-value stores (numbers kept as encoded value text, plain texts, flags) and the
// bridge's hand-over from the platform's threads to the game thread.
//
// The entry points (cgetDeviceID … csdkGuestReg) are what the platform calls back, on any thread:
// they only store values and raise flags, under one lock. The per-frame update, on the game thread,
// lowers the flags and raises the events ("loginComplete", "sdk_getFbFriends",
// "sdk_getFbInvitableFriends", "gameinfo_" + key). An entry point that arrives while no GameInfo
// exists (before the root scene, after teardown) is logged and ignored.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Classes/app/InstanceBasic.h"

class GameInfo : public InstanceBasic {
public:
    // Game thread only. Made on first use (the root scene makes it); deleted at teardown.
    static GameInfo* getInstance();
    // The instance when there is one, else null.
    static GameInfo* current();

    // The platform login.
    std::string getUserID() const;
    void setUserID(const std::string& id);
    std::string getToken() const;
    int getServerID() const;
    void setServerID(int id);
    std::string getServerUrl() const;
    void setServerUrl(const std::string& url);

    // Numbers under encoded keys, as encoded value text; absolute false adds to the stored number.
    void setIntValueDic(const std::string& key, int value, bool absolute);
    int getIntValueDic(const std::string& key) const;  // absent: 0
    void setStringValueDic(const std::string& key, const std::string& text);
    std::string getStringValueDic(const std::string& key) const;  // absent: empty
    // The flag store: a raised flag becomes the event "gameinfo_" + key at the next update.
    void setBoolValueDic(const std::string& key, bool on);
    bool getBoolValueDic(const std::string& key) const;  // absent: false

    // The platform's account SDK, with the server id.
    void login();
    void logout();
    // The platform reports every login as status 1; only 2 would be a guest.
    bool checkIsGeust() const { return false; }
    void guestregester();

    // Event handlers: "sdk_loginComplete", "sdk_logout", "restartGame", "formal_enterGame".
    void loginComplete(lune::Object* sender);
    void logoutComplete(lune::Object* sender);
    void restartApp(lune::Object* sender);
    void formal_enterGame(lune::Object*) {}

    // Every frame on the game thread: the raised flags become events.
    void update(float dt);

    // What "SDK ready" starts: the start-up road of channels that wait for their SDK
    // (LoaderManager::initLoadRes(true)). Without one, SDK ready is logged only.
    static void setSdkReadyHandler(std::function<void()> handler);

    // ---- Entry points, any thread ----
    static void cgetDeviceID(const std::string& id);
    static void csetStringToGameInfo(const std::string& key, const std::string& value);
    static void csetIntToGameInfo(const std::string& key, int value);
    static void csetFbID(const std::string& id, const std::string& name);
    static void cupdataGameInfoValue(const std::string& key);
    static void crefreshFriend(const std::string& list);
    static void cgetInviteFriendList(const std::string& list);
    static void csdkInitOk();
    static void csdkLogin(const std::string& userId, const std::string& token);
    static void csdkSetFbToken(const std::string& token);

private:
    GameInfo();
    ~GameInfo() override;

    void showRestartDialog();
    bool playerLoaded() const;

    // All of these are read and written under the bridge's lock.
    std::string m_userId;
    std::string m_token;
    int m_serverId = 0;
    std::string m_serverUrl;
    std::map<std::string, std::string> m_intStore;
    std::map<std::string, std::string> m_stringStore;
    std::map<std::string, bool> m_flagStore;
    bool m_sdkReady = false;
    bool m_loginDone = false;
    // No entry point of the Java side raises it today; the scripts' "sdk_logout" does the same.
    bool m_logoutDone = false;
    // A login from the platform, taken over by the update.
    std::string m_pendingUserId;
    std::string m_pendingToken;
};
