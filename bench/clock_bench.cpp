// The clock's tick: the time text, the length update and the redraw request,
// once a second for months. Prints the cost of one tick and the memory that
// 100,000 ticks leave behind (the least of three consecutive windows).
#include "clock/VEClockMenuItem.h"
#include "platform/fake/VEFakePlatform.h"
#include "strip/VECustomWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <malloc.h>

namespace {

// The heaviest text: day and date prefix, seconds, flashing separators, AM/PM,
// bold time only.
VEPlistDictionary busyClock()
{
    VEPlistDictionary d;
    d[QStringLiteral("Enabled")] = true;
    d[QStringLiteral("ShowSeconds")] = true;
    d[QStringLiteral("ShowAMPM")] = true;
    d[QStringLiteral("FlashSeparators")] = true;
    d[QStringLiteral("BoldText")] = true;
    d[QStringLiteral("BoldTimeOnly")] = true;
    d[QStringLiteral("FontSize")] = 14;
    d[QStringLiteral("DayFormatString")] = QStringLiteral("%a");
    d[QStringLiteral("DateFormatString")] = QStringLiteral("%b %e");
    return d;
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Figures {
    double tickMicroseconds = -1;
    long heapGrowthBytes = 0;
    long residentGrowthKiB = 0;
    bool memoryMeasured = false;
    ~Figures()
    {
        if (tickMicroseconds >= 0)
            std::printf("clock_tick: %.2f us (target <= 50 us)\n", tickMicroseconds);
        if (memoryMeasured) {
            std::printf("clock_heap_growth_after_100000_ticks: %ld bytes (target 0 bytes)\n", heapGrowthBytes);
            std::printf("clock_rss_growth_after_100000_ticks: %ld KiB (target 0 KiB)\n", residentGrowthKiB);
        }
        std::fflush(stdout);
    }
} gFigures;

// A clock shown in a strip-like window, so that redraw requests are real.
struct ClockInStrip {
    ClockInStrip() : window(VERect(200, 878, 300, 22))
    {
        const VEPlistDictionary d = busyClock();
        clock = std::make_unique<VEClockMenuItem>(&d);
        clock->setParent(&window);
        window.show();
        QCoreApplication::processEvents();
    }
    ~ClockInStrip() { clock.reset(); }
    VECustomWindow window;
    std::unique_ptr<VEClockMenuItem> clock;
};

void advance(VEFakeTimeSource* time)
{
    time->mNow = time->mNow.addSecs(1);
}

void BM_ClockTick(benchmark::State& state)
{
    VEFakeTimeSource* time = fakePlatform().time;
    time->mNow = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 1));
    ClockInStrip strip;
    for (auto _ : state) {
        advance(time);
        strip.clock->doClock();
    }
    state.SetItemsProcessed(state.iterations());
}

// Batches of 1,000 ticks, timed by hand: the figure is the mean of all batches.
void BM_ClockTickTimed(benchmark::State& state)
{
    VEFakeTimeSource* time = fakePlatform().time;
    time->mNow = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 1));
    ClockInStrip strip;
    double total = 0;
    long ticks = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            advance(time);
            strip.clock->doClock();
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        ticks += 1000;
        gFigures.tickMicroseconds = total / static_cast<double>(ticks) * 1e6;
    }
}

void BM_ClockMemoryAfter100000Ticks(benchmark::State& state)
{
    constexpr int kTicks = 100000;
    constexpr int kWindows = 3;
    VEFakeTimeSource* time = fakePlatform().time;
    for (auto _ : state) {
        time->mNow = QDateTime(QDate(2026, 3, 1), QTime(23, 50, 0));
        ClockInStrip strip;
        // Warm up: every day and month name, every digit, drawn and measured
        // once (the font caches fill with their glyphs), then a minute of ticks.
        for (int hour = 0; hour < 24 * 62; ++hour) {
            time->mNow = time->mNow.addSecs(3600);
            strip.clock->doClock();
        }
        for (int i = 0; i < 60; ++i) {
            advance(time);
            strip.clock->doClock();
        }
        QCoreApplication::processEvents();
        // Each window ends showing the time it began with, so that the text
        // the clock holds is the same size at both ends: only memory the ticks
        // left behind counts. The least of three consecutive windows is the
        // figure: a leak grows in every window, while a buffer of the event
        // loop that grows once (GLib's poll list, under load) shows in one.
        long leastHeap = -1;
        long leastResident = -1;
        for (int window = 0; window < kWindows; ++window) {
            const QDateTime start = time->mNow;
            const long rssBefore = residentKiB();
            const long heapBefore = static_cast<long>(mallinfo2().uordblks);
            for (int i = 0; i < kTicks; ++i) {
                advance(time);
                strip.clock->doClock();
                if (i % 1000 == 0)
                    QCoreApplication::processEvents(); // redraws and deferred deletes, as the event loop would
            }
            time->mNow = start;
            strip.clock->doClock();
            QCoreApplication::processEvents();
            const long heap = static_cast<long>(mallinfo2().uordblks) - heapBefore;
            const long resident = residentKiB() - rssBefore;
            leastHeap = window == 0 ? heap : std::min(leastHeap, heap);
            leastResident = window == 0 ? resident : std::min(leastResident, resident);
        }
        gFigures.heapGrowthBytes = leastHeap;
        gFigures.residentGrowthKiB = leastResident;
        gFigures.memoryMeasured = true;
    }
}

} // namespace

BENCHMARK(BM_ClockTick);
BENCHMARK(BM_ClockTickTimed)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClockMemoryAfter100000Ticks)->Iterations(1)->Unit(benchmark::kMillisecond);
