#pragma once

#include "history/LedgerData.h"
#include "history/LedgerOutcomeFilter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PanelModel;

// What the record section of the History pane shows, as plain values: the
// days under the outcome filter and the search, which content stands under
// the header, what a row's click and its context menu do. Pure.
namespace LedgerSectionLook {

enum class Content { loading, days, noMatch, empty };

struct MenuItem {
    enum class Action { open, putBack };
    Action action;
    std::string title;
    std::string symbol;
    bool operator==(const MenuItem&) const = default;
};

// The record's days narrowed to the entries under `filter` whose title,
// lower-cased, holds `query` (already trimmed and lower-cased); empty days
// dropped, each kept day's counts taken over its kept entries.
std::vector<LedgerData::Day> days(const std::optional<LedgerData>& ledger, LedgerOutcomeFilter filter, std::string_view query);
// The header and its chips: judged before filtering, so they stay while a
// filter or search empties the list.
bool header(const std::optional<LedgerData>& ledger);
Content content(const std::optional<LedgerData>& ledger, bool loading, const std::vector<LedgerData::Day>& shown,
    LedgerOutcomeFilter filter, std::string_view query);
// The commitment a click opens after revealing the recap: none for a
// session whose commitment is gone or an entry without one.
std::optional<std::string> opens(const LedgerData::Entry& entry);
std::vector<MenuItem> menu(const LedgerData::Entry& entry, const PanelModel& model);
std::string chipTitle(LedgerOutcomeFilter filter);

} // namespace LedgerSectionLook
