// What the game asks of the platform it runs on: the account SDK (login, logout), the device
// identity, the social network's friend lists and sharing, analytics records, web pages and a
// restart. On Android the Java side answers (JniPlatform); on the desktop, DesktopPlatform.
//
// Every request is made on the game thread. Answers come back through GameInfo's entry points
// (GameInfo.h), from whatever thread the platform answers on; GameInfo's per-frame update turns
// them into events on the game thread, so the game sees the same events from every platform.
#pragma once

#include <memory>
#include <string>

class Platform {
public:
    virtual ~Platform() = default;

    virtual const char* name() const = 0;

    // AndroidUtils
    virtual void openURL(const std::string& url) = 0;
    virtual void getDeviceID() = 0;  // answered through cgetDeviceID
    virtual void restartApp() = 0;
    virtual void getInviteFriendList() = 0;  // answered through cgetInviteFriendList
    virtual void inviteFriend(const std::string& first, const std::string& second) = 0;
    virtual void refreshFriend() = 0;  // answered through crefreshFriend
    virtual void shareMe(const std::string& text) = 0;
    virtual void eventRecord(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                             const std::string& e) = 0;

    // SDKUtils
    virtual void sdkLogin(int serverId) = 0;  // answered through csdkLogin
    virtual void sdkLogout() = 0;

    // The platform requests go to; null when none is installed, and then every request is logged
    // and skipped.
    static Platform* current();
    // Takes the platform over; the previous one is destroyed. Null uninstalls.
    static void install(std::unique_ptr<Platform> platform);
};
