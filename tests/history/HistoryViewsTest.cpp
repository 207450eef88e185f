/*
 * Exercises the History widgets through their public hooks and Qt input: the commitment edit
 * sheet, the history pane with its open rows, inspector column and ledger, and a single commitment
 * detail. The sheet tests record every save, delete and cancel through hooks that capture a
 * SheetRecord. The pane fixture feeds PanelModel loaders from its own fields and keeps each delete
 * callback, so a test decides when a delete finishes. Results are read back from visible label
 * texts after historySettle has run the event loop.
 */
#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "history/views/CommitmentDetail.h"
#include "history/views/CommitmentEditSheet.h"
#include "history/views/CommitmentSideColumn.h"
#include "history/views/HistoryPane.h"
#include "history/views/HistoryViewParts.h"
#include "history/views/LedgerSection.h"
#include "kit/FilterChip.h"
#include "kit/PillButton.h"
#include "panel/PanelModel.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Row = SupabaseClient::CommitmentRow;

// Visibility is checked relative to the widget passed in, so labels inside a widget that was never
// shown still count as long as nothing between them is hidden.
QStringList historyTexts(const QWidget* widget)
{
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->isVisibleTo(widget)) texts << label->text();
    return texts;
}

// Lets the loop run, removed widgets included.
void historySettle()
{
    QApplication::processEvents();
    // processEvents does not run deferred deletes, so they are sent explicitly. Views closed with
    // deleteLater are then really gone before the test checks for them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Row historyRow(const std::string& id, const std::string& status, const std::string& outcome)
{
    Row row;
    row.id = id;
    row.status = status;
    row.outcome = outcome;
    // Done and At least start filled, so a fresh sheet is valid and Save is enabled.
    row.dod = "It is sent";
    row.minimum = "A draft";
    return row;
}

// ---------------------------------------------------------------- The edit sheet

struct SheetRecord {
    std::vector<CommitmentEditSheet::Values> saved;
    int deleted = 0;
    int cancelled = 0;
};

// Each hook keeps a reference to record, so the record must outlive the sheet.
std::unique_ptr<CommitmentEditSheet> historySheet(SheetRecord& record, const Row& row, bool deletable, bool witnessOn)
{
    return std::make_unique<CommitmentEditSheet>(row.id, CommitmentEditSheet::fields(row), deletable, witnessOn,
        CommitmentEditSheet::Hooks{[&record](const auto& values) { record.saved.push_back(values); }, [&record] { ++record.deleted; },
            [&record] { ++record.cancelled; }});
}

TEST(CommitmentEditSheetTest, DeleteIsArmedByTheFirstPressAndDoneByTheSecond)
{
    SheetRecord record;
    auto sheet = historySheet(record, historyRow("c1", "draft", "Ship it"), true, false);
    EXPECT_EQ(sheet->size(), QSize(420, 520));
    ASSERT_TRUE(sheet->deleteButton());
    EXPECT_EQ(sheet->deleteButton()->text(), "Delete");
    // The first click only arms the delete. It relabels and narrows the button and shows the
    // warning, and only the second click calls the delete hook.
    sheet->deleteButton()->click();
    EXPECT_EQ(record.deleted, 0);
    EXPECT_EQ(sheet->deleteButton()->text(), "Delete for good");
    EXPECT_EQ(sheet->deleteButton()->maximumWidth(), 140);
    EXPECT_TRUE(historyTexts(sheet.get()).contains("This removes the commitment. Sessions you already finished stay in your record."));
    sheet->deleteButton()->click();
    EXPECT_EQ(record.deleted, 1);

    // Built with deletable false, the sheet has no delete button and explains why instead.
    auto running = historySheet(record, historyRow("c1", "draft", "Ship it"), false, false);
    EXPECT_FALSE(running->deleteButton());
    EXPECT_TRUE(historyTexts(running.get()).contains("A session is running on this one. Finish it first."));
}

TEST(CommitmentEditSheetTest, ReturnSavesWhenEnabledShiftReturnBreaksTheLineEscapeCancelsUnlessSaving)
{
    SheetRecord record;
    auto sheet = historySheet(record, historyRow("c1", "draft", "Ship it"), true, false);
    auto* dod = sheet->field("definitionOfDone");
    dod->moveCursor(QTextCursor::End);
    QTest::keyClick(dod, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(record.saved.empty());
    EXPECT_EQ(dod->toPlainText(), "It is sent\n") << "Shift+Return breaks the line";
    QTest::keyClick(dod, Qt::Key_Return);
    ASSERT_EQ(record.saved.size(), 1u);
    EXPECT_EQ(record.saved[0].at("definitionOfDone"), "It is sent\n") << "values go untrimmed";
    // The save sends all seven fields, including any that are not shown on the sheet.
    EXPECT_EQ(record.saved[0].size(), 7u);

    // Text that is only whitespace counts as empty: it disables Save and brings up the finish-line
    // hint.
    sheet->field("outcomeStatement")->setPlainText(" \t");
    EXPECT_FALSE(sheet->saveEnabled());
    QTest::keyClick(dod, Qt::Key_Return);
    EXPECT_EQ(record.saved.size(), 1u) << "Return does nothing while Save is disabled";
    EXPECT_TRUE(historyTexts(sheet.get()).contains("A protected session needs a finish line. Fill in Done when and At least."));

    // While saving, Escape is ignored. Once saving is cleared, the same key cancels.
    sheet->setSaving(true);
    QTest::keyClick(dod, Qt::Key_Escape);
    EXPECT_EQ(record.cancelled, 0) << "no cancel while saving";
    sheet->setSaving(false);
    QTest::keyClick(dod, Qt::Key_Escape);
    EXPECT_EQ(record.cancelled, 1);
}

TEST(CommitmentEditSheetTest, TheHiddenWitnessFieldStillSendsItsValue)
{
    SheetRecord record;
    Row row = historyRow("c1", "draft", "Ship it");
    row.witness = "Maya";
    auto hidden = historySheet(record, row, true, false);
    // With the witness option off, the field is not built, but save still sends the witness value
    // stored on the row.
    EXPECT_FALSE(hidden->field("witnessName"));
    hidden->save();
    ASSERT_EQ(record.saved.size(), 1u);
    EXPECT_EQ(record.saved[0].at("witnessName"), "Maya");
    auto shown = historySheet(record, row, true, true);
    ASSERT_TRUE(shown->field("witnessName"));
    EXPECT_TRUE(historyTexts(shown.get()).contains("Named, but not invited yet. They find out nothing until you send the link."));
}

// ---------------------------------------------------------------- The pane

class HistoryPaneViewTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    PanelModel model{queue.clock(), queue, defaults};
    std::vector<Row> rows{historyRow("a", "in_progress", "Write the report"), historyRow("b", "completed", "Old thing")};
    std::optional<LedgerData> ledger;
    // Each delete's completion is stored rather than called, so the test chooses when the delete
    // finishes and with what reply.
    std::vector<std::function<void(std::optional<std::string>)>> deletes;
    std::vector<std::string> recapsAsked;

    void SetUp() override
    {
        model.loadCommitmentsData = [this](auto done) { done(rows); };
        model.loadLedgerData = [this](auto done) { done(ledger.value_or(LedgerData{})); };
        model.loadLedgerRecap = [this](const LedgerData::Entry& entry, auto done) {
            recapsAsked.push_back(entry.id);
            done(std::string("Mostly the editor."));
        };
        model.actions.deleteCommitment = [this](const std::string&, auto done) { deletes.push_back(done); };
        LedgerData::Entry session;
        session.id = "s1";
        session.title = "Old thing";
        session.kind = LedgerData::Entry::Session{"completed"};
        session.commitmentId = "b";
        // One day holding one completed session for commitment b, which is the target of
        // ARecordRowRevealsItsRecapThenOpensItsCommitment.
        ledger = LedgerData{{LedgerData::Day{"2026-03-04", "Today", {session}, 1, 1}}};
    }
};

TEST_F(HistoryPaneViewTest, OpenRowsOpenTheDetailInTheColumnAndDeleteClosesBoth)
{
    HistoryPane pane({model, locale});
    pane.resize(1000, 700);
    pane.show();
    queue.advanceBy(0s);
    historySettle();
    auto open = pane.findChildren<HistoryClickRow*>("openRow");
    // Only a is still in progress; the completed b gets no open row.
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->name(), "Write the report");
    EXPECT_TRUE(historyTexts(&pane).contains("STILL OPEN"));

    QTest::mouseClick(open[0], Qt::LeftButton);
    ASSERT_TRUE(pane.inspector()->isVisible());
    ASSERT_TRUE(pane.inspector()->detail());
    // The column opened by the click has to stay within the side column's width bounds.
    EXPECT_GE(pane.inspector()->width(), CommitmentSideColumn::kMinWidth);
    EXPECT_LE(pane.inspector()->width(), CommitmentSideColumn::kMaxWidth);
    auto* detail = pane.inspector()->detail();
    EXPECT_TRUE(historyTexts(detail).contains("Write the report"));

    auto* edit = detail->findChild<QAbstractButton*>("edit");
    ASSERT_TRUE(edit);
    edit->click();
    historySettle();
    ASSERT_TRUE(pane.sheet());
    // Two presses: one to arm, one to confirm, which sends exactly one delete request.
    pane.sheet()->pressDelete();
    pane.sheet()->pressDelete();
    ASSERT_EQ(deletes.size(), 1u);
    // The row is removed from the loader's data before the delete completes, so the reload it
    // triggers no longer finds a.
    rows.erase(rows.begin());
    deletes[0](std::nullopt);
    queue.advanceBy(0s);
    historySettle();
    EXPECT_FALSE(pane.sheet());
    EXPECT_FALSE(pane.inspector()->isVisible());
    EXPECT_TRUE(pane.findChildren<HistoryClickRow*>("openRow").isEmpty());
}

TEST_F(HistoryPaneViewTest, ARecordRowRevealsItsRecapThenOpensItsCommitment)
{
    HistoryPane pane({model, locale});
    pane.resize(1000, 700);
    pane.show();
    queue.advanceBy(0s);
    historySettle();
    auto record = pane.ledger()->findChildren<HistoryClickRow*>("ledgerRow");
    ASSERT_EQ(record.size(), 1);
    // One click does two things: it asks for the recap of s1 once and opens s1's commitment, b.
    QTest::mouseClick(record[0], Qt::LeftButton);
    queue.advanceBy(0s);
    historySettle();
    EXPECT_EQ(recapsAsked, std::vector<std::string>{"s1"});
    EXPECT_EQ(pane.state().state().opened, "b");
    EXPECT_TRUE(historyTexts(pane.ledger()).contains("Mostly the editor."));

    auto chips = pane.ledger()->findChildren<FilterChip*>();
    ASSERT_EQ(chips.size(), 4);
    // Progress is the third of the four chips. The only session is completed, so the filter leaves
    // the empty message but keeps the section heading.
    chips[2]->click(); // "Progress"
    historySettle();
    EXPECT_EQ(pane.ledger()->outcomeFilter(), LedgerOutcomeFilter::progress);
    EXPECT_TRUE(historyTexts(pane.ledger()).contains("Nothing matches that."));
    EXPECT_TRUE(historyTexts(pane.ledger()).contains("THE RECORD")) << "the chips stay";
}

TEST_F(HistoryPaneViewTest, TheDetailShowsItsActionsAndEscapeGoesBack)
{
    // The model has to hold b's row before the detail is built.
    model.reloadCommitments();
    queue.advanceBy(0s);
    int backs = 0;
    CommitmentDetail detail({model, locale}, "b", "Close", [&] { ++backs; }, [] {});
    detail.resize(340, 700);
    detail.show();
    queue.advanceBy(0s);
    historySettle();
    QStringList pills;
    for (auto* pill : detail.findChildren<PillButton*>()) pills << pill->text();
    // A completed commitment offers only "Do it again" and no edit button, and Escape calls the
    // back hook exactly once.
    EXPECT_EQ(pills, QStringList{"Do it again"});
    EXPECT_FALSE(detail.findChild<QAbstractButton*>("edit")) << "a completed commitment is not editable";
    QTest::keyClick(&detail, Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

} // namespace
