/*
 * Tests CoachLines, which writes the short sentences shown before an assistant intent runs and
 * after a write lands. It also produces the line above a confirmation, field labels and
 * always-allow acknowledgements. The file further checks CoachStepResult payloads,
 * AssistantIntent::commitmentId, CoachFacts::of and Learn::parse. Before-lines look up commitment
 * facts and workspace names through two callbacks, so the stubs below decide which ids are known.
 */
#include "coach/CoachLines.h"

#include "coach/CoachFacts.h"
#include "coach/CoachStepResult.h"
#include "coach/Learn.h"

#include <gtest/gtest.h>

using I = AssistantIntent;

namespace {

// A 95-character title, longer than the 90 characters kept when a title is cut in the mark-done
// line.
const std::string kLong(95, 'x');

// Lookup stub: "known" has a title, one field, minutes and a time; "long" has only the long title;
// any other id is unknown.
std::optional<CoachFacts> factsOf(const std::string& id)
{
    if (id == "known") {
        CoachFacts f;
        f.title = "Ship the report";
        f.fields = {{"definitionOfDone", "Sent to Ana"}};
        f.minutes = 30;
        f.plannedAt = "09:00";
        return f;
    }
    if (id == "long") return CoachFacts{kLong, {}, std::nullopt, std::nullopt, std::nullopt};
    return std::nullopt;
}

std::optional<std::string> workspaceOf(const std::string& id)
{
    if (id == "w1") return "Writing";
    return std::nullopt;
}

// Wraps the value in an intent and renders its before-line with both stubs.
std::string before(I::Value value)
{
    return CoachLines::before(I{std::move(value)}, factsOf, workspaceOf);
}

TEST(CoachLinesTest, BeforeLines)
{
    struct Case {
        const char* name;
        I::Value intent;
        std::string line;
    };
    // Old values come from the facts and are shown with an arrow to the new value, and a blank new
    // value means clearing. Place 0 reads "first", and other places count from 1. A direction
    // beats a position, and an unknown commitment becomes "it". Delete quotes the full title, mark
    // done cuts it to 90 characters plus an ellipsis, and an empty where change gives an empty
    // line.
    const std::vector<Case> cases = {
        {"edit from an old value", I::EditCommitment{"known", "definitionOfDone", "Merged"},
            "Done when: \u201CSent to Ana\u201D \u2192 \u201CMerged\u201D."},
        {"edit to nothing from nothing", I::EditCommitment{"unknown", "definitionOfDone", "  "}, "Clear Done when."},
        {"first place", I::ReorderCommitment{"known", 0, std::nullopt}, "Make \u201CShip the report\u201D first."},
        {"place three", I::ReorderCommitment{"known", 2, std::nullopt}, "Move \u201CShip the report\u201D to place 3."},
        {"direction wins over position", I::ReorderCommitment{"known", 2, "up"}, "Move \u201CShip the report\u201D up."},
        {"no title is it", I::ReorderCommitment{"unknown", 1, std::nullopt}, "Move it to place 2."},
        {"where with nothing", I::SetWhere{"known", {}, {}}, ""},
        {"delete keeps a long title whole", I::DeleteCommitment{"long"}, "Delete \u201C" + kLong + "\u201D? This cannot be undone."},
        {"quoted title is cut", I::MarkDone{"long"}, "Mark \u201C" + std::string(90, 'x') + "\u2026\u201D done."},
        {"time from facts", I::Reschedule{"known", "10:30"}, "Time: 09:00 \u2192 10:30."},
        {"time without facts", I::Reschedule{"unknown", std::nullopt}, "Clear the time."},
        {"length from facts", I::SetLength{"known", 45}, "How long: 30 min \u2192 45 min."},
        {"length without facts", I::SetLength{"unknown", 45}, "How long: 45 min."},
        {"rename a known setup", I::RenameWorkspace{"w1", "Deep"}, "Rename \u201CWriting\u201D to \u201CDeep\u201D."},
        {"forget an unknown setup", I::ForgetWorkspace{"w9"}, "Forget that setup. Today stays as it is."},
        {"finish with an outcome", I::Finish{CoachFinishOutcome::done}, "End the session as \u201CDone\u201D."},
        {"entry unquoted", I::AddToWorkspace{"Figma"}, "Let Figma in for this session."},
        {"start an unknown", I::StartSession{"unknown", std::nullopt, std::nullopt}, "Then start it."},
    };
    for (const auto& c : cases) EXPECT_EQ(before(c.intent), c.line) << c.name;
}

TEST(CoachLinesTest, AfterLines)
{
    using W = CoachWrite;
    struct Case {
        const char* name;
        W write;
        nlohmann::json after;
        std::string line;
    };
    // After-lines read the stored row. Text is trimmed, an empty field reads as cleared, and a
    // non-integer length gives a generic line. Places from sites, then apps, are listed once each,
    // with case ignored and the first spelling kept. outcomeStatement names a done item, and a
    // non-string title is left out.
    const std::vector<Case> cases = {
        {"field set", W{W::Field{"definitionOfDone", "x"}}, {{"definitionOfDone", " Merged "}}, "Done when is now \u201CMerged\u201D."},
        {"field cleared", W{W::Field{"firstAction", ""}}, {{"firstAction", ""}}, "First move cleared."},
        {"length as integer", W{W::Length{45}}, {{"plannedMinutes", 45}}, "How long: 45 min."},
        {"length as text", W{W::Length{45}}, {{"plannedMinutes", "45"}}, "How long changed."},
        {"places once each, first spelling", W{W::Place{}}, {{"expectedWebsites", {"Wiki"}}, {"expectedApps", {"wiki", "Xcode"}}},
            "Workspace: Wiki, Xcode."},
        {"nothing left", W{W::Place{}}, nlohmann::json::object(), "Workspace: nothing on it now."},
        {"marked done with outcome", W{W::MarkDone{}}, {{"outcomeStatement", "Ship it"}, {"title", "t"}}, "Marked \u201CShip it\u201D done."},
        {"back on today without title", W{W::Reopen{}}, {{"title", 3}}, "Back on today."},
        {"undo", W{W::Restore{}}, nlohmann::json::object(), "Undone."},
    };
    for (const auto& c : cases) EXPECT_EQ(CoachLines::after(c.write, c.after), c.line) << c.name;
}

TEST(CoachLinesTest, LineAboveConfirmation)
{
    // The empty reply and "Moving it to three now." fall back to the fixed line. The other replies
    // are only trimmed, even short or punctuation-only ones.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Nothing changes until you say so."},
        {"Moving it to three now.", "Nothing changes until you say so."},
        {"  Morning, first the report.", "Morning, first the report."},
        {"sure, I can do that", "sure, I can do that"},
        {"Everything else stays.", "Everything else stays."},
        {",,,", ",,,"},
        {"Sing along", "Sing along"}, // four letters is short
    };
    for (const auto& [say, line] : cases) EXPECT_EQ(CoachLines::lineAboveConfirmation(say), line) << say;
}

TEST(CoachLinesTest, LabelsAcksAndPayload)
{
    // Known fields get a readable label, and unknown ones come back unchanged.
    EXPECT_EQ(CoachLines::fieldLabel("minimumProgress"), "At least");
    EXPECT_EQ(CoachLines::fieldLabel("title"), "title");
    using R = AlwaysAllow::WriteResult;
    // The wording depends on the result and on whether the entry applies to all work or this
    // session only. A refusal explains why nothing changed, and a failed save falls back to this
    // session only.
    EXPECT_EQ(CoachLines::alwaysAck(R::ok(false), true, "Figma"), "Figma stays open on every commitment now. You can take it off in Settings.");
    EXPECT_EQ(CoachLines::alwaysAck(R::ok(false), false, "Figma"), "Figma stays open for this session only. This won\u2019t be asked again.");
    EXPECT_EQ(CoachLines::alwaysAck(R::refused(AlwaysAllow::Refusal::site), true, "x"),
        "Only an app can be allowed for all your work, not a website, so nothing changed.");
    EXPECT_EQ(CoachLines::alwaysAck(R::failed(), true, "Figma"), "Couldn\u2019t save that, so Figma stays open for this session only.");

    // The payload carries type and ok, adds error only on failure, and leaves out the display
    // line.
    const CoachStepResult ok{"set_length", true, std::nullopt, "How long: 45 min.", {}};
    EXPECT_EQ(ok.payload(), (nlohmann::json{{"type", "set_length"}, {"ok", true}}));
    const CoachStepResult failed{"set_aside", false, "No.", "Not done: No.", {}};
    EXPECT_EQ(failed.payload(), (nlohmann::json{{"type", "set_aside"}, {"ok", false}, {"error", "No."}}));

    // commitmentId is empty for these intents and set for create workspace.
    EXPECT_FALSE(I{I::AddCommitment{ShapedProposal(nlohmann::json::object())}}.commitmentId());
    EXPECT_FALSE(I{I::Pause{}}.commitmentId());
    EXPECT_FALSE((I{I::RenameWorkspace{"w", "n"}}.commitmentId()));
    EXPECT_EQ((I{I::CreateWorkspace{"c1", std::nullopt, {}, {}}}.commitmentId()), "c1");
}

TEST(CoachLinesTest, FactsFromTheSessionViewAndRows)
{
    SessionView view;
    view.active = SessionView::Active{};
    view.active->commitmentId = "live";
    view.active->outcome = "Write the intro";
    view.upcoming.push_back({"a", "First", "guard", "09:00", "Done A", std::nullopt, std::nullopt, 25, std::nullopt});
    view.upcoming.push_back({"b", "Second", "guard", std::nullopt, std::nullopt, "Open it", std::nullopt, 40, std::nullopt});
    SupabaseClient::CommitmentRow row;
    row.id = "b";
    row.outcome = "";
    row.title = "Row title";
    row.minutes = "45 min";
    SupabaseClient::CommitmentRow only;
    only.id = "c";
    only.minutes = "45";

    // For the live session, the outcome serves as both the title and the outcomeStatement field,
    // and there is no position in the upcoming list.
    const auto live = CoachFacts::of("live", view, {});
    ASSERT_TRUE(live);
    EXPECT_EQ(live->title, "Write the intro");
    EXPECT_EQ(live->fields, (std::map<std::string, std::string>{{"outcomeStatement", "Write the intro"}}));
    EXPECT_FALSE(live->position);

    // The row's empty outcome is skipped in favour of its title. Since "45 min" is not a plain
    // number, minutes come from the view's 40. Position is the index in upcoming.
    const auto b = CoachFacts::of("b", view, {row, only});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->title, "Row title"); // the empty outcome is skipped
    EXPECT_EQ(b->fields, (std::map<std::string, std::string>{{"firstAction", "Open it"}}));
    EXPECT_EQ(b->minutes, 40); // words in the row's text: the planned minutes
    EXPECT_EQ(b->position, 1);

    EXPECT_EQ(CoachFacts::of("c", view, {row, only})->minutes, 45);
    // Row c's plain "45" gives 45 minutes, and plannedAt comes from the view entry. An id found
    // nowhere gives no facts.
    EXPECT_EQ(CoachFacts::of("a", view, {})->plannedAt, "09:00");
    EXPECT_FALSE(CoachFacts::of("nobody", SessionView{}, {}));
}

} // namespace

namespace {

TEST(LearnTest, ParseIsTolerant)
{
    // A null reply parses to no recommendation and no policies.
    EXPECT_EQ(Learn::parse(nullptr), (std::pair<std::optional<Learn::Recommendation>, std::vector<Learn::LearnedPolicy>>{}));
    const auto reply = nlohmann::json::parse(R"({
        "top": {"id": "r1", "recommendation": "  Start before ten. ", "confidence": 3, "supportingSessionIds": ["a", "b"]},
        "policies": [
            {"id": "p1", "label": " Shorter blocks ", "enabled": "no", "sourceBreakId": ""},
            {"id": "p2"},
            {"id": "p3", "label": "Mute chat", "enabled": false, "sourceBreakId": "b9"},
            "junk"
        ]})");
    const auto [top, policies] = Learn::parse(&reply);
    // Text is trimmed, confidence 3 maps to "low", and the two supporting ids become a count of 2.
    // Entries without a label and non-object entries are dropped. A non-boolean enabled counts as
    // true, and the last flag is set only for a non-empty sourceBreakId.
    EXPECT_EQ(top, (Learn::Recommendation{"r1", "Start before ten.", "low", 2}));
    EXPECT_EQ(policies, (std::vector<Learn::LearnedPolicy>{{"p1", "Shorter blocks", true, false}, {"p3", "Mute chat", false, true}}));

    // A blank recommendation gives no top, and a policies value that is not an array gives no
    // policies.
    const auto blank = nlohmann::json::parse(R"({"top": {"id": "r1", "recommendation": " \n "}, "policies": {}})");
    const auto [none, empty] = Learn::parse(&blank);
    EXPECT_FALSE(none);
    EXPECT_TRUE(empty.empty());
}

} // namespace
