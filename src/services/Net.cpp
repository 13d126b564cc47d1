#include "services/Net.h"

#include "services/ConnectEngine.h"
#include "services/TextRules.h"

#include <cmath>

namespace hostrune {

long long portNumberFromText(QStringView portText) {
    const double value = std::trunc(textToNumber(portText));
    // Far outside any port; only the sign matters for the connect's rule, and the cast must stay defined.
    if (!(value > -1e15)) {
        return std::isnan(value) ? 0 : -1;
    }
    if (value > 1e15) {
        return static_cast<long long>(1e15);
    }
    return static_cast<long long>(value);
}

bool connectToHost(const QString& host, long long port, int timeoutMs, const std::atomic<bool>* stop) {
    return net::connectOnce(host.toStdString(), port, timeoutMs, stop);
}

void connectToHosts(const std::vector<HostPort>& targets, const ConcurrentConnectOptions& options,
                    const std::function<void(std::size_t, bool)>& onResult, const std::atomic<bool>* stop) {
    std::vector<net::ConnectTarget> plain;
    plain.reserve(targets.size());
    for (const HostPort& target : targets) {
        plain.push_back({target.host.toStdString(), target.port});
    }
    net::connectMany(plain, {options.timeoutMs, options.maxInFlight, options.lookupThreads}, onResult, stop);
}

QString firstIpv4Address(const QString& host) {
    std::string dotted;
    return net::firstIpv4Address(host.toStdString(), dotted) ? QString::fromStdString(dotted) : QString();
}

int pingHost(const QString& host, int timeoutMs, const std::atomic<bool>* stop) {
    return net::pingOnce(host.toStdString(), timeoutMs, stop);
}

} // namespace hostrune
