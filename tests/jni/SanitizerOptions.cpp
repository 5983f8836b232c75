// The JVM in this program handles its own SIGSEGV (implicit null checks, safepoint polls), so the
// address sanitizer leaves that signal to it; and what the JVM keeps allocated to the end of the
// process is not a leak of ours. Options given in ASAN_OPTIONS / LSAN_OPTIONS still apply on top.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjava.so\n"
           "leak:libjli.so\n"
           // What the C library and GLib keep in thread-local storage, unseen with use_tls=0 below.
           "leak:g_malloc0\n"
           "leak:add_to_global_resize\n"
           "leak:_dlerror_run\n"
           "leak:_dl_exception_create_format\n";
}

// The JVM's dynamic TLS blocks are not laid out as the leak checker expects (it reads a bogus block
// and stops); thread-local roots are left out of its scan instead.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
