// A rebuilt menu of 100 entries (documents of a few types, applications,
// folders with icons of their own and plain folders) asks the icon manager for
// each entry's icon; the cache is warm.
#include "services/VEIconManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kMenuEntries = 100;

QStringList makeMenuEntries(const QString& root)
{
    static const char* const kTypes[] = {"txt", "pdf", "png", "odt", "mp3"};
    QStringList paths;
    // Loops until 100 paths exist, and i % 5 picks the kind: a document, an .app folder, a plain
    // folder, or a Music folder inside another folder.
    for (int i = 0; paths.size() < kMenuEntries; ++i) {
        QString path;
        switch (i % 5) {
        case 0:
        case 1:
            // The extension index is i % 5 plus (i / 5) % 3. For example, i = 6 gives 1 + 1 = 2,
            // so "Document 6.png".
            path = root + QStringLiteral("/Document %1.%2").arg(i).arg(QLatin1String(kTypes[i % 5 + (i / 5) % 3]));
            break;
        case 2:
            path = root + QStringLiteral("/Tool %1.app").arg(i);
            QDir().mkpath(path);
            break;
        case 3:
            path = root + QStringLiteral("/Project %1").arg(i);
            QDir().mkpath(path);
            break;
        default:
            path = root + QStringLiteral("/Place %1/Music").arg(i);
            QDir().mkpath(path);
            break;
        }
        // Only the documents do not exist yet, because mkpath has already made the folders. Each
        // document gets one byte, so it is not empty.
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        paths.append(path);
    }
    return paths;
}

void BM_RebuiltMenuOf100Icons(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList entries = makeMenuEntries(dir.path());
    // The shared manager's cache outlives each rebuild, so lookups after the first are warm.
    VEIconManager& manager = VEIconManager::sharedIconManager();
    auto rebuild = [&] {
        qint64 keys = 0;
        for (const QString& path : entries)
            keys += manager.iconForFileSmallDimmed(path, true, false).cacheKey();
        benchmark::DoNotOptimize(keys);
    };
    rebuild(); // warm the cache

    // Starts at 1e9 seconds so the first sample always replaces it.
    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rebuild();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, seconds);
        // With UseManualTime, the framework reports this time instead of its own.
        state.SetIterationTime(seconds);
    }
    // The target of 0.2 ms for 100 entries allows about 2 µs per icon.
    std::printf("icon_manager_menu_of_100_warm: %.3f ms (target <= 0.2 ms)\n", best * 1000);
    std::fflush(stdout);
}
BENCHMARK(BM_RebuiltMenuOf100Icons)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
