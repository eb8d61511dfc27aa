#pragma once

#include "strip/VECustomWindow.h"
#include "strip/VEMenuItem.h"

#include <QCheckBox>
#include <QPointer>
#include <QSlider>
#include <QString>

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
// "audio-volume-change" sound once. Main thread only.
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

    // The strip icon's name for a mute state and a volume scalar.
    static QString imageNameForVolume(float volume, bool muted);

    // ---- State (read by tests) ----
    QString imageName() const { return mImageName; }
    VECustomWindow* volumeWindow() const { return mVolumeWindow.data(); }
    QWidget* volumeView() const { return mVolumeView.data(); }
    QSlider* volumeSlider() const { return mVolumeSlider.data(); }
    QCheckBox* muteCheckBox() const { return mMuteCheckBox.data(); }
    bool isVolumeWindowVisible() const;
    // The slider's value as a volume scalar, and back.
    float sliderValue() const;
    void setSliderValue(float volume);

    static constexpr float kWindowWidth = 120;
    static constexpr float kWindowHeight = 190;
    static constexpr float kSliderMinimum = 0.01f;
    // The slider works in steps of a thousandth.
    static constexpr int kSliderSteps = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setImageNamed(const QString& name);

    QPointer<VECustomWindow> mVolumeWindow;
    QPointer<QWidget> mVolumeView;
    QPointer<QCheckBox> mMuteCheckBox;
    QPointer<QSlider> mVolumeSlider;
    bool mMouseDownEventHandler = false;
    bool mHiding = false;
    QString mImageName;
};
