#pragma once

#include "strip/VECustomWindow.h"
#include "strip/VEMenuItem.h"

#include "platform/VEAudioService.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <vector>

// The sound output in the strip: one of four speaker icons ("SoundMute",
// "SoundLo", "SoundMid", "SoundHi") by the default output device's mute state
// and volume. A click opens a small window hanging below the item with a
// volume slider and a mute check box that act on the device at once; a second
// click closes it, and so do a collapsing strip, a drag of the drag bar, another
// application coming to the front and any menu of the program opening.
//
// The device is reached through VEAudioService; the item follows its change
// reports (syncToSoundSettings). Without a device the item shows the muted icon
// and the controls are disabled. Releasing the slider plays the desktop's
// "audio-volume-change" sound once. A volume boosted above full shows as full
// and is kept until the user moves the slider below it.
//
// Beyond the click: the mouse wheel over the item changes the volume in steps
// of 5 %, a middle click toggles mute, and the tooltip names the volume in
// percent and the output. With more than one output the window lists them
// (choosing one makes it the default, and the playing streams follow); when a
// sound mixer or the desktop's sound settings are installed, a button opens
// them. Main thread only.
class VEVolumeMenuItem : public VEMenuItem {
    Q_OBJECT
public:
    // initWithDictionary: a stored title or image is dropped.
    explicit VEVolumeMenuItem(const VEPlistDictionary* dictionary);
    ~VEVolumeMenuItem() override;

    // Enters "VEVolumeMenuItem" into VEMenuItemRegistry.
    static void registerClass();
    QString className() const override;

    void mouseDown(QMouseEvent* event) override;
    QString preferencesName() override;
    // Read as a slider from 0 to 100 (the volume in percent), "Muted" when muted.
    QAccessible::Role accessibleItemRole() const override { return QAccessible::Slider; }
    QString accessibleItemValue() const override;
    std::optional<AccessibleNumber> accessibleItemNumber() const override;

    void showVolumeWindow();
    void hideVolumeWindow();
    // The pop-up went off the screen: closed by the item or by itself (Escape,
    // a click outside it).
    void volumeWindowDidHide();
    void createVolumeWindow();
    // The action of the slider and of the check box.
    void changeVolume(QObject* sender);
    // Reads volume and mute, updates the controls and the strip icon.
    void syncToSoundSettings();

    // The device's volume scalar: the largest of its left and right channels,
    // and of its master channel when the right one cannot be read; 0 without a
    // device.
    float volume() const;
    void setVolume(float volume);
    bool isMuted() const;
    void muteVolume(bool mute);
    // Installs the menu-opening handler once.
    void setMouseDownCallback();
    // One step of the mouse wheel per count (negative: down): 5 % each, never
    // above full by the wheel, never below silence.
    void changeVolumeBySteps(int steps);
    void toggleMute();
    // Makes the output the default one.
    void chooseOutput(uint32_t device);
    // Opens the sound settings (soundSettingsPath); false when none is installed.
    bool openSoundSettings();
    // The desktop entry of the desktop's own sound settings or of a mixer,
    // the first installed in the applications folders; empty when none is.
    static QString soundSettingsPath();

    // The strip icon's name for a mute state and a volume scalar.
    static QString imageNameForVolume(float volume, bool muted);

    // ---- State (read by tests) ----
    QString imageName() const { return mImageName; }
    VECustomWindow* volumeWindow() const { return mVolumeWindow.data(); }
    QWidget* volumeView() const { return mVolumeView.data(); }
    QSlider* volumeSlider() const { return mVolumeSlider.data(); }
    QCheckBox* muteCheckBox() const { return mMuteCheckBox.data(); }
    bool isVolumeWindowVisible() const;
    // The output rows of the window (none with a single output), and the
    // button that opens the sound settings (none when there are none).
    std::vector<QRadioButton*> outputButtons() const;
    QPushButton* soundSettingsButton() const { return mSettingsButton.data(); }
    // The text of the item's tooltip.
    QString toolTipText() const;
    // The slider's value as a volume scalar, and back.
    float sliderValue() const;
    void setSliderValue(float volume);

    static constexpr float kWindowWidth = 120;
    static constexpr float kWindowHeight = 190;
    static constexpr float kSliderMinimum = 0.01f;
    // The slider works in steps of a thousandth.
    static constexpr int kSliderSteps = 1000;
    static constexpr float kWheelStep = 0.05f;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void setImageNamed(const QString& name);
    // The window's size for the rows it shows, and its frame hanging from the item.
    VESize _volumeWindowSize() const;
    VERect _volumeWindowFrame(VESize size) const;
    // Lays the window's controls out for the outputs and the settings button,
    // and resizes it when it is shown.
    void _layoutVolumeWindow();
    void _syncOutputs(const std::vector<VEAudioService::Output>& outputs, std::optional<uint32_t> current);

    QPointer<VECustomWindow> mVolumeWindow;
    QPointer<QWidget> mVolumeView;
    QPointer<QCheckBox> mMuteCheckBox;
    QPointer<QSlider> mVolumeSlider;
    bool mMouseDownEventHandler = false;
    QPointer<QPushButton> mSettingsButton;
    std::vector<QPointer<QRadioButton>> mOutputButtons;
    std::vector<VEAudioService::Output> mOutputs;
    QString mSettingsPath;
    bool mHiding = false;
    int mWheelRemainder = 0;
    QString mImageName;
};
