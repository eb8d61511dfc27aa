#include "clock/Calendar.h"
#include "platform/VECoordinates.h"
#include "platform/fake/VEFakePlatform.h"
#include "services/VEBundle.h"

#include <QBuffer>
#include <QDataStream>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

VECalendarDate dateOf(int year, int month, int day)
{
    return VECalendarDate::dateWithYearMonthDayHourMinuteSecondTimeZone(year, month, day, 0, 0, 0,
                                                                        VECalendarDate::defaultTimeZone());
}

// The cell showing a given date.
std::unique_ptr<CalendarCell> cellFor(int year, int month, int day = 1)
{
    auto cell = std::make_unique<CalendarCell>();
    cell->setDate(dateOf(year, month, day));
    return cell;
}

// The day rows of a month as printed by the system's month calendar (ncal),
// trailing blanks and empty rows removed.
QStringList systemCalendarRows(int month, int year)
{
    QProcess cal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    cal.setProcessEnvironment(env);
    cal.start(QStringLiteral("ncal"), {QStringLiteral("-b"), QStringLiteral("-h"), QStringLiteral("-s"),
                                       QStringLiteral("GB"), QString::number(month), QString::number(year)});
    if (!cal.waitForFinished(5000))
        return {};
    QStringList lines = QString::fromLocal8Bit(cal.readAllStandardOutput()).split(QLatin1Char('\n'));
    QStringList rows;
    for (int i = 2; i < lines.size(); ++i) { // skip the title and the weekday header
        QString line = lines[i];
        line.remove(QRegularExpression(QStringLiteral("\\s+$")));
        if (!line.isEmpty())
            rows << line;
    }
    return rows;
}

QStringList descriptionRows(const CalendarCell& cell)
{
    QStringList rows;
    const QStringList lines = cell.description().split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QRegularExpression(QStringLiteral("\\s+$")));
        if (!line.isEmpty())
            rows << line;
    }
    return rows;
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installFakePlatform();
        fakePlatform().time->mNow = QDateTime(QDate(2026, 1, 15), QTime(10, 30, 0));
    }
};

} // namespace

TEST_F(CalendarTest, LeapYearsFollowJulianRuleBefore1753AndGregorianAfter)
{
    struct Case {
        int year;
        bool leap;
    };
    const Case cases[] = {{4, true},     {100, true},   {1500, true},  {1600, true},  {1700, true},
                          {1751, false}, {1752, true},  {1753, false}, {1800, false}, {1900, false},
                          {2000, true},  {2004, true},  {2005, false}, {2100, false}, {2400, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarCell::isLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(CalendarCell::daysInMonthOfYear(2, c.year), c.leap ? 29 : 28) << c.year;
    }
    EXPECT_EQ(cellFor(1900, 2)->daysInMonth(), 28);
    EXPECT_EQ(cellFor(2000, 2)->daysInMonth(), 29);
    EXPECT_EQ(cellFor(1700, 2)->daysInMonth(), 29);
    EXPECT_EQ(CalendarCell::daysInMonthOfYear(0, 2000), 0);
    EXPECT_EQ(CalendarCell::daysInMonthOfYear(13, 2000), 0);
}

TEST_F(CalendarTest, WeekdaysOfChosenDays)
{
    struct Case {
        int year, month, day, weekday;
    };
    const Case cases[] = {
        {2006, 1, 1, 0},  {1900, 1, 1, 1},  {2000, 1, 1, 6},  {1753, 1, 1, 1},  {1752, 1, 1, 3},
        {1, 1, 1, 6},     {1752, 9, 2, 3},  {1752, 9, 14, 4}, {1752, 9, 8, 4},  {2026, 12, 11, 5},
        {1700, 2, 29, 4}, {1970, 1, 1, 4},  {2024, 2, 29, 4},
    };
    for (const auto& c : cases) {
        auto cell = cellFor(c.year, c.month);
        EXPECT_EQ(cell->dayInWeek(c.day), c.weekday) << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(cellFor(2004, 3)->dayInYear(1), 61);
    EXPECT_EQ(cellFor(2005, 3)->dayInYear(1), 60);
    EXPECT_EQ(cellFor(2005, 12)->dayInYear(31), 365);
}

TEST_F(CalendarTest, September1752DropsElevenDays)
{
    auto cell = cellFor(1752, 9);
    EXPECT_EQ(cell->daysInMonth(), 30);
    const std::array<int, 7> firstRow = {-1, -1, 1, 2, 14, 15, 16};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cell->days()[static_cast<size_t>(c)], firstRow[static_cast<size_t>(c)]);
    for (int i = 7; i < 21; ++i)
        EXPECT_EQ(cell->days()[static_cast<size_t>(i)], 10 + i);
    for (int i = 21; i < 42; ++i)
        EXPECT_EQ(cell->days()[static_cast<size_t>(i)], -1);
    // Days 3 to 13 have no cell and draw nothing.
    EXPECT_FALSE(cell->rectForDay(3).has_value());
    EXPECT_FALSE(cell->rectForDay(13).has_value());
}

TEST_F(CalendarTest, SaturdayFirstLongMonthFillsTheSixthRow)
{
    auto cell = cellFor(2025, 3); // 1 March 2025 is a Saturday
    EXPECT_EQ(cell->days()[6], 1);
    EXPECT_EQ(cell->days()[35], 30);
    EXPECT_EQ(cell->days()[36], 31);
    EXPECT_EQ(cell->days()[37], -1);
    EXPECT_EQ(cell->rectForDay(31), VERect(5 + 17, 9, 17, 13));
    EXPECT_EQ(cell->rectForDay(1), VERect(5 + 17 * 6, 79, 17, 13));
}

TEST_F(CalendarTest, DescriptionShape)
{
    auto cell = cellFor(2006, 1);
    const QString text = cell->description();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8); // leading break, 6 rows, final break
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_EQ(lines[1], QStringLiteral(" 1  2  3  4  5  6  7 "));
    EXPECT_EQ(lines[5], QStringLiteral("29 30 31             "));
    EXPECT_EQ(lines[6], QString(21, QLatin1Char(' ')));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(lines[i].size(), 21);
}

TEST_F(CalendarTest, EveryMonthMatchesTheSystemMonthCalendar)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ncal")).isEmpty())
        GTEST_SKIP() << "ncal is not installed";
    for (int year : {1600, 1700, 1752, 1753, 1900, 2000, 2006, 2025, 2026, 2100}) {
        for (int month = 1; month <= 12; ++month) {
            auto cell = cellFor(year, month);
            EXPECT_EQ(descriptionRows(*cell), systemCalendarRows(month, year)) << month << "/" << year;
        }
    }
}

TEST_F(CalendarTest, HitTestingAtTheGridEdges)
{
    auto cell = cellFor(2006, 1); // 1 January 2006 in the top row's first cell
    struct Case {
        float x, y;
        int day;
    };
    const Case cases[] = {
        {5, 79, 1},         // lower left corner of the top row's first cell
        {5, 92.9f, 1},      // top edge of the top row
        {21.9f, 79, 1},     // right edge of the first cell
        {22, 79, 2},        // next column
        {123.9f, 79, 7},    // last column
        {124, 79, -1},      // right of the grid
        {500, 50, -1},      // far to the right
        {5, 93, -1},        // above the grid
        {5, 78.9f, 8},      // the one-point gap belongs to the row below
        {5, 9, -1},         // bottom row: 1 January 2006 needs only five rows
        {4.9f, 79, -1},     // just left of the grid
        {-12, 65, -1},      // left of the grid, second row: no wrap into the row above
        {5, 8.9f, -1},      // just below the grid
        {40, 30, 31},       // third column, fifth row: Tuesday the 31st
    };
    for (const auto& c : cases)
        EXPECT_EQ(cell->dayAtPoint({c.x, c.y}), c.day) << c.x << ", " << c.y;
    EXPECT_EQ(cellFor(2025, 3)->dayAtPoint({5 + 17 + 1, 9}), 31); // sixth row
}

TEST_F(CalendarTest, SettingComponentsClamps)
{
    auto cell = cellFor(2004, 1, 31);
    cell->setMonth(2);
    EXPECT_EQ(cell->day(), 29);
    EXPECT_EQ(cell->month(), 2);
    cell->setYear(2005);
    EXPECT_EQ(cell->day(), 28);
    EXPECT_EQ(cell->year(), 2005);
    EXPECT_EQ(cell->daysInMonth(), 28);

    cell->setMonth(0);
    cell->setMonth(13);
    EXPECT_EQ(cell->month(), 2);
    cell->setDay(0);
    cell->setDay(29);
    EXPECT_EQ(cell->day(), 28);
    cell->setDay(3);
    EXPECT_EQ(cell->day(), 3);
    EXPECT_EQ(cell->date().hourOfDay(), 0);
    EXPECT_EQ(cell->date().timeZone(), VECalendarDate::defaultTimeZone());

    // Julian leap day before the changeover, and any year accepted.
    auto old = cellFor(1704, 2, 29);
    old->setYear(1700);
    EXPECT_EQ(old->day(), 29);
    EXPECT_TRUE(old->date().dateTime().isValid());
    old->setYear(1701);
    EXPECT_EQ(old->day(), 28);
    old->setYear(-3);
    EXPECT_EQ(old->year(), -3);

    // September 1752 keeps its 30 days.
    auto september = cellFor(1752, 9, 30);
    september->setDay(30);
    EXPECT_EQ(september->day(), 30);
    september->setDay(31);
    EXPECT_EQ(september->day(), 30);
}

TEST_F(CalendarTest, ActionIsSentOnChangesOnlyWithTargetAndAction)
{
    Calendar calendar;
    QObject target;
    int sent = 0;
    QObject* sender = nullptr;
    calendar.setAction([&](QObject* s) {
        ++sent;
        sender = s;
    });
    calendar.setDate(dateOf(2026, 1, 10)); // no target yet
    EXPECT_EQ(sent, 0);
    calendar.setTarget(&target);
    calendar.setDate(dateOf(2026, 1, 11));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sender, &calendar);
    calendar.setDate(dateOf(2026, 1, 11)); // equal date
    calendar.setDate(std::nullopt);        // absent date
    EXPECT_EQ(sent, 1);
    calendar.setMonth(3);
    EXPECT_EQ(sent, 2);

    // dayChange moves the selection without a new layout, in the system time zone.
    calendar.cell().dayChange(0);
    calendar.cell().dayChange(11);
    EXPECT_EQ(sent, 2);
    calendar.cell().dayChange(20);
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(calendar.day(), 20);
    EXPECT_EQ(calendar.date().timeZone(), VECalendarDate::systemTimeZone());
    // A day the month does not show is not selected (March has no 32nd; September
    // 1752 has no 5th).
    calendar.cell().dayChange(32);
    EXPECT_EQ(calendar.day(), 20);
    calendar.setYear(1752);
    calendar.setMonth(9);
    const int before = sent;
    calendar.cell().dayChange(5);
    EXPECT_EQ(calendar.day(), 20);
    EXPECT_EQ(sent, before);
    calendar.cell().dayChange(14);
    EXPECT_EQ(calendar.day(), 14);
}

TEST_F(CalendarTest, SelectedDayFillOnlyInTheCurrentMonth)
{
    Calendar calendar;
    calendar.resize(130, 143);
    calendar.setDate(dateOf(2026, 1, 15)); // the fake clock says 15 January 2026
    auto cornerColor = [&](int day) {
        const QImage image = calendar.grab().toImage();
        const VERect rect = *calendar.cell().rectForDay(day);
        const QPointF topLeft = VECoordinates::toQtLocal(VEPoint{rect.x(), rect.maxY()}, 143);
        return image.pixelColor(static_cast<int>(topLeft.x()) + 1, static_cast<int>(topLeft.y()) + 1);
    };
    EXPECT_EQ(cornerColor(15), CalendarCell::selectedDayColor().toRgb());
    EXPECT_EQ(cornerColor(14), QColor(Qt::white));
    calendar.setMonth(2);
    EXPECT_EQ(calendar.day(), 15);
    EXPECT_EQ(cornerColor(15), QColor(Qt::white));
    calendar.setYear(2025);
    calendar.setMonth(1);
    EXPECT_EQ(cornerColor(15), QColor(Qt::white));
    calendar.setYear(2026);
    EXPECT_EQ(cornerColor(15), CalendarCell::selectedDayColor().toRgb());
}

TEST_F(CalendarTest, ArchiveCopyAndBadArchives)
{
    auto cell = cellFor(1700, 2, 29);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        cell->encodeWithCoder(out);
    }
    QDataStream in(bytes);
    auto decoded = CalendarCell::initWithCoder(in);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->date(), cell->date());
    EXPECT_EQ(decoded->daysInMonth(), 29);
    EXPECT_EQ(decoded->description(), cell->description());

    auto copied = cell->copy();
    EXPECT_EQ(copied->date(), cell->date());
    EXPECT_EQ(copied->description(), cell->description());

    for (QByteArray bad : {QByteArray(), QByteArray("garbage"), bytes.left(12)}) {
        QDataStream badIn(bad);
        EXPECT_FALSE(CalendarCell::initWithCoder(badIn));
    }
    QByteArray wrongDay = bytes;
    wrongDay[8 + 8 + 3] = 30; // day 30 of February
    QDataStream wrongIn(wrongDay);
    EXPECT_FALSE(CalendarCell::initWithCoder(wrongIn));
}

TEST_F(CalendarTest, BackgroundHasWeekdayLettersAndTheNamedImageStaysUnchanged)
{
    CalendarCell cell;
    const QImage& background = cell.backgroundImage();
    EXPECT_EQ(background.deviceIndependentSize().toSize(), QSize(130, 163));
    // Some dark pixels in the weekday row (y 94..109 from the bottom), none in
    // the named picture itself at the same place.
    const QImage named = VEBundle::imageNamed(QStringLiteral("CalendarBackground")).toImage();
    int darkCopy = 0, darkNamed = 0;
    for (int y = 163 - 109; y < 163 - 94; ++y)
        for (int x = 6; x < 125; ++x) {
            darkCopy += qGray(background.pixel(x, y)) < 128;
            darkNamed += qGray(named.pixel(x, y)) < 128;
        }
    EXPECT_GT(darkCopy, 20);
    EXPECT_EQ(darkNamed, 0);
}

namespace {

// The contrast ratio of two colours (relative luminance, sRGB).
double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double l1 = luminance(a), l2 = luminance(b);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

} // namespace

// Today's mark stands out from the month's white (3:1 at least) and its number
// from the mark (4.5:1); two-digit days leave at least 5 points between them.
TEST_F(CalendarTest, TodaysMarkContrastsAndTwoDigitDaysHaveRoom)
{
    CalendarCell cell;
    EXPECT_GE(contrast(CalendarCell::selectedDayColor(), Qt::white), 3.0);
    EXPECT_GE(contrast(cell.hiliteAttributes().color, CalendarCell::selectedDayColor()), 4.5);
    EXPECT_GE(contrast(cell.normalAttributes().color, Qt::white), 4.5);
    const QFontMetricsF metrics(cell.normalAttributes().font);
    for (int day = 10; day <= 31; ++day)
        EXPECT_LE(metrics.horizontalAdvance(QString::number(day)), CalendarCell::kCellWidth - 5) << day;
}

// The cells before the first and after the last day of the month show the
// neighbouring months' days in grey; they stay out of reach of a click.
TEST_F(CalendarTest, NeighbouringMonthsDaysAreGrey)
{
    Calendar calendar;
    calendar.resize(130, 143);
    calendar.setDate(dateOf(2026, 1, 15)); // Thursday the 1st: four cells before it
    const QImage image = calendar.grab().toImage();
    // The darkest ink in the cell at (row, column).
    auto darkest = [&](int row, int column) {
        const VERect cell(CalendarCell::kGridX + CalendarCell::kCellWidth * float(column),
                          CalendarCell::kGridY + CalendarCell::kRowStep * float(5 - row), CalendarCell::kCellWidth,
                          CalendarCell::kCellHeight);
        const QRect area = VECoordinates::toQtLocal(cell, 143).toAlignedRect().adjusted(1, 1, -1, -1);
        int value = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                value = std::min(value, image.pixelColor(x, y).lightness());
        return value;
    };
    const int neighbour = darkest(0, 0); // 28 December
    const int after = darkest(5, 6);     // 7 February
    const int day = darkest(0, 4);       // 1 January
    EXPECT_LT(neighbour, 200);
    EXPECT_LT(after, 200);
    EXPECT_GT(neighbour, day + 50);
    EXPECT_EQ(calendar.cell().days()[0], -1);
}

// The week numbers of the six rows: the ISO week of each row's Monday.
TEST_F(CalendarTest, WeekNumbersOfTheRows)
{
    const struct {
        int year, month;
        std::array<int, 6> weeks;
    } cases[] = {
        {2026, 1, {1, 2, 3, 4, 5, 6}},     // Monday 29 December 2025 is in week 1 of 2026
        {2027, 1, {53, 1, 2, 3, 4, 5}},    // 2026 has 53 weeks
        {2024, 12, {49, 50, 51, 52, 1, 2}}, // Sunday the 1st: the first row's Monday is the 2nd
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellFor(c.year, c.month)->weekNumbers(), c.weeks) << c.year << "-" << c.month;
}

TEST_F(CalendarTest, TheWeekdayLettersFollowTheLanguage)
{
    const QLocale before;
    const struct {
        QLocale locale;
        const char* letters;
    } cases[] = {
        {QLocale::c(), "S M T W T F S"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "S M T W T F S"},
        {QLocale(QLocale::German, QLocale::Germany), "S M D M D F S"},
        {QLocale(QLocale::French, QLocale::France), "D L M M J V S"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(CalendarCell::weekDayLetters().join(QLatin1Char(' ')), QLatin1String(c.letters)) << c.locale.name().toStdString();
    }
    QLocale::setDefault(before);
}
