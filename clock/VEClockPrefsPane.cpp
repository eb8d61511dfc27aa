/*
 * A settings pane bound to one clock item: the constructor builds a time box and an alarms box,
 * fills the pop-ups' items and selections from the item's settings once, and connects the
 * controls. fillPreferencesView later copies the item's check boxes, colour and alarm rows into
 * the widgets. Every handler starts from a copy of the item's settings, applies the controls and
 * hands the result back through setSettings, setAlarm or setDayAndDateFormats, so the item holds
 * the state and the pane only holds widgets. Alarm row widgets are found by their view tags, and
 * sound pop-ups show names while keeping file names as item data.
 */
#include "clock/VEClockPrefsPane.h"

#include "clock/VECalendarFormat.h"
#include "clock/VEClockMenuItem.h"
#include "services/VESound.h"

#include "widgets/VEViewTag.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {


// The interface's day and date format items: the first stands for no day (no
// date) part, every further title is a calendar format.
const QStringList kDayFormats = {QStringLiteral(QT_TRANSLATE_NOOP("VEClockPrefsPane", "No Day")), QStringLiteral("%a"), QStringLiteral("%A")};
// The first title is marked for translation here and translated by tr in fillFormatPopUp. The
// other entries are formats, kept as item data, with a sample of now as their titles.
const QStringList kDateFormats = {QStringLiteral(QT_TRANSLATE_NOOP("VEClockPrefsPane", "No Date")), QStringLiteral("%b %e"), QStringLiteral("%e %b"),
                                  QStringLiteral("%m/%d"),   QStringLiteral("%d.%m."), QStringLiteral("%m/%d/%y"),
                                  QStringLiteral("%d/%m/%y"), QStringLiteral("%Y-%m-%d")};
// Font sizes offered (tag = size in points; 0 is the platform's default size).
const int kFontSizes[] = {0, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24};
// Marked for translation under the "VEClockPrefsPane" context and translated in fillPopUps by tr,
// which uses the same context. The index is the style tag.
const char* const kFontStyles[6] = {
    QT_TRANSLATE_NOOP("VEClockPrefsPane", "Regular"),           QT_TRANSLATE_NOOP("VEClockPrefsPane", "Bold Time"),
    QT_TRANSLATE_NOOP("VEClockPrefsPane", "Bold"),              QT_TRANSLATE_NOOP("VEClockPrefsPane", "Regular, Shadow"),
    QT_TRANSLATE_NOOP("VEClockPrefsPane", "Bold Time, Shadow"), QT_TRANSLATE_NOOP("VEClockPrefsPane", "Bold, Shadow")};

// A null box, or a partially checked one, reads as off.
bool isOn(const QCheckBox* box)
{
    return box && box->checkState() == Qt::Checked;
}

// Pads single digits, so 7 becomes "07".
QString twoDigitMinute(int minute)
{
    return minute < 10 ? QStringLiteral("0%1").arg(minute) : QString::number(minute);
}

// Builds the file name that the sound pop-ups keep as item data, so findData can match a stored
// sound name.
QString soundFileName(const QString& name)
{
    return name + QLatin1Char('.') + VESound::soundExtension();
}

// The font style pop-up's tag for the weight and shadow.
int fontStyleTag(bool bold, bool timeOnly, bool shadow)
{
    // The shadow cases are tested first, so 3 means a shadow without bold. Without a shadow, for
    // example, bold with time only gives 1, and time only without bold gives 0.
    if (bold && !timeOnly && shadow)
        return 5;
    if (bold && timeOnly && shadow)
        return 4;
    if (shadow)
        return 3;
    if (bold && !timeOnly)
        return 2;
    if (bold && timeOnly)
        return 1;
    return 0;
}

} // namespace

// The boxes are built before fillPopUps, which needs the pop-ups and the tagged sound pop-ups to
// exist, and connectActions runs last. mItem is dereferenced throughout, so it must not be null.
VEClockPrefsPane::VEClockPrefsPane(VEClockMenuItem* item) : mItem(item)
{
    setObjectName(QStringLiteral("ClockPrefs"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(buildTimeBox());
    column->addWidget(buildAlarmsBox());
    column->addStretch();
    fillPopUps();
    connectActions();
}

QWidget* VEClockPrefsPane::prefsViewWithTag(int tag) const
{
    return VEViewTag::viewWithTag(this, tag);
}

// Clears first, then lists item 0 translated with empty data and every further format with a
// sample of now from VEClockMenuItem::currentTime.
void VEClockPrefsPane::fillFormatPopUp(QComboBox* popUp, const QStringList& formats, const QString& selected)
{
    const QDateTime now = VEClockMenuItem::currentTime();
    popUp->clear();
    for (int i = 0; i < formats.size(); ++i) {
        if (i == 0)
            popUp->addItem(tr(qUtf8Printable(formats.at(i))), QString());
        else
            popUp->addItem(VECalendarFormat::format(formats.at(i), now), formats.at(i));
    }
    // An empty stored format matches item 0.
    int index = popUp->findData(selected);
    if (index < 0) {
        // A stored format the interface does not offer stays selectable, so that
        // changing the other pop-up does not lose it.
        popUp->addItem(VECalendarFormat::format(selected, now), selected);
        index = popUp->count() - 1;
    }
    popUp->setCurrentIndex(index);
}

// ---- Building ------------------------------------------------------------------------

QGroupBox* VEClockPrefsPane::buildTimeBox()
{
    auto* display = new QGroupBox(tr("Time"), this);
    auto* displayGrid = new QGridLayout(display);
    m24HourCheckBox = new QCheckBox(tr("24-hour clock"), display);
    mSecondsCheckBox = new QCheckBox(tr("Show seconds"), display);
    mAMPMCheckBox = new QCheckBox(tr("Show AM/PM"), display);
    mFlashSeparatorsCheckBox = new QCheckBox(tr("Flash the time separators"), display);
    mCustomColorCheckBox = new QCheckBox(tr("Custom colour:"), display);
    mCustomColorWell = new VEColorWell(display);
    // The well shows no text of its own, so it gets its accessible name here.
    mCustomColorWell->setAccessibleName(tr("Custom colour"));
    displayGrid->addWidget(m24HourCheckBox, 0, 0);
    displayGrid->addWidget(mSecondsCheckBox, 0, 1);
    displayGrid->addWidget(mAMPMCheckBox, 1, 0);
    displayGrid->addWidget(mFlashSeparatorsCheckBox, 1, 1);
    // Mirrors the showWeekNumbers setting; it is connected in connectActions and set in
    // fillPreferencesView.
    mWeekNumbersCheckBox = new QCheckBox(tr("Show week numbers in the calendar"), display);
    displayGrid->addWidget(mWeekNumbersCheckBox, 3, 0, 1, 2);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(mCustomColorCheckBox);
    colorRow->addWidget(mCustomColorWell);
    colorRow->addStretch();
    displayGrid->addLayout(colorRow, 2, 0, 1, 2);

    // Created empty; fillPopUps adds their items after both boxes are built.
    mDayFormatPopUp = new QComboBox(display);
    mDateFormatPopUp = new QComboBox(display);
    mFontSizePopUp = new QComboBox(display);
    mFontStylePopUp = new QComboBox(display);
    mChimePopUp = new QComboBox(display);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(tr("Show:"), display));
    formatRow->addWidget(mDayFormatPopUp);
    formatRow->addWidget(mDateFormatPopUp);
    formatRow->addStretch();
    displayGrid->addLayout(formatRow, 3, 0, 1, 2);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(tr("Font size:"), display));
    fontRow->addWidget(mFontSizePopUp);
    fontRow->addWidget(new QLabel(tr("Style:"), display));
    fontRow->addWidget(mFontStylePopUp);
    fontRow->addStretch();
    displayGrid->addLayout(fontRow, 4, 0, 1, 2);
    auto* chimeRow = new QHBoxLayout;
    chimeRow->addWidget(new QLabel(tr("Chime on the hour:"), display));
    chimeRow->addWidget(mChimePopUp);
    chimeRow->addStretch();
    displayGrid->addLayout(chimeRow, 5, 0, 1, 2);
    return display;
}

// Row i is tagged 10 x i + 1 (armed) to 10 x i + 5 (sound). For example, the third row's sound
// pop-up is tagged 25.
QGroupBox* VEClockPrefsPane::buildAlarmsBox()
{
    // One row each, view tags 10 x i + 1 to 10 x i + 5.
    auto* alarms = new QGroupBox(tr("Alarms"), this);
    auto* alarmGrid = new QGridLayout(alarms);
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        auto* armed = new QCheckBox(tr("Alarm %1").arg(i + 1), alarms);
        auto* hour = new QLineEdit(alarms);
        auto* minute = new QLineEdit(alarms);
        auto* ampm = new QComboBox(alarms);
        auto* sound = new QComboBox(alarms);
        hour->setMaximumWidth(36);
        minute->setMaximumWidth(36);
        // Hour and minute read alike on either side of the colon.
        hour->setAlignment(Qt::AlignCenter);
        minute->setAlignment(Qt::AlignCenter);
        // Index 0 is AM and index 1 is PM, matching the pm flag used when filling and reading the
        // rows.
        ampm->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
        VEViewTag::setTag(armed, 10 * i + 1);
        VEViewTag::setTag(hour, 10 * i + 2);
        VEViewTag::setTag(minute, 10 * i + 3);
        VEViewTag::setTag(ampm, 10 * i + 4);
        VEViewTag::setTag(sound, 10 * i + 5);
        alarmGrid->addWidget(armed, i, 0);
        alarmGrid->addWidget(hour, i, 1);
        alarmGrid->addWidget(new QLabel(QStringLiteral(":"), alarms), i, 2);
        alarmGrid->addWidget(minute, i, 3);
        alarmGrid->addWidget(ampm, i, 4);
        alarmGrid->addWidget(sound, i, 5);
        // Any edit in a row runs prefsChangeAlarms, which rereads and writes back every row.
        connect(armed, &QCheckBox::clicked, this, [this, armed] { prefsChangeAlarms(armed); });
        connect(hour, &QLineEdit::editingFinished, this, [this, hour] { prefsChangeAlarms(hour); });
        connect(minute, &QLineEdit::editingFinished, this, [this, minute] { prefsChangeAlarms(minute); });
        connect(ampm, &QComboBox::activated, this, [this, ampm](int) { prefsChangeAlarms(ampm); });
        connect(sound, &QComboBox::activated, this, [this, sound](int) { prefsChangeAlarms(sound); });
    }
    alarmGrid->setColumnStretch(6, 1);
    return alarms;
}

// The pop-ups' items: format samples, font sizes and styles, sounds; selected
// from the settings the pane is built with.
void VEClockPrefsPane::fillPopUps()
{
    // Runs once, from the constructor. The format, font size, style and chime selections made here
    // are not reset by fillPreferencesView.
    const VEClockSettings& settings = mItem->settings();
    fillFormatPopUp(mDayFormatPopUp, kDayFormats, settings.dayFormat);
    fillFormatPopUp(mDateFormatPopUp, kDateFormats, settings.dateFormat);

    for (const int size : kFontSizes)
        mFontSizePopUp->addItem(size == 0 ? tr("Default") : QString::number(size), size);
    // A stored size the list does not offer, for example 15, is appended so it stays selectable.
    int sizeIndex = mFontSizePopUp->findData(settings.fontSize);
    if (sizeIndex < 0) {
        mFontSizePopUp->addItem(QString::number(settings.fontSize), settings.fontSize);
        sizeIndex = mFontSizePopUp->count() - 1;
    }
    mFontSizePopUp->setCurrentIndex(sizeIndex);
    for (int tag = 0; tag < 6; ++tag)
        mFontStylePopUp->addItem(tr(kFontStyles[tag]), tag);
    // The shadow comes from the item, not from the settings, since setDrawsShadow keeps it there.
    mFontStylePopUp->setCurrentIndex(fontStyleTag(settings.drawBold, settings.boldTimeOnly, mItem->drawsShadow()));

    // Sounds: "None" and the sound folder for the chime, the folder for the
    // alarms; each shown by its name, its file name kept as the item's data.
    const QStringList sounds = VESound::systemSoundFileNames();
    // Each sound is titled by its name without the extension and keeps its file name as data,
    // which the handlers read back.
    auto addSounds = [&sounds](QComboBox* popUp) {
        for (const QString& file : sounds)
            popUp->addItem(VESound::nameByDeletingExtension(file), file);
    };
    // Index 0, "None", carries no data, so prefsChangeSettings tests the index rather than the
    // data.
    mChimePopUp->clear();
    mChimePopUp->addItem(tr("None"));
    addSounds(mChimePopUp);
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        if (auto* sound = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 5))) {
            sound->clear();
            addSounds(sound);
        }
    }
    // When chiming is off, or the stored sound has no matching file (findData gives -1), "None" is
    // selected.
    const int chime = settings.chimeOnHour ? mChimePopUp->findData(soundFileName(settings.chimeSound)) : 0;
    mChimePopUp->setCurrentIndex(chime >= 0 ? chime : 0);
}

// All six check boxes, the colour well and the font and chime pop-ups go to prefsChangeSettings,
// and the two format pop-ups go to prefsChangeDayDateFormats.
void VEClockPrefsPane::connectActions()
{
    for (QCheckBox* box : {m24HourCheckBox.data(), mSecondsCheckBox.data(), mAMPMCheckBox.data(),
                           mFlashSeparatorsCheckBox.data(), mCustomColorCheckBox.data(), mWeekNumbersCheckBox.data()})
        connect(box, &QCheckBox::clicked, this, [this, box] { prefsChangeSettings(box); });
    connect(mCustomColorWell, &VEColorWell::colorChanged, this, [this] { prefsChangeSettings(mCustomColorWell); });
    for (QComboBox* popUp : {mFontSizePopUp.data(), mFontStylePopUp.data(), mChimePopUp.data()})
        connect(popUp, &QComboBox::activated, this, [this, popUp](int) { prefsChangeSettings(popUp); });
    for (QComboBox* popUp : {mDayFormatPopUp.data(), mDateFormatPopUp.data()})
        connect(popUp, &QComboBox::activated, this, [this, popUp](int) { prefsChangeDayDateFormats(popUp); });
}

// ---- Filling and actions ----------------------------------------------------------------

void VEClockPrefsPane::fillPreferencesView()
{
    const VEClockSettings& settings = mItem->settings();
    m24HourCheckBox->setChecked(settings.use24HourFormat);
    mSecondsCheckBox->setChecked(settings.showSeconds);
    mAMPMCheckBox->setChecked(settings.showAMPM);
    mFlashSeparatorsCheckBox->setChecked(settings.flashSeparators);
    mWeekNumbersCheckBox->setChecked(settings.showWeekNumbers);
    mCustomColorCheckBox->setChecked(settings.useCustomColor);
    // With no stored custom colour, the well keeps what it shows.
    if (settings.customColor)
        mCustomColorWell->setColor(*settings.customColor);
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        const VEClockAlarm& alarm = settings.alarm(i);
        auto* armed = qobject_cast<QCheckBox*>(prefsViewWithTag(10 * i + 1));
        auto* hour = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 2));
        auto* minute = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 3));
        auto* ampm = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 4));
        auto* sound = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 5));
        if (!armed || !hour || !minute || !ampm || !sound)
            continue;
        armed->setChecked(alarm.enabled);
        // 24-hour to 12-hour display. For example, 0 shows "12" AM, 12 shows "12" PM and 23 shows
        // "11" PM.
        const int h = alarm.hour;
        int shown = h;
        int pm = 0;
        if (h >= 13) {
            shown = h - 12;
            pm = 1;
        } else if (h == 12) {
            pm = 1;
        } else if (h == 0) {
            shown = 12;
        }
        hour->setText(QString::number(shown));
        ampm->setCurrentIndex(pm);
        minute->setText(twoDigitMinute(alarm.minute));
        // A sound missing from the folder gives -1 and leaves no selection. prefsChangeAlarms then
        // keeps the stored sound.
        sound->setCurrentIndex(sound->findData(soundFileName(alarm.buzzer)));
    }
}

// Starts from a copy of the item's settings, so fields the pane does not set here (alarms,
// formats) carry over unchanged. The chime is touched only when the sender is the chime pop-up.
void VEClockPrefsPane::prefsChangeSettings(QObject* sender)
{
    VEClockSettings settings = mItem->settings();
    const int style = mFontStylePopUp->currentData().toInt();
    settings.use24HourFormat = isOn(m24HourCheckBox);
    settings.showSeconds = isOn(mSecondsCheckBox);
    settings.showAMPM = isOn(mAMPMCheckBox);
    settings.flashSeparators = isOn(mFlashSeparatorsCheckBox);
    settings.showWeekNumbers = isOn(mWeekNumbersCheckBox);
    settings.useCustomColor = isOn(mCustomColorCheckBox);
    settings.fontSize = mFontSizePopUp->currentData().toInt();
    // The shadow is set on the item directly, before setSettings, so the text rebuilt there
    // already uses it.
    mItem->setDrawsShadow(style == 3 || style == 4 || style == 5);
    settings.drawBold = style == 1 || style == 2 || style == 4 || style == 5;
    settings.boldTimeOnly = style == 1 || style == 4;
    settings.customColor = mCustomColorWell->color();
    if (sender && sender == mChimePopUp.data()) {
        if (mChimePopUp->currentIndex() > 0) {
            // The item's data is the file name, and the sound is stored without its extension and
            // previewed.
            settings.chimeSound = VESound::nameByDeletingExtension(mChimePopUp->currentData().toString());
            VESound::playSoundNamed(settings.chimeSound);
            settings.chimeOnHour = true;
        } else {
            settings.chimeOnHour = false;
        }
    }
    // The item shows the text of now at once and starts the tick the new settings need.
    mItem->setSettings(settings);
}

// Previews the chosen sound when the sender is a sound pop-up. Every row is then reread,
// normalised and passed to setAlarm, changed or not.
void VEClockPrefsPane::prefsChangeAlarms(QObject* sender)
{
    const int senderTag = VEViewTag::tagOf(sender);
    if (senderTag == 5 || senderTag == 15 || senderTag == 25) {
        if (auto* sound = qobject_cast<QComboBox*>(sender); sound && sound->currentIndex() >= 0)
            VESound::playSoundNamed(VESound::nameByDeletingExtension(sound->currentData().toString()));
    }
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        auto* armed = qobject_cast<QCheckBox*>(prefsViewWithTag(10 * i + 1));
        auto* hourField = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 2));
        auto* minuteField = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 3));
        auto* ampm = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 4));
        auto* sound = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 5));
        if (!armed || !hourField || !minuteField || !ampm || !sound)
            continue;
        // The hour typed is folded to 12-hour form: 17 becomes 5 with PM set, 0 becomes 12 with AM
        // set. Hours 1 to 12 keep the AM/PM pop-up as it is.
        int h = VEClockSettings::intValueInRange(hourField->text(), 0, 23);
        const int m = VEClockSettings::intValueInRange(minuteField->text(), 0, 59);
        if (h > 12) {
            ampm->setCurrentIndex(1);
            h -= 12;
        } else if (h == 0) {
            ampm->setCurrentIndex(0);
            h = 12;
        }
        hourField->setText(QString::number(h));
        minuteField->setText(twoDigitMinute(m));
        const bool pm = ampm->currentIndex() == 1;
        // Copying the stored alarm keeps any field this row does not set.
        VEClockAlarm alarm = mItem->settings().alarm(i);
        alarm.hour = h;
        // Back to 24 hours: 12 AM gives 0 and 1 to 11 PM give 13 to 23. For example, 7 PM is
        // stored as 19.
        if (h == 12 && !pm)
            alarm.hour = 0;
        else if (h <= 11 && pm)
            alarm.hour = h + 12;
        alarm.minute = m;
        alarm.enabled = isOn(armed);
        // With no sound selected (an empty sound folder) the alarm keeps its sound.
        if (sound->currentIndex() >= 0)
            alarm.buzzer = VESound::nameByDeletingExtension(sound->currentData().toString());
        mItem->setAlarm(i, alarm);
    }
}

void VEClockPrefsPane::prefsChangeDayDateFormats(QObject* sender)
{
    (void)sender;
    // Item 0's empty data means no day or no date part; any other item's data is its format
    // string.
    mItem->setDayAndDateFormats(mDayFormatPopUp->currentData().toString(),
                                mDateFormatPopUp->currentData().toString());
}
