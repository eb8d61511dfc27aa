/*
 * Builds and places the clock's pop-up calendar window: a Calendar view, a header with a month
 * pop-up between two arrows, an editable year box, and an optional week-number column.
 * createCalendarWindow builds it once; placeBelowItem then lays it out, shows today and places it
 * below the anchor, and present shows it. The header controls and arrows change the date through
 * changeCalendarDate and showAdjacentMonth, and _showShownMonthInHeader puts the shown month back
 * into the header. mCalendarHiding separates a hide by fadeOut from any other hide, so
 * windowDidClose is emitted only for the latter.
 */
#include "clock/VEClockCalendarMenu.h"

#include "clock/VECalendarDate.h"
#include "clock/VEClockFace.h"
#include "clock/VEClockSettings.h"
#include "platform/VECoordinates.h"
#include "platform/VEWindowSystem.h"
#include "strip/VEPopUpWindow.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEViewFrame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr float kCalendarWidth = 130;
// The month view's 143 points under a header of two rows: the month with its
// arrows, then the year.
constexpr float kCalendarHeight = 163;
constexpr int kFirstListedYear = 1990;
constexpr int kLastListedYear = 2030;
constexpr int kLowestYear = 1900;
constexpr int kHighestYear = 2200;
// The week numbers' column, when shown.
constexpr float kWeekColumnWidth = 17;
// The calendar background's rounded left edge, left of its panel: the week
// numbers' view draws it and covers the month view's own by as much.
constexpr float kBackgroundEdge = 3;

// The header's rows (x without the week numbers' column): the month pop-up
// between its two arrows, centred, and below it the year box, centred.
constexpr float kArrowWidth = 14;
constexpr float kMonthPopUpWidth = 64;
constexpr float kYearBoxWidth = 54;
constexpr float kRowHeight = 22;
constexpr float kMonthRowY = 136;
constexpr float kYearRowY = 113;
constexpr float kArrowGap = 2;
// The arrows, gaps and pop-up take 96 points centred in 130: the previous arrow at x 17, the
// pop-up at 33 and the next arrow at 99. The year box sits at (130 − 54) / 2 = 38.
constexpr float kPreviousArrowX =
    (kCalendarWidth - (2 * kArrowWidth + 2 * kArrowGap + kMonthPopUpWidth)) / 2;
constexpr float kMonthPopUpX = kPreviousArrowX + kArrowWidth + kArrowGap;
constexpr float kNextArrowX = kMonthPopUpX + kMonthPopUpWidth + kArrowGap;
constexpr float kYearBoxX = (kCalendarWidth - kYearBoxWidth) / 2;

// The week numbers of the calendar's rows, in grey, beside them on the
// calendar's background: its left edge, then its panel widened by the column,
// over the month view's own left edge.
class WeekNumbersView final : public QWidget {
public:
    WeekNumbersView(Calendar* calendar, QWidget* parent) : QWidget(parent), mCalendar(calendar) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The calendar is held through a QPointer, so once it is gone the view paints nothing.
        if (!mCalendar)
            return;
        QPainter painter(this);
        const QImage& background = mCalendar->cell().backgroundImage();
        const qreal ratio = background.devicePixelRatio();
        const qreal imageHeight = background.height();
        const qreal viewHeight = height();
        // The left edge strip, kBackgroundEdge points wide, is copied from the image's left edge;
        // the pixel ratio turns points into image pixels.
        painter.drawImage(QRectF(0, 0, kBackgroundEdge, viewHeight), background,
                          QRectF(0, 0, kBackgroundEdge * ratio, imageHeight));
        // One point's column of the image, just right of the edge, is stretched across the week
        // column to widen the panel.
        painter.drawImage(QRectF(kBackgroundEdge, 0, kWeekColumnWidth, viewHeight), background,
                          QRectF(kBackgroundEdge * ratio, 0, ratio, imageHeight));
        QFont font = mCalendar->cell().normalAttributes().font;
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(QColor(0x6e, 0x6e, 0x6e));
        const std::array<int, 6> weeks = mCalendar->cell().weekNumbers();
        for (int row = 0; row < 6; ++row) {
            // Rows use the calendar's own y formula, so each number sits level with its row; x
            // starts one point left of the edge.
            const VERect cell(kBackgroundEdge - 1, CalendarCell::kGridY + CalendarCell::kRowStep * static_cast<float>(5 - row),
                              kWeekColumnWidth, CalendarCell::kCellHeight);
            painter.drawText(VECoordinates::toQtLocal(cell, static_cast<float>(height())), Qt::AlignCenter,
                             QString::number(weeks[static_cast<size_t>(row)]));
        }
    }

private:
    QPointer<Calendar> mCalendar;
};

} // namespace

VEClockCalendarMenu::VEClockCalendarMenu(QWidget* item) : mItem(item) {}

VEClockCalendarMenu::~VEClockCalendarMenu()
{
    // The window's connections to this object are cut before it is deleted, so a didHide during
    // deletion does not reach a menu that is being destroyed.
    if (mCalendarWindow)
        disconnect(mCalendarWindow.data(), nullptr, this, nullptr);
    delete mCalendarWindow.data();
}

bool VEClockCalendarMenu::isCalendarWindowVisible() const
{
    return mCalendarWindow && mCalendarWindow->isVisible();
}

QMenu* VEClockCalendarMenu::_calendarMonthMenu()
{
    // The months as the locale names them.
    auto* menu = new QMenu;
    for (int month = 1; month <= 12; ++month) {
        // There is one action per month, in order, so action i stands for month i + 1;
        // _markShownMonth and changeCalendarDate rely on that order.
        QAction* item = menu->addAction(QLocale::system().standaloneMonthName(month));
        item->setShortcut(QKeySequence());
        // The month shown carries the mark.
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { changeCalendarDate(item); });
    }
    return menu;
}

void VEClockCalendarMenu::createCalendarWindow()
{
    // Built once; later calls keep the existing window.
    if (mCalendarWindow)
        return;
    VECustomWindow* window =
        VEPopUpWindow::create(VESize{kCalendarWidth, kCalendarHeight}, tr("Calendar"), mItem.data());
    connect(window, &VECustomWindow::didHide, this, [this] {
        // A hide started by fadeOut has mCalendarHiding set and is not reported; any other hide
        // emits windowDidClose.
        if (!mCalendarHiding)
            emit windowDidClose();
    });
    auto* content = new QWidget;
    content->resize(static_cast<int>(kCalendarWidth), static_cast<int>(kCalendarHeight));
    window->setContentView(content);
    // The size is set again after setContentView, so the content is 130 by 163 points whatever
    // size it had when placed.
    content->resize(static_cast<int>(kCalendarWidth), static_cast<int>(kCalendarHeight));

    auto* calendar = new Calendar(content);
    VEViewFrame::setFrame(calendar, VERect(0, 0, kCalendarWidth, kCalendarHeight));

    auto* popUp = new VEPopUpButton(content);
    popUp->setPopUpMenu(_calendarMonthMenu());
    popUp->setFont(VEClockFace::systemFontOfSize(10));
    // A small flat button: the longest month name fits into its 64 points with
    // room to its border.
    popUp->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: center; padding: 0px; border: 1px solid #9aa3ae; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e7ec); color: black; }"
        "QPushButton:pressed { background: #cfd6df; }"));
    VEViewFrame::setFrame(popUp, VERect(kMonthPopUpX, kMonthRowY, kMonthPopUpWidth, kRowHeight));
    connect(popUp, &VEPopUpButton::willPopUp, this, [this] { calenderMonthPopUpWillOpen(); });

    auto* years = new QComboBox(content);
    years->setEditable(true);
    // NoInsert keeps typed years out of the 1990 to 2030 list. Both editingFinished and activated
    // go through changeCalendarDate, which bounds the year.
    years->setInsertPolicy(QComboBox::NoInsert);
    years->setFont(VEClockFace::systemFontOfSize(11));
    years->setAttribute(Qt::WA_MacShowFocusRect, false);
    for (int year = kFirstListedYear; year <= kLastListedYear; ++year)
        years->addItem(QString::number(year));
    VEViewFrame::setFrame(years, VERect(kYearBoxX, kYearRowY, kYearBoxWidth, kRowHeight));
    connect(years->lineEdit(), &QLineEdit::editingFinished, this, [this, years] { changeCalendarDate(years); });
    // The year box is made for typing: a click into it takes the keyboard on
    // purpose, given back when the calendar closes.
    years->lineEdit()->installEventFilter(this);
    connect(years, &QComboBox::activated, this, [this, years](int) { changeCalendarDate(years); });

    // The arrows either side of the month pop-up: a month back or forward.
    auto arrow = [this, content](const QString& glyph, const QString& name, int step) {
        auto* button = new QPushButton(glyph, content);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(name);
        button->setFont(VEClockFace::boldSystemFontOfSize(16));
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; padding: 0px; background: transparent; color: #3a4350; }"
            "QPushButton:pressed { background: #cfd6df; border-radius: 4px; color: black; }"));
        // Each arrow captures its step, -1 or +1, for showAdjacentMonth.
        connect(button, &QPushButton::clicked, this, [this, step] { showAdjacentMonth(step); });
        return button;
    };
    QPushButton* previous = arrow(QStringLiteral("\u2039"), tr("Previous Month"), -1);
    QPushButton* next = arrow(QStringLiteral("\u203a"), tr("Next Month"), 1);
    VEViewFrame::setFrame(previous, VERect(kPreviousArrowX, kMonthRowY, kArrowWidth, kRowHeight));
    VEViewFrame::setFrame(next, VERect(kNextArrowX, kMonthRowY, kArrowWidth, kRowHeight));

    auto* weeks = new WeekNumbersView(calendar, content);
    // It is 20 points wide, so once _layOut shifts the calendar by 17 it overlaps the calendar by
    // kBackgroundEdge.
    VEViewFrame::setFrame(weeks, VERect(0, 0, kWeekColumnWidth + kBackgroundEdge, kCalendarHeight));
    weeks->hide();
    // The week view is deleted with the calendar, and its QPointer covers the time before the
    // deleteLater runs.
    connect(calendar, &QObject::destroyed, weeks, &QWidget::deleteLater);

    mWeekNumbersView = weeks;
    mCalendarWindow = window;
    mCalendarView = calendar;
    mCalendarMonthPopUp = popUp;
    mCalendarYearComboBox = years;
    mPreviousMonthButton = previous;
    mNextMonthButton = next;
}

bool VEClockCalendarMenu::eventFilter(QObject* watched, QEvent* event)
{
    // A press in the year box's text field activates the calendar window through the window
    // system, when one is installed, so that typing reaches the box; the event itself is passed on
    // and not consumed.
    if (event->type() == QEvent::MouseButtonPress && mCalendarYearComboBox &&
        watched == mCalendarYearComboBox->lineEdit() && mCalendarWindow && VEWindowSystem::isInstalled())
        VEWindowSystem::shared().activateWindow(mCalendarWindow);
    return QObject::eventFilter(watched, event);
}

void VEClockCalendarMenu::_markShownMonth()
{
    if (!mCalendarMonthPopUp || !mCalendarView || !mCalendarMonthPopUp->popUpMenu())
        return;
    const QList<QAction*> months = mCalendarMonthPopUp->popUpMenu()->actions();
    // Only the action of the shown month is checked; all the others are unchecked.
    for (qsizetype i = 0; i < months.size(); ++i)
        months[i]->setChecked(i == mCalendarView->month() - 1);
}

void VEClockCalendarMenu::showToday()
{
    mCalendarView->setDate(VECalendarDate::calendarDate());
    _showShownMonthInHeader();
}

void VEClockCalendarMenu::showAdjacentMonth(int step)
{
    if (!mCalendarView)
        return;
    int month = mCalendarView->month() + step;
    int year = mCalendarView->year();
    // The month wraps into the neighbouring year: month 1 with step -1 gives 0, which becomes 12
    // of the year before, and 13 becomes 1 of the next year.
    for (; month < 1; month += 12)
        --year;
    for (; month > 12; month -= 12)
        ++year;
    // The year box's range bounds the browsing too.
    if (year < kLowestYear || year > kHighestYear)
        return;
    // The day is clamped as in setMonth, so 31 March moved back one month gives 28 or 29 February.
    const int day = std::max(1, std::min(mCalendarView->day(), CalendarCell::daysInMonthOfYear(month, year)));
    mCalendarView->setDate(VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(
        year, month, day, 0, 0, 0, VECalendarDate::defaultTimeZone()));
    _showShownMonthInHeader();
}

void VEClockCalendarMenu::_showShownMonthInHeader()
{
    if (!mCalendarView || !mCalendarMonthPopUp || !mCalendarYearComboBox)
        return;
    mCalendarMonthPopUp->selectItemAtIndex(mCalendarView->month() - 1);
    _markShownMonth();
    const QString year = QString::number(mCalendarView->year());
    // A year outside the list leaves the list's index unchanged, but the edit text still shows it.
    const int listed = mCalendarYearComboBox->findText(year);
    if (listed >= 0)
        mCalendarYearComboBox->setCurrentIndex(listed);
    mCalendarYearComboBox->setEditText(year);
}

bool VEClockCalendarMenu::placeBelowItem(const VEPoint& anchor, const VERect& stripFrame)
{
    // The strip's screen is preferred; the anchor's screen is used when the strip's frame lies on
    // none.
    std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(stripFrame);
    if (!screen)
        screen = VEScreenAdditions::screenForPoint(anchor);

    createCalendarWindow();
    // Returns false only when no window exists after createCalendarWindow.
    if (!mCalendarWindow)
        return false;
    _layOut();
    showToday();

    // The width grows by the week column when that column is shown.
    const VESize size{kCalendarWidth + (mShowsWeekNumbers ? kWeekColumnWidth : 0), kCalendarHeight};
    // In bottom-left points, x is 4 left of the anchor and the window's top ends 2 points above
    // it: anchor y 900 gives y = 900 − 161 = 739. A window past the screen's right edge is pulled
    // back, and one below the screen's bottom goes 22 points above the strip's y.
    float x = anchor.x - 4;
    float y = anchor.y - (size.height - 2);
    if (screen) {
        const VERect s = screen->frame;
        if (x + size.width > s.maxX())
            x = s.maxX() - size.width;
        if (y < s.minY())
            y = stripFrame.y() + 22;
    }
    VECustomWindow::setFrameOfWindow(mCalendarWindow, VERect(x, y, size.width, size.height), false, false);
    return true;
}

void VEClockCalendarMenu::_layOut()
{
    // Everything moves right by the week column's 17 points when week numbers are shown, and
    // otherwise stays at 0. This runs after createCalendarWindow, which sets mCalendarView.
    const float shift = mShowsWeekNumbers ? kWeekColumnWidth : 0;
    if (QWidget* content = mCalendarView->parentWidget())
        content->resize(static_cast<int>(kCalendarWidth + shift), static_cast<int>(kCalendarHeight));
    VEViewFrame::setFrame(mCalendarView, VERect(shift, 0, kCalendarWidth, kCalendarHeight));
    VEViewFrame::setFrame(mCalendarMonthPopUp, VERect(kMonthPopUpX + shift, kMonthRowY, kMonthPopUpWidth, kRowHeight));
    VEViewFrame::setFrame(mCalendarYearComboBox, VERect(kYearBoxX + shift, kYearRowY, kYearBoxWidth, kRowHeight));
    if (mPreviousMonthButton)
        VEViewFrame::setFrame(mPreviousMonthButton, VERect(kPreviousArrowX + shift, kMonthRowY, kArrowWidth, kRowHeight));
    if (mNextMonthButton)
        VEViewFrame::setFrame(mNextMonthButton, VERect(kNextArrowX + shift, kMonthRowY, kArrowWidth, kRowHeight));
    if (mWeekNumbersView) {
        mWeekNumbersView->setVisible(mShowsWeekNumbers);
        // Raised over the calendar, so its drawn edge covers the calendar's own edge.
        mWeekNumbersView->raise();
        mWeekNumbersView->update();
    }
}

void VEClockCalendarMenu::present()
{
    VEPopUpWindow::show(mCalendarWindow, mCalendarView);
}

void VEClockCalendarMenu::fadeOut()
{
    if (!mCalendarWindow)
        return;
    // The flag is cleared only if this object still exists after fadeOutAndHide returns; while
    // that call runs, the didHide handler sees the flag set.
    QPointer<VEClockCalendarMenu> self(this);
    mCalendarHiding = true;
    VEPopUpWindow::fadeOutAndHide(mCalendarWindow);
    if (self)
        mCalendarHiding = false;
}

void VEClockCalendarMenu::changeCalendarDate(QObject* sender)
{
    if (!mCalendarView)
        return;
    if (sender && sender == mCalendarYearComboBox.data()) {
        QComboBox* box = mCalendarYearComboBox.data();
        // The typed text is read with the year box's bounds of 1900 to 2200 and written back as a
        // plain number; a year that is in the list is also selected and scrolled to the top of the
        // list.
        const int year = VEClockSettings::intValueInRange(box->currentText(), kLowestYear, kHighestYear);
        const QString text = QString::number(year);
        const int listed = box->findText(text);
        if (listed >= 0) {
            box->setCurrentIndex(listed);
            box->view()->scrollTo(box->model()->index(listed, 0), QAbstractItemView::PositionAtTop);
        }
        box->setEditText(text);
        mCalendarView->setYear(year);
        return;
    }
    if (!mCalendarMonthPopUp)
        return;
    // A month action selects its item first; any other sender uses the item already selected. The
    // month is that item's index plus one.
    if (auto* item = qobject_cast<QAction*>(sender))
        mCalendarMonthPopUp->selectItem(item);
    mCalendarView->setMonth(mCalendarMonthPopUp->indexOfSelectedItem() + 1);
    _markShownMonth();
}

void VEClockCalendarMenu::calenderMonthPopUpWillOpen()
{
    mCalendarMenuIsVisible = true;
}

bool VEClockCalendarMenu::takeMonthPopUpOpening()
{
    // Reads and clears the flag, so each opening of the month pop-up is reported once.
    const bool opening = mCalendarMenuIsVisible;
    mCalendarMenuIsVisible = false;
    return opening;
}
