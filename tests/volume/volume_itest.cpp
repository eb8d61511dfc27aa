// The volume item against a real sound server: a private PulseAudio server with
// null sinks, driven by pactl, and the item's window under X moved with xdotool;
// its pop-up beside other applications the user switches between.
#include "volume/VEVolumeMenuItem.h"

#include "platform/VEFrontProcessService.h"
#include "platform/VEScreenService.h"
#include "platform/VETimeSource.h"
#include "platform/linux/VELinuxAudio.h"
#include "platform/linux/VELinuxSoundPlayer.h"
#include "shell/VEFrontProcessTracker.h"
#include "tests/support/VEPulseServer.h"
#include "tests/support/VEXSession.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPalette>
#include <QRadioButton>
#include <QRegularExpression>
#include <QProcess>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

const QString kFirstSink = QStringLiteral("velmora_a");
const QString kSecondSink = QStringLiteral("velmora_b");

// Points the program at a server and installs a fresh audio backend for it;
// with no address, the server is looked for where libpulse looks by itself.
VELinuxAudio* useServer(const QString& address)
{
    if (address.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", address.toLocal8Bit());
    auto audio = std::make_unique<VELinuxAudio>();
    VELinuxAudio* raw = audio.get();
    VEAudioService::install(std::move(audio));
    VESoundPlayer::install(std::make_unique<VELinuxSoundPlayer>());
    return raw;
}

// A stand-in for the strip's window with one volume item, on screen at the top
// left.
struct StripWindow {
    StripWindow() : window(VERect(40, 0, 100, 22)), item(nullptr)
    {
        const VERect screen = VEScreenService::shared().screens().front().frame;
        window.setFrameOrigin(VEPoint{40, screen.maxY() - 22});
        window.setAttribute(Qt::WA_TranslucentBackground, false);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(236, 236, 236));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        item.setParent(&window);
        item.setFrameOrigin(VEPoint{10, 0});
        window.show();
        VEXSession::waitUntil([this] { return window.isVisible() && window.windowHandle()->isExposed(); });
    }
    void click()
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(4, 4), item.mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        item.mouseDown(&event);
    }
    VECustomWindow window;
    VEVolumeMenuItem item;
};

// Runs xdotool with the given arguments while the event loop goes on.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(3000))
        return false;
    VEXSession::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Starts the server with its sink at half volume and connects the program to it.
void startAtHalfVolume(VEPulseServer& server, VELinuxAudio*& audio)
{
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    server.pactl({QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("50%")});
    audio = useServer(server.serverAddress());
}

QString num(double value)
{
    return QString::number(qRound(value));
}

} // namespace

namespace {

// pactl changes volume, mute and the default sink; the strip icon follows.
void followsPactl(VEPulseServer::Kind kind)
{
    VEPulseServer server({kFirstSink, kSecondSink}, kind);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->defaultOutputDevice().has_value(); }));
    // A fresh null sink is at full volume.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundHi"); }))
        << strip.item.imageName().toStdString();

    struct Step {
        QStringList command;
        const char* image;
    };
    const Step steps[] = {
        {{QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("20%")}, "SoundLo"},
        {{QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("50%")}, "SoundMid"},
        {{QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("20%"), QStringLiteral("80%")}, "SoundHi"},
        {{QStringLiteral("set-sink-mute"), kFirstSink, QStringLiteral("1")}, "SoundMute"},
        {{QStringLiteral("set-sink-mute"), kFirstSink, QStringLiteral("0")}, "SoundHi"},
        // Boosted above the normal volume: the highest icon, never more.
        {{QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("150%")}, "SoundHi"},
        {{QStringLiteral("set-sink-volume"), kSecondSink, QStringLiteral("30%")}, "SoundHi"}, // not the default
        {{QStringLiteral("set-default-sink"), kSecondSink}, "SoundLo"},
        {{QStringLiteral("set-sink-volume"), kSecondSink, QStringLiteral("60%")}, "SoundMid"},
        {{QStringLiteral("set-sink-mute"), kFirstSink, QStringLiteral("1")}, "SoundMid"}, // not the default
    };
    for (const Step& step : steps) {
        server.pactl(step.command);
        const QString expected = QString::fromLatin1(step.image);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == expected; }))
            << step.command.join(QLatin1Char(' ')).toStdString() << " shows " << strip.item.imageName().toStdString();
    }
    EXPECT_NEAR(strip.item.volume(), 0.6, 0.001);
    EXPECT_NEAR(VEAudioService::shared().volumeScalar(*audio->defaultOutputDevice(), 0).value_or(-1), 0.6, 0.001);

    // The slider's way: the item writes, the server reports, the icon follows.
    strip.item.setVolume(0.25f);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkVolumePercent(kSecondSink) == 25; }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundLo"); }));
    strip.item.muteVolume(true);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkMute(kSecondSink) == QStringLiteral("yes"); }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMute"); }));
    qunsetenv("PULSE_SERVER");
}

} // namespace

TEST(VolumeIntegration, PactlChangesShowInTheStripAndTheDefaultSinkIsFollowed)
{
    followsPactl(VEPulseServer::Kind::PulseAudio);
}

// The same against PipeWire's pulse server, run headless with its session
// manager on a private session bus.
TEST(VolumeIntegration, PipeWirePulseServerIsFollowedTheSameWay)
{
    if (!VEPulseServer::isAvailable(VEPulseServer::Kind::PipeWire))
        GTEST_SKIP() << "pipewire-pulse is not installed";
    followsPactl(VEPulseServer::Kind::PipeWire);
}

// How soon the icon follows is a figure of the volume benchmark.
TEST(VolumeIntegration, TheIconFollowsAServerChangeMadeWhileTheEventLoopRuns)
{
    VEPulseServer server({kFirstSink});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->defaultOutputDevice().has_value(); }));
    const QString levels[] = {QStringLiteral("25%"), QStringLiteral("90%")};
    const char* images[] = {"SoundLo", "SoundHi"};
    for (int i = 0; i < 2; ++i) {
        // pactl runs on its own while the event loop goes on.
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("-s"), server.serverAddress(), QStringLiteral("set-sink-volume"), kFirstSink, levels[i]});
        EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QString::fromLatin1(images[i]); }))
            << levels[i].toStdString();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return pactl.state() == QProcess::NotRunning; }));
    }
    qunsetenv("PULSE_SERVER");
}

TEST(VolumeIntegration, SliderAndCheckBoxMovedWithTheMouseChangeTheSink)
{
    VEPulseServer server({kFirstSink});
    VELinuxAudio* audio = nullptr;
    ASSERT_NO_FATAL_FAILURE(startAtHalfVolume(server, audio));
    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMid"); }));
    VEXSession::syncWithServer();
    strip.click();
    VECustomWindow* window = strip.item.volumeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
    VEXSession::syncWithServer();
    QSlider* slider = strip.item.volumeSlider();
    ASSERT_TRUE(slider->isEnabled());

    // Streams the server plays while the slider is dragged: the event sound is
    // one, and only its release makes it.
    QProcess events;
    events.start(QStringLiteral("pactl"), {QStringLiteral("-s"), server.serverAddress(), QStringLiteral("subscribe")});
    ASSERT_TRUE(events.waitForStarted(3000));
    QByteArray heard;
    ASSERT_TRUE(server.waitForSubscription(events, heard));
    heard.clear();

    // Drag the handle to the top of the track: full volume.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.upsideDown = !slider->invertedAppearance(); // a vertical slider's maximum is at its top
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint from = slider->mapToGlobal(handle.center());
    const QPoint top = slider->mapToGlobal(QPoint(handle.center().x(), 0));
    const QPoint low = slider->mapToGlobal(QPoint(handle.center().x(), slider->height() * 3 / 4));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), num(from.x()), num(from.y()), QStringLiteral("mousedown"),
                         QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
                         num(from.x()), num((from.y() + top.y()) / 2), QStringLiteral("sleep"), QStringLiteral("0.1"),
                         QStringLiteral("mousemove"), num(top.x()), num(top.y() - 20), QStringLiteral("sleep"),
                         QStringLiteral("0.1"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkVolumePercent(kFirstSink) == 100; }))
        << server.sinkVolumePercent(kFirstSink);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundHi"); }));
    // The sink's channels move together.
    EXPECT_TRUE(server.pactl({QStringLiteral("get-sink-volume"), kFirstSink}).count("100%") >= 2);
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        heard += events.readAllStandardOutput();
        return heard.count("'new' on sink-input") >= 1;
    }));
    // Whatever the server did before a later event of ours has been reported.
    EXPECT_TRUE(server.waitForSubscription(events, heard));
    EXPECT_EQ(heard.count("'new' on sink-input"), 1) << heard.constData();
    events.kill();
    events.waitForFinished(3000);

    // Down to a quarter of the track.
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QPoint at = slider->mapToGlobal(
        slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), num(at.x()), num(at.y()), QStringLiteral("mousedown"),
                         QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
                         num(low.x()), num(low.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                         QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        const int percent = server.sinkVolumePercent(kFirstSink);
        return percent > 5 && percent < 45;
    })) << server.sinkVolumePercent(kFirstSink);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundLo"); }));
    EXPECT_NEAR(strip.item.sliderValue(), server.sinkVolumePercent(kFirstSink) / 100.0, 0.011);

    // The check box mutes the sink, and a second click unmutes it.
    QCheckBox* mute = strip.item.muteCheckBox();
    const QPoint box = mute->mapToGlobal(QPoint(8, mute->height() / 2));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), num(box.x()), num(box.y()), QStringLiteral("click"),
                         QStringLiteral("1")}));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkMute(kFirstSink) == QStringLiteral("yes"); }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMute"); }));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkMute(kFirstSink) == QStringLiteral("no"); }));
    EXPECT_TRUE(audio->isConnected());

    // A second click on the item closes the window.
    strip.click();
    EXPECT_FALSE(strip.item.isVolumeWindowVisible());
    qunsetenv("PULSE_SERVER");
}

TEST(VolumeIntegration, AKilledServerIsReconnectedWithinTwoSecondsOfItsReturn)
{
    VEPulseServer server({kFirstSink});
    VELinuxAudio* audio = nullptr;
    ASSERT_NO_FATAL_FAILURE(startAtHalfVolume(server, audio));
    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMid"); }));

    for (int round = 0; round < 2; ++round) {
        server.kill();
        // Gone: the muted icon, no device, the strip still responsive.
        EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMute"); }));
        EXPECT_FALSE(audio->defaultOutputDevice().has_value());
        strip.click();
        EXPECT_TRUE(strip.item.isVolumeWindowVisible());
        EXPECT_FALSE(strip.item.volumeSlider()->isEnabled());
        strip.click();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !strip.item.isVolumeWindowVisible(); }));

        ASSERT_TRUE(server.start()) << server.log().toStdString();
        server.pactl({QStringLiteral("set-sink-volume"), kFirstSink, round == 0 ? QStringLiteral("20%") : QStringLiteral("90%")});
        const QString expected = round == 0 ? QStringLiteral("SoundLo") : QStringLiteral("SoundHi");
        EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == expected; }));
        EXPECT_TRUE(audio->isConnected());
    }
    qunsetenv("PULSE_SERVER");
}

TEST(VolumeIntegration, WithoutAServerAtStartTheItemWaitsAndConnectsWhenOneAppears)
{
    VEPulseServer server({kFirstSink});
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    EXPECT_EQ(strip.item.imageName(), QStringLiteral("SoundMute"));
    strip.click();
    ASSERT_NE(strip.item.volumeSlider(), nullptr);
    EXPECT_FALSE(strip.item.volumeSlider()->isEnabled());
    EXPECT_FALSE(strip.item.muteCheckBox()->isEnabled());
    strip.click();

    // Keeps trying meanwhile (how often is a figure of the volume benchmark).
    const quint64 before = audio->connectionAttempts();
    EXPECT_TRUE(VEXSession::waitUntil([&] { return audio->connectionAttempts() - before >= 2; }, 10));

    ASSERT_TRUE(server.start()) << server.log().toStdString();
    server.pactl({QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("40%")});
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMid"); }));
    strip.click();
    EXPECT_TRUE(strip.item.volumeSlider()->isEnabled());
    EXPECT_NEAR(strip.item.sliderValue(), 0.4, 0.001);
    strip.click();
    qunsetenv("PULSE_SERVER");
}

TEST(VolumeIntegration, AnIdleConnectionSendsNothingAndTheDefaultSinkRemovedIsFollowed)
{
    VEPulseServer server({kFirstSink, kSecondSink});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    server.pactl({QStringLiteral("set-sink-volume"), kSecondSink, QStringLiteral("30%")});
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->defaultOutputDevice().has_value(); }));
    VEXSession::waitUntil([] { return false; }, 0.3);
    const quint64 requests = audio->requestCount();
    const quint64 attempts = audio->connectionAttempts();
    VEXSession::waitUntil([] { return false; }, 3);
    EXPECT_EQ(audio->requestCount(), requests);
    EXPECT_EQ(audio->connectionAttempts(), attempts);

    // The default sink goes away: the server's next default is followed.
    const QByteArray modules = server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    QString firstModule;
    for (const QByteArray& line : modules.split('\n'))
        if (line.contains("module-null-sink") && line.contains(kFirstSink.toUtf8()))
            firstModule = QString::fromUtf8(line.split('\t').front());
    ASSERT_FALSE(firstModule.isEmpty()) << modules.constData();
    server.pactl({QStringLiteral("unload-module"), firstModule});
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundLo"); }));
    EXPECT_NEAR(strip.item.volume(), 0.3, 0.001);
    qunsetenv("PULSE_SERVER");
}

namespace {

// The volume of every channel of a sink in percent, in the sink's channel
// order, as pactl reports it.
std::vector<int> channelPercents(const VEPulseServer& server, const QString& sink)
{
    std::vector<int> percents;
    const QString out = QString::fromUtf8(server.pactl({QStringLiteral("get-sink-volume"), sink}));
    const QString first = out.section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    for (auto it = percent.globalMatch(first); it.hasNext();)
        percents.push_back(it.next().captured(1).toInt());
    return percents;
}

// Whether the channels are at the levels given, to within a percent.
bool channelsAre(const VEPulseServer& server, const QString& sink, const std::vector<int>& expected)
{
    const std::vector<int> got = channelPercents(server, sink);
    if (got.size() != expected.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - expected[i]) > 1)
            return false;
    return true;
}

std::string describe(const std::vector<int>& percents)
{
    std::string text;
    for (int p : percents)
        text += std::to_string(p) + "% ";
    return text;
}

QStringList levelsArguments(const QString& sink, const std::vector<int>& levels)
{
    QStringList arguments{QStringLiteral("set-sink-volume"), sink};
    for (int level : levels)
        arguments << QStringLiteral("%1%").arg(level);
    return arguments;
}

// A press and release of the slider without moving it: its first touch.
void touchSlider(QSlider* slider)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
}

} // namespace

// The slider on sinks whose channels stand at different levels: every channel
// moves, and their ratios stay as the user set them in a mixer.
TEST(VolumeIntegration, TheSliderScalesEveryChannelOfTheSinkKeepingTheirBalance)
{
    VEPulseServer server({kFirstSink});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const QString surround = QStringLiteral("velmora_51");
    server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=") + surround, QStringLiteral("channels=6"),
                  QStringLiteral("channel_map=surround-51")});
    ASSERT_EQ(channelPercents(server, surround).size(), 6u);
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    strip.click();
    ASSERT_NE(strip.item.volumeSlider(), nullptr);

    struct Case {
        const char* what;
        const QString& sink;
        std::vector<int> levels;
        int slider; // thousandths
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"5.1, unequal", surround, {80, 40, 60, 20, 80, 40}, 400, {40, 20, 30, 10, 40, 20}},
        {"5.1, up again", surround, {40, 20, 30, 10, 40, 20}, 800, {80, 40, 60, 20, 80, 40}},
        {"stereo, left 50 right 20", kFirstSink, {50, 20}, 480, {48, 19}},
        {"stereo, right louder", kFirstSink, {30, 60}, 300, {15, 30}},
    };
    for (const Case& c : cases) {
        server.pactl({QStringLiteral("set-default-sink"), c.sink});
        server.pactl(levelsArguments(c.sink, c.levels));
        const float loudest = static_cast<float>(*std::max_element(c.levels.begin(), c.levels.end())) / 100.0f;
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            return audio->defaultOutputDevice() && std::abs(strip.item.volume() - loudest) < 0.006f;
        })) << c.what << ": reads " << strip.item.volume();
        EXPECT_NEAR(strip.item.sliderValue(), loudest, 0.006) << c.what;
        strip.item.volumeSlider()->setValue(c.slider);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return channelsAre(server, c.sink, c.expected); }))
            << c.what << ": " << describe(channelPercents(server, c.sink));
    }
    strip.click();
    qunsetenv("PULSE_SERVER");
}

// A boosted volume shows as full and stays until the user moves the slider
// below it.
TEST(VolumeIntegration, AVolumeAboveFullShowsAsFullAndIsKeptUntilTheSliderGoesBelowIt)
{
    VEPulseServer server({kFirstSink});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    server.pactl({QStringLiteral("set-sink-volume"), kFirstSink, QStringLiteral("130%")});
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->defaultOutputDevice().has_value(); }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return std::abs(strip.item.volume() - 1.3f) < 0.006f; }))
        << strip.item.volume();
    EXPECT_EQ(strip.item.imageName(), QStringLiteral("SoundHi"));
    strip.click();
    QSlider* slider = strip.item.volumeSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), slider->maximum());

    // The first touch of the slider, left at the top, keeps it.
    touchSlider(slider);
    // A write of the program's own after it: once the server has it, it has
    // whatever the touch sent before.
    strip.item.muteVolume(true);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkMute(kFirstSink) == QStringLiteral("yes"); }));
    strip.item.muteVolume(false);
    EXPECT_TRUE(channelsAre(server, kFirstSink, {130, 130})) << describe(channelPercents(server, kFirstSink));
    EXPECT_NEAR(strip.item.volume(), 1.3f, 0.006f);

    // Below it, the slider rules.
    slider->setValue(500);
    EXPECT_TRUE(VEXSession::waitUntil([&] { return channelsAre(server, kFirstSink, {50, 50}); }))
        << describe(channelPercents(server, kFirstSink));
    strip.click();
    qunsetenv("PULSE_SERVER");
}

namespace {

// A clock that stands still unless the test moves it: the backend's fallback
// attempts come only when it does.
class StillClock final : public VETimeSource {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addMSecs(mMilliseconds); }
    qint64 monotonicMilliseconds() const override { return mMilliseconds; }
    qint64 mMilliseconds = 0;
};

// No polling while there is no server: the watch on the socket's folder brings
// the connection when one starts, and again after it was killed and restarted.
void waitsWithoutPolling(VEPulseServer::Kind kind)
{
    auto clock = std::make_unique<StillClock>();
    VETimeSource::install(std::move(clock));
    VEPulseServer server({kFirstSink}, kind);
    VELinuxAudio* audio = nullptr;
    if (kind == VEPulseServer::Kind::PipeWire) {
        // Found where a desktop session has it: pulse/native in the runtime
        // folder, a folder the server makes when it first starts.
        const QString socket = server.serverAddress().mid(5);
        const QString runtime = QFileInfo(QFileInfo(socket).absolutePath()).absolutePath();
        ASSERT_FALSE(QFileInfo::exists(QFileInfo(socket).absolutePath()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        audio = useServer(QString());
        qunsetenv("PULSE_SERVER");
        EXPECT_EQ(audio->watchedSocketPath(), socket);
    } else {
        audio = useServer(server.serverAddress());
    }
    StripWindow strip;
    EXPECT_EQ(strip.item.imageName(), QStringLiteral("SoundMute"));
    // The clock stands still: no attempt beyond the first.
    EXPECT_FALSE(VEXSession::waitUntil([&] { return audio->connectionAttempts() > 1; }, 3))
        << audio->connectionAttempts();

    const QString levels[] = {QStringLiteral("40%"), QStringLiteral("20%"), QStringLiteral("90%")};
    const QString images[] = {QStringLiteral("SoundMid"), QStringLiteral("SoundLo"), QStringLiteral("SoundHi")};
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            server.kill();
            EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMute"); }));
        }
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        server.pactl({QStringLiteral("set-sink-volume"), kFirstSink, levels[round]});
        EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == images[round]; }))
            << "round " << round << ": " << strip.item.imageName().toStdString();
        EXPECT_TRUE(audio->isConnected());
    }

    // The fallback: one attempt when the clock reaches its time, then a longer
    // pause.
    server.kill();
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMute"); }));
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->retryDueAt() >= 0; }));
    const qint64 due = audio->retryDueAt();
    const qint64 firstPause = due - VETimeSource::shared().monotonicMilliseconds();
    EXPECT_GT(firstPause, 0);
    const quint64 attempts = audio->connectionAttempts();
    auto* still = static_cast<StillClock*>(&VETimeSource::shared());
    still->mMilliseconds = due - 1;
    audio->retryIfDue();
    EXPECT_EQ(audio->connectionAttempts(), attempts);
    still->mMilliseconds = due;
    audio->retryIfDue();
    EXPECT_EQ(audio->connectionAttempts(), attempts + 1);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->retryDueAt() > due; }));
    EXPECT_GT(audio->retryDueAt() - due, firstPause);
    EXPECT_EQ(audio->connectionAttempts(), attempts + 1);
    qunsetenv("PULSE_SERVER");
}

} // namespace

TEST(VolumeIntegration, WithoutAServerTheItemWaitsWithoutPollingAndConnectsWhenOneAppears)
{
    waitsWithoutPolling(VEPulseServer::Kind::PulseAudio);
}

TEST(VolumeIntegration, WithoutAServerTheItemWaitsForPipeWireInTheRuntimeFolder)
{
    if (!VEPulseServer::isAvailable(VEPulseServer::Kind::PipeWire))
        GTEST_SKIP() << "pipewire-pulse is not installed";
    waitsWithoutPolling(VEPulseServer::Kind::PipeWire);
}

namespace {

// A notch of the wheel over the item (120 up, -120 down), and a press of the
// middle button, sent to it: the X server turns a test's wheel buttons into
// scrolling that Qt reads only from a real wheel, and the item's place on the
// screen is the window manager's to settle.
void turnWheel(QWidget* item, int angle)
{
    QWheelEvent event(QPointF(3, 3), item->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(item, &event);
}

void pressMiddleButton(QWidget* item)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), item->mapToGlobal(QPointF(3, 3)), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(item, &event);
}

} // namespace

// The wheel and the middle button over the item, on a 5.1 sink whose channels
// stand at different levels, before and after a restart of the server.
TEST(VolumeIntegration, TheWheelAndAMiddleClickActOnTheSinkKeepingItsBalance)
{
    VEPulseServer server({kFirstSink});
    const QString surround = QStringLiteral("velmora_51");
    const std::vector<int> levels{80, 40, 60, 20, 80, 40};
    const auto startServer = [&] {
        ASSERT_TRUE(server.start()) << server.log().toStdString();
        server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                      QStringLiteral("sink_name=") + surround, QStringLiteral("channels=6"),
                      QStringLiteral("channel_map=surround-51")});
        server.pactl({QStringLiteral("set-default-sink"), surround});
        server.pactl(levelsArguments(surround, levels));
    };
    ASSERT_NO_FATAL_FAILURE(startServer());
    VELinuxAudio* audio = useServer(server.serverAddress());
    StripWindow strip;
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            server.kill();
            EXPECT_TRUE(VEXSession::waitUntil([&] { return !audio->isConnected(); }));
            ASSERT_NO_FATAL_FAILURE(startServer());
        }
        ASSERT_TRUE(VEXSession::waitUntil([&] {
            return audio->isConnected() && audio->defaultOutputDevice() && std::abs(strip.item.volume() - 0.8f) < 0.006f;
        })) << "round " << round;
        // Connecting changes nothing.
        EXPECT_TRUE(channelsAre(server, surround, levels)) << describe(channelPercents(server, surround));

        turnWheel(&strip.item, -120);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return channelsAre(server, surround, {75, 38, 56, 19, 75, 38}); }))
            << "round " << round << ": " << describe(channelPercents(server, surround));
        ASSERT_TRUE(VEXSession::waitUntil([&] { return std::abs(strip.item.volume() - 0.75f) < 0.006f; }));
        turnWheel(&strip.item, 120);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return channelsAre(server, surround, levels); }))
            << "round " << round << ": " << describe(channelPercents(server, surround));

        pressMiddleButton(&strip.item);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkMute(surround) == QStringLiteral("yes"); }));
        EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.imageName() == QStringLiteral("SoundMute"); }));
        pressMiddleButton(&strip.item);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return server.sinkMute(surround) == QStringLiteral("no"); }));
        EXPECT_FALSE(strip.item.isVolumeWindowVisible());
        EXPECT_TRUE(channelsAre(server, surround, levels)) << describe(channelPercents(server, surround));
    }
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        return strip.item.toolTip().section(QLatin1Char('\n'), 0, 0) == QStringLiteral("Volume: 80%");
    })) << strip.item.toolTip().toStdString();
    qunsetenv("PULSE_SERVER");
}

namespace {

// The index of a sink, and the sink each playing stream is on, as pactl lists them.
QByteArray sinkIndex(const VEPulseServer& server, const QString& sink)
{
    for (const QByteArray& line : server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split('\n'))
        if (line.split('\t').value(1) == sink.toUtf8())
            return line.split('\t').front();
    return QByteArray();
}

QList<QByteArray> streamSinks(const VEPulseServer& server)
{
    QList<QByteArray> sinks;
    for (const QByteArray& line :
         server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}).split('\n'))
        if (!line.trimmed().isEmpty())
            sinks << line.split('\t').value(1);
    return sinks;
}

} // namespace

// Two outputs: the window lists them, a choice makes it the default and moves
// the stream playing on the other; an output loaded meanwhile shows at once.
TEST(VolumeIntegration, ChoosingAnOutputMakesItTheDefaultAndMovesThePlayingStream)
{
    VEPulseServer server({kFirstSink, kSecondSink});
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    VELinuxAudio* audio = useServer(server.serverAddress());
    // A stream that plays until it is stopped, started on the first sink by
    // name (so the server would keep it there on its own).
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("--raw"), QStringLiteral("--device=") + kFirstSink,
                                            QStringLiteral("/dev/zero")});
    ASSERT_TRUE(player.waitForStarted(3000));
    const QByteArray first = sinkIndex(server, kFirstSink);
    const QByteArray second = sinkIndex(server, kSecondSink);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(VEXSession::waitUntil([&] { return streamSinks(server) == QList<QByteArray>{first}; }));

    StripWindow strip;
    ASSERT_TRUE(VEXSession::waitUntil([&] { return audio->outputDevices().size() == 2; }));
    strip.click();
    ASSERT_TRUE(strip.item.isVolumeWindowVisible());
    std::vector<QRadioButton*> buttons = strip.item.outputButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0]->isChecked());
    const QPoint target = buttons[1]->mapToGlobal(QPoint(8, buttons[1]->height() / 2));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), num(target.x()), num(target.y()), QStringLiteral("click"),
                         QStringLiteral("1")}));
    EXPECT_TRUE(VEXSession::waitUntil([&] {
        return server.pactl({QStringLiteral("info")}).contains("Default Sink: " + kSecondSink.toUtf8());
    }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return streamSinks(server) == QList<QByteArray>{second}; }))
        << server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")}).constData();
    EXPECT_TRUE(VEXSession::waitUntil([&] { return buttons[1]->isChecked() && !buttons[0]->isChecked(); }));
    EXPECT_TRUE(strip.item.toolTip().contains(QStringLiteral("Null Output"))) << strip.item.toolTip().toStdString();
    EXPECT_TRUE(strip.item.isVolumeWindowVisible());

    // A third output, plugged in while the window is open.
    server.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=velmora_c")});
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.outputButtons().size() == 3; }));
    EXPECT_TRUE(strip.item.isVolumeWindowVisible());
    player.kill();
    player.waitForFinished(3000);
    strip.click();
    qunsetenv("PULSE_SERVER");
}
