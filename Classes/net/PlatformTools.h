// The platform requests of the game, each forwarded to the installed platform (Platform.h); with
// none installed the request is logged and skipped, as a Java method that cannot be found is.
#pragma once

#include <string>

class PlatformTools {
public:
    static void openURL(const std::string& url);
    static void getDeviceID();
    static void restartApp();
    static void inviteFriend(const std::string& first, const std::string& second);
    static void getInviteFriendList();
    static void refreshFriend();
    static void shareMe(const std::string& text);
    static void eventRecord(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                            const std::string& e);
};
