#pragma once

#include <QString>
#include <curl/curl.h>

namespace hostrune {

// The libcurl functions the HTTP routine calls, in one table.
struct CurlFunctions {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_share_init) shareInit = nullptr;
    decltype(&::curl_share_setopt) shareSetopt = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// libcurl for this process; null when it cannot be had, and a request then fails as one whose transfer could not be
// set up. A shared libcurl is loaded on the first call rather than at start: with the libraries it brings (TLS,
// Kerberos, LDAP, SSH, ...) it was about thirty of the program's shared libraries, and loading them took a large
// part of the time to the window. A static libcurl (the Windows build) is simply linked.
const CurlFunctions* curl();

// Where libcurl is loaded: names the library file (QLibrary's name and version) the first call of curl() loads; false,
// changing nothing, once that call has been made. For tests.
bool useCurlLibrary(const QString& name, int version);

} // namespace hostrune
