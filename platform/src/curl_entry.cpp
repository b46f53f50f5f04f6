// libcurl's entry points for the programs of this platform (the quote
// download, the About window's version line), loaded at their first use
// rather than when a program starts: libcurl and the two dozen libraries it
// brings (TLS, Kerberos, LDAP, ...) take longer to load than the desktop view
// needs to show its first window. Each entry forwards to the library's own;
// while it cannot be loaded, handles cannot be had and every call fails as
// libcurl reports a failure.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cstdarg>
#include <dlfcn.h>

#define CURL_ENTRY extern "C" __attribute__((visibility("hidden")))

namespace {

struct Entries {
    CURL *(*easyInit)(void);
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    CURLcode (*easyPerform)(CURL *);
    void (*easyCleanup)(CURL *);
    char *(*easyEscape)(CURL *, const char *, int);
    void (*free)(void *);
    CURLM *(*multiInit)(void);
    CURLMcode (*multiAddHandle)(CURLM *, CURL *);
    CURLMcode (*multiRemoveHandle)(CURLM *, CURL *);
    CURLMcode (*multiPerform)(CURLM *, int *);
    CURLMcode (*multiPoll)(CURLM *, struct curl_waitfd *, unsigned int, int, int *);
    CURLMsg *(*multiInfoRead)(CURLM *, int *);
    CURLMcode (*multiCleanup)(CURLM *);
    char *(*version)(void);
};

template <class F> bool Find(void *library, const char *name, F &entry)
{
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

// The entries, or null when the library or one of them is missing.
const Entries *Curl(void)
{
    static Entries entries;
    static int state = 0; // 0: not tried, 1: loaded, -1: missing
    if (state == 0) {
        void *library = dlopen(CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
        bool found = library != nullptr && Find(library, "curl_easy_init", entries.easyInit) &&
                     Find(library, "curl_easy_setopt", entries.easySetopt) &&
                     Find(library, "curl_easy_getinfo", entries.easyGetinfo) &&
                     Find(library, "curl_easy_perform", entries.easyPerform) &&
                     Find(library, "curl_easy_cleanup", entries.easyCleanup) &&
                     Find(library, "curl_easy_escape", entries.easyEscape) && Find(library, "curl_free", entries.free) &&
                     Find(library, "curl_multi_init", entries.multiInit) &&
                     Find(library, "curl_multi_add_handle", entries.multiAddHandle) &&
                     Find(library, "curl_multi_remove_handle", entries.multiRemoveHandle) &&
                     Find(library, "curl_multi_perform", entries.multiPerform) &&
                     Find(library, "curl_multi_poll", entries.multiPoll) &&
                     Find(library, "curl_multi_info_read", entries.multiInfoRead) &&
                     Find(library, "curl_multi_cleanup", entries.multiCleanup) &&
                     Find(library, "curl_version", entries.version);
        state = found ? 1 : -1; // the library stays loaded for the run
    }
    return state == 1 ? &entries : nullptr;
}

// Every option and every answer the program uses is one machine word (a
// long, a curl_off_t or a pointer), so one word is handed on.
void *Word(va_list arguments) { return va_arg(arguments, void *); }

} // namespace

CURL_ENTRY CURL *curl_easy_init(void) { return Curl() ? Curl()->easyInit() : nullptr; }

// libcurl declares the two with an enum before the ellipsis, as its own
// definitions have it; the enum is an int, which va_start takes as it is.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif

CURL_ENTRY CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    void *value = Word(arguments);
    va_end(arguments);
    return Curl() ? Curl()->easySetopt(handle, option, value) : CURLE_FAILED_INIT;
}

CURL_ENTRY CURLcode curl_easy_getinfo(CURL *handle, CURLINFO info, ...)
{
    va_list arguments;
    va_start(arguments, info);
    void *where = Word(arguments);
    va_end(arguments);
    return Curl() ? Curl()->easyGetinfo(handle, info, where) : CURLE_FAILED_INIT;
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

CURL_ENTRY CURLcode curl_easy_perform(CURL *handle) { return Curl() ? Curl()->easyPerform(handle) : CURLE_FAILED_INIT; }

CURL_ENTRY void curl_easy_cleanup(CURL *handle)
{
    if (Curl())
        Curl()->easyCleanup(handle);
}

CURL_ENTRY char *curl_easy_escape(CURL *handle, const char *text, int length)
{
    return Curl() ? Curl()->easyEscape(handle, text, length) : nullptr;
}

CURL_ENTRY void curl_free(void *pointer)
{
    if (Curl())
        Curl()->free(pointer);
}

CURL_ENTRY CURLM *curl_multi_init(void) { return Curl() ? Curl()->multiInit() : nullptr; }

CURL_ENTRY CURLMcode curl_multi_add_handle(CURLM *multi, CURL *handle)
{
    return Curl() ? Curl()->multiAddHandle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURL_ENTRY CURLMcode curl_multi_remove_handle(CURLM *multi, CURL *handle)
{
    return Curl() ? Curl()->multiRemoveHandle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURL_ENTRY CURLMcode curl_multi_perform(CURLM *multi, int *running)
{
    return Curl() ? Curl()->multiPerform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURL_ENTRY CURLMcode curl_multi_poll(CURLM *multi, struct curl_waitfd *extra, unsigned int count, int timeout,
                                     int *ready)
{
    return Curl() ? Curl()->multiPoll(multi, extra, count, timeout, ready) : CURLM_INTERNAL_ERROR;
}

CURL_ENTRY CURLMsg *curl_multi_info_read(CURLM *multi, int *left)
{
    return Curl() ? Curl()->multiInfoRead(multi, left) : nullptr;
}

CURL_ENTRY CURLMcode curl_multi_cleanup(CURLM *multi)
{
    return Curl() ? Curl()->multiCleanup(multi) : CURLM_INTERNAL_ERROR;
}

CURL_ENTRY char *curl_version(void)
{
    static char missing[] = "libcurl (not found)";
    return Curl() ? Curl()->version() : missing;
}
