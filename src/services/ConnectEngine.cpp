#include "services/ConnectEngine.h"

#include "services/platform/NetPlatform.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace hostrune::net {

namespace {

using platform::Clock;
using platform::ConnectSet;
using platform::ConnectStart;
using platform::FinishedConnect;
using platform::Ipv4Address;
using platform::kStopCheckMs;
using platform::millisecondsUntil;
using platform::NetSystem;
using platform::stopRequested;

// A text with a zero character in it would be looked up as its first part, so it fails instead.
bool usableHost(const std::string& host) {
    return !host.empty() && host.find('\0') == std::string::npos;
}

// The dotted address, or the first IPv4 address a look-up gives.
bool resolveAddress(NetSystem& system, const std::string& host, Ipv4Address& address) {
    if (!usableHost(host) || !system.socketsReady()) {
        return false;
    }
    return system.dottedAddress(host, address) || system.lookUpName(host, address);
}

// Name look-ups of one connectMany call, run on a few threads of their own so that a slow name server holds
// up only the hosts that need it. The caller collects the answers at each turn of its loop; each answer wakes
// the caller's wait.
class LookupPool {
public:
    LookupPool(NetSystem& system, const std::vector<ConnectTarget>& targets, std::vector<std::size_t> names,
               int threads, ConnectSet& wakeup, const std::atomic<bool>* stop)
        : m_system(system), m_targets(targets), m_todo(names.begin(), names.end()), m_wakeup(wakeup), m_stop(stop) {
        const std::size_t count = std::min<std::size_t>(std::max(threads, 1), names.size());
        for (std::size_t i = 0; i < count; ++i) {
            m_threads.emplace_back([this] { run(); });
        }
    }

    ~LookupPool() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_todo.clear();
        }
        // A look-up already in the resolver cannot be interrupted; its thread ends when it returns.
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    std::vector<std::pair<std::size_t, std::optional<Ipv4Address>>> takeFinished() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_finished, {});
    }

private:
    void run() {
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard lock(m_mutex);
                if (m_quit || m_todo.empty() || stopRequested(m_stop)) {
                    return;
                }
                index = m_todo.front();
                m_todo.pop_front();
            }
            Ipv4Address address;
            std::optional<Ipv4Address> result;
            if (resolveAddress(m_system, m_targets[index].host, address)) {
                result = address;
            }
            {
                std::lock_guard lock(m_mutex);
                m_finished.emplace_back(index, result);
            }
            m_wakeup.wake();
        }
    }

    NetSystem& m_system;
    const std::vector<ConnectTarget>& m_targets;
    std::mutex m_mutex;
    std::deque<std::size_t> m_todo;
    std::vector<std::pair<std::size_t, std::optional<Ipv4Address>>> m_finished;
    bool m_quit = false;
    ConnectSet& m_wakeup;
    const std::atomic<bool>* m_stop;
    std::vector<std::thread> m_threads;
};

} // namespace

std::uint16_t effectivePort(long long port) {
    return static_cast<std::uint16_t>((port <= 0 ? 1 : port) & 0xFFFF);
}

bool firstIpv4Address(const std::string& host, std::string& dotted) {
    Ipv4Address address;
    if (!resolveAddress(platform::netSystem(), host, address)) {
        return false;
    }
    // Network byte order: the first octet comes first in memory.
    unsigned char octets[4];
    std::memcpy(octets, &address.networkOrder, sizeof octets);
    dotted = std::to_string(octets[0]) + '.' + std::to_string(octets[1]) + '.' + std::to_string(octets[2]) + '.' +
             std::to_string(octets[3]);
    return true;
}

bool connectOnce(const std::string& host, long long port, int timeoutMs, const std::atomic<bool>* stop) {
    NetSystem& system = platform::netSystem();
    Ipv4Address address;
    if (stopRequested(stop) || !resolveAddress(system, host, address)) {
        return false;
    }
    const std::unique_ptr<ConnectSet> set = system.newConnectSet();
    if (!set) {
        return false;
    }
    const ConnectStart started = set->start(address, effectivePort(port), 0);
    if (started != ConnectStart::Pending) {
        return started == ConnectStart::Connected;
    }
    // Our own wait, not the system's (about 21 s for a silent host on Windows), looking at the stop flag as it goes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::vector<FinishedConnect> finished;
    for (;;) {
        if (!set->wait(std::min(millisecondsUntil(deadline), kStopCheckMs), finished)) {
            break;
        }
        if (!finished.empty()) {
            return finished.front().connected;
        }
        if (stopRequested(stop) || Clock::now() >= deadline) {
            break;
        }
    }
    set->cancel(0);
    return false;
}

int connectBound() {
    return std::max(platform::netSystem().maxPendingConnects(), 1);
}

void connectMany(const std::vector<ConnectTarget>& targets, const ConnectManyOptions& options,
                 const std::function<void(std::size_t, bool)>& onResult, const std::atomic<bool>* stop) {
    NetSystem& system = platform::netSystem();
    const int systemBound = connectBound();
    const std::size_t maxInFlight = static_cast<std::size_t>(
        options.maxInFlight > 0 ? std::min(options.maxInFlight, systemBound) : systemBound);
    const auto timeout = std::chrono::milliseconds(std::max(options.timeoutMs, 0));
    const std::unique_ptr<ConnectSet> set = system.socketsReady() ? system.newConnectSet() : nullptr;
    if (!set) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            onResult(i, false);
        }
        return;
    }

    std::deque<std::pair<std::size_t, Ipv4Address>> ready; // addresses known, waiting for a free slot
    std::vector<std::size_t> names;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Ipv4Address address;
        const std::string& host = targets[i].host;
        if (!usableHost(host)) {
            onResult(i, false);
        } else if (system.dottedAddress(host, address)) {
            ready.emplace_back(i, address);
        } else {
            names.push_back(i);
        }
    }
    std::size_t lookupsLeft = names.size();
    // Ended before the set: the look-up threads wake its wait until they are joined.
    LookupPool lookups(system, targets, std::move(names), options.lookupThreads, *set, stop);

    // Every attempt has the same time-out, so deadlines come in the order of the starts. An attempt that finished
    // stays in the queue until it reaches the front; `underWay` says which still count.
    struct Deadline {
        Clock::time_point at;
        std::size_t index;
    };
    std::deque<Deadline> deadlines;
    std::vector<bool> underWay(targets.size(), false);
    std::size_t inFlight = 0;
    std::vector<FinishedConnect> finished;
    while (!stopRequested(stop)) {
        if (lookupsLeft > 0) {
            for (const auto& [index, address] : lookups.takeFinished()) {
                --lookupsLeft;
                if (address) {
                    ready.emplace_back(index, *address);
                } else {
                    onResult(index, false);
                }
            }
        }
        while (inFlight < maxInFlight && !ready.empty()) {
            const auto [index, address] = ready.front();
            ready.pop_front();
            const ConnectStart started = set->start(address, effectivePort(targets[index].port), index);
            if (started == ConnectStart::Pending) {
                underWay[index] = true;
                ++inFlight;
                deadlines.push_back({Clock::now() + timeout, index});
            } else {
                onResult(index, started == ConnectStart::Connected);
            }
            // Thousands of starts take a while: the stop flag is looked at between them too.
            if (ready.size() % 256 == 0 && stopRequested(stop)) {
                break;
            }
        }
        if (inFlight == 0 && ready.empty() && lookupsLeft == 0) {
            break;
        }

        while (!deadlines.empty() && !underWay[deadlines.front().index]) {
            deadlines.pop_front();
        }
        int wait = kStopCheckMs;
        if (!deadlines.empty()) {
            wait = std::min(wait, millisecondsUntil(deadlines.front().at));
        }
        finished.clear();
        if (!set->wait(wait, finished)) {
            break;
        }
        for (const FinishedConnect& done : finished) {
            underWay[done.token] = false;
            --inFlight;
            onResult(done.token, done.connected);
        }
        const Clock::time_point now = Clock::now();
        while (!deadlines.empty() && (!underWay[deadlines.front().index] || deadlines.front().at <= now)) {
            const std::size_t index = deadlines.front().index;
            deadlines.pop_front();
            if (underWay[index]) {
                set->cancel(index);
                underWay[index] = false;
                --inFlight;
                onResult(index, false);
            }
        }
    }
}

int pingOnce(const std::string& host, int timeoutMs, const std::atomic<bool>* stop) {
    NetSystem& system = platform::netSystem();
    Ipv4Address address;
    if (stopRequested(stop) || !resolveAddress(system, host, address)) {
        return -1;
    }
    return system.echo(address, timeoutMs, stop);
}

} // namespace hostrune::net
