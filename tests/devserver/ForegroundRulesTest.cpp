/*
 * Tests ForegroundRules::judge, which turns a description of what is in the foreground, plus the
 * current work (title, terms, expected apps or sites), into a verdict label with a confidence. The
 * first test turns word vectors off to pin down the fixed rules and their confidences. The second
 * supplies fake vectors and shows they can make a page relevant but never distracting.
 */
#include "FakeWordEmbedding.h"
#include "functions/ForegroundRules.h"

#include <gtest/gtest.h>

namespace {

using Verdict = ForegroundRules::Verdict;

// Puts the fields under "foreground" and keeps any other top-level keys from extra, such as
// workspace or excerpt.
Json foreground(Json fields, Json extra = Json::object())
{
    Json body = extra;
    body["foreground"] = std::move(fields);
    return body;
}

// A page on a catalogue host with an empty title, so only the page kind and its values decide the
// verdict.
Json page(const char* kind, Json values = Json::object())
{
    values["kind"] = kind;
    return foreground(Json{{"host", "youtube.com"}, {"title", ""}, {"page", values}});
}

TEST(ForegroundRulesTest, TheFixedRulesClaimNoMoreThanTheyKnow)
{
    const ForegroundRules::Work work{"Kalman filter notes", {"kalman", "filter", "notes"}, {"Visual Studio Code", "https://www.github.com/org"}};
    FakeWordEmbedding none;
    // With the embedding marked unavailable, only the fixed rules can give a verdict.
    none.unavailable = true;
    struct Case {
        const char* name;
        Json body;
        Verdict verdict;
    };
    // Matches on workspace, expected apps and sites score 0.85, page-level rules score 0.8, and
    // anything unmatched falls to uncertain at 0.3. App names match regardless of case and
    // surrounding blanks, a subdomain matches its expected site, and a search or item matches if
    // it shares a work term.
    const Case cases[] = {
        {"a workspace name", foreground({{"appName", "Figma"}}, {{"workspace", {"figma"}}}), {"relevant", 0.85}},
        {"an expected app", foreground({{"appName", " visual studio code "}}), {"relevant", 0.85}},
        {"a subdomain of an expected site", foreground({{"host", "gist.github.com"}}), {"relevant", 0.85}},
        {"a catalogue app", foreground({{"appName", "Netflix"}}), {"distracting", 0.85}},
        {"a catalogue host", foreground({{"host", "www.youtube.com"}}), {"distracting", 0.85}},
        {"nothing known", foreground({{"appName", "Calculator"}, {"title", "Sum"}}), {"uncertain", 0.3}},
        {"an empty foreground", foreground(Json::object()), {"uncertain", 0.3}},
        {"a search for the work", page("search", {{"query", "Kalman smoothing"}}), {"relevant", 0.8}},
        {"an item found by searching", page("item", {{"searchedFor", "extended KALMAN"}}), {"relevant", 0.8}},
        {"a feed", page("feed"), {"distracting", 0.8}},
        {"a home page sharing a title term", foreground({{"host", "youtube.com"}, {"title", "Filter basics"}, {"page", {{"kind", "home"}}}}), {"relevant", 0.8}},
        {"an empty query", page("search", {{"query", ""}}), {"uncertain", 0.3}},
        {"an item of something else", page("item", {{"searchedFor", "cat videos"}}), {"uncertain", 0.3}},
    };
    for (const auto& c : cases) EXPECT_EQ(ForegroundRules::judge(c.body, work, none), c.verdict) << c.name;
}

TEST(ForegroundRulesTest, WordVectorsMayOnlyCallAPageRelevant)
{
    FakeWordEmbedding words;
    // The work terms point one way, the two related words almost the same way, and the unrelated
    // words at right angles, so only the related words sit close to the work.
    for (const char* word : {"kalman", "filter", "notes"}) words.vectors[word] = {1, 0};
    for (const char* word : {"estimator", "covariance"}) words.vectors[word] = {1, 0.1f};
    for (const char* word : {"celebrity", "gossip", "dance"}) words.vectors[word] = {0, 1};
    const ForegroundRules::Work work{"Kalman filter notes", {"kalman", "filter"}, {}};
    EXPECT_EQ(ForegroundRules::judge(foreground({{"title", "estimator covariance"}}), work, words).verdict, "relevant");
    EXPECT_EQ(ForegroundRules::judge(foreground({{"title", "celebrity gossip dance"}}), work, words), (Verdict{"uncertain", 0.3}))
        << "vectors never say distracting";
    EXPECT_EQ(ForegroundRules::judge(foreground({{"title", "Untitled"}}, {{"excerpt", "estimator covariance estimator"}}), work, words).verdict, "relevant")
        << "the excerpt counts";
}

} // namespace
