/*
 * Tests the Tone text builders: the drift line join, block and session-ended cards, and the card
 * for a session started on another device.
 */
#include "kit/Tone.h"

#include <gtest/gtest.h>

// Both parts are trimmed. A title without closing punctuation (period, "!", "?" or an ellipsis)
// gains a period. An empty part is dropped along with its separator.
TEST(ToneTest, DriftLineJoinsTitleAndBody)
{
    EXPECT_EQ(Tone::driftLine("Is Slack part of this?", "it's fine"), "Is Slack part of this? it's fine");
    EXPECT_EQ(Tone::driftLine(" Still in Figma \n", "Kept open for this session."), "Still in Figma. Kept open for this session.");
    EXPECT_EQ(Tone::driftLine("  ", " Body. "), "Body.");
    EXPECT_EQ(Tone::driftLine("Title", " "), "Title");
    EXPECT_EQ(Tone::driftLine("", ""), "");
    EXPECT_EQ(Tone::driftLine("Hold on\u2026", "back"), "Hold on\u2026 back");
    EXPECT_EQ(Tone::driftLine("Go!", "now"), "Go! now");
    EXPECT_EQ(Tone::driftLine("Done.", "next"), "Done. next");
}

TEST(ToneTest, CardsAndNotifications)
{
    // With 0 or 1 minutes these cases use the "stayed on" wording, and 2 minutes names the count.
    // The flag adds the accountability sentence. The site text is not trimmed, so its leading
    // space gives a double space.
    EXPECT_EQ(Tone::blockCard("news.site", 1, false),
              (Tone::Card{"You said this would get done", "You've stayed on news.site. Close it and return."}));
    EXPECT_EQ(Tone::blockCard(" news.site", 2, true).body,
              "You've been on  news.site for 2 minutes. Someone finds out whether you kept this. Close it and return.");
    EXPECT_EQ(Tone::blockCard("x", 0, true).body, "You've stayed on x. Someone finds out whether you kept this. Close it and return.");
    // Zero slips has its own sentence, and counts above one take the plural.
    EXPECT_EQ(Tone::sessionEnded(0), (Tone::Card{"Session ended", "No slips."}));
    EXPECT_EQ(Tone::sessionEnded(1).body, "Zelkor caught 1 slip.");
    EXPECT_EQ(Tone::sessionEnded(4).body, "Zelkor caught 4 slips.");
    EXPECT_EQ(Tone::startedElsewhere(std::nullopt), (Tone::Card{"Session started", "On your iPhone."}));
    EXPECT_EQ(Tone::startedElsewhere(25).body, "On your iPhone. 25 min.");
}
