/*
 * Runs at most one deferred save at a time: noteChange sets a due time on the time source's clock,
 * the single-shot timer wakes saveIfDue, and cancel clears it; an mDueAt of -1 means nothing is
 * pending.
 */
#include "shell/VEStateSaver.h"

#include "platform/VETimeSource.h"

#include <QTimer>

#include <algorithm>

VEStateSaver::VEStateSaver(std::function<void()> save, QObject* parent)
    : QObject(parent), mSave(std::move(save)), mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, [this] {
        // The timer can fire before the time source reaches mDueAt, because tests move that clock;
        // then it waits again for what is left.
        if (!saveIfDue() && isPending())
            _arm();
    });
}

void VEStateSaver::noteChange()
{
    if (isPending())
        return;
    mDueAt = VETimeSource::monotonicMillisecondsNow() + kDelayMs;
    _arm();
}

bool VEStateSaver::saveIfDue()
{
    if (!isPending() || VETimeSource::monotonicMillisecondsNow() < mDueAt)
        return false;
    mDueAt = -1;
    mTimer->stop();
    if (mSave)
        mSave();
    return true;
}

void VEStateSaver::cancel()
{
    mDueAt = -1;
    mTimer->stop();
}

void VEStateSaver::_arm()
{
    const qint64 left = mDueAt - VETimeSource::monotonicMillisecondsNow();
    // A clock already past due (left -20) starts the timer at 0.
    mTimer->start(static_cast<int>(std::clamp<qint64>(left, 0, kDelayMs)));
}
