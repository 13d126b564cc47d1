#pragma once

#include "core/HostStore.h"

#include <QSemaphore>

namespace hostrune::test {

// Holds the store's worker at its next load or save until the test lets it go.
class WorkerLatch {
public:
    WorkerLatch() {
        HostStore::setWorkerGate([this] {
            m_arrived.release();
            m_open.acquire();
        });
    }
    ~WorkerLatch() {
        HostStore::setWorkerGate({});
        m_open.release(100);
    }
    WorkerLatch(const WorkerLatch&) = delete;
    WorkerLatch& operator=(const WorkerLatch&) = delete;

    void waitForWorker() { m_arrived.acquire(); }
    void open(int jobs = 1) { m_open.release(jobs); }

private:
    QSemaphore m_arrived;
    QSemaphore m_open;
};

} // namespace hostrune::test
