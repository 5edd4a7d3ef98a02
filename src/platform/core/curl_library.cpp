#include "curl_library.h"

#include <QLibrary>
#include <mutex>

namespace vellaro {

namespace {

// The name the system's linker gives libcurl; it has not changed since 2006.
constexpr int CurlSoVersion = 4;

struct LoadedCurl {
    CurlApi api{};
    QString error;
    bool ready = false;
};

template <typename Function> bool resolve(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

LoadedCurl load() {
    LoadedCurl loaded;
    // Kept for the life of the program: handles and callbacks point into it.
    static QLibrary library(QStringLiteral("curl"), CurlSoVersion);
    if (!library.load()) {
        loaded.error = QStringLiteral("libcurl could not be opened: ") + library.errorString();
        return loaded;
    }
    CurlApi& api = loaded.api;
    CURLcode (*globalInit)(long) = nullptr;
    if (!resolve(library, "curl_global_init", globalInit) ||
        !resolve(library, "curl_easy_init", api.easyInit) ||
        !resolve(library, "curl_easy_setopt", api.easySetopt) ||
        !resolve(library, "curl_easy_perform", api.easyPerform) ||
        !resolve(library, "curl_easy_getinfo", api.easyGetinfo) ||
        !resolve(library, "curl_easy_reset", api.easyReset) ||
        !resolve(library, "curl_easy_cleanup", api.easyCleanup) ||
        !resolve(library, "curl_easy_strerror", api.easyStrerror) ||
        !resolve(library, "curl_slist_append", api.slistAppend) ||
        !resolve(library, "curl_slist_free_all", api.slistFreeAll)) {
        loaded.error = QStringLiteral("libcurl is too old: ") + library.errorString();
        return loaded;
    }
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
    return loaded.ready ? &loaded.api : nullptr;
}

} // namespace vellaro
