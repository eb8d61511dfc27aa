// The clock against the real desktop: its chime through a PulseAudio server and
// its calendar window under X with a window manager.
#include "clock/VEClockMenuItem.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/linux/VELinuxSoundPlayer.h"
#include "platform/VECoordinates.h"
#include "platform/VEScreenService.h"
#include "services/VENotificationCenter.h"
#include "strip/VEStripNotifications.h"
#include "tests/support/VEPulseServer.h"
#include "tests/support/VEXSession.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Stops a process started here: a polite request, then a kill.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

// Records a sink's monitor (16-bit mono samples through a pipe) and measures the
// loudest sample heard.
class MonitorRecorder {
public:
    bool start(const VEPulseServer& server)
    {
        mRecorder.start(QStringLiteral("parec"),
                        {QStringLiteral("-s"), server.serverAddress(), QStringLiteral("-d"),
                         QStringLiteral("velmora_test.monitor"), QStringLiteral("--latency-msec=50"),
                         QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                         QStringLiteral("--rate=22050")});
        return mRecorder.waitForStarted(5000);
    }
    // Reads what arrived so far; answers the largest amplitude (0..1) and how
    // many samples were heard.
    double peak()
    {
        mSamples.append(mRecorder.readAllStandardOutput());
        int largest = 0;
        const qsizetype count = mSamples.size() / 2;
        for (qsizetype i = 0; i < count; ++i) {
            const auto low = static_cast<unsigned char>(mSamples[2 * i]);
            const auto high = static_cast<unsigned char>(mSamples[2 * i + 1]);
            const int sample = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
            largest = std::max(largest, std::abs(sample));
        }
        return largest / 32768.0;
    }
    qsizetype sampleCount() const { return mSamples.size() / 2; }
    ~MonitorRecorder() { stopProcess(mRecorder); }

private:
    QProcess mRecorder;
    QByteArray mSamples;
};

} // namespace

TEST(ClockIntegration, TheHourlyChimeIsHeardByTheSoundServer)
{
    VEPulseServer server;
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    qputenv("PULSE_SERVER", server.serverAddress().toLocal8Bit());
    // A fresh player: it connects to this server on its first sound.
    VESoundPlayer::install(std::make_unique<VELinuxSoundPlayer>());
    // The time is injected; the sound path is the real one.
    auto time = std::make_unique<VEFakeTimeSource>();
    VEFakeTimeSource* clock = time.get();
    VETimeSource::install(std::move(time));
    clock->mNow = QDateTime(QDate(2026, 6, 1), QTime(7, 59, 59));

    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("ChimeOnHour")] = true;
    d[QStringLiteral("ChimeSound")] = QStringLiteral("Glass");
    VEClockMenuItem item(&d);

    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start(server));
    // Recording once the server lists the recorder's stream.
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        return !server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
                    .trimmed()
                    .isEmpty();
    }));
    clock->mNow = QDateTime(QDate(2026, 6, 1), QTime(8, 0, 0));
    item.doClock();
    // While the chime plays, the server has a stream from this program.
    EXPECT_TRUE(VEXSession::waitUntil(
        [&] { return server.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).contains("Velmora"); }, 5));
    // And the sink's monitor hears it.
    EXPECT_TRUE(VEXSession::waitUntil([&] { return recorder.peak() > 0.05; }, 5))
        << "the monitor heard only silence in " << recorder.sampleCount() << " samples";
    qunsetenv("PULSE_SERVER");
}

namespace {

// A stand-in for the strip's window with one clock, on screen.
struct StripWindow {
    explicit StripWindow(const VERect& frame) : window(frame), item(nullptr)
    {
        // A dark strip, so that the light calendar over it can be told apart.
        window.setAttribute(Qt::WA_TranslucentBackground, false);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(40, 40, 40));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        item.setParent(&window);
        item.setFrameOrigin(VEPoint{8, 0});
        window.show();
        VEXSession::waitUntil([this] { return window.isVisible() && window.windowHandle()->isExposed(); });
    }
    void clickClock()
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(4, 4), item.mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        item.mouseDown(&event);
    }
    VECustomWindow window;
    VEClockMenuItem item;
};

} // namespace

TEST(ClockIntegration, CalendarWindowOnTheDesktop)
{
    ASSERT_TRUE(VEScreenService::isInstalled());
    const std::vector<VEScreen> screens = VEScreenService::shared().screens();
    ASSERT_FALSE(screens.empty());
    const VERect screen = screens.front().frame;
    // A strip at the top right of the screen.
    StripWindow strip(VERect(screen.maxX() - 120, screen.maxY() - 22, 120, 22));
    strip.clickClock();
    VECustomWindow* calendar = strip.item.calendarMenu().calendarWindow();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(VEXSession::waitUntil([&] { return calendar->isVisible() && calendar->windowHandle()->isExposed(); }));
    VEXSession::syncWithServer();
    // Flush with the screen's right edge, hanging below the strip.
    const VERect frame = calendar->frame();
    EXPECT_EQ(frame.maxX(), screen.maxX());
    EXPECT_EQ(frame.maxY(), screen.maxY() - 22 + 1 + 2);
    EXPECT_EQ(frame.size.width, 130);
    EXPECT_EQ(frame.size.height, 163);

    const QString shot = QStringLiteral(VELMORA_BINARY_DIR "/clock-calendar.png");
    QFile::remove(shot);
    EXPECT_EQ(VEXSession::current().run("import -window root '" + shot.toStdString() + "'"), 0);
    EXPECT_TRUE(QFile::exists(shot));
    // The calendar's top edge overlaps the strip by 3 points, and lies above it.
    const QImage desktop(shot);
    const QRectF onScreen = VECoordinates::toQt(frame);
    EXPECT_GT(desktop.pixelColor(static_cast<int>(onScreen.center().x()), static_cast<int>(onScreen.top()) + 1).lightness(),
              150);
    EXPECT_LT(desktop.pixelColor(static_cast<int>(onScreen.left()) - 10, static_cast<int>(onScreen.top()) + 1).lightness(),
              60);

    // Its own month pop-up leaves it open; another menu of the program closes it.
    strip.item.calendarMenu().calendarMonthPopUp()->popUp();
    QMenu* months = strip.item.calendarMenu().calendarMonthPopUp()->popUpMenu();
    EXPECT_TRUE(VEXSession::waitUntil([&] { return months->isVisible(); }));
    EXPECT_TRUE(calendar->isVisible());
    months->actions().at(8)->trigger();
    months->hide();
    EXPECT_EQ(strip.item.calendarMenu().calendarView()->month(), 9);
    QMenu other;
    other.addAction(QStringLiteral("Other"));
    other.popup(QPoint(50, 50));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !calendar->isVisible(); }));
    other.hide();

    // The strip at the bottom of the screen: the calendar opens above it.
    StripWindow bottom(VERect(screen.x() + 100, screen.y(), 120, 22));
    bottom.clickClock();
    VECustomWindow* above = bottom.item.calendarMenu().calendarWindow();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return above && above->isVisible(); }));
    EXPECT_EQ(above->frame().y(), screen.y() + 22);
    const QString shotBottom = QStringLiteral(VELMORA_BINARY_DIR "/clock-calendar-bottom.png");
    VEXSession::syncWithServer();
    VEXSession::current().run("import -window root '" + shotBottom.toStdString() + "'");
    bottom.item.hideCalendarWindow();
    EXPECT_FALSE(above->isVisible());
}

TEST(ClockIntegration, TheCalendarLeavesTheKeyboardUntilTheYearBoxIsClickedAndGivesItBack)
{
    VEXSession& x = VEXSession::current();
    const std::string terminal = x.startFocusedTerminal("Typing Here");
    ASSERT_FALSE(terminal.empty());
    const VERect screen = VEScreenService::shared().screens().front().frame;
    StripWindow strip(VERect(screen.maxX() - 120, screen.maxY() - 22, 120, 22));
    strip.clickClock();
    VECustomWindow* calendar = strip.item.calendarMenu().calendarWindow();
    ASSERT_TRUE(VEXSession::waitUntil([&] { return calendar && calendar->isVisible() && calendar->windowHandle()->isExposed(); }));
    // Open, it leaves the keyboard with the terminal.
    EXPECT_EQ(x.focusedWindow(), terminal);
    // A click into the year box takes it on purpose: the year is typed there.
    QComboBox* years = strip.item.calendarMenu().calendarYearComboBox();
    QLineEdit* year = years->lineEdit();
    const QPoint at = year->mapToGlobal(year->rect().center());
    x.run("xdotool mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    ASSERT_TRUE(VEXSession::waitUntil([&] {
        return x.focusedWindow() == std::to_string(calendar->winId()) &&
               (QApplication::focusWidget() == year || QApplication::focusWidget() == years);
    })) << x.focusedWindow();
    x.run("xdotool key ctrl+a type 2001");
    x.run("xdotool key Return");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return strip.item.calendarMenu().calendarView()->year() == 2001; }));
    // Escape closes it, and the terminal has the keyboard again.
    x.run("xdotool key Escape");
    EXPECT_TRUE(VEXSession::waitUntil([&] { return !calendar->isVisible(); }));
    EXPECT_TRUE(VEXSession::waitUntil([&] { return x.focusedWindow() == terminal; })) << x.focusedWindow();
    EXPECT_FALSE(strip.item.isHilighted());
}
