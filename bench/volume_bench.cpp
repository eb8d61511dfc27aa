// The volume item's costs: one icon update after a report of the sound server,
// the end-to-end delay from a volume change on a real server to the new icon
// (beside pactl's own round trip), and what the item does while nothing
// changes: server requests, connection attempts and icon updates over a minute
// of idling (VELMORA_VOLUME_IDLE_SECONDS shortens it); and, the server gone, how
// often it tries to connect again.
#include "platform/VETimeSource.h"
#include "platform/fake/VEFakeAudio.h"
#include "platform/fake/VEFakePlatform.h"
#include "platform/linux/VELinuxAudio.h"
#include "services/VEBundle.h"
#include "strip/VECustomWindow.h"
#include "tests/support/VEPulseServer.h"
#include "tests/support/VEXSession.h"
#include "volume/VEVolumeMenuItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

struct Figures {
    double updateMicroseconds = -1;
    double peerMicroseconds = -1;
    double serverMilliseconds = -1;
    double pactlMilliseconds = -1;
    long idleSeconds = 0;
    long idleRequests = -1;
    long idleAttempts = -1;
    long idleUpdates = -1;
    double reconnectsPerSecond = -1;
    double reconnectMilliseconds = -1;
    ~Figures()
    {
        if (updateMicroseconds >= 0 && peerMicroseconds > 0)
            std::printf("volume_icon_update: %.2f us (target <= 1000 us)\n"
                        "volume_icon_update_vs_qlabel_pixmap: %.2f ratio (target <= 1.0; QLabel %.2f us)\n",
                        updateMicroseconds, updateMicroseconds / peerMicroseconds, peerMicroseconds);
        if (serverMilliseconds >= 0 && pactlMilliseconds > 0)
            std::printf("volume_change_to_icon_vs_pactl: %.3f ratio (target <= 1.0; %.2f ms, pactl %.2f ms)\n",
                        serverMilliseconds / pactlMilliseconds, serverMilliseconds, pactlMilliseconds);
        if (idleRequests >= 0) {
            std::printf("volume_idle_server_requests_%lds: %ld requests (target 0)\n", idleSeconds, idleRequests);
            std::printf("volume_idle_timer_firings_%lds: %ld firings (target 0)\n", idleSeconds, idleAttempts);
            std::printf("volume_idle_icon_updates_%lds: %ld updates (target 0)\n", idleSeconds, idleUpdates);
        }
        if (reconnectsPerSecond >= 0)
            std::printf("volume_reconnect_attempts_without_server_%lds: %.3f per second (target <= 0.2)\n", idleSeconds,
                        reconnectsPerSecond);
        if (reconnectMilliseconds >= 0)
            std::printf("volume_reconnect_after_server_return: %.0f ms (target <= 3000 ms)\n", reconnectMilliseconds);
        std::fflush(stdout);
    }
} gFigures;

// Runs a step 1,000 times per iteration, timed by hand; answers the mean time
// of one step in microseconds.
template <class Step>
double timeSteps(benchmark::State& state, Step step)
{
    double total = 0;
    long steps = 0;
    bool flag = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            flag = !flag;
            step(flag);
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        steps += 1000;
    }
    return steps ? total / static_cast<double>(steps) * 1e6 : -1;
}

struct ItemInStrip {
    ItemInStrip() : window(VERect(200, 878, 100, 22))
    {
        item = std::make_unique<VEVolumeMenuItem>(nullptr);
        item->setParent(&window);
        window.show();
        QCoreApplication::processEvents();
    }
    VECustomWindow window;
    std::unique_ptr<VEVolumeMenuItem> item;
};

// One report of the device: the item reads the new state, picks the icon and
// redraws (the level alternates between two icons, so every report changes it).
void BM_VolumeIconUpdate(benchmark::State& state)
{
    installFakePlatform();
    VEFakeAudio* audio = fakePlatform().audio;
    ItemInStrip strip;
    gFigures.updateMicroseconds = timeSteps(state, [&](bool loud) {
        for (auto& [channel, value] : audio->mChannels)
            value = loud ? 0.9f : 0.2f;
        audio->settingsChanged();
        strip.item->repaint();
    });
}

// The peer: a plain Qt label swapping between two icons of the same size.
void BM_QLabelPixmapSwap(benchmark::State& state)
{
    QWidget window;
    auto* label = new QLabel(&window);
    label->resize(20, 22);
    const QPixmap a = VEBundle::imageNamed(QStringLiteral("SoundHi"));
    const QPixmap b = VEBundle::imageNamed(QStringLiteral("SoundLo"));
    window.show();
    QCoreApplication::processEvents();
    gFigures.peerMicroseconds = timeSteps(state, [&](bool loud) {
        label->setPixmap(loud ? a : b);
        label->repaint();
    });
}

// Against a private PulseAudio server: the delay from a volume change to the
// new icon, and the minute of idling.
void BM_VolumeOnARealServer(benchmark::State& state)
{
    for (auto _ : state) {
        VEPulseServer server({QStringLiteral("velmora_bench")});
        if (!server.start()) {
            state.SkipWithError("no PulseAudio server");
            return;
        }
        qputenv("PULSE_SERVER", server.serverAddress().toLocal8Bit());
        installFakePlatform();
        // The backend's back-off runs on the system's clock, not the fake's.
        VETimeSource::uninstall();
        auto backend = std::make_unique<VELinuxAudio>();
        VELinuxAudio* audio = backend.get();
        VEAudioService::install(std::move(backend));
        ItemInStrip strip;
        if (!VEXSession::waitUntil([&] { return audio->defaultOutputDevice().has_value(); })) {
            state.SkipWithError("no connection");
            return;
        }

        // A change sent to the server until its report shows in the icon: the
        // write, the server's event, the sink's new state and the icon; beside
        // it, pactl making the same change (a process and one round trip).
        double changeTotal = 0;
        double pactlTotal = 0;
        constexpr int kRounds = 20;
        for (int i = 0; i < kRounds; ++i) {
            const bool loud = i % 2 == 0;
            const QString expected = loud ? QStringLiteral("SoundHi") : QStringLiteral("SoundLo");
            QElapsedTimer timer;
            timer.start();
            strip.item->setVolume(loud ? 0.9f : 0.2f);
            while (strip.item->imageName() != expected && timer.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            changeTotal += static_cast<double>(timer.nsecsElapsed()) / 1e6;

            QElapsedTimer run;
            run.start();
            server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("velmora_bench"),
                          loud ? QStringLiteral("90%") : QStringLiteral("20%")});
            pactlTotal += static_cast<double>(run.nsecsElapsed()) / 1e6;
            VEXSession::waitUntil([] { return false; }, 0.05);
        }
        gFigures.serverMilliseconds = changeTotal / kRounds;
        gFigures.pactlMilliseconds = pactlTotal / kRounds;

        // Idling.
        VEXSession::waitUntil([] { return false; }, 0.5);
        long updates = 0;
        QObject counter;
        VEAudioService::shared().addObserver(&counter, [&] { ++updates; });
        const quint64 requests = audio->requestCount();
        const quint64 attempts = audio->connectionAttempts();
        const double seconds = qEnvironmentVariableIsSet("VELMORA_VOLUME_IDLE_SECONDS")
                                   ? qEnvironmentVariable("VELMORA_VOLUME_IDLE_SECONDS").toDouble()
                                   : 60.0;
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < static_cast<qint64>(seconds * 1000))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        gFigures.idleSeconds = static_cast<long>(seconds);
        gFigures.idleRequests = static_cast<long>(audio->requestCount() - requests);
        gFigures.idleAttempts = static_cast<long>(audio->connectionAttempts() - attempts);
        gFigures.idleUpdates = updates;

        // The server gone: connection attempts while it stays away (the idle
        // time), then the time from its return to the connection.
        server.kill();
        const quint64 before = audio->connectionAttempts();
        QElapsedTimer away;
        away.start();
        while (away.elapsed() < static_cast<qint64>(seconds * 1000))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        gFigures.reconnectsPerSecond =
            static_cast<double>(audio->connectionAttempts() - before) * 1000.0 / static_cast<double>(away.elapsed());
        if (server.start()) {
            QElapsedTimer back;
            back.start();
            while (!audio->isConnected() && back.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            gFigures.reconnectMilliseconds = static_cast<double>(back.nsecsElapsed()) / 1e6;
        }
        strip.item.reset();
        VEAudioService::uninstall();
        qunsetenv("PULSE_SERVER");
    }
}

} // namespace

BENCHMARK(BM_VolumeIconUpdate)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QLabelPixmapSwap)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VolumeOnARealServer)->Iterations(1)->Unit(benchmark::kMillisecond);
