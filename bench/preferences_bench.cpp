// Reading a preferences domain the size a full strip makes (twenty item
// dictionaries), checked and parsed, and writing it to disk at once the way the
// program does at quit.
#include "services/VEPropertyList.h"
#include "services/VEUserDefaults.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>

namespace {

// Builds the domain under test: a "MenuItems" array of 20 dictionaries plus "DisplayMode" and
// "ControlStripOrigin". Each item has a class name, a numbered title, two flags, a 512-byte
// "Image" filled with the item's index, and a "Paths" array of 10 strings.
VEPlistDictionary typicalDomain()
{
    VEPlistArray items;
    for (int i = 0; i < 20; ++i) {
        VEPlistDictionary item{{QStringLiteral("ClassName"), QStringLiteral("VEListMenuItem")},
                               {QStringLiteral("Title"), QStringLiteral("Menü %1").arg(i)},
                               {QStringLiteral("Enabled"), true},
                               {QStringLiteral("DropShadow"), false},
                               {QStringLiteral("Image"), QByteArray(512, static_cast<char>(i))}};
        VEPlistArray paths;
        for (int p = 0; p < 10; ++p)
            paths.emplace_back(QStringLiteral("/home/someone/Documents/Folder %1/File %2.txt").arg(i).arg(p));
        // "Paths" is added after the initializer list because it is filled by the loop above; the
        // array is moved in, not copied.
        item.emplace(QStringLiteral("Paths"), std::move(paths));
        items.emplace_back(std::move(item));
    }
    return {{QStringLiteral("MenuItems"), std::move(items)},
            {QStringLiteral("DisplayMode"), 1},
            {QStringLiteral("ControlStripOrigin"), QStringLiteral("{1383, 828}")}};
}

// Results the benchmarks leave behind, printed by the destructor when the program ends. -1 means
// the benchmark did not run, and its line is skipped.
struct Figures {
    double readMicroseconds = -1;
    double synchronizeMilliseconds = -1; // wall time: it waits for the disk
    ~Figures()
    {
        if (readMicroseconds >= 0)
            std::printf("preferences_read_20_items: %.0f us (target <= 5000 us)\n", readMicroseconds);
        if (synchronizeMilliseconds >= 0)
            std::printf("preferences_synchronize_20_items: %.2f ms (target <= 50 ms)\n", synchronizeMilliseconds);
        std::fflush(stdout);
    }
};
Figures gFigures;

// Mean seconds per iteration. Clamping the count to at least 1 avoids dividing by zero when no
// iteration ran; for example, 2 s over 400 iterations gives 0.005 s.
double perIteration(std::chrono::steady_clock::duration total, int64_t iterations)
{
    return std::chrono::duration<double>(total).count() / static_cast<double>(std::max<int64_t>(iterations, 1));
}

void BM_ReadTypicalDomain(benchmark::State& state)
{
    // Processor time: reading does no waiting, and wall time on a busy machine
    // would measure the other programs.
    const QByteArray xml = VEPlistValue(typicalDomain()).toXml();
    // The clock starts after the XML is produced, so only parsing is counted.
    const std::clock_t start = std::clock();
    for (auto _ : state)
        benchmark::DoNotOptimize(VEPlistValue::fromData(xml));
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // Processor seconds per parse, in microseconds; for example, 0.5 s over 250 iterations gives
    // 2000 us.
    gFigures.readMicroseconds = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1)) * 1e6;
    // Lets the library report throughput: every iteration reads the whole XML once.
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_ReadTypicalDomain);

void BM_SynchronizeTypicalDomain(benchmark::State& state)
{
    // A fresh folder that is removed when it goes out of scope, so each run starts with no stored
    // domain.
    QTemporaryDir folder;
    VEUserDefaults defaults(folder.path());
    const VEPlistDictionary domain = typicalDomain();
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The counter grows every pass, so each pass sets a "Round" value that differs from the
        // last one.
        defaults.setIntegerForKey(++round, QStringLiteral("Round"));
        // Every key of the domain is set again before each write.
        for (const auto& [key, value] : domain)
            defaults.setObjectForKey(value, key);
        benchmark::DoNotOptimize(defaults.synchronize());
    }
    // Wall time from steady_clock, in milliseconds.
    gFigures.synchronizeMilliseconds = perIteration(std::chrono::steady_clock::now() - start, state.iterations()) * 1e3;
}
BENCHMARK(BM_SynchronizeTypicalDomain)->Unit(benchmark::kMillisecond);

} // namespace
