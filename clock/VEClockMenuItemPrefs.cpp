// The clock's settings pane ("ClockPrefs"): built in code the first time it is
// asked for, filled from the current settings every time.
#include "clock/VEClockMenuItem.h"

#include "clock/VECalendarFormat.h"
#include "services/VESound.h"
#include "widgets/VEColorWell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that holds a widget's view tag. setTag writes it and tagOf reads
// it, and prefsViewWithTag finds the alarm rows' widgets through it.
const char* const kTagProperty = "VEViewTag";

// The interface's day and date format items: the first stands for no day (no
// date) part, every further title is a calendar format.
const QStringList kDayFormats = {QStringLiteral("No Day"), QStringLiteral("%a"), QStringLiteral("%A")};
// Each item's data is its format string and its title is a sample of now. Item 0 carries empty
// data, which is what selecting "No Date" stores.
const QStringList kDateFormats = {QStringLiteral("No Date"), QStringLiteral("%b %e"), QStringLiteral("%e %b"),
                                  QStringLiteral("%m/%d"),   QStringLiteral("%d.%m."), QStringLiteral("%m/%d/%y"),
                                  QStringLiteral("%d/%m/%y"), QStringLiteral("%Y-%m-%d")};
// Font sizes offered (tag = size in points; 0 is the platform's default size).
const int kFontSizes[] = {0, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24};
// The index is the style tag. Tags 3 to 5 add a shadow, tags 2 and 5 make all the text bold, and
// tags 1 and 4 make only the time bold. prefsChangeSettings decodes the tag by these numbers, so
// the order must stay.
const char* const kFontStyles[6] = {"Regular",          "Bold Time",           "Bold",
                                    "Regular, Shadow", "Bold Time, Shadow", "Bold, Shadow"};

void setTag(QWidget* view, int tag)
{
    view->setProperty(kTagProperty, tag);
}

// Returns -1 for a null object or one without the property. The tags looked up here are all
// positive, so such widgets never match.
int tagOf(const QObject* object)
{
    if (!object)
        return -1;
    const QVariant tag = object->property(kTagProperty);
    return tag.isValid() ? tag.toInt() : -1;
}

// A null box, or a partially checked one, reads as off.
bool isOn(const QCheckBox* box)
{
    return box && box->checkState() == Qt::Checked;
}

// Pads single digits, so 7 becomes "07" and 42 stays "42".
QString twoDigitMinute(int minute)
{
    return minute < 10 ? QStringLiteral("0%1").arg(minute) : QString::number(minute);
}

// Turns a stored sound name such as "Bell" into "Bell." plus the sound extension, the form the
// sound pop-ups list as titles, so findText can match it.
QString soundFileName(const QString& name)
{
    return name + QLatin1Char('.') + VESound::soundExtension();
}

} // namespace

// Searches every descendant of the pane and returns the first one whose tag matches. It returns
// nullptr while the pane is not built, so it is only useful after mPrefsView is set.
QWidget* VEClockMenuItem::prefsViewWithTag(int tag) const
{
    if (!mPrefsView)
        return nullptr;
    const QList<QWidget*> views = mPrefsView->findChildren<QWidget*>();
    for (QWidget* view : views)
        if (tagOf(view) == tag)
            return view;
    return nullptr;
}

// Builds the pane once, then refills it on every call, so it shows settings that changed since the
// last time it was shown.
QWidget* VEClockMenuItem::preferencesView()
{
    if (!mPrefsView)
        buildPreferencesView();
    fillPreferencesView();
    return mPrefsView.data();
}

// Clears the pop-up first, so calling it again does not duplicate items. For example, "%Y-%m-%d"
// is listed with today's date in that form as its title.
void VEClockMenuItem::fillFormatPopUp(QComboBox* popUp, const QStringList& formats, const QString& selected)
{
    const QDateTime now = currentTime();
    popUp->clear();
    for (int i = 0; i < formats.size(); ++i) {
        if (i == 0)
            popUp->addItem(formats.at(i), QString());
        else
            popUp->addItem(VECalendarFormat::format(formats.at(i), now), formats.at(i));
    }
    // An empty selection matches item 0, the "no day" or "no date" item.
    int index = popUp->findData(selected);
    if (index < 0) {
        // A stored format the interface does not offer stays selectable, so that
        // changing the other pop-up does not lose it.
        popUp->addItem(VECalendarFormat::format(selected, now), selected);
        // The index of the item just appended.
        index = popUp->count() - 1;
    }
    popUp->setCurrentIndex(index);
}

// Creates the widgets and keeps them in members, then fills the pop-ups' items and selections from
// mSettings, then connects every control to the handler that writes it back into mSettings.
void VEClockMenuItem::buildPreferencesView()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("ClockPrefs"));
    auto* layout = new QVBoxLayout(pane);

    // Time display.
    auto* display = new QGroupBox(QStringLiteral("Time"), pane);
    // Rows 0 and 1 hold the four check boxes in two columns. Row 2 holds the colour, and rows 3 to
    // 5 hold the format, font and chime rows, each spanning both columns.
    auto* displayGrid = new QGridLayout(display);
    mPrefs24HourCheckBox = new QCheckBox(QStringLiteral("24-hour clock"), display);
    mPrefsSecondsCheckBox = new QCheckBox(QStringLiteral("Show seconds"), display);
    mPrefsAMPMCheckBox = new QCheckBox(QStringLiteral("Show AM/PM"), display);
    mPrefsFlashSeparatorsCheckBox = new QCheckBox(QStringLiteral("Flash the time separators"), display);
    mPrefsCustomColorCheckBox = new QCheckBox(QStringLiteral("Custom colour:"), display);
    mPrefsCustomColorWell = new VEColorWell(display);
    displayGrid->addWidget(mPrefs24HourCheckBox, 0, 0);
    displayGrid->addWidget(mPrefsSecondsCheckBox, 0, 1);
    displayGrid->addWidget(mPrefsAMPMCheckBox, 1, 0);
    displayGrid->addWidget(mPrefsFlashSeparatorsCheckBox, 1, 1);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(mPrefsCustomColorCheckBox);
    colorRow->addWidget(mPrefsCustomColorWell);
    colorRow->addStretch();
    displayGrid->addLayout(colorRow, 2, 0, 1, 2);

    // Created empty and filled further down, once mPrefsView is set.
    mPrefsDayFormatPopUp = new QComboBox(display);
    mPrefsDateFormatPopUp = new QComboBox(display);
    mPrefsFontSizePopUp = new QComboBox(display);
    mPrefsFontStylePopUp = new QComboBox(display);
    mPrefsChimePopUp = new QComboBox(display);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("Show:"), display));
    formatRow->addWidget(mPrefsDayFormatPopUp);
    formatRow->addWidget(mPrefsDateFormatPopUp);
    formatRow->addStretch();
    displayGrid->addLayout(formatRow, 3, 0, 1, 2);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(new QLabel(QStringLiteral("Font size:"), display));
    fontRow->addWidget(mPrefsFontSizePopUp);
    fontRow->addWidget(new QLabel(QStringLiteral("Style:"), display));
    fontRow->addWidget(mPrefsFontStylePopUp);
    fontRow->addStretch();
    displayGrid->addLayout(fontRow, 4, 0, 1, 2);
    auto* chimeRow = new QHBoxLayout;
    chimeRow->addWidget(new QLabel(QStringLiteral("Chime on the hour:"), display));
    chimeRow->addWidget(mPrefsChimePopUp);
    chimeRow->addStretch();
    displayGrid->addLayout(chimeRow, 5, 0, 1, 2);
    layout->addWidget(display);

    // Alarms: one row each, view tags 10 x i + 1 to 10 x i + 5.
    auto* alarms = new QGroupBox(QStringLiteral("Alarms"), pane);
    auto* alarmGrid = new QGridLayout(alarms);
    // Row i is tagged 10 x i + 1 to 10 x i + 5. For example, the second row's widgets are tagged
    // 11 (armed) to 15 (sound). The sound pop-ups' tags 5, 15 and 25 are what prefsChangeAlarms
    // checks.
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        auto* armed = new QCheckBox(QStringLiteral("Alarm %1").arg(i + 1), alarms);
        auto* hour = new QLineEdit(alarms);
        auto* minute = new QLineEdit(alarms);
        auto* ampm = new QComboBox(alarms);
        auto* sound = new QComboBox(alarms);
        hour->setMaximumWidth(36);
        minute->setMaximumWidth(36);
        hour->setAlignment(Qt::AlignRight);
        // Index 0 is AM and index 1 is PM, matching the pm flag used when filling and reading the
        // rows.
        ampm->addItems({QStringLiteral("AM"), QStringLiteral("PM")});
        setTag(armed, 10 * i + 1);
        setTag(hour, 10 * i + 2);
        setTag(minute, 10 * i + 3);
        setTag(ampm, 10 * i + 4);
        setTag(sound, 10 * i + 5);
        alarmGrid->addWidget(armed, i, 0);
        alarmGrid->addWidget(hour, i, 1);
        alarmGrid->addWidget(new QLabel(QStringLiteral(":"), alarms), i, 2);
        alarmGrid->addWidget(minute, i, 3);
        alarmGrid->addWidget(ampm, i, 4);
        alarmGrid->addWidget(sound, i, 5);
        // Every edit in any row runs prefsChangeAlarms, which rereads all rows. The sender only
        // decides whether a sound is previewed.
        connect(armed, &QCheckBox::clicked, this, [this, armed] { prefsChangeAlarms(armed); });
        connect(hour, &QLineEdit::editingFinished, this, [this, hour] { prefsChangeAlarms(hour); });
        connect(minute, &QLineEdit::editingFinished, this, [this, minute] { prefsChangeAlarms(minute); });
        connect(ampm, &QComboBox::activated, this, [this, ampm](int) { prefsChangeAlarms(ampm); });
        connect(sound, &QComboBox::activated, this, [this, sound](int) { prefsChangeAlarms(sound); });
    }
    // The empty column 6 takes the extra width, so the rows stay packed to the left.
    alarmGrid->setColumnStretch(6, 1);
    layout->addWidget(alarms);
    layout->addStretch();
    // Must be set before the sound pop-ups below are looked up, because prefsViewWithTag returns
    // nullptr while mPrefsView is null.
    mPrefsView = pane;

    // Day and date formats, with samples as titles.
    fillFormatPopUp(mPrefsDayFormatPopUp, kDayFormats, mSettings.dayFormat);
    fillFormatPopUp(mPrefsDateFormatPopUp, kDateFormats, mSettings.dateFormat);

    // Font size and style.
    for (const int size : kFontSizes)
        mPrefsFontSizePopUp->addItem(size == 0 ? QStringLiteral("Default") : QString::number(size), size);
    // A stored size the list does not offer, for example 15, is appended as "15" so it stays
    // selected.
    int sizeIndex = mPrefsFontSizePopUp->findData(mSettings.fontSize);
    if (sizeIndex < 0) {
        mPrefsFontSizePopUp->addItem(QString::number(mSettings.fontSize), mSettings.fontSize);
        sizeIndex = mPrefsFontSizePopUp->count() - 1;
    }
    mPrefsFontSizePopUp->setCurrentIndex(sizeIndex);
    // The item's data is the style tag, the same number as its index.
    for (int tag = 0; tag < 6; ++tag)
        mPrefsFontStylePopUp->addItem(QString::fromLatin1(kFontStyles[tag]), tag);
    // Encodes the stored weight and shadow as a tag. For example, bold with time only and a shadow
    // gives 4, and not bold without a shadow gives 0.
    int style = 0;
    if (mSettings.drawBold && !mSettings.boldTimeOnly && mDrawShadow)
        style = 5;
    else if (mSettings.drawBold && mSettings.boldTimeOnly && mDrawShadow)
        style = 4;
    else if (mDrawShadow)
        style = 3;
    else if (mSettings.drawBold && !mSettings.boldTimeOnly)
        style = 2;
    else if (mSettings.drawBold && mSettings.boldTimeOnly)
        style = 1;
    mPrefsFontStylePopUp->setCurrentIndex(style);

    // Sounds: "None" and the sound folder for the chime, the folder for the alarms.
    const QStringList sounds = VESound::systemSoundFileNames();
    // The chime pop-up has "None" at index 0 with the sounds from index 1 on. The alarm pop-ups
    // hold only the sounds.
    mPrefsChimePopUp->clear();
    mPrefsChimePopUp->addItem(QStringLiteral("None"));
    mPrefsChimePopUp->addItems(sounds);
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        // A widget with this tag that is not a combo box is skipped.
        if (auto* sound = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 5))) {
            sound->clear();
            sound->addItems(sounds);
        }
    }
    // When chiming is off, or the stored sound is no longer in the folder (findText gives -1),
    // "None" is selected.
    const int chime = mSettings.chimeOnHour ? mPrefsChimePopUp->findText(soundFileName(mSettings.chimeSound)) : 0;
    mPrefsChimePopUp->setCurrentIndex(chime >= 0 ? chime : 0);

    // Every check box sends its own pointer, but prefsChangeSettings rereads all controls anyway.
    for (QCheckBox* box : {mPrefs24HourCheckBox.data(), mPrefsSecondsCheckBox.data(), mPrefsAMPMCheckBox.data(),
                           mPrefsFlashSeparatorsCheckBox.data(), mPrefsCustomColorCheckBox.data()})
        connect(box, &QCheckBox::clicked, this, [this, box] { prefsChangeSettings(box); });
    connect(mPrefsCustomColorWell, &VEColorWell::colorChanged, this,
            [this] { prefsChangeSettings(mPrefsCustomColorWell); });
    for (QComboBox* popUp : {mPrefsFontSizePopUp.data(), mPrefsFontStylePopUp.data(), mPrefsChimePopUp.data()})
        connect(popUp, &QComboBox::activated, this, [this, popUp](int) { prefsChangeSettings(popUp); });
    for (QComboBox* popUp : {mPrefsDayFormatPopUp.data(), mPrefsDateFormatPopUp.data()})
        connect(popUp, &QComboBox::activated, this, [this, popUp](int) { prefsChangeDayDateFormats(popUp); });
}

// Needs the pane built, since it dereferences the member widgets. It sets the check boxes, colour
// and alarm rows, and leaves the format, font and chime pop-ups as they stand.
void VEClockMenuItem::fillPreferencesView()
{
    mPrefs24HourCheckBox->setChecked(mSettings.use24HourFormat);
    mPrefsSecondsCheckBox->setChecked(mSettings.showSeconds);
    mPrefsAMPMCheckBox->setChecked(mSettings.showAMPM);
    mPrefsFlashSeparatorsCheckBox->setChecked(mSettings.flashSeparators);
    mPrefsCustomColorCheckBox->setChecked(mSettings.useCustomColor);
    // With no stored custom colour, the well keeps whatever it shows.
    if (mSettings.customColor)
        mPrefsCustomColorWell->setColor(*mSettings.customColor);
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        auto* armed = qobject_cast<QCheckBox*>(prefsViewWithTag(10 * i + 1));
        auto* hour = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 2));
        auto* minute = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 3));
        auto* ampm = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 4));
        auto* sound = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 5));
        if (!armed || !hour || !minute || !ampm || !sound)
            continue;
        armed->setChecked(mSettings.alarm(i).enabled);
        // Converts the 24-hour hour to a 12-hour clock with AM/PM. For example, 0 shows "12" AM,
        // 12 shows "12" PM, 17 shows "5" PM and 9 shows "9" AM.
        const int h = mSettings.alarm(i).hour;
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
        minute->setText(twoDigitMinute(mSettings.alarm(i).minute));
        // A sound not found gives -1, which leaves the pop-up with no selection. prefsChangeAlarms
        // then keeps the stored sound.
        sound->setCurrentIndex(sound->findText(soundFileName(mSettings.alarm(i).buzzer)));
    }
}

// Rereads every control into mSettings whatever the sender. The sender only matters for the chime
// pop-up, so the chime sound is changed and previewed only when that pop-up is used.
void VEClockMenuItem::prefsChangeSettings(QObject* sender)
{
    if (!mPrefsView)
        return;
    // Decodes the style tag. For example, 4 gives a shadow and bold time only, and 2 gives bold
    // text without a shadow.
    const int style = mPrefsFontStylePopUp->currentData().toInt();
    mSettings.use24HourFormat = isOn(mPrefs24HourCheckBox);
    mSettings.showSeconds = isOn(mPrefsSecondsCheckBox);
    mSettings.showAMPM = isOn(mPrefsAMPMCheckBox);
    mSettings.flashSeparators = isOn(mPrefsFlashSeparatorsCheckBox);
    mSettings.useCustomColor = isOn(mPrefsCustomColorCheckBox);
    mSettings.fontSize = mPrefsFontSizePopUp->currentData().toInt();
    mDrawShadow = style == 3 || style == 4 || style == 5;
    mSettings.drawBold = style == 1 || style == 2 || style == 4 || style == 5;
    mSettings.boldTimeOnly = style == 1 || style == 4;
    // Stored from the well even while the custom colour check box is off.
    mSettings.customColor = mPrefsCustomColorWell->color();
    if (sender && sender == mPrefsChimePopUp.data()) {
        if (mPrefsChimePopUp->currentIndex() > 0) {
            // The pop-up's title is a file name. It is stored without its extension and played at
            // once as a preview.
            mSettings.chimeSound = VESound::nameByDeletingExtension(mPrefsChimePopUp->currentText());
            VESound::playSoundNamed(mSettings.chimeSound);
            mSettings.chimeOnHour = true;
        } else {
            mSettings.chimeOnHour = false;
        }
    }
    // Rebuilds the time text at once so the change shows.
    doClock();
    // Seconds or flashing separators shown now need the second tick.
    if (mEnabled)
        startClockTimer();
}

// The sound is previewed only when the sender is a sound pop-up. Then every row is normalised in
// place and written into mSettings.
void VEClockMenuItem::prefsChangeAlarms(QObject* sender)
{
    if (!mPrefsView)
        return;
    const int senderTag = tagOf(sender);
    if (senderTag == 5 || senderTag == 15 || senderTag == 25) {
        if (auto* sound = qobject_cast<QComboBox*>(sender); sound && sound->currentIndex() >= 0)
            VESound::playSoundNamed(VESound::nameByDeletingExtension(sound->currentText()));
    }
    for (int i = 0; i < VEClockSettings::kAlarmCount; ++i) {
        auto* armed = qobject_cast<QCheckBox*>(prefsViewWithTag(10 * i + 1));
        auto* hourField = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 2));
        auto* minuteField = qobject_cast<QLineEdit*>(prefsViewWithTag(10 * i + 3));
        auto* ampm = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 4));
        auto* sound = qobject_cast<QComboBox*>(prefsViewWithTag(10 * i + 5));
        if (!armed || !hourField || !minuteField || !ampm || !sound)
            continue;
        // A 24-hour hour typed into the field is folded into 12-hour form with the AM/PM pop-up
        // set: 17 becomes 5 with PM, and 0 becomes 12 with AM. Hours 1 to 12 keep the pop-up as it
        // stands.
        int h = VEClockSettings::intValueInRange(hourField->text(), 0, 23);
        const int m = VEClockSettings::intValueInRange(minuteField->text(), 0, 59);
        if (h > 12) {
            ampm->setCurrentIndex(1);
            h -= 12;
        } else if (h == 0) {
            ampm->setCurrentIndex(0);
            h = 12;
        }
        // Rewrites the fields in normalised form. For example, a minute typed as "7" becomes "07".
        hourField->setText(QString::number(h));
        minuteField->setText(twoDigitMinute(m));
        const bool pm = ampm->currentIndex() == 1;
        // Back to 24 hours: 12 AM gives 0, 1 to 11 PM give 13 to 23, and 12 PM stays 12. For
        // example, "5" PM is stored as 17.
        int hour = h;
        if (h == 12 && !pm)
            hour = 0;
        else if (h <= 11 && pm)
            hour = h + 12;
        mSettings.alarm(i).hour = hour;
        mSettings.alarm(i).minute = m;
        mSettings.alarm(i).enabled = isOn(armed);
        // With no sound selected (an empty sound folder) the alarm keeps its sound.
        if (sound->currentIndex() >= 0)
            mSettings.alarm(i).buzzer = VESound::nameByDeletingExtension(sound->currentText());
    }
}

// The sender is not used. Both pop-ups are read each time, and empty data from item 0 stores no
// day or no date part.
void VEClockMenuItem::prefsChangeDayDateFormats(QObject* sender)
{
    (void)sender;
    if (!mPrefsView)
        return;
    mSettings.dayFormat = mPrefsDayFormatPopUp->currentData().toString();
    mSettings.dateFormat = mPrefsDateFormatPopUp->currentData().toString();
    doClock();
}
