/*
 * Builds and draws the month table of CalendarCell. A date change goes through setDate, or through
 * setDay, setMonth and setYear, which clamp and build a date first. setupCalendar then fills mDays
 * from dayInWeek and daysInMonthOfYear, the control view is asked to repaint, and the action is
 * sent. Drawing reads mDays: each day of the month through rectForDay and dayDraw, then the grey
 * neighbouring days in the cells left at -1, and dayAtPoint maps a point back through the same
 * grid. setup must run before any drawing, as it builds the text attributes and the background
 * image with its weekday letters.
 */
#include "clock/CalendarCell.h"

#include "platform/VECoordinates.h"
#include "services/VEBundle.h"

#include <QDataStream>
#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTextOption>
#include <QWidget>
#include <cmath>

namespace {

// Days per month, indexed by month 1 to 12; row 1 is used when isLeapYear says so. Column 0 is
// never read, because daysInMonthOfYear rejects month 0 first.
constexpr int kMonthLengths[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// September 1752: the 1st and 2nd on Tuesday and Wednesday, then the 14th.
constexpr int kSeptember1752[CalendarCell::kCellCount] = {
    -1, -1, 1,  2,  14, 15, 16, //
    17, 18, 19, 20, 21, 22, 23, //
    24, 25, 26, 27, 28, 29, 30, //
    -1, -1, -1, -1, -1, -1, -1, //
    -1, -1, -1, -1, -1, -1, -1, //
    -1, -1, -1, -1, -1, -1, -1,
};

// Used only when the default locale is the C locale, Sunday first to match column 0.
const char* const kWeekDayLetters[7] = {"S", "M", "T", "W", "T", "F", "S"};

// 3 September 1752 and 14 September 1752 as days counted from 1 January of year 1.
constexpr int kFirstMissingDay = 639799;
// The two constants are 11 days apart, the gap that dayInWeek subtracts for Gregorian days.
constexpr int kFirstGregorianDay = 639810;

// Written first by encodeWithCoder and required by initWithCoder together with kArchiveVersion, so
// an archive of any other kind or version is rejected before its fields are read.
constexpr quint32 kArchiveMagic = 0x56454343; // 'VECC'
constexpr quint32 kArchiveVersion = 1;

// Always two characters, so the columns of description line up: 5 gives " 5", 12 gives "12", and
// an empty cell (-1) gives two blanks.
QString dayText(int day)
{
    if (day < 1 || day > 31)
        return QStringLiteral("  ");
    return day < 10 ? QStringLiteral(" %1").arg(day) : QString::number(day);
}

// The pixel size is truncated to a whole number; every kind of text in the cell starts from this.
CalendarTextAttributes makeAttributes(float fontSize, float lineHeight)
{
    CalendarTextAttributes attributes;
    attributes.font = QFont(QStringLiteral("Lucida Grande"));
    attributes.font.setPixelSize(static_cast<int>(fontSize));
    attributes.color = Qt::black;
    attributes.lineHeight = lineHeight;
    return attributes;
}

// Centred text with clipping line breaks, its line of the given height centred
// in the rectangle (y measured downwards in the painter's coordinates).
void drawText(QPainter& painter, const QString& text, const QRectF& rect, const CalendarTextAttributes& attributes)
{
    // save and restore keep the clip, font and pen local to one text, so that drawing many cells
    // in turn does not keep narrowing the intersected clip.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(attributes.font);
    painter.setPen(attributes.color);
    // The line is laid out from the rectangle's top, lineHeight tall, and the clip keeps any
    // overflow inside the rectangle.
    const QRectF line(rect.left(), rect.top(), rect.width(), attributes.lineHeight);
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(line, text, option);
    painter.restore();
}

} // namespace

// setup comes first, so the attributes and background exist before setDate; with no control view
// or target yet, the redraw and action inside setDate do nothing.
CalendarCell::CalendarCell()
{
    setup();
    setDate(VECalendarDate::calendarDate());
    // setDate ignores a date equal to the initial one; make sure the table is built.
    setupCalendar();
}

// Fields are read in the order encodeWithCoder writes them, and the stream status is checked after
// the header and after the fields, so a short or damaged stream gives no cell. The day is checked
// with daysInMonthOfYear, which keeps the Julian rule up to 1752: 29 February 1700 is accepted and
// 29 February 1900 is not.
std::unique_ptr<CalendarCell> CalendarCell::initWithCoder(QDataStream& coder)
{
    quint32 magic = 0, version = 0;
    coder >> magic >> version;
    if (coder.status() != QDataStream::Ok || magic != kArchiveMagic || version != kArchiveVersion)
        return nullptr;
    qint32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    QByteArray zoneId;
    coder >> year >> month >> day >> hour >> minute >> second >> zoneId;
    if (coder.status() != QDataStream::Ok)
        return nullptr;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonthOfYear(month, year) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return nullptr;
    // A zone id the system does not know makes an invalid zone, and the date then takes the
    // program's default zone.
    const QTimeZone zone(zoneId);
    auto cell = std::make_unique<CalendarCell>();
    // mDate is set directly, not through setDate, so decoding sends no action; the table is
    // rebuilt next because the constructor built it for the current date.
    cell->mDate = VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(
        year, month, day, hour, minute, second, zone.isValid() ? zone : VECalendarDate::defaultTimeZone());
    cell->setupCalendar();
    return cell;
}

// This field order is the contract with initWithCoder: a change on one side needs the same change
// on the other and a new kArchiveVersion.
void CalendarCell::encodeWithCoder(QDataStream& coder) const
{
    coder << kArchiveMagic << kArchiveVersion;
    coder << qint32(mDate.yearOfCommonEra()) << qint32(mDate.monthOfYear()) << qint32(mDate.dayOfMonth())
          << qint32(mDate.hourOfDay()) << qint32(mDate.minuteOfHour()) << qint32(mDate.secondOfMinute())
          << mDate.timeZone().id();
}

// When this cell's date equals the one the new cell already shows, setDate ignores it, and the
// table built by the constructor already fits.
std::unique_ptr<CalendarCell> CalendarCell::copy() const
{
    auto cell = std::make_unique<CalendarCell>();
    cell->setDate(mDate);
    return cell;
}

namespace {

// Days of two digits leave 5 points between neighbours: a font whose digits
// are wider than that allows is drawn with its letters closer together.
void fitTwoDigitDays(CalendarTextAttributes& attributes)
{
    // "28" measures the two-digit day texts. The excess over the room is split between the two
    // letters and rounded up to a tenth of a point. For example, widest 14.3 and room 12 leave
    // 2.3, which is 1.15 per letter, rounded up to 1.2, so the spacing is -1.2.
    const qreal widest = QFontMetricsF(attributes.font).horizontalAdvance(QStringLiteral("28"));
    const qreal room = CalendarCell::kCellWidth - 5;
    if (widest > room)
        attributes.font.setLetterSpacing(QFont::AbsoluteSpacing, -std::ceil((widest - room) * 10 / 2) / 10);
}

} // namespace

void CalendarCell::setup()
{
    // The normal and highlighted days share font and line height and differ only in colour, so the
    // fitting below gives both the same spacing.
    mNormalAttributes = makeAttributes(10, 13);
    mHiliteAttributes = makeAttributes(10, 13);
    mHiliteAttributes.color = Qt::white;
    fitTwoDigitDays(mNormalAttributes);
    fitTwoDigitDays(mHiliteAttributes);
    // The neighbouring months' days: grey, still readable (about 3.5:1).
    mNeighbourAttributes = mNormalAttributes;
    // The grey copy is taken after fitting, so neighbouring days are spaced like the month's own.
    mNeighbourAttributes.color = QColor(0x86, 0x86, 0x86);
    mWeekDayAttributes = makeAttributes(11, 15);

    // A private copy of the named picture, with the weekday letters drawn once.
    const QPixmap named = VEBundle::imageNamed(QStringLiteral("CalendarBackground"));
    // Without the named picture, a plain white image of the control's 130 by 163 points is used,
    // and the weekday letters are still drawn into it.
    if (named.isNull()) {
        mBackgroundImage = QImage(130, 163, QImage::Format_ARGB32_Premultiplied);
        mBackgroundImage.fill(Qt::white);
    } else {
        mBackgroundImage = named.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The picture's pixel ratio is carried over, so deviceIndependentSize below gives its size
        // in points on high-density screens too.
        mBackgroundImage.setDevicePixelRatio(named.devicePixelRatio());
    }
    const float height = static_cast<float>(mBackgroundImage.deviceIndependentSize().height());
    QPainter painter(&mBackgroundImage);
    const QStringList letters = weekDayLetters();
    for (int k = 0; k < 7; ++k) {
        // The letters' row sits at y 94 in bottom-left points, with one 17-point column per
        // weekday from x 6; toQtLocal turns this into the image's top-left coordinates using the
        // image height in points.
        const QRectF rect = VECoordinates::toQtLocal(VERect(6 + 17.0f * k, 94, 17, 15), height);
        drawText(painter, letters.value(k), rect, mWeekDayAttributes);
    }
}

QStringList CalendarCell::weekDayLetters()
{
    // A default-constructed QLocale is the program's default locale.
    const QLocale locale;
    QStringList letters;
    // QLocale::dayName counts 1 as Monday and 7 as Sunday, so k 0 asks for 7 to keep Sunday in
    // column 0.
    for (int k = 0; k < 7; ++k)
        letters << (locale.language() == QLocale::C ? QString::fromLatin1(kWeekDayLetters[k])
                                                    : locale.dayName(k == 0 ? 7 : k, QLocale::NarrowFormat));
    return letters;
}

void CalendarCell::setupCalendar()
{
    setupDayArray();
}

void CalendarCell::setupDayArray()
{
    // The changeover month comes from its fixed table, because the weekday arithmetic cannot lay
    // out its gap. mDaysInMonth 30 is the highest day number in that table.
    if (month() == 9 && year() == 1752) {
        std::copy(std::begin(kSeptember1752), std::end(kSeptember1752), mDays.begin());
        mDaysInMonth = 30;
        return;
    }
    // For every other month each cell starts empty, then day d goes to index first + d - 1. For
    // example, a 31-day month whose 1st is a Friday (5) fills indexes 5 to 35, so its last day is
    // in row 5, column 0.
    mDays.fill(-1);
    mDaysInMonth = daysInMonthOfYear(month(), year());
    const int first = dayInWeek(1);
    for (int d = 1; d <= mDaysInMonth && first + d - 1 < kCellCount; ++d)
        mDays[static_cast<size_t>(first + d - 1)] = d;
}

void CalendarCell::setDate(const std::optional<VECalendarDate>& date)
{
    if (!date || *date == mDate)
        return;
    // The table is rebuilt before the repaint and the action, so both see the new month; the guard
    // above also keeps an equal date from resending the action.
    mDate = *date;
    setupCalendar();
    redrawControlView();
    sendAction();
}

void CalendarCell::setDay(int day)
{
    // The new date has the time 00:00:00 in the default zone, so the old time of day is dropped.
    if (day < 1 || day > mDaysInMonth)
        return;
    setDate(VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(year(), month(), day, 0, 0, 0,
                                                                          VECalendarDate::defaultTimeZone()));
}

void CalendarCell::setMonth(int month)
{
    if (month < 1 || month > 12)
        return;
    // The day is clamped to the new month: 31 January with setMonth(2) in 2023 gives 28 February,
    // and 29 February in a leap year.
    const int day = std::max(1, std::min(this->day(), daysInMonthOfYear(month, year())));
    setDate(VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(year(), month, day, 0, 0, 0,
                                                                          VECalendarDate::defaultTimeZone()));
}

void CalendarCell::setYear(int year)
{
    // Only the day is clamped, as February can shrink: 29 February 2024 moved to 2023 becomes 28
    // February.
    const int day = std::max(1, std::min(this->day(), daysInMonthOfYear(month(), year)));
    setDate(VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(year, month(), day, 0, 0, 0,
                                                                          VECalendarDate::defaultTimeZone()));
}

void CalendarCell::drawWithFrameInView(const VERect& frame, QPainter& painter, QWidget* view)
{
    // A null view leaves the earlier control view in place. The focus height comes from the view
    // when there is one, and otherwise from the frame.
    if (view)
        setControlView(view);
    mFocusPainter = &painter;
    mFocusHeight = view ? static_cast<float>(view->height()) : frame.height();
    // The image is placed by its top-left corner, which in bottom-left points is the frame's y
    // plus the image height, converted with the focus height.
    const QPointF origin = VECoordinates::toQtLocal(
        VEPoint{frame.x(), frame.y() + static_cast<float>(mBackgroundImage.deviceIndependentSize().height())},
        mFocusHeight);
    painter.drawImage(origin, mBackgroundImage);
    drawCalendar(painter);
    // Cleared after the pass, so a dayDraw outside it measures the painter's device and not a
    // stale focus.
    mFocusPainter = nullptr;
}

void CalendarCell::drawCalendar(QPainter& painter)
{
    // Days are drawn in number order; the neighbouring days go last, into the cells still at -1.
    for (int d = 1; d <= mDaysInMonth; ++d)
        dayDraw(d, painter);
    _drawNeighbouringDays(painter);
}

void CalendarCell::_drawNeighbouringDays(QPainter& painter)
{
    // The changeover month has holes of its own: nothing is added to it.
    if (month() == 9 && year() == 1752)
        return;
    const int first = dayInWeek(1);
    const int previousMonth = month() == 1 ? 12 : month() - 1;
    // January looks back to December of the year before.
    const int previousLength = daysInMonthOfYear(previousMonth, month() == 1 ? year() - 1 : year());
    // Inside drawWithFrameInView the view's height is used; otherwise the painter device's height
    // in points, with its pixel ratio divided out.
    const float height = mFocusPainter ? mFocusHeight
                                       : static_cast<float>(painter.device()->height())
                                             / static_cast<float>(painter.device()->devicePixelRatioF());
    for (int i = 0; i < kCellCount; ++i) {
        if (mDays[static_cast<size_t>(i)] != -1)
            continue;
        // Cells before the 1st count back from the previous month's length, and cells after the
        // last day count up from 1. For example, with the 1st on Tuesday (2) after a 30-day month,
        // index 0 shows 29 and index 1 shows 30; in a 31-day month the last day is at index 32, so
        // index 33 shows 1.
        const int day = i < first ? previousLength - (first - 1 - i) : i - (first + mDaysInMonth) + 1;
        const int row = i / 7;
        const int column = i % 7;
        // Row 0 is the top: y is kGridY + 14 × (5 − row), so row 0 sits at y 79 and row 5 at y 9
        // in bottom-left points.
        const VERect rect(kGridX + kCellWidth * static_cast<float>(column), kGridY + kRowStep * static_cast<float>(5 - row),
                          kCellWidth, kCellHeight);
        drawText(painter, QString::number(day), VECoordinates::toQtLocal(rect, height), mNeighbourAttributes);
    }
}

std::optional<VERect> CalendarCell::rectForDay(int day) const
{
    // The first matching cell wins; a day not in the table, such as 5 in September 1752, gives
    // none.
    for (int i = 0; i < kCellCount; ++i) {
        if (mDays[static_cast<size_t>(i)] != day)
            continue;
        const int row = i / 7;
        const int column = i % 7;
        return VERect(kGridX + kCellWidth * static_cast<float>(column),
                      kGridY + kRowStep * static_cast<float>(5 - row), kCellWidth, kCellHeight);
    }
    return std::nullopt;
}

void CalendarCell::dayDraw(int day, QPainter& painter)
{
    const std::optional<VERect> rect = rectForDay(day);
    if (!rect)
        return;
    // Measured as in _drawNeighbouringDays.
    const float height = mFocusPainter ? mFocusHeight
                                       : static_cast<float>(painter.device()->height())
                                             / static_cast<float>(painter.device()->devicePixelRatioF());
    const QRectF qtRect = VECoordinates::toQtLocal(*rect, height);
    // The blue mark needs two things: the selected day, and a shown month that is the month of the
    // current date. In any other month the selected day looks like the rest.
    const bool selected = day == mDate.dayOfMonth();
    const VECalendarDate now = VECalendarDate::calendarDate();
    const bool currentMonth = now.monthOfYear() == month() && now.yearOfCommonEra() == year();
    // Each day gets a white fill first, so the mark of an earlier selection is painted over.
    painter.fillRect(qtRect, selected && currentMonth ? selectedDayColor() : QColor(Qt::white));
    drawText(painter, QString::number(day), qtRect, selected && currentMonth ? mHiliteAttributes : mNormalAttributes);
}

void CalendarCell::dayChange(int day)
{
    // Only a day shown in the month can be selected: another number would make
    // a date that does not exist (31 April) or that the month does not show.
    if (day <= 0 || day == mDate.dayOfMonth() || !rectForDay(day))
        return;
    // The old cell is found before mDate changes, so both cells can be repainted.
    const std::optional<VERect> previous = rectForDay(mDate.dayOfMonth());
    // mDate is set directly, without setupCalendar, because the month stays the same; the time
    // resets to midnight.
    mDate = VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(year(), month(), day, 0, 0, 0,
                                                                         VECalendarDate::systemTimeZone());
    const std::optional<VERect> next = rectForDay(day);
    // Redraw both cells at once on the control view.
    if (QWidget* view = controlView()) {
        const float height = static_cast<float>(view->height());
        for (const auto& rect : {previous, next})
            if (rect)
                view->repaint(VECoordinates::toQtLocal(*rect, height).toAlignedRect());
    }
    // The action is sent after the repaint.
    sendAction();
}

std::array<int, 6> CalendarCell::weekNumbers() const
{
    std::array<int, 6> weeks{};
    // QDate counts in the proleptic Gregorian calendar, so week numbers before the changeover do
    // not follow the table's Julian days.
    const QDate first(year(), month(), 1);
    const int start = dayInWeek(1);
    for (int row = 0; row < 6; ++row)
        weeks[static_cast<size_t>(row)] = first.addDays(row * 7 + 1 - start).weekNumber();
    return weeks;
}

int CalendarCell::dayAtPoint(VEPoint point) const
{
    // Whole cells only: a point left of or below the grid is outside it (floor,
    // not truncation, so that it does not fall into the first column or the
    // bottom row, and a negative column cannot wrap into the row above).
    const int column = static_cast<int>(std::floor((point.x - kGridX) / kCellWidth));
    // For example, y 80 gives floor(71 / 14) = 5, so row 0, while y 5 gives floor(-4 / 14) = -1,
    // so row 6, which is outside.
    const int row = 5 - static_cast<int>(std::floor((point.y - kGridY) / kRowStep));
    if (column < 0 || column > 6 || row < 0 || row > 5)
        return -1;
    const int index = row * 7 + column;
    if (index < 0 || index >= kCellCount)
        return -1;
    // Cells outside the month hold -1, so a neighbouring day's cell also gives -1.
    return mDays[static_cast<size_t>(index)];
}

int CalendarCell::dayInWeek(int day) const
{
    // Leap days from year 1 to the year before are counted as one every four years, minus the
    // century years after 1700, plus the 400-year ones after 1600, so years up to 1700 stay
    // Julian.
    const int p = year() - 1;
    int leapDays = p / 4;
    if (p > 1700)
        leapDays -= p / 100 - 17;
    if (p > 1600)
        leapDays += (p - 1600) / 400;
    // n counts days from 1 January of year 1, on the same scale as kFirstMissingDay.
    const long long n = static_cast<long long>(p) * 365 + leapDays + dayInYear(day);
    auto mod7 = [](long long v) { return static_cast<int>(((v % 7) + 7) % 7); };
    // The 6 puts day 1 on a Saturday, since mod7(1 − 1 + 6) is 6. Gregorian days also drop the 11
    // missing days, and a day inside the gap returns 4, Thursday.
    if (n < kFirstMissingDay)
        return mod7(n - 1 + 6);
    if (n >= kFirstGregorianDay)
        return mod7(n - 1 + 6 - 11);
    return 4;
}

int CalendarCell::dayInYear(int day) const
{
    // The lengths of the months before this one plus the day: 1 March in a leap year gives 31 + 29
    // + 1 = 61. The changeover gap is not subtracted here; dayInWeek handles it.
    int total = day;
    for (int m = 1; m < month() && m <= 12; ++m)
        total += daysInMonthOfYear(m, year());
    return total;
}

QString CalendarCell::description() const
{
    QString text;
    // One line break plus 6 rows of 22 characters each: 7 cells of two characters and a blank,
    // then a line break.
    text.reserve(1 + 6 * 22);
    text += QLatin1Char('\n');
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 7; ++column) {
            text += dayText(mDays[static_cast<size_t>(row * 7 + column)]);
            text += QLatin1Char(' ');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

bool CalendarCell::isLeapYear(int year)
{
    // After 1752 the Gregorian rule applies, so 1800 is not a leap year and 2000 is; up to 1752
    // every fourth year is one, so 1700 is.
    if (year > 1752)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return year % 4 == 0;
}

int CalendarCell::daysInMonthOfYear(int month, int year)
{
    // Gives 0 for a month outside 1 to 12, so no day passes the checks of callers such as
    // initWithCoder.
    if (month < 1 || month > 12)
        return 0;
    return kMonthLengths[isLeapYear(year) ? 1 : 0][month];
}

void CalendarCell::setControlView(QWidget* view)
{
    // The QPointer tracks whether the view still exists; the raw pointer holds the same view as a
    // QWidget for controlView to return.
    mControlView = view;
    mControlWidget = view;
}

QWidget* CalendarCell::controlView() const
{
    return mControlView.isNull() ? nullptr : mControlWidget;
}

void CalendarCell::sendAction()
{
    // Nothing is sent without a live target and an action. The target is not passed; the control
    // view is passed as sender, and it is null when that view is gone.
    if (mTarget.isNull() || !mAction)
        return;
    mAction(controlView());
}

void CalendarCell::redrawControlView()
{
    // update only queues a repaint, unlike the immediate repaint that dayChange uses for its two
    // cells.
    if (QWidget* view = controlView())
        view->update();
}
