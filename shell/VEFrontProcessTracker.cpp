#include "shell/VEFrontProcessTracker.h"

#include "platform/VEFrontProcessService.h"
#include "services/VENotificationCenter.h"

#include <QTimer>

VEFrontProcessTracker::VEFrontProcessTracker(QObject* sender, QObject* parent) : QObject(parent), mSender(sender) {}

VEFrontProcessTracker::~VEFrontProcessTracker()
{
    stopWatching();
}

void VEFrontProcessTracker::recordFrontProcess()
{
    if (VEFrontProcessService::isInstalled())
        mCurrentProcess = VEFrontProcessService::shared().frontProcess();
}

void VEFrontProcessTracker::watchChanges()
{
    // From the desktop's events where the platform reports them, else from a
    // poll.
    if (mObserver == 0 && VEFrontProcessService::isInstalled())
        mObserver = VEFrontProcessService::shared().addChangeObserver([this] { checkCurrentProcess(); });
    if (mObserver != 0)
        return;
    if (!mPollTimer) {
        mPollTimer = new QTimer(this);
        mPollTimer->setTimerType(Qt::CoarseTimer);
        mPollTimer->setInterval(static_cast<int>(kPollInterval * 1000));
        connect(mPollTimer, &QTimer::timeout, this, [this] { checkCurrentProcess(); });
    }
    mPollTimer->start();
}

void VEFrontProcessTracker::stopWatching()
{
    if (mObserver != 0 && VEFrontProcessService::isInstalled())
        VEFrontProcessService::shared().removeChangeObserver(mObserver);
    mObserver = 0;
}

void VEFrontProcessTracker::checkCurrentProcess()
{
    if (!VEFrontProcessService::isInstalled())
        return;
    const VEFrontProcessService& processes = VEFrontProcessService::shared();
    const VEApplicationHandle front = processes.frontProcess();
    if (processes.sameProcess(front, mCurrentProcess))
        return;
    // This program in front: the record keeps naming the last other application.
    if (processes.sameProcess(front, processes.currentProcess()))
        return;
    // Nothing in front either: the window manager passes through "no active
    // window" on every hand-over of the keyboard, to one of this program's own
    // windows too (the launcher's field taking the keyboard), which must not
    // close that very window.
    if (front == kVENoApplication)
        return;
    mCurrentProcess = front;
    VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification, mSender);
}
