/*
 * Checks the clock's preferences pane and the sound lookup it relies on, against a fake platform
 * whose time is fixed before each test. Each test builds a VEClockMenuItem, takes the pane from
 * its preferencesView, sets widgets directly, then calls the pane action that matches the changed
 * widget, passing that widget as the sender. The checks then read back the item's settings, its
 * saved dictionary, the face's text and what the fake sound player recorded. Alarm controls are
 * reached by numeric tag rather than by accessor.
 */
#include "clock/VEClockMenuItem.h"
#include "clock/VEClockPrefsPane.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "services/VEColorArchive.h"
#include "services/VESound.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class ClockPrefsTest : public ::testing::Test {
protected:
    // Runs before every test. The fixed moment, Thursday 5 March 2026 at 14:20:30, is what the
    // later expected texts "Thursday", "064" and "2:20:30" are derived from.
    void SetUp() override
    {
        installFakePlatform();
        fakePlatform().time->mNow = QDateTime(QDate(2026, 3, 5), QTime(14, 20, 30));
    }
};

// The five controls of one alarm row. Each pointer is null if its tag is missing or names a widget
// of another type, so callers check them before use.
struct AlarmRow {
    QCheckBox* armed;
    QLineEdit* hour;
    QLineEdit* minute;
    QComboBox* ampm;
    QComboBox* sound;
};

// Tags follow 10 * row + column, with columns 1 to 5. For example, row 2's hour field is tag 22
// and row 1's sound pop-up is tag 15.
AlarmRow rowOf(const VEClockPrefsPane& pane, int i)
{
    return {qobject_cast<QCheckBox*>(pane.prefsViewWithTag(10 * i + 1)),
            qobject_cast<QLineEdit*>(pane.prefsViewWithTag(10 * i + 2)),
            qobject_cast<QLineEdit*>(pane.prefsViewWithTag(10 * i + 3)),
            qobject_cast<QComboBox*>(pane.prefsViewWithTag(10 * i + 4)),
            qobject_cast<QComboBox*>(pane.prefsViewWithTag(10 * i + 5))};
}

} // namespace

TEST_F(ClockPrefsTest, TheSoundFolderHasTheNamedSounds)
{
    const QStringList sounds = VESound::systemSoundFileNames();
    EXPECT_GE(sounds.size(), 8);
    for (const char* name : {"Glass", "Sosumi"}) {
        EXPECT_TRUE(sounds.contains(QString::fromLatin1(name) + QStringLiteral(".ogg"))) << name;
        EXPECT_FALSE(VESound::pathForSoundNamed(QString::fromLatin1(name)).isEmpty());
    }
    // A name carrying path parts and an empty name must both resolve to no path.
    EXPECT_TRUE(VESound::pathForSoundNamed(QStringLiteral("../Sounds/Glass")).isEmpty());
    EXPECT_TRUE(VESound::pathForSoundNamed(QString()).isEmpty());
    // playSoundNamed reports whether the name resolved: Glass does, an unknown name does not.
    EXPECT_TRUE(VESound::playSoundNamed(QStringLiteral("Glass")));
    EXPECT_FALSE(VESound::playSoundNamed(QStringLiteral("NoSuchSound")));
    VESound::beep();
    // The beep goes through the fake player, which counts it instead of sounding it.
    EXPECT_EQ(fakePlatform().sounds->mBeeps, 1);
}

TEST_F(ClockPrefsTest, PaneIsFilledFromTheSettings)
{
    VEPlistDictionary d;
    d[QStringLiteral("24HourFormat")] = true;
    d[QStringLiteral("FlashSeparators")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Marimba");
    d[QStringLiteral("FontSize")] = 12;
    d[QStringLiteral("BoldText")] = true;
    d[QStringLiteral("BoldTimeOnly")] = true;
    d[QStringLiteral("DropShadow")] = true;
    d[QStringLiteral("DayFormatString")] = QStringLiteral("%A");
    d[QStringLiteral("DateFormatString")] = QStringLiteral("%j");
    // The colour is stored as an archive in the dictionary, not as a QColor.
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(QColor(Qt::darkGreen));
    // Hours 0, 12 and 17 cover midnight, noon and an afternoon hour in the 12-hour rows. Only row
    // 2 is armed.
    const int hours[3] = {0, 12, 17};
    for (int i = 0; i < 3; ++i) {
        d[QStringLiteral("AlarmHour%1").arg(i)] = hours[i];
        d[QStringLiteral("AlarmMinute%1").arg(i)] = 5 + 20 * i;
        d[QStringLiteral("AlarmBuzzer%1").arg(i)] = QStringLiteral("Knock");
        d[QStringLiteral("AlarmEnabled%1").arg(i)] = i == 2;
    }
    VEClockMenuItem item(&d);
    auto* pane = qobject_cast<VEClockPrefsPane*>(item.preferencesView());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(item.preferencesView(), pane); // built once, kept
    EXPECT_TRUE(pane->prefs24HourCheckBox()->isChecked());
    // ShowSeconds and ShowAMPM are absent from the dictionary, so they read as false.
    EXPECT_FALSE(pane->prefsSecondsCheckBox()->isChecked());
    EXPECT_FALSE(pane->prefsAMPMCheckBox()->isChecked());
    EXPECT_TRUE(pane->prefsFlashSeparatorsCheckBox()->isChecked());
    // UseCustomColor is absent, so the box stays off even though the well still shows the stored
    // colour.
    EXPECT_FALSE(pane->prefsCustomColorCheckBox()->isChecked());
    EXPECT_EQ(pane->prefsCustomColorWell()->color(), QColor(Qt::darkGreen));
    EXPECT_EQ(pane->prefsFontSizePopUp()->currentData().toInt(), 12);
    // Bold, bold-time-only and shadow together select style index 4, matching the style table in
    // the settings test below.
    EXPECT_EQ(pane->prefsFontStylePopUp()->currentIndex(), 4);
    EXPECT_EQ(pane->prefsChimePopUp()->currentText(), QStringLiteral("Marimba"));
    EXPECT_EQ(pane->prefsChimePopUp()->itemText(0), QStringLiteral("None"));
    // The chime list is "None" followed by one entry per system sound file.
    EXPECT_EQ(pane->prefsChimePopUp()->count(), VESound::systemSoundFileNames().size() + 1);
    // Format items show samples; the selected one carries the stored format.
    EXPECT_EQ(pane->prefsDayFormatPopUp()->currentText(), QStringLiteral("Thursday"));
    // Item 0 of the day pop-up carries an empty format string as its data.
    EXPECT_EQ(pane->prefsDayFormatPopUp()->itemData(0).toString(), QString());
    EXPECT_EQ(pane->prefsDateFormatPopUp()->currentData().toString(), QStringLiteral("%j"));
    // "%j" is the day of the year: 31 + 28 + 5 = 64, shown padded as "064".
    EXPECT_EQ(pane->prefsDateFormatPopUp()->currentText(), QStringLiteral("064"));

    struct Shown {
        const char* hour;
        const char* minute;
        int pm;
    };
    // 0 shows as 12 AM, 12 as 12 PM and 17 as 5 PM. Minutes are zero-padded to two digits; hours
    // are not.
    const Shown shown[3] = {{"12", "05", 0}, {"12", "25", 1}, {"5", "45", 1}};
    for (int i = 0; i < 3; ++i) {
        const AlarmRow row = rowOf(*pane, i);
        ASSERT_TRUE(row.armed && row.hour && row.minute && row.ampm && row.sound);
        EXPECT_EQ(row.armed->isChecked(), i == 2);
        EXPECT_EQ(row.hour->text(), QString::fromLatin1(shown[i].hour));
        EXPECT_EQ(row.minute->text(), QString::fromLatin1(shown[i].minute));
        EXPECT_EQ(row.ampm->currentIndex(), shown[i].pm);
        EXPECT_EQ(row.sound->currentText(), QStringLiteral("Knock"));
    }
}

TEST_F(ClockPrefsTest, AlarmRowsConvertBetweenTwelveAndTwentyFourHours)
{
    struct Case {
        const char* hour;
        const char* minute;
        int pm; // chosen by the user
        int storedHour;
        int storedMinute;
        const char* shownHour;
        const char* shownMinute;
        int shownPm;
    };
    // Each case is the typed text plus the AM/PM choice, the 24-hour value that should be stored,
    // and the row as redisplayed. For example, "5" with PM stores 17:09; "-4" and "x" read as 0,
    // which is midnight and shown as 12:00 AM.
    const Case cases[] = {
        {"15", "30", 0, 15, 30, "3", "30", 1},  // 15 with AM: switches to PM
        {"12", "0", 0, 0, 0, "12", "00", 0},    // 12 AM is midnight
        {"12", "7", 1, 12, 7, "12", "07", 1},   // 12 PM is noon
        {"0", "59", 1, 0, 59, "12", "59", 0},   // 0 becomes 12 AM
        {"5", "9", 1, 17, 9, "5", "09", 1},
        {"11", "10", 0, 11, 10, "11", "10", 0},
        {"31", "75", 0, 23, 59, "11", "59", 1}, // clamped
        {"-4", "x", 0, 0, 0, "12", "00", 0},
        {"7pm", "5", 0, 7, 5, "7", "05", 0},    // the leading number
    };
    // A null dictionary gives the built-in defaults, so every alarm starts at hour 12.
    VEClockMenuItem item(nullptr);
    auto* pane = qobject_cast<VEClockPrefsPane*>(item.preferencesView());
    ASSERT_NE(pane, nullptr);
    for (const Case& c : cases) {
        // The same row is rewritten for every case, so each case overwrites the last and rows 0
        // and 2 stay untouched.
        const AlarmRow row = rowOf(*pane, 1);
        row.hour->setText(QString::fromLatin1(c.hour));
        row.minute->setText(QString::fromLatin1(c.minute));
        row.ampm->setCurrentIndex(c.pm);
        row.armed->setChecked(true);
        // Passing only the hour field still stores the minute and the AM/PM choice, so the action
        // reads the whole row and writes the normalised text back into it.
        pane->prefsChangeAlarms(row.hour);
        EXPECT_EQ(item.settings().alarm(1).hour, c.storedHour) << c.hour << " " << c.pm;
        EXPECT_EQ(item.settings().alarm(1).minute, c.storedMinute) << c.minute;
        EXPECT_EQ(row.hour->text(), QString::fromLatin1(c.shownHour)) << c.hour;
        EXPECT_EQ(row.minute->text(), QString::fromLatin1(c.shownMinute));
        EXPECT_EQ(row.ampm->currentIndex(), c.shownPm) << c.hour;
        EXPECT_TRUE(item.settings().alarm(1).enabled);
    }
    // The other rows keep their values; choosing a sound previews it and stores its name.
    EXPECT_EQ(item.settings().alarm(0).hour, 12);
    const AlarmRow row = rowOf(*pane, 2);
    row.sound->setCurrentIndex(row.sound->findText(QStringLiteral("Whistle")));
    // Only the sound change plays a preview: the exact count of one shows that the hour edits
    // above played nothing.
    pane->prefsChangeAlarms(row.sound);
    EXPECT_EQ(item.settings().alarm(2).buzzer, QStringLiteral("Whistle"));
    ASSERT_EQ(fakePlatform().sounds->mPlayed.size(), 1);
    EXPECT_TRUE(fakePlatform().sounds->mPlayed.at(0).endsWith(QStringLiteral("/Sounds/Whistle.ogg")));
}

TEST_F(ClockPrefsTest, SettingsActionAppliesStylesColourAndChime)
{
    struct Style {
        int tag;
        bool bold, timeOnly, shadow;
    };
    VEClockMenuItem item(nullptr);
    auto* pane = qobject_cast<VEClockPrefsPane*>(item.preferencesView());
    ASSERT_NE(pane, nullptr);
    // Style index mapped to the three flags. Index 0 is plain; for example, 4 is bold time only
    // with a shadow and 5 is bold all with a shadow.
    for (const Style& s : {Style{0, false, false, false}, Style{1, true, true, false}, Style{2, true, false, false},
                           Style{3, false, false, true}, Style{4, true, true, true}, Style{5, true, false, true}}) {
        pane->prefsFontStylePopUp()->setCurrentIndex(s.tag);
        pane->prefsChangeSettings(pane->prefsFontStylePopUp());
        EXPECT_EQ(item.settings().drawBold, s.bold) << s.tag;
        EXPECT_EQ(item.settings().boldTimeOnly, s.timeOnly) << s.tag;
        // The shadow is checked on the item itself rather than in its settings.
        EXPECT_EQ(item.drawsShadow(), s.shadow) << s.tag;
    }

    pane->prefsSecondsCheckBox()->setChecked(true);
    pane->prefsAMPMCheckBox()->setChecked(false);
    pane->prefsCustomColorCheckBox()->setChecked(true);
    pane->prefsCustomColorWell()->setColor(QColor(200, 10, 10));
    pane->prefsFontSizePopUp()->setCurrentIndex(pane->prefsFontSizePopUp()->findData(18));
    // One call with the seconds box as sender applies all five changed controls, as the checks
    // below show.
    pane->prefsChangeSettings(pane->prefsSecondsCheckBox());
    EXPECT_TRUE(item.settings().showSeconds);
    EXPECT_FALSE(item.settings().showAMPM);
    EXPECT_TRUE(item.settings().useCustomColor);
    EXPECT_EQ(item.settings().customColor, QColor(200, 10, 10));
    EXPECT_EQ(item.settings().fontSize, 18);
    // 14:20:30 with seconds on and AM/PM off gives "2:20:30".
    EXPECT_EQ(item.face().timeText().string, QStringLiteral("2:20:30")); // the tick ran at once
    // Changing these settings previews no sound.
    EXPECT_TRUE(fakePlatform().sounds->mPlayed.isEmpty());

    // The chime pop-up: a sound previews and turns the chime on; "None" turns it off.
    pane->prefsChimePopUp()->setCurrentIndex(pane->prefsChimePopUp()->findText(QStringLiteral("Pebble")));
    pane->prefsChangeSettings(pane->prefsChimePopUp());
    EXPECT_TRUE(item.settings().chimeOnHour);
    EXPECT_EQ(item.settings().chimeSound, QStringLiteral("Pebble"));
    EXPECT_EQ(fakePlatform().sounds->mPlayed.size(), 1);
    pane->prefsChimePopUp()->setCurrentIndex(0);
    // Choosing "None" clears chimeOnHour but keeps the last chosen sound name.
    pane->prefsChangeSettings(pane->prefsChimePopUp());
    EXPECT_FALSE(item.settings().chimeOnHour);
    EXPECT_EQ(item.settings().chimeSound, QStringLiteral("Pebble"));

    // Day and date formats.
    pane->prefsDayFormatPopUp()->setCurrentIndex(pane->prefsDayFormatPopUp()->findData(QStringLiteral("%a")));
    pane->prefsDateFormatPopUp()->setCurrentIndex(pane->prefsDateFormatPopUp()->findData(QStringLiteral("%b %e")));
    // One call with the date pop-up as sender stores both the day format and the date format.
    pane->prefsChangeDayDateFormats(pane->prefsDateFormatPopUp());
    EXPECT_EQ(item.settings().dayFormat, QStringLiteral("%a"));
    // "%a" gives "Thu"; "%b %e" gives "Mar  5", with %e padding the day to two characters with a
    // space.
    EXPECT_EQ(item.face().timeText().string, QStringLiteral("Thu Mar  5 2:20:30"));
    const VEPlistDictionary saved = item.saveDictionary();
    EXPECT_EQ(saved.at(QStringLiteral("DateFormatString")).toString(), QStringLiteral("%b %e"));
    EXPECT_EQ(saved.at(QStringLiteral("FontSize")).toInteger(), 18);
}

// The pane's week-number box shows the setting and changes it.
TEST_F(ClockPrefsTest, TheWeekNumbersBoxChangesTheSetting)
{
    VEClockMenuItem item(nullptr);
    auto* pane = qobject_cast<VEClockPrefsPane*>(item.preferencesView());
    ASSERT_NE(pane, nullptr);
    QCheckBox* box = pane->prefsWeekNumbersCheckBox();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    // A real click, not a direct action call, so the pane must react through its own signal
    // connection.
    box->click();
    EXPECT_TRUE(item.settings().showWeekNumbers);
    // toBool(false) falls back to false if the key is missing or not a boolean.
    EXPECT_TRUE(item.saveDictionary().at(QStringLiteral("ShowWeekNumbers")).toBool(false));
    box->click();
    EXPECT_FALSE(item.settings().showWeekNumbers);
}
