#pragma once

#include <memory>
#include <mutex>

class QTimer;
struct VEDomainCache;

// The coalesced writing of the preferences store's application domain: a
// change queues one write about half a second later on the main thread's event
// loop (when the process has one), and changes made while it is queued join it.
// The write holds the domains only weakly: a store that went away is not
// written by it. schedule() may be called from any thread.
class VEDeferredWrite final {
public:
    static constexpr int kDelayMs = 500;

    explicit VEDeferredWrite(std::weak_ptr<VEDomainCache> domains);
    VEDeferredWrite(const VEDeferredWrite&) = delete;
    VEDeferredWrite& operator=(const VEDeferredWrite&) = delete;

    // Queues the write unless one is on its way.
    void schedule();
    // Drops the timer (later, on its own thread, when called from another): a
    // write it holds is not made.
    void cancel();

private:
    QTimer* _makeTimer();

    std::weak_ptr<VEDomainCache> mDomains;
    std::mutex mTimerMutex; // guards mTimer
    QTimer* mTimer = nullptr;
};
