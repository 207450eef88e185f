// Judging one foreground (catalogue, dual-use reading, session lists and the
// always-allow list together) and one relevance score with the real word
// vectors. Targets: under 20 microseconds per judgement, under 200
// microseconds per score. Each prints as a ratio to what a simple rule-based
// blocker does for the same foreground in the same run: the session's lists
// as case-blind regular expressions searched in the title and address.
#include "RatioReporter.h"
#include "judgement/AlwaysAllow.h"
#include "judgement/BrowserCatalog.h"
#include "judgement/Distractor.h"
#include "judgement/LiveWordEmbedding.h"
#include "judgement/WorkRelevance.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <regex>

namespace {

// A browser catalogue with two fixed bundles. Chrome is a Chromium browser with a display name,
// Firefox is a browser but not Chromium, and no bundle counts as Safari. Every other bundle, such
// as the VS Code and Spotify foregrounds below, is treated as no browser at all.
class BenchBrowsers final : public BrowserCatalog {
public:
    bool isBrowser(std::string_view bundle) const override { return bundle == "com.google.Chrome" || bundle == "org.mozilla.firefox"; }
    bool isWebBrowser(std::string_view bundle) const override { return isBrowser(bundle); }
    bool isChromium(std::string_view bundle) const override { return bundle == "com.google.Chrome"; }
    bool isSafari(std::string_view) const override { return false; }
    std::optional<std::string> chromiumName(std::string_view bundle) const override
    {
        if (bundle == "com.google.Chrome") return "Google Chrome";
        return std::nullopt;
    }
};

// Five foregrounds, three Chrome tabs and two non-browser apps with no tab, are built once on
// first call through a function-local static. Both benchmarks therefore walk the same list in the
// same order.
const std::vector<Distractor::Foreground>& foregrounds()
{
    static const std::vector<Distractor::Foreground> list{
        {"com.google.Chrome", "Google Chrome",
            PageTab{"https://www.youtube.com/results?search_query=postgres+index+tuning", "postgres index tuning - YouTube"},
            "postgres index tuning - YouTube - Google Chrome", 0},
        {"com.google.Chrome", "Google Chrome", PageTab{"https://www.reddit.com/r/programming/", "programming"},
            "r/programming - Google Chrome", 0},
        {"com.google.Chrome", "Google Chrome", PageTab{"https://docs.python.org/3/library/asyncio.html", "asyncio"},
            "asyncio — Python 3 documentation", 0},
        {"com.microsoft.VSCode", "Code", std::nullopt, "indexer.py — search-service", 0},
        {"com.spotify.client", "Spotify", std::nullopt, "Deep Focus", 0},
    };
    return list;
}

// The lists mix site: entries, app names and plain phrases, and all of them are matched against
// the same foregrounds. The regex baseline compiles each entry exactly as written, so
// "site:github.com" is searched as a pattern that includes its "site:" prefix.
Distractor::SessionLists session()
{
    Distractor::SessionLists lists;
    lists.restrict = {"site:news.ycombinator.com", "Slack", "twitter"};
    lists.allow = {"Visual Studio Code", "site:github.com", "Terminal", "chrome"};
    lists.allowTerms = {"search service", "index tuning", "postgres"};
    lists.topicSites = {"stackoverflow.com"};
    return lists;
}

void BM_JudgeForeground(benchmark::State& state)
{
    const BenchBrowsers browsers;
    const auto lists = session();
    // Always-allow membership is a linear scan that compares each row's subject with the key made
    // from the foreground's app name.
    const std::vector<AlwaysAllow::Row> alwaysListed{{"slack", false}, {"xcode", false}, {"figma", false}};
    const Distractor::PageMentions noPageText;
    const auto& all = foregrounds();
    std::size_t next = 0;
    // Foregrounds are taken round-robin: iteration k uses index k % 5, so iteration 7 judges index
    // 2, the Python docs tab.
    for (auto _ : state) {
        const auto& fg = all[next];
        next = (next + 1) % all.size();
        // One timed judgement is judge, both subject keys and the always-allow lookup together.
        // The ratio compares that whole bundle against the regex searches for the same foreground.
        auto judgement = Distractor::judge(browsers, noPageText, fg, lists);
        auto subject = Distractor::subjectKey(browsers, fg.bundle, fg.tab);
        const auto alwaysKey = AlwaysAllow::subjectKey(fg.appName);
        const bool always = std::any_of(alwaysListed.begin(), alwaysListed.end(),
            [&alwaysKey](const AlwaysAllow::Row& row) { return row.subject == alwaysKey; });
        // DoNotOptimize keeps the three results, which are otherwise unused, from being discarded.
        benchmark::DoNotOptimize(judgement);
        benchmark::DoNotOptimize(subject);
        benchmark::DoNotOptimize(always);
    }
}
BENCHMARK(BM_JudgeForeground)->Unit(benchmark::kMicrosecond);

void BM_RegexLists(benchmark::State& state)
{
    const auto lists = session();
    std::vector<std::regex> patterns;
    // Patterns are compiled once, outside the timed loop, and case-insensitively. The four lists
    // give 3 + 4 + 3 + 1 = 11 patterns, so only the searching is timed.
    for (const auto* list : {&lists.restrict, &lists.allow, &lists.allowTerms, &lists.topicSites}) {
        for (const auto& entry : *list) patterns.emplace_back(entry, std::regex::icase);
    }
    const auto& all = foregrounds();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& fg = all[next];
        next = (next + 1) % all.size();
        // The searched text is the title, a space, then the tab's address. A foreground with no
        // tab contributes only its title and a trailing space.
        const std::string text = fg.windowTitle.value_or("") + " " + (fg.tab ? fg.tab->url : std::string());
        int hits = 0;
        // Every pattern is searched, with no early exit on a hit, so each iteration costs all 11
        // searches whatever matches.
        for (const auto& pattern : patterns) hits += std::regex_search(text, pattern) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_RegexLists)->Unit(benchmark::kMicrosecond);

void BM_RelevanceScore(benchmark::State& state)
{
    // The table is loaded once per process through a static. When it is absent, the benchmark is
    // skipped with an error instead of timing a score that cannot be computed.
    static const LiveWordEmbedding embedding(ZELKOR_WORD_VECTORS_TABLE);
    if (!embedding.available()) {
        state.SkipWithError("no word vector table; build the zelkor_word_vectors target");
        return;
    }
    const WorkRelevance::Work work{"Tune the search service's postgres indexes", {"index tuning", "query planner"}};
    // Three pages are cycled like the foregrounds: an on-topic video, an off-topic thread, and an
    // app with no host.
    const std::vector<WorkRelevance::Foreground> pages{
        {std::nullopt, "www.youtube.com", "How to tune PostgreSQL indexes for faster queries"},
        {std::nullopt, "www.reddit.com", "What are you watching this weekend? Movie thread"},
        {"Spotify", std::nullopt, "Deep Focus playlist for concentration"},
    };
    std::size_t next = 0;
    for (auto _ : state) {
        auto score = WorkRelevance::score(embedding, work, pages[next]);
        next = (next + 1) % pages.size();
        benchmark::DoNotOptimize(score);
    }
}
BENCHMARK(BM_RelevanceScore)->Unit(benchmark::kMicrosecond);

} // namespace

// The reporter collects every timing during the run, and both ratios are printed afterwards
// against the same regex baseline.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("one judgement against a rule-based blocker's", "BM_JudgeForeground", "BM_RegexLists");
    reporter.printRatio("one relevance score against a rule-based blocker's", "BM_RelevanceScore", "BM_RegexLists");
    benchmark::Shutdown();
    return 0;
}
