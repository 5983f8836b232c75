// The platform of the desktop program: a local account (the name kept in the key-value store under
// "userName", made once when there is none), a stable device id, no social network (friend lists
// come back empty), web pages opened with xdg-open in the window and only logged headless, sharing
// and event records logged. Answers go through GameInfo's entry points like the Java side's, so the
// game and the scripts see the same events.
#pragma once

#include <string>

#include "Classes/net/Platform.h"

class DesktopPlatform : public Platform {
public:
    // window: web pages are opened with `opener` (a program found on PATH, given the address as
    // its one argument); headless they are logged only.
    explicit DesktopPlatform(bool window, std::string opener = "xdg-open");

    const char* name() const override { return "desktop"; }

    void openURL(const std::string& url) override;
    void getDeviceID() override;
    void restartApp() override;
    void getInviteFriendList() override;
    void inviteFriend(const std::string& first, const std::string& second) override;
    void refreshFriend() override;
    void shareMe(const std::string& text) override;
    void eventRecord(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                     const std::string& e) override;
    void sdkLogin(int serverId) override;
    void sdkLogout() override;

    // The device id: kept in the key-value store under "deviceid"; the first time derived from the
    // machine's id (hashed, so the machine id itself never leaves the machine), or random.
    static std::string stableDeviceId();
    // Only web addresses are handed to the opener.
    static bool isWebAddress(const std::string& url);

private:
    bool m_window;
    std::string m_opener;
};
