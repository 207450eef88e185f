/*
 * Drives HistoryPaneState through a fixture model whose commitments loader answers from a
 * test-owned list and counts its calls, while save and delete park their completions so each test
 * decides when and how they finish. make() builds a pane and subscribes it to the model's changed
 * signal, so reloads, refreshes and edit requests reach modelChanged(). load() swaps the rows,
 * asks for a reload and runs the queue at zero delay so the pane sees the new list before the next
 * check. The tests cover filtering and search, row text, the row menu, opening unknown ids, save
 * and delete flows, answers that arrive after the pane is gone, and edit requests raised before or
 * during a visit.
 */
#include "PanelFixture.h"

#include "panel/HistoryPaneState.h"

using namespace std::chrono_literals;

namespace {

using Row = SupabaseClient::CommitmentRow;
using Action = HistoryPaneState::MenuItem::Action;

// Only id, status and outcome are set; title, minutes, witness and the rest keep their defaults,
// which the label test relies on when it expects the fallback label.
Row paneRow(const std::string& id, const std::string& status, std::optional<std::string> outcome = std::nullopt)
{
    Row row;
    row.id = id;
    row.status = status;
    row.outcome = std::move(outcome);
    return row;
}

// The pane's state over a model whose commitments loader answers from
// `rows` when the test lets the queue run, counting its loads, and whose
// save and delete park their completions.
class HistoryPaneStateTest : public PanelFixture {
protected:
    // The list the loader hands back; tests change it and then call load() or run the queue to
    // publish it.
    std::vector<Row> rows;
    // Counts commitment loads so a test can check exactly how many reloads one action caused.
    int loads = 0;
    int ledgerLoads = 0;
    // Parked save completions: calling one with a message reports a failure, calling it with
    // nullopt reports success.
    Parked<std::optional<std::string>> saves;
    Parked<std::optional<std::string>> deletes;
    std::vector<std::string> started;

    HistoryPaneStateTest()
    {
        model.loadCommitmentsData = [this](auto done) {
            ++loads;
            done(rows);
        };
        model.loadLedgerData = [this](auto done) {
            ++ledgerLoads;
            done(LedgerData{});
        };
        // Neither save nor delete finishes by itself; each completion waits in saves or deletes
        // until a test invokes it.
        model.actions.saveCommitment = [this](const std::string&, const auto&, auto done) { saves.push_back(done); };
        model.actions.deleteCommitment = [this](const std::string&, auto done) { deletes.push_back(done); };
        model.actions.startSession = [this](const std::string& id) { started.push_back(id); };
    }

    std::unique_ptr<HistoryPaneState> make()
    {
        auto pane = std::make_unique<HistoryPaneState>(model);
        // The lambda keeps a raw pointer to the pane, so a test that destroys a pane clears watch
        // first, as the late-answer and revisit tests do.
        watch = model.changed.subscribe([raw = pane.get()] { raw->modelChanged(); });
        return pane;
    }
    void load(std::vector<Row> next)
    {
        rows = std::move(next);
        model.reloadCommitments();
        queue.advanceBy(0s);
    }
    // Puts a live session on commitmentId into the snapshot status and refreshes the model so the
    // pane and its menu see it.
    void setLive(const std::string& commitmentId)
    {
        useSnapshot();
        SessionView::Active active;
        active.sessionId = "s1";
        active.commitmentId = commitmentId;
        status.session.active = active;
        model.refresh();
    }
    static std::vector<std::string> ids(const std::vector<Row>& list)
    {
        std::vector<std::string> out;
        for (const auto& row : list) out.push_back(row.id);
        return out;
    }
    static std::vector<Action> kinds(const std::vector<HistoryPaneState::MenuItem>& items)
    {
        std::vector<Action> out;
        for (const auto& item : items) out.push_back(item.action);
        return out;
    }

    // Tests reset it to an empty value before destroying or rebuilding a pane.
    Subscription watch;
};

TEST_F(HistoryPaneStateTest, OpenRowsKeepOpenStatusesAndMatchTheSearchOnOutcomeAndTitle)
{
    auto pane = make();
    Row report = paneRow("a", "in_progress", "Write the Quarterly Report");
    report.title = "Report";
    report.dod = "sent to finance";
    load({report, paneRow("b", "completed", "Done thing"), paneRow("c", "draft", "Plan the talk")});
    EXPECT_EQ(ids(pane->openRows()), (std::vector<std::string>{"a", "c"}));

    struct Case {
        const char* query;
        std::vector<std::string> expected;
    };
    // A blank query keeps every open row; "report report" matches row a because the searched text
    // is the outcome, a blank and the title, that is "Write the Quarterly Report Report".
    const Case cases[] = {
        {" \t ", {"a", "c"}},
        {"quarterly", {"a"}},
        {"  REPORT\t", {"a"}},
        {"report report", {"a"}}, // the outcome, a blank and the title
        {"finance", {}},          // the finish line is not searched
    };
    for (const auto& c : cases) {
        model.setCommitmentQuery(c.query);
        EXPECT_EQ(ids(pane->openRows()), c.expected) << c.query;
    }
}

// rowLabel falls back to "Commitment" without a title; rowMinutes gives "N min" only for a
// positive number; witnessMark needs a non-blank witness and a true flag.
TEST_F(HistoryPaneStateTest, RowLabelsMinutesAndWitnessMark)
{
    Row row = paneRow("a", "draft");
    EXPECT_EQ(HistoryPaneState::rowLabel(row), "Commitment");
    row.title = "Title";
    EXPECT_EQ(HistoryPaneState::rowLabel(row), "Title");
    row.minutes = "25";
    EXPECT_EQ(HistoryPaneState::rowMinutes(row), "25 min");
    for (const char* none : {"0", "", "soon"}) {
        row.minutes = none;
        EXPECT_EQ(HistoryPaneState::rowMinutes(row), std::nullopt) << none;
    }
    row.witness = " \n";
    EXPECT_FALSE(HistoryPaneState::witnessMark(row, true));
    row.witness = "Maya";
    EXPECT_TRUE(HistoryPaneState::witnessMark(row, true));
    EXPECT_FALSE(HistoryPaneState::witnessMark(row, false));
}

TEST_F(HistoryPaneStateTest, TheRowMenuOffersStartOnlyWithoutALiveSession)
{
    auto pane = make();
    const Row row = paneRow("a", "in_progress");
    // With no live session the menu is open, divider, start, divider, edit, so index 2 is the
    // Start item whose enabled flag is checked.
    EXPECT_EQ(kinds(pane->rowMenu(row)), (std::vector<Action>{Action::open, Action::divider, Action::start, Action::divider, Action::edit}));
    EXPECT_TRUE(pane->rowMenu(row)[2].enabled);

    // A start in flight for any commitment disables Start, and menu(start) starts nothing until
    // the starting id is cleared.
    model.setStartingCommitmentId("other");
    EXPECT_FALSE(pane->rowMenu(row)[2].enabled) << "any start in flight disables Start";
    pane->menu(row, Action::start);
    EXPECT_TRUE(started.empty());
    model.setStartingCommitmentId(std::nullopt);
    pane->menu(row, Action::start);
    EXPECT_EQ(started, std::vector<std::string>{"a"});

    // With a live session the Start item is left out but both dividers stay, now next to each
    // other.
    setLive("b");
    EXPECT_EQ(kinds(pane->rowMenu(row)), (std::vector<Action>{Action::open, Action::divider, Action::divider, Action::edit}));
}

TEST_F(HistoryPaneStateTest, OpeningAnUnknownIdReloadsThenFills)
{
    auto pane = make();
    load({paneRow("a", "draft")});
    const int before = loads;
    // The id is not in the loaded list, so opening it sets opened yet finds no row and asks one
    // reload.
    pane->open("x");
    EXPECT_EQ(pane->state().opened, "x");
    EXPECT_EQ(pane->openedRow(), std::nullopt) << "the column stays empty";
    EXPECT_EQ(loads, before + 1);
    rows.push_back(paneRow("x", "completed"));
    queue.advanceBy(0s); // the reload already asked answers with the list as it is now
    load(rows);
    ASSERT_TRUE(pane->openedRow());
    EXPECT_EQ(pane->openedRow()->id, "x");
    // before + 2 counts the reload from open("x") and the one from load(rows); opening the loaded
    // "a" adds none.
    pane->open("a");
    EXPECT_EQ(loads, before + 2) << "a loaded row opens without a reload";
}

TEST_F(HistoryPaneStateTest, SaveFailureKeepsTheSheetAndSuccessClosesItAndReloads)
{
    auto pane = make();
    load({paneRow("a", "draft", "Ship")});
    pane->beginEdit(rows[0]);
    pane->save({{"outcomeStatement", "Ship"}});
    EXPECT_TRUE(pane->state().editSaving);
    pane->save({{"outcomeStatement", "again"}});
    EXPECT_EQ(saves.size(), 1u) << "a second save while one is out is ignored";
    // A failure message clears editSaving but keeps the sheet open and sets editError.
    saves[0](std::string("Couldn\u2019t save that. Check your connection and try again."));
    EXPECT_FALSE(pane->state().editSaving);
    EXPECT_TRUE(pane->state().editing);
    EXPECT_TRUE(pane->state().editError);

    const int before = loads;
    pane->save({{"outcomeStatement", "Ship"}});
    EXPECT_EQ(pane->state().editError, std::nullopt) << "the next attempt clears the line";
    // Success closes the sheet and triggers exactly one reload.
    saves[1](std::nullopt);
    EXPECT_FALSE(pane->state().editing);
    EXPECT_EQ(loads, before + 1);
}

TEST_F(HistoryPaneStateTest, DeleteClosesTheSheetAndTheColumnAndLiveSessionBlocksIt)
{
    auto pane = make();
    load({paneRow("a", "draft", "Ship"), paneRow("b", "draft")});
    pane->open("a");
    pane->beginEdit(rows[0]);
    // deletable() turns false only while the live session is on the commitment being edited;
    // clearing the session and refreshing lets the delete go ahead.
    EXPECT_TRUE(pane->deletable());
    setLive("b");
    EXPECT_TRUE(pane->deletable()) << "a session on another commitment";
    setLive("a");
    EXPECT_FALSE(pane->deletable());
    status.session.active.reset();
    model.refresh();
    pane->remove();
    // A successful delete clears both the edit sheet and the opened column.
    deletes[0](std::nullopt);
    EXPECT_FALSE(pane->state().editing);
    EXPECT_FALSE(pane->state().opened);
}

TEST_F(HistoryPaneStateTest, AnAnswerAfterThePaneIsGoneTouchesNothingButStillReloads)
{
    auto pane = make();
    load({paneRow("a", "draft")});
    pane->beginEdit(rows[0]);
    pane->save({});
    // The subscription and then the pane are dropped while the save is still parked, so its
    // completion finds no pane to update and can only trigger the reload.
    watch = {};
    pane.reset();
    const int before = loads;
    saves[0](std::nullopt);
    EXPECT_EQ(loads, before + 1);
    saves.clear();
}

TEST_F(HistoryPaneStateTest, ARequestRaisedBeforeShowingOpensOnceAndNeverAgain)
{
    load({paneRow("a", "draft")});
    model.requestEdit("a");
    auto pane = make();
    // The request raised before the pane existed is taken up once the pane appears and the queue
    // runs.
    pane->appeared();
    queue.advanceBy(0s);
    ASSERT_TRUE(pane->state().editing);
    EXPECT_EQ(pane->state().editing->id, "a");
    pane->cancelEdit();

    // A later visit (a section switch rebuilds the pane) leaves the old request alone.
    watch = {};
    // The rebuilt pane treats the already handled request as used and opens nothing.
    pane = make();
    pane->appeared();
    queue.advanceBy(0s);
    EXPECT_FALSE(pane->state().editing);

    model.requestEdit("a"); // the same id again: the nonce moves
    // For a pane already showing, the new request opens the sheet at once, without a queue run.
    EXPECT_TRUE(pane->state().editing);
}

TEST_F(HistoryPaneStateTest, ARequestWhileASheetIsOpenWaitsForTheCloseAndTheNextListChange)
{
    auto pane = make();
    load({paneRow("a", "draft"), paneRow("b", "draft")});
    pane->beginEdit(rows[0]);
    // While a sheet is open the request is held in pendingEditId instead of replacing the edited
    // row.
    model.requestEdit("b");
    EXPECT_EQ(pane->state().editing->id, "a");
    EXPECT_EQ(pane->state().pendingEditId, "b");
    pane->cancelEdit();
    EXPECT_FALSE(pane->state().editing);
    // Closing the sheet alone does not act on the request; the next list change opens b.
    load({paneRow("a", "draft"), paneRow("b", "in_progress")});
    ASSERT_TRUE(pane->state().editing);
    EXPECT_EQ(pane->state().editing->id, "b");
}

TEST_F(HistoryPaneStateTest, APendingEditForAMissingRowAsksOneReloadThenIsDropped)
{
    auto pane = make();
    load({paneRow("a", "draft")});
    const int before = loads;
    // The id is absent, so the request asks exactly one reload; when that reload also lacks the
    // row the request is dropped.
    model.requestEdit("gone");
    queue.advanceBy(0s);
    EXPECT_EQ(loads, before + 1) << "one reload for the request";
    EXPECT_EQ(pane->state().pendingEditId, std::nullopt) << "the reload lacked the row: dropped";
    load({paneRow("a", "in_progress")});
    load({paneRow("a", "ready")});
    // before + 3 is the request's reload plus the two load() calls; the dropped request adds no
    // more.
    EXPECT_EQ(loads, before + 3) << "later list changes reload nothing more";
}

} // namespace
