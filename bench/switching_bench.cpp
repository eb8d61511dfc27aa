// The application switcher: its menu rebuilt on every click with 50 running
// applications (icons warm), beside a plain menu of 50 titled entries as the
// peer; and the memory that 10,000 front-application changes with
// auto-hide-others on leave behind.
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VENotificationCenter.h"
#include "services/VEDesktop.h"
#include "switching/VEApplicationSwitcherMenuItem.h"

#include <QCoreApplication>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

// Number of fake applications, and also the number of entries in the peer menu.
constexpr int kApplications = 50;

struct Figures {
    double rebuildMilliseconds = -1;
    double peerMilliseconds = -1;
    // Zero is a real result here, so memoryMeasured, not a sentinel value, decides whether the
    // line is printed.
    long heapGrowthBytes = 0;
    bool memoryMeasured = false;
    ~Figures()
    {
        if (rebuildMilliseconds >= 0)
            std::printf("switcher_menu_rebuild_50_apps: %.3f ms (target <= 5 ms)\n", rebuildMilliseconds);
        // The ratio is printed only when the peer ran with a positive time, so the division is
        // never by zero.
        if (rebuildMilliseconds >= 0 && peerMilliseconds > 0) {
            std::printf("plain_qmenu_50_entries_peer: %.3f ms (target none)\n", peerMilliseconds);
            std::printf("switcher_menu_rebuild_vs_plain_qmenu: %.2f x (target none)\n",
                        rebuildMilliseconds / peerMilliseconds);
        }
        if (memoryMeasured)
            std::printf("switcher_heap_growth_after_10000_front_changes: %ld bytes (target 0 bytes)\n",
                        heapGrowthBytes);
        std::fflush(stdout);
    }
} gFigures;

// Gives the fake exactly 50 applications: clearing first keeps repeated calls from adding to
// earlier ones. The third argument is false for every third index (0, 3, 6, …). Returns the
// handles in the order the applications were added.
std::vector<VEApplicationHandle> addApplications(VEFakeProcesses* processes)
{
    processes->mProcesses.clear();
    processes->mFileManagerLocation = QStringLiteral("/usr/share/applications/org.example.Files.desktop");
    std::vector<VEApplicationHandle> serials;
    for (int i = 0; i < kApplications; ++i)
        serials.push_back(processes->addApplication(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i),
                                                    QStringLiteral("Application %1").arg(i), i % 3 != 0));
    return serials;
}

// Settings for a switcher item with every display option on; only auto-hide varies.
VEPlistDictionary fullMenu(bool autoHide)
{
    VEPlistDictionary d;
    d[QStringLiteral("ClassName")] = QStringLiteral("VEApplicationSwitcherMenuItem");
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("AutoHide")] = autoHide;
    d[QStringLiteral("HideDesktop")] = false;
    d[QStringLiteral("ShowIcon")] = true;
    d[QStringLiteral("ShowText")] = true;
    d[QStringLiteral("SortAlphabetically")] = true;
    d[QStringLiteral("DimHiddenApps")] = true;
    d[QStringLiteral("ShowAutoHideOption")] = true;
    d[QStringLiteral("ShowHideOptions")] = true;
    return d;
}

void BM_SwitcherMenuRebuild(benchmark::State& state)
{
    const auto serials = addApplications(fakePlatform().processes);
    // The eighth application, "Application 7", is made active.
    fakePlatform().processes->setActive(serials[7]);
    const VEPlistDictionary d = fullMenu(false);
    VEApplicationSwitcherMenuItem item(&d);
    item.updateApplicationList(); // icons warm
    // Runs the events the first fill queued, before any timing starts.
    QCoreApplication::processEvents();
    double total = 0;
    long rebuilds = 0;
    bool dims = true;
    for (auto _ : state) {
        // The menu is kept while nothing it shows changes: a changed setting
        // each time makes every pass a whole refill.
        dims = !dims;
        item.setDimsHiddenApps(dims);
        // Only the rebuild is timed: the setting change and event processing fall outside the
        // span.
        const auto start = std::chrono::steady_clock::now();
        item.updateApplicationList();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // With UseManualTime, this elapsed span is the time the library reports for the iteration.
        state.SetIterationTime(elapsed);
        total += elapsed;
        ++rebuilds;
        QCoreApplication::processEvents(); // the old menu's deferred deletion
    }
    // Mean milliseconds per rebuild. Iterations(200) fixes the count, so rebuilds is 200.
    gFigures.rebuildMilliseconds = total / double(rebuilds) * 1e3;
}

// The peer: a menu of 50 titled, checkable entries, nothing asked of anyone.
void BM_PlainMenuPeer(benchmark::State& state)
{
    double total = 0;
    long builds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto menu = std::make_unique<QMenu>();
        for (int i = 0; i < kApplications; ++i) {
            QAction* action = menu->addAction(QStringLiteral("Application %1").arg(i));
            action->setCheckable(true);
            action->setData(i);
        }
        // Destroying the menu falls inside the timed span, so building and tearing down are both
        // counted.
        menu.reset();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        ++builds;
    }
    gFigures.peerMilliseconds = total / double(builds) * 1e3;
}

// Runs once because of Iterations(1), and reports the bytes still allocated after the changes
// rather than a time.
void BM_SwitcherMemoryAfter10000FrontChanges(benchmark::State& state)
{
    constexpr int kChanges = 10000;
    VEFakeProcesses* processes = fakePlatform().processes;
    for (auto _ : state) {
        const auto serials = addApplications(processes);
        const VEPlistDictionary d = fullMenu(true);
        VEApplicationSwitcherMenuItem item(&d);
        // Makes application i mod 50 active and posts the front-application notification; for
        // example, i = 57 selects serials[7].
        auto change = [&](int i) {
            processes->setActive(serials[size_t(i) % serials.size()]);
            VENotificationCenter::defaultCenter().postNotificationName(kVelmoraFrontApplicationDidChangeNotification,
                                                                       nullptr);
            // The fake's request log is the fake's own memory, not the switcher's.
            processes->mShowHideRequests.clear();
            processes->mFrontRequests.clear();
        };
        // Warm up: every application once in front (icons, names, caches).
        for (int i = 0; i < 2 * kApplications; ++i)
            change(i);
        QCoreApplication::processEvents();
        // mallinfo2().uordblks is the number of bytes malloc has handed out and not freed. It is
        // read after pending events run, so warm-up leftovers are already counted in the baseline.
        const long heapBefore = static_cast<long>(mallinfo2().uordblks);
        for (int i = 0; i < kChanges; ++i) {
            change(i);
            // Queued events run at i = 0, 1000, …, 9000, so deferred work is drained during the
            // loop and does not all pile up at the end.
            if (i % 1000 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        // The difference can be negative if memory was freed below the baseline.
        gFigures.heapGrowthBytes = static_cast<long>(mallinfo2().uordblks) - heapBefore;
        gFigures.memoryMeasured = true;
    }
}

} // namespace

// Both menu benchmarks report only the spans set with SetIterationTime, over a fixed 200
// iterations each.
BENCHMARK(BM_SwitcherMenuRebuild)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMenuPeer)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitcherMemoryAfter10000FrontChanges)->Iterations(1)->Unit(benchmark::kMillisecond);
