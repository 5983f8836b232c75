// The engine's way into the Java side of the app: the virtual machine the library was loaded into,
// a JNIEnv for the calling thread (attached on first use, detached when the thread ends), static
// method lookup, pending exceptions cleared and logged, and texts both ways.
//
// Every helper that makes a local reference hands it to the caller, who deletes it: a native thread
// that stays attached (the game thread) never gets its local references freed by a return to Java.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

namespace lune::jni {

// Set by the library's load hook; null on a desktop without a virtual machine.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The environment of the calling thread, attaching it when it is not yet; null without a machine
// or when attaching fails (logged).
JNIEnv* env();

// One static method, found: the class (a local reference, deleted by release) and the method.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
    void release();
};

// Finds a static method by class path, name and type descriptor. Not found (no machine, no class
// or no method): logged, any exception cleared, nothing held, false.
bool findStaticMethod(StaticMethod& out, const char* classPath, const char* name, const char* descriptor);

// When an exception is pending: clears it and logs "<where>: <the exception's text>"; true when
// there was one.
bool clearException(JNIEnv* env, const char* where);

// A new Java string (a local reference) of a UTF-8 text: bytes that are not UTF-8 become U+FFFD,
// characters beyond the basic plane become surrogate pairs (the modified UTF-8 that NewStringUTF
// expects would reject them). Null when the machine could not make it (the exception is cleared).
jstring newString(JNIEnv* env, const std::string& utf8);

enum class ReadResult { Ok, Null, TooLong };
// The UTF-8 text of a Java string of at most maxUnits UTF-16 units; unpaired surrogates become
// U+FFFD. Null references and longer strings are refused and out is left empty.
ReadResult readString(JNIEnv* env, jstring s, std::size_t maxUnits, std::string& out);

// Conversions behind the two above, on their own.
std::u16string utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const char16_t* s, std::size_t n);

}  // namespace lune::jni

// The game library's start-up hook, defined by its Android glue: the engine's Android side calls
// it once the GL surface exists to make the application object, then runs onLaunchFinished; the
// drop hook deletes the object when the activity is finished for good.
extern "C" void lune_android_makeApplication();
extern "C" void lune_android_dropApplication();
