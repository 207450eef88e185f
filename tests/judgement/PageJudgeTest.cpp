/*
 * Unit tests for `PageJudge`, driven on a test main queue with every ask captured instead of sent.
 * Answers are given later through the stored replies. The tests cover how reply words and
 * confidences map to verdicts, how each page is asked at most once, the cap of twenty asks per
 * session, what the live and rescue switches let act, the trace lines, answers arriving after a
 * reset, and the title checks.
 */
#include "TestMainQueue.h"
#include "judgement/PageJudge.h"

#include <gtest/gtest.h>

using PageVerdict = PageJudge::Verdict;
using Effect = PageJudge::Effect;

namespace {

class PageJudgeTest : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives everything that posts to it
    bool live = false;
    bool rescueLive = true;
    std::vector<std::string> lines;
    // The switches are read through lambdas on every use, so a test can flip them between cases.
    std::shared_ptr<PageJudge> judge = std::make_shared<PageJudge>(
        queue, [this] { return live; }, [this] { return rescueLive; }, [this](const std::string& line) { lines.push_back(line); });
    std::vector<std::pair<PageJudge::Request, PageJudge::Reply>> asks;
    int verdicts = 0;

    void SetUp() override
    {
        // Each ask is stored with its reply so the test chooses when, and with what, to answer.
        judge->ask = [this](const PageJudge::Request& request, PageJudge::Reply reply) { asks.emplace_back(request, std::move(reply)); };
        judge->onVerdict = [this] { ++verdicts; };
    }

    void consider(const std::string& page, DualUse::Page kind = DualUse::Page::item)
    {
        judge->consider("c1", page, kind, [page, kind] { return PageJudge::Request{"youtube.com", "Title of " + page, kind, std::nullopt, std::nullopt, std::nullopt}; });
    }
    // After the reply, the queue runs until idle, so a verdict posted by the reply is applied
    // before the checks.
    void answer(std::size_t i, const std::string& verdict, double confidence)
    {
        asks.at(i).second(verdict, confidence);
        queue.runUntilIdle();
    }
};

TEST_F(PageJudgeTest, RepliesMapAtTheirThresholdsAndStringsCompareExactly)
{
    // Relevant needs a confidence of at least 0.7 and distracting at least 0.75; anything lower,
    // any other spelling or case, and "uncertain" itself map to uncertain.
    EXPECT_EQ(PageJudge::mapReply("relevant", 0.7), (PageVerdict{PageVerdict::Kind::relevant, 0.7}));
    EXPECT_EQ(PageJudge::mapReply("relevant", 0.69), PageVerdict::uncertain());
    EXPECT_EQ(PageJudge::mapReply("distracting", 0.75), (PageVerdict{PageVerdict::Kind::distracting, 0.75}));
    EXPECT_EQ(PageJudge::mapReply("distracting", 0.74), PageVerdict::uncertain());
    EXPECT_EQ(PageJudge::mapReply("Relevant", 0.9), PageVerdict::uncertain());
    EXPECT_EQ(PageJudge::mapReply("uncertain", 1), PageVerdict::uncertain());
}

TEST_F(PageJudgeTest, EachPageIsAskedOnceAndASessionAtMostTwentyTimes)
{
    consider("v:1");
    consider("v:1");
    ASSERT_EQ(asks.size(), 1u) << "in flight";
    answer(0, "relevant", 0.9);
    consider("v:1");
    EXPECT_EQ(asks.size(), 1u) << "answered";
    // Pages v:2 to v:21 are twenty more, making 21, but only twenty asks are made, the last being
    // v:20; `reset` starts a fresh count.
    for (int i = 2; i <= 21; ++i) consider("v:" + std::to_string(i));
    EXPECT_EQ(asks.size(), 20u);
    EXPECT_EQ(judge->asked(), 20);
    EXPECT_EQ(asks.back().first.title, "Title of v:20");
    judge->reset();
    consider("v:21");
    EXPECT_EQ(asks.size(), 21u) << "a new session has its own twenty";
}

TEST_F(PageJudgeTest, TheSwitchesDecideWhatActsAndTheTraceSaysSo)
{
    struct Case {
        bool live, rescueLive;
        std::optional<Effect> relevant, distracting;
        const char *relevantLine, *distractingLine;
    };
    // A relevant verdict applies its effect when either switch is on, while catching needs the
    // live switch; a line reads "live" exactly when its verdict's effect applied.
    const Case cases[] = {
        {false, true, Effect::rescue, std::nullopt, "live item relevant 0.80 \u2192 let through", "shadow item distracting 0.90 \u2192 catch"},
        {true, true, Effect::rescue, Effect::caught, "live item relevant 0.80 \u2192 let through", "live item distracting 0.90 \u2192 catch"},
        {true, false, Effect::rescue, Effect::caught, "live item relevant 0.80 \u2192 let through", "live item distracting 0.90 \u2192 catch"},
        {false, false, std::nullopt, std::nullopt, "shadow item relevant 0.80 \u2192 let through", "shadow item distracting 0.90 \u2192 catch"},
    };
    for (const auto& c : cases) {
        live = c.live;
        rescueLive = c.rescueLive;
        // Each case starts from a reset judge and empty asks and lines, so answer indexes 0 and 1
        // belong to this case.
        judge->reset();
        asks.clear();
        lines.clear();
        consider("v:good");
        consider("v:bad");
        answer(0, "relevant", 0.8);
        answer(1, "distracting", 0.9);
        EXPECT_EQ(judge->appliedEffect("c1", "v:good"), c.relevant);
        EXPECT_EQ(judge->appliedEffect("c1", "v:bad"), c.distracting);
        EXPECT_EQ(lines, (std::vector<std::string>{c.relevantLine, c.distractingLine}));
    }
    // The last case left both switches off; an unknown word becomes uncertain, traces as "ask" and
    // applies no effect.
    consider("v:unsure", DualUse::Page::feed);
    answer(asks.size() - 1, "maybe", 0.5);
    EXPECT_EQ(lines.back(), "shadow feed maybe 0.50 \u2192 ask") << "the server's word is traced as it came";
    EXPECT_EQ(judge->appliedEffect("c1", "v:unsure"), std::nullopt);
    EXPECT_EQ(judge->appliedEffect("c1", "v:never"), std::nullopt);
}

TEST_F(PageJudgeTest, AnAnswerAfterTheJudgeWasEmptiedIsDropped)
{
    // After `reset`, the earlier ask's answer records no verdict, no line and no `onVerdict` call,
    // and the page is no longer counted as asked.
    consider("v:1");
    judge->reset();
    answer(0, "relevant", 0.9);
    EXPECT_EQ(judge->verdict("c1", "v:1"), std::nullopt);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(verdicts, 0);
    consider("v:1");
    EXPECT_EQ(asks.size(), 2u) << "the page can be asked about again";
    EXPECT_TRUE(judge->inFlight("c1", "v:1"));
    answer(1, "relevant", 0.9);
    EXPECT_EQ(verdicts, 1);
    consider("v:2");
    // This destroys the judge, and the stored reply must still be callable without effect.
    judge.reset();
    answer(2, "relevant", 0.9); // the judge is gone
}

TEST_F(PageJudgeTest, PlaceholderTitlesNameNothingButTheSite)
{
    // Placeholders include an empty or one-letter title, the site name alone or with a count in
    // brackets, the host in any case, text with a URL, the site name repeated, and padding spaces.
    for (const char* title : {"", "X", "Reddit", "YouTube", "(1) YouTube", "yOuTuBe.CoM", "http://example.com/x", "see example.com/a", "YouTube - YouTube",
             "  Reddit  "}) {
        EXPECT_TRUE(PageJudge::titleIsPlaceholder(title, "youtube.com")) << title;
    }
    // Any real text before the site's suffix makes the title more than a placeholder.
    for (const char* title : {"Home - YouTube", "Watch later - YouTube", "Kalman filters explained - YouTube"}) {
        EXPECT_FALSE(PageJudge::titleIsPlaceholder(title, "youtube.com")) << title;
    }
}

TEST_F(PageJudgeTest, TitlesWithFewerThanFourWordsSayLittle)
{
    // "Cats" alone is too few words, while "How to fix a leaking tap" has enough.
    EXPECT_TRUE(PageJudge::titleSaysLittle("Cats - YouTube"));
    EXPECT_FALSE(PageJudge::titleSaysLittle("How to fix a leaking tap - YouTube"));
    EXPECT_TRUE(PageJudge::titleSaysLittle("A B C D E"));
    EXPECT_TRUE(PageJudge::titleSaysLittle("Best cats: r/aww lots of words after the subreddit"));
    // Accented letters count toward words, so these four accented words are enough.
    EXPECT_FALSE(PageJudge::titleSaysLittle("Über straße café résumé"));
    EXPECT_TRUE(PageJudge::titleSaysLittle("mp3 to wav 2024"));
}

} // namespace
