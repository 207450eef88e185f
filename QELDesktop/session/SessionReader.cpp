/*
 * Builds the session view from several chained backend reads per refresh. refresh waits for a
 * token on the main queue, then starts the first-session lookup and two branches on a shared Read.
 * The live branch reads the current session and its commitment, or today's upcoming commitments
 * when there is none. The recent branch reads finished sessions and their titles. When both
 * branches end in branchDone, a live session also gets its latest event and stuck span before
 * publish. publish lays the optimistic overlay over the result, replaces the view and calls
 * onUpdate, and every callback drops its answer once stop() has raised generation_.
 */
#include "session/SessionReader.h"

#include "session/DayPlanOrder.h"

#include <set>

// One read: the generation it belongs to, its token, the view it builds and
// the branches still out. Every reply arrives on the main queue, so the
// working view needs no lock.
struct SessionReader::Read {
    // Copied from generation_ when the read is asked for; current() compares the two, so any
    // stop() since then turns the read stale.
    std::int64_t generation = 0;
    std::string token;
    SessionView working;
    // Counted down by branchDone. A branch that returns early on a stale read never counts down,
    // so that read is abandoned rather than published.
    int branchesOut = 2; // the live-session branch and the recent branch
};

// The queue and clock are kept by reference, so both must outlive the reader; nothing is fetched
// until start().
SessionReader::SessionReader(std::shared_ptr<SupabaseClient> supa, MainQueue& queue, const Clock& clock)
    : supa_(std::move(supa))
    , queue_(queue)
    , clock_(clock)
{
}

void SessionReader::start()
{
    // Stopping first cancels any earlier poll and raises the generation, so replies to reads made
    // before this start are dropped.
    stop();
    // Without a token provider the reader stays stopped, with no read and no poll.
    if (!tokenProvider) return;
    refresh();
    // The timer is a member: destroying the reader cancels it.
    pollTimer_ = queue_.every(kPollInterval, [this] { refresh(); });
}

void SessionReader::stop()
{
    pollTimer_.cancel();
    view_ = SessionView{};
    hasRead_ = false;
    pendingActive_.reset();
    preOptimistic_.reset();
    firstSession_ = FirstSession::Read::unknown;
    // This increment is what invalidates every read and first-session answer still in flight; the
    // emptied view is not announced.
    ++generation_;
}

void SessionReader::markFirstSessionRan()
{
    // Repeat calls are silent, so onUpdate fires only on the first transition to ran.
    if (firstSession_ == FirstSession::Read::ran) return;
    firstSession_ = FirstSession::Read::ran;
    if (onUpdate) onUpdate();
}

bool SessionReader::current(const Read& read) const { return read.generation == generation_; }

void SessionReader::refresh()
{
    if (!tokenProvider) return;
    // Captured before the token is asked for, so a stop() while waiting for the token makes its
    // answer stale.
    const std::int64_t generation = generation_;
    // The token may come on any thread, so its callback only posts to the main queue. The reader
    // is held weakly, and a token arriving after destruction does nothing.
    tokenProvider([weak = weak_from_this(), &queue = queue_, generation](std::optional<std::string> token) {
        queue.post([weak, generation, token = std::move(token)] {
            auto self = weak.lock();
            // Signed out, or asked before a stop: nothing to read for.
            if (!self || !token || generation != self->generation_) return;
            // Posted as its own task, so the first-session lookup runs after this task has started
            // both branches.
            self->queue_.post([weak, token = *token, generation] {
                if (auto self = weak.lock()) self->refreshFirstSession(token, generation);
            });
            // Shared by both branches and their nested callbacks; it stays alive while any of them
            // is outstanding.
            auto read = std::make_shared<Read>();
            read->generation = generation;
            read->token = *token;
            self->fetchLive(read);
            self->fetchRecent(read);
        });
    });
}

void SessionReader::fetchLive(const std::shared_ptr<Read>& read)
{
    supa_->fetchCurrentSession(read->token, [weak = weak_from_this(), read](std::optional<SupabaseClient::CurrentSession> row) {
        auto self = weak.lock();
        if (!self || !self->current(*read)) return;
        // No current-session row: this branch falls back to today's upcoming commitments and ends
        // there.
        if (!row) return self->fetchUpcoming(read);
        // A session row with no commitment id leaves working.active empty and ends the branch
        // without looking up upcoming commitments.
        if (!row->commitment_id) return self->branchDone(read);
        const std::string cid = *row->commitment_id;
        self->supa_->fetchCommitmentDetail(cid, read->token, [weak, read, row = std::move(*row), cid](SupabaseClient::CommitmentLookup lookup) {
            auto self = weak.lock();
            if (!self || !self->current(*read)) return;
            using Kind = SupabaseClient::CommitmentLookup::Kind;
            // A deleted commitment counts as no live session. Any other lookup kind besides found
            // builds the session with no detail, so makeActive's defaults fill in.
            if (lookup.kind == Kind::deleted) return self->fetchUpcoming(read);
            read->working.active = makeActive(row, cid, lookup.kind == Kind::found ? lookup.detail : std::nullopt);
            self->branchDone(read);
        });
    });
}

void SessionReader::fetchUpcoming(const std::shared_ptr<Read>& read)
{
    supa_->fetchOpenCommitments(read->token, [weak = weak_from_this(), read](std::vector<SupabaseClient::OpenCommitment> rows) {
        auto self = weak.lock();
        if (!self || !self->current(*read)) return;
        // The clock's current time chooses which plan day counts as today.
        auto upcoming = surfaceUpcoming(rows, DayPlanOrder::todayKey(self->clock_.now()));
        if (!upcoming.empty()) read->working.upcoming = std::move(upcoming);
        self->branchDone(read);
    });
}

void SessionReader::fetchRecent(const std::shared_ptr<Read>& read)
{
    supa_->fetchRecentSessions(read->token, [weak = weak_from_this(), read](std::vector<SupabaseClient::RecentSession> rows) {
        auto self = weak.lock();
        if (!self || !self->current(*read)) return;
        // The set removes repeated ids, so each title is asked for once: rows for a, b, a ask for
        // [a, b].
        std::set<std::string> ids;
        for (const auto& row : rows)
            if (row.commitment_id) ids.insert(*row.commitment_id);
        self->supa_->fetchCommitmentTitles(std::vector<std::string>(ids.begin(), ids.end()), read->token,
            [weak, read, rows = std::move(rows)](std::optional<std::map<std::string, std::string>> titles) {
                auto self = weak.lock();
                if (!self || !self->current(*read)) return;
                // A failed title lookup becomes an empty map, so the recent list still publishes,
                // with placeholder titles.
                read->working.recent = recent(rows, titles.value_or(std::map<std::string, std::string>{}));
                self->branchDone(read);
            });
    });
}

void SessionReader::branchDone(const std::shared_ptr<Read>& read)
{
    // The first branch to finish only counts down; the second carries on to publish.
    if (--read->branchesOut > 0) return;
    if (!read->working.active) return publish(read, std::move(read->working));

    const std::string sessionId = read->working.active->sessionId;
    supa_->fetchLatestSessionEvent(sessionId, read->token, [weak = weak_from_this(), read, sessionId](std::optional<SupabaseClient::LatestEvent> event) {
        auto self = weak.lock();
        if (!self || !self->current(*read)) return;
        // A copy of working; it is moved into the stuck-span callback and published from there.
        SessionView view = read->working;
        // The latest event may carry the state past what the session row shows.
        if (event) applyLatestEvent(*view.active, *event, self->clock_.now());
        self->supa_->fetchStuckSpan(sessionId, read->token, [weak, read, view = std::move(view)](std::optional<SupabaseClient::StuckSpan> span) mutable {
            auto self = weak.lock();
            if (!self || !self->current(*read)) return;
            // A missing span or a negative total keeps the stuck values from the session row.
            if (span && span->totalMs >= 0) {
                view.active->stuckMs = span->totalMs;
                view.active->stuckAt = span->openSince;
            }
            self->publish(read, std::move(view));
        });
    });
}

void SessionReader::publish(const std::shared_ptr<Read>& read, SessionView view)
{
    if (!current(*read)) return;
    // The overlay goes on before storing, so a pending local state wins over this read.
    applyPendingOverlay(view);
    view_ = std::move(view);
    hasRead_ = true;
    if (onUpdate) onUpdate();
}

void SessionReader::refreshFirstSession(const std::string& token, std::int64_t generation)
{
    // Once ran is known it is not fetched again until stop() resets it.
    if (firstSession_ == FirstSession::Read::ran || generation != generation_) return;
    supa_->fetchFirstSessionRead(token, [weak = weak_from_this(), generation](FirstSession::Read fetched) {
        auto self = weak.lock();
        if (!self || generation != self->generation_) return;
        const FirstSession::Read merged = FirstSession::merge(self->firstSession_, fetched);
        // merge decides the answer, and onUpdate fires only when it changes what is held.
        if (merged == self->firstSession_) return;
        self->firstSession_ = merged;
        if (self->onUpdate) self->onUpdate();
    });
}
