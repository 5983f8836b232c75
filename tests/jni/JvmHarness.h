// A real Java virtual machine in the test process: the packaged libjvm loaded at run time, the
// Java stand-ins of AndroidUtils and SDKUtils on its class path, the bridge's native entry points
// registered from their exported symbols, and an audit of the local references made on the game
// thread (through the machine's JNI function table, swapped with JVMTI).
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <vector>

namespace jvmtest {

// The machine of this process, made on the first call (one per process: a machine cannot be made
// again after it is destroyed, so it lives to the end). Null when none can be found or started;
// whyNot() then says why in one line.
JavaVM* vm();
const std::string& whyNot();
// The calling thread's environment (the test thread is the game thread).
JNIEnv* env();

// ---- the stand-ins (StandIn.java) ----
void reset();
// Every call recorded since the last drain: method name, then the arguments.
std::vector<std::vector<std::string>> drain();
void failNext(const std::string& method);
void awaitCallbacks();
// "<entry>@<thread name>" for each answer sent from a Java thread.
std::vector<std::string> callbackThreads();
// Calls one native entry point from a new Java thread (and waits for it); nullopt is a null string.
void fire(const std::string& entry, const std::vector<std::optional<std::string>>& texts, int number = 0);
// A one- or two-text entry point with texts of n characters.
void fireLong(const std::string& entry, int n);
// What the stand-ins answer with: "deviceId", "friends", "invitable".
void setAnswer(const char* field, const std::string& value);

// ---- local references made on this thread ----
void auditBegin();
// The references made since auditBegin and not deleted, one line each ("NewString"), and the
// number of JNI functions seen (so a test knows the audit saw the calls at all).
struct AuditResult {
    std::vector<std::string> leaked;
    int created = 0;
    int deleted = 0;
};
AuditResult auditEnd();

}  // namespace jvmtest
