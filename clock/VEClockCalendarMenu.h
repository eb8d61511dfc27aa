#pragma once

#include "clock/Calendar.h"
#include "platform/VEGeometry.h"
#include "strip/VECustomWindow.h"
#include "widgets/VEPopUpButton.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>

class QMenu;
class QPushButton;

// The clock's month calendar: a small window holding the month view, a month
// pop-up between a previous-month and a next-month arrow, and a year box, hung
// below the clock item. It opens on today; the arrows step a month (across
// years), the pop-up and the year box browse months and years. The window is a pop-up
// (VEPopUpWindow) that leaves the focus with the application in front, until
// a click into the year box takes the keyboard on purpose (given back when the
// calendar closes); Escape or a press outside it closes it.
//
// The clock item opens and closes it, highlighting itself and posting the
// tracking notifications around it. Main thread only.
class VEClockCalendarMenu : public QObject {
    Q_OBJECT
public:
    // The item the window hangs from (a click on it only closes the window).
    explicit VEClockCalendarMenu(QWidget* item = nullptr);
    ~VEClockCalendarMenu() override;

    void createCalendarWindow();
    // Creates the window when needed, sets it to today and places it: its top
    // edge 2 points above the item's anchor, 4 points to its left; flush with
    // the screen's right edge; above a strip at the bottom of the screen. The
    // screen is the strip's, or else the anchor's. False: there is no window.
    bool placeBelowItem(const VEPoint& anchor, const VERect& stripFrame);
    // Shows the window in front with the keyboard on the month view.
    void present();
    // Fades the window out and hides it.
    void fadeOut();
    bool isCalendarWindowVisible() const;
    // Whether the window is fading out now.
    bool isHiding() const { return mCalendarHiding; }

    // Action of the arrows: shows the month step months away (the day kept,
    // or the month's last), the pop-up and the year box following; nothing
    // beyond the year box's range.
    void showAdjacentMonth(int step);
    // Action of the year box and of the month menu items.
    void changeCalendarDate(QObject* sender);
    // The twelve month items of the month pop-up (a new menu).
    QMenu* _calendarMonthMenu();
    void calenderMonthPopUpWillOpen();
    // Whether the menu opening now is the month pop-up (the calendar's own,
    // which leaves it open); asking forgets it.
    bool takeMonthPopUpOpening();

    // Whether the next placement shows the week numbers (a column wider, on
    // the calendar's background left of the month).
    void setShowsWeekNumbers(bool shows) { mShowsWeekNumbers = shows; }
    bool showsWeekNumbers() const { return mShowsWeekNumbers; }
    // The column of week numbers (hidden while they are off).
    QWidget* weekNumbersView() const { return mWeekNumbersView.data(); }

    VECustomWindow* calendarWindow() const { return mCalendarWindow.data(); }
    Calendar* calendarView() const { return mCalendarView.data(); }
    VEPopUpButton* calendarMonthPopUp() const { return mCalendarMonthPopUp.data(); }
    QComboBox* calendarYearComboBox() const { return mCalendarYearComboBox.data(); }
    QPushButton* previousMonthButton() const { return mPreviousMonthButton.data(); }
    QPushButton* nextMonthButton() const { return mNextMonthButton.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The window closed itself (Escape, a click outside it), not by fadeOut.
    void windowDidClose();

private:
    void showToday();
    // Lays the window out with or without the week numbers' column.
    void _layOut();
    // Checks the month shown in the month menu, and only it.
    void _markShownMonth();
    // Sets the month pop-up (selection and mark) and the year box to the
    // month shown.
    void _showShownMonthInHeader();

    QPointer<QWidget> mItem;
    QPointer<VECustomWindow> mCalendarWindow;
    QPointer<Calendar> mCalendarView;
    QPointer<VEPopUpButton> mCalendarMonthPopUp;
    QPointer<QComboBox> mCalendarYearComboBox;
    QPointer<QPushButton> mPreviousMonthButton;
    QPointer<QPushButton> mNextMonthButton;
    QPointer<QWidget> mWeekNumbersView;
    bool mShowsWeekNumbers = false;
    bool mCalendarMenuIsVisible = false;
    bool mCalendarHiding = false;
};
