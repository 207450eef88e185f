#pragma once

#include "backend/SupabaseClient.h"
#include "history/LedgerData.h"

#include <optional>
#include <string>
#include <vector>

class LocaleFormats;
class PanelModel;

// What the commitment detail shows, recomputed from the row and the panel
// model on every render: the heading, the status its tag shows, the action
// buttons, the facts about it and its part of the record. Pure.
namespace CommitmentDetailLook {

// The four flags a host derives from the commitment rules.
struct Offers {
    bool startable = false;
    bool editable = false;
    bool repeatable = false;
    bool restorable = false;
    static Offers of(const SupabaseClient::CommitmentRow& row, const PanelModel& model);
    bool operator==(const Offers&) const = default;
};

struct Action {
    enum class Kind { start, setAside, repeat, putBack };
    enum class Style { live, ghost, secondary };
    Kind kind;
    std::string label;
    Style style;
    int width = 0;
    bool enabled = true;
    std::string tooltip;
    bool operator==(const Action&) const = default;
};

struct Fact {
    std::string symbol;
    std::string label;
    std::string value;
    bool operator==(const Fact&) const = default;
};

enum class HistoryState { loading, rows, empty };

std::string heading(const SupabaseClient::CommitmentRow& row);
std::string shownStatus(const SupabaseClient::CommitmentRow& row);
std::vector<LedgerData::Entry> history(const SupabaseClient::CommitmentRow& row, const std::optional<LedgerData>& ledger);
std::vector<Action> actions(const SupabaseClient::CommitmentRow& row, const Offers& offers, const PanelModel& model);
std::vector<Fact> about(const SupabaseClient::CommitmentRow& row, const LocaleFormats& locale);
HistoryState historyState(const PanelModel& model, const std::vector<LedgerData::Entry>& history);
// "Name finds out how this goes." while the witness switch is on and the
// name holds more than white space.
std::optional<std::string> witnessSentence(const SupabaseClient::CommitmentRow& row, bool witnessOn);
// A history row's time: the date, and the short time when it is known.
std::string entryTime(const LedgerData::Entry& entry, const LocaleFormats& locale);

} // namespace CommitmentDetailLook
