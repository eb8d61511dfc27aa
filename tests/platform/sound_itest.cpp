// The sound player against a private PulseAudio server that hangs (frozen with
// SIGSTOP): the main thread goes on, the sounds come when the server answers
// again, and the player goes away without waiting for it.
#include "platform/linux/VELinuxAudio.h"
#include "platform/linux/VELinuxSoundPlayer.h"
#include "tests/support/VEPulseServer.h"
#include "tests/support/VEXSession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kSoundFile = QStringLiteral(VELMORA_SOURCE_DIR "/resources/bundle/Sounds/Glass.ogg");

// Milliseconds a call takes on the main thread; more than this is waiting.
constexpr qint64 kAtOnceMs = 25;

// The server's sink-input events ("pactl subscribe"): a new one for each sound
// the server is given.
class SinkInputEvents {
public:
    explicit SinkInputEvents(const VEPulseServer& server)
    {
        mProcess.start(QStringLiteral("pactl"), {QStringLiteral("-s"), server.serverAddress(), QStringLiteral("subscribe")});
        mProcess.waitForStarted(3000);
        VEXSession::waitUntil([] { return false; }, 0.2);
    }
    ~SinkInputEvents()
    {
        mProcess.kill();
        mProcess.waitForFinished(3000);
    }
    int count()
    {
        mHeard += mProcess.readAllStandardOutput();
        return static_cast<int>(mHeard.count("'new' on sink-input"));
    }
    bool waitForCount(int count, double seconds = 10)
    {
        return VEXSession::waitUntil([&] { return this->count() >= count; }, seconds);
    }

private:
    QProcess mProcess;
    QByteArray mHeard;
};

// A server of its own for each case, which the players of the case connect to.
struct Server {
    Server()
    {
        started = server.start();
        qputenv("PULSE_SERVER", server.serverAddress().toLocal8Bit());
    }
    ~Server() { qunsetenv("PULSE_SERVER"); }
    bool hasPlayerClient() const
    {
        return server.pactl({QStringLiteral("list"), QStringLiteral("clients")}).contains("\"Velmora\"");
    }
    VEPulseServer server;
    bool started = false;
};

// Runs the main thread's event loop for a while with a 1 ms timer; answers how
// often it fired and the longest time between two firings.
struct Ticks {
    int count = 0;
    qint64 longestGapMs = 0;
};
Ticks runWithMillisecondTimer(int milliseconds)
{
    Ticks ticks;
    QElapsedTimer sinceLast;
    sinceLast.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks.count;
        ticks.longestGapMs = std::max(ticks.longestGapMs, sinceLast.restart());
    });
    timer.start();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return ticks;
}

// The program's other client of the sound server (the audio service, which
// connects to whichever server PULSE_SERVER names) is away, so that the
// server's clients named "Velmora" are the player's.
class SoundPlayerIntegration : public ::testing::Test {
protected:
    void SetUp() override { VEAudioService::uninstall(); }
    void TearDown() override { VEAudioService::install(std::make_unique<VELinuxAudio>()); }
};

} // namespace

// Every call returns at once while the server hangs, whether the player had not
// connected yet (it waits in connecting) or had (it waits in playing); the
// queued sounds reach the server, in full, once it goes on.
TEST_F(SoundPlayerIntegration, CallsReturnAtOnceWhileTheSoundServerHangs)
{
    for (const bool connectedFirst : {false, true}) {
        SCOPED_TRACE(connectedFirst ? "connected before the server hung" : "first sound while the server hangs");
        Server s;
        ASSERT_TRUE(s.started) << s.server.log().toStdString();
        SinkInputEvents events(s.server);
        auto player = std::make_unique<VELinuxSoundPlayer>();
        int expected = 0;
        if (connectedFirst) {
            ASSERT_TRUE(player->playFile(kSoundFile));
            ASSERT_TRUE(events.waitForCount(++expected));
            ASSERT_TRUE(s.hasPlayerClient());
        }

        s.server.freeze();
        QElapsedTimer call;
        call.start();
        EXPECT_TRUE(player->playFile(kSoundFile));
        EXPECT_LT(call.restart(), kAtOnceMs);
        EXPECT_TRUE(player->playEventSound(QStringLiteral("audio-volume-change")));
        EXPECT_LT(call.restart(), kAtOnceMs);
        player->beep();
        EXPECT_LT(call.restart(), kAtOnceMs);
        expected += 3;

        // The main thread's timers keep firing while the thread waits for the server.
        const Ticks ticks = runWithMillisecondTimer(300);
        EXPECT_GE(ticks.count, 100);
        EXPECT_LT(ticks.longestGapMs, 100);

        s.server.thaw();
        EXPECT_TRUE(events.waitForCount(expected)) << events.count() << " of " << expected << " sounds";

        // With the server answering, the player stops its thread and lets the
        // connection go before it is gone.
        call.restart();
        player.reset();
        EXPECT_LT(call.elapsed(), 1000);
        // The server learns of the closed connection soon after.
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !s.hasPlayerClient(); }, 3));
    }
}

// Destroying the player while its thread waits on a hung server returns within
// a second; the thread lets the connection go once the server goes on.
TEST_F(SoundPlayerIntegration, DestroyingThePlayerDoesNotWaitForAHungServer)
{
    for (const bool connectedFirst : {false, true}) {
        SCOPED_TRACE(connectedFirst ? "connected before the server hung" : "first sound while the server hangs");
        Server s;
        ASSERT_TRUE(s.started) << s.server.log().toStdString();
        auto player = std::make_unique<VELinuxSoundPlayer>();
        if (connectedFirst) {
            SinkInputEvents events(s.server);
            ASSERT_TRUE(player->playFile(kSoundFile));
            ASSERT_TRUE(events.waitForCount(1));
        }
        s.server.freeze();
        ASSERT_TRUE(player->playFile(kSoundFile));
        ASSERT_TRUE(player->playEventSound(QStringLiteral("bell")));
        // Time for the thread to be waiting inside the sound library.
        VEXSession::waitUntil([] { return false; }, 0.2);

        QElapsedTimer destruction;
        destruction.start();
        player.reset();
        EXPECT_LT(destruction.elapsed(), 1000);

        s.server.thaw();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !s.hasPlayerClient(); }, 10))
            << "the player's connection outlived it";
    }
}

// A player whose first sound found no server connects when a later sound
// finds one.
TEST_F(SoundPlayerIntegration, ConnectsAgainAfterAFailedConnection)
{
    Server s;
    s.server.stop();
    VELinuxSoundPlayer player;
    EXPECT_TRUE(player.playFile(kSoundFile));
    VEXSession::waitUntil([] { return false; }, 0.3);
    ASSERT_TRUE(s.server.start()) << s.server.log().toStdString();
    SinkInputEvents events(s.server);
    EXPECT_TRUE(player.playFile(kSoundFile));
    EXPECT_TRUE(events.waitForCount(1));
}
