// The clock's time text for instants and options, its fonts and weights, its
// length, and its drawing.
#include "tests/clock/clock_support.h"

#include "services/VEColorArchive.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>

// Each case fixes the instant with setNow before building the item, because the item computes its
// text when constructed. It then checks both the face's time text and the item's title against the
// same string, so the title mirrors the time text. For example, 13:07 in 12-hour mode reads
// "1:07", and 00:05 with AM/PM reads "12:05 AM".
TEST_F(ClockTest, TimeTextsForChosenInstantsAndOptions)
{
    // One row per combination of options; day and date are format strings placed before the time,
    // and an empty string adds nothing.
    struct Case {
        QDateTime now;
        bool h24, seconds, ampm, flash;
        const char* day;
        const char* date;
        const char* expected;
    };
    // 2026-01-01 is a Thursday, which fixes the "Thu" and "Thursday" prefixes and the "Jan  1" and
    // "01.01." dates in the expected texts.
    const QDate thursday(2026, 1, 1);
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
    for (const Case& c : cases) {
        VEPlistDictionary d;
        d[QStringLiteral("24HourFormat")] = c.h24;
        d[QStringLiteral("ShowSeconds")] = c.seconds;
        d[QStringLiteral("ShowAMPM")] = c.ampm;
        d[QStringLiteral("FlashSeparators")] = c.flash;
        d[QStringLiteral("DayFormatString")] = QString::fromUtf8(c.day);
        d[QStringLiteral("DateFormatString")] = QString::fromUtf8(c.date);
        d[QStringLiteral("Enabled")] = true;
        setNow(c.now);
        VEClockMenuItem item(&d);
        // Streaming the instant names the failing case, since several cases share the same
        // options.
        EXPECT_EQ(item.face().timeText().string, QString::fromUtf8(c.expected)) << c.now.toString().toStdString();
        // value_or turns a missing title into an empty string, so the comparison fails instead of
        // dereferencing an empty optional.
        EXPECT_EQ(item.title().value_or(QString()), QString::fromUtf8(c.expected));
    }
}

// In "Thu 10:20:30", indices 0-3 are the prefix "Thu ", 4 and 7 are the first hour and minute
// digits, 6 and 9 are the colons, and 11 is a seconds digit.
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
        ASSERT_EQ(text.string, QStringLiteral("Thu 10:20:30"));
        EXPECT_TRUE(item.face().textFont().bold());
        EXPECT_FALSE(item.face().regularFont().bold());
        // Prefix "Thu " regular, digits bold, both separators regular.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(text.isRegularAt(i)) << i;
        // Index 4 is the "1" of "10", a digit, so it takes the bold text font.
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
        // With BoldTimeOnly off, the prefix is no longer marked regular, yet the colon at index 6
        // still is.
        EXPECT_FALSE(item.face().timeText().isRegularAt(0));
        EXPECT_TRUE(item.face().timeText().isRegularAt(6));
    }
    d[QStringLiteral("BoldText")] = false;
    d[QStringLiteral("BoldTimeOnly")] = true; // time-only without bold changes nothing
    {
        VEClockMenuItem item(&d);
        EXPECT_FALSE(item.face().textFont().bold());
        // With bold off, isRegularAt reports false even for the prefix, so characters are marked
        // regular only against a bold text font.
        EXPECT_FALSE(item.face().timeText().isRegularAt(0));
    }
}

TEST_F(ClockTest, LengthFollowsTheTextWidthAndFontSize)
{
    VEPlistDictionary d;
    d[QStringLiteral("FontSize")] = 14;
    d[QStringLiteral("ShowSeconds")] = true;
    VEClockMenuItem item(&d);
    const QFontMetricsF metrics(item.face().textFont());
    // The length is the text's advance in the text font, rounded up, plus 11; an advance of 52.3
    // gives 53 + 11 = 64.
    EXPECT_EQ(item.length(), std::ceil(metrics.horizontalAdvance(item.face().timeText().string)) + 11);
    const float small = item.length();
    d[QStringLiteral("FontSize")] = 24;
    VEClockMenuItem large(&d);
    // Only the font size differs from the first item, so a wider text must give a greater length.
    EXPECT_GT(large.length(), small);
    // A dictionary without "FontSize" uses the platform's default size.
    VEPlistDictionary none;
    VEClockMenuItem defaultSize(&none);
    // A missing "FontSize" is read as 0, and the face then uses the same font as
    // menuFontOfSize(0).
    EXPECT_EQ(defaultSize.settings().fontSize, 0);
    EXPECT_EQ(defaultSize.face().textFont().pixelSize(), VEClockFace::menuFontOfSize(0).pixelSize());
}

// ---- Drawing --------------------------------------------------------------------------

namespace {

// How many pixels of the item's picture are close to a colour.
int pixelsNear(const QImage& image, const QColor& color)
{
    // A pixel counts when it is nearly opaque (alpha above 200) and each channel is within 39 of
    // the target. For example, (200, 30, 10) counts for (220, 20, 20), because the differences 20,
    // 10 and 10 are all below 40.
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
    // The colour is stored as VEColorArchive's archived form, the same form the dictionary keeps.
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(QColor(220, 20, 20));
    {
        VEClockMenuItem item(&d);
        const QImage picture = item.grab().toImage();
        // Without UseCustomColor, the text is drawn in black, so the stored red must not appear.
        EXPECT_GT(pixelsNear(picture, Qt::black), 10);
        EXPECT_EQ(pixelsNear(picture, QColor(220, 20, 20)), 0); // the colour exists but is not in use
    }
    d[QStringLiteral("UseCustomColor")] = true;
    VEClockMenuItem item(&d);
    QImage picture = item.grab().toImage();
    EXPECT_GT(pixelsNear(picture, QColor(220, 20, 20)), 10);
    // Once the custom colour is on, no black pixels remain, so the default colour is replaced and
    // not drawn in addition.
    EXPECT_EQ(pixelsNear(picture, Qt::black), 0);
    // The text starts 5.5 points in: the first columns stay clear.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_LT(picture.pixelColor(x, y).alpha(), 10) << x << "," << y;

    // A sounding alarm blinks: white text on even seconds, the custom colour on odd ones.
    d[QStringLiteral("AlarmHour0")] = 10;
    // The alarm is set for 10:49 while the clock reads 10:48:30, so it is not already sounding
    // when the item is built.
    d[QStringLiteral("AlarmMinute0")] = 49;
    d[QStringLiteral("AlarmEnabled0")] = true;
    VEClockMenuItem alarm(&d);
    setNow(at(10, 49, 0));
    // doClock at 10:49:00 checks the alarms and starts the one due at this minute.
    alarm.doClock();
    ASSERT_TRUE(alarm.alarms().isAlarmOn());
    EXPECT_GT(pixelsNear(alarm.grab().toImage(), Qt::white), 10);
    setNow(at(10, 49, 1));
    picture = alarm.grab().toImage();
    // No doClock runs before this grab, so painting alone picks up the new, odd second and
    // switches back to the custom colour.
    EXPECT_EQ(pixelsNear(picture, Qt::white), 0);
    EXPECT_GT(pixelsNear(picture, QColor(220, 20, 20)), 10);
}
