// Judging one foreground (catalogue, dual-use reading, session lists and the
// always-allow list together) and one relevance score with the real word
// vectors. Targets: under 20 microseconds per judgement, under 200
// microseconds per score. Google Benchmark prints the time per call.
#include "judgement/AlwaysAllow.h"
#include "judgement/BrowserCatalog.h"
#include "judgement/Distractor.h"
#include "judgement/LiveWordEmbedding.h"
#include "judgement/WorkRelevance.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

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
    const std::vector<AlwaysAllow::Row> alwaysListed{{"slack", false}, {"xcode", false}, {"figma", false}};
    const Distractor::PageMentions noPageText;
    const auto& all = foregrounds();
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& fg = all[next];
        next = (next + 1) % all.size();
        auto judgement = Distractor::judge(browsers, noPageText, fg, lists);
        auto subject = Distractor::subjectKey(browsers, fg.bundle, fg.tab);
        const auto alwaysKey = AlwaysAllow::subjectKey(fg.appName);
        const bool always = std::any_of(alwaysListed.begin(), alwaysListed.end(),
            [&alwaysKey](const AlwaysAllow::Row& row) { return row.subject == alwaysKey; });
        benchmark::DoNotOptimize(judgement);
        benchmark::DoNotOptimize(subject);
        benchmark::DoNotOptimize(always);
    }
}
BENCHMARK(BM_JudgeForeground)->Unit(benchmark::kMicrosecond);

void BM_RelevanceScore(benchmark::State& state)
{
    static const LiveWordEmbedding embedding(ZELKOR_WORD_VECTORS_TABLE);
    if (!embedding.available()) {
        state.SkipWithError("no word vector table; build the zelkor_word_vectors target");
        return;
    }
    const WorkRelevance::Work work{"Tune the search service's postgres indexes", {"index tuning", "query planner"}};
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

BENCHMARK_MAIN();
