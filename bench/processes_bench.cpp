// launchedApplications against 50 running X clients (xclock) under Xvfb with
// openbox, and the front-process check the application controller polls.
#include "platform/linux/VELinuxApplicationTable.h"
#include "platform/linux/VELinuxProcesses.h"
#include "tests/support/VEXSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Number of xclock clients. startClients succeeds only when exactly this many applications are
// listed.
constexpr size_t kClients = 50;

// The X session of this program: started before main so that Qt's application
// connects to it; the figures are printed when the program ends.
struct Session {
    VEXSession x;
    bool ready = false;
    bool clientsStarted = false;
    double listMilliseconds = -1;
    double frontMicroseconds = -1;

    Session()
    {
        // The window manager is started only if the 1280×800 server came up, and ready is true
        // only when both did.
        ready = x.startServer(1280, 800) && x.startWindowManager("openbox");
        // Qt is pointed at the X session only when it exists.
        if (ready)
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    ~Session()
    {
        if (listMilliseconds >= 0)
            std::printf("launchedApplications_50_clients: %.3f ms (target <= 2 ms)\n", listMilliseconds);
        if (frontMicroseconds >= 0)
            std::printf("frontProcess_poll_50_clients: %.1f us (target <= 500 us)\n", frontMicroseconds);
        std::fflush(stdout);
        x.stop();
    }

    // Starts the clients on the first call only, so both benchmarks share one set. Later calls
    // just wait for the count. Each client gets a 40×40 window offset by (10·i, 5·i); for example,
    // client 3 sits at +30+15.
    bool startClients(VELinuxProcesses& processes)
    {
        if (!clientsStarted) {
            clientsStarted = true;
            for (size_t i = 0; i < kClients; ++i)
                x.startClient({"xclock", "-geometry", "40x40+" + std::to_string(10 * i) + "+" + std::to_string(5 * i)});
        }
        // False if the list never reaches exactly 50, whether from too few or too many
        // applications.
        return VEXSession::waitUntil([&] { return processes.launchedApplications().size() == kClients; }, 60);
    }
};

Session gSession;

double perIteration(std::chrono::steady_clock::duration total, int64_t iterations)
{
    return std::chrono::duration<double>(total).count() / static_cast<double>(std::max<int64_t>(iterations, 1));
}

void BM_LaunchedApplications50Clients(benchmark::State& state)
{
    VELinuxProcesses processes;
    // The benchmark is skipped rather than measured against fewer clients.
    if (!gSession.ready || !gSession.startClients(processes)) {
        state.SkipWithError("no X session with 50 clients");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto applications = processes.launchedApplications();
        benchmark::DoNotOptimize(applications);
    }
    // Mean wall time of one listing, in milliseconds.
    gSession.listMilliseconds = perIteration(std::chrono::steady_clock::now() - start, state.iterations()) * 1e3;
}
// MinTime(1.0) makes each benchmark run for at least one second of iterations.
BENCHMARK(BM_LaunchedApplications50Clients)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_FrontProcess50Clients(benchmark::State& state)
{
    VELinuxFrontProcess front;
    VELinuxProcesses processes;
    if (!gSession.ready || !gSession.startClients(processes)) {
        state.SkipWithError("no X session with 50 clients");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(front.frontProcess());
    // Mean time of one front-process query, in microseconds.
    gSession.frontMicroseconds = perIteration(std::chrono::steady_clock::now() - start, state.iterations()) * 1e6;
}
BENCHMARK(BM_FrontProcess50Clients)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace
