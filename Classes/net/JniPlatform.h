// The platform of the Android app: every request is a static method of the Java side, called with
// its exact class, name and descriptor through the engine's JNI lookup; the answers come back
// through the native entry points below (exported as "Java_com_Quillfen_Tamberlune_<class>_<method>"),
// which hand them to GameInfo.
//
// Every call frees the local references it made (the game thread stays attached, so nothing frees
// them otherwise) and clears and logs a Java exception, so one failing method does not poison the
// next call. Texts from Java are checked: a null string or one longer than the limits below is
// logged and the whole call ignored.
#pragma once

#include <jni.h>

#include <cstddef>

#include "Classes/net/Platform.h"

class JniPlatform : public Platform {
public:
    static constexpr const char* kAndroidUtils = "com/Quillfen/Tamberlune/AndroidUtils";
    static constexpr const char* kSDKUtils = "com/Quillfen/Tamberlune/SDKUtils";
    // UTF-16 units: keys and ids, and the longer texts (friend lists, tokens, values).
    static constexpr std::size_t kMaxKeyUnits = 1024;
    static constexpr std::size_t kMaxTextUnits = 1u << 20;

    const char* name() const override { return "android"; }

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

    // One native entry point: its Java class, name, descriptor and exported function.
    struct Entry {
        const char* javaClass;
        const char* name;
        const char* descriptor;
        void* function;
    };
    // Every entry point the Java side calls (used to register them where symbol lookup is not
    // available, and by the tests).
    static const Entry kEntries[];
    static const std::size_t kEntryCount;
};

extern "C" {
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_cgetDeviceID(JNIEnv*, jclass, jstring id);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_csetStringToGameInfo(JNIEnv*, jclass, jstring key,
                                                                                     jstring value);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_csetIntToGameInfo(JNIEnv*, jclass, jstring key,
                                                                                  jint value);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_csetFbID(JNIEnv*, jclass, jstring id, jstring name);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_cupdataGameInfoValue(JNIEnv*, jclass, jstring key);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_crefreshFriend(JNIEnv*, jclass, jstring list);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_AndroidUtils_cgetInviteFriendList(JNIEnv*, jclass, jstring list);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkInitOk(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkLogin(JNIEnv*, jclass, jstring userId, jstring token);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkSetFbToken(JNIEnv*, jclass, jstring token);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkRegester(JNIEnv*, jclass, jstring, jstring);
JNIEXPORT void JNICALL Java_com_Quillfen_Tamberlune_SDKUtils_csdkGuestReg(JNIEnv*, jclass, jstring, jstring);
}
