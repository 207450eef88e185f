// Ranking a session's recorded time: 500 segments over a few dozen
// subjects, with both timelines marked, against a loop that only clips the
// same segments to the window; the ratio reads alike on any machine.

#include "RatioReporter.h"
#include "judgement/BrowserCatalog.h"
#include "judgement/OnContext.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Start time in milliseconds since the epoch. All segment times and durations below are in
// milliseconds.
constexpr double kStart = 1'700'000'000'000;
constexpr int kSegments = 500;

// Only the Chrome bundle is a browser, a web browser or Chromium. No bundle has a Chromium name.
class Browsers final : public BrowserCatalog {
public:
    bool isBrowser(std::string_view bundle) const override { return bundle == "com.google.Chrome"; }
    bool isWebBrowser(std::string_view bundle) const override { return isBrowser(bundle); }
    bool isChromium(std::string_view bundle) const override { return isBrowser(bundle); }
    bool isSafari(std::string_view) const override { return false; }
    std::optional<std::string> chromiumName(std::string_view) const override { return std::nullopt; }
};

struct Session {
    std::vector<ActivitySegment> segments;
    JudgedTimeline judged;
    NotADestination::Timeline between;
    double end = kStart;
};

// Segments run back to back, each starting where the last ended. Durations are 20000 + (i % 7) ×
// 15000 ms, from 20 s up to 110 s when i % 7 = 6.
Session makeSession()
{
    Session session;
    double at = kStart;
    for (int i = 0; i < kSegments; ++i) {
        ActivitySegment segment;
        segment.startedAt = at;
        segment.endedAt = at + 20000 + (i % 7) * 15000;
        segment.idleMs = (i % 5) * 1000.0;
        segment.typingMs = (i % 3) * 2000.0;
        segment.charsAdded = i % 40;
        // Every third segment is a Chrome window on one of 23 hosts. The rest spread over 11 apps
        // and 17 document titles, giving a few dozen distinct subjects.
        if (i % 3 == 0) {
            segment.appBundle = "com.google.Chrome";
            segment.appName = "Google Chrome";
            segment.windowTitle = "site" + std::to_string(i % 23) + ".example.com";
        } else {
            segment.appBundle = "com.example.app" + std::to_string(i % 11);
            segment.appName = "Tool " + std::to_string(i % 11);
            segment.docTitle = "Document number " + std::to_string(i % 17) + " with a rather long title";
        }
        // Each subject gets a verdict cycling relevant, uncertain, distracting by i % 3, noted 5 s
        // into the segment. Every fourth subject is also marked on the second timeline, noted 2 s
        // in.
        const auto subject = JudgedTimeline::subject(segment, Browsers());
        static const JudgedTimeline::Verdict verdicts[] = {JudgedTimeline::Verdict::relevant, JudgedTimeline::Verdict::uncertain,
            JudgedTimeline::Verdict::distracting};
        session.judged.note(*subject, verdicts[i % 3], at + 5000);
        session.between.note(*subject, i % 4 == 0, at + 2000);
        at = segment.endedAt;
        session.segments.push_back(std::move(segment));
    }
    session.end = at;
    return session;
}

const Session& session()
{
    static const Session made = makeSession();
    return made;
}

void BM_Rank(benchmark::State& state)
{
    const Session& s = session();
    const Browsers browsers;
    const std::vector<std::string> apps{"Tool 1", "Tool 2 / Tool 3"}, sites{"site1.example.com", "site 2"}, learned{"app:com.example.app4"};
    for (auto _ : state) {
        auto result = OnContext::compute(s.segments, kStart, s.end, apps, sites, learned, {"Tool 7"}, {"tool 9"}, {"Tool 5"}, s.judged, s.between, browsers);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Rank);

void BM_ClipOnly(benchmark::State& state)
{
    const Session& s = session();
    for (auto _ : state) {
        double total = 0;
        // The baseline clips each segment to the window [kStart, end] and clamps negative overlaps
        // at zero. Every segment already lies inside the window, but the same arithmetic still
        // runs for all 500.
        for (const auto& segment : s.segments) total += std::max(0.0, std::min(s.end, segment.endedAt) - std::max(kStart, segment.startedAt));
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ClipOnly);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("ranking 500 segments with both timelines", "BM_Rank", "BM_ClipOnly");
    benchmark::Shutdown();
    return 0;
}
