#pragma once

#include <QString>
#include <curl/curl.h>

namespace vellaro {

// libcurl's entry points. The library is opened at the first transfer instead of being linked:
// it brings two dozen libraries of its own, whose loading was half the start-up time of every
// build and convert, which never send anything.
struct CurlApi {
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyReset)(CURL*);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// The opened and initialised library, or null when it cannot be opened; *error then says why.
const CurlApi* LoadCurl(QString* error = nullptr);

} // namespace vellaro
