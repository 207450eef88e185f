/*
 * Keeps the upload queue in two JSON files and runs the take-and-settle cycle on them. takeBatch
 * reads the queue and picks up to 200 of one account's rows. settle reads the queue again, drops
 * sent rows, counts failures for attempted rows and drops them at the limit, then rewrites both
 * files. read() flags damage so that write() sets the old file aside first. Both keep the store's
 * pending count in step.
 */
#include "account/PendingQueueFile.h"

#include "platform/AtomicFile.h"
#include "store/RecordFile.h"
#include "store/SessionStore.h"

#include <map>
#include <nlohmann/json.hpp>

namespace {

constexpr const char* kQueueFile = "pending.json";
constexpr const char* kAttemptsFile = "attempts.json";

using Attempts = std::map<std::string, int>;

// Non-integer values are skipped, and a missing or unparsable file yields no counts, so every row
// starts at zero failures.
Attempts readAttempts(const std::filesystem::path& file)
{
    Attempts out;
    const auto text = AtomicFile::read(file);
    if (!text) return out;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return out;
    for (const auto& [id, value] : json.items()) {
        if (value.is_number_integer()) out[id] = value.get<int>();
    }
    return out;
}

} // namespace

PendingQueueFile::Read PendingQueueFile::read()
{
    Read out;
    const auto text = AtomicFile::read(store_.dir() / kQueueFile);
    // A missing or empty file reads as an empty queue that is not damaged.
    if (text && !text->empty()) {
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        if (json.is_discarded() || !json.is_array()) {
            out.damaged = true;
        } else {
            for (const auto& item : json) {
                try {
                    Row row{item.get<ActivityEvent>(), std::nullopt};
                    // A row without a string user_id keeps userId empty, so takeBatch never takes
                    // it.
                    if (auto it = item.find("user_id"); it != item.end() && it->is_string()) row.userId = it->get<std::string>();
                    out.rows.push_back(std::move(row));
                } catch (const nlohmann::json::exception&) {
                    out.damaged = true; // kept with the file set aside, not lost
                }
            }
        }
    }
    // Refreshed on every read, damaged or not, with the number of rows that parsed.
    store_.setPendingCountCache(static_cast<std::int64_t>(out.rows.size()));
    return out;
}

void PendingQueueFile::write(const std::vector<Row>& rows, bool damaged)
{
    const auto file = store_.dir() / kQueueFile;
    // When the set-aside fails, the write is skipped, so the unreadable original is not
    // overwritten.
    if (damaged && !RecordFile::setAside(file, clock_.now())) return; // keep what could not be read
    auto json = nlohmann::json::array();
    for (const auto& row : rows) {
        nlohmann::json item = row.event;
        item["user_id"] = row.userId ? nlohmann::json(*row.userId) : nlohmann::json(nullptr);
        json.push_back(std::move(item));
    }
    std::string text;
    try {
        text = json.dump();
    } catch (const nlohmann::json::exception&) {
        return; // not UTF-8: the old queue stays
    }
    // The count cache only moves when the write succeeded.
    if (AtomicFile::write(file, text)) store_.setPendingCountCache(static_cast<std::int64_t>(rows.size()));
}

PendingUploads::Batch PendingQueueFile::takeBatch(const std::string& userId)
{
    Batch batch;
    for (auto& row : read().rows) {
        // Stops at kBatch; for example, 250 matching rows give the oldest 200.
        if (batch.rows.size() == kBatch) break;
        if (!row.userId || *row.userId != userId) continue; // another account's rows wait for it
        batch.attempted.insert(row.event.ext_id);
        batch.rows.push_back(std::move(row.event));
    }
    return batch;
}

void PendingQueueFile::settle(const std::string&, const std::set<std::string>& attempted, const std::set<std::string>& sent, bool)
{
    // Read again: rows queued while the upload ran stay untouched.
    const auto queue = read();
    Attempts counts = readAttempts(store_.dir() / kAttemptsFile);
    std::vector<Row> kept;
    std::int64_t deadLettered = 0;
    for (const auto& row : queue.rows) {
        const auto& id = row.event.ext_id;
        if (sent.count(id)) {
            counts.erase(id);
            continue;
        }
        if (attempted.count(id)) {
            // A missing count reads as 0, so the first failure records 1, and the fifth reaches
            // kMaxAttempts and drops the row.
            const int failures = counts[id] + 1;
            if (failures >= kMaxAttempts) {
                counts.erase(id);
                ++deadLettered;
                continue;
            }
            counts[id] = failures;
        }
        kept.push_back(row);
    }
    nlohmann::json attempts = nlohmann::json::object();
    // Counts are written only for kept rows, so ids that have left the queue drop out of
    // attempts.json.
    for (const auto& row : kept) {
        if (auto it = counts.find(row.event.ext_id); it != counts.end()) attempts[it->first] = it->second;
    }
    write(kept, queue.damaged);
    AtomicFile::write(store_.dir() / kAttemptsFile, attempts.dump());
    // Only dead-lettered rows are reported here; the overflow argument is always 0.
    if (deadLettered > 0 && reportQueueLoss) reportQueueLoss(0, deadLettered);
}
