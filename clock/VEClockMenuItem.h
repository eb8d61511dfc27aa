#pragma once

#include "clock/VEClockAlarms.h"
#include "clock/VEClockCalendarMenu.h"
#include "clock/VEClockFace.h"
#include "clock/VEClockSettings.h"
#include "strip/VEMenuItem.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

class VEClockPrefsPane;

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
// Its parts: the stored settings (VEClockSettings), the time text and its
// drawing (VEClockFace), the chime and alarms (VEClockAlarms), the calendar
// (VEClockCalendarMenu) and the settings pane (VEClockPrefsPane). The item
// itself keeps the ticks and the click.
//
// The current time comes from VETimeSource, sounds from the bundle's sound
// folder (VESound). Main thread only.
class VEClockMenuItem : public VEMenuItem {
    Q_OBJECT
public:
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

    // The settings pane (a VEClockPrefsPane), built once, filled on every call.
    QWidget* preferencesView() override;
    QString preferencesName() override;
    // Read as a label whose value is the time text (AT-SPI knows no clock role).
    QAccessible::Role accessibleItemRole() const override { return QAccessible::StaticText; }
    QString accessibleItemValue() const override;
    QPixmap preferencesIcon() override;

    // The tick: chime and alarms at second 0, then the new time text.
    void doClock();
    // Rebuilds the time text for the current time.
    void drawTime();

    // The settings, and the settings pane's changes to them.
    const VEClockSettings& settings() const { return mSettings; }
    // New settings: the text of now at once, and the tick they need.
    void setSettings(const VEClockSettings& settings);
    // New day and date formats: the text of now at once.
    void setDayAndDateFormats(const QString& dayFormat, const QString& dateFormat);
    void setAlarm(int index, const VEClockAlarm& alarm);

    void showCalendarWindow();
    void hideCalendarWindow();
    bool isCalendarWindowVisible() const { return mCalendar.isCalendarWindowVisible(); }
    // Installs the menu-opening handler once.
    void setMouseDownCallback();
    // The menu-opening handler: any menu of the program opening closes the
    // calendar, except the calendar's own month pop-up.
    static void clockMouseDownCallback(QObject* installer);

    // ---- Parts and state (read by tests) ----
    const VEClockFace& face() const { return mFace; }
    VEClockAlarms& alarms() { return mAlarms; }
    VEClockCalendarMenu& calendarMenu() { return mCalendar; }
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

    // Now, from VETimeSource when one is installed.
    static QDateTime currentTime();

private:
    // The day the tooltip shows.
    QDate mToolTipDate;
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

    VEClockSettings mSettings;
    VEClockFace mFace;
    VEClockAlarms mAlarms;
    VEClockCalendarMenu mCalendar;
    QPointer<QTimer> mClockTimer;
    QPointer<QTimer> mMinuteTimer;
    bool mMouseDownEventHandler = false;
    QPointer<VEClockPrefsPane> mPrefsView;
};
