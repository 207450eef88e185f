/*
 * Tests for `ForegroundClassifier`, which decides whether a foreground subject is relevant to the
 * current work, first by a local score and otherwise by an asynchronous ask whose reply a test
 * delivers by hand. A fake main queue with a controllable clock drives debouncing, timeouts and
 * re-read timing; the local scorer returns scores looked up by window title. The ask hook only
 * records each request with its reply callback, `onVerdictChange` logs verdict transitions as
 * strings, and a counter records how often the flag callback passed to `consider` fires.
 */
#include "InlineSerialQueue.h"
#include "TestMainQueue.h"
#include "judgement/ForegroundClassifier.h"
#include "records/WorkspaceSubject.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Verdict = ForegroundClassifier::Outcome::Verdict;
using Source = ForegroundClassifier::Outcome::Source;
using Outcome = ForegroundClassifier::Outcome;
using ShortRead = ForegroundClassifier::ShortRead;

namespace {

// One ask the classifier made, with its reply.
struct Asked {
    // The fields the classifier passed to the ask hook; the optional excerpt shows whether window
    // text was sent.
    std::optional<std::string> appName, host, title, excerpt;
    ForegroundClassifier::Reply reply;
};

class ForegroundClassifierTest : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives everything that posts to it
    InlineSerialQueue reads;
    // Local scores by window title; a title not listed scores 0.1.
    std::map<std::string, double> scores; // by title
    // Returned by the scorer's availability check; set to false to make the classifier neither
    // score nor ask.
    bool vectors = true;
    // Held by `shared_ptr` so the last test can destroy the classifier while a reply callback is
    // still held in `asks`.
    std::shared_ptr<ForegroundClassifier> classifier = std::make_shared<ForegroundClassifier>(queue, queue.clock(),
        ForegroundClassifier::LocalScore{[this] { return vectors; },
            [this](const WorkRelevance::Work&, const WorkRelevance::Foreground& foreground) -> std::optional<double> {
                const auto found = scores.find(foreground.title.value_or(""));
                return found == scores.end() ? std::optional<double>(0.1) : found->second;
            }},
        reads);
    std::vector<Asked> asks;
    // One entry per reported verdict change, so a test can tell a real change from a repeat.
    std::vector<std::string> changes; // "subject:verdict" or "subject:none"
    // Counts calls to the flag callback given to `consider`, so tests can check that a flag is
    // raised once or not at all.
    int flags = 0;

    void SetUp() override
    {
        // Never answers by itself: the reply is stored for `answer`, so each test decides when,
        // and whether, a remote verdict arrives.
        classifier->ask = [this](auto appName, auto host, auto title, auto excerpt, ForegroundClassifier::Reply reply) {
            asks.push_back({appName, host, title, excerpt, std::move(reply)});
        };
        // Names are indexed by the verdict's integer value, in the order relevant, distracting,
        // uncertain.
        classifier->onVerdictChange = [this](const std::string& subject, const std::string&, std::optional<Verdict> verdict) {
            static const char* names[] = {"relevant", "distracting", "uncertain"};
            changes.push_back(subject + ":" + (verdict ? names[int(*verdict)] : "none"));
        };
    }

    // Considers a subject under the fixed context "c1", a fixed work description and the app name
    // "App " plus the subject; a rule reason or host can be supplied.
    void consider(const std::string& subject, const std::string& title, std::optional<ForegroundClassifier::Evidence> evidence = std::nullopt,
        std::optional<std::string> ruleReason = std::nullopt, std::optional<std::string> host = std::nullopt)
    {
        classifier->consider(subject, "c1", ruleReason, WorkRelevance::Work{"Quarterly report", {}}, std::string("App ") + subject, host, title,
            evidence, [this] { ++flags; });
    }

    int readCount = 0;
    // Builds evidence whose reader returns the given text and settling mark and counts each read,
    // with `ifShort` saying what to do when the text is short.
    ForegroundClassifier::Evidence reading(std::string text, ShortRead ifShort, bool settling = false)
    {
        return {[this, text, settling] {
                    ++readCount;
                    return WindowText::Read{text, settling};
                },
            ifShort};
    }

    // Delivers the stored reply for ask `i`, then drains the queue so any results posted back are
    // applied before the test checks them.
    void answer(std::size_t i, const std::string& verdict, double confidence)
    {
        asks.at(i).reply(verdict, confidence);
        queue.runUntilIdle();
    }
};

// A score of 0.55 is enough for a local relevant verdict with no ask, while 0.5499 falls short and
// is asked about; only the decided subject is reported as changed.
TEST_F(ForegroundClassifierTest, ALocalScoreFromTheSettlingMarkDecidesWithoutAsking)
{
    scores["Budget sheet"] = 0.55;
    scores["Almost"] = 0.5499;
    consider("a", "Budget sheet");
    queue.advanceBy(1s);
    EXPECT_EQ(classifier->knownOutcome("a", "c1"), (Outcome{Verdict::relevant, 0.55, Source::localSettled}));
    EXPECT_TRUE(asks.empty());
    consider("b", "Almost");
    queue.advanceBy(1s);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].title, "Almost");
    EXPECT_EQ(changes, (std::vector<std::string>{"a:relevant"}));
}

// Only "distracting" at confidence 0.75 or more raises a flag; verdict strings are case-sensitive,
// and an unknown string is stored as uncertain with the reply's confidence.
TEST_F(ForegroundClassifierTest, RemoteAnswersAreStoredAndOnlyAConfidentDistractionFlags)
{
    struct Case {
        const char* verdict;
        double confidence;
        Verdict stored;
        bool flags;
    };
    const Case cases[] = {
        {"distracting", 0.75, Verdict::distracting, true},
        {"distracting", 0.7499, Verdict::distracting, false},
        {"relevant", 0.9, Verdict::relevant, false},
        {"Relevant", 0.9, Verdict::uncertain, false},
        {"nonsense", 0.99, Verdict::uncertain, false},
    };
    for (const auto& c : cases) {
        // Reset between cases so each starts with an empty cache and no outstanding ask.
        classifier->reset();
        asks.clear();
        flags = 0;
        consider("com.example.tv", "Show");
        queue.advanceBy(0.35s);
        ASSERT_EQ(asks.size(), 1u) << c.verdict;
        answer(0, c.verdict, c.confidence);
        EXPECT_EQ(classifier->knownOutcome("com.example.tv", "c1"), (Outcome{c.stored, c.confidence, Source::remote})) << c.verdict;
        EXPECT_EQ(flags, c.flags ? 1 : 0) << c.verdict;
        EXPECT_EQ(classifier->flagged().has_value(), c.flags) << c.verdict;
        EXPECT_FALSE(classifier->asking());
    }
    EXPECT_EQ(classifier->flagged(), std::nullopt);
}

// The flag carries the host as its label; a rule reason clears the flag even with a distracting
// outcome cached, and the next plain consider raises it again from the cache.
TEST_F(ForegroundClassifierTest, AFlagIsLabelledByHostThenNameAndRulesClearIt)
{
    consider("site:tv.example", "Show", std::nullopt, std::nullopt, "tv.example");
    queue.advanceBy(0.35s);
    answer(0, "distracting", 0.9);
    ASSERT_TRUE(classifier->flagged());
    EXPECT_EQ(classifier->flagged()->label, "tv.example");
    consider("site:tv.example", "Show", std::nullopt, std::string("restricted"));
    EXPECT_EQ(classifier->flagged(), std::nullopt) << "a rule reason clears the flag whatever is cached";
    consider("site:tv.example", "Show");
    EXPECT_TRUE(classifier->flagged()) << "the cached outcome raises it again";
}

// Trace: the second consider comes at 0.2 s, and nothing is asked 0.34 s later; 0.36 s later one
// ask is sent, about the last subject only. While it is outstanding no other ask starts, and a
// subject that has a rule reason is not asked about.
TEST_F(ForegroundClassifierTest, ConsidersWithinTheDebounceAskOnlyAboutTheLast)
{
    consider("a", "First");
    queue.advanceBy(0.2s);
    consider("b", "Second");
    queue.advanceBy(0.34s);
    EXPECT_TRUE(asks.empty());
    queue.advanceBy(0.02s);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].title, "Second");
    consider("c", "Third");
    queue.advanceBy(1s);
    EXPECT_EQ(asks.size(), 1u) << "one ask at a time";
    consider("a", "First", std::nullopt, std::string("rule"));
    queue.advanceBy(1s);
    EXPECT_EQ(asks.size(), 1u);
}

// The 39-character text is short: with `askNothing` nothing is sent, with `askTitleOnly` the title
// is sent without an excerpt. The 40-character text is sent as the excerpt.
TEST_F(ForegroundClassifierTest, ShortReadsFollowTheirRuleAndLongOnesAreSent)
{
    const std::string thirtyNine(39, 'x');
    const std::string forty = "alpha beta gamma delta epsilon zeta iota";
    ASSERT_EQ(forty.size(), 40u);
    struct Case {
        std::string text;
        ShortRead ifShort;
        bool asks;
        std::optional<std::string> excerpt;
    };
    const Case cases[] = {
        {thirtyNine, ShortRead::askNothing, false, std::nullopt},
        {thirtyNine, ShortRead::askTitleOnly, true, std::nullopt},
        {forty, ShortRead::askNothing, true, forty},
    };
    for (const auto& c : cases) {
        classifier->reset();
        asks.clear();
        consider("com.example.editor", "Notes", reading(c.text, c.ifShort));
        queue.advanceBy(0.35s);
        ASSERT_EQ(asks.size(), c.asks ? 1u : 0u) << c.text;
        if (c.asks) {
            EXPECT_EQ(asks[0].excerpt, c.excerpt) << c.text;
        }
        EXPECT_EQ(classifier->asking(), c.asks);
    }
}

// The read happens at 0.35 s. A consider 59.35 s later (2.35 s when settling) does not re-read;
// one about 60.4 s later (3.4 s when settling) does, but unchanged text keeps the outcome without
// another ask.
TEST_F(ForegroundClassifierTest, ADecidedSubjectIsReadAgainAfterAMinuteOrSoonerWhenTheReaderAsks)
{
    const std::string text = "the quarterly report draft with budget figures and notes";
    for (const bool settling : {false, true}) {
        classifier->reset();
        asks.clear();
        readCount = 0;
        consider("com.example.editor", "Notes", reading(text, ShortRead::askNothing, settling));
        queue.advanceBy(0.35s); // read now
        answer(0, "relevant", 0.9);
        const Seconds due = settling ? 3s : 60s;
        queue.advanceBy(due - 1s); // 59 s (2 s) after the read
        consider("com.example.editor", "Notes", reading(text, ShortRead::askNothing, settling));
        queue.advanceBy(0.35s);
        EXPECT_EQ(readCount, 1) << "not due yet";
        queue.advanceBy(0.7s); // just past 60 s (3 s) after the read
        consider("com.example.editor", "Notes", reading(text, ShortRead::askNothing, settling));
        queue.advanceBy(0.35s);
        EXPECT_EQ(readCount, 2);
        EXPECT_EQ(asks.size(), 1u) << "the same text keeps the outcome";
        EXPECT_FALSE(classifier->asking());
        EXPECT_TRUE(classifier->knownOutcome("com.example.editor", "c1"));
    }
}

// After the minute has passed, a re-read with unrelated text drops the stored outcome, reports
// "none" and sends a second ask.
TEST_F(ForegroundClassifierTest, AMateriallyDifferentReadDropsTheOutcomeAndAsksAgain)
{
    consider("com.example.editor", "Notes", reading("the quarterly report draft with budget figures and notes", ShortRead::askNothing));
    queue.advanceBy(0.35s);
    answer(0, "relevant", 0.9);
    queue.advanceBy(61s);
    consider("com.example.editor", "Notes", reading("celebrity gossip video compilation funniest moments ever recorded", ShortRead::askNothing));
    queue.advanceBy(0.35s);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(classifier->knownOutcome("com.example.editor", "c1"), std::nullopt);
    EXPECT_EQ(changes, (std::vector<std::string>{"com.example.editor:relevant", "com.example.editor:none"}));
}

// Forgetting reports "none", so the same uncertain verdict afterwards is a change and is reported.
// A local score decides during `consider` itself, before any clock advance.
TEST_F(ForegroundClassifierTest, OnlyAChangedVerdictIsReported)
{
    consider("a", "A");
    queue.advanceBy(0.35s);
    answer(0, "uncertain", 0.3);
    classifier->forget("a", "c1");
    consider("a", "A");
    queue.advanceBy(0.35s);
    answer(1, "uncertain", 0.5);
    EXPECT_EQ(changes, (std::vector<std::string>{"a:uncertain", "a:none", "a:uncertain"}));
    classifier->reset();
    changes.clear();
    scores["A"] = 0.6;
    consider("a", "A");
    EXPECT_EQ(changes, (std::vector<std::string>{"a:relevant"}));
}

// Forgetting the website member "k.org" removes "k.org" and "docs.k.org" but keeps "xk.org", so
// matching is by whole domain labels, not by string suffix.
TEST_F(ForegroundClassifierTest, ForgettingAWebsiteMemberTakesItsSubdomainsOnly)
{
    for (const char* host : {"k.org", "docs.k.org", "xk.org"}) {
        classifier->reset();
        asks.clear();
        consider(std::string("site:") + host, "Page", std::nullopt, std::nullopt, std::string(host));
        queue.advanceBy(0.35s);
        answer(0, "uncertain", 0);
        classifier->forget(WorkspaceSubject{WorkspaceSubject::Kind::website, "k.org"}, "c1");
        EXPECT_EQ(classifier->knownOutcome(std::string("site:") + host, "c1").has_value(), std::string(host) == "xk.org") << host;
    }
    // A website member selects its own site key and its subdomains; an app member selects the
    // entry whose name matches it regardless of case, but not a site entry with the same name, nor
    // nameless or other entries.
    EXPECT_EQ(ForegroundClassifier::cacheKeys({WorkspaceSubject::Kind::website, "k"}, {{"site:docs.k", {}, {}}, {"site:xk", {}, {}}, {"site:k", {}, {}}}),
        (std::vector<std::string>{"site:k", "site:docs.k"}));
    EXPECT_EQ(ForegroundClassifier::cacheKeys({WorkspaceSubject::Kind::app, "xcode"},
                  {{"com.apple.dt.xcode", std::string("Xcode"), {}}, {"site:xcode.dev", std::string("Xcode"), {}}, {"com.other", std::string("Other"), {}},
                      {"com.nameless", std::nullopt, {}}}),
        (std::vector<std::string>{"com.apple.dt.xcode"}));
}

// A reply for an ask made before `reset` must neither store an outcome nor clear the `asking`
// state of the ask sent afterwards.
TEST_F(ForegroundClassifierTest, AReplyFromBeforeResetIsDroppedAndLeavesTheNextAskAlone)
{
    consider("a", "A");
    queue.advanceBy(0.35s);
    ASSERT_TRUE(classifier->asking());
    classifier->reset();
    EXPECT_FALSE(classifier->asking());
    consider("b", "B");
    queue.advanceBy(0.35s);
    ASSERT_EQ(asks.size(), 2u);
    answer(0, "distracting", 0.9); // the late reply for "a"
    EXPECT_EQ(classifier->knownOutcome("a", "c1"), std::nullopt);
    EXPECT_TRUE(classifier->asking()) << "the ask for b is still outstanding";
    EXPECT_EQ(flags, 0);
    answer(1, "relevant", 0.8);
    EXPECT_EQ(classifier->knownOutcome("b", "c1"), (Outcome{Verdict::relevant, 0.8, Source::remote}));
}

// At 70.25 s after the ask the classifier is still waiting, and at 70.45 s it has given up, stored
// uncertain at confidence 0 and ignores the late reply.
TEST_F(ForegroundClassifierTest, AnAskUnansweredForSeventySecondsIsAnsweredUncertain)
{
    consider("a", "A");
    queue.advanceBy(0.35s);
    queue.advanceBy(69.9s);
    EXPECT_TRUE(classifier->asking());
    queue.advanceBy(0.2s);
    EXPECT_FALSE(classifier->asking());
    EXPECT_EQ(classifier->knownOutcome("a", "c1"), (Outcome{Verdict::uncertain, 0, Source::remote}));
    answer(0, "distracting", 0.95); // too late
    EXPECT_EQ(classifier->knownOutcome("a", "c1"), (Outcome{Verdict::uncertain, 0, Source::remote}));
    EXPECT_EQ(flags, 0);
}

// With vectors unavailable, neither the plain subject nor the one with text evidence is asked
// about; with no ask hook, nothing is outstanding.
TEST_F(ForegroundClassifierTest, WithoutVectorsOrAHookNothingIsAskedOrRead)
{
    vectors = false;
    consider("a", "A");
    consider("b", "B", reading(std::string(50, 'y'), ShortRead::askTitleOnly));
    queue.advanceBy(1s);
    EXPECT_TRUE(asks.empty());
    vectors = true;
    classifier->ask = nullptr;
    consider("a", "A");
    queue.advanceBy(1s);
    EXPECT_FALSE(classifier->asking());
}

// Destroying the classifier must make the held reply harmless: no verdict change and no flag, even
// after the ask timeout passes.
TEST_F(ForegroundClassifierTest, AReplyAfterTheClassifierIsGoneDoesNothing)
{
    consider("a", "A");
    queue.advanceBy(0.35s);
    const auto changed = changes.size();
    classifier.reset();
    // Under the address sanitizer a reply that reached the freed classifier fails here.
    asks[0].reply("distracting", 0.95);
    queue.advanceBy(80s);
    EXPECT_EQ(changes.size(), changed) << "a verdict reached a classifier that is gone";
    EXPECT_EQ(flags, 0);
}

} // namespace
