#include "Classes/net/JniPlatform.h"

#include <array>
#include <initializer_list>
#include <string>

#include "Classes/net/GameInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/Jni.h"

namespace {

constexpr const char* kVoid = "()V";
constexpr const char* kOneText = "(Ljava/lang/String;)V";
constexpr const char* kTwoTexts = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kFiveTexts =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// Calls a static void method with texts, then frees every reference it made and clears (and logs)
// what the method threw.
void callWithTexts(const char* cls, const char* method, const char* descriptor,
                   std::initializer_list<const std::string*> texts) {
    std::array<jvalue, 5> args{};
    if (texts.size() > args.size()) return;
    lune::jni::StaticMethod m;
    if (!lune::jni::findStaticMethod(m, cls, method, descriptor)) return;
    std::array<jstring, 5> made{};
    std::size_t n = 0;
    bool complete = true;
    for (const std::string* t : texts) {
        made[n] = lune::jni::newString(m.env, *t);
        if (!made[n]) complete = false;
        args[n].l = made[n];
        ++n;
    }
    if (complete) {
        m.env->CallStaticVoidMethodA(m.cls, m.method, args.data());
        const std::string where = std::string(cls) + "." + method + " threw";
        lune::jni::clearException(m.env, where.c_str());
    } else {
        lune::log("jni: %s.%s not called: a text could not be made", cls, method);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (made[i]) m.env->DeleteLocalRef(made[i]);
    }
    m.release();
}

void callInt(const char* cls, const char* method, jint value) {
    lune::jni::StaticMethod m;
    if (!lune::jni::findStaticMethod(m, cls, method, "(I)V")) return;
    jvalue arg;
    arg.i = value;
    m.env->CallStaticVoidMethodA(m.cls, m.method, &arg);
    const std::string where = std::string(cls) + "." + method + " threw";
    lune::jni::clearException(m.env, where.c_str());
    m.release();
}

// A text argument from Java; false (logged) for null and over-long strings.
bool readArg(JNIEnv* env, const char* entry, const char* arg, jstring s, std::size_t maxUnits, std::string& out) {
    switch (lune::jni::readString(env, s, maxUnits, out)) {
    case lune::jni::ReadResult::Ok:
        return true;
    case lune::jni::ReadResult::Null:
        lune::log("GameInfo: %s with a null %s; ignored", entry, arg);
        return false;
    case lune::jni::ReadResult::TooLong:
        lune::log("GameInfo: %s with a %s of %d characters (at most %zu); ignored", entry, arg,
                  static_cast<int>(env->GetStringLength(s)), maxUnits);
        return false;
    }
    return false;
}

constexpr std::size_t kKey = JniPlatform::kMaxKeyUnits;
constexpr std::size_t kText = JniPlatform::kMaxTextUnits;

}  // namespace

void JniPlatform::openURL(const std::string& url) { callWithTexts(kAndroidUtils, "openURL", kOneText, {&url}); }

void JniPlatform::getDeviceID() { callWithTexts(kAndroidUtils, "getDeviceID", kVoid, {}); }

void JniPlatform::restartApp() { callWithTexts(kAndroidUtils, "restartApp", kVoid, {}); }

void JniPlatform::getInviteFriendList() { callWithTexts(kAndroidUtils, "getInviteFriendList", kVoid, {}); }

void JniPlatform::inviteFriend(const std::string& first, const std::string& second) {
    callWithTexts(kAndroidUtils, "inviteFriend", kTwoTexts, {&first, &second});
}

void JniPlatform::refreshFriend() { callWithTexts(kAndroidUtils, "refreshFriend", kVoid, {}); }

void JniPlatform::shareMe(const std::string& text) { callWithTexts(kAndroidUtils, "shareMe", kOneText, {&text}); }

void JniPlatform::eventRecord(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                              const std::string& e) {
    callWithTexts(kAndroidUtils, "eventRecord", kFiveTexts, {&a, &b, &c, &d, &e});
}

void JniPlatform::sdkLogin(int serverId) { callInt(kSDKUtils, "sdkLogin", serverId); }

void JniPlatform::sdkLogout() { callWithTexts(kSDKUtils, "sdkLogout", kVoid, {}); }

// ---- native entry points ---------------------------------------------------------------------------

extern "C" {

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_cgetDeviceID(JNIEnv* env, jclass, jstring id) {
    std::string v;
    if (readArg(env, "cgetDeviceID", "id", id, kKey, v)) GameInfo::cgetDeviceID(v);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_csetStringToGameInfo(JNIEnv* env, jclass, jstring key,
                                                                                     jstring value) {
    std::string k, v;
    if (readArg(env, "csetStringToGameInfo", "key", key, kKey, k) &&
        readArg(env, "csetStringToGameInfo", "value", value, kText, v))
        GameInfo::csetStringToGameInfo(k, v);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_csetIntToGameInfo(JNIEnv* env, jclass, jstring key,
                                                                                  jint value) {
    std::string k;
    if (readArg(env, "csetIntToGameInfo", "key", key, kKey, k)) GameInfo::csetIntToGameInfo(k, value);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_csetFbID(JNIEnv* env, jclass, jstring id, jstring name) {
    std::string i, n;
    if (readArg(env, "csetFbID", "id", id, kKey, i) && readArg(env, "csetFbID", "name", name, kKey, n))
        GameInfo::csetFbID(i, n);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_cupdataGameInfoValue(JNIEnv* env, jclass, jstring key) {
    std::string k;
    if (readArg(env, "cupdataGameInfoValue", "key", key, kKey, k)) GameInfo::cupdataGameInfoValue(k);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_crefreshFriend(JNIEnv* env, jclass, jstring list) {
    std::string v;
    if (readArg(env, "crefreshFriend", "list", list, kText, v)) GameInfo::crefreshFriend(v);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_cgetInviteFriendList(JNIEnv* env, jclass, jstring list) {
    std::string v;
    if (readArg(env, "cgetInviteFriendList", "list", list, kText, v)) GameInfo::cgetInviteFriendList(v);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkInitOk(JNIEnv*, jclass) { GameInfo::csdkInitOk(); }

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkLogin(JNIEnv* env, jclass, jstring userId, jstring token) {
    std::string u, t;
    if (readArg(env, "csdkLogin", "user id", userId, kKey, u) && readArg(env, "csdkLogin", "token", token, kText, t))
        GameInfo::csdkLogin(u, t);
}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkSetFbToken(JNIEnv* env, jclass, jstring token) {
    std::string t;
    if (readArg(env, "csdkSetFbToken", "token", token, kText, t)) GameInfo::csdkSetFbToken(t);
}

// The registration callbacks carry nothing the game reads.
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkRegester(JNIEnv*, jclass, jstring, jstring) {}

JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkGuestReg(JNIEnv*, jclass, jstring, jstring) {}

}  // extern "C"

#define TAMBERLUNE_ENTRY(cls, method, descriptor) \
    {"com/Quillfen/Tamberlune/" #cls, #method, descriptor, reinterpret_cast<void*>(&Java_com_Quillfen_Tamberlune_##cls##_##method)}

const JniPlatform::Entry JniPlatform::kEntries[] = {
    TAMBERLUNE_ENTRY(AndroidUtils, cgetDeviceID, kOneText),
    TAMBERLUNE_ENTRY(AndroidUtils, csetStringToGameInfo, kTwoTexts),
    TAMBERLUNE_ENTRY(AndroidUtils, csetIntToGameInfo, "(Ljava/lang/String;I)V"),
    TAMBERLUNE_ENTRY(AndroidUtils, csetFbID, kTwoTexts),
    TAMBERLUNE_ENTRY(AndroidUtils, cupdataGameInfoValue, kOneText),
    TAMBERLUNE_ENTRY(AndroidUtils, crefreshFriend, kOneText),
    TAMBERLUNE_ENTRY(AndroidUtils, cgetInviteFriendList, kOneText),
    TAMBERLUNE_ENTRY(SDKUtils, csdkInitOk, kVoid),
    TAMBERLUNE_ENTRY(SDKUtils, csdkLogin, kTwoTexts),
    TAMBERLUNE_ENTRY(SDKUtils, csdkSetFbToken, kOneText),
    TAMBERLUNE_ENTRY(SDKUtils, csdkRegester, kTwoTexts),
    TAMBERLUNE_ENTRY(SDKUtils, csdkGuestReg, kTwoTexts),
};
const std::size_t JniPlatform::kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

#undef TAMBERLUNE_ENTRY
