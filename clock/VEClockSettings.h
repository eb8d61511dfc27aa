#pragma once

#include "services/VEPropertyList.h"

#include <QColor>
#include <QString>
#include <array>
#include <optional>

// One of the clock's daily alarms: the time it sounds (24-hour), the name of
// its sound, and whether it is armed.
struct VEClockAlarm {
    int hour = 12;
    int minute = 0;
    QString buzzer = QStringLiteral("Sosumi");
    bool enabled = false;
};

// The clock's stored settings, read from and written to its item dictionary
// under the keys the item has always used ("24HourFormat", "ShowSeconds", ...,
// "AlarmHour0" ...). Default-constructed: the settings of a new clock. The drop
// shadow is the item base class's ("DropShadow").
struct VEClockSettings {
    static constexpr int kAlarmCount = 3;

    bool use24HourFormat = false;
    bool showSeconds = false;
    bool showAMPM = true;
    bool flashSeparators = false;
    bool chimeOnHour = false;
    bool useCustomColor = false;
    bool drawBold = false;
    // With drawBold: only the time is bold, the day and date stay regular.
    bool boldTimeOnly = false;
    // The calendar shows the ISO week numbers left of the month.
    bool showWeekNumbers = false;
    // Pixels; 0 is the platform's default size.
    int fontSize = 14;
    QString chimeSound = QStringLiteral("Glass");
    // Calendar formats of the day and date shown before the time (empty: none).
    QString dayFormat;
    QString dateFormat;
    std::optional<QColor> customColor;
    std::array<VEClockAlarm, kAlarmCount> alarms;

    const VEClockAlarm& alarm(int index) const { return alarms.at(static_cast<size_t>(index)); }
    VEClockAlarm& alarm(int index) { return alarms.at(static_cast<size_t>(index)); }

    // The settings of an item dictionary: a key that is missing or holds a
    // value of another kind reads as its "missing" value, numbers out of range
    // are brought into it. No dictionary: a new clock's settings.
    static VEClockSettings fromDictionary(const VEPlistDictionary* dictionary);
    // Adds the settings' keys to an item dictionary.
    void writeToDictionary(VEPlistDictionary& dictionary) const;

    // A typed number: the leading decimal number after blanks (0 when there is
    // none), brought into low..high.
    static int intValueInRange(const QString& text, int low, int high);
};
