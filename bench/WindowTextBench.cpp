// A bounded window-text read of a window of 3000 labels against a full walk
// of the same tree, in one run: the bounded read stops once the newest 800
// characters are in, so it should cost a small fraction of the walk.
// Prints both times and their ratio.
#include "judgement/WindowText.h"
#include "platform/LiveClock.h"

#include "FakeAccessibilityReader.h"

#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr std::int32_t kPid = 4321;
constexpr int kLabels = 3000;
constexpr int kRounds = 200;

template <class F>
double microsecondsPerRound(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) f();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRounds;
}

} // namespace

int main()
{
    FakeAccessibilityReader reader;
    std::vector<FakeAccessibilityReader::NodePtr> labels;
    for (int i = 0; i < kLabels; ++i) {
        labels.push_back(FakeAccessibilityReader::node("AXStaticText", "message " + std::to_string(i) + " of the long chat history"));
    }
    auto& app = reader.addApp(kPid);
    app.focusedWindow = FakeAccessibilityReader::node("AXWindow", std::nullopt, labels);
    app.root->children = {app.focusedWindow};

    LiveClock clock;
    WindowText windowText(reader, clock, {"com.halvek.qel.desktop", 1});
    const WindowText::Node<AXElement> tree{
        [&](const AXElement& e) { return reader.string(e, AXAttribute::role); },
        [&](const AXElement& e) { return reader.string(e, AXAttribute::subrole); },
        [&](const AXElement& e) { return reader.string(e, AXAttribute::value); },
        [&](const AXElement& e) { return reader.children(e); },
    };

    std::size_t sink = 0;
    const double bounded = microsecondsPerRound([&] { sink += windowText.read(kPid, "com.example.chat").text->size(); });
    const double full = microsecondsPerRound([&] {
        sink += WindowText::collectNewest<AXElement>(app.focusedWindow, tree, std::numeric_limits<std::size_t>::max(), 1000,
                                                     clock.uptime() + std::chrono::hours(1), std::numeric_limits<std::size_t>::max(), clock)
                    .size();
    });
    std::printf("window text, %d labels: bounded read %.1f us, full walk %.1f us, ratio %.3f (%zu)\n", kLabels, bounded, full,
                bounded / full, sink % 10);
    return 0;
}
