// Built into every test program of a sanitizer build, so that a bare ctest run gets the same
// runtime options as the test script.
//
// intercept_tls_get_addr=0: GCC 12's AddressSanitizer intercepts __tls_get_addr and, when the
// thread storage block of a dlopen'd library (the Firebird client's, for one) starts 16 bytes
// into a page, takes its own allocation header for glibc's and records a bogus range; the leak
// scanner then crashes on that range at exit, after every test passed.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
