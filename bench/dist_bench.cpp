// Distribution figures: installing a bundle the updater's way (copied in beside
// the destination, flushed, swapped into place) against `cp -a` and `sync -f`; fetching the
// update feed over the loopback against the curl program; and how long quitting
// waits for a check whose server never answers.
#include "shell/VEUpdateCheck.h"
#include "updater/VEInstaller.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so that each spawned program inherits this process's environment,
// including the PATH used to find it.
extern char** environ;

namespace {

// Times one call of the work on the monotonic clock, so a change of the wall clock mid-run cannot
// skew the figure, and returns seconds.
template <typename F>
double secondsOf(F&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest sample is the one least disturbed by other load. Callers must pass at least one
// value; each benchmark here fills its vector in 5 to 21 rounds first.
double best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

void runProgram(const std::vector<std::string>& arguments)
{
    // posix_spawnp wants a null-terminated array of char*. The strings stay owned by arguments,
    // which outlives the spawn, and the child does not write through them.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is looked up on PATH. Waiting for the child puts its whole run inside the caller's
    // timing. Its exit status is not checked, and if the spawn fails nothing is waited for.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}

// A bundle shaped like the real one: a 25 MB executable and a few resources.
QString makeBundle(const QString& folder)
{
    const QString bundle = folder + QStringLiteral("/image/Velmora.app");
    QDir().mkpath(bundle + QStringLiteral("/Resources/Sounds"));
    QFile executable(bundle + QStringLiteral("/Velmora"));
    executable.open(QIODevice::WriteOnly);
    // One 1 MiB block, written 25 times below to give an executable of 26,214,400 bytes.
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 24);
    for (int i = 0; i < 25; ++i)
        executable.write(block);
    executable.close();
    // Adds the owner's execute bit to whatever permissions the new file was created with.
    executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner);
    // Ten 4 KiB files, 0.ogg to 9.ogg. Each QFile closes its file when it goes out of scope at the
    // end of the iteration.
    for (int i = 0; i < 10; ++i) {
        QFile sound(bundle + QStringLiteral("/Resources/Sounds/%1.ogg").arg(i));
        sound.open(QIODevice::WriteOnly);
        sound.write(block.left(4096));
    }
    return bundle;
}

void BM_InstallAgainstCp(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = makeBundle(dir.path());
    const QString applications = dir.path() + QStringLiteral("/Applications");
    const QString copies = dir.path() + QStringLiteral("/copies");
    QDir().mkpath(applications);
    std::vector<double> install;
    std::vector<double> cp;
    for (auto _ : state) {
        // Alternating the two tools round by round lets both see the same cache and load
        // conditions.
        for (int round = 0; round < 11; ++round) {
            // Every round replaces the copy the round before installed.
            install.push_back(secondsOf([&] { VEInstaller::installBundle(source, applications); }));
            // The peer does the same: the previous copy goes, the new one is
            // written with cp -a and the file system flushed.
            cp.push_back(secondsOf([&] {
                QDir(copies).removeRecursively();
                QDir().mkpath(copies);
                runProgram({"cp", "-a", QFile::encodeName(source).toStdString(), QFile::encodeName(copies).toStdString()});
                runProgram({"sync", "-f", QFile::encodeName(copies).toStdString()});
            }));
        }
    }
    std::printf("install_bundle_25mb: %.1f ms (target reference)\n", best(install) * 1000);
    std::printf("install_bundle_cp_a_sync_25mb: %.1f ms (target reference)\n", best(cp) * 1000);
    // For example, an install at 120 ms against cp at 80 ms gives 1.50, which is within the
    // target.
    std::printf("install_bundle_vs_cp_a_sync: %.2f ratio (target <= 2.0)\n", best(install) / best(cp));
    std::fflush(stdout);
}
BENCHMARK(BM_InstallAgainstCp)->Iterations(1)->Unit(benchmark::kMillisecond);

// A loopback server answering every request with the feed, or never.
struct LoopbackServer {
    int socket = -1;
    int port = 0;
    bool silent = false;
    // Atomic because the destructor sets it on one thread while serve reads it on another.
    std::atomic<bool> stopping = false;
    std::thread thread;
    // Connections accepted in silent mode. They are kept open so the client keeps waiting, and
    // they are closed only after the serving thread has been joined.
    std::vector<int> held;

    explicit LoopbackServer(bool neverAnswers) : silent(neverAnswers)
    {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 (left by the zeroing) lets the kernel pick a free port, which getsockname then
        // reads back.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket, 16);
        socklen_t length = sizeof address;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Started last, once the socket is listening and the port is known.
        thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        // On Linux, shutting down the listening socket makes a blocked accept fail, so serve
        // leaves its loop. Join must come before the held sockets are closed, because serve may
        // still be appending to held.
        stopping = true;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        thread.join();
        for (int client : held)
            ::close(client);
    }
    void serve()
    {
        static const std::string body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Velmora</key><dict>"
            "<key>Version</key><string>3.1</string><key>Link</key><string>https://www.corvane.com/velmora/</string>"
            "</dict></dict></plist>\n";
        // Connection: close and an exact Content-Length tell the client where the body ends, and
        // the server closes the socket right after sending it.
        const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\n\r\n" + body;
        while (!stopping) {
            const int client = ::accept(socket, nullptr, nullptr);
            // Reached after shutdown, which ends the thread.
            if (client < 0)
                break;
            if (silent) {
                held.push_back(client);
                continue;
            }
            char request[4096];
            (void)::recv(client, request, sizeof request, 0);
            (void)::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/versions.xml"; }
};

void BM_FeedFetchAgainstCurl(benchmark::State& state)
{
    LoopbackServer server(false);
    const QUrl url(QString::fromStdString(server.url()));
    VEUpdateCheck::setFetcherPath(QStringLiteral(VELMORA_BUNDLE_DIR "/velmora-fetch"));
    std::vector<double> fetch;
    std::vector<double> curl;
    bool parsed = false;
    for (auto _ : state) {
        for (int round = 0; round < 21; ++round) {
            fetch.push_back(secondsOf([&] {
                const auto data = VEUpdateCheck::fetch(url);
                // Keeps only the last round's outcome. It is exposed as a counter so the run shows
                // the fetched feed was actually turned into an offer.
                parsed = data && VEUpdateCheck::entryToOffer(VEPlistValue::fromData(*data), std::nullopt).has_value();
            }));
            // --noproxy "*" stops curl from sending the loopback request through a proxy set in
            // the environment.
            curl.push_back(secondsOf([&] { runProgram({"curl", "-s", "-o", "/dev/null", "--noproxy", "*", server.url()}); }));
        }
    }
    state.counters["parsed"] = parsed;
    std::printf("update_feed_fetch_and_parse: %.2f ms (target reference)\n", best(fetch) * 1000);
    std::printf("update_feed_curl_program: %.2f ms (target reference)\n", best(curl) * 1000);
    std::printf("update_feed_fetch_vs_curl: %.2f ratio (target <= 1.0)\n", best(fetch) / best(curl));
    std::fflush(stdout);
}
BENCHMARK(BM_FeedFetchAgainstCurl)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QuitDuringSilentCheck(benchmark::State& state)
{
    LoopbackServer server(true);
    std::vector<double> quit;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            // The callback ignores any offer, since no answer ever arrives from the silent server.
            auto check = std::make_unique<VEUpdateCheck>(QUrl(QString::fromStdString(server.url())), nullptr,
                                                         [](const VEPlistDictionary&) {});
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // connected, waiting for an answer
            // Only the destruction is timed: how long tearing down a check blocks while its
            // connection waits. Connections from all 5 rounds stay open until the server's
            // destructor runs.
            quit.push_back(secondsOf([&] { check.reset(); }));
        }
    }
    std::printf("update_check_quit_while_waiting: %.2f ms (target < 1000)\n", best(quit) * 1000);
    std::fflush(stdout);
}
BENCHMARK(BM_QuitDuringSilentCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
