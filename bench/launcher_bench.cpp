// The quick launcher's index, side by side with its peers in the same run:
//   - a keystroke's filter over 1,000,000 paths when nothing matches (the worst
//     case: every name is searched, then searched again for near misses), with
//     smart results and with the plain walk, against `grep -c -F -i` and
//     `fzf --filter` over the same display names in a file;
//   - the resident memory after those paths are indexed, over the idle figure,
//     against their UTF-8 bytes; and after a real pass over the 200,000 tree;
//   - how long a file created in a watched folder takes to be found;
//   - one indexing pass over a generated tree of 200,000 entries against
//     `find TREE -printf ''`;
//   - the longest stall of the main thread (a 1 ms timer's worst lateness, with
//     a keystroke's smart filter every 10 ms) while that pass runs on the scan thread;
//   - the index's memory for 1,000,000 paths as a multiple of their UTF-8 size.
#include "bench/support/VEBenchTree.h"
#include "launcher/VEPathIndex.h"
#include "launcher/VESearchIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <QDir>

#include <chrono>
#include <functional>
#include <thread>
#include <malloc.h>

namespace {

using namespace VEBenchTree;

constexpr int kPaths = 1000000;
const char* const kMissingText = "zqxjv";

// Home-like paths: folders of a few levels, words in names, a real extension.
std::vector<std::string> makePaths()
{
    static const char* const kWords[] = {"report", "Holiday", "notes", "Invoice", "draft", "photo", "Budget",
                                         "letter", "thesis", "Music", "backup", "slides", "summary", "été"};
    static const char* const kExtensions[] = {"txt", "pdf", "odt", "png", "jpg", "mp3", "md", "tar.gz"};
    std::vector<std::string> paths;
    paths.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        std::string path = "/home/user/Documents/";
        path += kWords[(i / 7) % 14];
        path += " ";
        path += std::to_string(i / 1000);
        path += "/";
        path += kWords[i % 14];
        path += " ";
        path += kWords[(i / 3) % 14];
        path += " ";
        path += std::to_string(i);
        path += ".";
        path += kExtensions[i % 8];
        paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<VEPathIndex::Entry> entriesFor(const std::vector<std::string>& paths)
{
    std::vector<VEPathIndex::Entry> entries;
    entries.reserve(paths.size());
    for (const std::string& path : paths) {
        const QString name = VESearchNames::displayNameForPath(QString::fromStdString(path));
        entries.push_back({path, VESearchNames::folded(name)});
    }
    return entries;
}

// The resident memory of the process (pages written to, not address space).
size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

double peerSeconds(const std::vector<const char*>& arguments, const std::string& input = {})
{
    return secondsOf([&] {
        std::vector<const char*> argv = arguments;
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (!input.empty())
            posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
    });
}

void BM_FilterAndMemory(benchmark::State& state)
{
    const std::vector<std::string> paths = makePaths();
    size_t pathBytes = 0;
    for (const std::string& path : paths)
        pathBytes += path.size();
    // The program's index with these paths, for smart results: resident
    // memory over the idle figure, entries made a batch at a time so that
    // nothing else grows meanwhile.
    malloc_trim(0);
    const size_t idle = residentBytes();
    auto searchIndex = std::make_unique<VESearchIndex>();
    for (size_t start = 0; start < paths.size(); start += VESearchIndex::kMergeBatch) {
        const size_t end = std::min(paths.size(), start + VESearchIndex::kMergeBatch);
        searchIndex->_appendFilePaths(
            entriesFor(std::vector<std::string>(paths.begin() + static_cast<ptrdiff_t>(start),
                                                paths.begin() + static_cast<ptrdiff_t>(end))));
    }
    malloc_trim(0);
    const size_t afterSearchIndex = residentBytes();

    std::vector<VEPathIndex::Entry> entries = entriesFor(paths);

    // The display names, one a line, for grep and fzf.
    QTemporaryDir dir;
    const std::string namesFile = QFile::encodeName(dir.path() + "/names.txt").toStdString();
    {
        QFile file(QString::fromStdString(namesFile));
        if (!file.open(QIODevice::WriteOnly))
            return;
        for (const std::string& path : paths)
            file.write(VESearchNames::displayNameForPath(QString::fromStdString(path)).toUtf8() + '\n');
    }

    malloc_trim(0);
    const size_t before = residentBytes();
    auto index = std::make_unique<VEPathIndex>();
    for (size_t start = 0; start < entries.size(); start += VESearchIndex::kMergeBatch) {
        const size_t end = std::min(entries.size(), start + VESearchIndex::kMergeBatch);
        index->append(entries.data() + start, entries.data() + end, false);
        index->publish();
    }
    const size_t after = residentBytes();
    entries.clear();
    entries.shrink_to_fit();
    malloc_trim(0);

    const std::string needle = VESearchNames::folded(QString::fromLatin1(kMissingText));
    std::vector<double> smart;
    std::vector<double> plain;
    std::vector<double> grep;
    std::vector<double> fzf;
    size_t matches = 0;
    for (auto _ : state) {
        for (int round = 0; round < 11; ++round) {
            grep.push_back(peerSeconds({"grep", "-c", "-F", "-i", kMissingText, namesFile.c_str()}));
            fzf.push_back(peerSeconds({"fzf", "--filter", kMissingText}, namesFile));
            plain.push_back(secondsOf([&] {
                index->forEachMatch(needle, [&](const QString&) {
                    ++matches;
                    return true;
                });
            }));
            smart.push_back(secondsOf([&] {
                matches += searchIndex->rankedFilter(needle, nullptr, nullptr, nullptr, 11, 21).size();
            }));
        }
    }
    state.counters["matches"] = static_cast<double>(matches);
    std::printf("launcher_filter_1m_worst: %.2f ms (target <= 10)\n", best(smart) * 1000);
    std::printf("launcher_filter_plain_1m_worst: %.2f ms (target reference)\n", best(plain) * 1000);
    std::printf("launcher_filter_grep_1m: %.2f ms (target reference)\n", best(grep) * 1000);
    std::printf("launcher_filter_fzf_1m: %.2f ms (target reference)\n", best(fzf) * 1000);
    std::printf("launcher_filter_vs_grep: %.2f ratio (target <= 1.0)\n", best(smart) / best(grep));
    std::printf("launcher_filter_vs_fzf: %.3f ratio (target reference)\n", best(smart) / best(fzf));
    std::printf("launcher_index_memory_1m: %.2f ratio (target <= 2.5)\n",
                static_cast<double>(after - before) / static_cast<double>(pathBytes));
    std::printf("launcher_rss_after_index_1m: %.1f MB (target reference)\n",
                static_cast<double>(afterSearchIndex) / (1024.0 * 1024.0));
    std::printf("launcher_rss_after_index_vs_paths: %.2f ratio (target <= 1.3)\n",
                (static_cast<double>(afterSearchIndex) - static_cast<double>(idle)) /
                    static_cast<double>(pathBytes));
    std::fflush(stdout);
}
BENCHMARK(BM_FilterAndMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IndexingAgainstFind(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string root = prepareTree(QFile::encodeName(dir.path()).toStdString());
    const QString tree = QFile::decodeName(root.c_str());
    const VESearchFolderList folders{{tree, true}};
    auto indexOnce = [&] {
        VESearchIndex index;
        index._backgroundFileSearch({}, folders);
    };
    runFind(root);
    indexOnce();

    std::vector<double> find;
    std::vector<double> indexing;
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            find.push_back(secondsOf([&] { runFind(root); }));
            indexing.push_back(secondsOf(indexOnce));
        }
    }
    std::printf("launcher_indexing_200k: %.1f ms (target reference)\n", best(indexing) * 1000);
    std::printf("launcher_indexing_find_200k: %.1f ms (target reference)\n", best(find) * 1000);
    std::printf("launcher_indexing_vs_find: %.2f ratio (target <= 1.2)\n", best(indexing) / best(find));

    // A real pass on the index's own thread: resident memory afterwards over
    // the idle figure, against the UTF-8 bytes of the paths it indexed.
    malloc_trim(0);
    const size_t idle = residentBytes();
    auto scanned = std::make_unique<VESearchIndex>();
    scanned->setFileSearchPaths(folders);
    scanned->startScan();
    scanned->waitUntilIdle();
    const size_t afterScan = residentBytes();
    size_t scannedBytes = 0;
    for (const QString& path : scanned->filePaths())
        scannedBytes += static_cast<size_t>(path.toUtf8().size());
    std::printf("launcher_rss_after_scan_200k_vs_paths: %.2f ratio (target <= 1.3)\n",
                (static_cast<double>(afterScan) - static_cast<double>(idle)) / static_cast<double>(scannedBytes));
    std::fflush(stdout);
}
BENCHMARK(BM_IndexingAgainstFind)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MainThreadStallDuringScan(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString tree = QFile::decodeName(prepareTree(QFile::encodeName(dir.path()).toStdString()).c_str());
    const VESearchFolderList folders{{tree, true}};
    // The worst lateness of a 1 ms timer on the main thread (a keystroke's
    // filter with smart results every 10 ticks) while `busy` holds; with a scan running, and the
    // same time without one as the machine's own figure.
    const std::string needle = VESearchNames::folded(QString::fromLatin1(kMissingText));
    auto worstLateness = [&](VESearchIndex& index, const std::function<bool()>& busy) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 worst = 0;
        int ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last - 1000000);
            last = now;
            // Its own time and any wait for the scan's merge count into the
            // next tick's lateness.
            if (++ticks % 10 == 0)
                (void)index.rankedFilter(needle, nullptr, nullptr, nullptr, 11, 21);
        });
        clock.start();
        timer.start();
        last = clock.nsecsElapsed();
        while (busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return static_cast<double>(worst) / 1e6;
    };
    double worstStall = 0;
    double worstIdle = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            VESearchIndex index;
            index.setFileSearchPaths(folders);
            QElapsedTimer scanClock;
            scanClock.start();
            index.startScan();
            worstStall = std::max(worstStall, worstLateness(index, [&] { return index.completedScans() == 0; }));
            const qint64 scanTime = scanClock.elapsed();
            QElapsedTimer idleClock;
            idleClock.start();
            worstIdle = std::max(worstIdle, worstLateness(index, [&] { return idleClock.elapsed() < scanTime; }));
        }
    }
    std::printf("launcher_main_thread_stall_idle: %.2f ms (target reference)\n", worstIdle);
    std::printf("launcher_main_thread_stall_during_scan: %.2f ms (target <= 16)\n", worstStall);
    std::fflush(stdout);
}
BENCHMARK(BM_MainThreadStallDuringScan)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LiveAddLatency(benchmark::State& state)
{
    // A live index of a folder: each round creates a file and waits until the
    // index has it (the median of 20), then deletes it and waits until it is gone.
    QTemporaryDir dir;
    const QString docs = dir.path() + QStringLiteral("/Documents");
    QDir().mkpath(docs);
    VESearchIndex index;
    index.setLive(true);
    index.setFileSearchPaths({{docs, true}});
    index.startScan();
    index.waitUntilIdle();
    const auto found = [&index](const std::string& name) {
        return !index.filter(name, nullptr, nullptr, 11, 21, nullptr).isEmpty();
    };
    std::vector<double> added;
    std::vector<double> removed;
    for (auto _ : state) {
        for (int round = 0; round < 20; ++round) {
            const std::string name = "live file " + std::to_string(round) + "x";
            const QByteArray path = QFile::encodeName(docs) + "/" + QByteArray::fromStdString(name) + ".txt";
            QElapsedTimer clock;
            clock.start();
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ::close(fd);
            while (!found(name) && clock.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            added.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            ::unlink(path.constData());
            while (found(name) && clock.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            removed.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    std::printf("launcher_live_add_latency: %.2f ms (target <= 2000)\n", median(added));
    std::printf("launcher_live_remove_latency: %.2f ms (target <= 2000)\n", median(removed));
    std::fflush(stdout);
}
BENCHMARK(BM_LiveAddLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
