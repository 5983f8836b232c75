// The JVM in this program handles its own SIGSEGV (implicit null checks, safepoint polls), so the
// address sanitizer leaves that signal to it; and what the JVM keeps allocated to the end of the
// process is not a leak of ours. Options given in ASAN_OPTIONS / LSAN_OPTIONS still apply on top.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjava.so\n"
           "leak:libjli.so\n";
}
