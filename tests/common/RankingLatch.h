#pragma once

#include "hosts/HostListProxy.h"

#include <QSemaphore>
#include <QThreadPool>

namespace hostrune::test {

// Holds the worker that works out the places of a sort in the background (HostListProxy::sortInBackground) at its
// next start until the test lets it go; at its end it lets every worker go and waits for them.
class RankingLatch {
public:
    RankingLatch() {
        HostListProxy::setRankingGate([this] {
            m_arrived.release();
            m_open.acquire();
        });
    }
    ~RankingLatch() {
        HostListProxy::setRankingGate({});
        m_open.release(100);
        QThreadPool::globalInstance()->waitForDone();
    }
    RankingLatch(const RankingLatch&) = delete;
    RankingLatch& operator=(const RankingLatch&) = delete;

    void waitForWorker() { m_arrived.acquire(); }
    void open() { m_open.release(100); }

private:
    QSemaphore m_arrived;
    QSemaphore m_open;
};

} // namespace hostrune::test
