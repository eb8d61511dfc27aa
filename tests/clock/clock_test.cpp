/*
 * Tests the clock menu item against the fake platform, whose time source, sound player and screens
 * the tests set and read directly. Each test builds a settings dictionary, sets the fake clock and
 * constructs the item. It then drives the item by calling doClock, emitting its timers' timeout
 * signals or calling the alarm's soundAlarm by hand, so no test waits on real time. Results come
 * from the face text, the settings, the timers the item holds, the recorded sound names, the
 * tracking begin and end events and grabbed pixels. The fixture installs the fake platform and
 * sets its clock before every test.
 */
#include "clock/VEClockMenuItem.h"
#include "platform/VECoordinates.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "services/VEColorArchive.h"
#include "services/VENotificationCenter.h"
#include "services/VESound.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEStripNotifications.h"
#include "tests/support/VETrackingRecorder.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Builds a local instant on the given day, with whole seconds and no milliseconds unless a test
// adds them.
QDateTime at(int hour, int minute, int second, QDate day = QDate(2026, 1, 1))
{
    return QDateTime(day, QTime(hour, minute, second));
}

void setNow(const QDateTime& now)
{
    fakePlatform().time->mNow = now;
}

// Strips each recorded path down to its sound name and keeps the order of playing; the list grows
// over a whole test unless a test clears mPlayed.
QStringList played()
{
    QStringList names;
    for (const QString& path : fakePlatform().sounds->mPlayed)
        names << VESound::nameByDeletingExtension(path.section(QLatin1Char('/'), -1));
    return names;
}

// Calls mouseDown directly with a left press at (3, 3), inside the item, without going through
// event dispatch, so the item need not be shown or focused.
void click(VEClockMenuItem& item)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    item.mouseDown(&event);
}

class ClockTest : public ::testing::Test {
protected:
    // Puts the clock half a minute past noon, away from second zero, the only second at which
    // these tests see chimes and alarms start.
    void SetUp() override
    {
        installFakePlatform();
        setNow(at(12, 0, 30));
    }
};

} // namespace

// ---- Time text -------------------------------------------------------------------

TEST_F(ClockTest, TimeTextsForChosenInstantsAndOptions)
{
    // One row per expected string: the clock flags, the day and date format strings that come
    // before the time, and the text that both the face and the title must show.
    struct Case {
        QDateTime now;
        bool h24, seconds, ampm, flash;
        const char* day;
        const char* date;
        const char* expected;
    };
    const QDate thursday(2026, 1, 1);
    // Rows cover 12-hour hours without padding (13 gives 1, 0 gives 12 with AM) and the suffix
    // added even in 24-hour mode. Flashing blanks both separators on odd seconds, whether or not
    // seconds are shown. The day prefix comes before the date prefix, each followed by a space,
    // and %e pads a one-digit day with a space. Text without conversions passes through unchanged.
    const Case cases[] = {
        {at(0, 30, 0), true, false, false, false, "", "", "0:30"},
        {at(12, 7, 0), false, false, false, false, "", "", "12:07"},
        {at(1, 7, 0), false, false, false, false, "", "", "1:07"},
        {at(13, 7, 0), false, false, false, false, "", "", "1:07"},
        {at(0, 5, 0), false, false, true, false, "", "", "12:05 AM"},
        {at(9, 5, 0), true, false, false, false, "", "", "9:05"},
        {at(23, 59, 59), true, true, false, false, "", "", "23:59:59"},
        {at(9, 5, 7), false, true, true, false, "", "", "9:05:07 AM"},
        {at(9, 5, 7), false, true, true, true, "", "", "9 05 07 AM"},  // odd second: blanks
        {at(9, 5, 8), false, true, true, true, "", "", "9:05:08 AM"},  // even second: colons
        {at(21, 5, 3), false, false, false, true, "", "", "9 05"},      // flashing without seconds
        {at(15, 4, 0), true, false, true, false, "", "", "15:04 PM"},   // AM/PM also in 24-hour mode
        {at(12, 0, 0, thursday), false, false, true, false, "%a", "", "Thu 12:00 PM"},
        {at(12, 0, 0, thursday), false, false, false, false, "", "%b %e", "Jan  1 12:00"},
        {at(8, 0, 0, thursday), true, false, false, false, "%A", "%d.%m.", "Thursday 01.01. 8:00"},
        {at(8, 0, 0, thursday), true, false, false, false, "no conversions", "", "no conversions 8:00"},
    };
    // A fresh dictionary and item per row, so no setting carries over from the row before.
    for (const Case& c : cases) {
        VEPlistDictionary d;
        d[QStringLiteral("24HourFormat")] = c.h24;
        d[QStringLiteral("ShowSeconds")] = c.seconds;
        d[QStringLiteral("ShowAMPM")] = c.ampm;
        d[QStringLiteral("FlashSeparators")] = c.flash;
        d[QStringLiteral("DayFormatString")] = QString::fromUtf8(c.day);
        d[QStringLiteral("DateFormatString")] = QString::fromUtf8(c.date);
        d[QStringLiteral("Enabled")] = true;
        // Set before construction: no doClock runs in this loop, so the text checked is the one
        // the item computes when it is built.
        setNow(c.now);
        VEClockMenuItem item(&d);
        EXPECT_EQ(item.face().timeText().string, QString::fromUtf8(c.expected)) << c.now.toString().toStdString();
        // A missing title becomes an empty string, which fails against every expected text, so
        // this also checks that a title is set.
        EXPECT_EQ(item.title().value_or(QString()), QString::fromUtf8(c.expected));
    }
}

TEST_F(ClockTest, SeparatorsAndPrefixTakeTheRightWeight)
{
    setNow(at(10, 20, 30, QDate(2026, 1, 1)));
    VEPlistDictionary d;
    d[QStringLiteral("ShowSeconds")] = true;
    d[QStringLiteral("DayFormatString")] = QStringLiteral("%a");
    d[QStringLiteral("BoldText")] = true;
    d[QStringLiteral("BoldTimeOnly")] = true;
    d[QStringLiteral("FontSize")] = 14;
    {
        VEClockMenuItem item(&d);
        const VEClockText& text = item.face().timeText();
        // Index map of this text: 0 to 3 are the prefix and its space, 4 and 5 the hours, 6 and 9
        // the separators, 7 and 8 the minutes, 10 and 11 the seconds.
        ASSERT_EQ(text.string, QStringLiteral("Thu 10:20:30"));
        EXPECT_TRUE(item.face().textFont().bold());
        EXPECT_FALSE(item.face().regularFont().bold());
        // Prefix "Thu " regular, digits bold, both separators regular.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(text.isRegularAt(i)) << i;
        EXPECT_FALSE(text.isRegularAt(4));
        EXPECT_TRUE(text.isRegularAt(6));
        EXPECT_FALSE(text.isRegularAt(7));
        EXPECT_TRUE(text.isRegularAt(9));
        EXPECT_FALSE(text.isRegularAt(11));
    }
    d[QStringLiteral("BoldTimeOnly")] = false;
    {
        // Bold everywhere: the prefix takes the bold of the time it precedes.
        VEClockMenuItem item(&d);
        EXPECT_FALSE(item.face().timeText().isRegularAt(0));
        // The separator at index 6 stays regular even though the whole text is now bold.
        EXPECT_TRUE(item.face().timeText().isRegularAt(6));
    }
    d[QStringLiteral("BoldText")] = false;
    d[QStringLiteral("BoldTimeOnly")] = true; // time-only without bold changes nothing
    {
        VEClockMenuItem item(&d);
        // Without bold, the text font itself is regular and no position is marked regular, the
        // prefix included.
        EXPECT_FALSE(item.face().textFont().bold());
        EXPECT_FALSE(item.face().timeText().isRegularAt(0));
    }
}

TEST_F(ClockTest, LengthFollowsTheTextWidthAndFontSize)
{
    VEPlistDictionary d;
    d[QStringLiteral("FontSize")] = 14;
    d[QStringLiteral("ShowSeconds")] = true;
    VEClockMenuItem item(&d);
    // Metrics of the same font the face draws with, so the expected width is measured as the item
    // measures it.
    const QFontMetricsF metrics(item.face().textFont());
    // The length is the text's advance rounded up plus 11 points; an advance of 60.3 would give 61
    // + 11 = 72.
    EXPECT_EQ(item.length(), std::ceil(metrics.horizontalAdvance(item.face().timeText().string)) + 11);
    const float small = item.length();
    d[QStringLiteral("FontSize")] = 24;
    VEClockMenuItem large(&d);
    // Only the font size differs, so the larger advance must give a longer item.
    EXPECT_GT(large.length(), small);
    // A dictionary without "FontSize" uses the platform's default size.
    VEPlistDictionary none;
    VEClockMenuItem defaultSize(&none);
    EXPECT_EQ(defaultSize.settings().fontSize, 0);
    // A stored size of 0 goes to menuFontOfSize unchanged, which chooses the default size.
    EXPECT_EQ(defaultSize.face().textFont().pixelSize(), VEClockFace::menuFontOfSize(0).pixelSize());
}

// ---- Item dictionary ----------------------------------------------------------------

TEST_F(ClockTest, DictionaryDefaultsAndRoundTrip)
{
    // A null dictionary gives the built-in defaults, which differ from those of an empty
    // dictionary below. AM/PM is on, the size is 14, and every alarm is at hour 12 and off. The
    // item is enabled with a one-second tick.
    VEClockMenuItem fresh(nullptr);
    EXPECT_TRUE(fresh.settings().showAMPM);
    EXPECT_EQ(fresh.settings().fontSize, 14);
    EXPECT_EQ(fresh.settings().chimeSound, QStringLiteral("Glass"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fresh.settings().alarm(i).hour, 12);
        EXPECT_EQ(fresh.settings().alarm(i).buzzer, QStringLiteral("Sosumi"));
        EXPECT_FALSE(fresh.settings().alarm(i).enabled);
    }
    EXPECT_TRUE(fresh.isEnabled());
    EXPECT_NE(fresh.clockTimer(), nullptr);
    EXPECT_EQ(fresh.clockTimer()->interval(), 1000);

    // An empty dictionary reads each missing flag as false and each missing number as 0. The sound
    // names still fall back to their defaults, and the colour to none.
    VEPlistDictionary empty;
    VEClockMenuItem missing(&empty);
    EXPECT_FALSE(missing.settings().showAMPM);
    EXPECT_EQ(missing.settings().fontSize, 0);
    EXPECT_EQ(missing.settings().chimeSound, QStringLiteral("Glass"));
    EXPECT_EQ(missing.settings().alarm(1).hour, 0);
    EXPECT_EQ(missing.settings().alarm(2).buzzer, QStringLiteral("Sosumi"));
    EXPECT_FALSE(missing.settings().customColor.has_value());

    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("DropShadow")] = true;
    d[QStringLiteral("24HourFormat")] = true;
    d[QStringLiteral("ShowSeconds")] = true;
    d[QStringLiteral("ShowAMPM")] = false;
    d[QStringLiteral("FlashSeparators")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("UseCustomColor")] = true;
    d[QStringLiteral("BoldText")] = true;
    d[QStringLiteral("BoldTimeOnly")] = true;
    d[QStringLiteral("FontSize")] = 12;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Marimba");
    d[QStringLiteral("DayFormatString")] = QStringLiteral("%a");
    d[QStringLiteral("DateFormatString")] = QStringLiteral("%b %e");
    for (int i = 0; i < 3; ++i) {
        d[QStringLiteral("AlarmHour%1").arg(i)] = 6 + i;
        d[QStringLiteral("AlarmMinute%1").arg(i)] = 15 * i;
        d[QStringLiteral("AlarmBuzzer%1").arg(i)] = QStringLiteral("Knock");
        d[QStringLiteral("AlarmEnabled%1").arg(i)] = i != 1;
    }
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(QColor(10, 120, 200));
    // saveDictionary writes the class name too, so the key must be here for the exact comparison.
    d[QStringLiteral("ClassName")] = QStringLiteral("VEClockMenuItem");
    VEClockMenuItem item(&d);
    EXPECT_EQ(item.settings().customColor, QColor(10, 120, 200));
    const VEPlistDictionary saved = item.saveDictionary();
    // Whole-dictionary equality: every key read is written back unchanged and no key is added.
    EXPECT_EQ(saved, d);

    // No colour: the key still holds an archive, of no colour.
    const VEPlistDictionary plain = fresh.saveDictionary();
    ASSERT_TRUE(plain.count(QStringLiteral("CustomColor")));
    EXPECT_FALSE(VEColorArchive::unarchiveColor(plain.at(QStringLiteral("CustomColor")).toData()).has_value());
    // 28 keys, the same set as the round-trip dictionary: 14 settings, four keys for each of three
    // alarms, the colour archive and the class name.
    EXPECT_EQ(plain.size(), 3u + 12u + 4u * 3u + 1u);
}

TEST_F(ClockTest, BadValuesReadAsMissing)
{
    VEPlistDictionary d;
    d[QStringLiteral("ShowAMPM")] = QStringLiteral("yes");
    d[QStringLiteral("FontSize")] = QStringLiteral("big");
    d[QStringLiteral("ChimeSound")] = 5;
    d[QStringLiteral("AlarmHour0")] = 31;
    d[QStringLiteral("AlarmMinute0")] = -4;
    d[QStringLiteral("CustomColor")] = QByteArray("not an archive");
    VEClockMenuItem item(&d);
    EXPECT_FALSE(item.settings().showAMPM);
    EXPECT_EQ(item.settings().fontSize, 0);
    EXPECT_EQ(item.settings().chimeSound, QStringLiteral("Glass"));
    // Values of the wrong type read as if the key were missing, but numbers of the right type are
    // clamped instead: hour 31 becomes 23 and minute -4 becomes 0.
    EXPECT_EQ(item.settings().alarm(0).hour, 23);
    EXPECT_EQ(item.settings().alarm(0).minute, 0);
    EXPECT_FALSE(item.settings().customColor.has_value());
}

TEST_F(ClockTest, RegisteredByClassName)
{
    // Registration comes first; the registry then creates the item from the class name string
    // alone.
    VEClockMenuItem::registerClass();
    auto item = VEMenuItemRegistry::shared().createItem(QStringLiteral("VEClockMenuItem"), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->className(), QStringLiteral("VEClockMenuItem"));
    EXPECT_EQ(item->preferencesName(), QStringLiteral("Clock"));
    EXPECT_FALSE(item->preferencesIcon().isNull());
}

// ---- Chime and alarms -------------------------------------------------------------------

TEST_F(ClockTest, ChimeOnlyOnTheFullHourAtSecondZero)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Chime");
    // Created one second before the hour, so the ticks below are its first chances to chime.
    setNow(at(9, 59, 59));
    VEClockMenuItem item(&d);
    // These ticks are second 1 of a full hour, second 0 of a later minute and a half hour; none is
    // minute 0 at second 0, so none chimes.
    for (const QDateTime& t : {at(10, 0, 1), at(10, 1, 0), at(10, 30, 0)}) {
        setNow(t);
        item.doClock();
    }
    EXPECT_TRUE(played().isEmpty());
    setNow(at(11, 0, 0));
    item.doClock();
    EXPECT_EQ(played(), QStringList{QStringLiteral("Chime")});

    // The sound list is kept for the whole test, so building a clock with the chime off must leave
    // it at one entry.
    d[QStringLiteral("ChimeOnHour")] = false;
    VEClockMenuItem quiet(&d);
    EXPECT_EQ(played().size(), 1);
}

TEST_F(ClockTest, AlarmsFireAtSecondZeroAndTheHighestIndexWins)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    // All three alarms share one minute; the buzzer of index 2 is the one expected to sound.
    const char* sounds[3] = {"Beacon", "Knock", "Ripple"};
    for (int i = 0; i < 3; ++i) {
        d[QStringLiteral("AlarmHour%1").arg(i)] = 7;
        d[QStringLiteral("AlarmMinute%1").arg(i)] = 30;
        d[QStringLiteral("AlarmBuzzer%1").arg(i)] = QString::fromLatin1(sounds[i]);
        d[QStringLiteral("AlarmEnabled%1").arg(i)] = true;
    }
    // Created two seconds before the alarm minute, so construction itself starts nothing.
    setNow(at(7, 29, 58));
    VEClockMenuItem item(&d);
    VETrackingRecorder tracking(&item);
    setNow(at(7, 30, 1)); // a tick that missed second 0
    item.doClock();
    EXPECT_FALSE(item.alarms().isAlarmOn());
    // A tick past second 0 starts nothing, and no timer is created.
    EXPECT_EQ(item.alarms().alarmTimer(), nullptr);

    setNow(at(7, 30, 0));
    item.doClock();
    ASSERT_TRUE(item.alarms().isAlarmOn());
    ASSERT_NE(item.alarms().alarmTimer(), nullptr);
    // The alarm repeats from a one-second timer, which exists from the moment the alarm starts.
    EXPECT_EQ(item.alarms().alarmTimer()->interval(), 1000);
    EXPECT_TRUE(played().isEmpty()); // the first sound comes with the timer's first firing
    EXPECT_EQ(tracking.events, QStringList{QStringLiteral("begin")});
    // Each call with the item's own timer acts as one firing and plays the winning buzzer once.
    item.alarms().soundAlarm(item.alarms().alarmTimer());
    item.alarms().soundAlarm(item.alarms().alarmTimer());
    EXPECT_EQ(played(), (QStringList{QStringLiteral("Ripple"), QStringLiteral("Ripple")}));

    // Blinking: highlighted on even seconds only.
    setNow(at(7, 30, 2));
    // drawsHighlighted reads the fake clock when asked, so no tick is needed between these checks.
    EXPECT_TRUE(item.drawsHighlighted());
    setNow(at(7, 30, 3));
    EXPECT_FALSE(item.drawsHighlighted());

    // A click stops the alarm and does nothing else; the timer ends at its next firing.
    click(item);
    EXPECT_FALSE(item.alarms().isAlarmOn());
    EXPECT_FALSE(item.isCalendarWindowVisible());
    EXPECT_EQ(tracking.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    // Held by QPointer so its deletion can be observed; after the click the alarm still holds the
    // timer.
    QPointer<QTimer> timer = item.alarms().alarmTimer();
    // The firing after a stop plays nothing, drops the timer and schedules it for deferred
    // deletion, which the next lines run.
    item.alarms().soundAlarm(timer);
    EXPECT_EQ(played().size(), 2);
    EXPECT_EQ(item.alarms().alarmTimer(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    // The next click opens the calendar.
    click(item);
    // With no alarm sounding, the same click opens the calendar.
    EXPECT_TRUE(item.isCalendarWindowVisible());
    item.hideCalendarWindow();
}

TEST_F(ClockTest, AlarmsThatCannotOrNeedNotSound)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    // No minute keys are set, so every alarm is at minute 0: alarms 0 and 1 at 6:00, alarm 2 at
    // 8:00.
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
    // At 8:00 only the alarm with the empty buzzer is due, and it does not start.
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
    // A copy of d with only the buzzer changed; the clock still reads 6:00:00, so the first
    // doClock starts this alarm.
    lost[QStringLiteral("AlarmBuzzer0")] = QStringLiteral("NoSuchSound");
    VEClockMenuItem silent(&lost);
    silent.doClock();
    ASSERT_TRUE(silent.alarms().isAlarmOn());
    silent.alarms().soundAlarm(silent.alarms().alarmTimer());
    // Still one entry: the firing of the missing sound recorded nothing.
    EXPECT_EQ(played().size(), 1);

    // An alarm due while another sounds replaces it: one timer, one tracking begin.
    VETrackingRecorder tracking(&item);
    // The recorder is attached after the first alarm began, so a begin or end from the replacement
    // would show up.
    QPointer<QTimer> first = item.alarms().alarmTimer();
    // The same second again, so alarm 0 is due while it already sounds.
    item.doClock();
    EXPECT_NE(item.alarms().alarmTimer(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(tracking.events.isEmpty());
}

TEST_F(ClockTest, EnablingAndDisablingTheTick)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = false;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("AlarmHour0")] = 10;
    d[QStringLiteral("AlarmEnabled0")] = true;
    setNow(at(9, 15, 0));
    // Disabled from the start: the text is computed once, but no tick timer exists.
    VEClockMenuItem item(&d);
    EXPECT_EQ(item.face().timeText().string, QStringLiteral("9:15"));
    EXPECT_EQ(item.clockTimer(), nullptr);

    setNow(at(9, 16, 0));
    // Enabling recomputes the text from the fake clock and starts the tick.
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
    ASSERT_NE(item.clockTimer(), nullptr);
    EXPECT_TRUE(item.clockTimer()->isActive());
    EXPECT_EQ(item.face().timeText().string, QStringLiteral("9:16"));
    QTimer* timer = item.clockTimer();
    // A second enable keeps the running timer.
    item.setEnabled(true);
    EXPECT_EQ(item.clockTimer(), timer); // no second timer

    // Disabling while an alarm sounds ends it: nothing could stop it any more.
    setNow(at(10, 0, 0));
    // Alarm 0 has no minute key, so it is due here at 10:00 at second 0; the chime also falls on
    // this tick.
    item.doClock();
    ASSERT_TRUE(item.alarms().isAlarmOn());
    VETrackingRecorder tracking(&item);
    // Disabling removes the tick timer and ends the alarm, posting the end that closes the
    // tracking begun when the alarm started.
    item.setEnabled(false);
    EXPECT_EQ(item.clockTimer(), nullptr);
    EXPECT_FALSE(item.alarms().isAlarmOn());
    EXPECT_EQ(tracking.events, QStringList{QStringLiteral("end")});
}

TEST_F(ClockTest, ADisabledClockMakesNoSoundFromCreationOn)
{
    // Created at an armed alarm's minute and at a full hour with the chime on.
    for (const QDateTime& now : {at(10, 0, 0), at(10, 30, 0)}) {
        // Both instants are at second 0 and on alarm 0's minute; the first is also a full hour for
        // the chime.
        VEPlistDictionary d;
        // Only the enabled flag, the chime and alarm keys are set, so the time text is unpadded
        // hours and minutes with no suffix.
        d[QStringLiteral("Enabled")] = false;
        d[QStringLiteral("ChimeOnHour")] = true;
        d[QStringLiteral("AlarmHour0")] = 10;
        d[QStringLiteral("AlarmMinute0")] = now.time().minute();
        d[QStringLiteral("AlarmEnabled0")] = true;
        setNow(now);
        // Cleared for each row, since the rows share one test and its fake player.
        fakePlatform().sounds->mPlayed.clear();
        VEClockMenuItem item(&d);
        EXPECT_FALSE(item.alarms().isAlarmOn());
        EXPECT_EQ(item.alarms().alarmTimer(), nullptr);
        EXPECT_TRUE(played().isEmpty()) << played().join(QLatin1Char(' ')).toStdString();
        // It still knows its text, for the preferences window.
        EXPECT_EQ(item.face().timeText().string, now.toString(QStringLiteral("h:mm")));
    }
}

namespace {

// A clock that counts how often it is measured and marked for redrawing.
class CountingClock final : public VEClockMenuItem {
public:
    using VEClockMenuItem::VEClockMenuItem;
    // Counts each call and still passes the title on to the base class.
    void setTitle(const QString& title) override
    {
        ++draws;
        VEClockMenuItem::setTitle(title);
    }
    int draws = 0;
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST_F(ClockTest, TheTickRedrawsOnlyWhenTheTextChanges)
{
    setNow(at(12, 0, 30));
    VECustomWindow window(VERect(0, 0, 200, 22));
    // Built with no dictionary, so the defaults apply: AM/PM shown, no seconds.
    auto* item = new CountingClock(nullptr);
    item->setParent(&window);
    window.show();
    item->show();
    settle();
    // Reset after the first showing and its posted events, so only titles set by the ticks below
    // are counted.
    item->draws = 0;
    const float length = item->length();
    // Ticks at seconds 31, 38, 45, 52 and 59 of one minute; the text without seconds stays 12:00
    // PM, so no title is set.
    for (int second = 31; second < 60; second += 7) {
        setNow(at(12, 0, second));
        item->doClock();
        settle();
    }
    EXPECT_EQ(item->draws, 0);
    setNow(at(12, 1, 0));
    item->doClock();
    settle();
    EXPECT_EQ(item->face().timeText().string, QStringLiteral("12:01 PM"));
    // The change of minute sets the title exactly once.
    EXPECT_EQ(item->draws, 1);
    // This change of text leaves the length unchanged.
    EXPECT_EQ(item->length(), length);
}

TEST_F(ClockTest, HiddenInTheStripOnlyTheMinuteTimerRuns)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Chime");
    d[QStringLiteral("ShowSeconds")] = true;
    setNow(at(12, 59, 30, QDate(2026, 1, 1)));
    // 250 ms past 12:59:30, so 60 000 - 30 250 = 29 750 ms remain to the next full minute.
    fakePlatform().time->mNow = fakePlatform().time->mNow.addMSecs(250);
    VECustomWindow window(VERect(0, 0, 200, 22));
    auto* item = new VEClockMenuItem(&d);
    item->setParent(&window);
    window.show();
    item->show();
    settle();
    ASSERT_NE(item->clockTimer(), nullptr);
    ASSERT_NE(item->minuteTimer(), nullptr);
    EXPECT_TRUE(item->minuteTimer()->isActive());
    // The minute timer is single-shot; after the timeout below it is active again, so each firing
    // arms the next one.
    EXPECT_TRUE(item->minuteTimer()->isSingleShot());
    // Right after the next full minute.
    EXPECT_NEAR(item->minuteTimer()->remainingTime(), 29750 + 20, 200);

    // Collapsed or clipped: no second tick.
    item->hide();
    settle();
    // Hiding marks the item hidden in the strip and drops the one-second tick.
    EXPECT_TRUE(item->isHiddenInStrip());
    EXPECT_EQ(item->clockTimer(), nullptr);
    EXPECT_TRUE(item->minuteTimer()->isActive());
    // The minute timer still chimes on the hour.
    setNow(at(13, 0, 0));
    fakePlatform().time->mNow = fakePlatform().time->mNow.addMSecs(20);
    // Emits the timer's timeout synchronously, so the item's handler runs at once instead of
    // waiting for the event loop.
    QMetaObject::invokeMethod(item->minuteTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(played(), QStringList{QStringLiteral("Chime")});
    EXPECT_TRUE(item->minuteTimer()->isActive());
    // Seconds are shown, and neither the suffix nor the 24-hour key is set, hence 1:00:00.
    EXPECT_EQ(item->face().timeText().string, QStringLiteral("1:00:00"));

    // Shown again: the text of now, and the tick again; second 0 of the same
    // minute does not sound twice.
    setNow(at(13, 0, 0));
    item->show();
    settle();
    EXPECT_NE(item->clockTimer(), nullptr);
    // A tick at the second 0 the minute timer has already handled; the count staying at 1 shows
    // that the chime does not repeat.
    QMetaObject::invokeMethod(item->clockTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(played().size(), 1);
    // Disabled: no timer at all.
    item->setEnabled(false);
    EXPECT_EQ(item->clockTimer(), nullptr);
    EXPECT_EQ(item->minuteTimer(), nullptr);

    // Shown without seconds or flashing separators, the text changes only
    // with the minute: the minute timer is all that runs.
    d[QStringLiteral("ShowSeconds")] = false;
    // Created after the window is already shown; the dictionary still holds the enabled flag and
    // the chime.
    auto* plain = new VEClockMenuItem(&d);
    plain->setParent(&window);
    plain->show();
    settle();
    // Neither seconds nor flashing separators are on, so the item has no need for the one-second
    // tick.
    EXPECT_FALSE(plain->needsSecondTick());
    EXPECT_EQ(plain->clockTimer(), nullptr);
    ASSERT_NE(plain->minuteTimer(), nullptr);
    EXPECT_TRUE(plain->minuteTimer()->isActive());
}

// ---- Calendar window -----------------------------------------------------------------

namespace {

// A stand-in for the strip's window holding one clock.
struct StripHost {
    // The item is built with no dictionary and placed itemX points into the window, and the window
    // is shown before any test opens the calendar.
    explicit StripHost(const VERect& frame, float itemX = 0)
        : window(frame), item(nullptr)
    {
        item.setParent(&window);
        item.setFrameOrigin(VEPoint{itemX, 0});
        window.show();
    }
    VECustomWindow window;
    // Declared after window, so it is destroyed first and leaves its parent before the window
    // itself goes.
    VEClockMenuItem item;
};

} // namespace

TEST_F(ClockTest, CalendarWindowPlacement)
{
    {
        // Hanging below the item: top edge 2 points above the anchor (-1, 1), 4 points left.
        StripHost host(VERect(300, 878, 200, 22), 20);
        VETrackingRecorder tracking(&host.item);
        host.item.showCalendarWindow();
        ASSERT_TRUE(host.item.isCalendarWindowVisible());
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        // The anchor is the item's origin moved by (-1, 1): 300 + 20 - 1 = 319 and 878 + 1 = 879.
        // The window sits 4 points further left, at 315. Its bottom is at 879 - 141 = 738, so its
        // top, 738 + 143 = 881, is 2 points above the anchor.
        EXPECT_EQ(frame, VERect(300 + 20 - 1 - 4, 878 + 1 - 141, 130, 143));
        // Showing highlights the item and begins tracking; hiding undoes both.
        EXPECT_TRUE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, QStringList{QStringLiteral("begin")});
        EXPECT_EQ(host.item.calendarMenu().calendarView()->size(), QSize(130, 143));
        host.item.hideCalendarWindow();
        EXPECT_FALSE(host.item.isCalendarWindowVisible());
        EXPECT_FALSE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
        // After hiding, the window is left fully opaque.
        EXPECT_DOUBLE_EQ(host.item.calendarMenu().calendarWindow()->windowOpacity(), 1.0);
    }
    {
        // Near the right screen edge: flush with it.
        StripHost host(VERect(1380, 878, 60, 22), 0);
        host.item.showCalendarWindow();
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        // Unclamped, the window would span 1375 to 1505; the screen ends at 1440, so the window is
        // moved left to end there.
        EXPECT_EQ(frame.maxX(), 1440);
        EXPECT_EQ(frame.y(), 878 + 1 - 141);
    }
    {
        // A strip at the bottom of the screen: the calendar opens above it.
        StripHost host(VERect(500, 0, 200, 22), 10);
        host.item.showCalendarWindow();
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        // The strip sits at y 0 with height 22, so the window starts at the strip's top, 22, and
        // extends upward; x is again the item's x minus 5, 500 + 10 - 5 = 505.
        EXPECT_EQ(frame, VERect(500 + 10 - 5, 22, 130, 143));
    }
    {
        // On a second screen to the right, the edge is that screen's.
        fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 0, 1024, 768)});
        StripHost host(VERect(2400, 746, 64, 22), 0);
        host.item.showCalendarWindow();
        // From 2400 the window would end at 2400 - 5 + 130 = 2525, beyond the second screen's edge
        // at 1440 + 1024 = 2464, so it ends there.
        EXPECT_EQ(host.item.calendarMenu().calendarWindow()->frame().maxX(), 1440 + 1024);
    }
}

TEST_F(ClockTest, CalendarShowsTodayAndBrowsesByMonthAndYear)
{
    // Day 29 is chosen so that keeping the day across a month change is visible below.
    setNow(QDateTime(QDate(2024, 2, 29), QTime(9, 0, 30)));
    StripHost host(VERect(100, 878, 200, 22));
    VEClockMenuItem& item = host.item;
    click(item);
    ASSERT_TRUE(item.isCalendarWindowVisible());
    Calendar* calendar = item.calendarMenu().calendarView();
    EXPECT_EQ(calendar->year(), 2024);
    EXPECT_EQ(calendar->month(), 2);
    EXPECT_EQ(calendar->day(), 29);
    // Pop-up indices start at 0, so month 2 is index 1.
    EXPECT_EQ(item.calendarMenu().calendarMonthPopUp()->indexOfSelectedItem(), 1);
    EXPECT_EQ(item.calendarMenu().calendarMonthPopUp()->text(), QStringLiteral("February"));
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->currentText(), QStringLiteral("2024"));
    // 41 entries starting at 1990, that is 1990 to 2030.
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->count(), 41);
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->itemText(0), QStringLiteral("1990"));

    // Choosing a month in the pop-up.
    QMenu* months = item.calendarMenu().calendarMonthPopUp()->popUpMenu();
    ASSERT_EQ(months->actions().size(), 12);
    EXPECT_EQ(months->actions().at(11)->text(), QStringLiteral("December"));
    months->actions().at(3)->trigger();
    EXPECT_EQ(calendar->month(), 4);
    // Day 29 is kept after the move to month 4, which has 30 days.
    EXPECT_EQ(calendar->day(), 29);
    EXPECT_EQ(item.calendarMenu().calendarMonthPopUp()->text(), QStringLiteral("April"));

    // The year box clamps to 1900..2200 and writes the value back.
    struct YearCase {
        const char* typed;
        int year;
    };
    // Out-of-range years clamp to the nearer bound, leading spaces are accepted, and text that is
    // no number ends at the lower bound.
    for (const YearCase& c : {YearCase{"1776", 1900}, YearCase{"2500", 2200}, YearCase{"2005", 2005},
                              YearCase{"  2010", 2010}, YearCase{"nonsense", 1900}}) {
        item.calendarMenu().calendarYearComboBox()->setEditText(QString::fromLatin1(c.typed));
        // Called directly with the combo box, which makes the calendar read the typed text, clamp
        // it and write it back.
        item.calendarMenu().changeCalendarDate(item.calendarMenu().calendarYearComboBox());
        EXPECT_EQ(calendar->year(), c.year) << c.typed;
        EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->currentText(), QString::number(c.year));
    }
    // 20 is also 2010 - 1990: the last year typed selects its row in the list.
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->currentIndex(), 2005 - 1990 + 5); // 2010 selected in the list

    // Clicking again hides it; the next showing resets to today.
    click(item);
    EXPECT_FALSE(item.isCalendarWindowVisible());
    // Reopening resets the view to the fake clock's year and month, whatever was browsed before.
    click(item);
    EXPECT_EQ(calendar->year(), 2024);
    EXPECT_EQ(calendar->month(), 2);
    item.hideCalendarWindow();
}

TEST_F(ClockTest, CalendarClosesOnNotificationsAndOtherMenusButNotItsOwnPopUp)
{
    StripHost host(VERect(100, 878, 200, 22));
    VEClockMenuItem& item = host.item;
    QObject poster;
    // The collapse of the menu view, the start of a drag-bar drag and a change of front
    // application each close an open calendar.
    for (const QString& name : {kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification,
                                QStringLiteral("VelmoraFrontApplicationDidChange")}) {
        item.showCalendarWindow();
        ASSERT_TRUE(item.isCalendarWindowVisible());
        // Attached after showing, so only the end from closing is recorded.
        VETrackingRecorder tracking(&item);
        VENotificationCenter::defaultCenter().postNotificationName(name, &poster);
        EXPECT_FALSE(item.isCalendarWindowVisible()) << name.toStdString();
        EXPECT_EQ(tracking.events, QStringList{QStringLiteral("end")});
    }

    // Its own month pop-up opens over it.
    item.showCalendarWindow();
    // popUp shows the pop-up's menu while the calendar window stays open.
    item.calendarMenu().calendarMonthPopUp()->popUp();
    QMenu* months = item.calendarMenu().calendarMonthPopUp()->popUpMenu();
    EXPECT_TRUE(months->isVisible());
    EXPECT_TRUE(item.isCalendarWindowVisible());
    months->hide();

    // Any other menu of the program closes it.
    QMenu other;
    other.addAction(QStringLiteral("Something"));
    // Showing a different menu is enough to close the calendar; no action need be chosen.
    other.popup(QPoint(10, 10));
    EXPECT_FALSE(item.isCalendarWindowVisible());
    other.hide();

    // Notifications while it is closed post nothing.
    VETrackingRecorder tracking(&item);
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuViewWillCollapseNotification, &poster);
    EXPECT_TRUE(tracking.events.isEmpty());
}

TEST_F(ClockTest, DestroyingAClockWithItsCalendarOpenEndsTheTracking)
{
    // Held on the heap so the host and its item can be destroyed in the middle of the test.
    auto host = std::make_unique<StripHost>(VERect(100, 878, 200, 22));
    host->item.showCalendarWindow();
    VETrackingRecorder tracking(&host->item);
    // Destroys the item with its calendar open; the recorder was built later, outlives it and
    // records one end.
    host.reset();
    EXPECT_EQ(tracking.events, QStringList{QStringLiteral("end")});
}

// ---- Drawing --------------------------------------------------------------------------

namespace {

// How many pixels of the item's picture are close to a colour.
int pixelsNear(const QImage& image, const QColor& color)
{
    // Counts pixels with alpha above 200 and each channel within 40 of the colour's, so a
    // transparent background never counts.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 40
                && std::abs(pixel.green() - color.green()) < 40 && std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

TEST_F(ClockTest, DrawsTheTextInItsColour)
{
    setNow(at(10, 48, 30));
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("FontSize")] = 14;
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(QColor(220, 20, 20));
    {
        VEClockMenuItem item(&d);
        const QImage picture = item.grab().toImage();
        EXPECT_GT(pixelsNear(picture, Qt::black), 10);
        EXPECT_EQ(pixelsNear(picture, QColor(220, 20, 20)), 0); // the colour exists but is not in use
    }
    // With the flag on, the stored colour becomes the text colour and replaces black entirely.
    d[QStringLiteral("UseCustomColor")] = true;
    VEClockMenuItem item(&d);
    QImage picture = item.grab().toImage();
    EXPECT_GT(pixelsNear(picture, QColor(220, 20, 20)), 10);
    EXPECT_EQ(pixelsNear(picture, Qt::black), 0);
    // The text starts 5.5 points in: the first columns stay clear.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_LT(picture.pixelColor(x, y).alpha(), 10) << x << "," << y;

    // A sounding alarm blinks: white text on even seconds, the custom colour on odd ones.
    d[QStringLiteral("AlarmHour0")] = 10;
    d[QStringLiteral("AlarmMinute0")] = 49;
    d[QStringLiteral("AlarmEnabled0")] = true;
    // Built at 10:48:30, with alarm 0 due at 10:49.
    VEClockMenuItem alarm(&d);
    setNow(at(10, 49, 0));
    alarm.doClock();
    ASSERT_TRUE(alarm.alarms().isAlarmOn());
    // Second 0 is even, so the text is drawn white.
    EXPECT_GT(pixelsNear(alarm.grab().toImage(), Qt::white), 10);
    setNow(at(10, 49, 1));
    picture = alarm.grab().toImage();
    // At an odd second no white remains, and the custom colour returns.
    EXPECT_EQ(pixelsNear(picture, Qt::white), 0);
    EXPECT_GT(pixelsNear(picture, QColor(220, 20, 20)), 10);
}
