// libcurl linked into the program (a static libcurl): the table points at its functions.
#include "nettools/Curl.h"

namespace hostrune {

const CurlFunctions* curl() {
    static const CurlFunctions functions{&::curl_global_init, &::curl_share_init,  &::curl_share_setopt,
                                         &::curl_easy_init,   &::curl_easy_setopt, &::curl_easy_perform,
                                         &::curl_easy_getinfo, &::curl_easy_cleanup, &::curl_slist_append,
                                         &::curl_slist_free_all};
    return &functions;
}

bool useCurlLibrary(const QString&, int) {
    return false;
}

} // namespace hostrune
