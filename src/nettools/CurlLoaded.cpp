// libcurl as a shared library, loaded on the first request.
#include "nettools/Curl.h"

#include <QLibrary>
#include <QtDebug>
#include <mutex>
#include <type_traits>

namespace hostrune {

namespace {

std::mutex nameMutex;
QString libraryName = QStringLiteral("curl");
int libraryVersion = 4; // libcurl.so.4, its file name since 2006
bool libraryChosen = false;

struct Loaded {
    CurlFunctions functions;
    bool complete = false;
};

Loaded load() {
    QString name;
    int version = 0;
    {
        std::lock_guard guard(nameMutex);
        libraryChosen = true;
        name = libraryName;
        version = libraryVersion;
    }
    Loaded loaded;
    // Never unloaded: the cookie store and transfers on detached threads may use it until the end.
    QLibrary library(name, version);
    QString problem;
    const auto take = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(symbol));
        if (!slot && problem.isEmpty()) {
            problem = library.errorString();
        }
    };
    if (!library.load()) {
        problem = library.errorString();
    } else {
        CurlFunctions& f = loaded.functions;
        take(f.globalInit, "curl_global_init");
        take(f.shareInit, "curl_share_init");
        take(f.shareSetopt, "curl_share_setopt");
        take(f.easyInit, "curl_easy_init");
        take(f.easySetopt, "curl_easy_setopt");
        take(f.easyPerform, "curl_easy_perform");
        take(f.easyGetinfo, "curl_easy_getinfo");
        take(f.easyCleanup, "curl_easy_cleanup");
        take(f.slistAppend, "curl_slist_append");
        take(f.slistFreeAll, "curl_slist_free_all");
    }
    loaded.complete = problem.isEmpty();
    if (!loaded.complete) {
        // Every HTTP request fails from here on; the terminal tells why.
        qWarning().noquote() << "libcurl could not be loaded; HTTP requests fail:" << problem;
    }
    return loaded;
}

} // namespace

const CurlFunctions* curl() {
    static const Loaded loaded = load();
    return loaded.complete ? &loaded.functions : nullptr;
}

bool useCurlLibrary(const QString& name, int version) {
    std::lock_guard guard(nameMutex);
    if (libraryChosen) {
        return false;
    }
    libraryName = name;
    libraryVersion = version;
    return true;
}

} // namespace hostrune
