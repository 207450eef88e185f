// One sweep of the top bands on two screens as the menu-bar room runs it
// (the frontmost application, the top panels' struts read over X, the
// menus and status-item halves), then each screen's free room and the
// clock's fit in it, against one read of _NET_ACTIVE_WINDOW on a
// connection of its own, in the same run. Needs an X display with a window
// manager (scripts/bench runs it in a private session).
#include "RatioReporter.h"
#include "flip_timer/FlipFit.h"
#include "flip_timer/MenuBarReading.h"
#include "flip_timer/MenuBarSweep.h"
#include "platform/LiveClock.h"
#include "platform/LiveMenuBarAX.h"
#include "platform/X11Desktop.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Two 1280 × 800 screens side by side, the primary on the left.
class TwoScreens final : public ScreenInfo {
public:
    std::vector<BarGeometry::Screen> screens() const override
    {
        return {{"left", {0, 0, 1280, 800}, {0, 0, 1280, 776}, 0, std::nullopt},
                {"right", {1280, 0, 1280, 800}, {1280, 0, 1280, 776}, 0, std::nullopt}};
    }
    ScreenPoint pointer() const override { return {}; }
    double menuBarHeight() const override { return 24; }
    Signal<>& changed() override { return changed_; }

private:
    Signal<> changed_;
};

const FlipFit::Widths kBenchWidths{60, 10, 40, 8, 6, 8, 8, 4, 6};

std::unique_ptr<X11Desktop> reference;
TwoScreens screens;
std::unique_ptr<LiveMenuBarAX> ax;
LiveClock clock;

void BM_ActiveWindowRead(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(reference->activeWindow());
}
BENCHMARK(BM_ActiveWindowRead);

void BM_MenuBarRoomSweepTwoScreens(benchmark::State& state)
{
    const auto all = screens.screens();
    for (auto _ : state) {
        MenuBarReading reading;
        reading.menus = MenuBarSweep::menus(*ax);
        reading.items = MenuBarSweep::items(*ax, clock);
        for (const auto& screen : all) {
            const auto room = reading.room(screen, all.front().frame.maxY());
            benchmark::DoNotOptimize(FlipFit::decide(screen.notchWidth, room, kBenchWidths));
        }
    }
}
BENCHMARK(BM_MenuBarRoomSweepTwoScreens);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    reference = X11Desktop::connect();
    if (!reference || !reference->hasWindowManager()) {
        std::fprintf(stderr, "needs an X display with a window manager (run under scripts/test-session)\n");
        return 1;
    }
    ax = std::make_unique<LiveMenuBarAX>(screens, static_cast<std::int32_t>(getpid()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("one menu-bar room sweep on two screens, per _NET_ACTIVE_WINDOW read", "BM_MenuBarRoomSweepTwoScreens",
                        "BM_ActiveWindowRead");
    ax.reset();
    reference.reset();
    benchmark::Shutdown();
    return 0;
}
