#include "Classes/bindings/LuaRegisterFunc_Platform.h"

#include <string>

#include "Classes/net/GameInfo.h"
#include "Classes/net/PlatformTools.h"
#include "engine/script/Binding.h"

namespace {

GameInfo* info() { return GameInfo::getInstance(); }

using lune::script::Quiet;

void SetGame_userID(const std::string& id) { info()->setUserID(id); }
std::string getGame_userID() { return info()->getUserID(); }
std::string getGame_tokenID() { return info()->getToken(); }
void setGame_sevelID(int id) { info()->setServerID(id); }
int getGame_sevelID() { return info()->getServerID(); }
void GameInfo_login() { info()->login(); }
void GameInfo_logout() { info()->logout(); }
void GameInfo_guestregester() { info()->guestregester(); }
bool GameInfo_checkIsGeust() { return info()->checkIsGeust(); }
using lune::script::Lenient;

// A non-text key gives no result, and no log line.
int GameInfo_getIntValueDic(Quiet<std::string> key) { return info()->getIntValueDic(key.value); }
// The flag: true stores the value, false adds it.
void GameInfo_setIntValueDic(const std::string& key, int value, Lenient<bool> store) {
    info()->setIntValueDic(key, value, store.value);
}
void GameInfo_setStringValueDic(const std::string& key, const std::string& text) { info()->setStringValueDic(key, text); }
void GameInfo_setBoolValueDic(const std::string& key, Lenient<bool> flag) { info()->setBoolValueDic(key, flag.value); }
std::string GameInfo_getStringValueDic(const std::string& key) { return info()->getStringValueDic(key); }
bool GameInfo_getBoolValueDic(const std::string& key) { return info()->getBoolValueDic(key); }
// A platform that answers at once (the desktop) fills the id before it is read; the Java side
// answers later, and until then the id is empty.
std::string PlatformTools_getDeviceID() {
    PlatformTools::getDeviceID();
    return info()->getStringValueDic("deviceid");
}
// The platform requests do nothing unless every argument is a text.
void PlatformTools_openURL(Quiet<std::string> url) { PlatformTools::openURL(url.value); }
void PlatformTools_shareMe(Quiet<std::string> text) { PlatformTools::shareMe(text.value); }
void PlatformTools_inviteFriend(Quiet<std::string> a, Quiet<std::string> b) { PlatformTools::inviteFriend(a.value, b.value); }
void PlatformTools_eventRecord(Quiet<std::string> a, Quiet<std::string> b, Quiet<std::string> c, Quiet<std::string> d,
                               Quiet<std::string> e) {
    PlatformTools::eventRecord(a.value, b.value, c.value, d.value, e.value);
}
void PlatformTools_restartApp() { PlatformTools::restartApp(); }
void PlatformTools_getInviteFriendList() { PlatformTools::getInviteFriendList(); }
void PlatformTools_refreshFriend() { PlatformTools::refreshFriend(); }

}  // namespace

void LuaRegisterFunc_Platform::registerFuncHandle(lua_State* L) {
    static const lune::script::Binding kFunctions[] = {
        LUNE_FUNCTION("SetGame_userID", &SetGame_userID),
        LUNE_FUNCTION("getGame_userID", &getGame_userID),
        LUNE_FUNCTION("getGame_tokenID", &getGame_tokenID),
        LUNE_FUNCTION("setGame_sevelID", &setGame_sevelID),
        LUNE_FUNCTION("getGame_sevelID", &getGame_sevelID),
        LUNE_FUNCTION("GameInfo_login", &GameInfo_login),
        LUNE_FUNCTION("GameInfo_logout", &GameInfo_logout),
        LUNE_FUNCTION("GameInfo_guestregester", &GameInfo_guestregester),
        LUNE_FUNCTION("GameInfo_checkIsGeust", &GameInfo_checkIsGeust),
        LUNE_FUNCTION("GameInfo_getIntValueDic", &GameInfo_getIntValueDic),
        LUNE_COUNTED_FUNCTION("GameInfo_setIntValueDic", "setIntValueDic", &GameInfo_setIntValueDic),
        LUNE_FUNCTION("GameInfo_getStringValueDic", &GameInfo_getStringValueDic),
        LUNE_COUNTED_FUNCTION("GameInfo_setStringValueDic", "setStringValueDic", &GameInfo_setStringValueDic),
        LUNE_FUNCTION("GameInfo_getBoolValueDic", &GameInfo_getBoolValueDic),
        LUNE_COUNTED_FUNCTION("GameInfo_setBoolValueDic", "setBoolValueDic", &GameInfo_setBoolValueDic),
        LUNE_FUNCTION("PlatformTools_getDeviceID", &PlatformTools_getDeviceID),
        LUNE_FUNCTION("PlatformTools_openURL", &PlatformTools_openURL),
        LUNE_FUNCTION("PlatformTools_shareMe", &PlatformTools_shareMe),
        LUNE_FUNCTION("PlatformTools_inviteFriend", &PlatformTools_inviteFriend),
        LUNE_FUNCTION("PlatformTools_eventRecord", &PlatformTools_eventRecord),
        LUNE_FUNCTION("PlatformTools_restartApp", &PlatformTools_restartApp),
        LUNE_FUNCTION("PlatformTools_getInviteFriendList", &PlatformTools_getInviteFriendList),
        LUNE_FUNCTION("PlatformTools_refreshFriend", &PlatformTools_refreshFriend),
    };
    lune::script::registerFunctions(L, kFunctions);
}
