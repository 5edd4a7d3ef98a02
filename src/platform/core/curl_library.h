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
    // A session drives its transfers itself (curl_upload_session.cpp).
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*multiPerform)(CURLM*, int*);
    CURLMcode (*multiPoll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
    CURLMcode (*multiWakeup)(CURLM*);
    CURLMcode (*multiTimeout)(CURLM*, long*);
    CURLMcode (*multiFdset)(CURLM*, fd_set*, fd_set*, fd_set*, int*);
    CURLMsg* (*multiInfoRead)(CURLM*, int*);
    CURLMcode (*multiCleanup)(CURLM*);
};

// The opened and initialised library, or null when it cannot be opened; *error then says why.
const CurlApi* LoadCurl(QString* error = nullptr);

} // namespace vellaro
