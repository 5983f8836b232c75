#include "engine/platform/Jni.h"

#include <pthread.h>

#include <atomic>
#include <vector>

#include "engine/core/Log.h"

namespace lune::jni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
pthread_key_t g_detachKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

// Runs when a thread we attached ends: a thread that dies attached keeps the machine from
// unloading and leaks its Java thread object.
void detachAtExit(void* vm) {
    if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeKey() { pthread_key_create(&g_detachKey, &detachAtExit); }

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* javaVM() { return g_vm.load(); }

JNIEnv* env() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* e = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6);
    if (got == JNI_OK) return e;
    if (got != JNI_EDETACHED) {
        lune::log("jni: GetEnv failed (%d)", static_cast<int>(got));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) {
        lune::log("jni: cannot attach this thread to the virtual machine");
        return nullptr;
    }
    pthread_once(&g_keyOnce, &makeKey);
    pthread_setspecific(g_detachKey, vm);
    return e;
}

void StaticMethod::release() {
    if (env && cls) env->DeleteLocalRef(cls);
    cls = nullptr;
    method = nullptr;
}

bool findStaticMethod(StaticMethod& out, const char* classPath, const char* name, const char* descriptor) {
    out = StaticMethod{};
    JNIEnv* e = env();
    if (!e) {
        lune::log("jni: no virtual machine for %s.%s", classPath, name);
        return false;
    }
    // Whatever an earlier caller left pending would make every call below undefined.
    clearException(e, "jni: exception left pending before a lookup");
    jclass cls = e->FindClass(classPath);
    if (!cls) {
        clearException(e, "jni: FindClass");
        lune::log("jni: class %s not found", classPath);
        return false;
    }
    jmethodID id = e->GetStaticMethodID(cls, name, descriptor);
    if (!id) {
        clearException(e, "jni: GetStaticMethodID");
        lune::log("jni: static method %s.%s%s not found", classPath, name, descriptor);
        e->DeleteLocalRef(cls);
        return false;
    }
    out.env = e;
    out.cls = cls;
    out.method = id;
    return true;
}

bool clearException(JNIEnv* e, const char* where) {
    if (!e || !e->ExceptionCheck()) return false;
    jthrowable thrown = e->ExceptionOccurred();
    e->ExceptionClear();
    std::string text = "(no description)";
    if (thrown) {
        jclass cls = e->GetObjectClass(thrown);
        jmethodID toString = cls ? e->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto s = static_cast<jstring>(e->CallObjectMethodA(thrown, toString, nullptr));
            if (e->ExceptionCheck()) {
                e->ExceptionClear();  // toString itself threw; keep the plain description
            } else if (s) {
                std::string described;
                if (readString(e, s, 4096, described) == ReadResult::Ok) text = described;
            }
            if (s) e->DeleteLocalRef(s);
        } else {
            e->ExceptionClear();
        }
        if (cls) e->DeleteLocalRef(cls);
        e->DeleteLocalRef(thrown);
    }
    lune::log("%s: %s", where, text.c_str());
    return true;
}

std::u16string utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* s, std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

jstring newString(JNIEnv* e, const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring s = e->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (!s) clearException(e, "jni: NewString");
    return s;
}

ReadResult readString(JNIEnv* e, jstring s, std::size_t maxUnits, std::string& out) {
    out.clear();
    if (!s) return ReadResult::Null;
    const jsize n = e->GetStringLength(s);
    if (n < 0 || static_cast<std::size_t>(n) > maxUnits) return ReadResult::TooLong;
    std::vector<jchar> units(static_cast<std::size_t>(n));
    if (n > 0) e->GetStringRegion(s, 0, n, units.data());
    if (clearException(e, "jni: GetStringRegion")) return ReadResult::Null;
    out = utf16ToUtf8(reinterpret_cast<const char16_t*>(units.data()), units.size());
    return ReadResult::Ok;
}

}  // namespace lune::jni
