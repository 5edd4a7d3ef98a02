/*
 * Opens libcurl at run time, fills a table of its entry points and initialises it, all on the
 * first request. The outcome, good or bad, is kept in one static that every later call reads, so a
 * failed load is not tried again and gives the same error text each time.
 */
#include "curl_library.h"

#include "library_symbols.h"

namespace vellaro {

namespace {

// The name the system's linker gives libcurl; it has not changed since 2006.
constexpr int CurlSoVersion = 4;

// The outcome of the single load attempt: error is set when ready is false, and api may then be
// only partly filled.
struct LoadedCurl {
    CurlApi api{};
    QString error;
    bool ready = false;
};

LoadedCurl load() {
    LoadedCurl loaded;
    // Kept for the life of the program: handles and callbacks point into it.
    static QLibrary library(QStringLiteral("curl"), CurlSoVersion);
    if (!library.load()) {
        loaded.error = QStringLiteral("libcurl could not be opened: ") + library.errorString();
        return loaded;
    }
    CurlApi& api = loaded.api;
    // Needed only here, so it stays out of the table that callers get.
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first name that does not resolve, leaving the later pointers null.
    if (!ResolveSymbol(library, "curl_global_init", globalInit) ||
        !ResolveSymbol(library, "curl_easy_init", api.easyInit) ||
        !ResolveSymbol(library, "curl_easy_setopt", api.easySetopt) ||
        !ResolveSymbol(library, "curl_easy_perform", api.easyPerform) ||
        !ResolveSymbol(library, "curl_easy_getinfo", api.easyGetinfo) ||
        !ResolveSymbol(library, "curl_easy_reset", api.easyReset) ||
        !ResolveSymbol(library, "curl_easy_cleanup", api.easyCleanup) ||
        !ResolveSymbol(library, "curl_easy_strerror", api.easyStrerror) ||
        !ResolveSymbol(library, "curl_slist_append", api.slistAppend) ||
        !ResolveSymbol(library, "curl_slist_free_all", api.slistFreeAll) ||
        !ResolveSymbol(library, "curl_multi_init", api.multiInit) ||
        !ResolveSymbol(library, "curl_multi_add_handle", api.multiAddHandle) ||
        !ResolveSymbol(library, "curl_multi_remove_handle", api.multiRemoveHandle) ||
        !ResolveSymbol(library, "curl_multi_perform", api.multiPerform) ||
        !ResolveSymbol(library, "curl_multi_poll", api.multiPoll) ||
        !ResolveSymbol(library, "curl_multi_wakeup", api.multiWakeup) ||
        !ResolveSymbol(library, "curl_multi_timeout", api.multiTimeout) ||
        !ResolveSymbol(library, "curl_multi_fdset", api.multiFdset) ||
        !ResolveSymbol(library, "curl_multi_info_read", api.multiInfoRead) ||
        !ResolveSymbol(library, "curl_multi_cleanup", api.multiCleanup)) {
        loaded.error = QStringLiteral("libcurl is too old: ") + library.errorString();
        return loaded;
    }
    // Runs after every name is resolved, so that easyStrerror can already explain a failure.
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        loaded.error = QStringLiteral("libcurl could not be initialised: ") +
                       QString::fromUtf8(api.easyStrerror(code));
        return loaded;
    }
    loaded.ready = true;
    return loaded;
}

} // namespace

const CurlApi* LoadCurl(QString* error) {
    // A static is set up once even when threads ask together, as curl_global_init needs.
    static const LoadedCurl loaded = load();
    if (!loaded.ready && error)
        *error = loaded.error;
    // Points into the static above: callers share it and must not free it.
    return loaded.ready ? &loaded.api : nullptr;
}

} // namespace vellaro
