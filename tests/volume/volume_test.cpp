#include "volume/VEVolumeMenuItem.h"

#include "platform/fake/VEFakeAudio.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeSoundPlayer.h"
#include "services/VEBundle.h"
#include "services/VENotificationCenter.h"
#include "strip/VEMenuItemRegistry.h"
#include "strip/VEStripNotifications.h"
#include "platform/fake/VEFakeProcesses.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VETrackingRecorder.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A stand-in for the strip's window holding one volume item.
struct StripHost {
    explicit StripHost(const VERect& frame, float itemX = 0) : window(frame), item(nullptr)
    {
        item.setParent(&window);
        item.setFrameOrigin(VEPoint{itemX, 0});
        window.show();
    }
    void click()
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        item.mouseDown(&event);
    }
    VECustomWindow window;
    VEVolumeMenuItem item;
};

class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio = installFakePlatform().audio;
        // No sound settings or mixer but the ones a test installs.
        home.setVariable("XDG_DATA_DIRS", QFile::encodeName(home.path() + QStringLiteral("/system")));
        home.setVariable("XDG_CURRENT_DESKTOP", QByteArray());
    }

    // Sets every channel of the fake device to one level.
    void setLevel(float level, bool muted = false)
    {
        for (auto& [channel, value] : audio->mChannels)
            value = level;
        audio->mMuted = muted;
        audio->settingsChanged();
    }

    VEPrivateHome home;
    VEFakeAudio* audio = nullptr;
};

// Turns the wheel over the item by the given angle (120 a notch, up positive).
void turnWheel(QWidget* item, int angle)
{
    QWheelEvent event(QPointF(3, 3), item->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(item, &event);
}

void pressButton(QWidget* item, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), item->mapToGlobal(QPointF(3, 3)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(item, &event);
}

} // namespace

TEST_F(VolumeTest, IconByMuteStateAndVolume)
{
    struct Case {
        float volume;
        bool muted;
        const char* image;
    };
    const Case cases[] = {
        {0.2f, false, "SoundLo"},  {0.5f, false, "SoundMid"}, {0.8f, false, "SoundHi"}, {0.8f, true, "SoundMute"},
        {0.0f, true, "SoundMute"}, {0.0f, false, "SoundLo"},  {1.0f, false, "SoundHi"},
        // The thresholds are doubles, the volume a float: 0.65f lies just below
        // 0.65, 0.33f just above 0.33.
        {0.65f, false, "SoundMid"}, {0.33f, false, "SoundMid"}, {0.32f, false, "SoundLo"}, {0.66f, false, "SoundHi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VEVolumeMenuItem::imageNameForVolume(c.volume, c.muted), QString::fromLatin1(c.image))
            << c.volume << " muted " << c.muted;

    // The strip shows it from creation on, and follows the device's reports.
    setLevel(0.8f);
    VEVolumeMenuItem item(nullptr);
    EXPECT_EQ(item.imageName(), QStringLiteral("SoundHi"));
    EXPECT_FALSE(item.image().isNull());
    setLevel(0.2f);
    EXPECT_EQ(item.imageName(), QStringLiteral("SoundLo"));
    setLevel(0.5f, true);
    EXPECT_EQ(item.imageName(), QStringLiteral("SoundMute"));
    setLevel(0.5f, false);
    EXPECT_EQ(item.imageName(), QStringLiteral("SoundMid"));
    for (const char* name : {"SoundIcon", "SoundMute", "SoundLo", "SoundMid", "SoundHi"})
        EXPECT_FALSE(VEBundle::imageNamed(QString::fromLatin1(name)).isNull()) << name;
}

TEST_F(VolumeTest, ReadingTakesTheLoudestChannelAndTheMasterOnlyWithoutARightChannel)
{
    VEVolumeMenuItem item(nullptr);
    struct Case {
        const char* what;
        std::optional<std::pair<uint32_t, uint32_t>> stereo;
        std::map<uint32_t, float> channels;
        float expected;
    };
    const Case cases[] = {
        {"left 0.2, right 0.5", std::pair<uint32_t, uint32_t>{1, 2}, {{0, 0.1f}, {1, 0.2f}, {2, 0.5f}}, 0.5f},
        {"right quieter", std::pair<uint32_t, uint32_t>{1, 2}, {{0, 0.1f}, {1, 0.7f}, {2, 0.3f}}, 0.7f},
        {"a louder master is not read while the right channel reads",
         std::pair<uint32_t, uint32_t>{1, 2}, {{0, 0.9f}, {1, 0.2f}, {2, 0.3f}}, 0.3f},
        {"no right channel: the master", std::pair<uint32_t, uint32_t>{1, 2}, {{0, 0.6f}, {1, 0.2f}}, 0.6f},
        {"pair in another order", std::pair<uint32_t, uint32_t>{3, 2}, {{2, 0.4f}, {3, 0.45f}}, 0.45f},
        {"mono device: the master", std::nullopt, {{0, 0.4f}, {1, 0.4f}}, 0.4f},
        {"nothing reads", std::pair<uint32_t, uint32_t>{1, 2}, {}, 0.0f},
    };
    for (const Case& c : cases) {
        audio->mStereo = c.stereo;
        audio->mChannels = c.channels;
        EXPECT_FLOAT_EQ(item.volume(), c.expected) << c.what;
    }
    audio->mDevice.reset();
    EXPECT_FLOAT_EQ(item.volume(), 0.0f);
    EXPECT_FALSE(item.isMuted());
}

TEST_F(VolumeTest, WritingGoesToLeftAndRightOrElseTheMaster)
{
    VEVolumeMenuItem item(nullptr);
    item.setVolume(0.3f);
    ASSERT_EQ(audio->mWrites.size(), 2u);
    EXPECT_EQ(audio->mWrites[0].channel, 1u);
    EXPECT_EQ(audio->mWrites[1].channel, 2u);
    EXPECT_FLOAT_EQ(audio->mWrites[1].value, 0.3f);

    // The right channel cannot be written: the master takes it.
    audio->mWrites.clear();
    audio->mChannels = {{0, 0.5f}, {1, 0.5f}};
    item.setVolume(0.7f);
    ASSERT_EQ(audio->mWrites.size(), 2u);
    EXPECT_EQ(audio->mWrites[0].channel, 1u);
    EXPECT_EQ(audio->mWrites[1].channel, 0u);

    // A mono device is written through its master channel only.
    audio->mWrites.clear();
    audio->mStereo.reset();
    item.setVolume(0.4f);
    ASSERT_EQ(audio->mWrites.size(), 1u);
    EXPECT_EQ(audio->mWrites[0].channel, 0u);

    item.muteVolume(true);
    EXPECT_EQ(audio->mMuted, true);
    EXPECT_TRUE(item.isMuted());

    // Without a device nothing is written.
    audio->mWrites.clear();
    audio->mDevice.reset();
    item.setVolume(0.9f);
    item.muteVolume(false);
    EXPECT_TRUE(audio->mWrites.empty());
    EXPECT_EQ(audio->mMuteWrites, std::vector<bool>{true});
}

TEST_F(VolumeTest, WithoutADeviceTheItemShowsMutedAndTheControlsAreDisabled)
{
    audio->mDevice.reset();
    StripHost host(VERect(300, 878, 200, 22), 20);
    EXPECT_EQ(host.item.imageName(), QStringLiteral("SoundMute"));
    host.item.showVolumeWindow();
    ASSERT_NE(host.item.volumeSlider(), nullptr);
    EXPECT_FALSE(host.item.volumeSlider()->isEnabled());
    EXPECT_FALSE(host.item.muteCheckBox()->isEnabled());

    // A server appears: the item follows at once.
    audio->mDevice = 1;
    setLevel(0.8f);
    EXPECT_EQ(host.item.imageName(), QStringLiteral("SoundHi"));
    EXPECT_TRUE(host.item.volumeSlider()->isEnabled());
    EXPECT_TRUE(host.item.muteCheckBox()->isEnabled());
    EXPECT_FLOAT_EQ(host.item.sliderValue(), 0.8f);

    // And it goes again.
    audio->mDevice.reset();
    audio->settingsChanged();
    EXPECT_EQ(host.item.imageName(), QStringLiteral("SoundMute"));
    EXPECT_FALSE(host.item.volumeSlider()->isEnabled());
}

TEST_F(VolumeTest, WindowPlacement)
{
    {
        // Hanging below the item: its top left corner at the item's bottom left.
        StripHost host(VERect(300, 878, 200, 22), 20);
        VETrackingRecorder tracking(&host.item);
        host.item.showVolumeWindow();
        ASSERT_TRUE(host.item.isVolumeWindowVisible());
        EXPECT_EQ(host.item.volumeWindow()->frame(), VERect(300 + 20 - 1 + 1, 878 + 1 - 191, 120, 190));
        EXPECT_EQ(host.item.volumeView()->size(), QSize(120, 190));
        EXPECT_TRUE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, QStringList{QStringLiteral("begin")});
        host.item.hideVolumeWindow();
        EXPECT_FALSE(host.item.isVolumeWindowVisible());
        EXPECT_FALSE(host.item.isHilighted());
        EXPECT_EQ(tracking.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
        EXPECT_DOUBLE_EQ(host.item.volumeWindow()->windowOpacity(), 1.0);
    }
    {
        // At the right screen edge: moved left so that 5 points remain.
        StripHost host(VERect(1380, 878, 60, 22), 30);
        host.item.showVolumeWindow();
        const VERect frame = host.item.volumeWindow()->frame();
        EXPECT_EQ(frame.maxX(), 1440 - 5);
        EXPECT_EQ(frame.y(), 878 + 1 - 191);
    }
    {
        // A strip at the bottom of the screen: the window opens above it.
        StripHost host(VERect(500, 0, 200, 22), 10);
        host.item.showVolumeWindow();
        EXPECT_EQ(host.item.volumeWindow()->frame(), VERect(500 + 10, 29, 120, 190));
    }
    {
        // On a second screen, that screen's right edge counts.
        fakePlatform().screens->setFrames({VERect(0, 0, 1440, 900), VERect(1440, 0, 1024, 768)});
        StripHost host(VERect(2400, 746, 64, 22), 0);
        host.item.showVolumeWindow();
        EXPECT_EQ(host.item.volumeWindow()->frame().maxX(), 1440 + 1024 - 5);
    }
}

TEST_F(VolumeTest, ClicksNotificationsAndMenusOpenAndCloseTheWindow)
{
    StripHost host(VERect(100, 878, 200, 22));
    VEVolumeMenuItem& item = host.item;
    VETrackingRecorder tracking(&item);
    host.click();
    EXPECT_TRUE(item.isVolumeWindowVisible());
    host.click();
    EXPECT_FALSE(item.isVolumeWindowVisible());
    EXPECT_EQ(tracking.events, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));

    QObject poster;
    for (const QString& name : {kVEMenuViewWillCollapseNotification, kVEDragBarDidBeginDragNotification}) {
        item.showVolumeWindow();
        ASSERT_TRUE(item.isVolumeWindowVisible());
        VETrackingRecorder closing(&item);
        VENotificationCenter::defaultCenter().postNotificationName(name, &poster);
        EXPECT_FALSE(item.isVolumeWindowVisible()) << name.toStdString();
        EXPECT_EQ(closing.events, QStringList{QStringLiteral("end")});
    }
    // A front-application change reported while it is shown leaves it open
    // (a press outside closes it first, so the change was made before it
    // opened); while it is closed the change changes nothing either.
    item.showVolumeWindow();
    VENotificationCenter::defaultCenter().postNotificationName(QStringLiteral("VelmoraFrontApplicationDidChange"), &poster);
    EXPECT_TRUE(item.isVolumeWindowVisible());
    item.hideVolumeWindow();

    // Any menu of the program opening closes it.
    item.showVolumeWindow();
    QMenu other;
    other.addAction(QStringLiteral("Something"));
    other.popup(QPoint(10, 10));
    EXPECT_FALSE(item.isVolumeWindowVisible());
    other.hide();

    // Notifications while it is closed post nothing.
    VETrackingRecorder idle(&item);
    VENotificationCenter::defaultCenter().postNotificationName(kVEMenuViewWillCollapseNotification, &poster);
    EXPECT_TRUE(idle.events.isEmpty());

    // Destroying the item with its window open ends the tracking.
    auto open = std::make_unique<StripHost>(VERect(100, 878, 200, 22));
    open->item.showVolumeWindow();
    VETrackingRecorder ending(&open->item);
    open.reset();
    EXPECT_EQ(ending.events, QStringList{QStringLiteral("end")});
}

TEST_F(VolumeTest, SliderAndCheckBoxActOnTheDeviceAndOnlyTheReleaseSounds)
{
    setLevel(0.5f);
    StripHost host(VERect(100, 878, 200, 22));
    host.item.showVolumeWindow();
    QSlider* slider = host.item.volumeSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), 10);
    EXPECT_FLOAT_EQ(host.item.sliderValue(), 0.5f);
    VEFakeSoundPlayer* sounds = fakePlatform().sounds;

    // A drag: every step is applied, none sounds.
    fakePlatform().input->mButton = true;
    slider->setSliderDown(true);
    for (int value : {550, 600, 700})
        slider->setValue(value);
    EXPECT_FLOAT_EQ(audio->mChannels[1], 0.7f);
    EXPECT_FLOAT_EQ(audio->mChannels[2], 0.7f);
    EXPECT_TRUE(sounds->mEventSounds.isEmpty());
    EXPECT_EQ(sounds->mBeeps, 0);
    // A report of an earlier step does not pull the handle back meanwhile.
    setLevel(0.55f);
    EXPECT_EQ(slider->value(), 700);

    // The release: one sound.
    fakePlatform().input->mButton = false;
    slider->setSliderDown(false);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    EXPECT_EQ(sounds->mEventSounds, QStringList{QStringLiteral("audio-volume-change")});
    EXPECT_FLOAT_EQ(audio->mChannels[2], 0.7f);

    // Without a theme sound, the beep.
    sounds->mResult = false;
    QApplication::sendEvent(slider, &release);
    EXPECT_EQ(sounds->mBeeps, 1);

    // The strip icon waits for the device's report.
    EXPECT_EQ(host.item.imageName(), QStringLiteral("SoundMid"));
    audio->settingsChanged();
    EXPECT_EQ(host.item.imageName(), QStringLiteral("SoundHi"));

    // The check box mutes and unmutes.
    host.item.muteCheckBox()->click();
    EXPECT_EQ(audio->mMuted, true);
    host.item.muteCheckBox()->click();
    EXPECT_EQ(audio->mMuted, false);
    // A report puts the device's state into the check box.
    setLevel(0.7f, true);
    EXPECT_TRUE(host.item.muteCheckBox()->isChecked());
}

TEST_F(VolumeTest, DictionaryRegistrationAndPreferences)
{
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEVolumeMenuItem");
    d[QStringLiteral("Title")] = QStringLiteral("Loud");
    d[QStringLiteral("Enabled")] = false;
    VEVolumeMenuItem item(&d);
    EXPECT_FALSE(item.title().has_value());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.preferencesName(), QStringLiteral("Sound Volume"));
    EXPECT_EQ(item.preferencesView(), nullptr);
    EXPECT_EQ(item.preferencesIcon().cacheKey(), item.image().cacheKey());
    const VEPlistDictionary saved = item.saveDictionary();
    EXPECT_EQ(saved.at(QStringLiteral("ClassName")).toString(), QStringLiteral("VEVolumeMenuItem"));
    EXPECT_EQ(saved.count(QStringLiteral("Title")), 0u);

    VEVolumeMenuItem::registerClass();
    std::unique_ptr<VEMenuItem> made = VEMenuItemRegistry::shared().createItem(QStringLiteral("VEVolumeMenuItem"), &d);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->className(), QStringLiteral("VEVolumeMenuItem"));
}

TEST_F(VolumeTest, TheWheelStepsByFivePercentAndAMiddleClickTogglesMute)
{
    struct Case {
        const char* what;
        float level;
        std::vector<int> angles;
        std::optional<float> written; // none: nothing is written
    };
    const Case cases[] = {
        {"one notch up", 0.5f, {120}, 0.55f},
        {"two notches down", 0.5f, {-240}, 0.4f},
        {"two half notches make one", 0.5f, {60, 60}, 0.55f},
        {"half a notch does nothing yet", 0.5f, {60}, std::nullopt},
        {"up stops at full", 0.98f, {120}, 1.0f},
        {"full stays full", 1.0f, {120}, std::nullopt},
        {"a boosted volume is not lowered by going up", 1.3f, {120}, std::nullopt},
        {"down from a boosted volume", 1.3f, {-120}, 1.25f},
        {"down stops at silence", 0.02f, {-120}, 0.0f},
        {"half a notch up is forgotten when the wheel turns down", 0.5f, {60, -60, -60}, 0.45f},
    };
    for (const Case& c : cases) {
        setLevel(c.level);
        VEVolumeMenuItem item(nullptr);
        audio->mWrites.clear();
        for (int angle : c.angles)
            turnWheel(&item, angle);
        if (!c.written) {
            EXPECT_TRUE(audio->mWrites.empty()) << c.what;
            continue;
        }
        // Both channels of the stereo pair, to the same value.
        ASSERT_EQ(audio->mWrites.size(), 2u) << c.what;
        EXPECT_NEAR(audio->mWrites[0].value, *c.written, 1e-5) << c.what;
        EXPECT_NEAR(audio->mWrites[1].value, *c.written, 1e-5) << c.what;
    }

    // The middle button mutes and unmutes without opening the window.
    setLevel(0.5f);
    StripHost host(VERect(100, 878, 200, 22));
    VEVolumeMenuItem& item = host.item;
    pressButton(&item, Qt::MiddleButton);
    EXPECT_EQ(audio->mMuted, true);
    pressButton(&item, Qt::MiddleButton);
    EXPECT_EQ(audio->mMuted, false);
    EXPECT_EQ(audio->mMuteWrites, (std::vector<bool>{true, false}));
    EXPECT_FALSE(item.isVolumeWindowVisible());
    pressButton(&item, Qt::LeftButton);
    EXPECT_TRUE(item.isVolumeWindowVisible());
    item.hideVolumeWindow();

    // Without a device neither does anything.
    audio->mDevice.reset();
    audio->mWrites.clear();
    turnWheel(&item, 120);
    pressButton(&item, Qt::MiddleButton);
    EXPECT_TRUE(audio->mWrites.empty());
    EXPECT_EQ(audio->mMuteWrites.size(), 2u);
}

TEST_F(VolumeTest, TheTooltipSaysTheVolumeInPercentAndTheOutput)
{
    audio->mOutputs = {{1, QStringLiteral("Speakers")}, {2, QStringLiteral("Headset")}};
    VEVolumeMenuItem item(nullptr);
    struct Case {
        std::optional<uint32_t> device;
        float level;
        bool muted;
        const char* tip;
    };
    const Case cases[] = {
        {1, 0.4f, false, "Volume: 40%\nSpeakers"},
        {2, 1.3f, false, "Volume: 130%\nHeadset"},
        {1, 0.75f, true, "Volume: 75% (muted)\nSpeakers"},
        {std::nullopt, 0.5f, false, "No sound output"},
    };
    for (const Case& c : cases) {
        audio->mDevice = c.device;
        setLevel(c.level, c.muted);
        EXPECT_EQ(item.toolTip(), QString::fromUtf8(c.tip));
    }
    // The strip's window shows it, though it is never the active window.
    StripHost host(VERect(100, 878, 200, 22));
    EXPECT_TRUE(host.window.testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(VolumeTest, ABoostedVolumeShowsAsFullAndIsKeptUntilTheSliderGoesBelowIt)
{
    setLevel(1.3f);
    StripHost host(VERect(100, 878, 200, 22));
    host.item.showVolumeWindow();
    QSlider* slider = host.item.volumeSlider();
    EXPECT_EQ(slider->value(), slider->maximum());
    EXPECT_EQ(host.item.imageName(), QStringLiteral("SoundHi"));
    // Pressed and let go where it is: nothing is written.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    EXPECT_TRUE(audio->mWrites.empty());
    EXPECT_FLOAT_EQ(host.item.volume(), 1.3f);
    // Moved below it, the slider rules, and back at the top it means full.
    slider->setValue(900);
    ASSERT_FALSE(audio->mWrites.empty());
    EXPECT_FLOAT_EQ(audio->mWrites.back().value, 0.9f);
    slider->setValue(slider->maximum());
    EXPECT_FLOAT_EQ(audio->mWrites.back().value, 1.0f);
}

TEST_F(VolumeTest, TheWindowListsTheOutputsAndAChoiceMakesTheDefault)
{
    audio->mOutputs = {{1, QStringLiteral("Speakers")}};
    StripHost host(VERect(300, 878, 200, 22), 20);
    VEVolumeMenuItem& item = host.item;
    item.showVolumeWindow();
    // One output: no list, the window as it always was.
    EXPECT_TRUE(item.outputButtons().empty());
    EXPECT_EQ(item.volumeWindow()->frame(), VERect(300 + 20, 878 + 1 - 191, 120, 190));

    // A headset plugged in shows at once, the window growing downwards.
    audio->mOutputs.push_back({2, QStringLiteral("USB Headset with a rather long name for its description")});
    audio->settingsChanged();
    std::vector<QRadioButton*> buttons = item.outputButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_EQ(buttons[1]->toolTip(), audio->mOutputs[1].name);
    const VERect grown = item.volumeWindow()->frame();
    EXPECT_EQ(grown.maxY(), 878 + 1 - 1);
    EXPECT_EQ(grown.height(), 190 + 2 * 20 + 8);
    EXPECT_GT(grown.width(), 120);
    EXPECT_LE(grown.width(), 260);
    EXPECT_EQ(item.volumeView()->size(), QSize(static_cast<int>(grown.width()), static_cast<int>(grown.height())));
    // Every control inside the window, none over another.
    std::vector<QWidget*> controls{item.volumeSlider(), item.muteCheckBox(), buttons[0], buttons[1]};
    for (size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(item.volumeView()->rect().contains(controls[i]->geometry())) << i;
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry())) << i << " " << j;
    }

    // Choosing one makes it the default; the report checks it.
    buttons[1]->click();
    EXPECT_EQ(audio->mDefaultWrites, std::vector<uint32_t>{2});
    audio->settingsChanged();
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_TRUE(item.isVolumeWindowVisible());
    // The chosen one again: nothing to do.
    buttons[1]->click();
    EXPECT_EQ(audio->mDefaultWrites.size(), 1u);
    EXPECT_TRUE(buttons[1]->isChecked());

    // Unplugged: back to one, and to the plain window.
    audio->mOutputs.pop_back();
    audio->mDevice = 1;
    audio->settingsChanged();
    EXPECT_TRUE(item.outputButtons().empty());
    EXPECT_EQ(item.volumeWindow()->frame(), VERect(300 + 20, 878 + 1 - 191, 120, 190));
}

TEST_F(VolumeTest, AButtonOpensTheSoundSettingsWhenSomeAreInstalled)
{
    StripHost host(VERect(300, 878, 200, 22), 20);
    VEVolumeMenuItem& item = host.item;
    EXPECT_TRUE(VEVolumeMenuItem::soundSettingsPath().isEmpty());
    item.showVolumeWindow();
    ASSERT_NE(item.soundSettingsButton(), nullptr);
    EXPECT_FALSE(item.soundSettingsButton()->isVisibleTo(item.volumeView()));
    EXPECT_FALSE(item.openSoundSettings());
    item.hideVolumeWindow();

    const QByteArray entry = "[Desktop Entry]\nType=Application\nName=Mixer\nExec=true\n";
    const QString mixer = home.writeApplicationEntry(QStringLiteral("pavucontrol.desktop"), entry);
    EXPECT_EQ(VEVolumeMenuItem::soundSettingsPath(), mixer);
    // The desktop's own settings come first on that desktop.
    const QString own = home.writeApplicationEntry(QStringLiteral("gnome-sound-panel.desktop"), entry);
    EXPECT_EQ(VEVolumeMenuItem::soundSettingsPath(), mixer);
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    EXPECT_EQ(VEVolumeMenuItem::soundSettingsPath(), own);
    qputenv("XDG_CURRENT_DESKTOP", "");

    // Found at the next opening; the button closes the window and launches it.
    item.showVolumeWindow();
    QPushButton* button = item.soundSettingsButton();
    EXPECT_TRUE(button->isVisibleTo(item.volumeView()));
    EXPECT_EQ(item.volumeWindow()->frame().maxY(), 878 + 1 - 1);
    EXPECT_TRUE(item.volumeView()->rect().contains(button->geometry()));
    EXPECT_FALSE(button->geometry().intersects(item.muteCheckBox()->geometry()));
    button->click();
    EXPECT_FALSE(item.isVolumeWindowVisible());
    EXPECT_EQ(fakePlatform().processes->mLaunched, QStringList{mixer});
}
