// The clock's ticks: enabling and disabling, redrawing only on a changed text,
// and the minute timer alone while the strip hides the clock.
#include "tests/clock/clock_support.h"

#include "platform/fake/VEFakePlatform.h"
#include "tests/support/VETrackingRecorder.h"

#include <QLocale>
#include <QTimer>

TEST_F(ClockTest, EnablingAndDisablingTheTick)
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = false;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("AlarmHour0")] = 10;
    d[QStringLiteral("AlarmEnabled0")] = true;
    setNow(at(9, 15, 0));
    VEClockMenuItem item(&d);
    EXPECT_EQ(item.face().timeText().string, QStringLiteral("9:15"));
    EXPECT_EQ(item.clockTimer(), nullptr);

    setNow(at(9, 16, 0));
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
    ASSERT_NE(item.clockTimer(), nullptr);
    EXPECT_TRUE(item.clockTimer()->isActive());
    EXPECT_EQ(item.face().timeText().string, QStringLiteral("9:16"));
    QTimer* timer = item.clockTimer();
    item.setEnabled(true);
    EXPECT_EQ(item.clockTimer(), timer); // no second timer

    // Disabling while an alarm sounds ends it: nothing could stop it any more.
    setNow(at(10, 0, 0));
    item.doClock();
    ASSERT_TRUE(item.alarms().isAlarmOn());
    VETrackingRecorder tracking(&item);
    item.setEnabled(false);
    EXPECT_EQ(item.clockTimer(), nullptr);
    EXPECT_FALSE(item.alarms().isAlarmOn());
    EXPECT_EQ(tracking.events, QStringList{QStringLiteral("end")});
}

namespace {

// A clock that counts how often it is measured and marked for redrawing.
class CountingClock final : public VEClockMenuItem {
public:
    using VEClockMenuItem::VEClockMenuItem;
    void setTitle(const QString& title) override
    {
        ++draws;
        VEClockMenuItem::setTitle(title);
    }
    int draws = 0;
};

} // namespace

TEST_F(ClockTest, TheTickRedrawsOnlyWhenTheTextChanges)
{
    setNow(at(12, 0, 30));
    VECustomWindow window(VERect(0, 0, 200, 22));
    auto* item = new CountingClock(nullptr);
    item->setParent(&window);
    window.show();
    item->show();
    settle();
    item->draws = 0;
    const float length = item->length();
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
    EXPECT_EQ(item->draws, 1);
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
    EXPECT_TRUE(item->minuteTimer()->isSingleShot());
    // Right after the next full minute (the interval it was started with: the
    // time left would also count the real time this test took).
    EXPECT_EQ(item->minuteTimer()->interval(), 29750 + 20);

    // Collapsed or clipped: no second tick.
    item->hide();
    settle();
    EXPECT_TRUE(item->isHiddenInStrip());
    EXPECT_EQ(item->clockTimer(), nullptr);
    EXPECT_TRUE(item->minuteTimer()->isActive());
    // The minute timer still chimes on the hour.
    setNow(at(13, 0, 0));
    fakePlatform().time->mNow = fakePlatform().time->mNow.addMSecs(20);
    QMetaObject::invokeMethod(item->minuteTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(played(), QStringList{QStringLiteral("Chime")});
    EXPECT_TRUE(item->minuteTimer()->isActive());
    EXPECT_EQ(item->face().timeText().string, QStringLiteral("1:00:00"));

    // Shown again: the text of now, and the tick again; second 0 of the same
    // minute does not sound twice.
    setNow(at(13, 0, 0));
    item->show();
    settle();
    EXPECT_NE(item->clockTimer(), nullptr);
    QMetaObject::invokeMethod(item->clockTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(played().size(), 1);
    // Disabled: no timer at all.
    item->setEnabled(false);
    EXPECT_EQ(item->clockTimer(), nullptr);
    EXPECT_EQ(item->minuteTimer(), nullptr);

    // Shown without seconds or flashing separators, the text changes only
    // with the minute: the minute timer is all that runs.
    d[QStringLiteral("ShowSeconds")] = false;
    auto* plain = new VEClockMenuItem(&d);
    plain->setParent(&window);
    plain->show();
    settle();
    EXPECT_FALSE(plain->needsSecondTick());
    EXPECT_EQ(plain->clockTimer(), nullptr);
    ASSERT_NE(plain->minuteTimer(), nullptr);
    EXPECT_TRUE(plain->minuteTimer()->isActive());
}

// The clock's tooltip is the full date in the user's locale, and follows the
// day when it changes.
TEST_F(ClockTest, TheTooltipIsTheFullDateOfToday)
{
    const QDate days[] = {QDate(2026, 1, 1), QDate(2026, 1, 2), QDate(2026, 12, 31)};
    StripHost host(VERect(0, 0, 200, 22));
    for (const QDate& day : days) {
        setNow(at(23, 59, 59, day.addDays(-1)));
        host.item.doClock();
        setNow(at(0, 0, 0, day));
        host.item.doClock();
        EXPECT_EQ(host.item.toolTip(), QLocale().toString(day, QLocale::LongFormat)) << day.toString().toStdString();
    }
}
