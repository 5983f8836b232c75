// The Android entry glue of the game's library: the load hook keeps the virtual machine for the
// engine's JNI lookup and puts the Java side behind the game's platform requests; the start-up
// hooks make and drop the application object for the engine.
#include <jni.h>

#include <memory>

#include "Classes/app/AppDelegate.h"
#include "Classes/app/Manage.h"
#include "Classes/net/JniPlatform.h"
#include "engine/core/Log.h"
#include "engine/platform/Jni.h"

namespace {
AppDelegate* s_app = nullptr;
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    lune::jni::setJavaVM(vm);
    Platform::install(std::make_unique<JniPlatform>());
    return JNI_VERSION_1_6;
}

extern "C" void lune_android_makeApplication() {
    // The activity comes back after its surface was lost: the application object is kept.
    if (s_app || lune::Application::instance()) return;
    s_app = new AppDelegate();
}

extern "C" void lune_android_dropApplication() {
    if (!s_app) return;
    if (Manage::getInstance()) Tamberlune_releaseGame();
    delete s_app;
    s_app = nullptr;
}
