// The History views for review, in every gallery look: the pane with open
// rows, a notice and the record's day cards with a recap line, the record
// under the "Progress" filter, an empty record; the detail of a completed,
// a set-aside and an evaporated commitment; the edit sheet valid, invalid,
// confirming delete and not deletable. A look that cannot be drawn fails.
#include "../kit/GalleryPicture.h"
#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "history/views/CommitmentDetail.h"
#include "history/views/CommitmentEditSheet.h"
#include "history/views/HistoryPane.h"
#include "history/views/LedgerSection.h"
#include "panel/PanelModel.h"
#include "platform/ISO.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace {

using Row = SupabaseClient::CommitmentRow;

// Every field gets a filled value, so the detail and the edit sheet have something to draw in each
// slot.
Row galleryRow(const std::string& id, const std::string& status, const std::string& outcome)
{
    Row row;
    row.id = id;
    row.status = status;
    row.outcome = outcome;
    row.dod = "The draft is with Ana, numbers checked";
    row.minimum = "The summary paragraph";
    row.first_action = "Open last quarter's file";
    row.minutes = "45";
    row.apps = std::vector<std::string>{"Figma"};
    row.sites = std::vector<std::string>{"github.com"};
    row.updated_at = "2026-03-04T14:30:00Z";
    row.level = "guard";
    return row;
}

std::vector<Row> galleryRows()
{
    // The second row has zero minutes and a named witness, to show how those cases look.
    auto second = galleryRow("c2", "draft", "Fix the flaky build & ship the patch");
    second.minutes = "0";
    second.witness = "Maya";
    auto done = galleryRow("c3", "completed", "Reply to the three open reviews");
    auto aside = galleryRow("c4", "archived", "Read the two papers");
    // Evaporated and set aside share the archived status. Only the evaporated timestamp tells them
    // apart.
    auto evaporated = galleryRow("c5", "archived", "Plan the offsite");
    evaporated.evaporated = "2026-03-03T23:59:00Z";
    return {galleryRow("c1", "in_progress", "Draft the quarterly report"), second, done, aside, evaporated};
}

LedgerData::Entry galleryEntry(const std::string& id, const std::string& title, LedgerData::Entry::Kind kind, const std::string& commitmentId,
    const char* at)
{
    LedgerData::Entry entry;
    entry.id = id;
    entry.title = title;
    // The kind is taken by value and moved into the entry.
    entry.kind = std::move(kind);
    entry.commitmentId = commitmentId;
    // The result is dereferenced without a check, so every timestamp passed in here must parse.
    entry.at = *ISO::date(at);
    return entry;
}

LedgerData galleryLedger()
{
    using Session = LedgerData::Entry::Session;
    // The set-aside entry is marked as having no known time, which gives the picture one row of
    // that kind.
    auto aside = galleryEntry("aside_c4", "Read the two papers", LedgerData::Entry::SetAside{}, "c4", "2026-03-04T12:00:00Z");
    aside.timeKnown = false;
    return LedgerData{{
        LedgerData::Day{"2026-03-04", "Today",
            {galleryEntry("s1", "Reply to the three open reviews", Session{"completed"}, "c3", "2026-03-04T15:10:00Z"),
                galleryEntry("s2", "Draft the quarterly report", Session{"meaningful_progress"}, "c1", "2026-03-04T10:05:00Z"), aside},
            1, 2},
        LedgerData::Day{"2026-03-03", "Yesterday",
            {galleryEntry("evap_c5", "Plan the offsite", LedgerData::Entry::Evaporated{}, "c5", "2026-03-03T23:59:00Z"),
                galleryEntry("s3", "Reply to the three open reviews", Session{"blocked"}, "c3", "2026-03-03T09:30:00Z")},
            0, 1},
    }};
}

// The queue is declared first because the model holds on to it. Every loader answers at once with
// the data it was given, and the constructor drains the queue so the model is filled before any
// view is built.
struct HistoryGalleryRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    PanelModel model{queue.clock(), queue, defaults};

    HistoryGalleryRig(std::vector<Row> rows, std::optional<LedgerData> ledger)
    {
        model.loadCommitmentsData = [rows](auto done) { done(rows); };
        // With no ledger given, an empty LedgerData is loaded.
        model.loadLedgerData = [ledger](auto done) { done(ledger.value_or(LedgerData{})); };
        model.loadLedgerRecap = [](const LedgerData::Entry&, auto done) { done(std::string("Mostly the editor and the issue tracker, 38 minutes.")); };
        model.reloadCommitments();
        model.reloadLedger();
        queue.runUntilIdle();
    }
};

// The after step runs between two queue drains: the first settles what the pane started when it
// was built, and the second settles whatever the step itself posts.
bool drawPane(const QString& folder, const GalleryLook& look, const char* name, std::vector<Row> rows, std::optional<LedgerData> ledger,
    std::function<void(HistoryGalleryRig&, HistoryPane&)> after = {})
{
    HistoryGalleryRig rig(std::move(rows), std::move(ledger));
    return galleryPicture(folder, look, QStringLiteral("history-%1").arg(name), QSize(1000, 900),
        [&] { return new HistoryPane({rig.model, rig.locale, [] { return true; }}); },
        [&](QWidget* view) {
            rig.queue.runUntilIdle();
            if (after) after(rig, *static_cast<HistoryPane*>(view));
            rig.queue.runUntilIdle();
        });
}

bool drawDetail(const QString& folder, const GalleryLook& look, const char* name, const std::string& id)
{
    HistoryGalleryRig rig(galleryRows(), galleryLedger());
    // The recap of the first entry on the first day, which belongs to c3, is revealed before the
    // detail is built.
    rig.model.revealLedgerRecap(galleryLedger().days[0].entries[0]);
    rig.queue.runUntilIdle();
    return galleryPicture(folder, look, QStringLiteral("detail-%1").arg(name), QSize(340, 900),
        [&] { return new CommitmentDetail({rig.model, rig.locale, [] { return true; }}, id, "Close", [] {}, [] {}); });
}

bool drawSheet(const QString& folder, const GalleryLook& look, const char* name, Row row, bool deletable, std::function<void(CommitmentEditSheet&)> after = {})
{
    return galleryPicture(folder, look, QStringLiteral("edit-sheet-%1").arg(name), QSize(CommitmentEditSheet::kWidth, CommitmentEditSheet::kHeight),
        [&] {
            // The sheet gets empty hooks because the gallery never saves, deletes or cancels.
            auto* sheet = new CommitmentEditSheet(row.id, CommitmentEditSheet::fields(row), deletable, true, {});
            // Turns the sheet into a plain widget so it can be framed in the picture the same way
            // as the other views.
            sheet->setWindowFlags(Qt::Widget);
            return sheet;
        },
        [&](QWidget* view) {
            if (after) after(*static_cast<CommitmentEditSheet*>(view));
        });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    // Exits with 2 when no output folder can be found, which sets a bad setup apart from a failed
    // drawing (exit 1).
    if (!folder) return 2;
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        // Each draw call is placed before "&& ok", so every look is still drawn after an earlier
        // one has failed.
        ok = drawPane(*folder, look, "open-rows", galleryRows(), galleryLedger(), [](HistoryGalleryRig& rig, HistoryPane&) {
            rig.model.notice("Back on today. It\u2019s at the top of your list.");
            rig.model.revealLedgerRecap(galleryLedger().days[0].entries[0]);
        }) && ok;
        ok = drawPane(*folder, look, "progress-filter", galleryRows(), galleryLedger(),
                 [](HistoryGalleryRig&, HistoryPane& pane) { pane.ledger()->setOutcomeFilter(LedgerOutcomeFilter::progress); })
            && ok;
        ok = drawPane(*folder, look, "empty-record", {}, LedgerData{}) && ok;
        ok = drawDetail(*folder, look, "completed", "c3") && ok;
        ok = drawDetail(*folder, look, "set-aside", "c4") && ok;
        ok = drawDetail(*folder, look, "evaporated", "c5") && ok;
        // The first row is c1, which is in progress, so the sheet opens with valid fields.
        const auto row = galleryRows()[0];
        ok = drawSheet(*folder, look, "valid", row, true) && ok;
        ok = drawSheet(*folder, look, "invalid", row, true, [](CommitmentEditSheet& sheet) {
            // With an empty Done field the sheet draws in its invalid state, and the error line is
            // added on top.
            sheet.field("definitionOfDone")->setPlainText("");
            sheet.setErrorLine(std::string("Couldn\u2019t save that. Check your connection and try again."));
        }) && ok;
        // A single press only arms the delete, so the picture shows the confirming state.
        ok = drawSheet(*folder, look, "confirming-delete", row, true, [](CommitmentEditSheet& sheet) { sheet.pressDelete(); }) && ok;
        // Not deletable and saving are drawn together in one picture.
        ok = drawSheet(*folder, look, "not-deletable", row, false, [](CommitmentEditSheet& sheet) { sheet.setSaving(true); }) && ok;
    }
    return ok ? 0 : 1;
}
