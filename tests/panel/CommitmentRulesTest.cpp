/*
 * Checks the panel's commitment rules and the look helpers built on them, using PanelFixture's
 * model and queue. CommitmentRules decides from a row's status, its evaporated mark and whether a
 * session is live which of start, repeat, restore and edit are offered. CommitmentDetailLook and
 * LedgerSectionLook read those same decisions to build actions and menus, so a change to the rules
 * shows in both. CommitmentEditValues turns a row into the edit form's seven fields and validates
 * them. The ledger tests filter, search and order a small hand-built record.
 */
#include "PanelFixture.h"

#include "FakeLocaleFormats.h"
#include "history/RelevantContext.h"
#include "panel/CommitmentDetailLook.h"
#include "panel/CommitmentEditValues.h"
#include "panel/CommitmentRules.h"
#include "panel/LedgerSectionLook.h"
#include "platform/ISO.h"

#include <limits>

using namespace std::chrono_literals;

namespace {

using Row = SupabaseClient::CommitmentRow;

// The id is always "c1", the same as ledgerEntry's default commitment id, so rows and entries link
// unless a test sets another id.
Row rulesRow(std::optional<std::string> status, std::optional<std::string> evaporated = std::nullopt)
{
    Row row;
    row.id = "c1";
    row.status = std::move(status);
    row.evaporated = std::move(evaporated);
    return row;
}

SessionView::Active rulesLive(const std::string& commitmentId)
{
    SessionView::Active active;
    active.sessionId = "s1";
    active.commitmentId = commitmentId;
    return active;
}

class CommitmentRulesTest : public PanelFixture {
protected:
    // The model only sees the new active session after refresh(); a commitment id sets a live
    // session, and no id clears it.
    void setLive(std::optional<std::string> commitmentId)
    {
        useSnapshot();
        if (commitmentId)
            status.session.active = rulesLive(*commitmentId);
        else
            status.session.active.reset();
        model.refresh();
    }
    // Swaps the loader for one that answers at once with these rows. Advancing by zero lets work
    // due now run before the test reads the model.
    void setRows(std::vector<Row> rows)
    {
        model.loadCommitmentsData = [rows](auto done) { done(rows); };
        model.reloadCommitments();
        queue.advanceBy(0s);
    }
};

// Status words are matched exactly, so capitalised forms match nothing. Any live session, here one
// for "other", blocks start, repeat and restore. Editing depends on the row alone. An archived row
// with no evaporation, or an empty one, is restorable. With a real evaporation it is repeatable
// instead.
TEST_F(CommitmentRulesTest, StatusEvaporationAndLiveSessionDecideTheOffers)
{
    struct Case {
        const char* name;
        std::optional<std::string> status;
        std::optional<std::string> evaporated;
        bool live;
        bool startable, repeatable, restorable, editable;
    };
    const Case cases[] = {
        {"in progress, no session", "in_progress", std::nullopt, false, true, false, false, true},
        {"in progress under a live session stays editable", "in_progress", std::nullopt, true, false, false, false, true},
        {"draft", "draft", std::nullopt, false, true, false, false, true},
        {"no status matches nothing", std::nullopt, std::nullopt, false, false, false, false, false},
        {"completed, evaporated or not", "completed", "2026-03-04T10:00:00Z", false, false, true, false, false},
        {"completed under a live session", "completed", std::nullopt, true, false, false, false, false},
        {"archived with an empty evaporation is set aside", "archived", "", false, false, false, true, false},
        {"archived without evaporation is set aside", "archived", std::nullopt, false, false, false, true, false},
        {"archived and evaporated comes back", "archived", "2026-03-04T10:00:00Z", false, false, true, false, false},
        {"archived under a live session", "archived", std::nullopt, true, false, false, false, false},
        {"a capitalised word matches nothing", "Completed", std::nullopt, false, false, false, false, false},
        {"In_Progress is not open", "In_Progress", std::nullopt, false, false, false, false, false},
        {"an unknown status", "abandoned", std::nullopt, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        setLive(c.live ? std::optional<std::string>("other") : std::nullopt);
        const auto row = rulesRow(c.status, c.evaporated);
        EXPECT_EQ(CommitmentRules::startable(row, model), c.startable) << c.name;
        EXPECT_EQ(CommitmentRules::repeatable(row, model), c.repeatable) << c.name;
        EXPECT_EQ(CommitmentRules::restorable(row, model), c.restorable) << c.name;
        EXPECT_EQ(CommitmentRules::editable(row), c.editable) << c.name;
    }
    // The open-status list has exactly five entries; "in_progress" and "draft" are among them, as
    // the startable cases show.
    EXPECT_EQ(CommitmentRules::openStatuses().size(), 5u);
}

// fields() keeps minutes only when they are an optional plus and digits, at least 1, and within 64
// bits. Zero, negatives, decimals, units, a leading space, a lone plus and absent minutes all give
// "".
TEST(CommitmentEditValuesTest, PlannedMinutesReadOnlyWholeNumbersOfAtLeastOne)
{
    struct Case {
        std::optional<std::string> minutes;
        const char* expected;
    };
    const Case cases[] = {
        {"45", "45"},
        {"+45", "45"},
        {"1", "1"},
        {"0", ""},
        {"-5", ""},
        {"4.5", ""},
        {"45 min", ""},
        {" 45", ""},
        {"", ""},
        {"+", ""},
        {std::nullopt, ""},
        {"9223372036854775807", "9223372036854775807"},
        {"12345678901234567890", ""}, // 20 digits: beyond 64 bits
    };
    for (const auto& c : cases) {
        Row row = rulesRow("draft");
        row.minutes = c.minutes;
        EXPECT_EQ(CommitmentEditValues::fields(row).at(CommitmentEditValues::kMinutes), c.expected) << c.minutes.value_or("(absent)");
    }
    // wholeNumber itself accepts a minus and reaches the 64-bit minimum, so the at-least-one rule
    // comes from fields(), not from the parser.
    EXPECT_EQ(CommitmentEditValues::wholeNumber("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
}

// An outcome that is absent or empty falls back to the title. Missing fields come out as "".
// Relevant context joins apps then sites and drops the empty app.
TEST(CommitmentEditValuesTest, FieldsTakeTheRowsValuesUnderExactlySevenKeys)
{
    Row row = rulesRow("draft");
    row.title = "Title only";
    row.dod = "Sent";
    row.apps = std::vector<std::string>{"Figma", ""};
    row.sites = std::vector<std::string>{"github.com"};
    const auto values = CommitmentEditValues::fields(row);
    EXPECT_EQ(values.size(), 7u);
    EXPECT_EQ(values.at("outcomeStatement"), "Title only") << "an absent outcome falls back to the title";
    EXPECT_EQ(values.at("definitionOfDone"), "Sent");
    EXPECT_EQ(values.at("minimumProgress"), "");
    EXPECT_EQ(values.at("witnessName"), "");
    EXPECT_EQ(values.at("relevantContext"), "Figma, github.com");

    row.outcome = "";
    EXPECT_EQ(CommitmentEditValues::fields(row).at("outcomeStatement"), "Title only") << "an empty outcome too";
    row.outcome = "Ship it";
    EXPECT_EQ(CommitmentEditValues::fields(row).at("outcomeStatement"), "Ship it");
    // With no title and no outcome, the outcome field is "".
    EXPECT_EQ(CommitmentEditValues::fields(rulesRow("draft")).at("outcomeStatement"), "");
}

// Entries with a dot are read as sites and the others as apps, so "localhost" is an app and a host
// with a path is still a site.
TEST(CommitmentEditValuesTest, JoinAndSplitRoundTheWorkspaceText)
{
    EXPECT_EQ(RelevantContext::join({"Figma"}, {"github.com"}), "Figma, github.com");
    EXPECT_EQ(RelevantContext::join({}, {}), "");
    const auto split = RelevantContext::split(RelevantContext::join({"Figma"}, {"github.com"}));
    EXPECT_EQ(split.apps, std::vector<std::string>{"Figma"});
    EXPECT_EQ(split.sites, std::vector<std::string>{"github.com"});
    const auto mixed = RelevantContext::split("localhost, docs.example.com/guide/intro, Notes");
    EXPECT_EQ(mixed.apps, (std::vector<std::string>{"localhost", "Notes"})) << "no dot: an app";
    EXPECT_EQ(mixed.sites, std::vector<std::string>{"docs.example.com/guide/intro"}) << "a path after a host is still a site";
}

// valid() trims only blanks and tabs, so a lone line feed counts as content; any required key that
// is missing fails.
TEST(CommitmentEditValuesTest, ValidWantsMoreThanBlanksAndTabsInTheThreeRequiredFields)
{
    const auto values = [](std::string outcome, std::string dod, std::string minimum) {
        return CommitmentEditValues::Values{{"outcomeStatement", outcome}, {"definitionOfDone", dod}, {"minimumProgress", minimum}};
    };
    EXPECT_TRUE(CommitmentEditValues::valid(values("Ship", "Sent", "Draft")));
    EXPECT_FALSE(CommitmentEditValues::valid(values(" \t ", "Sent", "Draft"))) << "blanks and tabs only";
    EXPECT_TRUE(CommitmentEditValues::valid(values("\n", "Sent", "Draft"))) << "line breaks are not trimmed here";
    EXPECT_FALSE(CommitmentEditValues::valid(values("Ship", "", "Draft")));
    EXPECT_FALSE(CommitmentEditValues::valid({})) << "missing keys";
}

// ---------------------------------------------------------------- The record

LedgerData::Entry ledgerEntry(const std::string& id, const std::string& title, LedgerData::Entry::Kind kind, std::optional<std::string> commitmentId = "c1")
{
    // The commitment id defaults to "c1", matching rulesRow. Passing "" or nullopt makes an entry
    // tied to no commitment.
    LedgerData::Entry entry;
    entry.id = id;
    entry.title = title;
    entry.kind = std::move(kind);
    entry.commitmentId = std::move(commitmentId);
    return entry;
}

// One day with two completed sessions, one with meaningful progress, and an entry set aside for
// "c2". The two trailing numbers are the day's stated counts.
LedgerData ledgerOfOneDay()
{
    using Session = LedgerData::Entry::Session;
    LedgerData::Day day{"2026-03-04", "Today",
        {ledgerEntry("s1", "Write the Report", Session{"completed"}), ledgerEntry("s2", "Fix  the build", Session{"completed"}),
            ledgerEntry("s3", "Plan the talk", Session{"meaningful_progress"}), ledgerEntry("aside_c2", "Read papers", LedgerData::Entry::SetAside{}, "c2")},
        2, 3};
    return LedgerData{{day}};
}

// Filtering rebuilds each day's counts: progress keeps 1 session and 0 done, done keeps 2 and 2.
// The query is matched against lower-cased titles without collapsing inner spaces, so "fix the"
// misses "Fix  the build".
TEST(LedgerSectionLookTest, DaysRecountUnderTheFilterAndTheQuery)
{
    const std::optional<LedgerData> ledger = ledgerOfOneDay();
    const auto all = LedgerSectionLook::days(ledger, LedgerOutcomeFilter::all, "");
    EXPECT_EQ(all, ledger->days) << "no narrowing: the record's days as they are";

    const auto progress = LedgerSectionLook::days(ledger, LedgerOutcomeFilter::progress, "");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].sessionCount, 1);
    EXPECT_EQ(progress[0].doneCount, 0);
    EXPECT_EQ(progress[0].label, "Today");

    const auto done = LedgerSectionLook::days(ledger, LedgerOutcomeFilter::done, "");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].sessionCount, 2);
    EXPECT_EQ(done[0].doneCount, 2);

    const auto report = LedgerSectionLook::days(ledger, LedgerOutcomeFilter::all, "report");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].entries.size(), 1u) << "titles are lower-cased before the test";
    EXPECT_TRUE(LedgerSectionLook::days(ledger, LedgerOutcomeFilter::all, "fix the").empty()) << "inner spaces match exactly";
    EXPECT_EQ(LedgerSectionLook::days(ledger, LedgerOutcomeFilter::all, "fix  the").size(), 1u);
    EXPECT_TRUE(LedgerSectionLook::days(std::nullopt, LedgerOutcomeFilter::all, "").empty());
}

// With no record, loading shows loading, and not loading shows empty. A record keeps its days
// through a reload. A record with days but nothing shown is noMatch, while one without days is
// empty. The header shows only when the record has days.
TEST(LedgerSectionLookTest, ContentPrecedence)
{
    using Content = LedgerSectionLook::Content;
    const std::optional<LedgerData> full = ledgerOfOneDay();
    const std::optional<LedgerData> empty = LedgerData{};
    const auto days = full->days;
    struct Case {
        const char* name;
        std::optional<LedgerData> ledger;
        bool loading;
        std::vector<LedgerData::Day> shown;
        LedgerOutcomeFilter filter;
        const char* query;
        Content expected;
        bool header;
    };
    const Case cases[] = {
        {"first load", std::nullopt, true, {}, LedgerOutcomeFilter::all, "", Content::loading, false},
        {"a reload over a record keeps it", full, true, days, LedgerOutcomeFilter::all, "", Content::days, true},
        {"a filter that leaves nothing", full, false, {}, LedgerOutcomeFilter::rest, "", Content::noMatch, true},
        {"a search that finds nothing", full, false, {}, LedgerOutcomeFilter::all, "zzz", Content::noMatch, true},
        {"a record without days", empty, false, {}, LedgerOutcomeFilter::all, "", Content::empty, false},
        {"no record while not loading", std::nullopt, false, {}, LedgerOutcomeFilter::all, "", Content::empty, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LedgerSectionLook::content(c.ledger, c.loading, c.shown, c.filter, c.query), c.expected) << c.name;
        EXPECT_EQ(LedgerSectionLook::header(c.ledger), c.header) << c.name;
    }
}

// opens() gives the commitment id unless the commitment is gone or the id is empty.
TEST_F(CommitmentRulesTest, ARowsClickAndMenuFollowItsCommitment)
{
    using Action = LedgerSectionLook::MenuItem::Action;
    const auto actions = [&](const LedgerData::Entry& entry) {
        std::vector<Action> out;
        for (const auto& item : LedgerSectionLook::menu(entry, model)) out.push_back(item.action);
        return out;
    };
    auto session = ledgerEntry("s1", "Write", LedgerData::Entry::Session{"completed"});
    EXPECT_EQ(LedgerSectionLook::opens(session), "c1");
    EXPECT_EQ(actions(session), std::vector<Action>{Action::open});

    session.commitmentGone = true;
    EXPECT_EQ(LedgerSectionLook::opens(session), std::nullopt) << "a deleted commitment only reveals the recap";
    EXPECT_TRUE(actions(session).empty());
    EXPECT_EQ(LedgerSectionLook::opens(ledgerEntry("s2", "Loose", LedgerData::Entry::Session{"completed"}, "")), std::nullopt);

    const auto aside = ledgerEntry("aside_c2", "Read", LedgerData::Entry::SetAside{}, "c2");
    // Put-back is offered only once the loaded commitments include this one as restorable, and it
    // is withdrawn again while a session is live.
    EXPECT_EQ(actions(aside), std::vector<Action>{Action::open}) << "not among the loaded commitments: no put-back";
    auto c2 = rulesRow("archived");
    c2.id = "c2";
    setRows({c2});
    EXPECT_EQ(actions(aside), (std::vector<Action>{Action::open, Action::putBack}));
    setLive("c9");
    EXPECT_EQ(actions(aside), std::vector<Action>{Action::open}) << "a live session blocks putting back";
}

// ---------------------------------------------------------------- The detail

TEST_F(CommitmentRulesTest, DetailHeadingStatusAndFacts)
{
    // With neither title nor outcome the heading is "Commitment". A non-empty outcome wins;
    // otherwise a present title wins, even an empty one.
    Row row = rulesRow(std::nullopt);
    EXPECT_EQ(CommitmentDetailLook::heading(row), "Commitment");
    row.title = "The title";
    row.outcome = "";
    EXPECT_EQ(CommitmentDetailLook::heading(row), "The title");
    row.title = "";
    EXPECT_EQ(CommitmentDetailLook::heading(row), "") << "a present title wins even when empty";
    row.outcome = "Ship it";
    EXPECT_EQ(CommitmentDetailLook::heading(row), "Ship it");

    // An archived row with no evaporation, or an empty one, is shown as "set_aside"; one with an
    // evaporation stays "archived".
    EXPECT_EQ(CommitmentDetailLook::shownStatus(rulesRow(std::nullopt)), "");
    EXPECT_EQ(CommitmentDetailLook::shownStatus(rulesRow("archived")), "set_aside");
    EXPECT_EQ(CommitmentDetailLook::shownStatus(rulesRow("archived", "")), "set_aside");
    EXPECT_EQ(CommitmentDetailLook::shownStatus(rulesRow("archived", "2026-03-04T22:00:00Z")), "archived");

    const FakeLocaleFormats locale;
    const auto labels = [&](const Row& r) {
        std::vector<std::string> out;
        for (const auto& fact : CommitmentDetailLook::about(r, locale)) out.push_back(fact.label + ": " + fact.value);
        return out;
    };
    struct Minutes {
        const char* minutes;
        std::vector<std::string> expected;
    };
    // Minutes follow the same whole-number rule as the edit fields, and the unit is not made
    // singular for 1.
    const Minutes minutes[] = {{"0", {}}, {"-5", {}}, {" 45", {}}, {"abc", {}}, {"45", {"How long: 45 minutes"}}, {"+45", {"How long: 45 minutes"}},
        {"1", {"How long: 1 minutes"}}};
    for (const auto& m : minutes) {
        Row r = rulesRow("draft");
        r.minutes = m.minutes;
        EXPECT_EQ(labels(r), m.expected) << m.minutes;
    }
    // Facts come in the order workspace, last touched, evaporated. Each one is left out when it
    // has nothing to show, including an update time that will not parse.
    Row full = rulesRow("archived", "2026-03-04T22:00:00Z");
    full.sites = std::vector<std::string>{"github.com"};
    full.updated_at = "2026-03-04T14:30:00Z";
    EXPECT_EQ(labels(full), (std::vector<std::string>{"Workspace: github.com", "Last touched: Mar 4, 2026, 2:30 PM",
                                "Evaporated: The day ended with this one still open."}));
    full.apps = std::vector<std::string>{"Figma"};
    full.updated_at = "yesterday";
    full.evaporated.reset();
    EXPECT_EQ(labels(full), std::vector<std::string>{"Workspace: Figma, github.com"}) << "an unparsable time shows no row";
    full.apps = std::vector<std::string>{};
    full.sites = std::vector<std::string>{};
    EXPECT_TRUE(labels(full).empty());

    // The witness name is trimmed of spaces and line feeds. A blank name, or a false second
    // argument, gives no sentence.
    Row watched = rulesRow("draft");
    watched.witness = "   ";
    EXPECT_EQ(CommitmentDetailLook::witnessSentence(watched, true), std::nullopt);
    watched.witness = " Maya\n";
    EXPECT_EQ(CommitmentDetailLook::witnessSentence(watched, true), "Maya finds out how this goes.");
    EXPECT_EQ(CommitmentDetailLook::witnessSentence(watched, false), std::nullopt);
}

// A "ready" row offers Start (width 120) and Set aside (width 160). An in-flight start shows
// "Starting…" on its own row and disables Start on every row. Completed shows Do it again (120),
// evaporated archived shows Bring it back (140), and plain archived shows Put back (170). An
// in-flight repeat disables repeating. A live session removes the whole actions row.
TEST_F(CommitmentRulesTest, DetailActionsFollowTheRulesAndTheBusyMarkers)
{
    using Kind = CommitmentDetailLook::Action::Kind;
    const auto shown = [&](const Row& row) { return CommitmentDetailLook::actions(row, CommitmentDetailLook::Offers::of(row, model), model); };

    auto open = shown(rulesRow("ready"));
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].label, "Start");
    EXPECT_EQ(open[0].width, 120);
    EXPECT_TRUE(open[0].enabled);
    EXPECT_EQ(open[1].kind, Kind::setAside);
    EXPECT_EQ(open[1].width, 160);

    model.setStartingCommitmentId("c1");
    Row other = rulesRow("ready");
    other.id = "c2";
    EXPECT_EQ(shown(rulesRow("ready"))[0].label, "Starting\u2026");
    EXPECT_FALSE(shown(rulesRow("ready"))[0].enabled);
    EXPECT_EQ(shown(other)[0].label, "Start") << "\"Starting\u2026\" only on its own row";
    EXPECT_FALSE(shown(other)[0].enabled) << "any start in flight disables Start";
    model.setStartingCommitmentId(std::nullopt);

    const auto again = shown(rulesRow("completed"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].label, "Do it again");
    EXPECT_EQ(again[0].width, 120);
    EXPECT_EQ(again[0].tooltip, "Commit to this again today, with the same finish line.");
    const auto back = shown(rulesRow("archived", "2026-03-04T22:00:00Z"));
    EXPECT_EQ(back[0].label, "Bring it back");
    EXPECT_EQ(back[0].width, 140);
    model.setRepeatingCommitmentId("c7");
    EXPECT_FALSE(shown(rulesRow("completed"))[0].enabled);

    const auto putBack = shown(rulesRow("archived"));
    ASSERT_EQ(putBack.size(), 1u);
    EXPECT_EQ(putBack[0].kind, Kind::putBack);
    EXPECT_EQ(putBack[0].width, 170);
    setLive("c9");
    EXPECT_TRUE(shown(rulesRow("ready")).empty()) << "no actions row under a live session";
}

TEST_F(CommitmentRulesTest, DetailHistoryTakesTheCommitmentsEntriesInTheRecordsOrder)
{
    using Session = LedgerData::Entry::Session;
    // Before any load the history is empty; a loader that never calls back leaves it loading.
    EXPECT_EQ(CommitmentDetailLook::historyState(model, {}), CommitmentDetailLook::HistoryState::empty);
    model.loadLedgerData = [](auto) {}; // never answers: loading
    model.reloadLedger();
    EXPECT_EQ(CommitmentDetailLook::historyState(model, {}), CommitmentDetailLook::HistoryState::loading);

    LedgerData ledger{{LedgerData::Day{"2026-03-05", "Today", {ledgerEntry("s3", "a", Session{"completed"}), ledgerEntry("x", "b", Session{"completed"}, std::nullopt)}, 1, 2},
        LedgerData::Day{"2026-03-04", "Yesterday", {ledgerEntry("evap_c1", "a", LedgerData::Entry::Evaporated{}), ledgerEntry("s9", "c", Session{"completed"}, "c2")}, 0, 1}}};
    // Only entries whose commitment id equals the row's id are kept, in the record's day and entry
    // order, evaporated ones included. Entries with another commitment or none are dropped.
    const auto history = CommitmentDetailLook::history(rulesRow("draft"), ledger);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].id, "s3");
    EXPECT_EQ(history[1].id, "evap_c1");

    const FakeLocaleFormats locale;
    auto entry = history[0];
    entry.at = *ISO::date("2026-03-04T14:30:00Z");
    EXPECT_EQ(CommitmentDetailLook::entryTime(entry, locale), "Mar 4, 2026, 2:30 PM");
    // Without a known time, only the date is shown.
    entry.timeKnown = false;
    EXPECT_EQ(CommitmentDetailLook::entryTime(entry, locale), "Mar 4, 2026");
}

} // namespace
