/*
 * Plays the clock's hour chime and its alarms from the settings passed to soundForTime, and keeps
 * the one repeating alarm timer. startAlarm replaces any running timer, and soundAlarm runs on
 * each tick. stopAlarm only clears the flag, so the timer ends at its next tick.
 */
#include "clock/VEClockAlarms.h"

#include "services/VENotificationCenter.h"
#include "services/VESound.h"
#include "strip/VEStripNotifications.h"

#include <QTimer>
#include <QWidget>

namespace {

const QString kAlarmSoundProperty = QStringLiteral("VEAlarmSoundName");

} // namespace

VEClockAlarms::VEClockAlarms(QWidget* item) : mItem(item)
{
}

void VEClockAlarms::soundForTime(const QDateTime& now, bool fromTimer, const VEClockSettings& settings)
{
    const QTime time = now.time();
    const QDateTime thisMinute(now.date(), QTime(time.hour(), time.minute()));
    // Only second 0 counts. A timer call in a minute that has already sounded is dropped, while a
    // call not from a timer sounds again.
    if (time.second() != 0 || (fromTimer && thisMinute == mLastSoundedMinute))
        return;
    mLastSoundedMinute = thisMinute;
    const int hour = time.hour();
    const int minute = time.minute();
    if (settings.chimeOnHour && !settings.chimeSound.isEmpty() && minute == 0)
        VESound::playSoundNamed(settings.chimeSound);
    int match = -1;
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        const VEClockAlarm& alarm = settings.alarm(i);
        // There is no break, so a later enabled alarm at the same time overrides an earlier one
        // and the highest index wins.
        if (alarm.enabled && alarm.hour == hour && alarm.minute == minute)
            match = i;
    }
    if (match >= 0 && !settings.alarm(match).buzzer.isEmpty())
        startAlarm(settings.alarm(match).buzzer);
}

void VEClockAlarms::startAlarm(const QString& soundName)
{
    if (QTimer* old = mAlarmTimer.data()) {
        old->stop();
        old->deleteLater();
    }
    const bool wasOn = mAlarmOn;
    mAlarmOn = true;
    // The begin-tracking notification goes out only when no alarm was on, so replacing a sounding
    // alarm does not post it twice.
    if (!wasOn)
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, mItem);
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    timer->setProperty(kAlarmSoundProperty.toLatin1().constData(), soundName);
    connect(timer, &QTimer::timeout, this, [this, timer] { soundAlarm(timer); });
    mAlarmTimer = timer;
    timer->start();
    mItem->update();
}

void VEClockAlarms::soundAlarm(QTimer* timer)
{
    if (!timer)
        return;
    if (mAlarmOn) {
        VESound::playSoundNamed(timer->property(kAlarmSoundProperty.toLatin1().constData()).toString());
        mItem->update();
        return;
    }
    timer->stop();
    timer->deleteLater();
    // Only the current timer clears mAlarmTimer, so the pointer to a newer timer is kept.
    if (mAlarmTimer.data() == timer)
        mAlarmTimer.clear();
}

void VEClockAlarms::stopAlarm()
{
    mAlarmOn = false;
    // Posted on every call, even when no alarm was on.
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, mItem);
    mItem->update();
}
