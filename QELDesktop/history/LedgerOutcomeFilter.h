#pragma once

#include "history/LedgerData.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The ledger section's outcome filter, in the order of its chips.
enum class LedgerOutcomeFilter { all, done, progress, rest };

namespace LedgerOutcomeFilters {

inline constexpr std::array<LedgerOutcomeFilter, 4> kAll{LedgerOutcomeFilter::all, LedgerOutcomeFilter::done, LedgerOutcomeFilter::progress,
    LedgerOutcomeFilter::rest};

std::string rawValue(LedgerOutcomeFilter filter);
std::optional<LedgerOutcomeFilter> fromRaw(std::string_view raw);

// Whether the entry shows under the filter; outcome codes compare exactly.
bool matches(LedgerOutcomeFilter filter, const LedgerData::Entry& entry);

} // namespace LedgerOutcomeFilters
