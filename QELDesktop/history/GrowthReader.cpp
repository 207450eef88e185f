/*
 * Runs the reader's read cycles. Each refresh asks for a token, then starts three backend reads
 * (sessions, commitment statuses and the growth floor) that share one Cycle, plus a separate
 * ambient-flag read. Every read's completion fills its part of the Cycle and calls finish, which
 * counts down the reads still pending; only the last arrival joins the answers through
 * GrowthEngine and publishes. Completions are built around shared_from_this, so the reader must
 * already be held by a shared_ptr when refresh runs.
 */
#include "history/GrowthReader.h"

#include "backend/SupabaseClient.h"
#include "platform/WeakGuard.h"
#include "records/GrowthEngine.h"

#include <charconv>

namespace {

// The whole text as a number, or nothing: no spaces, no trailing text.
std::optional<double> growthStartMs(const std::optional<std::string>& text)
{
    // Uses std::from_chars, which skips no leading blanks and takes no leading '+';
    // "1700000000000" gives that number, while " 5" or "5 ms" give nothing.
    if (!text || text->empty()) return std::nullopt;
    double value = 0;
    const auto* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

} // namespace

// One cycle's three answers; each stays empty until its read arrives, and
// `failed` marks a read that did not work.
struct GrowthReader::Cycle {
    std::string userId;
    // One count per outstanding read, so whichever of the three arrives last, in any order, is the
    // one that publishes.
    int pending = 3;
    // The other reads still complete and count down, but a cycle with this set publishes nothing.
    bool failed = false;
    std::vector<GrowthEngine::SessionMark> sessions;
    std::vector<std::string> statuses;
    double floor = 0;
};

GrowthReader::GrowthReader(SupabaseClient& supa, MainQueue& queue, const Clock& clock, std::function<ZoneDay::Zone()> zone)
    : supa_(supa)
    , queue_(queue)
    , clock_(clock)
    , zone_(std::move(zone))
{
}

void GrowthReader::start()
{
    // Drops any earlier timer first, so calling start again leaves one schedule, and the next
    // periodic read comes kInterval after this one.
    timer_ = {};
    refresh();
    timer_ = queue_.every(kInterval, [this] { refresh(); });
}

void GrowthReader::stop() { timer_ = {}; }

void GrowthReader::refresh()
{
    if (!userIdProvider) return;
    const auto userId = userIdProvider();
    if (!userId || userId->empty()) return; // signed out: nothing to read
    if (!tokenProvider) return;
    tokenProvider(weakGuard(shared_from_this(), [id = *userId](GrowthReader& self, std::optional<std::string> token) {
        if (!token) return;
        if (self.onAmbient) {
            // Sent only when someone listens; the result is dropped on failure or when the
            // signed-in user is no longer the one captured here.
            self.supa_.fetchAmbientBg(id, *token, weakGuard(self.shared_from_this(), [id](GrowthReader& reader, std::optional<bool> ambient) {
                if (!ambient || !reader.userIdProvider || reader.userIdProvider() != id) return;
                if (reader.onAmbient) reader.onAmbient(*ambient);
            }));
        }
        auto cycle = std::make_shared<Cycle>();
        cycle->userId = id;
        // A session whose start text does not parse keeps its state with no start, rather than
        // being left out.
        self.supa_.fetchGrowthSessions(*token, weakGuard(self.shared_from_this(), [cycle](GrowthReader& reader, auto rows) {
            if (!rows) cycle->failed = true;
            else
                for (const auto& row : *rows) cycle->sessions.push_back({row.state, growthStartMs(row.actual_start_ms)});
            reader.finish(cycle);
        }));
        self.supa_.fetchCommitmentStatuses(*token, weakGuard(self.shared_from_this(), [cycle](GrowthReader& reader, auto rows) {
            if (!rows) cycle->failed = true;
            else
                for (const auto& row : *rows)
                    if (row.status) cycle->statuses.push_back(*row.status);
            reader.finish(cycle);
        }));
        self.supa_.fetchGrowthFloor(id, *token, weakGuard(self.shared_from_this(), [cycle](GrowthReader& reader, std::optional<double> floor) {
            if (!floor) cycle->failed = true;
            else cycle->floor = *floor;
            reader.finish(cycle);
        }));
    }));
}

void GrowthReader::finish(const std::shared_ptr<Cycle>& cycle)
{
    if (--cycle->pending > 0) return;
    if (cycle->failed) return; // a failed read is no data: the last record stands
    if (!userIdProvider || userIdProvider() != cycle->userId) return; // another account since
    const double nowMs = std::chrono::duration<double, std::milli>(clock_.now().time_since_epoch()).count();
    const Growth growth = GrowthEngine::growthFor(cycle->sessions, cycle->statuses, nowMs, cycle->floor, zone_());
    if (onUpdate) onUpdate(growth);
}
