// The chime on the full hour and the daily alarms: when they sound, which wins,
// the click that stops them, and a disabled clock's silence.
#include "tests/clock/clock_support.h"

#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "tests/support/VETrackingRecorder.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

TEST_F(ClockTest, ChimeOnlyOnTheFullHourAtSecondZero)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Chime");
    setNow(at(9, 59, 59));
    VEClockMenuItem item(&d);
    for (const QDateTime& t : {at(10, 0, 1), at(10, 1, 0), at(10, 30, 0)}) {
        setNow(t);
        item.doClock();
    }
    EXPECT_TRUE(played().isEmpty());
    setNow(at(11, 0, 0));
    item.doClock();
    EXPECT_EQ(played(), QStringList{QStringLiteral("Chime")});

    d[QStringLiteral("ChimeOnHour")] = false;
    VEClockMenuItem quiet(&d);
    EXPECT_EQ(played().size(), 1);
}

TEST_F(ClockTest, AlarmsFireAtSecondZeroAndTheHighestIndexWins)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    const char* sounds[3] = {"Beacon", "Knock", "Ripple"};
    for (int i = 0; i < 3; ++i) {
        d[QStringLiteral("AlarmHour%1").arg(i)] = 7;
        d[QStringLiteral("AlarmMinute%1").arg(i)] = 30;
        d[QStringLiteral("AlarmBuzzer%1").arg(i)] = QString::fromLatin1(sounds[i]);
        d[QStringLiteral("AlarmEnabled%1").arg(i)] = true;
    }
    setNow(at(7, 29, 58));
    VEClockMenuItem item(&d);
    VETrackingRecorder tracking(&item);
    setNow(at(7, 30, 1)); // a tick that missed second 0
    item.doClock();
    EXPECT_FALSE(item.alarms().isAlarmOn());
    EXPECT_EQ(item.alarms().alarmTimer(), nullptr);

    setNow(at(7, 30, 0));
    item.doClock();
    ASSERT_TRUE(item.alarms().isAlarmOn());
    ASSERT_NE(item.alarms().alarmTimer(), nullptr);
    EXPECT_EQ(item.alarms().alarmTimer()->interval(), 1000);
    EXPECT_TRUE(played().isEmpty()); // the first sound comes with the timer's first firing
    EXPECT_EQ(tracking.events, QStringList{QStringLiteral("begin")});
    item.alarms().soundAlarm(item.alarms().alarmTimer());
    item.alarms().soundAlarm(item.alarms().alarmTimer());
    EXPECT_EQ(played(), (QStringList{QStringLiteral("Ripple"), QStringLiteral("Ripple")}));

    // Blinking: highlighted on even seconds only.
    setNow(at(7, 30, 2));
    EXPECT_TRUE(item.drawsHighlighted());
    setNow(at(7, 30, 3));
    EXPECT_FALSE(item.drawsHighlighted());

    // A click stops the alarm and does nothing else; the timer ends at its next firing.
    click(item);
    EXPECT_FALSE(item.alarms().isAlarmOn());
    EXPECT_FALSE(item.isCalendarWindowVisible());
    EXPECT_EQ(tracking.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    QPointer<QTimer> timer = item.alarms().alarmTimer();
    item.alarms().soundAlarm(timer);
    EXPECT_EQ(played().size(), 2);
    EXPECT_EQ(item.alarms().alarmTimer(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    // The next click opens the calendar.
    click(item);
    EXPECT_TRUE(item.isCalendarWindowVisible());
    item.hideCalendarWindow();
}

TEST_F(ClockTest, AlarmsThatCannotOrNeedNotSound)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("AlarmHour0")] = 6;
    d[QStringLiteral("AlarmEnabled0")] = true;
    d[QStringLiteral("AlarmBuzzer0")] = QStringLiteral("Sosumi");
    d[QStringLiteral("AlarmHour1")] = 6;
    d[QStringLiteral("AlarmEnabled1")] = false; // not armed: does not win
    d[QStringLiteral("AlarmHour2")] = 8;
    d[QStringLiteral("AlarmEnabled2")] = true;
    d[QStringLiteral("AlarmBuzzer2")] = QString(); // no sound name: never starts
    setNow(at(5, 0, 30));
    VEClockMenuItem item(&d);
    setNow(at(8, 0, 0));
    item.doClock();
    EXPECT_FALSE(item.alarms().isAlarmOn());
    setNow(at(6, 0, 0));
    item.doClock();
    ASSERT_TRUE(item.alarms().isAlarmOn());
    item.alarms().soundAlarm(item.alarms().alarmTimer());
    EXPECT_EQ(played(), QStringList{QStringLiteral("Sosumi")});

    // A sound that cannot be found plays nothing; the alarm still sounds until clicked.
    VEPlistDictionary lost = d;
    lost[QStringLiteral("AlarmBuzzer0")] = QStringLiteral("NoSuchSound");
    VEClockMenuItem silent(&lost);
    silent.doClock();
    ASSERT_TRUE(silent.alarms().isAlarmOn());
    silent.alarms().soundAlarm(silent.alarms().alarmTimer());
    EXPECT_EQ(played().size(), 1);

    // An alarm due while another sounds replaces it: one timer, one tracking begin.
    VETrackingRecorder tracking(&item);
    QPointer<QTimer> first = item.alarms().alarmTimer();
    item.doClock();
    EXPECT_NE(item.alarms().alarmTimer(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(tracking.events.isEmpty());
}

TEST_F(ClockTest, ADisabledClockMakesNoSoundFromCreationOn)
{
    // Created at an armed alarm's minute and at a full hour with the chime on.
    for (const QDateTime& now : {at(10, 0, 0), at(10, 30, 0)}) {
        VEPlistDictionary d;
        d[QStringLiteral("Enabled")] = false;
        d[QStringLiteral("ChimeOnHour")] = true;
        d[QStringLiteral("AlarmHour0")] = 10;
        d[QStringLiteral("AlarmMinute0")] = now.time().minute();
        d[QStringLiteral("AlarmEnabled0")] = true;
        setNow(now);
        fakePlatform().sounds->mPlayed.clear();
        VEClockMenuItem item(&d);
        EXPECT_FALSE(item.alarms().isAlarmOn());
        EXPECT_EQ(item.alarms().alarmTimer(), nullptr);
        EXPECT_TRUE(played().isEmpty()) << played().join(QLatin1Char(' ')).toStdString();
        // It still knows its text, for the preferences window.
        EXPECT_EQ(item.face().timeText().string, now.toString(QStringLiteral("h:mm")));
    }
}
