// Re-layout of the strip: a strip view of 50 items (every other one 20 points,
// the rest 35, a few disabled) laid out from scratch, in both control-strip
// layouts and in the bar's layout.
#include "strip/VEMenuItem.h"
#include "strip/VEMenuView.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

class FixedItem final : public VEMenuItem {
public:
    explicit FixedItem(float length) : VEMenuItem(VERect(0, 0, 0, kItemHeight)), mFixed(length)
    {
        FixedItem::_updateLength();
    }
    void _updateLength() override { _setLengthAndUpdate(mFixed); }

private:
    float mFixed;
};

// The mean time of one re-layout in the last (reported) run of each layout, in
// microseconds; the slowest layout is the figure.
struct Figure {
    double microseconds[3] = {-1, -1, -1};
    ~Figure()
    {
        double worst = -1;
        for (double value : microseconds)
            worst = value > worst ? value : worst;
        if (worst >= 0)
            std::printf("strip_relayout_50_items: %.1f us (target < 1000 us)\n", worst);
    }
} gFigure;

void fill(VEMenuView& view)
{
    QList<VEMenuItem*> items;
    for (int i = 0; i < 50; ++i) {
        auto* item = new FixedItem(i % 2 ? 35.0f : 20.0f);
        item->setEnabled(i % 7 != 3);
        items.append(item);
    }
    view.setMenuItems(items);
}

void BM_StripRelayout50(benchmark::State& state)
{
    VEMenuView view;
    view.setAutoCollapses(false);
    fill(view);
    view.setShowsDragBar(state.range(0) != 2);
    view.setDisplaysFlipped(state.range(0) != 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        view.updateAndResize(true);
        benchmark::DoNotOptimize(view.width());
    }
    const auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
    const double mean = elapsed.count() / static_cast<double>(state.iterations());
    if (state.iterations() > 0)
        gFigure.microseconds[state.range(0)] = mean;
}
// 0: drag bar, not flipped; 1: drag bar, flipped (the usual control strip); 2: the bar.
BENCHMARK(BM_StripRelayout50)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
