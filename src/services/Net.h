#pragma once

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace hostrune {

// The port number a typed port text stands for: its leading decimal number truncated toward zero, 0 when the
// text does not start with one. The connect turns 0 or less into 1 and keeps the low 16 bits.
long long portNumberFromText(QStringView portText);

// One TCP connect attempt (dotted IPv4 text used as it is, other texts looked up, the first IPv4 address taken);
// true when connected within `timeoutMs`. The connection is closed at once. A set `stop` ends the wait early.
bool connectToHost(const QString& host, long long port, int timeoutMs, const std::atomic<bool>* stop = nullptr);

// The dotted IPv4 address of `host`: itself when it is one, else the first IPv4 address the system's resolver gives;
// empty when there is none. Blocks as long as the resolver takes.
QString firstIpv4Address(const QString& host);

struct HostPort {
    QString host;
    long long port = 0;
};

struct ConcurrentConnectOptions {
    int timeoutMs = 3000;
    int maxInFlight = 0; // 0: as many as the system allows
    int lookupThreads = 4;
};

// Tries every target once, concurrently and bounded, calling `onResult(index, connected)` on the calling thread
// as results come in. Returns when all are known or soon after `stop` is set.
void connectToHosts(const std::vector<HostPort>& targets, const ConcurrentConnectOptions& options,
                    const std::function<void(std::size_t index, bool connected)>& onResult,
                    const std::atomic<bool>* stop = nullptr);

// One ICMP echo: the round trip in milliseconds, or -1 (no such host, no ICMP allowed, no reply in time).
int pingHost(const QString& host, int timeoutMs, const std::atomic<bool>* stop = nullptr);

} // namespace hostrune
