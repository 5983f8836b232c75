#include "Classes/net/PlatformTools.h"

#include "Classes/net/Platform.h"
#include "engine/core/Log.h"

namespace {
Platform* platformFor(const char* request) {
    Platform* p = Platform::current();
    if (!p) lune::log("PlatformTools::%s: no platform; skipped", request);
    return p;
}
}  // namespace

void PlatformTools::openURL(const std::string& url) {
    if (Platform* p = platformFor("openURL")) p->openURL(url);
}

void PlatformTools::getDeviceID() {
    if (Platform* p = platformFor("getDeviceID")) p->getDeviceID();
}

void PlatformTools::restartApp() {
    if (Platform* p = platformFor("restartApp")) p->restartApp();
}

void PlatformTools::inviteFriend(const std::string& first, const std::string& second) {
    if (Platform* p = platformFor("inviteFriend")) p->inviteFriend(first, second);
}

void PlatformTools::getInviteFriendList() {
    if (Platform* p = platformFor("getInviteFriendList")) p->getInviteFriendList();
}

void PlatformTools::refreshFriend() {
    if (Platform* p = platformFor("refreshFriend")) p->refreshFriend();
}

void PlatformTools::shareMe(const std::string& text) {
    if (Platform* p = platformFor("shareMe")) p->shareMe(text);
}

void PlatformTools::eventRecord(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                                const std::string& e) {
    if (Platform* p = platformFor("eventRecord")) p->eventRecord(a, b, c, d, e);
}
