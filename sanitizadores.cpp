// Compiled into every program of a sanitized build: the options the runtime starts with, before
// those of ASAN_OPTIONS, which may still override them.
#if defined(__SANITIZE_ADDRESS__)
// The runtime of GCC 12 (of LLVM before 17) takes a dynamic TLS block that starts 16 bytes into a
// page for one laid out by glibc 2.19 and reads the two words before it as the block's bounds.
// Since glibc 2.25 those words are the allocator's own header: now and then LeakSanitizer scans
// that garbage range at exit and dies after every check has passed ("Tracer caught signal 11").
// The blocks are heap allocations, which LeakSanitizer reaches from the thread's TLS vector
// without the interception.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
