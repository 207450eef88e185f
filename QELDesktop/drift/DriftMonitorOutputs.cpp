/*
 * Turns drift decisions into what the user sees and what the backend stores: the drift card, the
 * block overlay with a context line refreshed on a timer, hiding the distracting app and
 * reactivating the last work window, and the episode record. An episode is saved in two steps:
 * insertEpisode creates the row and learns its backend id, then resolveOpenDrift sends the closing
 * figures through sendClose, or parks them in pendingCloses_ under the episode's client id until
 * the insert answers. Both steps retry after 5, 15 and 45 seconds and are dropped if the signed-in
 * account changes meanwhile. Asynchronous callbacks hold only a weak reference and post back onto
 * the main queue before touching state.
 */
#include "drift/DriftMonitor.h"

#include "judgement/BrowserCatalog.h"
#include "kit/Tone.h"
#include "platform/ISO.h"
#include "platform/MainQueue.h"
#include "platform/RunningApps.h"
#include "platform/Utf8Text.h"
#include "platform/WindowControl.h"
#include "sensing/BrowserRoute.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

namespace {

constexpr const char* kDriftDevice = "mac";
// The waits after a failed insert or close, by attempt; a fourth failure gives up.
constexpr std::array<int, 3> kRetryDelays{5, 15, 45};

// Trace logs show "-" for a missing or empty value, so a log line never has a blank field.
std::string orDash(const std::optional<std::string>& text) { return text && !text->empty() ? *text : std::string("-"); }

// Floors to whole minutes, and a clock that reads earlier than the start gives 0. For example, 119
// s gives 1, and -5 s gives 0.
int wholeMinutesSince(WallTime began, WallTime now)
{
    return std::max(0, static_cast<int>(std::floor(Seconds(now - began).count() / 60.0)));
}

} // namespace

// With no provider this is nullopt. Async paths capture it as the asker and compare it again on
// return to spot a change of account.
std::optional<std::string> DriftMonitor::account() const
{
    return userIdProvider ? userIdProvider() : std::nullopt;
}

// ---------------------------------------------------------------- The drift card and the block

bool DriftMonitor::showDriftCard(const std::string& reason, const std::string& intentLabel, int level)
{
    // The card and the block are never shown together, so entering the drift state hides any
    // visible block first.
    changeGuardState(GuardState::drifting);
    if (s_.block.isVisible()) s_.block.hide();

    DriftOffer::Facts facts;
    facts.level = level;
    facts.label = reason;
    facts.intent = intentLabel;
    // Marks that the user has already talked to the card in this stretch.
    facts.talked = stretch_.driftHold.has_value();
    facts.handle = facts_.sessionHandle;
    // The live handle replaces the session handle only when it returns a non-empty value.
    if (liveHandle) {
        if (auto handle = liveHandle(); handle && !handle->empty()) facts.handle = *handle;
    }
    // Without an open episode, minutes, kind, site and page facts stay at the Facts defaults.
    if (openDrift_) {
        const auto& episode = *openDrift_;
        facts.minutes = wholeMinutesSince(episode.began, now());
        facts.allowedBefore = s_.store.hasVouched(commitmentId(), episode.subject);
        facts.kind = episode.kind;
        facts.isSite = episode.subject.starts_with("site:");
        // Page keys beginning "v:" are treated as video. Any other page key means a single page.
        if (episode.pageKey) facts.page = episode.pageKey->starts_with("v:") ? DriftOffer::PageScope::video : DriftOffer::PageScope::page;
        // Skips the 5-character "site:" prefix, so "site:example.org" passes "example.org".
        if (facts.isSite) facts.dualSite = DualUse::site(std::string_view(episode.subject).substr(5));
        facts.dualPage = episode.pageKind;
    }
    const bool shown = showDrift(DriftOffer::make(facts), reason, driftText());
    // The tap plays only when the card really appeared and the catch class is one
    // Ladder::isCertain accepts.
    if (shown && Ladder::isCertain(facts.kind)) playTap();
    return shown;
}

void DriftMonitor::showBlock(const std::string& reason, const std::string& intentLabel)
{
    // The block supersedes the card, any pending workspace ask and the talk hold, so all of them
    // are cleared before it appears.
    hideDrift();
    clearWorkspaceAsk();
    stretch_.driftHold.reset();
    stretch_.driftTalking = false;
    changeGuardState(GuardState::drifting);

    const int minutes = openDrift_ ? wholeMinutesSince(openDrift_->began, now()) : 0;
    const auto card = Tone::blockCard(reason, minutes, !facts_.sessionWitness.empty());
    BlockOverlay::Content content;
    content.title = card.title;
    content.message = facts_.sessionBlockCopy.empty() ? card.body : facts_.sessionBlockCopy;
    content.commitment = intentLabel;
    content.context = blockContext();
    if (s_.flags.witness()) content.witness = Utf8Text::trimmed(facts_.sessionWitness);
    // Indexes Ladder::holds by overrides used, capped at the last entry: 0 overrides give 3 s, 1
    // gives 5 s, and 5 still give 8 s.
    const auto overrides = std::clamp<std::int64_t>(mutes_.overridesUsed, 0, 2);
    content.overrideHold = Ladder::holds[static_cast<std::size_t>(overrides)];

    if (s_.block.isVisible()) s_.block.hide();
    // The action callback holds a weak reference, so a press after the monitor is gone does
    // nothing.
    s_.block.show(std::move(content), [weak = weak_from_this()](BlockOverlay::Action action) {
        if (auto self = weak.lock()) self->blockAction(action);
    });
    // Restarts the rung clock at the moment the block appears.
    stretch_.rungClock = now();
    // A member timer: destroying the monitor stops it, so it may use `this`.
    blockClock_ = s_.queue.every(kBlockClockTick, [this] { refreshBlockContext(); });
}

// Joins the session series and the time-left line with a spaced middle dot, for example "Deep work
// ·  12m left in this session". It returns an empty string when neither is present.
std::string DriftMonitor::blockContext() const
{
    std::vector<std::string> parts;
    if (!facts_.sessionSeries.empty()) parts.push_back(facts_.sessionSeries);
    if (auto left = timeLeftLine(); left && !left->empty()) parts.push_back(*left);
    std::string context;
    for (std::size_t i = 0; i < parts.size(); ++i) context += (i ? "  \u00B7  " : "") + parts[i];
    return context;
}

void DriftMonitor::refreshBlockContext()
{
    // Once the block has been hidden elsewhere, the tick stops its own timer instead of updating a
    // hidden overlay.
    if (!s_.block.isVisible()) return blockClock_.cancel();
    s_.block.setContext(blockContext());
}

// Override allows the app and closes the episode as "overridden". Any other action hides the
// distractor and returns to work, leaving the episode open. Both paths then restart the stretch
// and resume guarding.
void DriftMonitor::blockAction(BlockOverlay::Action action)
{
    if (action == BlockOverlay::Action::override) {
        allow(Mute::Reason::override);
        resolveOpenDrift("overridden", std::nullopt);
    } else {
        dismissDistractor();
        returnToWork();
    }
    stretch_.stretchStart.reset();
    stretch_.rungClock.reset();
    changeGuardState(GuardState::guarding);
    syncTick();
}

// Takes the remaining time from the first source present, in this order: the live millisecond
// reading, the committed milliseconds, then the session end time. With none of them it returns
// nullopt.
std::optional<std::string> DriftMonitor::timeLeftLine() const
{
    double remaining = 0;
    if (const auto reading = sessionRemainingMs ? sessionRemainingMs() : std::nullopt) {
        remaining = *reading / 1000.0;
    } else if (committedRemainingMs_) {
        remaining = *committedRemainingMs_ / 1000.0;
    } else if (facts_.sessionEndsAt) {
        remaining = Seconds(*facts_.sessionEndsAt - now()).count();
    } else {
        return std::nullopt;
    }
    const bool left = remaining > 0;
    // Whole minutes as the status menu and the window count them: rounded up
    // while time is left, so every surface names the same minute.
    const double minutesExact = std::fabs(remaining) / 60.0;
    // Never shows 0. For example, 61 s left gives ceil(1.02) = 2, so "2m left in this session",
    // while 30 s past gives floor(0.5) = 0, raised to 1, so "1m past your plan".
    const auto minutes = std::max<std::int64_t>(1, static_cast<std::int64_t>(left ? std::ceil(minutesExact) : std::floor(minutesExact)));
    const std::string tail = left ? "m left in this session" : "m past your plan";
    if (minutes < 60) return std::to_string(minutes) + tail;
    // From an hour up the minutes are split, so 125 minutes reads "2h 5m left in this session".
    return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + tail;
}

// ---------------------------------------------------------------- Back to the work

bool DriftMonitor::dismissDistractor()
{
    // Forgets an earlier hide so that returnToWork refuses only the app hidden in this pass.
    hiddenByBack_.reset();
    const auto fg = readForeground();
    // With no foreground reading it falls back to the open episode's app. With neither, nothing is
    // hidden.
    if (!fg) return openDrift_ ? hideApp(openDrift_->bundle) : false;
    if (!fg->reason) return true; // the user has already left the distraction
    // A tab closes only while the tab in front still shows the caught page.
    if (s_.browsers.isBrowser(fg->bundle) && fg->tab && s_.tabs && s_.tabs->close(fg->bundle, fg->tab->url)) return true;
    // Used when the front app is not a browser, has no tab, or the tab close fails.
    return hideApp(fg->bundle);
}

// Collects the process ids of every instance. The display name is the last non-empty instance
// name, falling back to the bundle id.
bool DriftMonitor::hideApp(const std::string& bundle)
{
    const auto instances = s_.apps.instances(bundle);
    // It reports false when the app isn't running or there is no window control.
    if (instances.empty() || !s_.windows) return false;
    std::set<std::int32_t> pids;
    std::string name = bundle;
    for (const auto& app : instances) {
        pids.insert(app.pid);
        if (app.name && !app.name->empty()) name = *app.name;
    }
    bool hid = false;
    for (const auto& window : s_.windows->stacking()) {
        if (!window.normal || window.hidden || !pids.contains(window.pid)) continue;
        // The call comes before "|| hid", so every matching window is iconified rather than
        // stopping after the first.
        hid = s_.windows->iconify(window.window) || hid;
    }
    // Remembering the hidden bundle lets returnToWork refuse to bring it back.
    if (hid) hiddenByBack_ = bundle;
    if (hid && onHidApp) onHidApp(bundle, name);
    return hid;
}

void DriftMonitor::returnToWork()
{
    // Reads and clears the hidden bundle in one step, so the refusal applies to a single return
    // only.
    const auto hidden = std::exchange(hiddenByBack_, std::nullopt);
    const auto running = [this](const std::optional<std::string>& bundle) { return bundle && !s_.apps.instances(*bundle).empty(); };
    std::optional<std::pair<std::string, WallTime>> workApp;
    // A work app counts only when both its bundle and its time are known.
    if (clean_.lastCleanWorkBundle && clean_.lastCleanWorkBundleAt) workApp = std::pair{*clean_.lastCleanWorkBundle, *clean_.lastCleanWorkBundleAt};
    auto choice = returnTarget(workApp, clean_.lastCleanWorkPage);
    // If returnTarget's pick is absent or no longer running, it falls back to the last clean
    // bundle.
    if (!running(choice)) choice = clean_.lastCleanBundle;

    // Another window of the application just hidden would bring the distraction straight back.
    const bool refused = !choice || choice->empty() || *choice == s_.ownBundleId || choice == hidden
        || (mayReturnTo && !mayReturnTo(*choice)) || !running(choice);
    if (!refused) {
        // When there is no window control, the choice is still logged but nothing is activated.
        s_.trace.log("return", "work={} clean={} chose={}", orDash(clean_.lastCleanWorkBundle), orDash(clean_.lastCleanBundle), *choice);
        if (s_.windows) {
            std::set<std::int32_t> pids;
            for (const auto& app : s_.apps.instances(*choice)) pids.insert(app.pid);
            const auto stacking = s_.windows->stacking();
            // The window last judged work while it is still open, else the application's top window.
            std::optional<WindowControl::Window> target;
            // The remembered window counts only if it belongs to the chosen bundle and still
            // appears in the stacking under one of its processes.
            if (clean_.lastCleanWindow && clean_.lastCleanWindow->bundle == *choice) {
                for (const auto& window : stacking) {
                    if (window.window == clean_.lastCleanWindow->window && pids.contains(window.pid)) target = window.window;
                }
            }
            for (const auto& window : stacking) {
                if (target) break;
                if (window.normal && pids.contains(window.pid)) target = window.window;
            }
            // Activating a window un-hides it and brings it forward.
            if (target) s_.windows->activate(*target);
        }
        // An accepted choice ends here, so the "nothing to return to" line is logged only on
        // refusal.
        return;
    }
    s_.trace.log("return", "nothing to return to (work={} clean={})", orDash(clean_.lastCleanWorkBundle), orDash(clean_.lastCleanBundle));
}

// ---------------------------------------------------------------- Episodes on the backend

void DriftMonitor::insertEpisode(SupabaseClient::DriftInsert row, WallTime began, int attempt)
{
    // Without a token provider or a client id the row is never sent, and nothing is retried.
    if (!tokenProvider || !row.id) return;
    const std::string clientId = *row.id;
    // The token callback may arrive on another thread, so its result is posted onto the main queue
    // before any state is read.
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, row, began, attempt, clientId, asker = account()](std::optional<std::string> token) {
        queue->post([weak, row, began, attempt, clientId, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self) return;
            // Each retry re-enters with the attempt count raised by one, which selects the next
            // delay.
            auto retry = [weak, row, began, attempt] {
                if (auto self = weak.lock()) self->insertEpisode(row, began, attempt + 1);
            };
            // The account changed since the save began. Its parked close is discarded and no retry
            // is scheduled.
            if (self->account() != asker) return self->pendingCloses_.erase(clientId), void();
            if (!token) return self->insertFailed(clientId, "no token", attempt, retry);
            // On success, a close that was parked while the insert was in flight is sent at once
            // with the new backend id.
            self->s_.supa.insertDrift(row, *token, [weak, clientId, attempt, asker, retry](std::optional<std::string> id) {
                auto self = weak.lock();
                if (!self) return;
                if (self->account() != asker) return self->pendingCloses_.erase(clientId), void();
                if (!id) return self->insertFailed(clientId, "insert", attempt, retry);
                // Only the episode this row was made for takes its id.
                if (self->openDrift_ && self->openDrift_->clientId == clientId) self->openDrift_->id = *id;
                auto parked = self->pendingCloses_.find(clientId);
                if (parked == self->pendingCloses_.end()) return;
                const PendingClose close = parked->second;
                self->pendingCloses_.erase(parked);
                // The parked close is already removed, so it cannot be sent twice even if the
                // token provider has since been cleared.
                if (self->tokenProvider) self->sendClose(*id, close);
            });
        });
    });
}

// Attempts 0, 1 and 2 wait 5, 15 and 45 s. Attempt 3 gives up and logs 4 tries, dropping the
// parked close and the retry handle for this client id.
void DriftMonitor::insertFailed(const std::string& clientId, const std::string& why, int attempt, std::function<void()> retry)
{
    if (attempt >= static_cast<int>(kRetryDelays.size())) {
        s_.trace.log("drift", "save gave up ({}) after {} tries", why, attempt + 1);
        pendingCloses_.erase(clientId);
        retries_.erase(clientId);
        return;
    }
    const int delay = kRetryDelays[static_cast<std::size_t>(attempt)];
    s_.trace.log("drift", "save failed ({}), retrying in {}s", why, delay);
    // Retry handles are keyed by client id, so a new timer replaces the previous entry for the
    // same episode.
    retries_[clientId] = s_.queue.after(Seconds(delay), std::move(retry));
}

void DriftMonitor::sendClose(const std::string& id, const PendingClose& close, int attempt)
{
    if (!tokenProvider) return;
    // Uses the same 5/15/45 s schedule as insertFailed, but keyed by the backend id.
    auto failed = [weak = weak_from_this(), id, close, attempt](const char* why) {
        auto self = weak.lock();
        if (!self) return;
        if (attempt >= static_cast<int>(kRetryDelays.size())) {
            self->s_.trace.log("drift", "close gave up ({}) after {} tries", std::string(why), attempt + 1);
            self->retries_.erase(id);
            return;
        }
        const int delay = kRetryDelays[static_cast<std::size_t>(attempt)];
        self->s_.trace.log("drift", "close failed ({}), retrying in {}s", std::string(why), delay);
        self->retries_[id] = self->s_.queue.after(Seconds(delay), [weak, id, close, attempt] {
            if (auto self = weak.lock()) self->sendClose(id, close, attempt + 1);
        });
    };
    tokenProvider([weak = weak_from_this(), queue = &s_.queue, id, close, failed, asker = account()](std::optional<std::string> token) {
        queue->post([weak, id, close, failed, asker, token = std::move(token)] {
            auto self = weak.lock();
            if (!self || self->account() != asker) return; // another account: the close is dropped
            if (!token) return failed("no token");
            // The rescue travels as its raw string value.
            const auto rescue = close.rescue ? std::optional(std::string(Distractor::rawValue(*close.rescue))) : std::nullopt;
            self->s_.supa.updateDrift(id, close.ended, close.dur, close.level, close.outcome, rescue, *token, [weak, failed, asker](bool ok) {
                auto self = weak.lock();
                // A result that arrives after an account change is ignored, so no retry starts.
                if (!self || self->account() != asker) return;
                if (!ok) failed("close");
            });
        });
    });
}

// Drops parked closes and retry handles. Callbacks still in flight stop themselves through their
// asker check.
void DriftMonitor::signedOut()
{
    pendingCloses_.clear();
    retries_.clear();
}

void DriftMonitor::resolveOpenDrift(const std::string& outcome, std::optional<Distractor::Rescue> rescue)
{
    // Does nothing without an open episode.
    if (!openDrift_) return;
    // Copies the episode and clears it first, so the callbacks below already see no open episode.
    const OpenDrift episode = *openDrift_;
    openDrift_.reset();
    // Allowed catches are announced only for episodes that reached the user, with outcome
    // "intentional" or "for_work".
    if (episode.surfaced && (outcome == "intentional" || outcome == "for_work")) onDidEpisode(ZelkorDid::Kind::catchAllowed, episode);
    stretch_.episodeSurfaced = false;
    stretch_.questionAside = false;
    stretch_.holdBudget = {};
    stretch_.driftTalking = false;
    // Every resolved episode counts. Only outcomes other than "for_work" and "rescued" count as
    // slips.
    ++counters_.episodesThisSession;
    if (outcome != "for_work" && outcome != "rescued") ++counters_.slipsThisSession;
    const WallTime ended = now();
    // The duration is in whole seconds, never negative. For example, 10:00:00 to 10:02:30 gives
    // 150. The level is clamped to 0 through Ladder::kTopRung (2).
    PendingClose close{
        .began = episode.began,
        .ended = ended,
        .dur = std::max<std::int64_t>(0, static_cast<std::int64_t>(Seconds(ended - episode.began).count())),
        .level = std::clamp<std::int64_t>(episode.maxIndex, 0, Ladder::kTopRung),
        .outcome = outcome,
        .rescue = rescue,
    };
    // With a backend id the close goes out now. Otherwise it waits for insertEpisode's success
    // handler to pick it up.
    if (episode.id) {
        sendClose(*episode.id, close);
    } else {
        pendingCloses_[episode.clientId] = std::move(close);
    }
}

void DriftMonitor::onDidEpisode(ZelkorDid::Kind kind, const OpenDrift& episode)
{
    if (onDid) onDid(kind, ZelkorDid::catchName(episode.subject, episode.appName, episode.label));
}

void DriftMonitor::markSurfaced()
{
    // The "caught" notice fires at most once per episode.
    if (!openDrift_ || openDrift_->surfaced) return;
    openDrift_->surfaced = true;
    onDidEpisode(ZelkorDid::Kind::caught, *openDrift_);
}

void DriftMonitor::persistMutes()
{
    if (facts_.sessionKey.empty() || s_.store.dir().empty()) return; // nothing is kept on disk
    // Records which session these mutes belong to before writing them.
    mutes_.sessionId = facts_.sessionKey;
    mutes_.store(s_.store.dir() / SessionMutes::kFileName, facts_.sessionKey, now());
}
