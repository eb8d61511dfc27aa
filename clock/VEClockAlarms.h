#pragma once

#include "clock/VEClockSettings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

// The clock's sounds: the chime on the full hour and the daily alarms. An
// alarm that comes due repeats its sound every second on a timer of its own
// until it is stopped (the clock stops it on a click); while it sounds the
// clock item posts "VEMenuItemWillBeginTracking" (then
// "VEMenuItemDidEndTracking"), so the strip does not collapse, and is asked
// to redraw each second, as it blinks. Main thread only.
class VEClockAlarms : public QObject {
    Q_OBJECT
public:
    // The item that posts the tracking notifications and blinks.
    explicit VEClockAlarms(QWidget* item);

    // At second 0 of a minute: the chime on the full hour, and the alarm due
    // then (of several, the highest index). From a timer a minute sounds only
    // once, though the second tick and the minute timer may both come in it.
    void soundForTime(const QDateTime& now, bool fromTimer, const VEClockSettings& settings);

    // One alarm timer: a new alarm replaces one still sounding.
    void startAlarm(const QString& soundName);
    // One repetition of a sounding alarm (the alarm timer carries the sound
    // name); a stopped alarm's timer ends here.
    void soundAlarm(QTimer* timer);
    // The timer ends at its next firing.
    void stopAlarm();

    bool isAlarmOn() const { return mAlarmOn; }
    QTimer* alarmTimer() const { return mAlarmTimer.data(); }

private:
    QWidget* mItem;
    QPointer<QTimer> mAlarmTimer;
    bool mAlarmOn = false;
    // The minute whose second 0 has sounded.
    QDateTime mLastSoundedMinute;
};
