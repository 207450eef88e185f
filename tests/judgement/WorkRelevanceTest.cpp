#include "judgement/WorkRelevance.h"

#include "FakeWordEmbedding.h"

#include <gtest/gtest.h>
#include <thread>

using WorkRelevance::Foreground;
using WorkRelevance::Work;

namespace {

// Three-dimensional fixture vectors with known angles to "invoice".
FakeWordEmbedding fixture()
{
    FakeWordEmbedding embedding;
    embedding.vectors = {
        {"invoice", {1, 0, 0}},
        {"billing", {0.8f, 0.6f, 0}}, // cosine 0.8: distance 0.2, similarity 0.9
        {"payment", {0.6f, 0.8f, 0}}, // cosine 0.6: similarity 0.8
        {"cats", {0, 0, 1}}, // cosine 0: similarity 0.5
        {"anti", {-1, 0, 0}}, // distance 2: does not count
        {"clone", {1, 0, 0}}, // distance 0: does not count
    };
    return embedding;
}

Foreground titled(std::string title)
{
    return Foreground{std::nullopt, std::nullopt, std::move(title)};
}

} // namespace

TEST(WorkRelevanceTest, TokensDropNoiseAndShortWords)
{
    EXPECT_EQ(WorkRelevance::tokens("The Invoice PAGE for you, ok? www"), (std::vector<std::string>{"invoice"}));
    EXPECT_EQ(WorkRelevance::tokens("Don't re-run it"), (std::vector<std::string>{"don't", "run"}));
    EXPECT_TRUE(WorkRelevance::tokens("").empty());

    const Foreground fg{"QA", "www.billing-portal.co.uk", "Invoices"};
    EXPECT_EQ(fg.text(), "QA www billing portal co uk Invoices");
    EXPECT_EQ(WorkRelevance::tokens(fg.text()), (std::vector<std::string>{"billing", "portal", "invoices"}));
    EXPECT_EQ((Foreground{"", "", std::nullopt}).text(), "");

    const Work work{"Send invoices", {"", " \t", "\n", "billing"}};
    EXPECT_EQ(work.text(), "Send invoices \n billing"); // a line break is not blank, and nothing is trimmed
}

TEST(WorkRelevanceTest, NoScoreWithoutEnoughWordsOrVectors)
{
    auto embedding = fixture();
    const Work work{"invoice", {}};
    EXPECT_EQ(WorkRelevance::score(embedding, work, titled("invoice INVOICE invoice of us")), std::nullopt); // one distinct word
    EXPECT_EQ(WorkRelevance::score(embedding, Work{"the home page", {}}, titled("billing payment")), std::nullopt);
    EXPECT_EQ(WorkRelevance::score(embedding, work, Foreground{"QA", "a.b", std::nullopt}), std::nullopt);
    embedding.unavailable = true;
    EXPECT_EQ(WorkRelevance::score(embedding, work, titled("billing payment")), std::nullopt);
}

TEST(WorkRelevanceTest, ScoreAveragesTheNearestWorkWord)
{
    const auto embedding = fixture();
    const Work work{"Invoice run", {"payment"}};
    EXPECT_DOUBLE_EQ(*WorkRelevance::score(embedding, work, titled("Payment INVOICE")), 1.0);
    // Repeats count once: (1 + 0.9) / 2.
    EXPECT_NEAR(*WorkRelevance::score(embedding, Work{"invoice", {}}, titled("invoice invoice invoice Billing")), 0.95, 1e-6);
    // billing 0.9 (nearest is invoice), cats 0.5, payment 0.8; anti and
    // clone are worth nothing; a word without a vector does not count.
    EXPECT_NEAR(*WorkRelevance::score(embedding, Work{"invoice", {}}, titled("billing payment cats anti clone zzzword")),
        (0.9 + 0.8 + 0.5) / 5, 1e-6);
    EXPECT_EQ(WorkRelevance::score(embedding, Work{"invoice", {}}, titled("zzzword yyyword")), std::nullopt);
    // An exact shared word counts even without a vector; "cats" has no work
    // word with a vector to come near.
    EXPECT_DOUBLE_EQ(*WorkRelevance::score(embedding, Work{"zzzword", {}}, titled("zzzword cats")), (1 + 0) / 2.0);
}

TEST(WorkRelevanceTest, CommonWordsWeighLessThanRareOnes)
{
    EXPECT_NEAR(WorkRelevance::weight(0), 1 / (1 + WorkRelevance::kHalfWeightRank), 1e-12);
    EXPECT_DOUBLE_EQ(WorkRelevance::weight(static_cast<std::uint32_t>(WorkRelevance::kHalfWeightRank) - 1), 0.5);
    EXPECT_GT(WorkRelevance::weight(100000), 0.99);
    EXPECT_DOUBLE_EQ(WorkRelevance::weight(std::nullopt), 1.0);

    // "cats" (similarity 0.5) is a common word, "billing" (0.9) a rare one:
    // the score leans to the rare word's match.
    auto embedding = fixture();
    embedding.ranks = {{"cats", 9}, {"billing", 99999}};
    const double wCats = WorkRelevance::weight(9), wBilling = WorkRelevance::weight(99999);
    EXPECT_NEAR(*WorkRelevance::score(embedding, Work{"invoice", {}}, titled("cats billing")),
        (wCats * 0.5 + wBilling * 0.9) / (wCats + wBilling), 1e-6);
}

TEST(WorkRelevanceTest, ScoresOnTwoThreadsAtOnceAgree)
{
    // The monitor scores on a background queue while the classifier scores
    // on the main thread; the word breaker and the vectors are shared.
    const auto embedding = fixture();
    const Work work{"invoice", {"payment run"}};
    const auto expected = WorkRelevance::score(embedding, work, titled("Billing cats and payment"));
    std::vector<std::optional<double>> other(200);
    std::thread background([&] {
        for (auto& score : other) score = WorkRelevance::score(embedding, work, titled("Billing cats and payment"));
    });
    for (int i = 0; i < 200; ++i) EXPECT_EQ(WorkRelevance::score(embedding, work, titled("Billing cats and payment")), expected);
    background.join();
    for (const auto& score : other) EXPECT_EQ(score, expected);
}
