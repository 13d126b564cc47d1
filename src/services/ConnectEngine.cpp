#include "services/ConnectEngine.h"

#include "services/platform/NetPlatform.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace hostrune::net {

namespace {

using platform::Clock;
using platform::ConnectStart;
using platform::Ipv4Address;
using platform::kNoSocket;
using platform::kStopCheckMs;
using platform::millisecondsUntil;
using platform::NetSystem;
using platform::PendingConnect;
using platform::SocketHandle;
using platform::stopRequested;
using platform::WaitWakeup;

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
// up only the hosts that need it. The caller collects the answers at each turn of its loop; each answer raises
// the wakeup (when there is one), so that the caller's wait ends early.
class LookupPool {
public:
    LookupPool(NetSystem& system, const std::vector<ConnectTarget>& targets, std::vector<std::size_t> names,
               int threads, WaitWakeup* wakeup, const std::atomic<bool>* stop)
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
        if (m_wakeup != nullptr) {
            m_wakeup->clear();
        }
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
            if (m_wakeup != nullptr) {
                m_wakeup->raise();
            }
        }
    }

    NetSystem& m_system;
    const std::vector<ConnectTarget>& m_targets;
    std::mutex m_mutex;
    std::deque<std::size_t> m_todo;
    std::vector<std::pair<std::size_t, std::optional<Ipv4Address>>> m_finished;
    bool m_quit = false;
    WaitWakeup* m_wakeup;
    const std::atomic<bool>* m_stop;
    std::vector<std::thread> m_threads;
};

} // namespace

std::uint16_t effectivePort(long long port) {
    return static_cast<std::uint16_t>((port <= 0 ? 1 : port) & 0xFFFF);
}

bool connectOnce(const std::string& host, long long port, int timeoutMs, const std::atomic<bool>* stop) {
    NetSystem& system = platform::netSystem();
    Ipv4Address address;
    if (stopRequested(stop) || !resolveAddress(system, host, address)) {
        return false;
    }
    SocketHandle socket = kNoSocket;
    const ConnectStart started = system.startConnect(address, effectivePort(port), socket);
    if (started != ConnectStart::Pending) {
        return started == ConnectStart::Connected;
    }
    // Our own wait, not the system's (about 21 s for a silent host on Windows), looking at the stop flag as it goes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    bool connected = false;
    for (;;) {
        PendingConnect wait{socket};
        const int ready =
            system.waitForConnects({&wait, 1}, nullptr, std::min(millisecondsUntil(deadline), kStopCheckMs));
        if (ready > 0) {
            connected = system.connected(wait);
            break;
        }
        if (ready < 0 || stopRequested(stop) || Clock::now() >= deadline) {
            break;
        }
    }
    system.closeSocket(socket);
    return connected;
}

void connectMany(const std::vector<ConnectTarget>& targets, const ConnectManyOptions& options,
                 const std::function<void(std::size_t, bool)>& onResult, const std::atomic<bool>* stop) {
    NetSystem& system = platform::netSystem();
    struct Attempt {
        std::size_t index;
        SocketHandle socket;
        Clock::time_point deadline;
    };
    const std::size_t maxInFlight =
        static_cast<std::size_t>(std::clamp(options.maxInFlight, 1, std::max(system.maxPendingConnects(), 1)));
    const auto timeout = std::chrono::milliseconds(std::max(options.timeoutMs, 0));
    if (!system.socketsReady()) {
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
    // Made before the pool and ended after it: the look-up threads raise it until they are joined.
    const std::unique_ptr<WaitWakeup> wakeup = names.empty() ? nullptr : system.newWakeup();
    LookupPool lookups(system, targets, std::move(names), options.lookupThreads, wakeup.get(), stop);

    std::deque<Attempt> inFlight; // all share one time-out, so the oldest always ends first
    std::vector<PendingConnect> waits;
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
        while (inFlight.size() < maxInFlight && !ready.empty()) {
            const auto [index, address] = ready.front();
            ready.pop_front();
            SocketHandle socket = kNoSocket;
            const ConnectStart started = system.startConnect(address, effectivePort(targets[index].port), socket);
            if (started == ConnectStart::Pending) {
                inFlight.push_back({index, socket, Clock::now() + timeout});
            } else {
                onResult(index, started == ConnectStart::Connected);
            }
        }
        if (inFlight.empty() && ready.empty() && lookupsLeft == 0) {
            break;
        }

        waits.clear();
        for (const Attempt& attempt : inFlight) {
            waits.push_back({attempt.socket});
        }
        int wait = kStopCheckMs;
        if (!inFlight.empty()) {
            wait = std::min(wait, millisecondsUntil(inFlight.front().deadline));
        }
        if (system.waitForConnects(waits, lookupsLeft > 0 ? wakeup.get() : nullptr, wait) < 0) {
            break;
        }

        const Clock::time_point now = Clock::now();
        std::deque<Attempt> open;
        for (std::size_t i = 0; i < inFlight.size(); ++i) {
            const Attempt& attempt = inFlight[i];
            if (waits[i].events != 0) {
                const bool connected = system.connected(waits[i]);
                system.closeSocket(attempt.socket);
                onResult(attempt.index, connected);
            } else if (now >= attempt.deadline) {
                system.closeSocket(attempt.socket);
                onResult(attempt.index, false);
            } else {
                open.push_back(attempt);
            }
        }
        inFlight.swap(open);
    }
    for (const Attempt& attempt : inFlight) {
        system.closeSocket(attempt.socket);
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
