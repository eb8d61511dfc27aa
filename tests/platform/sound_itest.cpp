// The sound player against a private PulseAudio server that hangs (frozen with
// SIGSTOP): the main thread goes on, the sounds come when the server answers
// again, and the player goes away without waiting for it.
#include "platform/linux/VELinuxAudio.h"
#include "platform/linux/VELinuxSoundPlayer.h"
#include "tests/support/VEPulseServer.h"
#include "tests/support/VEXSession.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QString kSoundFile = QStringLiteral(VELMORA_SOURCE_DIR "/resources/bundle/Sounds/Glass.ogg");

// The server's sink-input events ("pactl subscribe"): a new one for each sound
// the server is given.
class SinkInputEvents {
public:
    explicit SinkInputEvents(const VEPulseServer& server)
    {
        mProcess.start(QStringLiteral("pactl"), {QStringLiteral("-s"), server.serverAddress(), QStringLiteral("subscribe")});
        mProcess.waitForStarted(3000);
        QByteArray heard;
        server.waitForSubscription(mProcess, heard);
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

// Runs the main thread's event loop until a 1 ms timer has fired the given
// number of times (with a generous limit); whether it did.
bool millisecondTimerFires(int count)
{
    int fired = 0;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++fired == count)
            loop.quit();
    });
    timer.start();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return fired >= count;
}

// Holds a frozen server for the test: should the test still hold it after a
// generous limit (a call waiting for the server's answer), the guard lets the
// server go on, so that the case ends instead of hanging. release() ends the
// guard and answers whether the server stayed frozen until then.
class FrozenServerGuard {
public:
    explicit FrozenServerGuard(const VEPulseServer& server, std::chrono::seconds limit = std::chrono::seconds(30))
        : mGroup(static_cast<pid_t>(server.processId()))
    {
        mThread = std::thread([this, limit] {
            std::unique_lock lock(mMutex);
            if (!mReleasedChanged.wait_for(lock, limit, [this] { return mReleased; }) && mGroup > 0) {
                ::kill(-mGroup, SIGCONT);
                mLetGo = true;
            }
        });
    }
    ~FrozenServerGuard() { release(); }
    FrozenServerGuard(const FrozenServerGuard&) = delete;
    FrozenServerGuard& operator=(const FrozenServerGuard&) = delete;

    bool release()
    {
        {
            std::lock_guard lock(mMutex);
            mReleased = true;
        }
        mReleasedChanged.notify_all();
        if (mThread.joinable())
            mThread.join();
        return !mLetGo;
    }

private:
    const pid_t mGroup;
    std::mutex mMutex;
    std::condition_variable mReleasedChanged;
    bool mReleased = false;
    bool mLetGo = false;
    std::thread mThread;
};

// Whether libcanberra is mapped into this process.
bool canberraIsLoaded()
{
    void* handle = ::dlopen("libcanberra.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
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

        // Every call returns, and the main thread's timers keep firing, while
        // the server is still frozen: nothing waited for its answer.
        s.server.freeze();
        FrozenServerGuard frozen(s.server);
        EXPECT_TRUE(player->playFile(kSoundFile));
        EXPECT_TRUE(player->playEventSound(QStringLiteral("audio-volume-change")));
        player->beep();
        expected += 3;
        EXPECT_TRUE(millisecondTimerFires(100));
        EXPECT_TRUE(frozen.release()) << "a call waited for the hung server";

        s.server.thaw();
        EXPECT_TRUE(events.waitForCount(expected)) << events.count() << " of " << expected << " sounds";

        // With the server answering, the player stops its thread and lets the
        // connection go before it is gone.
        player.reset();
        // The server learns of the closed connection soon after.
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !s.hasPlayerClient(); }, 3));
    }
}

// Destroying the player while its thread waits on a hung server returns while
// the server still hangs; the thread lets the connection go once it goes on.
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
        // The thread has taken the first and waits inside the sound library.
        ASSERT_TRUE(VEXSession::waitUntil([&] { return player->isPlaying(); }));

        FrozenServerGuard frozen(s.server);
        player.reset();
        EXPECT_TRUE(frozen.release()) << "destroying the player waited for the hung server";

        s.server.thaw();
        EXPECT_TRUE(VEXSession::waitUntil([&] { return !s.hasPlayerClient(); }, 10))
            << "the player's connection outlived it";
    }
}

// A player whose first sound found no server connects when a later sound
// finds one.
// libcanberra is no part of a program that has sounded nothing: the first
// sound loads it, and is played.
TEST_F(SoundPlayerIntegration, TheFirstSoundLoadsTheLibraryAndPlays)
{
    Server s;
    ASSERT_TRUE(s.started) << s.server.log().toStdString();
    SinkInputEvents events(s.server);
    VELinuxSoundPlayer player;
    EXPECT_FALSE(canberraIsLoaded());
    EXPECT_TRUE(player.playFile(kSoundFile));
    EXPECT_TRUE(events.waitForCount(1));
    EXPECT_TRUE(canberraIsLoaded());
}

TEST_F(SoundPlayerIntegration, ConnectsAgainAfterAFailedConnection)
{
    Server s;
    s.server.stop();
    VELinuxSoundPlayer player;
    EXPECT_TRUE(player.playFile(kSoundFile));
    // The first sound has failed.
    ASSERT_TRUE(VEXSession::waitUntil([&] { return player.isIdle(); }));
    ASSERT_TRUE(s.server.start()) << s.server.log().toStdString();
    SinkInputEvents events(s.server);
    EXPECT_TRUE(player.playFile(kSoundFile));
    EXPECT_TRUE(events.waitForCount(1));
}
