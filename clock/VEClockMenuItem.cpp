#include "clock/VEClockMenuItem.h"

#include "clock/VEClockPrefsPane.h"
#include "platform/VEMenuEvents.h"
#include "platform/VETimeSource.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "services/VERunLoop.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEPopUpWindow.h"
#include "strip/VEStripNotifications.h"

#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <cmath>

// ---- Creation ------------------------------------------------------------------

VEClockMenuItem::VEClockMenuItem(const VEPlistDictionary* dictionary)
    : VEMenuItem(dictionary), mSettings(VEClockSettings::fromDictionary(dictionary)), mAlarms(this), mCalendar(this)
{
    setMouseDownCallback();
    // The calendar closed itself (Escape, a click outside it).
    connect(&mCalendar, &VEClockCalendarMenu::windowDidClose, this, [this] {
        mHilighted = false;
        QWidget::update();
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    });
    VENotificationCenter& center = VENotificationCenter::defaultCenter();
    for (const QString& name : {kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification})
        center.addObserver(this, name, nullptr, [this](const VENotification&) { hideCalendarWindow(); });
    // A press anywhere outside the calendar closes it: a front-application
    // change reported while it is shown was made before it opened, and leaves
    // it open.
    center.addObserver(this, kVelmoraFrontApplicationDidChangeNotification, nullptr, [this](const VENotification&) {
        if (!isCalendarWindowVisible())
            hideCalendarWindow();
    });
    // A disabled clock makes no sound, not even now: it would chime and sound
    // alarms that no click on it can stop. It only knows its text. Enabling
    // starts the tick.
    if (mEnabled) {
        doClock();
        startClockTimer();
    } else {
        drawTime();
        setTitle(mFace.timeText().string);
    }
}

VEClockMenuItem::~VEClockMenuItem()
{
    // A strip told that tracking began must hear that it ended, or it would never
    // collapse again.
    if (mAlarms.isAlarmOn() || isCalendarWindowVisible())
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    VENotificationCenter::defaultCenter().removeObserver(this);
    VEMenuEvents::removeMenuOpeningHandler(this);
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

VEPlistDictionary VEClockMenuItem::saveDictionary() const
{
    VEPlistDictionary d = VEMenuItem::saveDictionary();
    mSettings.writeToDictionary(d);
    return d;
}

// ---- Settings ------------------------------------------------------------------

void VEClockMenuItem::setSettings(const VEClockSettings& settings)
{
    mSettings = settings;
    doClock();
    // Seconds or flashing separators shown now need the second tick.
    if (mEnabled)
        startClockTimer();
}

void VEClockMenuItem::setDayAndDateFormats(const QString& dayFormat, const QString& dateFormat)
{
    mSettings.dayFormat = dayFormat;
    mSettings.dateFormat = dateFormat;
    doClock();
}

void VEClockMenuItem::setAlarm(int index, const VEClockAlarm& alarm)
{
    mSettings.alarm(index) = alarm;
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
    return isVisible() && (mSettings.showSeconds || mSettings.flashSeparators);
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
    drawTime();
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
        if (mAlarms.isAlarmOn())
            mAlarms.stopAlarm();
        hideCalendarWindow();
    }
}

QDateTime VEClockMenuItem::currentTime()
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
    mAlarms.soundForTime(now, fromTimer, mSettings);
    mFace.setTime(now, mSettings);
    _setTitleIfChanged();
    // The full date in the user's locale, set again only when the day changes.
    if (now.date() != mToolTipDate) {
        mToolTipDate = now.date();
        setToolTip(QLocale().toString(mToolTipDate, QLocale::LongFormat));
    }
}

void VEClockMenuItem::_setTitleIfChanged()
{
    // The text changes once a minute (each second with seconds or flashing
    // separators): only then is the item measured and redrawn.
    if (mFace.isShown())
        return;
    setTitle(mFace.timeText().string);
}

void VEClockMenuItem::drawTime()
{
    mFace.setTime(currentTime(), mSettings);
}

void VEClockMenuItem::setTitle(const QString& title)
{
    (void)title;
    mFace.markShown();
    mAttributedTitle = VEAttributedString{mFace.timeText().string, mFace.textFont(), Qt::black};
    _updateLength();
    QWidget::update();
    _accessibleValueDidChange();
}

void VEClockMenuItem::_updateLength()
{
    const float length = mFace.timeText().string.isEmpty() ? 0 : std::ceil(mFace.textWidth()) + 11;
    _setLengthAndUpdate(length);
}

// ---- Drawing ---------------------------------------------------------------------

bool VEClockMenuItem::drawsHighlighted() const
{
    return mHilighted || (mAlarms.isAlarmOn() && currentTime().time().second() % 2 == 0);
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
    } else if (mSettings.useCustomColor && mSettings.customColor) {
        color = *mSettings.customColor;
    }
    if (mAttributedTitle)
        mAttributedTitle->color = color;
    const bool shadow = mDrawShadow;
    if (shadow)
        _showShadowHeightRadiusAzimuthKa(2, 2, 90, 0.6f);
    painter = currentPainter();
    if (painter)
        mFace.draw(*painter, static_cast<float>(height()), color);
    if (shadow)
        _hideShadow();
}

// ---- Click and calendar ------------------------------------------------------------

void VEClockMenuItem::mouseDown(QMouseEvent* event)
{
    if (mAlarms.isAlarmOn()) {
        // The click only stops the alarm; its timer ends at its next firing.
        mAlarms.stopAlarm();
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

void VEClockMenuItem::showCalendarWindow()
{
    mCalendar.setShowsWeekNumbers(mSettings.showWeekNumbers);
    if (!mCalendar.placeBelowItem(VEPopUpWindow::anchorOfItem(this), VECustomWindow::frameOfWindow(window())))
        return;
    mHilighted = true;
    repaint();
    QPointer<VEClockMenuItem> self(this);
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, this);
    if (!self || !mCalendar.calendarWindow())
        return;
    mCalendar.present();
}

void VEClockMenuItem::hideCalendarWindow()
{
    if (mCalendar.isHiding())
        return;
    const bool visible = isCalendarWindowVisible();
    if (visible)
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    mHilighted = false;
    QWidget::update();
    // Only a window on screen fades out: a hidden one has nothing to fade, and
    // the notifications that close the calendar come often.
    if (visible)
        mCalendar.fadeOut();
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
    if (item->mCalendar.takeMonthPopUpOpening())
        return;
    item->hideCalendarWindow();
}

// ---- Preferences hooks ------------------------------------------------------------------

QWidget* VEClockMenuItem::preferencesView()
{
    if (!mPrefsView)
        mPrefsView = new VEClockPrefsPane(this);
    mPrefsView->fillPreferencesView();
    return mPrefsView.data();
}

QString VEClockMenuItem::accessibleItemValue() const
{
    return mFace.timeText().string;
}

QString VEClockMenuItem::preferencesName()
{
    return tr("Clock");
}

QPixmap VEClockMenuItem::preferencesIcon()
{
    return VEBundle::imageNamed(QStringLiteral("Clock"));
}
