/*
 * Checks the user-facing strings that Copy builds for the coach and the assistant, along with
 * AssistantAsk's sorting of typed requests into kinds. Most tests build a list of Case rows, each
 * pairing a produced string with the expected one, and expectAll compares them, tagging any
 * failure with the row's name. q wraps text in the same curly double quotes Copy uses, so the
 * expected strings stay readable. Together the rows pin the fallback wording used for empty names,
 * the trimming rules, and the singular and plural forms chosen by counts.
 */
#include "coach/AssistantWorkingCopy.h"
#include "kit/Copy.h"

#include <gtest/gtest.h>

namespace {

// Curly opening and closing double quotes, as UTF-8.
const std::string kOpen = "\u201C";
const std::string kClose = "\u201D";

std::string q(const std::string& text)
{
    return kOpen + text + kClose;
}

struct Case {
    const char* name;
    std::string got;
    std::string want;
};

// The row name goes into the failure message, so a wrong row can be found in the long lists.
void expectAll(const std::vector<Case>& cases)
{
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

} // namespace

TEST(CopyCoachTest, QuotedTrimsAndCutsByCharacters)
{
    const std::string ninety(90, 'a');
    // Exactly 90 characters pass whole, while 95 keep the first 90 and then add an ellipsis, so
    // the limit counts the kept text and not the ellipsis.
    EXPECT_EQ(Copy::quoted(ninety, 90), q(ninety));
    EXPECT_EQ(Copy::quoted(ninety + "bcdef", 90), q(ninety + "\u2026"));
    // Leading and trailing whitespace, newlines included, is trimmed before quoting, and all-blank
    // text gives an empty pair of quotes.
    EXPECT_EQ(Copy::quoted("  Write the brief \n", 90), q("Write the brief"));
    EXPECT_EQ(Copy::quoted("   ", 90), kOpen + kClose);
    // An accented letter is one character, never split by the cut.
    const std::string accented = std::string(89, 'a') + "e\xCC\x81" + "zz";
    EXPECT_EQ(Copy::quoted(accented, 90), q(std::string(89, 'a') + "e\xCC\x81" + "\u2026"));
}

TEST(CopyCoachTest, ProposalLines)
{
    const std::string t = "Write the brief";
    // An empty name gives the "that app", "that commitment" or "that setup" wording, but a blank
    // name is trimmed and quoted as empty, so the fallback checks for empty before any trimming.
    expectAll({
        {"always named", Copy::coachAlwaysLine("Figma"), "Keep Figma open for all your work."},
        {"always empty", Copy::coachAlwaysLine(""), "Keep that app open for all your work."},
        {"edit arrow", Copy::coachEditLine("Outcome", std::string("old"), " new "), "Outcome: " + q("old") + " \u2192 " + q("new") + "."},
        {"edit set", Copy::coachEditLine("Outcome", std::nullopt, "new"), "Outcome: " + q("new") + "."},
        {"edit clear was", Copy::coachEditLine("Outcome", std::string("old"), ""), "Clear Outcome (was " + q("old") + ")."},
        {"edit blanks", Copy::coachEditLine("Outcome", std::nullopt, "   "), "Clear Outcome."},
        {"done blanks", Copy::coachMarkDoneLine("  "), "Mark " + kOpen + kClose + " done."},
        {"done empty", Copy::coachMarkDoneLine(""), "Mark that commitment done."},
        {"finish", Copy::coachFinishLine(CoachFinishOutcome::little), "End the session as " + q("A little progress") + "."},
        {"forget", Copy::coachForgetLine("Deep work"), "Forget the " + q("Deep work") + " setup. Today stays as it is."},
        {"forget empty", Copy::coachForgetLine(""), "Forget that setup. Today stays as it is."},
        {"length new", Copy::coachLengthLine(std::nullopt, 45), "How long: 45 min."},
        {"length change", Copy::coachLengthLine(25, 45), "How long: 25 min \u2192 45 min."},
        {"where both", Copy::coachWhereLine({"Figma", "Notes"}, {"Slack"}), "Add Figma, Notes. Take out Slack."},
        {"where remove", Copy::coachWhereLine({}, {"Slack"}), "Take out Slack."},
        {"where none", Copy::coachWhereLine({}, {}), ""},
        {"time clear", Copy::coachTimeLine(std::nullopt, std::nullopt), "Clear the time."},
        {"time set", Copy::coachTimeLine(std::nullopt, std::string("2:30 PM")), "Set for 2:30 PM."},
        {"time move", Copy::coachTimeLine(std::string("9:00"), std::string("10:00")), "Time: 9:00 \u2192 10:00."},
        {"time was", Copy::coachTimeLine(std::string("9:00"), std::nullopt), "Clear the time (was 9:00)."},
        {"move left", Copy::coachMoveLine(t, 2, std::string("left")), "Move " + q(t) + " to place 3."},
        {"move Up", Copy::coachMoveLine(t, 1, std::string("Up")), "Move " + q(t) + " to place 2."},
        {"move up", Copy::coachMoveLine(t, 3, std::string("up")), "Move " + q(t) + " up."},
        {"move down it", Copy::coachMoveLine("", std::nullopt, std::string("down")), "Move it down."},
        {"move first", Copy::coachMoveLine(t, std::nullopt, std::nullopt), "Make " + q(t) + " first."},
        {"move zero", Copy::coachMoveLine(t, 0, std::nullopt), "Make " + q(t) + " first."},
        {"set aside", Copy::coachSetAsideLine(t), "Set " + q(t) + " aside for today."},
        {"put back", Copy::coachPutBackLine(""), "Put that one back on today."},
        {"reopen", Copy::coachReopenLine(t), "Reopen " + q(t) + " for today."},
        {"save named", Copy::coachCreateWorkspaceLine(std::string("Writing"), {"Figma", "Notes"}),
         "Save " + q("Writing") + " as a setup: Figma, Notes."},
        {"save plain", Copy::coachCreateWorkspaceLine(std::nullopt, {"Figma"}), "Save a setup for this: Figma."},
        {"rename", Copy::coachRenameLine(std::string("A"), "B"), "Rename " + q("A") + " to " + q("B") + "."},
        {"rename that", Copy::coachRenameLine(std::nullopt, "B"), "Rename that setup to " + q("B") + "."},
        {"start", Copy::coachStartLine(""), "Then start it."},
        {"repeat", Copy::coachRepeatLine(t), "Do " + q(t) + " again today."},
        {"delete untrimmed", Copy::assistantDeleteAsk(" x "), "Delete \u201C x \u201D? This cannot be undone."},
        {"delete empty", Copy::assistantDeleteAsk(""), "Delete that commitment? This cannot be undone."},
        {"failed lead", Copy::coachFailed("Not done:", "Couldn\u2019t save that."), "Not done: Couldn\u2019t save that."},
        {"failed bare", Copy::coachFailed("", "Couldn\u2019t save that."), "Couldn\u2019t save that."},
    });
}

// The clock label knows only "14:30"; any other time gets no label, and coachTimeSet then shows
// the raw text.
TEST(CopyCoachTest, ResultLines)
{
    const Copy::ClockLabel twelveHour = [](std::string_view time) -> std::optional<std::string> {
        if (time == "14:30") return std::string("2:30 PM");
        return std::nullopt;
    };
    // A blank new value reads as cleared; the workspace list drops names that differ only in case,
    // keeping the first spelling; moved positions are zero-based, so 4 reads "number 5".
    expectAll({
        {"edited", Copy::coachEdited("Done when", std::string(" shipped ")), "Done when is now " + q("shipped") + "."},
        {"edited blank", Copy::coachEdited("Done when", std::string("  ")), "Done when cleared."},
        {"edited none", Copy::coachEdited("Done when", std::nullopt), "Done when cleared."},
        {"length", Copy::coachLengthSet(30), "How long: 30 min."},
        {"length none", Copy::coachLengthSet(std::nullopt), "How long changed."},
        {"where dedupe", Copy::coachWhereSet({"Slack", "slack", "Figma"}), "Workspace: Slack, Figma."},
        {"where empty", Copy::coachWhereSet({}), "Workspace: nothing on it now."},
        {"back", Copy::coachBackOnToday("Brief"), q("Brief") + " is back on today."},
        {"back empty", Copy::coachBackOnToday(""), "Back on today."},
        {"marked", Copy::coachMarkedDone("Brief"), "Marked " + q("Brief") + " done."},
        {"time label", Copy::coachTimeSet(std::string("14:30"), twelveHour), "Set for 2:30 PM."},
        {"time raw", Copy::coachTimeSet(std::string("25:99"), twelveHour), "Set for 25:99."},
        {"time none", Copy::coachTimeSet(std::nullopt, twelveHour), "No set time now."},
        {"moved 0", Copy::coachMoved(0), "It is first today."},
        {"moved 4", Copy::coachMoved(4), "It is number 5 today."},
        {"moved none", Copy::coachMoved(std::nullopt), "Moved."},
        {"finished", Copy::coachFinished(CoachFinishOutcome::letgo), "Session ended: Let it go."},
        {"forgot", Copy::coachWorkspaceForgot(""), "Forgot that setup."},
    });
}

TEST(CopyCoachTest, DroppedChangesByReason)
{
    // Each row pairs a CoachDrop with its expected line; the failure is tagged with the drop's
    // reason.
    const std::pair<CoachDrop, const char*> rows[] = {
        {{"edit", "not_open"}, "That commitment is not open today, so I left it."},
        {{"edit", "running"}, "That one is running. Finish it first."},
        {{"add", "cap"}, "Today already has three. Set one aside first."},
        {{"allow", "risk_floor"}, "That site stays blocked, so I left it out."},
        {{"x", "not_declared"}, "This Mac can't do that one yet, so nothing changed."},
        {{"x", "bad_value"}, "That value didn't fit, so nothing changed."},
        {{"x", "no_action"}, "Nothing changed yet. Ask me again and I'll make that change."},
        {{"start_session", "not_asked"}, "I didn't start a session. Say start when you want one."},
        {{"add_commitment", "not_asked"}, "I left that alone because you didn't ask for it."},
        {{"x", "unknown_workspace"}, "I couldn't find that setup, so nothing changed."},
        {{"x", "distractor"}, "Games, video and social apps can only be allowed one commitment at a time, so nothing changed."},
        {{"x", "tomorrow"}, "Commitments are for today only, so I can't move it to another day."},
        {{"x", "another_day"}, "Commitments are for today only, so I can't move it to another day."},
        {{"x", "Cap"}, "I couldn't do that one, so nothing changed."},
        {{"x", ""}, "I couldn't do that one, so nothing changed."},
    };
    for (const auto& [drop, line] : rows) EXPECT_EQ(Copy::coachDropped(drop), line) << drop.reason;
}

TEST(CopyCoachTest, WorkingLines)
{
    // A live title replaces the open-commitment count, so three open commitments still give only
    // "On: Brief.".
    AssistantWorkingFacts facts;
    facts.liveTitle = "Brief";
    facts.openCount = 3;
    EXPECT_EQ(Copy::assistantWorkingLines(facts), (std::vector<std::string>{"On: Brief."}));

    // The chosen count is added to the brain-dump line only when it is set.
    AssistantWorkingFacts dump;
    dump.dumpTotal = 4;
    dump.dumpChosen = 2;
    EXPECT_EQ(Copy::assistantWorkingLines(dump), (std::vector<std::string>{"4 in today's brain dump, 2 chosen."}));

    // An empty live title counts as none, so the count line appears, using the singular for 1;
    // zero focus minutes leave out the duration, and the lines come out in this fixed order.
    AssistantWorkingFacts all;
    all.liveTitle = "";
    all.openCount = 1;
    all.clearUntil = "3:00 PM";
    all.pageTitle = "Docs";
    all.focus = "Figma";
    all.focusMinutes = 0;
    all.dumpTotal = 2;
    EXPECT_EQ(Copy::assistantWorkingLines(all),
              (std::vector<std::string>{"1 commitment open today.", "Clear until 3:00 PM.",
                                        "On a page titled \u201CDocs\u201D.", "In Figma.", "2 in today's brain dump."}));
    all.focusMinutes = 12;
    all.openCount = 2;
    EXPECT_EQ(Copy::assistantWorkingLines(all)[0], "2 commitments open today.");
    EXPECT_EQ(Copy::assistantWorkingLines(all)[3], "In Figma, 12 min.");
    // Facts with nothing set give no lines at all.
    EXPECT_TRUE(Copy::assistantWorkingLines({}).empty());
}

TEST(CopyCoachTest, PrepareCardAndThinking)
{
    // Runs alternate between names, flagged true, and plain joining text; one name takes "opens",
    // while three are joined by a comma, then " and ", and take "open".
    EXPECT_TRUE(Copy::coachPrepareOpeningRuns({}).empty());
    EXPECT_EQ(Copy::coachPrepareOpeningRuns({"Figma"}),
              (std::vector<NamedRun>{{"Figma", true}, {" opens here.", false}}));
    EXPECT_EQ(Copy::coachPrepareOpeningRuns({"Figma", "Safari", "Notes"}),
              (std::vector<NamedRun>{{"Figma", true}, {", ", false}, {"Safari", true}, {" and ", false},
                                     {"Notes", true}, {" open here.", false}}));
    // One is spelled out as a word; other counts stay numerals and take the plural verb.
    EXPECT_EQ(Copy::coachPrepareFixable(1), "One more is not on this Mac.");
    EXPECT_EQ(Copy::coachPrepareFixable(3), "3 more are not on this Mac.");

    // The list always has six phrases, and the ones at each position change with what was asked.
    EXPECT_EQ(Copy::assistantThinkingPhrases("write the launch post").size(), 6u);
    EXPECT_EQ(Copy::assistantThinkingPhrases("write the launch post")[2], "Checking it\u2019s one thing and not three\u2026");
    EXPECT_EQ(Copy::assistantThinkingPhrases("what's on today")[0], "Reading your day\u2026");
    EXPECT_EQ(Copy::assistantThinkingPhrases("how did last week go")[1], "Counting what actually moved\u2026");
    EXPECT_EQ(Copy::assistantThinkingPhrases("")[1], "Looking at what you\u2019ve got open\u2026");
}

TEST(AssistantAskTest, ClassifiesInTheListsOrder)
{
    using AssistantAsk::Kind;
    // Each row's comment gives the rule it checks; the rows are ordered to show which kind wins
    // when more than one could match.
    const std::pair<const char*, Kind> rows[] = {
        {"", Kind::question},
        {"   ", Kind::question},
        {"How did today go?", Kind::review},        // review before day
        {"Write up the summary", Kind::review},     // review before shaping
        {"What's on tomorrow", Kind::day},
        {"What\u2019s on", Kind::shaping},         // a curly apostrophe matches no day phrase
        {"fix the prefix parser", Kind::shaping},
        {"is it raining", Kind::question},          // opener plus blank
        {"why", Kind::shaping},                     // an opener alone is a short line
        {"groceries and laundry", Kind::shaping},
        {"one two three four five six seven eight nine", Kind::question},
        {"one two three four five six seven eight", Kind::shaping},
        {"HOW MUCH TIME do I have", Kind::day},     // lower-cased first
    };
    for (const auto& [text, kind] : rows) EXPECT_EQ(AssistantAsk::kind(text), kind) << text;
}
