/*
 * Reads a commitment row into the seven edit values and checks them. `wholeNumber` is the strict
 * integer parser behind `plannedMinutes`, which `fields` uses to redisplay the minutes.
 */
#include "panel/CommitmentEditValues.h"

#include "history/RelevantContext.h"
#include "platform/Utf8Text.h"

#include <limits>

namespace CommitmentEditValues {

std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a negative number so the 64-bit minimum fits too.
    std::int64_t value = 0;
    constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // This rejects a digit that would push `value * 10 - digit` below the 64-bit minimum,
        // before the multiplication can overflow.
        if (value < (kLowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // "9223372036854775808" reaches the minimum but has no positive counterpart, so it is
    // rejected.
    if (value == kLowest) return std::nullopt;
    return -value;
}

std::optional<std::int64_t> plannedMinutes(const SupabaseClient::CommitmentRow& row)
{
    if (!row.minutes) return std::nullopt;
    const auto number = wholeNumber(*row.minutes);
    // "0" and "-5" give nothing, and "45" gives 45.
    if (!number || *number < 1) return std::nullopt;
    return number;
}

Values fields(const SupabaseClient::CommitmentRow& row)
{
    Values values;
    // An empty outcome falls back to the title, as the detail heading does.
    values[kOutcome] = row.outcome && !row.outcome->empty() ? *row.outcome : row.title.value_or("");
    values[kDod] = row.dod.value_or("");
    values[kMinimum] = row.minimum.value_or("");
    values[kFirst] = row.first_action.value_or("");
    const auto minutes = plannedMinutes(row);
    // The minutes are written back from the parsed number, so "+045" becomes "45" and unreadable
    // text becomes "".
    values[kMinutes] = minutes ? std::to_string(*minutes) : "";
    values[kWitness] = row.witness.value_or("");
    values[kRelevant] = RelevantContext::join(row.apps.value_or(std::vector<std::string>{}), row.sites.value_or(std::vector<std::string>{}));
    return values;
}

bool valid(const Values& values)
{
    // A missing key counts as empty. The other four values may be blank.
    for (const char* key : {kOutcome, kDod, kMinimum}) {
        const auto found = values.find(key);
        if (found == values.end() || Utf8Text::trimmedBlanks(found->second).empty()) return false;
    }
    return true;
}

} // namespace CommitmentEditValues
