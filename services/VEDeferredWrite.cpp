/*
 * Coalesces writes of the application domain. schedule sets the cache's writeQueued flag under its
 * queue mutex, and only the first call since the last write starts the single-shot timer. The
 * timer lives on the application's thread and is started there through a queued call, so schedule
 * can run on any thread. When the timer fires, it clears the flag before saving, so changes made
 * during the save queue a fresh write.
 */
#include "services/VEDeferredWrite.h"

#include "services/VEDomainCache.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

VEDeferredWrite::VEDeferredWrite(std::weak_ptr<VEDomainCache> domains) : mDomains(std::move(domains)) {}

void VEDeferredWrite::schedule()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        const std::shared_ptr<VEDomainCache> core = mDomains.lock();
        if (!core)
            return;
        std::lock_guard queueLock(core->queueMutex);
        if (core->writeQueued)
            return;
        core->writeQueued = true;
    }
    std::lock_guard lock(mTimerMutex);
    if (!mTimer)
        mTimer = _makeTimer();
    QTimer* t = mTimer;
    // QTimer::start has to run on the timer's own thread, so the start is queued to that thread's
    // event loop instead of being made here.
    QMetaObject::invokeMethod(t, [t] { t->start(); }, Qt::QueuedConnection);
}

QTimer* VEDeferredWrite::_makeTimer()
{
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(kDelayMs);
    QCoreApplication* app = QCoreApplication::instance();
    if (timer->thread() != app->thread())
        timer->moveToThread(app->thread());
    std::weak_ptr<VEDomainCache> weak = mDomains;
    // The timer is the connection's context object, so deleting it in cancel also drops this
    // handler.
    QObject::connect(timer, &QTimer::timeout, timer, [weak] {
        const std::shared_ptr<VEDomainCache> strong = weak.lock();
        if (!strong)
            return;
        {
            std::lock_guard queueLock(strong->queueMutex);
            // Cleared before saving: a change arriving during the save schedules another write
            // instead of being lost.
            strong->writeQueued = false;
        }
        strong->save(strong->applicationDomain, false);
    });
    return timer;
}

void VEDeferredWrite::cancel()
{
    std::lock_guard lock(mTimerMutex);
    if (!mTimer)
        return;
    if (mTimer->thread() == QThread::currentThread())
        delete mTimer;
    else
        mTimer->deleteLater();
    mTimer = nullptr;
}
