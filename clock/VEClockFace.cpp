/*
 * Turns an instant and the clock's settings into the clock's time text, splits that text into runs
 * drawn in either the text font or the regular menu font, and measures and draws it. setTime is
 * the entry point: it rebuilds the fonts and their metrics only when size or weight changes, then
 * formats the prefix and time and records the runs. textWidth and draw read those runs and
 * metrics, so before the first setTime they return 0 or draw nothing. isShown and markShown
 * compare the current text and font against the last snapshot marked as shown.
 */
#include "clock/VEClockFace.h"

#include "clock/VECalendarFormat.h"
#include "platform/VECoordinates.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

// Linear search over the runs; an index that falls in no run, such as one past the end, counts as
// not regular.
bool VEClockText::isRegularAt(int index) const
{
    for (const Run& run : runs)
        if (index >= run.start && index < run.start + run.length)
            return run.regular;
    return false;
}

void VEClockFace::updateFonts(int size, bool bold)
{
    // Both cache fields start at -1, so the first call always builds the fonts; repeated calls
    // with the same size and weight keep them.
    if (mFontsForSize == size && mFontsForBold == int(bold))
        return;
    mTextFont = bold ? boldSystemFontOfSize(size) : menuFontOfSize(size);
    mRegularFont = menuFontOfSize(size);
    // The metrics are rebuilt together with the fonts, so that width and drawing always measure
    // with the fonts in use.
    mTextMetrics.emplace(mTextFont);
    mRegularMetrics.emplace(mRegularFont);
    mFontsForSize = size;
    mFontsForBold = int(bold);
}

void VEClockFace::setTime(const QDateTime& now, const VEClockSettings& settings)
{
    updateFonts(settings.fontSize, settings.drawBold);
    const int second = now.time().second();

    QString prefixFormat;
    prefixFormat.reserve(15);
    if (!settings.dayFormat.isEmpty()) {
        prefixFormat += settings.dayFormat;
        prefixFormat += QLatin1Char(' ');
    }
    if (!settings.dateFormat.isEmpty()) {
        prefixFormat += settings.dateFormat;
        prefixFormat += QLatin1Char(' ');
    }
    QString timeFormat;
    timeFormat.reserve(15);
    // Each '*' marks a separator position in the format, found and replaced further down by a
    // colon or a blank.
    timeFormat += settings.use24HourFormat ? QLatin1String("%H") : QLatin1String("%I");
    timeFormat += QLatin1String("*%M");
    if (settings.showSeconds)
        timeFormat += QLatin1String("*%S");
    if (settings.showAMPM)
        timeFormat += QLatin1String(" %p");

    const QString prefix = VECalendarFormat::format(prefixFormat, now);
    QString text = VECalendarFormat::format(timeFormat, now);
    // Drops one leading zero from the time, e.g. "09*05" becomes "9*05"; this happens in 24-hour
    // mode too, so "00*30" becomes "0*30".
    if (!text.isEmpty() && text.at(0) == QLatin1Char('0'))
        text.remove(0, 1);

    // Separators: blanks on odd seconds when flashing, else colons; never bold.
    const QChar separator = settings.flashSeparators && second % 2 == 1 ? QLatin1Char(' ') : QLatin1Char(':');
    // At most two markers exist (before minutes and before seconds); -1 marks one that is absent.
    int separators[2] = {-1, -1};
    for (int n = 0; n < 2; ++n) {
        const qsizetype at = text.indexOf(QLatin1Char('*'));
        if (at < 0)
            break;
        text[at] = separator;
        separators[n] = static_cast<int>(at);
    }

    VEClockText result;
    const int prefixLength = static_cast<int>(prefix.size());
    result.string.reserve(prefix.size() + text.size());
    result.string += prefix;
    result.string += text;
    // Skips empty runs and extends the previous run when it has the same font and ends exactly at
    // start.
    auto addRun = [&result](int start, int length, bool regular) {
        if (length <= 0)
            return;
        if (!result.runs.empty() && result.runs.back().regular == regular
            && result.runs.back().start + result.runs.back().length == start) {
            result.runs.back().length += length;
            return;
        }
        result.runs.push_back({start, length, regular});
    };
    // The prefix takes the attributes of the text it precedes, unless only the
    // time is bold.
    addRun(0, prefixLength, settings.drawBold && settings.boldTimeOnly);
    int position = 0;
    // Example: with prefix "Mon " and text "9:05", this gives (0,4,text), then (4,1,text) merged
    // into (0,5,text), then the separator (5,1,regular) and the minutes (6,2,text).
    for (const int at : separators) {
        if (at < 0)
            continue;
        addRun(prefixLength + position, at - position, false);
        addRun(prefixLength + at, 1, true);
        position = at + 1;
    }
    addRun(prefixLength + position, static_cast<int>(text.size()) - position, false);
    mTimeText = std::move(result);
}

bool VEClockFace::isShown() const
{
    // Comparing the runs catches a change in the font split alone, such as toggling bold time only
    // while the string stays the same.
    const bool same = mTimeText.string == mShownText.string && mTextFont == mShownFont &&
                      mTimeText.runs.size() == mShownText.runs.size() &&
                      std::equal(mTimeText.runs.begin(), mTimeText.runs.end(), mShownText.runs.begin(),
                                 [](const VEClockText::Run& a, const VEClockText::Run& b) {
                                     return a.start == b.start && a.length == b.length && a.regular == b.regular;
                                 });
    // Before the first markShown nothing counts as shown, even when an empty text and the default
    // font happen to match.
    return same && mHasShownText;
}

void VEClockFace::markShown()
{
    mShownText = mTimeText;
    mShownFont = mTextFont;
    mHasShownText = true;
}

float VEClockFace::textWidth() const
{
    if (!mTextMetrics || !mRegularMetrics)
        return 0;
    qreal width = 0;
    for (const VEClockText::Run& run : mTimeText.runs) {
        const QFontMetricsF& metrics = run.regular ? *mRegularMetrics : *mTextMetrics;
        width += metrics.horizontalAdvance(mTimeText.string.mid(run.start, run.length));
    }
    return static_cast<float>(width);
}

void VEClockFace::draw(QPainter& painter, float itemHeight, const QColor& color) const
{
    if (!mTextMetrics || !mRegularMetrics || mTimeText.string.isEmpty())
        return;
    // Height and baseline use the larger of the two fonts, so runs in mixed fonts share one
    // baseline.
    const float textHeight = static_cast<float>(std::max(mTextMetrics->height(), mRegularMetrics->height()));
    const QRectF box = VECoordinates::toQtLocal(VERect(5.5f, 3.0f, textWidth(), textHeight), itemHeight);
    const qreal baseline = box.top() + std::max(mTextMetrics->ascent(), mRegularMetrics->ascent());
    painter.save();
    painter.setPen(color);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    qreal x = box.left();
    for (const VEClockText::Run& run : mTimeText.runs) {
        const QString piece = mTimeText.string.mid(run.start, run.length);
        painter.setFont(run.regular ? mRegularFont : mTextFont);
        painter.drawText(QPointF(x, baseline), piece);
        // Each run advances by the width of its own font, the same sum textWidth returns, so the
        // drawing fits the length the item measured.
        x += (run.regular ? *mRegularMetrics : *mTextMetrics).horizontalAdvance(piece);
    }
    painter.restore();
}

QFont VEClockFace::menuFontOfSize(int size)
{
    QFont font = QApplication::font("QMenu");
    // A size of 0 or below keeps the platform's default size.
    if (size > 0)
        font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont VEClockFace::systemFontOfSize(int size)
{
    QFont font = QApplication::font();
    if (size > 0)
        font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont VEClockFace::boldSystemFontOfSize(int size)
{
    QFont font = systemFontOfSize(size);
    font.setBold(true);
    return font;
}
