#pragma once

#include "platform/VEService.h"

#include <QDateTime>
#include <QDeadlineTimer>

// The current time, and a clock for measuring pauses. The Linux backend reads
// the system clock with the local time zone and the monotonic clock; the fake
// returns whatever a test set and moves only when a test advances it.
class VETimeSource : public VEService<VETimeSource> {
public:
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never goes back (the system clock may); only
    // the difference between two readings means anything.
    virtual qint64 monotonicMilliseconds() const = 0;

    // The installed source's monotonic reading, or the system's own when none
    // is installed (items shown without a platform).
    static qint64 monotonicMillisecondsNow()
    {
        return isInstalled() ? shared().monotonicMilliseconds() : QDeadlineTimer::current().deadline();
    }
};
