/*
 * Pure functions over the activity upload queue's State. Builders produce Change values, apply
 * folds a Change into a State, and encodeLine and replay turn Changes into and out of single JSON
 * lines. Replay applies each complete line in order and marks the result damaged when any line is
 * torn or unreadable. decode, encode and the attempts helpers read and write the older whole-array
 * and attempts-object formats.
 */
#include "sensing/ActivityQueue.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace ActivityQueue {

void apply(State& state, const Change& change)
{
    // The new row is appended before the oldest are dropped, so appendChange's dropOldest,
    // computed for size + 1, includes the new row in the count.
    if (change.add) state.rows.push_back(*change.add);
    const auto drop = std::min(change.dropOldest, state.rows.size());
    // Attempt counts of the dropped rows are erased with them, read before the erase below shifts
    // the rows.
    for (std::size_t i = 0; i < drop; ++i) state.attempts.erase(state.rows[i].event.ext_id);
    state.rows.erase(state.rows.begin(), state.rows.begin() + static_cast<std::ptrdiff_t>(drop));
    if (!change.remove.empty()) {
        std::erase_if(state.rows, [&](const QueuedActivity& row) { return change.remove.count(row.event.ext_id) > 0; });
        for (const auto& id : change.remove) state.attempts.erase(id);
    }
    // Attempt counts are set, not added. Overflow counts are added per user, and `reported` clears
    // that user's overflow after this change's additions.
    for (const auto& [id, n] : change.attempts) state.attempts[id] = n;
    for (const auto& [user, n] : change.overflow) state.overflow[user] += n;
    if (change.reported) state.overflow.erase(*change.reported);
}

namespace {

Change dropBeyondCapacity(const State& state, std::size_t size)
{
    Change change;
    // If an append would leave 5 rows over kCapacity, the 5 oldest are dropped. Each of them that
    // has a user adds 1 to that user's overflow; rows without a user are dropped uncounted.
    change.dropOldest = size > kCapacity ? size - kCapacity : 0;
    for (std::size_t i = 0; i < change.dropOldest && i < state.rows.size(); ++i) {
        if (const auto& user = state.rows[i].userId) ++change.overflow[*user];
    }
    return change;
}

} // namespace

Change appendChange(const State& state, QueuedActivity row)
{
    auto change = dropBeyondCapacity(state, state.rows.size() + 1);
    change.add = std::move(row);
    return change;
}

Change trimChange(const State& state) { return dropBeyondCapacity(state, state.rows.size()); }

Settled settleChange(const State& state, const std::set<std::string>& attempted, const std::set<std::string>& sent)
{
    Settled out;
    // Nothing attempted or sent gives an empty change.
    if (attempted.empty() && sent.empty()) return out;
    std::set<std::string> seen; // an id queued twice is settled once
    for (const auto& row : state.rows) {
        const auto& id = row.event.ext_id;
        if (!seen.insert(id).second) continue;
        // Sent takes precedence over attempted: the row is removed with no attempt count.
        if (sent.count(id)) {
            out.change.remove.insert(id);
            continue;
        }
        if (!attempted.count(id)) continue;
        const auto it = state.attempts.find(id);
        // A row with no stored count is on its first failure, so n = 1. Once n reaches
        // kMaxAttempts the row is removed and counted as dead-lettered instead of n being stored.
        const int n = (it == state.attempts.end() ? 0 : it->second) + 1;
        if (n >= kMaxAttempts) {
            out.change.remove.insert(id);
            ++out.deadLettered;
            continue;
        }
        out.change.attempts[id] = n;
    }
    return out;
}

namespace {

// Invalid UTF-8 in strings is replaced during dump instead of throwing, so every Change can be
// encoded.
constexpr auto kReplaceBadText = nlohmann::json::error_handler_t::replace;

nlohmann::json lineJson(const Change& change)
{
    auto json = nlohmann::json::object();
    if (change.add) json["add"] = *change.add;
    // Empty fields are left out, so a Change that only adds a row is a one-key line.
    if (change.dropOldest > 0) json["dropOldest"] = change.dropOldest;
    if (!change.remove.empty()) json["remove"] = change.remove;
    if (!change.attempts.empty()) json["attempts"] = change.attempts;
    if (!change.overflow.empty()) json["overflow"] = change.overflow;
    if (change.reported) json["reported"] = *change.reported;
    return json;
}

std::optional<Change> decodeLine(std::string_view line)
{
    // With exceptions off, bad text yields a discarded value instead of a throw.
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    try {
        Change change;
        for (const auto& [key, value] : json.items()) {
            if (key == "add") change.add = value.get<QueuedActivity>();
            else if (key == "dropOldest") {
                // Negative or fractional values reject the whole line rather than being converted.
                if (!value.is_number_unsigned()) return std::nullopt;
                change.dropOldest = value.get<std::size_t>();
            }
            else if (key == "remove") change.remove = value.get<std::set<std::string>>();
            else if (key == "attempts") change.attempts = value.get<Attempts>();
            else if (key == "overflow") change.overflow = value.get<std::map<std::string, std::int64_t>>();
            else if (key == "reported") change.reported = value.get<std::string>();
            else return std::nullopt; // written by something newer or damaged: not to be guessed at
        }
        return change;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string encodeLine(const Change& change) { return lineJson(change).dump(-1, ' ', false, kReplaceBadText); }

std::string snapshot(const State& state)
{
    std::string out;
    for (const auto& row : state.rows) {
        Change add;
        add.add = row;
        // One add line per row, then one line with all counts, so replaying the snapshot rebuilds
        // the same rows and counts.
        out += encodeLine(add) + '\n';
    }
    Change counts;
    counts.attempts = state.attempts;
    counts.overflow = state.overflow;
    if (!counts.attempts.empty() || !counts.overflow.empty()) out += encodeLine(counts) + '\n';
    return out;
}

Replayed replay(std::string_view text)
{
    Replayed out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const bool torn = end == std::string_view::npos; // every complete line ends in a break
        const auto line = text.substr(0, end);
        text.remove_prefix(torn ? text.size() : end + 1);
        // Blank lines are skipped without marking damage.
        if (line.empty()) continue;
        // A final piece without a line break is never decoded, even if it would parse, because it
        // may have been cut off mid-write.
        auto change = torn ? std::nullopt : decodeLine(line);
        if (!change) {
            out.damaged = true;
            continue;
        }
        apply(out.state, *change);
    }
    // Counts for ids that are no longer queued are dropped once all lines are applied.
    pruneAttempts(out.state);
    return out;
}

void pruneAttempts(State& state)
{
    std::set<std::string> queued;
    for (const auto& row : state.rows) queued.insert(row.event.ext_id);
    std::erase_if(state.attempts, [&](const auto& entry) { return !queued.count(entry.first); });
}

std::vector<ActivityEvent> batch(const Rows& queue, std::string_view userId)
{
    std::vector<ActivityEvent> out;
    for (const auto& row : queue) {
        // At most kBatch events, taken in queue order and only from this user's rows; rows without
        // a user never batch.
        if (out.size() == kBatch) break;
        if (row.userId && *row.userId == userId) out.push_back(row.event);
    }
    return out;
}

Decoded decode(std::string_view text)
{
    Decoded out;
    auto json = nlohmann::json::parse(text, nullptr, false);
    // An unparsable or non-array text yields no rows and is marked damaged.
    if (json.is_discarded() || !json.is_array()) {
        out.damaged = true;
        return out;
    }
    for (const auto& item : json) {
        try {
            out.rows.push_back(item.get<QueuedActivity>());
        } catch (const nlohmann::json::exception&) {
            out.damaged = true; // this row is kept aside with the file, not lost
        }
    }
    return out;
}

std::string encode(const Rows& queue) { return nlohmann::json(queue).dump(); }

Attempts decodeAttempts(std::string_view text)
{
    Attempts out;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return out;
    for (const auto& [id, value] : json.items()) {
        // Non-integer values are skipped quietly; attemptsReadable only checks that the text is an
        // object.
        if (value.is_number_integer()) out[id] = value.get<int>();
    }
    return out;
}

bool attemptsReadable(std::string_view text)
{
    const auto json = nlohmann::json::parse(text, nullptr, false);
    return !json.is_discarded() && json.is_object();
}

std::string encodeAttempts(const Attempts& attempts) { return nlohmann::json(attempts).dump(); }

} // namespace ActivityQueue
