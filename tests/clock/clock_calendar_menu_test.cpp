// The clock's calendar window: where it opens, today and browsing, what closes
// it, and the tracking notifications around it.
#include "tests/clock/clock_support.h"

#include "platform/fake/VEFakePlatform.h"
#include "services/VENotificationCenter.h"
#include "strip/VEStripNotifications.h"
#include "tests/support/VETrackingRecorder.h"

#include <QAction>
#include <QFontMetrics>
#include <QLocale>
#include <QPushButton>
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
        EXPECT_EQ(frame, VERect(300 + 20 - 1 - 4, 878 + 1 - 161, 130, 163));
        EXPECT_TRUE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, QStringList{QStringLiteral("begin")});
        EXPECT_EQ(host.item.calendarMenu().calendarView()->size(), QSize(130, 163));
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
        EXPECT_EQ(frame.y(), 878 + 1 - 161);
    }
    {
        // A strip at the bottom of the screen: the calendar opens above it.
        StripHost host(VERect(500, 0, 200, 22), 10);
        host.item.showCalendarWindow();
        const VERect frame = host.item.calendarMenu().calendarWindow()->frame();
        EXPECT_EQ(frame, VERect(500 + 10 - 5, 22, 130, 163));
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

// The arrows beside the month pop-up step a month back or forward, across
// years; the pop-up (its title and mark) and the year box follow. Nothing
// moves beyond the year box's range.
TEST_F(ClockTest, TheArrowsStepAMonthAndTheHeaderFollows)
{
    const struct {
        QDate today;
        bool forward;
        int year, month, day;
    } cases[] = {
        {QDate(2026, 1, 15), false, 2025, 12, 15},
        {QDate(2025, 12, 15), true, 2026, 1, 15},
        {QDate(2026, 6, 15), false, 2026, 5, 15},
        {QDate(2026, 6, 15), true, 2026, 7, 15},
        {QDate(2024, 1, 31), true, 2024, 2, 29}, // the day kept, or the month's last
    };
    for (const auto& c : cases) {
        setNow(QDateTime(c.today, QTime(9, 0, 30)));
        StripHost host(VERect(100, 878, 200, 22));
        host.item.showCalendarWindow();
        VEClockCalendarMenu& menu = host.item.calendarMenu();
        ASSERT_TRUE(menu.previousMonthButton() && menu.nextMonthButton());
        (c.forward ? menu.nextMonthButton() : menu.previousMonthButton())->click();
        const std::string label = c.today.toString(Qt::ISODate).toStdString() + (c.forward ? " next" : " previous");
        EXPECT_EQ(menu.calendarView()->year(), c.year) << label;
        EXPECT_EQ(menu.calendarView()->month(), c.month) << label;
        EXPECT_EQ(menu.calendarView()->day(), c.day) << label;
        EXPECT_EQ(menu.calendarMonthPopUp()->indexOfSelectedItem(), c.month - 1) << label;
        EXPECT_EQ(menu.calendarMonthPopUp()->text(), QLocale::system().standaloneMonthName(c.month)) << label;
        QStringList marked;
        for (const QAction* month : menu.calendarMonthPopUp()->popUpMenu()->actions())
            if (month->isChecked())
                marked << month->text();
        EXPECT_EQ(marked, QStringList{QLocale::system().standaloneMonthName(c.month)}) << label;
        EXPECT_EQ(menu.calendarYearComboBox()->currentText(), QString::number(c.year)) << label;
        host.item.hideCalendarWindow();
    }

    // At the ends of the year box's range the arrows change nothing.
    StripHost host(VERect(100, 878, 200, 22));
    host.item.showCalendarWindow();
    VEClockCalendarMenu& menu = host.item.calendarMenu();
    menu.calendarYearComboBox()->setEditText(QStringLiteral("1900"));
    menu.changeCalendarDate(menu.calendarYearComboBox());
    menu.calendarMonthPopUp()->popUpMenu()->actions().at(0)->trigger();
    menu.previousMonthButton()->click();
    EXPECT_EQ(menu.calendarView()->year(), 1900);
    EXPECT_EQ(menu.calendarView()->month(), 1);
    menu.calendarYearComboBox()->setEditText(QStringLiteral("2200"));
    menu.changeCalendarDate(menu.calendarYearComboBox());
    menu.calendarMonthPopUp()->popUpMenu()->actions().at(11)->trigger();
    menu.nextMonthButton()->click();
    EXPECT_EQ(menu.calendarView()->year(), 2200);
    EXPECT_EQ(menu.calendarView()->month(), 12);
    EXPECT_EQ(menu.calendarYearComboBox()->currentText(), QStringLiteral("2200"));
    host.item.hideCalendarWindow();
}

// The arrows are named for assistive tools, take no keyboard focus, and sit
// in the header beside the month pop-up, touching neither it nor the year box
// nor the month below, with or without the week numbers.
TEST_F(ClockTest, TheArrowsSitInTheHeaderClearOfTheOtherControls)
{
    StripHost host(VERect(300, 878, 200, 22), 20);
    for (const bool weeks : {false, true}) {
        VEClockSettings settings;
        settings.showWeekNumbers = weeks;
        host.item.setSettings(settings);
        host.item.showCalendarWindow();
        VEClockCalendarMenu& menu = host.item.calendarMenu();
        QPushButton* previous = menu.previousMonthButton();
        QPushButton* next = menu.nextMonthButton();
        ASSERT_TRUE(previous && next);
        EXPECT_EQ(previous->accessibleName(), QStringLiteral("Previous Month"));
        EXPECT_EQ(next->accessibleName(), QStringLiteral("Next Month"));
        EXPECT_EQ(previous->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(next->focusPolicy(), Qt::NoFocus);
        const QRect content = menu.calendarView()->parentWidget()->rect();
        const QRect popUp = menu.calendarMonthPopUp()->geometry();
        const QRect years = menu.calendarYearComboBox()->geometry();
        // The weekday letters' row, top of the month view, starts 109 points up.
        const int headerBottom = content.height() - 111;
        for (const QRect& control : {previous->geometry(), next->geometry(), popUp, years}) {
            EXPECT_TRUE(content.contains(control)) << weeks;
            EXPECT_LE(control.bottom(), headerBottom) << weeks;
        }
        for (const QRect& arrow : {previous->geometry(), next->geometry()}) {
            EXPECT_FALSE(arrow.intersects(popUp)) << weeks;
            EXPECT_FALSE(arrow.intersects(years)) << weeks;
            EXPECT_EQ(arrow.top(), popUp.top()) << weeks; // beside the month, on its row
        }
        EXPECT_LT(previous->geometry().right(), popUp.left()) << weeks;
        EXPECT_GT(next->geometry().left(), popUp.right()) << weeks;
        EXPECT_FALSE(popUp.intersects(years)) << weeks;
        EXPECT_FALSE(previous->isHidden());
        EXPECT_FALSE(next->isHidden());
        host.item.hideCalendarWindow();
    }
}

// The week numbers' column lies on the calendar's background, inside its
// rounded edge: no white strip beside it, no border line between it and the
// month; each row's number in grey beside its row.
TEST_F(ClockTest, TheWeekNumbersLieInsideTheCalendarsBackground)
{
    setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 0, 30)));
    StripHost host(VERect(300, 878, 200, 22), 20);
    VEClockSettings settings;
    settings.showWeekNumbers = true;
    host.item.setSettings(settings);
    host.item.showCalendarWindow();
    settle();
    VEClockCalendarMenu& menu = host.item.calendarMenu();
    QWidget* content = menu.calendarView()->parentWidget();
    QWidget* weeks = menu.weekNumbersView();
    ASSERT_TRUE(weeks && weeks->isVisible());
    EXPECT_TRUE(content->rect().contains(weeks->geometry()));
    EXPECT_EQ(weeks->height(), content->height());
    const QImage image = content->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    auto pixel = [&](qreal x, qreal y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    const int height = content->height();
    const int column = 17;
    // The month's rows: no white in the column's panel, the background's edge
    // at its far left, and none where the month view's own edge would be.
    const QColor edge = pixel(0.5, height - 50);
    const QColor panel = pixel(column + 1.5, height - 50);
    EXPECT_LT(edge.lightness(), panel.lightness() - 30);
    int white = 0;
    for (int y = height - 92; y < height - 9; ++y)
        for (int x = 2; x <= column + 3; ++x)
            white += pixel(x + 0.5, y + 0.5) == QColor(Qt::white);
    EXPECT_EQ(white, 0);
    // Each row's number, grey, inside the column and the row's band.
    for (int row = 0; row < 6; ++row) {
        const int top = height - int(CalendarCell::kGridY + CalendarCell::kRowStep * float(5 - row) + CalendarCell::kCellHeight);
        int darkest = 255;
        for (int y = top; y < top + int(CalendarCell::kCellHeight); ++y)
            for (int x = 2; x <= column + 2; ++x)
                darkest = std::min(darkest, pixel(x + 0.5, y + 0.5).lightness());
        EXPECT_LT(darkest, 160) << row;
        EXPECT_GT(darkest, 40) << row; // grey, not black
    }
    host.item.hideCalendarWindow();
}
