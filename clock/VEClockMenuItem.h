#pragma once

#include "clock/Calendar.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuItem.h"
#include "widgets/VEColorWell.h"
#include "widgets/VEPopUpButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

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

// The clock of the strip: shows the current time, optionally preceded by the day
// and the date, and redraws once a second. It chimes on the full hour, keeps
// three daily alarms that repeat their sound every second until the clock is
// clicked, and a click opens a month calendar in a small window hanging below
// the item, with a month pop-up and a year box.
//
// While its calendar is open or an alarm sounds it posts
// "VEMenuItemWillBeginTracking" (and "VEMenuItemDidEndTracking" when that ends),
// so the strip does not collapse meanwhile. The calendar closes when the strip
// collapses, a drag of the drag bar begins, the front application changes or
// any other menu of the program opens.
//
// The current time comes from VETimeSource, sounds from the bundle's sound
// folder (VESound). Main thread only.
class VEClockMenuItem : public VEMenuItem {
    Q_OBJECT
public:
    static constexpr int kAlarmCount = 3;

    // initWithDictionary: the item from its dictionary, or a new clock (nullptr).
    explicit VEClockMenuItem(const VEPlistDictionary* dictionary);
    ~VEClockMenuItem() override;

    // Enters "VEClockMenuItem" into VEMenuItemRegistry.
    static void registerClass();
    QString className() const override;

    VEPlistDictionary saveDictionary() const override;
    // The title is ignored: recomputes the length from the time text and marks
    // the item for redisplay.
    void setTitle(const QString& title) override;
    void setEnabled(bool enabled) override;
    void mouseDown(QMouseEvent* event) override;
    void drawRect(const VERect& rect) override;
    // Ceil of the time text's width plus 11 points.
    void _updateLength() override;

    QWidget* preferencesView() override;
    QString preferencesName() override;
    QPixmap preferencesIcon() override;

    // The tick: chime and alarms at second 0, then the new time text.
    void doClock();
    // Rebuilds the time text for the current time.
    void drawTime();
    // One repetition of a sounding alarm (the alarm timer carries the sound name).
    void soundAlarm(QTimer* timer);

    void createCalendarWindow();
    void showCalendarWindow();
    void hideCalendarWindow();
    // Action of the year box and of the month menu items.
    void changeCalendarDate(QObject* sender);
    // The twelve month items of the month pop-up (a new menu).
    QMenu* _calendarMonthMenu();
    void calenderMonthPopUpWillOpen();
    // Installs the menu-opening handler once.
    void setMouseDownCallback();
    // The menu-opening handler: any menu of the program opening closes the
    // calendar, except the calendar's own month pop-up.
    static void clockMouseDownCallback(QObject* installer);

    // Settings pane actions.
    void prefsChangeSettings(QObject* sender);
    void prefsChangeAlarms(QObject* sender);
    void prefsChangeDayDateFormats(QObject* sender);

    // ---- State (read by tests and the preferences window) ----
    const VEClockText& timeText() const { return mTimeText; }
    QFont textFont() const { return mTextFont; }
    QFont regularFont() const { return mRegularFont; }
    bool is24HourFormat() const { return m24HourFormat; }
    bool showsSeconds() const { return mShowSeconds; }
    bool showsAMPM() const { return mShowAMPM; }
    bool flashesSeparators() const { return mFlashSeparators; }
    bool chimesOnHour() const { return mChimeOnHour; }
    bool usesCustomColor() const { return mUseCustomColor; }
    bool drawsBold() const { return mDrawBold; }
    bool boldTimeOnly() const { return mBoldTimeOnly; }
    int fontSize() const { return mFontSize; }
    QString chimeSound() const { return mChimeSound; }
    QString dayFormat() const { return mDayFormat; }
    QString dateFormat() const { return mDateFormat; }
    std::optional<QColor> customColor() const { return mCustomColor; }
    int alarmHour(int i) const { return mAlarmHour.at(static_cast<size_t>(i)); }
    int alarmMinute(int i) const { return mAlarmMinute.at(static_cast<size_t>(i)); }
    QString alarmBuzzer(int i) const { return mAlarmBuzzer.at(static_cast<size_t>(i)); }
    bool alarmEnabled(int i) const { return mAlarmEnabled.at(static_cast<size_t>(i)); }
    bool isAlarmOn() const { return mAlarmOn; }
    // Whether the item draws highlighted now (pressed, or a sounding alarm on an
    // even second).
    bool drawsHighlighted() const;

    // The second tick: runs while the clock is enabled and its text can change
    // within the minute where it is seen (see needsSecondTick); it repaints
    // only when the text changes.
    QTimer* clockTimer() const { return mClockTimer.data(); }
    // The single-shot timer to the next full minute (chime and alarms), armed
    // while the clock is enabled, shown or not.
    QTimer* minuteTimer() const { return mMinuteTimer.data(); }
    // Whether the strip hides the clock now (its window shown, the clock not).
    bool isHiddenInStrip() const;
    // Whether the text can change before the next minute where it is seen:
    // shown with seconds or flashing separators (and, for a clock in no shown
    // window, always).
    bool needsSecondTick() const;
    QTimer* alarmTimer() const { return mAlarmTimer.data(); }
    VECustomWindow* calendarWindow() const { return mCalendarWindow.data(); }
    bool isCalendarWindowVisible() const;
    Calendar* calendarView() const { return mCalendarView.data(); }
    VEPopUpButton* calendarMonthPopUp() const { return mCalendarMonthPopUp.data(); }
    QComboBox* calendarYearComboBox() const { return mCalendarYearComboBox.data(); }

    // The settings pane's controls: the outlets, and the alarm rows by view tag
    // (10 x i + 1 to 10 x i + 5 for alarm i).
    QCheckBox* prefs24HourCheckBox() const { return mPrefs24HourCheckBox.data(); }
    QCheckBox* prefsSecondsCheckBox() const { return mPrefsSecondsCheckBox.data(); }
    QCheckBox* prefsAMPMCheckBox() const { return mPrefsAMPMCheckBox.data(); }
    QCheckBox* prefsFlashSeparatorsCheckBox() const { return mPrefsFlashSeparatorsCheckBox.data(); }
    QCheckBox* prefsCustomColorCheckBox() const { return mPrefsCustomColorCheckBox.data(); }
    VEColorWell* prefsCustomColorWell() const { return mPrefsCustomColorWell.data(); }
    QComboBox* prefsChimePopUp() const { return mPrefsChimePopUp.data(); }
    QComboBox* prefsDayFormatPopUp() const { return mPrefsDayFormatPopUp.data(); }
    QComboBox* prefsDateFormatPopUp() const { return mPrefsDateFormatPopUp.data(); }
    QComboBox* prefsFontSizePopUp() const { return mPrefsFontSizePopUp.data(); }
    QComboBox* prefsFontStylePopUp() const { return mPrefsFontStylePopUp.data(); }
    QWidget* prefsViewWithTag(int tag) const;

    // A text's integer value: the leading decimal number after blanks, 0 when
    // there is none.
    static qint64 intValue(const QString& text);

    // The fonts of the time text (size 0: the platform's default size).
    static QFont menuFontOfSize(int size);
    static QFont boldSystemFontOfSize(int size);
    static QFont systemFontOfSize(int size);

private:
    // The time text for the given instant (the tick reads the clock once).
    void _drawTimeAt(const QDateTime& now);
    void readDictionary(const VEPlistDictionary* dictionary);
    void startClockTimer();
    void stopClockTimer();
    void startMinuteTimer();
    void stopMinuteTimer();
    void _secondTick();
    // The tick; from a timer, second 0 of a minute sounds only once.
    void _tick(bool fromTimer);
    void _setTitleIfChanged();
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // How long after the full minute the minute timer fires.
    static constexpr int kMinuteTimerLateMs = 20;
    void startAlarm(const QString& soundName);
    void stopAlarm();
    QDateTime currentTime() const;
    void updateFonts();
    float timeTextWidth() const;
    QWidget* stripWindow() const;

    // Settings pane construction (VEClockMenuItemPrefs.cpp).
    void buildPreferencesView();
    void fillPreferencesView();
    void fillFormatPopUp(QComboBox* popUp, const QStringList& formats, const QString& selected);

    QPointer<QTimer> mClockTimer;
    QPointer<QTimer> mMinuteTimer;
    // The minute whose second 0 has sounded.
    QDateTime mLastSoundedMinute;
    // The text last measured and drawn.
    VEClockText mShownText;
    QFont mShownFont;
    bool mHasShownText = false;
    std::optional<QColor> mCustomColor;
    QString mChimeSound;
    bool m24HourFormat = false;
    bool mShowSeconds = false;
    bool mShowAMPM = true;
    bool mFlashSeparators = false;
    bool mChimeOnHour = false;
    bool mUseCustomColor = false;
    bool mDrawBold = false;
    bool mBoldTimeOnly = false;
    int mFontSize = 14;
    QString mDayFormat;
    QString mDateFormat;
    QPointer<VECustomWindow> mCalendarWindow;
    QPointer<Calendar> mCalendarView;
    QPointer<VEPopUpButton> mCalendarMonthPopUp;
    QPointer<QComboBox> mCalendarYearComboBox;
    std::array<int, kAlarmCount> mAlarmHour{12, 12, 12};
    std::array<int, kAlarmCount> mAlarmMinute{0, 0, 0};
    std::array<QString, kAlarmCount> mAlarmBuzzer;
    std::array<bool, kAlarmCount> mAlarmEnabled{false, false, false};
    QPointer<QTimer> mAlarmTimer;
    bool mAlarmOn = false;
    bool mMouseDownEventHandler = false;
    bool mCalendarMenuIsVisible = false;

    QPointer<QWidget> mPrefsView;
    QPointer<QCheckBox> mPrefs24HourCheckBox;
    QPointer<QCheckBox> mPrefsSecondsCheckBox;
    QPointer<QCheckBox> mPrefsAMPMCheckBox;
    QPointer<QCheckBox> mPrefsFlashSeparatorsCheckBox;
    QPointer<QCheckBox> mPrefsCustomColorCheckBox;
    QPointer<VEColorWell> mPrefsCustomColorWell;
    QPointer<QComboBox> mPrefsChimePopUp;
    QPointer<QComboBox> mPrefsDayFormatPopUp;
    QPointer<QComboBox> mPrefsDateFormatPopUp;
    QPointer<QComboBox> mPrefsFontSizePopUp;
    QPointer<QComboBox> mPrefsFontStylePopUp;

    // Derived from the settings: the time text, its fonts and their metrics.
    VEClockText mTimeText;
    QFont mTextFont;
    QFont mRegularFont;
    std::optional<QFontMetricsF> mTextMetrics;
    std::optional<QFontMetricsF> mRegularMetrics;
    int mFontsForSize = -1;
    int mFontsForBold = -1;
    int mTimeSecond = 0; // the second of the time text's instant
    bool mCalendarHiding = false;
};
