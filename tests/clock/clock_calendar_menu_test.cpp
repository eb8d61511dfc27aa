// The clock's calendar window: where it opens, today and browsing, what closes
// it, and the tracking notifications around it.
#include "tests/clock/clock_support.h"

#include "platform/fake/VEFakePlatform.h"
#include "services/VENotificationCenter.h"
#include "strip/VEStripNotifications.h"
#include "tests/support/VETrackingRecorder.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

TEST_F(ClockTest, CalendarWindowPlacement)
{
    {
        // Hanging below the item: top edge 2 points above the anchor (-1, 1), 4 points left.
        StripHost host(VERect(300, 878, 200, 22), 20);
        VETrackingRecorder tracking(&host.item);
        host.item.showCalendarWindow();
        ASSERT_TRUE(host.item.isCalendarWindowVisible());
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        EXPECT_EQ(frame, VERect(300 + 20 - 1 - 4, 878 + 1 - 141, 130, 143));
        EXPECT_TRUE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, QStringList{QStringLiteral("begin")});
        EXPECT_EQ(host.item.calendarMenu().calendarView()->size(), QSize(130, 143));
        host.item.hideCalendarWindow();
        EXPECT_FALSE(host.item.isCalendarWindowVisible());
        EXPECT_FALSE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
        EXPECT_DOUBLE_EQ(host.item.calendarMenu().calendarWindow()->windowOpacity(), 1.0);
    }
    {
        // Near the right screen edge: flush with it.
        StripHost host(VERect(1380, 878, 60, 22), 0);
        host.item.showCalendarWindow();
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        EXPECT_EQ(frame.maxX(), 1440);
        EXPECT_EQ(frame.y(), 878 + 1 - 141);
    }
    {
        // A strip at the bottom of the screen: the calendar opens above it.
        StripHost host(VERect(500, 0, 200, 22), 10);
        host.item.showCalendarWindow();
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        EXPECT_EQ(frame, VERect(500 + 10 - 5, 22, 130, 143));
    }
    {
        // On a second screen to the right, the edge is that screen's.
        fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 0, 1024, 768)});
        StripHost host(VERect(2400, 746, 64, 22), 0);
        host.item.showCalendarWindow();
        EXPECT_EQ(host.item.calendarMenu().calendarWindow()->frame().maxX(), 1440 + 1024);
    }
}

TEST_F(ClockTest, CalendarShowsTodayAndBrowsesByMonthAndYear)
{
    setNow(QDateTime(QDate(2024, 2, 29), QTime(9, 0, 30)));
    StripHost host(VERect(100, 878, 200, 22));
    VEClockMenuItem& item = host.item;
    click(item);
    ASSERT_TRUE(item.isCalendarWindowVisible());
    Calendar* calendar = item.calendarMenu().calendarView();
    EXPECT_EQ(calendar->year(), 2024);
    EXPECT_EQ(calendar->month(), 2);
    EXPECT_EQ(calendar->day(), 29);
    EXPECT_EQ(item.calendarMenu().calendarMonthPopUp()->indexOfSelectedItem(), 1);
    EXPECT_EQ(item.calendarMenu().calendarMonthPopUp()->text(), QStringLiteral("February"));
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->count(), 41);
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->itemText(0), QStringLiteral("1990"));

    // Choosing a month in the pop-up.
    QMenu* months = item.calendarMenu().calendarMonthPopUp()->popUpMenu();
    ASSERT_EQ(months->actions().size(), 12);
    EXPECT_EQ(months->actions().at(11)->text(), QStringLiteral("December"));
    months->actions().at(3)->trigger();
    EXPECT_EQ(calendar->month(), 4);
    EXPECT_EQ(calendar->day(), 29);
    EXPECT_EQ(item.calendarMenu().calendarMonthPopUp()->text(), QStringLiteral("April"));

    // The year box clamps to 1900..2200 and writes the value back.
    struct YearCase {
        const char* typed;
        int year;
    };
    for (const YearCase& c : {YearCase{"1776", 1900}, YearCase{"2500", 2200}, YearCase{"2005", 2005},
                              YearCase{"  2010", 2010}, YearCase{"nonsense", 1900}}) {
        item.calendarMenu().calendarYearComboBox()->setEditText(QString::fromLatin1(c.typed));
        item.calendarMenu().changeCalendarDate(item.calendarMenu().calendarYearComboBox());
        EXPECT_EQ(calendar->year(), c.year) << c.typed;
        EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->currentText(), QString::number(c.year));
    }
    EXPECT_EQ(item.calendarMenu().calendarYearComboBox()->currentIndex(), 2005 - 1990 + 5); // 2010 selected in the list

    // Clicking again hides it; the next showing resets to today.
    click(item);
    EXPECT_FALSE(item.isCalendarWindowVisible());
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
    for (const QString& name : {kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification}) {
        item.showCalendarWindow();
        ASSERT_TRUE(item.isCalendarWindowVisible());
        VETrackingRecorder tracking(&item);
        VENotificationCenter::defaultCenter().postNotificationName(name, &poster);
        EXPECT_FALSE(item.isCalendarWindowVisible()) << name.toStdString();
        EXPECT_EQ(tracking.events, QStringList{QStringLiteral("end")});
    }
    // A front-application change reported while it is shown leaves it open
    // (a press outside closes it first, so the change was made before it
    // opened); while it is closed the change changes nothing either.
    item.showCalendarWindow();
    VENotificationCenter::defaultCenter().postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), &poster);
    EXPECT_TRUE(item.isCalendarWindowVisible());
    item.hideCalendarWindow();

    // Its own month pop-up opens over it.
    item.showCalendarWindow();
    item.calendarMenu().calendarMonthPopUp()->popUp();
    QMenu* months = item.calendarMenu().calendarMonthPopUp()->popUpMenu();
    EXPECT_TRUE(months->isVisible());
    EXPECT_TRUE(item.isCalendarWindowVisible());
    months->hide();

    // Any other menu of the program closes it.
    QMenu other;
    other.addAction(QStringLiteral("Something"));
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
    auto host = std::make_unique<StripHost>(VERect(100, 878, 200, 22));
    host->item.showCalendarWindow();
    VETrackingRecorder tracking(&host->item);
    host.reset();
    EXPECT_EQ(tracking.events, QStringList{QStringLiteral("end")});
}

// Every month's name fits its pop-up button with room to its border.
TEST_F(ClockTest, TheLongestMonthNameClearsItsButtonsBorder)
{
    VEClockCalendarMenu calendar;
    calendar.createCalendarWindow();
    VEPopUpButton* popUp = calendar.calendarMonthPopUp();
    ASSERT_TRUE(popUp);
    const QFontMetrics metrics(popUp->font());
    for (const QAction* month : popUp->popUpMenu()->actions())
        EXPECT_LE(metrics.horizontalAdvance(month->text()) + 2 * 4, popUp->width()) << month->text().toStdString();
}

// The month menu marks the month shown, and follows a change of it.
TEST_F(ClockTest, TheMonthMenuMarksTheMonthShown)
{
    setNow(QDateTime(QDate(2024, 2, 29), QTime(9, 0, 30)));
    StripHost host(VERect(100, 878, 200, 22));
    click(host.item);
    ASSERT_TRUE(host.item.isCalendarWindowVisible());
    QMenu* months = host.item.calendarMenu().calendarMonthPopUp()->popUpMenu();
    auto marked = [&] {
        QStringList names;
        for (const QAction* month : months->actions())
            if (month->isChecked())
                names << month->text();
        return names;
    };
    EXPECT_EQ(marked(), QStringList{QStringLiteral("February")});
    months->actions().at(6)->trigger();
    EXPECT_EQ(host.item.calendarMenu().calendarView()->month(), 7);
    EXPECT_EQ(marked(), QStringList{QStringLiteral("July")});
}

// Week numbers are a setting, off for a new clock: on, the calendar window is
// a column wider and shows them left of the month; off, it is as before.
TEST_F(ClockTest, WeekNumbersAreASettingOffByDefault)
{
    EXPECT_FALSE(VEClockSettings().showWeekNumbers);
    EXPECT_FALSE(VEClockSettings::fromDictionary(nullptr).showWeekNumbers);
    VEPlistDictionary off;
    VEClockSettings().writeToDictionary(off);
    EXPECT_EQ(off.count(QStringLiteral("ShowWeekNumbers")), 0u);
    VEClockSettings on;
    on.showWeekNumbers = true;
    VEPlistDictionary d;
    on.writeToDictionary(d);
    EXPECT_TRUE(VEClockSettings::fromDictionary(&d).showWeekNumbers);

    StripHost host(VERect(300, 878, 200, 22), 20);
    host.item.showCalendarWindow();
    EXPECT_EQ(host.item.calendarMenu().calendarWindow()->frame().width(), 130);
    QWidget* weeks = host.item.calendarMenu().weekNumbersView();
    EXPECT_TRUE(!weeks || weeks->isHidden());
    host.item.hideCalendarWindow();
    host.item.setSettings(on);
    host.item.showCalendarWindow();
    EXPECT_EQ(host.item.calendarMenu().calendarWindow()->frame().width(), 130 + 17);
    weeks = host.item.calendarMenu().weekNumbersView();
    ASSERT_TRUE(weeks);
    EXPECT_FALSE(weeks->isHidden());
    EXPECT_EQ(host.item.calendarMenu().calendarView()->x(), 17);
    host.item.hideCalendarWindow();
}
