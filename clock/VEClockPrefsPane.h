#pragma once

#include "widgets/VEColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class VEClockMenuItem;

// The clock's settings pane ("ClockPrefs"): the time's options, colour, day
// and date formats, font size and style, the chime, and one row per alarm. It
// is built in code for one clock item, shows the item's settings and hands
// every change to the item at once, both through the item's public interface.
class VEClockPrefsPane : public QWidget {
    Q_OBJECT
public:
    explicit VEClockPrefsPane(VEClockMenuItem* item);

    // Shows the item's current settings.
    void fillPreferencesView();

    // The actions: of the time options, colour, font and chime; of the alarm
    // rows; of the day and date pop-ups.
    void prefsChangeSettings(QObject* sender);
    void prefsChangeAlarms(QObject* sender);
    void prefsChangeDayDateFormats(QObject* sender);

    // The controls, and the alarm rows by view tag (10 x i + 1 to 10 x i + 5
    // for alarm i: armed, hour, minute, AM/PM, sound).
    QCheckBox* prefs24HourCheckBox() const { return m24HourCheckBox.data(); }
    QCheckBox* prefsSecondsCheckBox() const { return mSecondsCheckBox.data(); }
    QCheckBox* prefsAMPMCheckBox() const { return mAMPMCheckBox.data(); }
    QCheckBox* prefsFlashSeparatorsCheckBox() const { return mFlashSeparatorsCheckBox.data(); }
    QCheckBox* prefsWeekNumbersCheckBox() const { return mWeekNumbersCheckBox.data(); }
    QCheckBox* prefsCustomColorCheckBox() const { return mCustomColorCheckBox.data(); }
    VEColorWell* prefsCustomColorWell() const { return mCustomColorWell.data(); }
    QComboBox* prefsChimePopUp() const { return mChimePopUp.data(); }
    QComboBox* prefsDayFormatPopUp() const { return mDayFormatPopUp.data(); }
    QComboBox* prefsDateFormatPopUp() const { return mDateFormatPopUp.data(); }
    QComboBox* prefsFontSizePopUp() const { return mFontSizePopUp.data(); }
    QComboBox* prefsFontStylePopUp() const { return mFontStylePopUp.data(); }
    QWidget* prefsViewWithTag(int tag) const;

private:
    QGroupBox* buildTimeBox();
    QGroupBox* buildAlarmsBox();
    void fillPopUps();
    void connectActions();
    static void fillFormatPopUp(QComboBox* popUp, const QStringList& formats, const QString& selected);

    VEClockMenuItem* mItem; // owns the pane
    QPointer<QCheckBox> m24HourCheckBox;
    QPointer<QCheckBox> mSecondsCheckBox;
    QPointer<QCheckBox> mAMPMCheckBox;
    QPointer<QCheckBox> mFlashSeparatorsCheckBox;
    QPointer<QCheckBox> mWeekNumbersCheckBox;
    QPointer<QCheckBox> mCustomColorCheckBox;
    QPointer<VEColorWell> mCustomColorWell;
    QPointer<QComboBox> mChimePopUp;
    QPointer<QComboBox> mDayFormatPopUp;
    QPointer<QComboBox> mDateFormatPopUp;
    QPointer<QComboBox> mFontSizePopUp;
    QPointer<QComboBox> mFontStylePopUp;
};
