#pragma once

#include "clock/VEClockSettings.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

// The clock's time text: the plain string and its runs of fonts. Each run is
// drawn either in the text font (bold or regular, as chosen) or in the regular
// menu font (separators, and the prefix with "bold time only").
struct VEClockText {
    struct Run {
        int start = 0;
        int length = 0;
        bool regular = false; // the regular menu font instead of the text font
    };
    QString string;
    std::vector<Run> runs;
    // Whether the character at an index is drawn in the regular font.
    bool isRegularAt(int index) const;
};

// The clock's face: the time text for an instant under the clock's settings,
// its two fonts and their metrics, its width and its drawing. It also
// remembers the text last shown, so that the clock redraws only on a change.
class VEClockFace {
public:
    // Rebuilds the time text (and, when size or weight changed, the fonts).
    void setTime(const QDateTime& now, const VEClockSettings& settings);

    const VEClockText& timeText() const { return mTimeText; }
    QFont textFont() const { return mTextFont; }
    QFont regularFont() const { return mRegularFont; }
    // The width of the time text, each run in its font.
    float textWidth() const;

    // Whether the text and font are those last marked as shown.
    bool isShown() const;
    void markShown();

    // Draws the time text in a colour, 5.5 points in and 3 points up in an
    // item of the given height.
    void draw(QPainter& painter, float itemHeight, const QColor& color) const;

    // The fonts of the time text (size 0: the platform's default size).
    static QFont menuFontOfSize(int size);
    static QFont boldSystemFontOfSize(int size);
    static QFont systemFontOfSize(int size);

private:
    void updateFonts(int size, bool bold);

    VEClockText mTimeText;
    QFont mTextFont;
    QFont mRegularFont;
    std::optional<QFontMetricsF> mTextMetrics;
    std::optional<QFontMetricsF> mRegularMetrics;
    int mFontsForSize = -1;
    int mFontsForBold = -1;
    // The text last shown.
    VEClockText mShownText;
    QFont mShownFont;
    bool mHasShownText = false;
};
