#include "sensing/ActivityQueue.h"

#include <iterator>
#include <nlohmann/json.hpp>

namespace ActivityQueue {

Outcome settle(const std::vector<QueuedActivity>& queue, const Attempts& attempts, const std::set<std::string>& attempted,
               const std::set<std::string>& sent)
{
    Outcome out;
    Attempts counts = attempts;
    for (const auto& row : queue) {
        const auto& id = row.event.ext_id;
        if (sent.count(id)) {
            counts.erase(id);
            continue;
        }
        if (attempted.count(id)) {
            const auto it = counts.find(id);
            const int n = (it == counts.end() ? 0 : it->second) + 1;
            if (n >= kMaxAttempts) {
                counts.erase(id);
                ++out.deadLettered;
                continue;
            }
            counts[id] = n;
        }
        out.queue.push_back(row);
    }
    std::set<std::string> kept;
    for (const auto& row : out.queue) kept.insert(row.event.ext_id);
    for (const auto& [id, n] : counts) {
        if (kept.count(id)) out.attempts[id] = n;
    }
    return out;
}

std::vector<QueuedActivity> append(std::vector<QueuedActivity>& queue, QueuedActivity row)
{
    queue.push_back(std::move(row));
    if (queue.size() <= kCapacity) return {};
    const auto cut = queue.begin() + static_cast<std::ptrdiff_t>(queue.size() - kCapacity);
    std::vector<QueuedActivity> dropped(std::make_move_iterator(queue.begin()), std::make_move_iterator(cut));
    queue.erase(queue.begin(), cut);
    return dropped;
}

std::vector<ActivityEvent> batch(const std::vector<QueuedActivity>& queue, std::string_view userId)
{
    std::vector<ActivityEvent> out;
    for (const auto& row : queue) {
        if (out.size() == kBatch) break;
        if (row.userId && *row.userId == userId) out.push_back(row.event);
    }
    return out;
}

Decoded decode(std::string_view text)
{
    Decoded out;
    auto json = nlohmann::json::parse(text, nullptr, false);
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

std::string encode(const std::vector<QueuedActivity>& queue) { return nlohmann::json(queue).dump(); }

Attempts decodeAttempts(std::string_view text)
{
    Attempts out;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return out;
    for (const auto& [id, value] : json.items()) {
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
