#include "drift/DriftMonitor.h"

#include "commitments/Notifier.h"
#include "interventions/BlockOverlay.h"
#include "judgement/PageJudge.h"
#include "platform/MainQueue.h"
#include "platform/UnixTime.h"
#include "sensing/FocusContext.h"
#include "session/SessionControl.h"
#include "store/FeatureFlags.h"
#include "store/ISO.h"
#include "store/SessionStore.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kDevice = "mac";

std::optional<JudgedTimeline::Verdict> timelineVerdict(std::optional<ForegroundClassifier::Outcome::Verdict> verdict)
{
    if (!verdict) return std::nullopt;
    switch (*verdict) {
    case ForegroundClassifier::Outcome::Verdict::relevant: return JudgedTimeline::Verdict::relevant;
    case ForegroundClassifier::Outcome::Verdict::distracting: return JudgedTimeline::Verdict::distracting;
    case ForegroundClassifier::Outcome::Verdict::uncertain: return JudgedTimeline::Verdict::uncertain;
    }
    return std::nullopt;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

DriftMonitor::DriftMonitor(Services services)
    : s_(std::move(services)), focusEvents_(std::make_unique<FocusEvents>(s_.apps, s_.trust, s_.queue))
{
    // Read at every call, so a changed switch counts from the next check.
    readWindowText = [&flags = s_.flags] { return flags.readWindowText(); };
}

DriftMonitor::~DriftMonitor() = default;

void DriftMonitor::init()
{
    s_.pageJudge.onVerdict = recheck();
    s_.classifier.onVerdictChange = [weak = weak_from_this()](const std::string& subject, const std::string& commitmentId,
                                        std::optional<ForegroundClassifier::Outcome::Verdict> verdict) {
        auto self = weak.lock();
        if (!self || self->facts_.sessionKey.empty() || self->judged_.sessionId != self->facts_.sessionKey) return;
        if (commitmentId != self->commitmentId()) return;
        self->judged_.timeline.note(subject, timelineVerdict(verdict), static_cast<double>(UnixTime::milliseconds(self->now())));
    };
}

WallTime DriftMonitor::now() const { return s_.clock.now(); }

std::function<void()> DriftMonitor::recheck()
{
    return [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->check();
    };
}

void DriftMonitor::changeGuardState(GuardState state)
{
    if (guardState_ == state) return;
    guardState_ = state;
    if (onStateChange) onStateChange();
}

// ---------------------------------------------------------------- Lifecycle

void DriftMonitor::start()
{
    stop();
    started_ = true;
    refreshSession();
    refreshSessionContext();
    refreshTimer_ = s_.queue.every(kRefreshEvery, [this] { refreshSession(); });
    focusEvents_->start(recheck());
    setTick(false);
}

void DriftMonitor::stop()
{
    started_ = false;
    refreshTimer_.cancel();
    checkTimer_.cancel();
    fastTick_ = false;
    stretch_.lastCheckAt.reset();
    focusEvents_->stop();
    if (s_.focus) s_.focus->clearPageVerdicts();
    endEpisode("block_ended", std::nullopt);
    changeGuardState(GuardState::idle);
}

void DriftMonitor::setTick(bool fast)
{
    if (!started_) return; // a late check after stop arms no timer
    if (fast == fastTick_ && checkTimer_.pending()) return;
    fastTick_ = fast;
    checkTimer_ = s_.queue.every(fast ? kFastTick : kSlowTick, [this] { check(); });
}

void DriftMonitor::syncTick() { setTick(stretch_.stretchStart.has_value() && !s_.block.isVisible()); }

// ---------------------------------------------------------------- The live session

void DriftMonitor::refreshSession()
{
    if (!tokenProvider) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue](std::optional<std::string> token) {
        queue->post([weak, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token) return;
            self->s_.supa.fetchLiveSession(*token, [weak, token](std::optional<SupabaseClient::LiveSession> live) {
                auto self = weak.lock();
                if (!self) return;
                if (!live) return self->applySession(std::nullopt);
                const std::string id = live->id;
                self->s_.supa.fetchLatestSessionEvent(id, *token, [weak, live = *live](std::optional<SupabaseClient::LatestEvent> event) mutable {
                    auto self = weak.lock();
                    if (!self) return;
                    // This device's own newest control tells the state before the row catches up.
                    if (event && event->device == kDevice && event->type) {
                        if (auto implied = SessionControls::stateImplied(*event->type)) live.state = *implied;
                    }
                    self->applySession(std::move(live));
                });
            });
        });
    });
}

void DriftMonitor::applySession(std::optional<SupabaseClient::LiveSession> live)
{
    facts_.session = std::move(live);
    const auto& session = facts_.session;
    facts_.sessionEndsAt.reset();
    if (session && session->planned_end) facts_.sessionEndsAt = ISO::date(*session->planned_end);
    const bool guardable = isGuardable(session);
    const std::string key = session ? session->id : std::string();

    if (key != facts_.sessionKey) {
        endEpisode("block_ended", std::nullopt);
        facts_.sessionKey = key;
        facts_.sessionBeganAt = key.empty() ? std::nullopt : std::optional(now());
        facts_.workspaceSettledAt.reset();
        mutes_ = key.empty() || s_.store.dir().empty() ? SessionMutes{} : SessionMutes::restore(s_.store.dir() / SessionMutes::kFileName, key);
        mutes_.sessionId = key;
        counters_ = SessionCounters{};
        s_.classifier.reset();
        const double nowMs = static_cast<double>(UnixTime::milliseconds(now()));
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
        always_ = AlwaysState{.listed = std::move(always_.listed)};
        if (session && session->commitment_id) {
            refreshSessionContext();
            refreshAlways();
            announceStart(*session->commitment_id);
        } else {
            facts_.currentBlockLabel.reset();
            facts_.sessionLabel.reset();
            facts_.sessionHandle.clear();
            facts_.sessionWitness.clear();
            facts_.sessionSeries.clear();
        }
        if (onIntentChange) onIntentChange();
    }
    if (guardable && facts_.guardStartedKey != key) {
        facts_.guardStartedKey = key;
        if (onGuardSessionStarted) onGuardSessionStarted(key);
    }
    check();
}

void DriftMonitor::announceStart(const std::string& commitmentId)
{
    if (!tokenProvider) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, commitmentId](std::optional<std::string> token) {
        queue->post([weak, commitmentId, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token) return;
            self->s_.supa.fetchCommitmentFace(commitmentId, *token, [weak](std::optional<SupabaseClient::CommitmentFace> face) {
                auto self = weak.lock();
                if (!self) return;
                auto& facts = self->facts_;
                facts.sessionLabel = face ? face->label : std::string("your commitment");
                facts.currentBlockLabel = facts.sessionLabel;
                facts.sessionHandle = face && face->handle ? *face->handle : std::string();
                facts.sessionWitness.clear();
                if (face && face->witness && self->s_.flags.witness()) facts.sessionWitness = trimmed(*face->witness);
                facts.sessionSeries.clear();
                if (face && face->seriesIndex && face->seriesOf) {
                    facts.sessionSeries = std::to_string(*face->seriesIndex + 1) + " of " + std::to_string(*face->seriesOf);
                }
                if (self->onStateChange) self->onStateChange();
            });
        });
    });
}

// The session's lists from the user's context row, when the row belongs to
// the live session (or names none while none is live).
void DriftMonitor::refreshSessionContext()
{
    if (!userIdProvider || !tokenProvider) return;
    const auto uid = userIdProvider();
    if (!uid || uid->empty()) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, uid = *uid](std::optional<std::string> token) {
        queue->post([weak, uid, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token) return;
            self->s_.supa.fetchSessionContext(uid, *token, [weak](std::optional<SupabaseClient::SessionContext> row) {
                auto self = weak.lock();
                if (!self || !row) return;
                const auto& live = self->facts_.session;
                const bool applies = row->session_id ? (live && live->id == *row->session_id) : !live;
                if (!applies) return;
                self->lists_.restrict = row->restrict_list.value_or(std::vector<std::string>{});
                self->lists_.allow = row->allow_list.value_or(std::vector<std::string>{});
                self->lists_.allowTerms = row->allow_terms.value_or(std::vector<std::string>{});
                self->lists_.topicSites = row->topic_sites.value_or(std::vector<std::string>{});
                self->facts_.freshContextSession = live ? std::optional(live->id) : std::nullopt;
                self->facts_.sessionBlockCopy = row->block_copy.value_or("");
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
    if (!isGuardable(facts_.session)) return std::nullopt;
    if (facts_.currentBlockLabel) return facts_.currentBlockLabel;
    return facts_.sessionLabel;
}

// ---------------------------------------------------------------- Outputs

bool DriftMonitor::showDriftCard(const std::string& reason, const std::string& intentLabel, int level)
{
    DriftOffer::Facts facts;
    facts.level = level;
    facts.label = reason;
    facts.intent = intentLabel;
    if (openDrift_) {
        facts.kind = openDrift_->kind;
        facts.minutes = static_cast<int>(std::chrono::duration_cast<std::chrono::minutes>(now() - openDrift_->began).count());
        facts.isSite = openDrift_->subject.starts_with("site:");
        facts.dualPage = openDrift_->pageKind;
    }
    facts.handle = facts_.sessionHandle;
    if (liveHandle) {
        if (auto handle = liveHandle(); handle && !handle->empty()) facts.handle = *handle;
    }
    facts.talked = stretch_.driftTalking;
    if (!showDrift(DriftOffer::make(facts), reason, driftText())) return false;
    changeGuardState(GuardState::drifting);
    return true;
}

void DriftMonitor::showBlock(const std::string& reason, const std::string& intentLabel)
{
    clearWorkspaceAsk();
    hideDrift();
    BlockOverlay::Content content;
    content.title = reason;
    content.commitment = intentLabel;
    content.message = facts_.sessionBlockCopy;
    content.witness = facts_.sessionWitness;
    const auto overrides = std::clamp<std::int64_t>(mutes_.overridesUsed, 0, 2);
    content.overrideHold = Ladder::holds[static_cast<std::size_t>(overrides)];
    s_.block.show(std::move(content), [](BlockOverlay::Action) {});
    changeGuardState(GuardState::drifting);
}

void DriftMonitor::insertEpisode(const std::string& intentLabel, const std::string& bundle, const std::string& appName,
    const std::string& reason, WallTime began, std::optional<DualUse::Page> pageKind, Ladder::CatchClass kind, int attempt)
{
    if (!tokenProvider) return;
    SupabaseClient::DriftInsert row;
    row.intent_label = intentLabel;
    row.app_bundle = bundle;
    row.app_name = appName;
    row.detail = reason;
    row.trigger_kind = "foreground_grace";
    row.nudge_level = 0;
    row.started_at = ISO::fmt(began);
    row.device = kDevice;
    if (pageKind) row.page_kind = std::string(DualUse::rawValue(*pageKind));
    row.catch_class = std::string(Ladder::rawValue(kind));
    (void)attempt;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, row, began](std::optional<std::string> token) {
        queue->post([weak, row, began, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token) return;
            self->s_.supa.insertDrift(row, *token, [weak, began](std::optional<std::string> id) {
                auto self = weak.lock();
                if (!self) return;
                if (!id) {
                    self->s_.trace.log("drift", "insert failed for the episode begun at {}", ISO::fmt(began));
                    return;
                }
                if (self->openDrift_ && self->openDrift_->began == began) self->openDrift_->id = *id;
                auto parked = self->pendingCloses_.find(began);
                if (parked == self->pendingCloses_.end()) return;
                const PendingClose close = parked->second;
                self->pendingCloses_.erase(parked);
                if (self->tokenProvider) self->sendClose(*id, close);
            });
        });
    });
}

void DriftMonitor::sendClose(const std::string& id, const PendingClose& close)
{
    if (!tokenProvider) return;
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, id, close](std::optional<std::string> token) {
        queue->post([weak, id, close, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token) return;
            const auto rescue = close.rescue ? std::optional(std::string(Distractor::rawValue(*close.rescue))) : std::nullopt;
            self->s_.supa.updateDrift(id, close.ended, close.dur, close.level, close.outcome, rescue, *token, [weak, id](bool ok) {
                auto self = weak.lock();
                if (self && !ok) self->s_.trace.log("drift", "close failed for {}", id);
            });
        });
    });
}

void DriftMonitor::resolveOpenDrift(const std::string& outcome, std::optional<Distractor::Rescue> rescue)
{
    if (!openDrift_) return;
    const OpenDrift episode = *openDrift_;
    openDrift_.reset();
    stretch_.episodeSurfaced = false;
    stretch_.holdBudget = {};
    ++counters_.episodesThisSession;
    if (outcome != "for_work" && outcome != "rescued") ++counters_.slipsThisSession;
    const WallTime ended = now();
    PendingClose close{
        .ended = ended,
        .dur = std::max<std::int64_t>(0, static_cast<std::int64_t>(Seconds(ended - episode.began).count())),
        .level = std::clamp<std::int64_t>(episode.maxIndex, 0, Ladder::kTopRung),
        .outcome = outcome,
        .rescue = rescue,
    };
    if (episode.id) {
        sendClose(*episode.id, close);
    } else {
        pendingCloses_[episode.began] = std::move(close);
    }
    if (onStateChange) onStateChange();
}

void DriftMonitor::markSurfaced()
{
    if (openDrift_) openDrift_->surfaced = true;
}

void DriftMonitor::persistMutes()
{
    if (s_.store.dir().empty()) return; // nothing is kept on disk
    mutes_.store(s_.store.dir() / SessionMutes::kFileName, facts_.sessionKey, now());
}
