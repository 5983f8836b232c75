#include "tests/jni/JvmHarness.h"

#include <dlfcn.h>
#include <glob.h>
#include <jvmti.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "Classes/net/JniPlatform.h"
#include "engine/platform/Jni.h"

namespace jvmtest {

namespace {

std::string g_whyNot;
JavaVM* g_vm = nullptr;

bool exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

std::vector<std::string> candidates() {
    std::vector<std::string> out;
    // One machine named outright, and only that one (also how a run without a JVM is tried).
    if (const char* only = std::getenv("TAMBERLUNE_LIBJVM")) return {only};
    if (const char* home = std::getenv("JAVA_HOME")) out.push_back(std::string(home) + "/lib/server/libjvm.so");
    out.push_back("/usr/lib/jvm/default-java/lib/server/libjvm.so");
    // The Debian package the setup installs first, then any other machine.
    for (const char* pattern : {"/usr/lib/jvm/java-17-openjdk-*/lib/server/libjvm.so", "/usr/lib/jvm/*/lib/server/libjvm.so"}) {
        glob_t g{};
        if (::glob(pattern, 0, nullptr, &g) == 0) {
            for (std::size_t i = 0; i < g.gl_pathc; ++i) out.push_back(g.gl_pathv[i]);
        }
        ::globfree(&g);
    }
    return out;
}

// ---- the local-reference audit ---------------------------------------------------------------------

JNINativeInterface_ g_original;
JNINativeInterface_ g_audited;
std::mutex g_auditMutex;
bool g_auditing = false;
std::thread::id g_auditThread;
std::map<jobject, std::string> g_live;
int g_created = 0;
int g_deleted = 0;

bool audited() { return g_auditing && std::this_thread::get_id() == g_auditThread; }

// Whether a call came from this program (the game's code is linked into it). The JDK's own native
// methods also run on the game thread while it calls into Java; their references go when they
// return to Java, so only the program's own calls are counted.
bool fromProgram(void* caller) {
    static void* programBase = [] {
        Dl_info self{};
        ::dladdr(reinterpret_cast<void*>(&vm), &self);
        return self.dli_fbase;
    }();
    Dl_info info{};
    return ::dladdr(caller, &info) != 0 && info.dli_fbase == programBase;
}

template <class T>
T made(T ref, const char* fn, void* caller) {
    if (!ref || !fromProgram(caller)) return ref;
    std::lock_guard<std::mutex> lock(g_auditMutex);
    if (audited()) {
        g_live[ref] = fn;
        ++g_created;
    }
    return ref;
}

jclass JNICALL auditFindClass(JNIEnv* e, const char* name) { return made(g_original.FindClass(e, name), "FindClass", __builtin_return_address(0)); }
jclass JNICALL auditGetObjectClass(JNIEnv* e, jobject o) {
    return made(g_original.GetObjectClass(e, o), "GetObjectClass", __builtin_return_address(0));
}
jclass JNICALL auditGetSuperclass(JNIEnv* e, jclass c) { return made(g_original.GetSuperclass(e, c), "GetSuperclass", __builtin_return_address(0)); }
jstring JNICALL auditNewString(JNIEnv* e, const jchar* s, jsize n) {
    return made(g_original.NewString(e, s, n), "NewString", __builtin_return_address(0));
}
jstring JNICALL auditNewStringUTF(JNIEnv* e, const char* s) {
    return made(g_original.NewStringUTF(e, s), "NewStringUTF", __builtin_return_address(0));
}
jthrowable JNICALL auditExceptionOccurred(JNIEnv* e) {
    return made(g_original.ExceptionOccurred(e), "ExceptionOccurred", __builtin_return_address(0));
}
jobject JNICALL auditNewLocalRef(JNIEnv* e, jobject o) { return made(g_original.NewLocalRef(e, o), "NewLocalRef", __builtin_return_address(0)); }
jobject JNICALL auditCallObjectMethodA(JNIEnv* e, jobject o, jmethodID m, const jvalue* a) {
    return made(g_original.CallObjectMethodA(e, o, m, a), "CallObjectMethodA", __builtin_return_address(0));
}
jobject JNICALL auditCallObjectMethodV(JNIEnv* e, jobject o, jmethodID m, va_list a) {
    return made(g_original.CallObjectMethodV(e, o, m, a), "CallObjectMethodV", __builtin_return_address(0));
}
jobject JNICALL auditCallObjectMethod(JNIEnv* e, jobject o, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = made(g_original.CallObjectMethodV(e, o, m, a), "CallObjectMethod", __builtin_return_address(0));
    va_end(a);
    return r;
}
jobject JNICALL auditCallStaticObjectMethodA(JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
    return made(g_original.CallStaticObjectMethodA(e, c, m, a), "CallStaticObjectMethodA", __builtin_return_address(0));
}
jobject JNICALL auditCallStaticObjectMethodV(JNIEnv* e, jclass c, jmethodID m, va_list a) {
    return made(g_original.CallStaticObjectMethodV(e, c, m, a), "CallStaticObjectMethodV", __builtin_return_address(0));
}
jobject JNICALL auditCallStaticObjectMethod(JNIEnv* e, jclass c, jmethodID m, ...) {
    va_list a;
    va_start(a, m);
    jobject r = made(g_original.CallStaticObjectMethodV(e, c, m, a), "CallStaticObjectMethod", __builtin_return_address(0));
    va_end(a);
    return r;
}
jobject JNICALL auditGetObjectArrayElement(JNIEnv* e, jobjectArray arr, jsize i) {
    return made(g_original.GetObjectArrayElement(e, arr, i), "GetObjectArrayElement", __builtin_return_address(0));
}
jobject JNICALL auditGetStaticObjectField(JNIEnv* e, jclass c, jfieldID f) {
    return made(g_original.GetStaticObjectField(e, c, f), "GetStaticObjectField", __builtin_return_address(0));
}
jobject JNICALL auditGetObjectField(JNIEnv* e, jobject o, jfieldID f) {
    return made(g_original.GetObjectField(e, o, f), "GetObjectField", __builtin_return_address(0));
}
void JNICALL auditDeleteLocalRef(JNIEnv* e, jobject o) {
    if (fromProgram(__builtin_return_address(0))) {
        std::lock_guard<std::mutex> lock(g_auditMutex);
        if (audited() && o) {
            g_live.erase(o);
            ++g_deleted;
        }
    }
    g_original.DeleteLocalRef(e, o);
}

bool installAudit(JavaVM* vm) {
    jvmtiEnv* ti = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&ti), JVMTI_VERSION_1_2) != JNI_OK || !ti) return false;
    jniNativeInterface* table = nullptr;
    if (ti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE || !table) return false;
    g_original = *table;
    ti->Deallocate(reinterpret_cast<unsigned char*>(table));
    g_audited = g_original;
    g_audited.FindClass = &auditFindClass;
    g_audited.GetObjectClass = &auditGetObjectClass;
    g_audited.GetSuperclass = &auditGetSuperclass;
    g_audited.NewString = &auditNewString;
    g_audited.NewStringUTF = &auditNewStringUTF;
    g_audited.ExceptionOccurred = &auditExceptionOccurred;
    g_audited.NewLocalRef = &auditNewLocalRef;
    g_audited.CallObjectMethodA = &auditCallObjectMethodA;
    g_audited.CallObjectMethodV = &auditCallObjectMethodV;
    g_audited.CallObjectMethod = &auditCallObjectMethod;
    g_audited.CallStaticObjectMethodA = &auditCallStaticObjectMethodA;
    g_audited.CallStaticObjectMethodV = &auditCallStaticObjectMethodV;
    g_audited.CallStaticObjectMethod = &auditCallStaticObjectMethod;
    g_audited.GetObjectArrayElement = &auditGetObjectArrayElement;
    g_audited.GetStaticObjectField = &auditGetStaticObjectField;
    g_audited.GetObjectField = &auditGetObjectField;
    g_audited.DeleteLocalRef = &auditDeleteLocalRef;
    return ti->SetJNIFunctionTable(&g_audited) == JVMTI_ERROR_NONE;
}

// The bridge's entry points, by their exported names: a name that does not match the Java side
// is not found here, a descriptor that does not match fails the registration.
bool registerEntries(JNIEnv* e, std::string& why) {
    for (std::size_t i = 0; i < JniPlatform::kEntryCount; ++i) {
        const JniPlatform::Entry& entry = JniPlatform::kEntries[i];
        std::string cls = entry.javaClass;
        const std::string simple = cls.substr(cls.rfind('/') + 1);
        const std::string symbol = "Java_com_Quillfen_Tamberlune_" + simple + "_" + entry.name;
        void* fn = ::dlsym(RTLD_DEFAULT, symbol.c_str());
        if (!fn || fn != entry.function) {
            why = "the exported symbol " + symbol + " is missing or is not the bridge's entry point";
            return false;
        }
        jclass c = e->FindClass(entry.javaClass);
        if (!c) {
            e->ExceptionClear();
            why = std::string("no class ") + entry.javaClass;
            return false;
        }
        JNINativeMethod m{const_cast<char*>(entry.name), const_cast<char*>(entry.descriptor), fn};
        const jint rc = e->RegisterNatives(c, &m, 1);
        e->DeleteLocalRef(c);
        if (rc != JNI_OK) {
            e->ExceptionClear();
            why = "RegisterNatives refused " + symbol + " with " + entry.descriptor;
            return false;
        }
    }
    return true;
}

JavaVM* start() {
    std::string lib;
    for (const std::string& c : candidates()) {
        if (exists(c)) {
            lib = c;
            break;
        }
    }
    if (lib.empty()) {
        g_whyNot = "no JVM found (no libjvm.so in $TAMBERLUNE_LIBJVM, under $JAVA_HOME or /usr/lib/jvm/*/lib/server)";
        return nullptr;
    }
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        g_whyNot = "cannot load " + lib + ": " + ::dlerror();
        return nullptr;
    }
    using Create = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<Create>(::dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) {
        g_whyNot = lib + " has no JNI_CreateJavaVM";
        return nullptr;
    }
    std::string classPath = std::string("-Djava.class.path=") + TAMBERLUNE_JNI_CLASSES;
    std::vector<JavaVMOption> options;
    for (const char* o : {"-Xrs", "-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData", "-XX:TieredStopAtLevel=1",
                          "-XX:-UseCompressedOops", "-XX:-UseCompressedClassPointers"})
        options.push_back({const_cast<char*>(o), nullptr});
    options.push_back({classPath.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* e = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&e), &args) != JNI_OK) {
        g_whyNot = "JNI_CreateJavaVM failed for " + lib;
        return nullptr;
    }
    if (!installAudit(vm)) {
        g_whyNot = "the JNI function table of " + lib + " cannot be audited through JVMTI";
        return nullptr;
    }
    if (!registerEntries(e, g_whyNot)) return nullptr;
    lune::jni::setJavaVM(vm);
    return vm;
}

jclass standIn(JNIEnv* e) {
    jclass c = e->FindClass("com/Quillfen/Tamberlune/StandIn");
    if (!c) e->ExceptionDescribe();
    return c;
}

void callStatic(const char* name, const char* descriptor, const jvalue* args) {
    JNIEnv* e = env();
    jclass c = standIn(e);
    jmethodID m = e->GetStaticMethodID(c, name, descriptor);
    e->CallStaticVoidMethodA(c, m, args);
    if (e->ExceptionCheck()) e->ExceptionDescribe();
    e->DeleteLocalRef(c);
}

std::string text(JNIEnv* e, jstring s) {
    std::string out;
    if (s) lune::jni::readString(e, s, 1u << 22, out);
    return out;
}

}  // namespace

JavaVM* vm() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        g_vm = start();
    }
    return g_vm;
}

const std::string& whyNot() { return g_whyNot; }

JNIEnv* env() {
    JNIEnv* e = nullptr;
    if (g_vm) g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    return e;
}

void reset() { callStatic("reset", "()V", nullptr); }

std::vector<std::vector<std::string>> drain() {
    JNIEnv* e = env();
    jclass c = standIn(e);
    jmethodID m = e->GetStaticMethodID(c, "drain", "()[[Ljava/lang/String;");
    auto all = static_cast<jobjectArray>(e->CallStaticObjectMethod(c, m));
    std::vector<std::vector<std::string>> out;
    for (jsize i = 0; all && i < e->GetArrayLength(all); ++i) {
        auto call = static_cast<jobjectArray>(e->GetObjectArrayElement(all, i));
        std::vector<std::string> row;
        for (jsize k = 0; k < e->GetArrayLength(call); ++k) {
            auto s = static_cast<jstring>(e->GetObjectArrayElement(call, k));
            row.push_back(s ? text(e, s) : "<null>");
            if (s) e->DeleteLocalRef(s);
        }
        e->DeleteLocalRef(call);
        out.push_back(row);
    }
    if (all) e->DeleteLocalRef(all);
    e->DeleteLocalRef(c);
    return out;
}

void failNext(const std::string& method) {
    JNIEnv* e = env();
    jvalue a;
    a.l = lune::jni::newString(e, method);
    callStatic("failNext", "(Ljava/lang/String;)V", &a);
    e->DeleteLocalRef(a.l);
}

void awaitCallbacks() { callStatic("awaitCallbacks", "()V", nullptr); }

std::vector<std::string> callbackThreads() {
    JNIEnv* e = env();
    jclass c = standIn(e);
    jmethodID m = e->GetStaticMethodID(c, "callbackThreads", "()[Ljava/lang/String;");
    auto all = static_cast<jobjectArray>(e->CallStaticObjectMethod(c, m));
    std::vector<std::string> out;
    for (jsize i = 0; all && i < e->GetArrayLength(all); ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(all, i));
        out.push_back(text(e, s));
        e->DeleteLocalRef(s);
    }
    if (all) e->DeleteLocalRef(all);
    e->DeleteLocalRef(c);
    return out;
}

void fire(const std::string& entry, const std::vector<std::optional<std::string>>& texts, int number) {
    JNIEnv* e = env();
    jclass stringClass = e->FindClass("java/lang/String");
    jobjectArray arr = e->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i]) continue;
        jstring s = lune::jni::newString(e, *texts[i]);
        e->SetObjectArrayElement(arr, static_cast<jsize>(i), s);
        e->DeleteLocalRef(s);
    }
    jvalue a[3];
    a[0].l = lune::jni::newString(e, entry);
    a[1].l = arr;
    a[2].i = number;
    callStatic("fire", "(Ljava/lang/String;[Ljava/lang/String;I)V", a);
    e->DeleteLocalRef(a[0].l);
    e->DeleteLocalRef(arr);
    e->DeleteLocalRef(stringClass);
}

void fireLong(const std::string& entry, int n) {
    JNIEnv* e = env();
    jvalue a[2];
    a[0].l = lune::jni::newString(e, entry);
    a[1].i = n;
    callStatic("fireLong", "(Ljava/lang/String;I)V", a);
    e->DeleteLocalRef(a[0].l);
}

void setAnswer(const char* field, const std::string& value) {
    JNIEnv* e = env();
    jclass c = standIn(e);
    jfieldID f = e->GetStaticFieldID(c, field, "Ljava/lang/String;");
    jstring s = lune::jni::newString(e, value);
    e->SetStaticObjectField(c, f, s);
    e->DeleteLocalRef(s);
    e->DeleteLocalRef(c);
}

void auditBegin() {
    std::lock_guard<std::mutex> lock(g_auditMutex);
    g_live.clear();
    g_created = 0;
    g_deleted = 0;
    g_auditThread = std::this_thread::get_id();
    g_auditing = true;
}

AuditResult auditEnd() {
    std::lock_guard<std::mutex> lock(g_auditMutex);
    g_auditing = false;
    AuditResult r;
    for (const auto& [ref, fn] : g_live) r.leaked.push_back(fn);
    r.created = g_created;
    r.deleted = g_deleted;
    g_live.clear();
    return r;
}

}  // namespace jvmtest
