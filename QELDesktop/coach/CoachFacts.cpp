/*
 * Builds what the coach knows of one commitment id from three sources: today's upcoming entry in
 * the session view, the day's commitment row and the running session. The row is preferred over
 * the upcoming entry field by field. The running session supplies only the outcome, and only when
 * the row has none. Nothing is returned when none of the three mention the id.
 */
#include "coach/CoachFacts.h"

#include <algorithm>
#include <charconv>

namespace {

// A decimal integer with an optional sign, and nothing else.
std::optional<int> wholeNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    // from_chars rejects a leading '+', so it is skipped here; a '-' is left for from_chars to
    // parse.
    if (*first == '+') ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // The whole text must be consumed and fit an int: "25" gives 25, "+7" gives 7, "25 min" and an
    // out-of-range number give none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<CoachFacts> CoachFacts::of(const std::string& id, const SessionView& view, const std::vector<SupabaseClient::CommitmentRow>& rows)
{
    // The first upcoming entry with this id is used, and its place in the list becomes the
    // position.
    const auto entry = std::find_if(view.upcoming.begin(), view.upcoming.end(), [&](const auto& u) { return u.commitmentId == id; });
    const SessionView::Upcoming* upcoming = entry == view.upcoming.end() ? nullptr : &*entry;
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id; });
    const SupabaseClient::CommitmentRow* row = found == rows.end() ? nullptr : &*found;
    const bool live = view.active && view.active->commitmentId == id;
    if (!upcoming && !row && !live) return std::nullopt;

    std::optional<std::string> outcome;
    if (row && row->outcome) outcome = row->outcome;
    else if (live) outcome = view.active->outcome;

    CoachFacts facts;
    // The title is the first non-empty of the outcome, the row's title and the upcoming title;
    // when all are empty, title stays empty.
    const std::optional<std::string> titles[] = {outcome, row ? row->title : std::nullopt, upcoming ? std::optional(upcoming->title) : std::nullopt};
    for (const auto& candidate : titles) {
        if (candidate && !candidate->empty()) {
            facts.title = *candidate;
            break;
        }
    }
    // Missing or empty values leave their key out of fields.
    const auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value && !value->empty()) facts.fields[key] = *value;
    };
    put("outcomeStatement", outcome);
    put("definitionOfDone", row && row->dod ? row->dod : upcoming ? upcoming->dod : std::nullopt);
    put("minimumProgress", row ? row->minimum : std::nullopt);
    put("firstAction", row && row->first_action ? row->first_action : upcoming ? upcoming->firstAction : std::nullopt);

    // Minutes come from the row's text when it parses as a whole number; otherwise from the
    // upcoming entry's planned minutes, converted to int.
    if (row && row->minutes) facts.minutes = wholeNumber(*row->minutes);
    if (!facts.minutes && upcoming && upcoming->plannedMinutes) facts.minutes = int(*upcoming->plannedMinutes);
    if (upcoming) {
        facts.plannedAt = upcoming->plannedAt;
        // The 0-based index in the upcoming list, e.g. the third entry gives 2.
        facts.position = int(entry - view.upcoming.begin());
    }
    return facts;
}
