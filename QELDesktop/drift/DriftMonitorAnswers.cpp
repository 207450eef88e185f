/*
 * Applies the user's answers to an open drift episode and keeps the always-allow lists in step.
 * answerDrift, allowDriftSubject and keepForWork turn an answer into a Mute from allow, an
 * optional vouch in the session store and a resolveOpenDrift outcome string ("break",
 * "intentional", "for_work"); endTalk then clears the talk state and puts the guard back to
 * guarding. Mutes live in mutes_ and are persisted after every change, and onStateChange is raised
 * so the surface can redraw. The always-allow part records what was offered, answered or removed
 * in always_. A removal also asks the brain service for fresh context through the main queue and
 * clears its local mark once that context has been applied.
 */
#include "drift/DriftMonitor.h"

#include "judgement/BrowserCatalog.h"
#include "judgement/WindowText.h"
#include "platform/MainQueue.h"
#include "platform/UnixTime.h"
#include "platform/Utf8Text.h"
#include "store/SessionStore.h"

#include <algorithm>
#include <cmath>

namespace {

// Cap on the drift reason, applied by setDriftReason through Utf8Text::prefix.
constexpr std::size_t kReasonLimit = 400;
// Expiry of an override mute: 600 s, ten minutes from the moment it is made.
constexpr Seconds kOverrideMute{600.0};
// Expiry of a break mute: 900 s. Mutes for other reasons get no until and last until revoked or
// corrected.
constexpr Seconds kBreakMute{900.0};

// Page keys that name a window title rather than a URL; allow keeps them even when its caller
// passes no key.
bool isTitleScope(const std::string& key) { return key.starts_with("ts:") || key.starts_with("tp:"); }

template <typename List, typename Value>
void eraseValue(List& list, const Value& value)
{
    // Erase-remove: drops every element equal to value, not just the first.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

// ---------------------------------------------------------------- Answers to a drift

void DriftMonitor::endTalk()
{
    // Clearing the stretch start and rung clock means the next caught pass starts dwell timing
    // from zero.
    stretch_.driftTalking = false;
    stretch_.driftHold.reset();
    stretch_.driftReason.clear();
    stretch_.stretchStart.reset();
    stretch_.rungClock.reset();
    changeGuardState(GuardState::guarding);
    syncTick();
}

// talk and reject return before endTalk; every other choice resolves the episode and then ends the
// talk.
void DriftMonitor::answerDrift(DriftChoice::Kind choice)
{
    using Kind = DriftChoice::Kind;
    switch (choice) {
    // returnToWork ends the episode, so a later allow or resolve here would find nothing open.
    case Kind::back:
        dismissDistractor();
        returnToWork();
        break;
    case Kind::need:
        // A floor-class catch cannot be declared needed; it is turned into a timed break instead.
        if (openDrift_ && openDrift_->kind == Ladder::CatchClass::floor) {
            allow(Mute::Reason::breakTaken);
            resolveOpenDrift("break", std::nullopt);
        } else {
            // With no open episode the vouch is made for an empty subject.
            s_.store.vouch(commitmentId(), openDrift_ ? openDrift_->subject : std::string(), stretch_.driftReason);
            allow(Mute::Reason::needed);
            resolveOpenDrift("intentional", std::nullopt);
        }
        break;
    case Kind::talk: return; // the talk itself starts the hold
    case Kind::reject:
        // rejectable falls back to the last clean foreground when no episode is open, so a reject
        // can restrict something that was never caught.
        if (auto subject = rejectable()) correct(*subject);
        dismissDistractor();
        return;
    case Kind::breakTime:
        allow(Mute::Reason::breakTaken);
        resolveOpenDrift("break", std::nullopt);
        break;
    case Kind::forWork: keepForWork(false, stretch_.driftReason); break;
    case Kind::forWorkSite: keepForWork(true, stretch_.driftReason); break;
    }
    endTalk();
}

void DriftMonitor::allow(Mute::Reason reason, std::optional<std::string> pageKey)
{
    // Without an open episode there is nothing to mute.
    if (!openDrift_) return;
    const auto& episode = *openDrift_;
    Mute mute;
    mute.subject = episode.subject;
    mute.reason = reason;
    // A caller's page key wins; otherwise a title-scoped episode is muted only for that title, not
    // for the whole subject.
    if (!pageKey && episode.pageKey && isTitleScope(*episode.pageKey)) pageKey = episode.pageKey;
    mute.pageKey = pageKey;
    mute.label = episode.label;
    // Suffix for one-item mutes: label "YouTube" with a key starting "v:" becomes "YouTube (one
    // video)"; a "tp:" key or a URL key gives " (one page)"; "ts:" keys get no suffix.
    if (pageKey && !pageKey->starts_with("ts:")) mute.label += std::string(" (one ") + (pageKey->starts_with("v:") ? "video" : "page") + ")";
    if (reason == Mute::Reason::override) mute.until = now() + std::chrono::duration_cast<WallTime::duration>(kOverrideMute);
    if (reason == Mute::Reason::breakTaken) mute.until = now() + std::chrono::duration_cast<WallTime::duration>(kBreakMute);
    mutes_.add(std::move(mute));
    persistMutes();
    if (onStateChange) onStateChange();
}

void DriftMonitor::keepForWork(bool wholeSite, const std::string& reason)
{
    if (!openDrift_) return;
    // Taken as a copy before allow and resolveOpenDrift run, so the fields read below do not
    // depend on what those calls do to openDrift_.
    const auto episode = *openDrift_;
    if (episode.kind == Ladder::CatchClass::floor) { // a built-in distractor is never work
        allow(Mute::Reason::breakTaken);
        resolveOpenDrift("break", std::nullopt);
        return;
    }
    // A title-scoped episode is muted for that title only and is never vouched.
    if (episode.pageKey && isTitleScope(*episode.pageKey)) {
        allow(Mute::Reason::needed, episode.pageKey);
    } else if (wholeSite || !episode.pageKey) {
        s_.store.vouch(commitmentId(), episode.subject, reason);
        allow(Mute::Reason::needed);
    } else {
        // Default for a site with a page key: mute only that page, with no vouch.
        allow(Mute::Reason::needed, episode.pageKey);
    }
    resolveOpenDrift("for_work", std::nullopt);
}

// Runs only with an open episode. The typed text, trimmed, becomes the reason, falling back to the
// stored reason when it is blank.
void DriftMonitor::allowDriftSubject(const std::string& text)
{
    if (!openDrift_) return;
    std::string reason = Utf8Text::trimmed(text);
    if (reason.empty()) reason = stretch_.driftReason;
    const auto kind = openDrift_->kind;
    if (kind == Ladder::CatchClass::floor) {
        allow(Mute::Reason::breakTaken);
        resolveOpenDrift("break", std::nullopt);
    } else if (Ladder::isCertain(kind)) {
        keepForWork(false, reason);
    } else {
        s_.store.vouch(commitmentId(), openDrift_->subject, reason);
        allow(Mute::Reason::needed);
        resolveOpenDrift("intentional", std::nullopt);
    }
    endTalk();
}

void DriftMonitor::setDriftReason(const std::string& text)
{
    // Each change of the reason counts as activity in the talk, which keeps a drift hold alive.
    stretch_.driftReason = Utf8Text::prefix(text, kReasonLimit);
    noteDriftActivity();
}

std::optional<Correctable> DriftMonitor::rejectable() const
{
    // The open episode's subject and label come first; an episode with an empty subject falls
    // through to the last clean foreground.
    if (openDrift_ && !openDrift_->subject.empty()) return Correctable{openDrift_->subject, openDrift_->label};
    return correctable();
}

std::optional<nlohmann::json> DriftMonitor::driftTurnContext() const
{
    // Context exists only while a drift hold is running on an open episode.
    if (!stretch_.driftHold || !openDrift_) return std::nullopt;
    const auto& episode = *openDrift_;
    nlohmann::json context = {
        {"label", episode.label},
        {"minutes", static_cast<std::int64_t>(std::floor(Seconds(now() - episode.began).count() / 60.0))},
        {"level", episode.index},
    };
    if (facts_.sessionLabel && !facts_.sessionLabel->empty()) context["intent"] = *facts_.sessionLabel;
    if (s_.store.hasVouched(commitmentId(), episode.subject)) context["allowedBefore"] = true;
    return context;
}

void DriftMonitor::revokeMute(const std::string& subject, const std::optional<std::string>& pageKey)
{
    const auto before = mutes_.mutes.size();
    // With no page key every mute for the subject goes; with one, only mutes whose key equals it,
    // so a subject-wide mute survives a page revoke.
    std::erase_if(mutes_.mutes, [&](const Mute& mute) { return mute.subject == subject && (!pageKey || mute.pageKey == pageKey); });
    // Nothing removed means nothing to persist or recheck.
    if (mutes_.mutes.size() == before) return;
    persistMutes();
    if (onStateChange) onStateChange();
    // check runs at once so the foreground is judged again without the mute.
    check();
}

void DriftMonitor::answerStall(bool yes)
{
    counters_.stallOffer = false;
    // A "no" stops noteQuietStretch from ever offering again in this run.
    if (!yes) counters_.stallDismissed = true;
    if (onStateChange) onStateChange();
}

// ---------------------------------------------------------------- Always-allow

std::optional<AlwaysAllow::Offer> DriftMonitor::alwaysOffer(DriftChoice::Kind choice)
{
    if (!openDrift_) return std::nullopt;
    const auto& episode = *openDrift_;
    AlwaysAllow::Facts facts;
    using Kind = DriftChoice::Kind;
    switch (choice) {
    // back, talk and reject leave wire at its default.
    case Kind::need: facts.wire = "intentional"; break;
    case Kind::breakTime: facts.wire = "break"; break;
    case Kind::forWork:
    case Kind::forWorkSite: facts.wire = "for_work"; break;
    case Kind::back:
    case Kind::talk:
    case Kind::reject: break;
    }
    facts.kind = episode.kind;
    facts.isBrowser = s_.browsers.isBrowser(episode.bundle);
    facts.bundle = episode.bundle;
    facts.appName = episode.appName;
    // Only non-browser apps carry a category; a browser is judged by its bundle alone.
    if (!facts.isBrowser) facts.category = AlwaysAllow::category(episode.bundle, WindowText::categoryLookup(s_.categoriesOf));
    facts.candidates = always_.candidates;
    facts.offered = always_.offered;
    auto offer = AlwaysAllow::offer(facts);
    // The offered subject is recorded, and later calls pass it back in facts.offered.
    if (offer) always_.offered.insert(offer->subject);
    return offer;
}

void DriftMonitor::noteAlwaysAnswered(const std::string& subject, bool allowed, bool browser)
{
    const std::string key = AlwaysAllow::subjectKey(subject);
    // A subject that normalises to an empty key is ignored entirely.
    if (key.empty()) return;
    if (always_.candidates) {
        always_.candidates->ready.erase(key);
        always_.candidates->afterTap.erase(key);
    }
    // Marked as offered whatever the answer, so a declined subject is not offered again.
    always_.offered.insert(key);
    if (!allowed) return;
    // An allow undoes an earlier local removal, then adds the key to here and listed at most once
    // each.
    eraseValue(always_.removedHere, key);
    if (std::find(always_.here.begin(), always_.here.end(), key) == always_.here.end()) always_.here.push_back(key);
    if (std::none_of(always_.listed.begin(), always_.listed.end(), [&](const AlwaysAllow::Row& row) { return row.subject == key; })) {
        always_.listed.push_back(AlwaysAllow::Row{key, browser});
    }
    // When the open episode is a non-floor, non-browser app whose name maps to the newly allowed
    // key, it is resolved now with the current reason instead of waiting for the next check.
    if (openDrift_ && openDrift_->kind != Ladder::CatchClass::floor && !s_.browsers.isBrowser(openDrift_->bundle)
        && AlwaysAllow::subjectKey(openDrift_->appName) == key) {
        allowDriftSubject(stretch_.driftReason);
    }
    check();
}

void DriftMonitor::noteAlwaysRemoved(const std::string& subject)
{
    const std::string key = AlwaysAllow::subjectKey(subject);
    // Local lists lose the key even when no session is live.
    eraseValue(always_.here, key);
    std::erase_if(always_.listed, [&](const AlwaysAllow::Row& row) { return row.subject == key; });
    if (key.empty() || !facts_.session) return;
    const std::string sessionId = facts_.session->id;
    // removedHere keeps the key out of liveAllowList, through withoutRemoved, until fresh lists
    // arrive.
    if (std::find(always_.removedHere.begin(), always_.removedHere.end(), key) == always_.removedHere.end()) always_.removedHere.push_back(key);
    check();
    if (!tokenProvider) return;
    // The token callback hops onto the main queue. The weak pointer skips a monitor that is
    // already gone, and the account comparison drops replies meant for an account that was since
    // switched.
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, sessionId, key, asker = account()](std::optional<std::string> token) {
        queue->post([weak, sessionId, key, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || !token || self->account() != asker) return;
            self->s_.supa.callBrain("refresh_context", nlohmann::json::object(), *token,
                [weak, sessionId, key, asker](SupabaseClient::BytesResult result) {
                    auto self = weak.lock();
                    if (!self || !result.ok() || self->account() != asker) return;
                    const auto lists = contextReply(result.value(), sessionId);
                    // The removal mark is dropped only after the reply parses for this session and
                    // applyFreshContext accepts it.
                    if (!lists || !self->applyFreshContext(*lists, sessionId)) return;
                    eraseValue(self->always_.removedHere, key);
                    self->check();
                });
        });
    });
}

std::vector<std::string> DriftMonitor::alwaysKeepNames() const
{
    std::vector<std::string> names;
    for (const auto& row : always_.listed) {
        // Browser rows are left out; only app names are returned.
        if (!row.browser) names.push_back(row.subject);
    }
    return names;
}
