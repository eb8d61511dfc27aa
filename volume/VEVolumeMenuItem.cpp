#include "volume/VEVolumeMenuItem.h"

#include "platform/VEAudioService.h"
#include "platform/VEInputService.h"
#include "platform/VEMenuEvents.h"
#include "platform/VESoundPlayer.h"
#include "services/VEBundle.h"
#include "services/VEDesktop.h"
#include "services/VEFileManagerAdditions.h"
#include "services/VENotificationCenter.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEPopUpWindow.h"
#include "strip/VEScreenAdditions.h"
#include "strip/VEStripNotifications.h"
#include "strip/VEViewFrame.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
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

std::vector<VEAudioService::Output> outputDevices()
{
    if (!VEAudioService::isInstalled())
        return {};
    return VEAudioService::shared().outputDevices();
}

// The rows below the slider and the check box, in points.
constexpr float kOutputRowHeight = 20;
constexpr float kSettingsRowHeight = 26;
constexpr float kRowMargin = 8;
constexpr float kWidestWindow = 260;

// Text in the window is black on its light panel.
void useBlackText(QWidget* control)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    control->setPalette(palette);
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

QString VEVolumeMenuItem::toolTipText() const
{
    const std::optional<uint32_t> device = outputDevice();
    if (!device)
        return tr("No sound output");
    QString text = tr("Volume: %1%").arg(std::lround(volume() * 100.0f));
    if (isMuted())
        text = tr("Volume: %1% (muted)").arg(std::lround(volume() * 100.0f));
    for (const VEAudioService::Output& output : outputDevices())
        if (output.device == *device && !output.name.isEmpty())
            return text + QLatin1Char('\n') + output.name;
    return text;
}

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
    setToolTip(toolTipText());
    _accessibleValueDidChange();
    if (mVolumeWindow)
        _syncOutputs(outputDevices(), outputDevice());
}

void VEVolumeMenuItem::changeVolumeBySteps(int steps)
{
    if (steps == 0 || !outputDevice())
        return;
    const float current = volume();
    float wanted = current + static_cast<float>(steps) * kWheelStep;
    // Up goes no further than full, and leaves a boosted volume alone.
    if (steps > 0)
        wanted = std::min(wanted, std::max(1.0f, current));
    wanted = std::max(wanted, 0.0f);
    if (wanted != current)
        setVolume(wanted);
}

void VEVolumeMenuItem::toggleMute()
{
    if (outputDevice())
        muteVolume(!isMuted());
}

void VEVolumeMenuItem::chooseOutput(uint32_t device)
{
    if (VEAudioService::isInstalled() && outputDevice() != device)
        VEAudioService::shared().setDefaultOutputDevice(device);
}

QString VEVolumeMenuItem::soundSettingsPath()
{
    // The desktop's own settings first, then the mixers that serve any desktop.
    QStringList names;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        if (desktop == QLatin1String("gnome") || desktop == QLatin1String("unity") || desktop == QLatin1String("budgie"))
            names << QStringLiteral("gnome-sound-panel.desktop");
        else if (desktop == QLatin1String("kde"))
            names << QStringLiteral("kcm_pulseaudio.desktop");
        else if (desktop == QLatin1String("mate"))
            names << QStringLiteral("mate-volume-control.desktop");
        else if (desktop == QLatin1String("x-cinnamon") || desktop == QLatin1String("cinnamon"))
            names << QStringLiteral("cinnamon-settings-sound.desktop");
    }
    names << QStringLiteral("org.pulseaudio.pavucontrol.desktop") << QStringLiteral("pavucontrol.desktop")
          << QStringLiteral("pavucontrol-qt.desktop");
    const QStringList folders = VEFileManagerAdditions::applicationFolders();
    for (const QString& name : std::as_const(names))
        for (const QString& folder : folders) {
            const QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo(path).isFile())
                return path;
        }
    return QString();
}

bool VEVolumeMenuItem::openSoundSettings()
{
    const QString path = soundSettingsPath();
    if (path.isEmpty())
        return false;
    hideVolumeWindow();
    return VEDesktop::sharedDesktop().launchApplication(path);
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
        // The slider shows a boosted volume as full: left at the top, the
        // volume stays where it is.
        const float value = sliderValue();
        if (value < 1.0f || volume() <= 1.0f)
            setVolume(value);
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

bool VEVolumeMenuItem::event(QEvent* event)
{
    // The strip's windows are never active: their tooltips show all the same.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        if (QWidget* top = window(); top && top != this)
            top->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
    return VEMenuItem::event(event);
}

void VEVolumeMenuItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        toggleMute();
        return;
    }
    VEMenuItem::mousePressEvent(event);
}

void VEVolumeMenuItem::wheelEvent(QWheelEvent* event)
{
    // A notch is 120; finer wheels and touch pads add up to one, until the
    // wheel turns the other way.
    const QPoint delta = event->angleDelta();
    const int angle = delta.y() != 0 ? delta.y() : -delta.x();
    if ((angle > 0 && mWheelRemainder < 0) || (angle < 0 && mWheelRemainder > 0))
        mWheelRemainder = 0;
    mWheelRemainder += angle;
    const int steps = mWheelRemainder / 120;
    mWheelRemainder -= steps * 120;
    event->accept();
    changeVolumeBySteps(steps);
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
    useBlackText(mute);
    VEViewFrame::setFrame(mute, VERect(30, 10, 70, 22));
    connect(mute, &QCheckBox::clicked, this, [this, mute](bool) { changeVolume(mute); });

    auto* settings = new QPushButton(tr("Sound Settings..."), view);
    settings->setObjectName(QStringLiteral("SoundSettingsButton"));
    settings->setFocusPolicy(Qt::NoFocus);
    settings->hide();
    connect(settings, &QPushButton::clicked, this, [this] { openSoundSettings(); });

    mVolumeWindow = window;
    mVolumeView = view;
    mVolumeSlider = slider;
    mMuteCheckBox = mute;
    mSettingsButton = settings;
    mSettingsPath = soundSettingsPath();
    syncToSoundSettings();
    _layoutVolumeWindow();
}

std::vector<QRadioButton*> VEVolumeMenuItem::outputButtons() const
{
    std::vector<QRadioButton*> buttons;
    for (const QPointer<QRadioButton>& button : mOutputButtons)
        if (button)
            buttons.push_back(button.data());
    return buttons;
}

void VEVolumeMenuItem::_syncOutputs(const std::vector<VEAudioService::Output>& outputs, std::optional<uint32_t> current)
{
    // One output needs no choice.
    const std::vector<VEAudioService::Output> shown = outputs.size() > 1 ? outputs : std::vector<VEAudioService::Output>{};
    if (shown != mOutputs && mVolumeView) {
        for (const QPointer<QRadioButton>& button : mOutputButtons)
            delete button.data();
        mOutputButtons.clear();
        mOutputs = shown;
        for (const VEAudioService::Output& output : mOutputs) {
            auto* button = new QRadioButton(output.name, mVolumeView.data());
            button->setObjectName(QStringLiteral("OutputButton"));
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(output.name);
            // The group is the list itself: the server's default is the one checked.
            button->setAutoExclusive(false);
            useBlackText(button);
            const uint32_t device = output.device;
            connect(button, &QRadioButton::clicked, this, [this, button, device] {
                // The one clicked is the one checked, whatever the click did to it.
                for (const QPointer<QRadioButton>& other : mOutputButtons)
                    if (other)
                        other->setChecked(other.data() == button);
                chooseOutput(device);
            });
            button->show();
            mOutputButtons.push_back(button);
        }
        _layoutVolumeWindow();
    }
    for (size_t i = 0; i < mOutputButtons.size() && i < mOutputs.size(); ++i)
        if (QRadioButton* button = mOutputButtons[i].data())
            button->setChecked(current == mOutputs[i].device);
}

VESize VEVolumeMenuItem::_volumeWindowSize() const
{
    float width = kWindowWidth;
    float height = kWindowHeight;
    const QFontMetrics metrics(font());
    if (!mSettingsPath.isEmpty() && mSettingsButton) {
        height += kSettingsRowHeight;
        width = std::max(width, static_cast<float>(metrics.horizontalAdvance(mSettingsButton->text())) + 40);
    }
    if (!mOutputs.empty()) {
        height += static_cast<float>(mOutputs.size()) * kOutputRowHeight + kRowMargin;
        for (const VEAudioService::Output& output : mOutputs)
            width = std::max(width, static_cast<float>(metrics.horizontalAdvance(output.name)) + 2 * kRowMargin + 28);
    }
    return VESize{std::min(width, kWidestWindow), height};
}

void VEVolumeMenuItem::_layoutVolumeWindow()
{
    if (!mVolumeWindow || !mVolumeView)
        return;
    const VESize size = _volumeWindowSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (mVolumeWindow->isVisible())
        mVolumeWindow->setFrameDisplay(_volumeWindowFrame(size), true);
    else
        mVolumeWindow->resize(width, height);
    mVolumeView->resize(width, height);

    // From the bottom: the settings button, the outputs, then the slider and
    // the check box centred above them.
    float y = 0;
    const bool settings = !mSettingsPath.isEmpty();
    if (mSettingsButton) {
        mSettingsButton->setVisible(settings);
        if (settings) {
            VEViewFrame::setFrame(mSettingsButton, VERect(kRowMargin, 4, size.width - 2 * kRowMargin, 22));
            y += kSettingsRowHeight;
        }
    }
    if (!mOutputButtons.empty()) {
        y += kRowMargin / 2;
        for (auto it = mOutputButtons.rbegin(); it != mOutputButtons.rend(); ++it) {
            if (QRadioButton* button = it->data()) {
                VEViewFrame::setFrame(button, VERect(kRowMargin, y, size.width - 2 * kRowMargin, kOutputRowHeight));
                const QFontMetrics metrics(button->font());
                button->setText(metrics.elidedText(button->toolTip(), Qt::ElideRight,
                                                   static_cast<int>(size.width - 2 * kRowMargin - 28)));
            }
            y += kOutputRowHeight;
        }
        y += kRowMargin / 2;
    }
    const float x = (size.width - kWindowWidth) / 2;
    if (mVolumeSlider)
        VEViewFrame::setFrame(mVolumeSlider, VERect(x + 48, y + 44, 24, 136));
    if (mMuteCheckBox)
        VEViewFrame::setFrame(mMuteCheckBox, VERect(x + 30, y + 10, 70, 22));
}

VERect VEVolumeMenuItem::_volumeWindowFrame(VESize size) const
{
    const VEPoint anchor = VEPopUpWindow::anchorOfItem(this);
    const VERect stripFrame = VECustomWindow::frameOfWindow(window());
    std::optional<VEScreen> screen = VEScreenAdditions::screenForFrame(stripFrame);
    if (!screen)
        screen = VEScreenAdditions::screenForPoint(anchor);
    // The top left corner meets the item's bottom left corner.
    float x = anchor.x + 1;
    float y = anchor.y - (size.height + 1);
    if (screen) {
        const VERect s = screen->frame;
        if (x + size.width > s.maxX())
            x = s.maxX() - size.width - 5;
        // A strip at the bottom of the screen: the window opens above it.
        if (y < s.minY())
            y = stripFrame.minY() + 29;
    }
    return VERect(x, y, size.width, size.height);
}

void VEVolumeMenuItem::showVolumeWindow()
{
    createVolumeWindow();
    if (!mVolumeWindow)
        return;
    // A mixer installed or removed since the last time.
    const QString settingsPath = soundSettingsPath();
    if (settingsPath != mSettingsPath) {
        mSettingsPath = settingsPath;
        _layoutVolumeWindow();
    }

    mHilighted = true;
    repaint();
    QPointer<VEVolumeMenuItem> self(this);
    mVolumeWindow->setFrameDisplay(_volumeWindowFrame(_volumeWindowSize()), true);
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
