#include "clock/VEClockMenuItem.h"

#include "clock/Calendar.h"
#include "clock/VECalendarDate.h"
#include "clock/VECalendarFormat.h"
#include "platform/VECoordinates.h"
#include "platform/VEMenuEvents.h"
#include "platform/VEProcessService.h"
#include "platform/VETimeSource.h"
#include "services/VEBundle.h"
#include "services/VEColorArchive.h"
#include "services/VEDictionaryValues.h"
#include "services/VENotificationCenter.h"
#include "services/VERunLoop.h"
#include "services/VESound.h"
#include "services/VEWorkspaceAdditions.h"
#include "strip/VECustomWindow.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEPopUpWindow.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEStripNotifications.h"
#include "strip/VEViewFrame.h"
#include "widgets/VEPopUpButton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QIODevice>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QString kAlarmSoundProperty = QStringLiteral("VEAlarmSoundName");

constexpr float kCalendarWidth = 130;
constexpr float kCalendarHeight = 143;
constexpr int kFirstListedYear = 1990;
constexpr int kLastListedYear = 2030;
constexpr int kLowestYear = 1900;
constexpr int kHighestYear = 2200;


QString alarmKey(const char* format, int index)
{
    return QString::fromLatin1(format).arg(index);
}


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

int clampInt(qint64 value, int low, int high)
{
    return static_cast<int>(std::clamp<qint64>(value, low, high));
}

} // namespace

qint64 VEClockMenuItem::intValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('+') || trimmed[end] == QLatin1Char('-')))
        ++end;
    const qsizetype digitsStart = end;
    while (end < trimmed.size() && trimmed[end].isDigit() && end - digitsStart < 12)
        ++end;
    if (end == digitsStart)
        return 0;
    return trimmed.left(end).toLongLong();
}

bool VEClockText::isRegularAt(int index) const
{
    for (const Run& run : runs)
        if (index >= run.start && index < run.start + run.length)
            return run.regular;
    return false;
}

// ---- Creation ------------------------------------------------------------------

VEClockMenuItem::VEClockMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(dictionary)
{
    readDictionary(dictionary);
    mAlarmOn = false;
    setMouseDownCallback();
    VENotificationCenter& center = VENotificationCenter::defaultCenter();
    for (const QString& name :
         {kVelmoraFrontApplicationDidChangeNotification, kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification})
        center.addObserver(this, name, nullptr, [this](const VENotification&) { hideCalendarWindow(); });
    // A disabled clock makes no sound, not even now: it would chime and sound
    // alarms that no click on it can stop. It only knows its text. Enabling
    // starts the tick.
    if (mEnabled) {
        doClock();
        startClockTimer();
    } else {
        drawTime();
        setTitle(mTimeText.string);
    }
}

VEClockMenuItem::~VEClockMenuItem()
{
    // A strip told that tracking began must hear that it ended, or it would never
    // collapse again.
    if (mAlarmOn || isCalendarWindowVisible())
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    VENotificationCenter::defaultCenter().removeObserver(this);
    VEMenuEvents::removeMenuOpeningHandler(this);
    delete mCalendarWindow.data();
    delete mPrefsView.data();
}

void VEClockMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEClockMenuItem>(QStringLiteral("VEClockMenuItem"));
}

QString VEClockMenuItem::className() const
{
    return QStringLiteral("VEClockMenuItem");
}

void VEClockMenuItem::readDictionary(const VEPlistDictionary* dictionary)
{
    if (!dictionary) {
        m24HourFormat = false;
        mShowSeconds = false;
        mShowAMPM = true;
        mFlashSeparators = false;
        mChimeOnHour = false;
        mUseCustomColor = false;
        mDrawBold = false;
        mBoldTimeOnly = false;
        mFontSize = 14;
        mChimeSound = QStringLiteral("Glass");
        mDayFormat.clear();
        mDateFormat.clear();
        for (int i = 0; i < kAlarmCount; ++i) {
            const auto k = static_cast<size_t>(i);
            mAlarmHour[k] = 12;
            mAlarmMinute[k] = 0;
            mAlarmBuzzer[k] = QStringLiteral("Sosumi");
            mAlarmEnabled[k] = false;
        }
        mCustomColor.reset();
        return;
    }
    const VEPlistDictionary& d = *dictionary;
    m24HourFormat = VEDictionaryBoolForKey(d, QStringLiteral("24HourFormat"), false);
    mShowSeconds = VEDictionaryBoolForKey(d, QStringLiteral("ShowSeconds"), false);
    mShowAMPM = VEDictionaryBoolForKey(d, QStringLiteral("ShowAMPM"), false);
    mFlashSeparators = VEDictionaryBoolForKey(d, QStringLiteral("FlashSeparators"), false);
    mChimeOnHour = VEDictionaryBoolForKey(d, QStringLiteral("ChimeOnHour"), false);
    mUseCustomColor = VEDictionaryBoolForKey(d, QStringLiteral("UseCustomColor"), false);
    mDrawBold = VEDictionaryBoolForKey(d, QStringLiteral("BoldText"), false);
    mBoldTimeOnly = VEDictionaryBoolForKey(d, QStringLiteral("BoldTimeOnly"), false);
    // 0 (and anything not a size) is the platform's default size.
    mFontSize = clampInt(integerValue(d, QStringLiteral("FontSize"), 0), 0, 288);
    mChimeSound = stringValue(d, QStringLiteral("ChimeSound"), QStringLiteral("Glass"));
    mDayFormat = stringValue(d, QStringLiteral("DayFormatString"), QString());
    mDateFormat = stringValue(d, QStringLiteral("DateFormatString"), QString());
    for (int i = 0; i < kAlarmCount; ++i) {
        const auto k = static_cast<size_t>(i);
        // Stored hours and minutes outside their ranges are brought into them.
        mAlarmHour[k] = clampInt(integerValue(d, alarmKey("AlarmHour%1", i), 0), 0, 23);
        mAlarmMinute[k] = clampInt(integerValue(d, alarmKey("AlarmMinute%1", i), 0), 0, 59);
        mAlarmBuzzer[k] = stringValue(d, alarmKey("AlarmBuzzer%1", i), QStringLiteral("Sosumi"));
        mAlarmEnabled[k] = VEDictionaryBoolForKey(d, alarmKey("AlarmEnabled%1", i), false);
    }
    mCustomColor.reset();
    const auto color = d.find(QStringLiteral("CustomColor"));
    if (color != d.end() && color->second.isData())
        mCustomColor = VEColorArchive::unarchiveColor(color->second.toData());
}

VEPlistDictionary VEClockMenuItem::saveDictionary() const
{
    VEPlistDictionary d = VEMenuItem::saveDictionary();
    d[QStringLiteral("24HourFormat")] = m24HourFormat;
    d[QStringLiteral("ShowSeconds")] = mShowSeconds;
    d[QStringLiteral("ShowAMPM")] = mShowAMPM;
    d[QStringLiteral("FlashSeparators")] = mFlashSeparators;
    d[QStringLiteral("ChimeOnHour")] = mChimeOnHour;
    d[QStringLiteral("UseCustomColor")] = mUseCustomColor;
    d[QStringLiteral("BoldText")] = mDrawBold;
    d[QStringLiteral("BoldTimeOnly")] = mBoldTimeOnly;
    d[QStringLiteral("FontSize")] = mFontSize;
    if (!mChimeSound.isEmpty())
        d[QStringLiteral("ChimeSound")] = mChimeSound;
    d[QStringLiteral("DayFormatString")] = mDayFormat;
    d[QStringLiteral("DateFormatString")] = mDateFormat;
    for (int i = 0; i < kAlarmCount; ++i) {
        const auto k = static_cast<size_t>(i);
        d[alarmKey("AlarmHour%1", i)] = mAlarmHour[k];
        d[alarmKey("AlarmMinute%1", i)] = mAlarmMinute[k];
        if (!mAlarmBuzzer[k].isEmpty())
            d[alarmKey("AlarmBuzzer%1", i)] = mAlarmBuzzer[k];
        d[alarmKey("AlarmEnabled%1", i)] = mAlarmEnabled[k];
    }
    d[QStringLiteral("CustomColor")] = VEColorArchive::archiveColor(mCustomColor);
    return d;
}

// ---- Timers and enabling --------------------------------------------------------

void VEClockMenuItem::startClockTimer()
{
    // The full minutes (chime and alarms) come from a timer of their own, which
    // also runs while the clock is hidden.
    startMinuteTimer();
    if (!needsSecondTick())
        return;
    if (!mClockTimer) {
        mClockTimer = VERunLoop::scheduledRepeatingTimer(this, 1.0, [this] { _secondTick(); });
        mClockTimer->setTimerType(Qt::CoarseTimer);
    }
}

void VEClockMenuItem::stopClockTimer()
{
    if (QTimer* timer = mClockTimer.data()) {
        timer->stop();
        timer->deleteLater();
    }
    mClockTimer.clear();
}

void VEClockMenuItem::startMinuteTimer()
{
    if (!mMinuteTimer) {
        mMinuteTimer = new QTimer(this);
        mMinuteTimer->setSingleShot(true);
        // One wake-up a minute, right after the minute begins.
        mMinuteTimer->setTimerType(Qt::PreciseTimer);
        connect(mMinuteTimer.data(), &QTimer::timeout, this, [this] {
            _tick(true);
            startClockTimer();
        });
    }
    const QTime time = currentTime().time();
    const int intoMinute = time.second() * 1000 + time.msec();
    mMinuteTimer->start(60000 - intoMinute + kMinuteTimerLateMs);
}

void VEClockMenuItem::stopMinuteTimer()
{
    delete mMinuteTimer.data();
    mMinuteTimer.clear();
}

bool VEClockMenuItem::needsSecondTick() const
{
    // On screen, the text changes each second only with seconds or flashing
    // separators; otherwise the minute timer is all it needs. Outside a shown
    // window (a clock on its own) it keeps the plain second tick.
    const QWidget* host = window();
    const bool inShownWindow = host && host != this && host->isVisible();
    if (!inShownWindow)
        return true;
    return isVisible() && (mShowSeconds || mFlashSeparators);
}

bool VEClockMenuItem::isHiddenInStrip() const
{
    // Hidden by the strip (collapsed, or clipped) while the strip's window is
    // shown. A clock in no shown window at all keeps its tick.
    const QWidget* host = window();
    return host && host != this && host->isVisible() && !isVisible();
}

void VEClockMenuItem::_secondTick()
{
    if (!needsSecondTick()) {
        // Nothing to repaint before the next minute (or until it is shown
        // again); the minute timer keeps the text, the chime and the alarms
        // on time.
        stopClockTimer();
        return;
    }
    _tick(true);
}

void VEClockMenuItem::hideEvent(QHideEvent* event)
{
    VEMenuItem::hideEvent(event);
    if (isHiddenInStrip())
        stopClockTimer();
}

void VEClockMenuItem::showEvent(QShowEvent* event)
{
    VEMenuItem::showEvent(event);
    if (!mEnabled)
        return;
    // Shown (again): the text of now, and the tick it needs here.
    _drawTimeAt(currentTime());
    _setTitleIfChanged();
    if (needsSecondTick())
        startClockTimer();
    else
        stopClockTimer();
}

void VEClockMenuItem::setEnabled(bool enabled)
{
    VEMenuItem::setEnabled(enabled);
    if (enabled) {
        doClock();
        startClockTimer();
    } else {
        stopClockTimer();
        stopMinuteTimer();
        // A disabled clock leaves the strip: nothing could stop its alarm or
        // close its calendar any more.
        if (mAlarmOn)
            stopAlarm();
        hideCalendarWindow();
    }
}

QDateTime VEClockMenuItem::currentTime() const
{
    return VETimeSource::isInstalled() ? VETimeSource::shared().now() : QDateTime::currentDateTime();
}

// ---- Tick ------------------------------------------------------------------------

void VEClockMenuItem::doClock()
{
    _tick(false);
}

void VEClockMenuItem::_tick(bool fromTimer)
{
    const QDateTime now = currentTime();
    const QTime time = now.time();
    // From the timers second 0 sounds once, though the second tick and the
    // minute timer may both come in it.
    const QDateTime thisMinute(now.date(), QTime(time.hour(), time.minute()));
    if (time.second() == 0 && !(fromTimer && thisMinute == mLastSoundedMinute)) {
        mLastSoundedMinute = thisMinute;
        const int hour = time.hour();
        const int minute = time.minute();
        if (mChimeOnHour && !mChimeSound.isEmpty() && minute == 0)
            VESound::playSoundNamed(mChimeSound);
        int match = -1;
        for (int i = 0; i < kAlarmCount; ++i) {
            const auto k = static_cast<size_t>(i);
            if (mAlarmEnabled[k] && mAlarmHour[k] == hour && mAlarmMinute[k] == minute)
                match = i;
        }
        if (match >= 0 && !mAlarmBuzzer[static_cast<size_t>(match)].isEmpty())
            startAlarm(mAlarmBuzzer[static_cast<size_t>(match)]);
    }
    _drawTimeAt(now);
    _setTitleIfChanged();
}

void VEClockMenuItem::_setTitleIfChanged()
{
    // The text changes once a minute (each second with seconds or flashing
    // separators): only then is the item measured and redrawn.
    const bool same = mTimeText.string == mShownText.string && mTextFont == mShownFont &&
                      mTimeText.runs.size() == mShownText.runs.size() &&
                      std::equal(mTimeText.runs.begin(), mTimeText.runs.end(), mShownText.runs.begin(),
                                 [](const VEClockText::Run& a, const VEClockText::Run& b) {
                                     return a.start == b.start && a.length == b.length && a.regular == b.regular;
                                 });
    if (same && mHasShownText)
        return;
    setTitle(mTimeText.string);
}

void VEClockMenuItem::updateFonts()
{
    if (mFontsForSize == mFontSize && mFontsForBold == int(mDrawBold))
        return;
    mTextFont = mDrawBold ? boldSystemFontOfSize(mFontSize) : menuFontOfSize(mFontSize);
    mRegularFont = menuFontOfSize(mFontSize);
    mTextMetrics.emplace(mTextFont);
    mRegularMetrics.emplace(mRegularFont);
    mFontsForSize = mFontSize;
    mFontsForBold = int(mDrawBold);
}

void VEClockMenuItem::drawTime()
{
    _drawTimeAt(currentTime());
}

void VEClockMenuItem::_drawTimeAt(const QDateTime& now)
{
    updateFonts();
    mTimeSecond = now.time().second();

    QString prefixFormat;
    prefixFormat.reserve(15);
    if (!mDayFormat.isEmpty()) {
        prefixFormat += mDayFormat;
        prefixFormat += QLatin1Char(' ');
    }
    if (!mDateFormat.isEmpty()) {
        prefixFormat += mDateFormat;
        prefixFormat += QLatin1Char(' ');
    }
    QString timeFormat;
    timeFormat.reserve(15);
    timeFormat += m24HourFormat ? QLatin1String("%H") : QLatin1String("%I");
    timeFormat += QLatin1String("*%M");
    if (mShowSeconds)
        timeFormat += QLatin1String("*%S");
    if (mShowAMPM)
        timeFormat += QLatin1String(" %p");

    const QString prefix = VECalendarFormat::format(prefixFormat, now);
    QString text = VECalendarFormat::format(timeFormat, now);
    if (!text.isEmpty() && text.at(0) == QLatin1Char('0'))
        text.remove(0, 1);

    // Separators: blanks on odd seconds when flashing, else colons; never bold.
    const QChar separator = mFlashSeparators && mTimeSecond % 2 == 1 ? QLatin1Char(' ') : QLatin1Char(':');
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
    addRun(0, prefixLength, mDrawBold && mBoldTimeOnly);
    int position = 0;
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

void VEClockMenuItem::setTitle(const QString& title)
{
    (void)title;
    mShownText = mTimeText;
    mShownFont = mTextFont;
    mHasShownText = true;
    mAttributedTitle = VEAttributedString{mTimeText.string, mTextFont, Qt::black};
    _updateLength();
    QWidget::update();
}

float VEClockMenuItem::timeTextWidth() const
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

void VEClockMenuItem::_updateLength()
{
    const float length = mTimeText.string.isEmpty() ? 0 : std::ceil(timeTextWidth()) + 11;
    _setLengthAndUpdate(length);
}

// ---- Drawing ---------------------------------------------------------------------

bool VEClockMenuItem::drawsHighlighted() const
{
    return mHilighted || (mAlarmOn && currentTime().time().second() % 2 == 0);
}

void VEClockMenuItem::drawRect(const VERect& rect)
{
    (void)rect;
    QPainter* painter = currentPainter();
    if (!painter)
        return;
    painter->setRenderHint(QPainter::TextAntialiasing, false);
    QColor color = Qt::black;
    if (drawsHighlighted()) {
        drawImageInRect(mHilightImage, bounds(), 1.0);
        color = Qt::white;
    } else if (mUseCustomColor && mCustomColor) {
        color = *mCustomColor;
    }
    if (mAttributedTitle)
        mAttributedTitle->color = color;
    const bool shadow = mDrawShadow;
    if (shadow)
        _showShadowHeightRadiusAzimuthKa(2, 2, 90, 0.6f);
    painter = currentPainter();
    if (painter && mTextMetrics && mRegularMetrics && !mTimeText.string.isEmpty()) {
        const float textHeight =
            static_cast<float>(std::max(mTextMetrics->height(), mRegularMetrics->height()));
        const QRectF box = VECoordinates::toQtLocal(VERect(5.5f, 3.0f, timeTextWidth(), textHeight),
                                                    static_cast<float>(height()));
        const qreal baseline = box.top() + std::max(mTextMetrics->ascent(), mRegularMetrics->ascent());
        painter->save();
        painter->setPen(color);
        painter->setRenderHint(QPainter::TextAntialiasing, false);
        qreal x = box.left();
        for (const VEClockText::Run& run : mTimeText.runs) {
            const QString piece = mTimeText.string.mid(run.start, run.length);
            painter->setFont(run.regular ? mRegularFont : mTextFont);
            painter->drawText(QPointF(x, baseline), piece);
            x += (run.regular ? *mRegularMetrics : *mTextMetrics).horizontalAdvance(piece);
        }
        painter->restore();
    }
    if (shadow)
        _hideShadow();
}

QFont VEClockMenuItem::menuFontOfSize(int size)
{
    QFont font = QApplication::font("QMenu");
    if (size > 0)
        font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont VEClockMenuItem::systemFontOfSize(int size)
{
    QFont font = QApplication::font();
    if (size > 0)
        font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont VEClockMenuItem::boldSystemFontOfSize(int size)
{
    QFont font = systemFontOfSize(size);
    font.setBold(true);
    return font;
}

// ---- Alarms ------------------------------------------------------------------------

void VEClockMenuItem::startAlarm(const QString& soundName)
{
    // One alarm timer: a new alarm replaces one still sounding.
    if (QTimer* old = mAlarmTimer.data()) {
        old->stop();
        old->deleteLater();
    }
    const bool wasOn = mAlarmOn;
    mAlarmOn = true;
    if (!wasOn)
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, this);
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    timer->setProperty(kAlarmSoundProperty.toLatin1().constData(), soundName);
    connect(timer, &QTimer::timeout, this, [this, timer] { soundAlarm(timer); });
    mAlarmTimer = timer;
    timer->start();
    QWidget::update();
}

void VEClockMenuItem::soundAlarm(QTimer* timer)
{
    if (!timer)
        return;
    if (mAlarmOn) {
        VESound::playSoundNamed(timer->property(kAlarmSoundProperty.toLatin1().constData()).toString());
        QWidget::update();
        return;
    }
    timer->stop();
    timer->deleteLater();
    if (mAlarmTimer.data() == timer)
        mAlarmTimer.clear();
}

void VEClockMenuItem::stopAlarm()
{
    mAlarmOn = false;
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    QWidget::update();
}

// ---- Click -------------------------------------------------------------------------

void VEClockMenuItem::mouseDown(QMouseEvent* event)
{
    if (mAlarmOn) {
        // The click only stops the alarm; its timer ends at its next firing.
        stopAlarm();
        return;
    }
    QPointer<VEClockMenuItem> self(this);
    VEMenuItem::mouseDown(event);
    if (!self)
        return;
    if (isCalendarWindowVisible())
        hideCalendarWindow();
    else
        showCalendarWindow();
}

// ---- Calendar window ------------------------------------------------------------------

bool VEClockMenuItem::isCalendarWindowVisible() const
{
    return mCalendarWindow && mCalendarWindow->isVisible();
}

QMenu* VEClockMenuItem::_calendarMonthMenu()
{
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    auto* menu = new QMenu;
    for (const char* month : kMonths) {
        QAction* item = menu->addAction(QString::fromLatin1(month));
        item->setShortcut(QKeySequence());
        connect(item, &QAction::triggered, this, [this, item] { changeCalendarDate(item); });
    }
    return menu;
}

void VEClockMenuItem::createCalendarWindow()
{
    if (mCalendarWindow)
        return;
    // It can become the key window: the year box takes typing.
    VECustomWindow* window = VEPopUpWindow::create(VESize{kCalendarWidth, kCalendarHeight}, QStringLiteral("Calendar"));
    auto* content = new QWidget;
    content->resize(static_cast<int>(kCalendarWidth), static_cast<int>(kCalendarHeight));
    window->setContentView(content);
    content->resize(static_cast<int>(kCalendarWidth), static_cast<int>(kCalendarHeight));

    auto* calendar = new Calendar(content);
    VEViewFrame::setFrame(calendar, VERect(0, 0, kCalendarWidth, kCalendarHeight));

    auto* popUp = new VEPopUpButton(content);
    popUp->setPopUpMenu(_calendarMonthMenu());
    popUp->setFont(systemFontOfSize(11));
    // A small flat button: the longest month name fits into its 60 points.
    popUp->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: center; padding: 0px; border: 1px solid #9aa3ae; border-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e7ec); color: black; }"
        "QPushButton:pressed { background: #cfd6df; }"));
    VEViewFrame::setFrame(popUp, VERect(6, 113, 60, 22));
    connect(popUp, &VEPopUpButton::willPopUp, this, [this] { calenderMonthPopUpWillOpen(); });

    auto* years = new QComboBox(content);
    years->setEditable(true);
    years->setInsertPolicy(QComboBox::NoInsert);
    years->setFont(systemFontOfSize(11));
    years->setAttribute(Qt::WA_MacShowFocusRect, false);
    for (int year = kFirstListedYear; year <= kLastListedYear; ++year)
        years->addItem(QString::number(year));
    VEViewFrame::setFrame(years, VERect(70, 113, 54, 22));
    connect(years->lineEdit(), &QLineEdit::editingFinished, this, [this, years] { changeCalendarDate(years); });
    connect(years, &QComboBox::activated, this, [this, years](int) { changeCalendarDate(years); });

    mCalendarWindow = window;
    mCalendarView = calendar;
    mCalendarMonthPopUp = popUp;
    mCalendarYearComboBox = years;
}

QWidget* VEClockMenuItem::stripWindow() const
{
    return window();
}

void VEClockMenuItem::showCalendarWindow()
{
    const VEPoint anchor = VEPopUpWindow::anchorOfItem(this);
    const VERect stripFrame = VECustomWindow::frameOfWindow(stripWindow());
    std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(stripFrame);
    if (!screen)
        screen = VEScreenAdditions::screenForPoint(anchor);

    createCalendarWindow();
    if (!mCalendarWindow)
        return;
    mCalendarView->setDate(VECalendarDate::calendarDate());
    mCalendarMonthPopUp->selectItemAtIndex(mCalendarView->month() - 1);
    const QString year = QString::number(mCalendarView->year());
    const int listed = mCalendarYearComboBox->findText(year);
    if (listed >= 0)
        mCalendarYearComboBox->setCurrentIndex(listed);
    mCalendarYearComboBox->setEditText(year);

    const VESize size{kCalendarWidth, kCalendarHeight};
    float x = anchor.x - 4;
    float y = anchor.y - (size.height - 2);
    if (screen) {
        const VERect s = screen->frame;
        if (x + size.width > s.maxX())
            x = s.maxX() - size.width;
        if (y < s.minY())
            y = stripFrame.y() + 22;
    }
    mCalendarWindow->setFrameOrigin(VEPoint{x, y});

    mHilighted = true;
    repaint();
    QPointer<VEClockMenuItem> self(this);
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, this);
    if (!self || !mCalendarWindow)
        return;
    if (VEProcessService::isInstalled())
        VEWorkspace::sharedWorkspace().setCurrentApplicationFront();
    VEPopUpWindow::showAsKeyWindow(mCalendarWindow, mCalendarView);
}

void VEClockMenuItem::hideCalendarWindow()
{
    if (mCalendarHiding)
        return;
    const bool visible = isCalendarWindowVisible();
    if (visible)
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    mHilighted = false;
    QWidget::update();
    // Only a window on screen fades out: a hidden one has nothing to fade, and
    // the notifications that close the calendar come often.
    if (!visible || !mCalendarWindow)
        return;
    QPointer<VEClockMenuItem> self(this);
    mCalendarHiding = true;
    VEPopUpWindow::fadeOutAndHide(mCalendarWindow);
    if (self)
        mCalendarHiding = false;
}

void VEClockMenuItem::changeCalendarDate(QObject* sender)
{
    if (!mCalendarView)
        return;
    if (sender && sender == mCalendarYearComboBox.data()) {
        QComboBox* box = mCalendarYearComboBox.data();
        const int year = clampInt(intValue(box->currentText()), kLowestYear, kHighestYear);
        const QString text = QString::number(year);
        const int listed = box->findText(text);
        if (listed >= 0) {
            box->setCurrentIndex(listed);
            box->view()->scrollTo(box->model()->index(listed, 0), QAbstractItemView::PositionAtTop);
        }
        box->setEditText(text);
        mCalendarView->setYear(year);
        return;
    }
    if (!mCalendarMonthPopUp)
        return;
    if (auto* item = qobject_cast<QAction*>(sender))
        mCalendarMonthPopUp->selectItem(item);
    mCalendarView->setMonth(mCalendarMonthPopUp->indexOfSelectedItem() + 1);
}

void VEClockMenuItem::calenderMonthPopUpWillOpen()
{
    mCalendarMenuIsVisible = true;
}

void VEClockMenuItem::setMouseDownCallback()
{
    if (mMouseDownEventHandler)
        return;
    VEMenuEvents::installMenuOpeningHandler(this, [](QObject* installer, QMenu*) { clockMouseDownCallback(installer); });
    mMouseDownEventHandler = true;
}

void VEClockMenuItem::clockMouseDownCallback(QObject* installer)
{
    auto* item = qobject_cast<VEClockMenuItem*>(installer);
    if (!item)
        return;
    if (item->mCalendarMenuIsVisible) {
        item->mCalendarMenuIsVisible = false;
        return;
    }
    item->hideCalendarWindow();
}

// ---- Preferences hooks ------------------------------------------------------------------

QString VEClockMenuItem::preferencesName()
{
    return QStringLiteral("Clock");
}

QPixmap VEClockMenuItem::preferencesIcon()
{
    return VEBundle::imageNamed(QStringLiteral("Clock"));
}
