/*
 * Converts the clock's settings to and from an item's property-list dictionary and parses typed
 * numbers. fromDictionary starts from the struct's defaults and overwrites each field with a typed
 * lookup, clamping numbers into range. writeToDictionary writes the same keys back, skipping a few
 * that are empty or off. With a dictionary present, an absent key takes the fallback passed here
 * rather than the struct default, so showAMPM reads false and fontSize reads 0.
 */
#include "clock/VEClockSettings.h"

#include "services/VEColorArchive.h"
#include "services/VEDictionaryValues.h"

#include <algorithm>

namespace {

// Builds per-alarm keys, e.g. ("AlarmHour%1", 2) gives "AlarmHour2".
QString alarmKey(const char* format, int index)
{
    return QString::fromLatin1(format).arg(index);
}

// A key holding a string such as "12" counts as absent and gives the fallback; only number values
// are converted.
qint64 integerValue(const VEPlistDictionary& dictionary, const QString& key, qint64 missing)
{
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isNumber())
        return missing;
    return it->second.toInteger(missing);
}

QString stringValue(const VEPlistDictionary& dictionary, const QString& key, const QString& missing)
{
    const auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isString())
        return missing;
    return it->second.toString();
}

// Clamps in 64 bits before narrowing, so a stored 2^40 becomes high instead of wrapping on the
// cast to int.
int clampInt(qint64 value, int low, int high)
{
    return static_cast<int>(std::clamp<qint64>(value, low, high));
}

// The leading decimal number after blanks, 0 when there is none.
qint64 intValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // One optional sign is kept, so " -7abc" reads as -7.
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('+') || trimmed[end] == QLatin1Char('-')))
        ++end;
    const qsizetype digitsStart = end;
    // At most 12 digits are taken, which keeps toLongLong within range: "1234567890123456" reads
    // as 123456789012.
    while (end < trimmed.size() && trimmed[end].isDigit() && end - digitsStart < 12)
        ++end;
    // No digits after the optional sign, as in "+" or "abc", gives 0.
    if (end == digitsStart)
        return 0;
    return trimmed.left(end).toLongLong();
}

} // namespace

int VEClockSettings::intValueInRange(const QString& text, int low, int high)
{
    return clampInt(intValue(text), low, high);
}

VEClockSettings VEClockSettings::fromDictionary(const VEPlistDictionary* dictionary)
{
    VEClockSettings s;
    // A null dictionary gives the struct defaults (AM/PM shown, size 14, alarms at 12:00), unlike
    // an empty dictionary, which gives the fallbacks below.
    if (!dictionary)
        return s;
    const VEPlistDictionary& d = *dictionary;
    s.use24HourFormat = VEDictionaryBoolForKey(d, QStringLiteral("24HourFormat"), false);
    s.showSeconds = VEDictionaryBoolForKey(d, QStringLiteral("ShowSeconds"), false);
    s.showAMPM = VEDictionaryBoolForKey(d, QStringLiteral("ShowAMPM"), false);
    s.flashSeparators = VEDictionaryBoolForKey(d, QStringLiteral("FlashSeparators"), false);
    s.chimeOnHour = VEDictionaryBoolForKey(d, QStringLiteral("ChimeOnHour"), false);
    s.useCustomColor = VEDictionaryBoolForKey(d, QStringLiteral("UseCustomColor"), false);
    s.drawBold = VEDictionaryBoolForKey(d, QStringLiteral("BoldText"), false);
    s.showWeekNumbers = VEDictionaryBoolForKey(d, QStringLiteral("ShowWeekNumbers"), false);
    s.boldTimeOnly = VEDictionaryBoolForKey(d, QStringLiteral("BoldTimeOnly"), false);
    // 0 (and anything not a size) is the platform's default size.
    s.fontSize = clampInt(integerValue(d, QStringLiteral("FontSize"), 0), 0, 288);
    s.chimeSound = stringValue(d, QStringLiteral("ChimeSound"), QStringLiteral("Glass"));
    s.dayFormat = stringValue(d, QStringLiteral("DayFormatString"), QString());
    s.dateFormat = stringValue(d, QStringLiteral("DateFormatString"), QString());
    // A missing alarm hour reads as 0, not the struct's default of 12.
    for (int i = 0; i < kAlarmCount; ++i) {
        VEClockAlarm& alarm = s.alarm(i);
        // Stored hours and minutes outside their ranges are brought into them.
        alarm.hour = clampInt(integerValue(d, alarmKey("AlarmHour%1", i), 0), 0, 23);
        alarm.minute = clampInt(integerValue(d, alarmKey("AlarmMinute%1", i), 0), 0, 59);
        alarm.buzzer = stringValue(d, alarmKey("AlarmBuzzer%1", i), QStringLiteral("Sosumi"));
        alarm.enabled = VEDictionaryBoolForKey(d, alarmKey("AlarmEnabled%1", i), false);
    }
    const auto color = d.find(QStringLiteral("CustomColor"));
    // Only a data value is unarchived; anything else leaves customColor unset.
    if (color != d.end() && color->second.isData())
        s.customColor = VEColorArchive::unarchiveColor(color->second.toData());
    return s;
}

void VEClockSettings::writeToDictionary(VEPlistDictionary& d) const
{
    d[QStringLiteral("24HourFormat")] = use24HourFormat;
    d[QStringLiteral("ShowSeconds")] = showSeconds;
    d[QStringLiteral("ShowAMPM")] = showAMPM;
    d[QStringLiteral("FlashSeparators")] = flashSeparators;
    d[QStringLiteral("ChimeOnHour")] = chimeOnHour;
    d[QStringLiteral("UseCustomColor")] = useCustomColor;
    d[QStringLiteral("BoldText")] = drawBold;
    // Written only when on: a clock without week numbers stores what it always has.
    if (showWeekNumbers)
        d[QStringLiteral("ShowWeekNumbers")] = true;
    d[QStringLiteral("BoldTimeOnly")] = boldTimeOnly;
    d[QStringLiteral("FontSize")] = fontSize;
    // An empty chime sound writes no key, so any value already in the dictionary stays.
    if (!chimeSound.isEmpty())
        d[QStringLiteral("ChimeSound")] = chimeSound;
    d[QStringLiteral("DayFormatString")] = dayFormat;
    d[QStringLiteral("DateFormatString")] = dateFormat;
    for (int i = 0; i < kAlarmCount; ++i) {
        const VEClockAlarm& a = alarm(i);
        d[alarmKey("AlarmHour%1", i)] = a.hour;
        d[alarmKey("AlarmMinute%1", i)] = a.minute;
        // The same applies to each alarm's buzzer.
        if (!a.buzzer.isEmpty())
            d[alarmKey("AlarmBuzzer%1", i)] = a.buzzer;
        d[alarmKey("AlarmEnabled%1", i)] = a.enabled;
    }
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(customColor);
}
