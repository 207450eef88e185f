/*
 * Checks that category hints are looked up by exact, case-sensitive bundle identifier. A known
 * bundle maps to its hint string, distractor bundles included, while a differently cased, unknown
 * or missing bundle gives no hint.
 */
#include "judgement/Categorizer.h"

#include <gtest/gtest.h>

TEST(CategorizerTest, HintsMatchBundleIdentifiersExactly)
{
    struct Case {
        std::optional<std::string> bundle;
        std::optional<std::string> hint;
    } cases[] = {
        {"com.apple.dt.Xcode", "build"},
        {"com.apple.dt.xcode", std::nullopt}, // letter case matters
        {"notion.id", "create"},
        {"com.hnc.Discord", "admin"}, // distractors may carry a hint all the same
        {"com.microsoft.teams2", "client"},
        {"com.apple.Preview", "learning"},
        {"com.spotify.client", "recovery"},
        {"org.example.unknown", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Categorizer::hint(c.bundle), c.hint) << c.bundle.value_or("(none)");
}
