/*
 * Derives the ledger section's view from the ledger data: the days left after the outcome filter
 * and search, whether the header shows, which content state to show, and each entry's open target
 * and menu. Each function reads only its arguments and the panel model's commitments.
 */
#include "panel/LedgerSectionLook.h"

#include "panel/CommitmentRules.h"
#include "panel/PanelModel.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace LedgerSectionLook {

std::vector<LedgerData::Day> days(const std::optional<LedgerData>& ledger, LedgerOutcomeFilter filter, std::string_view query)
{
    if (!ledger) return {};
    // Without a filter or a query, the days come back as they are, with their own counts.
    if (query.empty() && filter == LedgerOutcomeFilter::all) return ledger->days;
    std::vector<LedgerData::Day> kept;
    for (const auto& day : ledger->days) {
        // A narrowed day counts its sessions and done sessions again from the kept entries only,
        // and an entry without an outcome counts as neither.
        LedgerData::Day narrowed{day.key, day.label, {}, 0, 0};
        for (const auto& entry : day.entries) {
            if (!LedgerOutcomeFilters::matches(filter, entry)) continue;
            // The query is compared as given against the lower-cased title, so it must already be
            // lower-case to match.
            if (!query.empty() && Utf8Text::lowercased(entry.title).find(query) == std::string::npos) continue;
            narrowed.entries.push_back(entry);
            if (const auto* outcome = entry.outcome()) {
                ++narrowed.sessionCount;
                if (*outcome == "completed") ++narrowed.doneCount;
            }
        }
        // A day left without any entry is dropped.
        if (!narrowed.entries.empty()) kept.push_back(std::move(narrowed));
    }
    return kept;
}

bool header(const std::optional<LedgerData>& ledger)
{
    return ledger && !ledger->days.empty();
}

Content content(const std::optional<LedgerData>& ledger, bool loading, const std::vector<LedgerData::Day>& shown,
    LedgerOutcomeFilter filter, std::string_view query)
{
    // The loading state shows only while no ledger is held, so a reload over held data keeps
    // showing its days.
    if (loading && !ledger) return Content::loading;
    if (!shown.empty()) return Content::days;
    // An empty result under a query or a filter reads as no match; without either, the ledger is
    // simply empty.
    if (!query.empty() || filter != LedgerOutcomeFilter::all) return Content::noMatch;
    return Content::empty;
}

std::optional<std::string> opens(const LedgerData::Entry& entry)
{
    // There is no open target for a missing or empty commitment id, or for a commitment marked
    // gone.
    if (!entry.commitmentId || entry.commitmentId->empty() || entry.commitmentGone) return std::nullopt;
    return entry.commitmentId;
}

std::vector<MenuItem> menu(const LedgerData::Entry& entry, const PanelModel& model)
{
    std::vector<MenuItem> items;
    if (opens(entry)) items.push_back({MenuItem::Action::open, "Open commitment", "doc.text.magnifyingglass"});
    // Put back is offered only for set-aside entries whose commitment is in the loaded list and
    // still restorable.
    if (std::holds_alternative<LedgerData::Entry::SetAside>(entry.kind) && entry.commitmentId) {
        const auto& rows = model.commitments();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == *entry.commitmentId; });
        if (row != rows.end() && CommitmentRules::restorable(*row, model))
            items.push_back({MenuItem::Action::putBack, "Put back on today", "tray.and.arrow.up"});
    }
    return items;
}

std::string chipTitle(LedgerOutcomeFilter filter)
{
    switch (filter) {
    case LedgerOutcomeFilter::all: return "All outcomes";
    case LedgerOutcomeFilter::done: return "Done";
    case LedgerOutcomeFilter::progress: return "Progress";
    case LedgerOutcomeFilter::rest: return "Didn't finish";
    }
    return {};
}

} // namespace LedgerSectionLook
