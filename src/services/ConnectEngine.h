#pragma once

// TCP connect attempts and the ICMP echo, as the monitor, the port probe and the ping test use them: one engine
// for every system, over the system's own part (platform/NetPlatform.h). Plain C++ types only (host texts in
// UTF-8), so the Windows platform tests build it without Qt; services/Net.h is its Qt face.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hostrune::net {

// The port actually connected to: 0 or less becomes 1, then only the low 16 bits count (65536 is port 0).
std::uint16_t effectivePort(long long port);

// One TCP connect attempt to `host` (dotted IPv4 text used as it is, any other text looked up by name, the first
// IPv4 address taken; an empty host fails at once) on effectivePort(port). True when the connection was made
// within `timeoutMs`. The connection is closed before the call returns; nothing is sent on it. A set `stop` flag
// ends the attempt within about 50 ms as not connected.
bool connectOnce(const std::string& host, long long port, int timeoutMs, const std::atomic<bool>* stop = nullptr);

// The dotted IPv4 address of `host`: the host itself when it is one, otherwise the first IPv4 address the system's
// resolver gives. False when there is none (an empty host fails at once).
bool firstIpv4Address(const std::string& host, std::string& dotted);

struct ConnectTarget {
    std::string host;
    long long port = 0;
};

struct ConnectManyOptions {
    int timeoutMs = 3000;   // per attempt, counted from its connect; name look-ups are not counted
    int maxInFlight = 0;    // attempts under way at once; 0 (or less): as many as the system allows (connectBound)
    int lookupThreads = 4;  // name look-ups run beside the connects, never in their way
};

// The most attempts the system lets connectMany have under way at once (on POSIX the open-file limit, whose soft
// value is raised to the hard one on first use, less a margin for the rest of the program).
int connectBound();

// Tries every target once, concurrently, with at most maxInFlight attempts open at a time, and calls
// `onResult(index, connected)` on the calling thread as each result becomes known (any order; each index once).
// Returns when every result was reported, or soon after `stop` is set (results not yet known are then not
// reported). Uses a fixed number of threads whatever the number of targets.
void connectMany(const std::vector<ConnectTarget>& targets, const ConnectManyOptions& options,
                 const std::function<void(std::size_t index, bool connected)>& onResult,
                 const std::atomic<bool>* stop = nullptr);

// Sends one ICMP echo request with an empty payload to `host` (dotted IPv4 or the first IPv4 address of a name)
// and waits up to `timeoutMs` for its reply. The round trip in milliseconds, or -1 when the host does not
// resolve, the system allows no ICMP socket to this process, or no reply came in time (or `stop` was set).
// On Linux an ICMP datagram socket is tried first (allowed to the groups in net.ipv4.ping_group_range), then a
// raw socket (needs CAP_NET_RAW); Windows asks its ICMP service (IcmpSendEcho), whose wait the stop flag cannot
// interrupt.
int pingOnce(const std::string& host, int timeoutMs, const std::atomic<bool>* stop = nullptr);

} // namespace hostrune::net
