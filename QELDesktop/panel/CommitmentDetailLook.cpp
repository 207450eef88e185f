/*
 * Pure helpers that turn one commitment row, plus the panel model and ledger, into what the detail
 * view shows. They produce the heading, the status word, the action buttons, the facts, and the
 * matching ledger entries with their state. `Offers::of` gathers the `CommitmentRules` verdicts,
 * and `actions` turns those flags into buttons. No call changes the row or the model, so the order
 * of calls does not matter.
 */
#include "panel/CommitmentDetailLook.h"

#include "kit/LocaleFormats.h"
#include "panel/CommitmentEditValues.h"
#include "panel/CommitmentRules.h"
#include "panel/PanelModel.h"
#include "platform/ISO.h"
#include "platform/Utf8Text.h"

namespace CommitmentDetailLook {

// The braced values follow the field order of `Offers`: startable, editable, repeatable,
// restorable.
Offers Offers::of(const SupabaseClient::CommitmentRow& row, const PanelModel& model)
{
    return {CommitmentRules::startable(row, model), CommitmentRules::editable(row), CommitmentRules::repeatable(row, model),
        CommitmentRules::restorable(row, model)};
}

// An empty outcome falls through to the title, even an empty title. For example, outcome "" with
// title "Write" gives "Write". Only when there is no title does the heading become "Commitment".
std::string heading(const SupabaseClient::CommitmentRow& row)
{
    if (row.outcome && !row.outcome->empty()) return *row.outcome;
    if (row.title) return *row.title;
    return "Commitment";
}

// An archived row with no evaporated text, which is the case `restorable` accepts, shows as
// "set_aside". An archived row with that text keeps "archived", and a missing status shows as "".
std::string shownStatus(const SupabaseClient::CommitmentRow& row)
{
    const std::string status = row.status.value_or("");
    if (status == "archived" && row.evaporated.value_or("").empty()) return "set_aside";
    return status;
}

// Matches keep the ledger's day-then-entry order. Entries without a commitment id are skipped, and
// a missing ledger gives an empty list.
std::vector<LedgerData::Entry> history(const SupabaseClient::CommitmentRow& row, const std::optional<LedgerData>& ledger)
{
    std::vector<LedgerData::Entry> entries;
    if (!ledger) return entries;
    for (const auto& day : ledger->days)
        for (const auto& entry : day.entries)
            if (entry.commitmentId && *entry.commitmentId == row.id) entries.push_back(entry);
    return entries;
}

// Buttons come in a fixed order: start, set aside, repeat, put back. While any commitment is
// starting, Start is disabled on every row, but it reads "Starting…" only on the row being
// started.
std::vector<Action> actions(const SupabaseClient::CommitmentRow& row, const Offers& offers, const PanelModel& model)
{
    std::vector<Action> shown;
    if (offers.startable) {
        const auto& starting = model.startingCommitmentId();
        shown.push_back({Action::Kind::start, starting == row.id ? "Starting\u2026" : "Start", Action::Style::live, 120, !starting, {}});
        shown.push_back({Action::Kind::setAside, "Set aside for today", Action::Style::ghost, 160, true, {}});
    }
    if (offers.repeatable) {
        // Comparing the optional with a string is false when the status is missing, so such a row
        // gets "Bring it back".
        const bool completed = row.status == "completed";
        shown.push_back({Action::Kind::repeat, completed ? "Do it again" : "Bring it back", Action::Style::secondary, completed ? 120 : 140,
            !model.repeatingCommitmentId(),
            completed ? "Commit to this again today, with the same finish line."
                      : "Put this back on today. It ran out of day rather than being finished."});
    }
    if (offers.restorable) shown.push_back({Action::Kind::putBack, "Put back on today", Action::Style::secondary, 170, true, {}});
    return shown;
}

// Facts appear in this order, each only when its source is present: how long, workspace, last
// touched, evaporated.
std::vector<Fact> about(const SupabaseClient::CommitmentRow& row, const LocaleFormats& locale)
{
    std::vector<Fact> facts;
    if (const auto minutes = CommitmentEditValues::plannedMinutes(row))
        facts.push_back({"timer", "How long", std::to_string(*minutes) + " minutes"});
    std::string workspace;
    // Apps come first, then sites, joined by ", ". For example, apps ["Mail"] and sites ["Notes"]
    // give "Mail, Notes".
    for (const auto* list : {&row.apps, &row.sites})
        if (*list)
            for (const auto& entry : **list) workspace += (workspace.empty() ? "" : ", ") + entry;
    // This flag is worked out from the lists rather than the joined string, so lists whose entries
    // are all empty still add the fact.
    const bool anyWorkspace = (row.apps && !row.apps->empty()) || (row.sites && !row.sites->empty());
    if (anyWorkspace) facts.push_back({"macwindow", "Workspace", workspace});
    // An `updated_at` that `ISO::date` cannot parse drops the fact instead of showing raw text.
    if (row.updated_at)
        if (const auto touched = ISO::date(*row.updated_at))
            facts.push_back({"clock.arrow.circlepath", "Last touched", locale.abbreviatedDateTime(*touched)});
    if (row.evaporated && !row.evaporated->empty()) facts.push_back({"wind", "Evaporated", "The day ended with this one still open."});
    return facts;
}

// "loading" applies only before any ledger exists. A reload over an existing ledger keeps showing
// its rows or the empty state.
HistoryState historyState(const PanelModel& model, const std::vector<LedgerData::Entry>& history)
{
    if (model.loadingLedger() && !model.ledger()) return HistoryState::loading;
    return history.empty() ? HistoryState::empty : HistoryState::rows;
}

std::optional<std::string> witnessSentence(const SupabaseClient::CommitmentRow& row, bool witnessOn)
{
    if (!witnessOn || !row.witness) return std::nullopt;
    const auto name = Utf8Text::trimmed(*row.witness);
    if (name.empty()) return std::nullopt;
    return name + " finds out how this goes.";
}

// When the entry's time is unknown, only the date is shown.
std::string entryTime(const LedgerData::Entry& entry, const LocaleFormats& locale)
{
    return entry.timeKnown ? locale.abbreviatedDateTime(entry.at) : locale.abbreviatedDate(entry.at);
}

} // namespace CommitmentDetailLook
