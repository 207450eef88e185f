/*
 * Keeps the monitor's view of the live session, its label and its lists current, and drives the
 * monitor's own checks. start arms a periodic session refresh and a check timer whose pace setTick
 * chooses. Each network read goes through the token provider, then the main queue, then the
 * Supabase client. Every callback holds only a weak reference and drops its reply if the monitor
 * is gone or the account has changed since the request. applySession resets the per-session state
 * when the session id changes, then runs a check. Context lists come from the user's context row,
 * else a refresh_context call, with the older per-profile lists in the meantime.
 */
#include "drift/DriftMonitor.h"

#include "commitments/Notifier.h"
#include "interventions/BlockOverlay.h"
#include "judgement/PageJudge.h"
#include "kit/Tone.h"
#include "platform/ISO.h"
#include "platform/MainQueue.h"
#include "platform/StrictJson.h"
#include "platform/UnixTime.h"
#include "platform/UserDefaults.h"
#include "sensing/FocusContext.h"
#include "session/SessionControl.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <algorithm>
#include <cmath>

namespace {

// Compared with the latest session event's device to recognise this device's own controls.
constexpr const char* kDevice = "mac";
// The last session whose start on the phone this program announced.
constexpr const char* kLastNarrated = "zelkor.lastNarratedSessionId";

// Maps the classifier's verdict onto the timeline's verdict; no verdict maps to none.
std::optional<JudgedTimeline::Verdict> timelineVerdict(std::optional<ForegroundClassifier::Outcome::Verdict> verdict)
{
    if (!verdict) return std::nullopt;
    switch (*verdict) {
    case ForegroundClassifier::Outcome::Verdict::relevant: return JudgedTimeline::Verdict::relevant;
    case ForegroundClassifier::Outcome::Verdict::distracting: return JudgedTimeline::Verdict::distracting;
    case ForegroundClassifier::Outcome::Verdict::uncertain: return JudgedTimeline::Verdict::uncertain;
    }
    // Reached only for a value outside the three enumerators.
    return std::nullopt;
}

// Strips spaces, tabs and line breaks at both ends; an all-blank string gives an empty one.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // Example: "  ab " gives first = 2 and last = 3, so substr(2, 2) returns "ab".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// The focusEvents_ initialiser reads s_, so s_ must be declared before it to be already moved in.
DriftMonitor::DriftMonitor(Services services)
    : s_(std::move(services)), focusEvents_(std::make_unique<FocusEvents>(s_.apps, s_.trust, s_.queue))
{
    // Read at every call, so a changed switch counts from the next check.
    readWindowText = [&flags = s_.flags] { return flags.readWindowText(); };
}

DriftMonitor::~DriftMonitor() = default;

// These hooks capture weak_from_this, so init must run once the monitor is owned by a shared_ptr;
// in the constructor the weak reference would be empty.
void DriftMonitor::init()
{
    s_.pageJudge.onVerdict = recheck();
    s_.classifier.onVerdictChange = [weak = weak_from_this()](const std::string& subject, const std::string& commitmentId,
                                        std::optional<ForegroundClassifier::Outcome::Verdict> verdict) {
        auto self = weak.lock();
        // A note is taken only while a session is live, the timeline belongs to that session, and
        // the subject is this session's commitment.
        if (!self || self->facts_.sessionKey.empty() || self->judged_.sessionId != self->facts_.sessionKey) return;
        if (commitmentId != self->commitmentId()) return;
        self->judged_.timeline.note(subject, timelineVerdict(verdict), static_cast<double>(UnixTime::milliseconds(self->now())));
    };
}

WallTime DriftMonitor::now() const { return s_.clock.now(); }

std::function<void()> DriftMonitor::recheck()
{
    // The callback holds a weak reference, so if it outlives the monitor it does nothing.
    return [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->check();
    };
}

void DriftMonitor::changeGuardState(GuardState state)
{
    // Listeners hear only real transitions.
    if (guardState_ == state) return;
    guardState_ = state;
    if (onStateChange) onStateChange();
}

// ---------------------------------------------------------------- Lifecycle

void DriftMonitor::start()
{
    // stop runs first, so a second start never leaves two sets of timers.
    stop();
    started_ = true;
    refreshSession();
    refreshSessionContext();
    refreshTimer_ = s_.queue.every(kRefreshEvery, [this] { refreshSession(); });
    focusEvents_->start(recheck());
    // Starts at the slow pace; started_ must already be set or setTick returns without arming a
    // timer.
    setTick(false);
}

void DriftMonitor::stop()
{
    started_ = false;
    refreshTimer_.cancel();
    checkTimer_.cancel();
    blockClock_.cancel();
    fastTick_ = false;
    stretch_.lastCheckAt.reset();
    focusEvents_->stop();
    if (s_.focus) s_.focus->clearPageVerdicts();
    // Closes any open episode, then returns to idle; changeGuardState stays quiet if the state is
    // already idle.
    endEpisode("block_ended", std::nullopt);
    changeGuardState(GuardState::idle);
}

void DriftMonitor::setTick(bool fast)
{
    if (!started_) return; // a late check after stop arms no timer
    // The timer is rearmed only when the pace changes or none is pending.
    if (fast == fastTick_ && checkTimer_.pending()) return;
    fastTick_ = fast;
    checkTimer_ = s_.queue.every(fast ? kFastTick : kSlowTick, [this] { check(); });
}

// Ticks fast only while a stretch is open and the block overlay is not showing.
void DriftMonitor::syncTick() { setTick(stretch_.stretchStart.has_value() && !s_.block.isVisible()); }

// ---------------------------------------------------------------- The live session

void DriftMonitor::refreshSession()
{
    if (!tokenProvider) return;
    // Each request takes a rising number. apply keeps only replies newer than the last one
    // applied, so a slow early read cannot overwrite a later one.
    const auto number = ++refreshAsked_;
    // Reads overlap; a reply older than the last one applied is dropped.
    auto apply = [](DriftMonitor& self, std::uint64_t number, std::optional<SupabaseClient::LiveSession> live) {
        if (number <= self.refreshApplied_) return;
        self.refreshApplied_ = number;
        self.applySession(std::move(live));
    };
    // The account at request time travels with every step, and a reply for a different account is
    // dropped.
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, number, apply, asker = account()](std::optional<std::string> token) {
        queue->post([weak, number, apply, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token || self->account() != asker) return;
            self->s_.supa.checkLiveSession(*token, [weak, token, number, apply, asker](std::optional<std::optional<SupabaseClient::LiveSession>> read) {
                auto self = weak.lock();
                // A failed read tells nothing: the session stays as it was.
                if (!self || !read || self->account() != asker) return;
                // A successful read with no session clears the session.
                if (!*read) return apply(*self, number, std::nullopt);
                const std::string id = (*read)->id;
                self->s_.supa.fetchLatestSessionEvent(id, *token, [weak, live = **read, number, apply, asker](std::optional<SupabaseClient::LatestEvent> event) mutable {
                    auto self = weak.lock();
                    if (!self || self->account() != asker) return;
                    // This device's own newest control tells the state before the row catches up.
                    if (event && event->device == kDevice && event->type) {
                        // The state is overridden only when the newest event is this device's and
                        // its type implies a state.
                        if (auto implied = SessionControls::stateImplied(*event->type)) live.state = *implied;
                    }
                    apply(*self, number, std::move(live));
                });
            });
        });
    });
}

void DriftMonitor::postIfShown(const std::string& id, const std::string& title, const std::string& body)
{
    s_.notifier.post(id, title, body); // the notifier posts only while enabled, authorised and usable
}

void DriftMonitor::applySession(std::optional<SupabaseClient::LiveSession> live)
{
    facts_.session = std::move(live);
    const auto& session = facts_.session;
    facts_.sessionEndsAt.reset();
    // sessionEndsAt is recomputed on every apply, even for the same session.
    if (session && session->planned_end) facts_.sessionEndsAt = ISO::date(*session->planned_end);
    const bool guardable = isGuardable(session);
    const std::string key = session ? session->id : std::string();

    // The block below runs only when the session id changes, including when a session ends and the
    // key becomes empty.
    if (key != facts_.sessionKey) {
        endEpisode("block_ended", std::nullopt);
        const std::string old = facts_.sessionKey;
        // The ending notice goes out only for a real previous session whose recap was not already
        // shown. Its pending start, five-left and overtime notices are cancelled with it.
        if (!old.empty() && facts_.recapShownFor != old) {
            const auto ended = Tone::sessionEnded(static_cast<int>(counters_.slipsThisSession));
            postIfShown("block-done", ended.title, ended.body);
            s_.notifier.cancel({"block-started", "block-five-left", "overtime-" + old});
        }
        facts_.sessionKey = key;
        facts_.sessionBeganAt = key.empty() ? std::nullopt : std::optional(now());
        facts_.workspaceSettledAt.reset();
        // Mutes are restored from the store for the new session; with no session or no store
        // directory they start empty.
        mutes_ = key.empty() || s_.store.dir().empty() ? SessionMutes{} : SessionMutes::restore(s_.store.dir() / SessionMutes::kFileName, key);
        mutes_.sessionId = key;
        counters_ = SessionCounters{};
        s_.classifier.reset();
        const double nowMs = static_cast<double>(UnixTime::milliseconds(now()));
        // A new session gets fresh timelines. With no session, the old timelines are closed once,
        // at the current time in milliseconds.
        if (!key.empty()) {
            judged_ = {key, JudgedTimeline{}};
            between_ = {key, NotADestination::Timeline{}};
        } else {
            if (!judged_.timeline.closedAt) judged_.timeline.closedAt = nowMs;
            if (!between_.timeline.closedAt) between_.timeline.closedAt = nowMs;
        }
        s_.pageJudge.reset();
        reading_.lastDualSearch.reset();
        reading_.lastShadowSubject.reset();
        facts_.guardStartedKey.clear();
        // The listed always-allows carry over, and the rest of the always state resets.
        always_ = AlwaysState{.listed = std::move(always_.listed)};
        if (session && session->commitment_id) {
            refreshSessionContext();
            refreshAlways();
            // The start is narrated only for a guardable session that the phone owns.
            announceStart(*session->commitment_id, guardable && session->owner_device == "phone", facts_.sessionEndsAt);
        } else {
            facts_.currentBlockLabel.reset();
            facts_.sessionLabel.reset();
            facts_.sessionHandle.clear();
            facts_.sessionWitness.clear();
            facts_.sessionSeries.clear();
        }
        if (onIntentChange) onIntentChange();
    }
    // Fires once per guardable session key, even when guardability first appears on a later
    // refresh of the same session.
    if (guardable && facts_.guardStartedKey != key) {
        facts_.guardStartedKey = key;
        if (onGuardSessionStarted) onGuardSessionStarted(key);
    }
    // Every apply ends in a check, whether or not the session changed.
    check();
}

void DriftMonitor::announceStart(const std::string& commitmentId, bool narrate, std::optional<WallTime> plannedEnd)
{
    if (!tokenProvider) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, commitmentId, narrate, plannedEnd, asker = account()](std::optional<std::string> token) {
        queue->post([weak, commitmentId, narrate, plannedEnd, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token || self->account() != asker) return;
            self->s_.supa.fetchCommitmentFace(commitmentId, *token, [weak, narrate, plannedEnd, asker](std::optional<SupabaseClient::CommitmentFace> face) {
                auto self = weak.lock();
                if (!self || self->account() != asker) return;
                auto& facts = self->facts_;
                // A failed face read still sets the label, to the generic phrase.
                facts.sessionLabel = face ? face->label : std::string("your commitment");
                facts.currentBlockLabel = facts.sessionLabel;
                facts.sessionHandle = face && face->handle ? *face->handle : std::string();
                facts.sessionWitness.clear();
                // The witness is kept only while the witness flag is on.
                if (face && face->witness && self->s_.flags.witness()) facts.sessionWitness = trimmed(*face->witness);
                facts.sessionSeries.clear();
                if (face && face->seriesIndex && face->seriesOf) {
                    // The series index is zero-based: index 1 of 3 reads "2 of 3".
                    facts.sessionSeries = std::to_string(*face->seriesIndex + 1) + " of " + std::to_string(*face->seriesOf);
                }
                auto* defaults = self->s_.defaults;
                // Narrated once per session, because the stored id blocks a repeat from a later
                // refresh.
                if (narrate && defaults && defaults->string(kLastNarrated).value_or("") != facts.sessionKey) {
                    defaults->set(kLastNarrated, facts.sessionKey);
                    std::optional<int> minutes;
                    if (plannedEnd) {
                        const double left = Seconds(*plannedEnd - self->now()).count() / 60.0;
                        // Example: 2.4 minutes left gives 2; 0.2 minutes rounds to 0 and is raised
                        // to 1.
                        minutes = std::max(1, static_cast<int>(std::round(left))); // halves away from zero
                    }
                    const auto card = Tone::startedElsewhere(minutes);
                    self->postIfShown("block-started", card.title, card.body);
                }
                if (self->onStateChange) self->onStateChange();
            });
        });
    });
}

bool DriftMonitor::applyFreshContext(const ContextLists& lists, const std::string& sessionId)
{
    if (!facts_.session || facts_.session->id != sessionId) return false; // asked for a session that has gone
    lists_.restrict = lists.restrict;
    lists_.allow = lists.allow;
    lists_.allowTerms = lists.terms;
    lists_.topicSites = lists.topicSites;
    // Marks the lists as fresh for this session; contextIsCurrent reads this mark.
    facts_.freshContextSession = sessionId;
    return true;
}

bool DriftMonitor::contextIsCurrent() const
{
    return facts_.freshContextSession && facts_.session && *facts_.freshContextSession == facts_.session->id;
}

std::optional<DriftMonitor::ContextLists> DriftMonitor::contextReply(std::string_view data, const std::string& sessionId)
{
    const auto reply = StrictJson::parse(data);
    // An unparsable or non-object reply gives no lists.
    if (!reply || !reply->is_object()) return std::nullopt;
    const auto id = reply->find("sessionId");
    // The reply must name the session that was asked for; otherwise it is stale and dropped.
    if (id == reply->end() || !id->is_string() || id->get<std::string>() != sessionId) return std::nullopt;
    const auto list = [&reply](const char* key) {
        std::vector<std::string> out;
        const auto value = reply->find(key);
        // A missing or non-array key gives an empty list, and any non-string entry empties the
        // whole list.
        if (value == reply->end() || !value->is_array()) return out;
        for (const auto& item : *value) {
            if (!item.is_string()) return std::vector<std::string>{};
            out.push_back(item.get<std::string>());
        }
        return out;
    };
    return ContextLists{list("restrict"), list("allow"), list("allowTerms"), list("topicSites")};
}

// The session's lists: the user's context row when it belongs to the live
// session (or names none while none is live); otherwise a fresh
// "refresh_context" and, meanwhile, the older per-profile lists.
void DriftMonitor::refreshSessionContext()
{
    // Needs both a user id and a token source; an empty id also stops here.
    if (!userIdProvider || !tokenProvider) return;
    const auto uid = userIdProvider();
    if (!uid || uid->empty()) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, uid = *uid](std::optional<std::string> token) {
        queue->post([weak, uid, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token || self->account() != uid) return;
            self->s_.supa.fetchSessionContext(uid, *token, [weak, uid, token = *token](std::optional<SupabaseClient::SessionContext> row) {
                auto self = weak.lock();
                if (!self || self->account() != uid) return;
                const auto& live = self->facts_.session;
                // A row applies when it names the live session, or names none while no session is
                // live.
                const bool applies = row && (row->session_id ? (live && live->id == *row->session_id) : !live);
                if (applies) {
                    self->lists_.restrict = row->restrict_list.value_or(std::vector<std::string>{});
                    self->lists_.allow = row->allow_list.value_or(std::vector<std::string>{});
                    self->lists_.allowTerms = row->allow_terms.value_or(std::vector<std::string>{});
                    self->lists_.topicSites = row->topic_sites.value_or(std::vector<std::string>{});
                    // With no live session, the freshness mark is cleared.
                    self->facts_.freshContextSession = live ? std::optional(live->id) : std::nullopt;
                    self->facts_.sessionBlockCopy = row->block_copy.value_or("");
                    return;
                }
                // Otherwise asks for fresh context if a session is live, and loads the per-profile
                // lists in the meantime.
                if (live) self->askRefreshContext();
                self->refreshLegacySessionContext(uid, token);
            });
        });
    });
}

void DriftMonitor::askRefreshContext()
{
    if (!tokenProvider || !facts_.session) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, sessionId = facts_.session->id, asker = account()](std::optional<std::string> token) {
        queue->post([weak, sessionId, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token || self->account() != asker) return;
            self->s_.supa.callBrain("refresh_context", nlohmann::json::object(), *token, [weak, sessionId, asker](SupabaseClient::BytesResult result) {
                auto self = weak.lock();
                // A failed call or a changed account changes nothing.
                if (!self || !result.ok() || self->account() != asker) return;
                const auto lists = contextReply(result.value(), sessionId);
                if (!lists || !self->applyFreshContext(*lists, sessionId)) return;
                self->s_.trace.log("context", "applied refresh_context for the live session: allow {}, terms {}, topics {}", lists->allow.size(),
                    lists->terms.size(), lists->topicSites.size());
                // Checks again at once with the new lists.
                self->check();
            });
        });
    });
}

void DriftMonitor::refreshLegacySessionContext(const std::string& uid, const std::string& token)
{
    // Topic sites have no per-profile source, so without a current context they are cleared here.
    if (!contextIsCurrent()) lists_.topicSites.clear();
    // A list that arrives after a current context is dropped; a failed read keeps what the monitor has.
    auto listReply = [weak = weak_from_this(), uid](std::vector<std::string> Distractor::SessionLists::* field) {
        return [weak, uid, field](std::optional<std::vector<std::string>> list) {
            auto self = weak.lock();
            if (!self || !list || self->account() != uid || self->contextIsCurrent()) return;
            self->lists_.*field = std::move(*list);
        };
    };
    s_.supa.fetchSessionRestrict(uid, token, listReply(&Distractor::SessionLists::restrict));
    s_.supa.fetchSessionAllow(uid, token, listReply(&Distractor::SessionLists::allow));
    s_.supa.fetchSessionAllowTerms(uid, token, listReply(&Distractor::SessionLists::allowTerms));
    // The block copy has no freshness test, so any successful read replaces it.
    s_.supa.fetchSessionBlockCopy(uid, token, [weak = weak_from_this(), uid](std::optional<std::string> copy) {
        auto self = weak.lock();
        if (!self || !copy || self->account() != uid) return;
        self->facts_.sessionBlockCopy = std::move(*copy);
    });
}

void DriftMonitor::refreshAlways()
{
    if (!tokenProvider) return;
    // The session at request time; candidates are kept only if that session is still live when the
    // reply lands, and never when none was live.
    const auto sessionId = liveSessionId();
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, sessionId, asker = account()](std::optional<std::string> token) {
        queue->post([weak, sessionId, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token || self->account() != asker) return;
            self->s_.supa.callBrain("list_always_allows", nlohmann::json::object(), *token, [weak, sessionId, asker](SupabaseClient::BytesResult result) {
                auto self = weak.lock();
                if (!self || !result.ok() || self->account() != asker) return;
                const auto reply = StrictJson::parse(result.value());
                if (!reply || !reply->is_object()) return;
                // The listed rows are replaced only when they parse.
                if (auto rows = AlwaysAllow::Row::parse(*reply)) self->always_.listed = std::move(*rows);
                if (sessionId && self->liveSessionId() == sessionId) self->always_.candidates = AlwaysAllow::Candidates::parse(*reply);
            });
        });
    });
}

std::optional<std::string> DriftMonitor::liveSessionId() const
{
    if (facts_.session) return facts_.session->id;
    return std::nullopt;
}

std::optional<std::string> DriftMonitor::activeBlockLabel() const
{
    // A session that cannot be guarded has no block label.
    if (!isGuardable(facts_.session)) return std::nullopt;
    return facts_.sessionLabel.value_or("your commitment");
}
