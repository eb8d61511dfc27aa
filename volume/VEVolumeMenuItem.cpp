#include "volume/VEVolumeMenuItem.h"

#include "platform/VEAudioService.h"
#include "platform/VEInputService.h"
#include "platform/VEMenuEvents.h"
#include "platform/VESoundPlayer.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEPopUpWindow.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEStripNotifications.h"
#include "strip/VEViewFrame.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The window's content ("VolumeSettings"): a light rounded panel under the
// slider and the check box.
class VEVolumeSettingsView final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(rect(), VEBundle::imageNamed(QStringLiteral("VolumeBackground")));
    }
};

std::optional<uint32_t> outputDevice()
{
    if (!VEAudioService::isInstalled())
        return std::nullopt;
    return VEAudioService::shared().defaultOutputDevice();
}

} // namespace

// ---- Creation ------------------------------------------------------------------

VEVolumeMenuItem::VEVolumeMenuItem(const VEPlistDictionary* dictionary) : VEMenuItem(dictionary)
{
    setImageNamed(QStringLiteral("SoundIcon"));
    setTitle(QString());
    setMouseDownCallback();
    syncToSoundSettings();
    VENotificationCenter& center = VENotificationCenter::defaultCenter();
    for (const QString& name : {kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification})
        center.addObserver(this, name, nullptr, [this](const VENotification&) { hideVolumeWindow(); });
    // A press anywhere outside the pop-up closes it, so the user reaches
    // another application only after it closed: a front-application change
    // reported while it is shown was made before it opened (a switch just
    // before the click on the item), and leaves it open.
    center.addObserver(this, kVelmoraFrontApplicationDidChangeNotification, nullptr, [this](const VENotification&) {
        if (!isVolumeWindowVisible())
            hideVolumeWindow();
    });
    if (VEAudioService::isInstalled())
        VEAudioService::shared().addObserver(this, [this] { syncToSoundSettings(); });
}

VEVolumeMenuItem::~VEVolumeMenuItem()
{
    // A strip told that tracking began must hear that it ended.
    if (isVolumeWindowVisible())
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    VENotificationCenter::defaultCenter().removeObserver(this);
    if (VEAudioService::isInstalled())
        VEAudioService::shared().removeObserver(this);
    VEMenuEvents::removeMenuOpeningHandler(this);
    if (mVolumeWindow)
        disconnect(mVolumeWindow.data(), nullptr, this, nullptr);
    delete mVolumeWindow.data();
}

void VEVolumeMenuItem::registerClass()
{
    VEMenuItemRegistry::shared().registerItemClass<VEVolumeMenuItem>(QStringLiteral("VEVolumeMenuItem"));
}

QString VEVolumeMenuItem::className() const
{
    return QStringLiteral("VEVolumeMenuItem");
}

QString VEVolumeMenuItem::accessibleItemValue() const
{
    if (isMuted())
        return tr("Muted");
    return tr("%1 %").arg(accessibleItemNumber()->value);
}

std::optional<VEMenuItem::AccessibleNumber> VEVolumeMenuItem::accessibleItemNumber() const
{
    const double percent = std::clamp(std::round(static_cast<double>(volume()) * 100), 0.0, 100.0);
    return AccessibleNumber{percent, 0, 100};
}

QString VEVolumeMenuItem::preferencesName()
{
    return tr("Sound Volume");
}

void VEVolumeMenuItem::setImageNamed(const QString& name)
{
    if (name == mImageName)
        return;
    mImageName = name;
    setImage(VEBundle::imageNamed(name));
    QWidget::update();
}

QString VEVolumeMenuItem::imageNameForVolume(float volume, bool muted)
{
    if (muted)
        return QStringLiteral("SoundMute");
    if (static_cast<double>(volume) > 0.65)
        return QStringLiteral("SoundHi");
    if (static_cast<double>(volume) > 0.33)
        return QStringLiteral("SoundMid");
    return QStringLiteral("SoundLo");
}

// ---- The device ------------------------------------------------------------------

float VEVolumeMenuItem::volume() const
{
    const std::optional<uint32_t> device = outputDevice();
    if (!device)
        return 0;
    VEAudioService& audio = VEAudioService::shared();
    const auto pair = audio.preferredStereoChannels(*device);
    const std::optional<float> left = pair ? audio.volumeScalar(*device, pair->first) : std::nullopt;
    const std::optional<float> right = pair ? audio.volumeScalar(*device, pair->second) : std::nullopt;
    // The master channel answers only for a device without a right channel.
    const std::optional<float> master = right ? std::nullopt : audio.volumeScalar(*device, 0);
    return std::max({left.value_or(0.0f), right.value_or(0.0f), master.value_or(0.0f)});
}

void VEVolumeMenuItem::setVolume(float volume)
{
    const std::optional<uint32_t> device = outputDevice();
    if (!device)
        return;
    VEAudioService& audio = VEAudioService::shared();
    const auto pair = audio.preferredStereoChannels(*device);
    if (pair)
        audio.setVolumeScalar(*device, pair->first, volume);
    if (!pair || !audio.setVolumeScalar(*device, pair->second, volume))
        audio.setVolumeScalar(*device, 0, volume);
}

bool VEVolumeMenuItem::isMuted() const
{
    const std::optional<uint32_t> device = outputDevice();
    return device && VEAudioService::shared().isMuted(*device).value_or(false);
}

void VEVolumeMenuItem::muteVolume(bool mute)
{
    if (const std::optional<uint32_t> device = outputDevice())
        VEAudioService::shared().setMuted(*device, mute);
}

void VEVolumeMenuItem::syncToSoundSettings()
{
    const bool hasDevice = outputDevice().has_value();
    const float level = volume();
    const bool muted = isMuted();
    if (mVolumeSlider) {
        mVolumeSlider->setEnabled(hasDevice);
        // The user's own drag is not pulled back by the reports of its steps.
        if (!mVolumeSlider->isSliderDown())
            setSliderValue(level);
    }
    if (mMuteCheckBox) {
        mMuteCheckBox->setEnabled(hasDevice);
        const QSignalBlocker blocker(mMuteCheckBox.data());
        mMuteCheckBox->setChecked(muted);
    }
    // Without a device there is no sound: the muted icon.
    setImageNamed(imageNameForVolume(level, muted || !hasDevice));
    _accessibleValueDidChange();
}

// ---- Controls ------------------------------------------------------------------

float VEVolumeMenuItem::sliderValue() const
{
    if (!mVolumeSlider)
        return 0;
    return static_cast<float>(mVolumeSlider->value()) / static_cast<float>(kSliderSteps);
}

void VEVolumeMenuItem::setSliderValue(float volume)
{
    if (!mVolumeSlider)
        return;
    const QSignalBlocker blocker(mVolumeSlider.data());
    mVolumeSlider->setValue(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * kSliderSteps)));
}

void VEVolumeMenuItem::changeVolume(QObject* sender)
{
    if (sender && sender == mVolumeSlider.data()) {
        setVolume(sliderValue());
        // While the button is held the user is still dragging: the sound comes
        // once, when the slider is let go.
        const bool buttonDown = VEInputService::isInstalled() && VEInputService::shared().button();
        if (!buttonDown && VESoundPlayer::isInstalled()) {
            VESoundPlayer& player = VESoundPlayer::shared();
            if (!player.playEventSound(QStringLiteral("audio-volume-change")))
                player.beep();
        }
    } else if (sender && sender == mMuteCheckBox.data()) {
        muteVolume(mMuteCheckBox->checkState() == Qt::Checked);
    }
}

bool VEVolumeMenuItem::eventFilter(QObject* watched, QEvent* event)
{
    // The end of a press on the slider (a drag, or a click on its track) is its
    // final action.
    // The event's type first: a slider being destroyed sends events too, and is
    // no slider any more then.
    if (event->type() == QEvent::MouseButtonRelease && watched == mVolumeSlider.data() && mVolumeSlider->isEnabled()) {
        QPointer<VEVolumeMenuItem> self(this);
        const bool handled = VEMenuItem::eventFilter(watched, event);
        if (self)
            changeVolume(mVolumeSlider.data());
        return handled;
    }
    return VEMenuItem::eventFilter(watched, event);
}

// ---- Window ------------------------------------------------------------------

void VEVolumeMenuItem::mouseDown(QMouseEvent* event)
{
    QPointer<VEVolumeMenuItem> self(this);
    VEMenuItem::mouseDown(event);
    if (!self)
        return;
    if (isVolumeWindowVisible())
        hideVolumeWindow();
    else
        showVolumeWindow();
}

bool VEVolumeMenuItem::isVolumeWindowVisible() const
{
    return mVolumeWindow && mVolumeWindow->isVisible();
}

void VEVolumeMenuItem::createVolumeWindow()
{
    if (mVolumeWindow)
        return;
    // A pop-up: the application in front keeps the focus, Escape closes it.
    VECustomWindow* window =
        VEPopUpWindow::create(VESize{kWindowWidth, kWindowHeight}, tr("Sound Volume"), this);
    connect(window, &VECustomWindow::didHide, this, [this] { volumeWindowDidHide(); });

    auto* view = new VEVolumeSettingsView;
    view->resize(static_cast<int>(kWindowWidth), static_cast<int>(kWindowHeight));
    window->setContentView(view);
    view->resize(static_cast<int>(kWindowWidth), static_cast<int>(kWindowHeight));

    auto* slider = new QSlider(Qt::Vertical, view);
    slider->setObjectName(QStringLiteral("VolumeSlider"));
    slider->setRange(static_cast<int>(std::lround(kSliderMinimum * kSliderSteps)), kSliderSteps);
    slider->setSingleStep(kSliderSteps / 50);
    slider->setPageStep(kSliderSteps / 10);
    slider->setTracking(true);
    slider->setFocusPolicy(Qt::StrongFocus);
    VEViewFrame::setFrame(slider, VERect(48, 44, 24, 136));
    connect(slider, &QSlider::valueChanged, this, [this, slider](int) { changeVolume(slider); });
    slider->installEventFilter(this);

    auto* mute = new QCheckBox(tr("Mute"), view);
    mute->setObjectName(QStringLiteral("MuteCheckBox"));
    mute->setFocusPolicy(Qt::NoFocus);
    QPalette palette = mute->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    mute->setPalette(palette);
    VEViewFrame::setFrame(mute, VERect(30, 10, 70, 22));
    connect(mute, &QCheckBox::clicked, this, [this, mute](bool) { changeVolume(mute); });

    mVolumeWindow = window;
    mVolumeView = view;
    mVolumeSlider = slider;
    mMuteCheckBox = mute;
    syncToSoundSettings();
}

void VEVolumeMenuItem::showVolumeWindow()
{
    const VEPoint anchor = VEPopUpWindow::anchorOfItem(this);
    const VERect stripFrame = VECustomWindow::frameOfWindow(window());
    std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(stripFrame);
    if (!screen)
        screen = VEScreenAdditions::screenForPoint(anchor);

    createVolumeWindow();
    if (!mVolumeWindow)
        return;
    // The top left corner meets the item's bottom left corner.
    float x = anchor.x + 1;
    float y = anchor.y - (kWindowHeight + 1);
    if (screen) {
        const VERect s = screen->frame;
        if (x + kWindowWidth > s.maxX())
            x = s.maxX() - kWindowWidth - 5;
        // A strip at the bottom of the screen: the window opens above it.
        if (y < s.minY())
            y = stripFrame.minY() + 29;
    }

    mHilighted = true;
    repaint();
    QPointer<VEVolumeMenuItem> self(this);
    mVolumeWindow->setFrameOrigin(VEPoint{x, y});
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemWillBeginTrackingNotification, this);
    if (!self || !mVolumeWindow)
        return;
    VEPopUpWindow::show(mVolumeWindow, mVolumeSlider);
}

void VEVolumeMenuItem::volumeWindowDidHide()
{
    // hideVolumeWindow has said it all; otherwise the pop-up closed itself
    // (Escape, a click outside it).
    if (mHiding)
        return;
    mHilighted = false;
    QWidget::update();
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
}

void VEVolumeMenuItem::hideVolumeWindow()
{
    if (mHiding)
        return;
    const bool visible = isVolumeWindowVisible();
    if (visible)
        VENotificationCenter::defaultCenter().postNotificationName(kVEMenuItemDidEndTrackingNotification, this);
    mHilighted = false;
    QWidget::update();
    if (!visible || !mVolumeWindow)
        return;
    QPointer<VEVolumeMenuItem> self(this);
    mHiding = true;
    VEPopUpWindow::fadeOutAndHide(mVolumeWindow);
    if (self)
        mHiding = false;
}

void VEVolumeMenuItem::setMouseDownCallback()
{
    if (mMouseDownEventHandler)
        return;
    VEMenuEvents::installMenuOpeningHandler(this, [](QObject* installer, QMenu*) {
        if (auto* item = qobject_cast<VEVolumeMenuItem*>(installer))
            item->hideVolumeWindow();
    });
    mMouseDownEventHandler = true;
}
