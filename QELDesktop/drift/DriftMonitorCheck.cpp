// The guard check and the catch ladder of the drift monitor.
#include "drift/DriftMonitor.h"

#include "commitments/Notifier.h"
#include "interventions/BlockOverlay.h"
#include "judgement/BrowserCatalog.h"
#include "platform/ISO.h"
#include "platform/WindowControl.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "sensing/ActivityTracker.h"
#include "sensing/InputClocks.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <algorithm>
#include <cstdio>

namespace {

// Converts floating seconds to the wall clock's own duration type.
WallTime::duration asWall(Seconds seconds) { return std::chrono::duration_cast<WallTime::duration>(seconds); }

// False without a start time, and false when since lies in the future. With a 60 s span, 30 s ago
// is within and 70 s ago is not.
bool within(WallTime now, std::optional<WallTime> since, Seconds span)
{
    if (!since) return false;
    const Seconds passed = now - *since;
    return passed >= Seconds(0.0) && passed < span;
}

} // namespace

void DriftMonitor::check()
{
    // A verdict or a session read that lands after stop guards nothing.
    if (!started_) return;
    // 1. Only a guardable session is guarded.
    if (!isGuardable(facts_.session)) {
        // Leaving guardable mode closes any open episode with outcome "block_ended".
        endEpisode("block_ended", std::nullopt);
        changeGuardState(GuardState::idle);
        syncTick();
        return;
    }

    // 2. The clock of this pass.
    const WallTime at = now();
    std::optional<Seconds> gap;
    // The gap is clamped at zero, so a clock stepping backwards gives a zero step. The first pass
    // has no gap at all.
    if (stretch_.lastCheckAt) gap = std::max(Seconds(at - *stretch_.lastCheckAt), Seconds(0.0));
    stretch_.lastCheckAt = at;

    // 3. Overtime.
    const bool overtime = facts_.sessionEndsAt && at > *facts_.sessionEndsAt;
    // onStateChange fires only when overtime flips, not on every pass.
    if (overtime != counters_.overtime) {
        counters_.overtime = overtime;
        if (onStateChange) onStateChange();
    }

    // 4. Mutes that ran out.
    if (mutes_.dropExpired(at)) {
        // Persisted only when dropExpired reports that something went.
        persistMutes();
        if (onStateChange) onStateChange();
    }

    // 5. One step of the floor forgiven per 900 s without an episode.
    if (!openDrift_ && counters_.cleanSince && counters_.rungFloor > 0 && Seconds(at - *counters_.cleanSince) >= kFloorForgiven) {
        --counters_.rungFloor;
        // Resetting cleanSince means each further step down needs another full kFloorForgiven
        // without an episode.
        counters_.cleanSince = at;
    }

    // 6. What is in front.
    const auto fg = readForeground();

    // An episode ends "returned" only when the work is in front. Nothing
    // readable is what the tracker sees while one of our own windows is
    // active, the block's plates included, or while the window manager
    // names no active window under them: that is no return to the work.
    const bool nothingToJudge = !fg && openDrift_;

    // 7. While the block stands the ladder's clock neither runs nor climbs.
    if (s_.block.isVisible()) {
        // The block stays up, untouched, while nothing readable is in front.
        if (nothingToJudge) return syncTick();
        // A clean or allowed foreground takes the block down; QuietStretch::skip keeps the stall
        // detector out of it.
        if (!fg || !fg->reason || isAllowed(fg, at)) {
            returnToWork(fg, at, QuietStretch::skip);
            return;
        }
        syncTick();
        return;
    }

    // 8. Block hidden.
    changeGuardState(showingDrift() ? GuardState::drifting : GuardState::guarding);
    // Settling time is thrown away, so it never counts toward dwell.
    if (isSettling(at)) {
        stretch_.stretchStart.reset();
        stretch_.rungClock.reset();
        syncTick();
        return;
    }
    // Runs before the nothingToJudge return, so the five-minute warning fires even while our own
    // window is in front.
    warnFiveLeft(at);
    if (nothingToJudge) return syncTick();
    // Reached only with no episode open, since the open case returned just above.
    if (!fg) return returnToWork(fg, at);
    if (!fg->reason) {
        cleanBookkeeping(*fg, at);
        return returnToWork(fg, at);
    }
    if (isAllowed(fg, at)) return returnToWork(fg, at);
    // Only a caught, unallowed foreground reaches the ladder's timing.
    timeStretch(*fg, at, gap);
}

void DriftMonitor::warnFiveLeft(WallTime at)
{
    if (counters_.fiveLeftWarned || !facts_.sessionEndsAt) return;
    const Seconds left = *facts_.sessionEndsAt - at;
    // Warns only when the time left is in (0, kFiveLeft]; past the end, or earlier than that,
    // nothing happens.
    if (left <= Seconds(0.0) || left > kFiveLeft) return;
    // Once per session, posted or not.
    counters_.fiveLeftWarned = true;
    if (flipTimerShowing()) return;
    if (!s_.notifier.authorized() || !s_.notifier.enabled() || !s_.notifier.usable()) return;
    // Label order: current block label, then session label, then "your session".
    const std::string label = facts_.currentBlockLabel ? *facts_.currentBlockLabel : facts_.sessionLabel.value_or("your session");
    s_.notifier.post("block-five-left", "5 min left on " + label, "Land it.");
}

bool DriftMonitor::isSettling(WallTime at) const
{
    // With no session start time it is never settling, even while the workspace reports it is
    // preparing.
    if (!facts_.sessionBeganAt) return false;
    if (workspacePreparing && workspacePreparing()) return true;
    return within(at, facts_.sessionBeganAt, kSessionSettle) || within(at, facts_.workspaceSettledAt, kWorkspaceSettle);
}

bool DriftMonitor::hasWorkContext() const
{
    const std::string label = facts_.currentBlockLabel ? *facts_.currentBlockLabel : facts_.sessionLabel.value_or("");
    // An empty label, or one of only spaces and tabs, counts as no work context.
    return label.find_first_not_of(" \t") != std::string::npos;
}

void DriftMonitor::cleanBookkeeping(const Foreground& fg, WallTime at)
{
    clean_.lastCleanBundle = fg.bundle;
    // The window itself, so that going back raises this one and not another of the same application.
    const auto& segment = tracker().current();
    // Our own windows are never remembered as the place to go back to.
    if (s_.windows && segment && fg.bundle != s_.ownBundleId) {
        // The active window is kept only when its owner pid matches the tracker's segment, so a
        // window belonging to another process is not stored under this bundle.
        if (const auto window = s_.windows->activeWindow(); window && s_.windows->ownerPid(*window) == segment->pid) {
            clean_.lastCleanWindow = CleanWindow{fg.bundle, *window};
        }
    }
    const bool browser = s_.browsers.isBrowser(fg.bundle);
    if (!browser && isWorkspaceApp && isWorkspaceApp(fg.appName)) {
        clean_.lastCleanWorkBundle = fg.bundle;
        clean_.lastCleanWorkBundleAt = at;
    }
    if (browser) {
        const auto host = fg.tab ? fg.tab->host() : std::nullopt;
        // A browser page counts as a work page when it was rescued or its host is a workspace
        // site.
        if (fg.rescue || (host && isWorkspaceSite && isWorkspaceSite(*host))) clean_.lastCleanWorkPage = std::pair(fg.bundle, at);
    }
}

void DriftMonitor::returnToWork(const std::optional<Foreground>& fg, WallTime at, QuietStretch quiet)
{
    std::string outcome = "returned";
    std::optional<Distractor::Rescue> rescue;
    // "rescued" only when the same subject is still in front, now uncaught, with a rescue
    // attached.
    if (openDrift_ && fg && fg->subject == openDrift_->subject && !fg->reason && fg->rescue) {
        outcome = "rescued";
        rescue = fg->rescue;
    }
    std::string catchName;
    bool wasDual = false;
    if (openDrift_) {
        // Name and class are read before endEpisode resolves the episode.
        catchName = ZelkorDid::catchName(openDrift_->subject, openDrift_->appName, openDrift_->label);
        wasDual = openDrift_->kind == Ladder::CatchClass::dual;
    }
    const bool ended = endEpisode(outcome, rescue);
    changeGuardState(GuardState::guarding);
    // The back-on-task callbacks need an episode that had surfaced (endEpisode's result), a clean
    // foreground, a plain return and a non-dual class.
    if (fg && ended && !fg->reason && outcome == "returned" && !wasDual) {
        if (onBackOnTask) onBackOnTask();
        if (onDid) onDid(ZelkorDid::Kind::catchBack, catchName);
    }
    if (quiet == QuietStretch::note) noteQuietStretch(at);
    syncTick();
}

void DriftMonitor::moveClock(Seconds by)
{
    // Pushing the rung clock forward delays escalation by the same amount: with the clock at t=100
    // moved by 30, elapsed at t=160 is 30, not 60.
    if (stretch_.rungClock) *stretch_.rungClock += asWall(by);
}

void DriftMonitor::bringCardBack(const Foreground& fg)
{
    stretch_.questionAside = false;
    // The card is drawn again and counts as surfaced if it shows.
    noteSurfaced(render(fg));
}

void DriftMonitor::timeStretch(const Foreground& fg, WallTime at, std::optional<Seconds> gap)
{
    // Step is the time since the last pass, zero on the first one.
    const Seconds step = gap.value_or(Seconds(0.0));
    if (!stretch_.stretchStart) {
        stretch_.stretchStart = at;
        stretch_.rungClock = at;
    }
    // An open episode keeps its own class; otherwise the foreground's class is used, defaulting to
    // inferred.
    const auto kind = openDrift_ ? openDrift_->kind : fg.kind.value_or(Ladder::CatchClass::inferred);

    // Idle beyond the class's grace does not count and costs no budget.
    if (s_.input.secondsSinceAnyInput() >= Ladder::idleGrace(kind)) {
        // Idle time moves the clock by the whole step, so it neither counts toward escalation nor
        // draws on the hold budget.
        moveClock(step);
        return syncTick();
    }

    // The card steps aside while the user types on a page that may be work.
    const Seconds sinceKey = s_.input.secondsSinceKey();
    const bool showing = showingDrift();
    // On dual and doorway pages, outside a talk, recent typing hides the card; it comes back after
    // kAsideBack with no key pressed.
    if ((kind == Ladder::CatchClass::dual || kind == Ladder::CatchClass::doorway) && !stretch_.driftTalking) {
        if (showing && !stretch_.questionAside && sinceKey < Ladder::kTypingWithin) {
            hideDrift();
            stretch_.questionAside = true;
        } else if (stretch_.questionAside && sinceKey >= kAsideBack) {
            bringCardBack(fg);
        }
    } else if (stretch_.questionAside) {
        bringCardBack(fg);
    }

    if (stretch_.questionAside && !stretch_.holdBudget.spent()) {
        // While the card is aside, the clock moves only by what the hold budget yields, so the
        // pause ends once the budget is used up.
        moveClock(stretch_.holdBudget.spend(step));
        return syncTick();
    }
    if (const auto typing = Ladder::typingHold(gap, sinceKey, kind); typing && !stretch_.holdBudget.spent()) {
        moveClock(stretch_.holdBudget.spend(*typing));
        return syncTick();
    }
    if (workspaceAskOpenSince) {
        if (const auto askedAt = workspaceAskOpenSince()) {
            // A workspace question asked within kWorkspaceAskFreeze freezes the clock; an older
            // one is cleared and timing resumes.
            if (within(at, askedAt, kWorkspaceAskFreeze)) {
                moveClock(step);
                return syncTick();
            }
            clearWorkspaceAsk();
        }
    }
    if (stretch_.driftHold) {
        // A live hold freezes everything. When it ends, its credited seconds are charged against
        // the budget and added to the clock.
        if (stretch_.driftHold->alive(at)) return syncTick();
        if (stretch_.rungClock) moveClock(stretch_.holdBudget.spend(stretch_.driftHold->creditedSeconds(at)));
        stretch_.driftHold.reset();
    }
    if (summonedCardInUse && summonedCardInUse() && !stretch_.holdBudget.spent()) {
        moveClock(stretch_.holdBudget.spend(step));
        return syncTick();
    }

    // The episode follows the foreground, so moving to another distractor continues the same
    // episode with updated subject, label and class.
    if (openDrift_) {
        openDrift_->bundle = fg.bundle;
        openDrift_->subject = fg.subject;
        openDrift_->pageKey = episodePageKey(fg);
        openDrift_->pageKind = fg.dual ? std::optional(fg.dual->page) : std::nullopt;
        openDrift_->label = fg.reason.value_or(openDrift_->label);
        openDrift_->kind = fg.kind.value_or(Ladder::CatchClass::inferred);
    }
    if (!stretch_.rungClock) return syncTick();
    const Seconds elapsed = at - *stretch_.rungClock;
    if (openDrift_) {
        // An open episode climbs one rung per kEscalateEvery since the last render; before one
        // opens, the class's dwell (longer or not while awaiting the page judge) must pass.
        if (elapsed >= Ladder::kEscalateEvery) escalateEpisode(fg);
    } else if (elapsed >= Ladder::dwell(fg.kind.value_or(Ladder::CatchClass::inferred), fg.awaitingJudge)) {
        startEpisode(fg, at);
    }
    syncTick();
}

void DriftMonitor::noteQuietStretch(WallTime at)
{
    const auto& cadence = tracker().cadence();
    const double typingMs = cadence.lifetimeTypingMs();
    const double chars = static_cast<double>(cadence.lifetimeChars());
    // The first call after an episode ends only takes baselines of typing time and characters.
    if (!counters_.quietSince || !counters_.quietEffortBase) {
        counters_.quietSince = at;
        counters_.quietEffortBase = std::pair(typingMs, chars);
        return;
    }
    if (counters_.stallOffer) return;
    const Seconds quiet = at - *counters_.quietSince;
    const double typed = typingMs - counters_.quietEffortBase->first;
    // Character growth is clamped at zero.
    const double added = std::max(chars - counters_.quietEffortBase->second, 0.0);
    // A negative typing delta does not block the offer. The offer also needs: no earlier offer, no
    // dismissal, a work label, at least kQuietStretch of quiet, and little typing and text added.
    if ((typed >= 0 && typed > kQuietTypingMs) || counters_.stallDismissed || counters_.stallOffersMade > 0 || !hasWorkContext()
        || quiet < kQuietStretch || added > kQuietChars) {
        return;
    }
    counters_.stallOffer = true;
    ++counters_.stallOffersMade;
    if (onStateChange) onStateChange();
}

void DriftMonitor::beginDriftHold()
{
    stretch_.driftTalking = true;
    if (!stretch_.holdBudget.spent()) {
        const WallTime at = now();
        // Hold length is the budget still unused, clamped to [0, kHoldBudget], so an overspent
        // budget gives a zero-length hold.
        stretch_.driftHold = DriftHold{at, at, std::clamp(Ladder::kHoldBudget - stretch_.holdBudget.used, Seconds(0.0), Ladder::kHoldBudget)};
    }
    syncTick();
}

void DriftMonitor::noteDriftActivity()
{
    const WallTime at = now();
    if (stretch_.driftHold) {
        // Activity only ever moves lastActivityAt forward.
        stretch_.driftHold->lastActivityAt = std::max(stretch_.driftHold->lastActivityAt, at);
        return;
    }
    // With no hold running, activity in a talk starts a new one while budget remains.
    if (stretch_.driftTalking && openDrift_ && !stretch_.holdBudget.spent()) {
        stretch_.driftHold = DriftHold{at, at, std::clamp(Ladder::kHoldBudget - stretch_.holdBudget.used, Seconds(0.0), Ladder::kHoldBudget)};
    }
}

// ---------------------------------------------------------------- The ladder

std::optional<std::string> DriftMonitor::episodePageKey(const Foreground& fg) const
{
    // Title scope comes first; site subjects fall back to a key from the tab's URL; apps have
    // none.
    if (fg.titleScope) return fg.titleScope;
    if (fg.subject.starts_with("site:") && fg.tab) return Mute::pageKeyFor(fg.tab->url);
    return std::nullopt;
}

void DriftMonitor::noteSurfaced(bool shown)
{
    // Surfaced is marked at most once per episode; endEpisode clears the flag.
    if (!shown || stretch_.episodeSurfaced) return;
    stretch_.episodeSurfaced = true;
    markSurfaced();
}

void DriftMonitor::traceRung(Ladder::CatchClass kind, int rung, bool fired, WallTime began, WallTime at)
{
    char seconds[32];
    // Seconds since the episode began, with one decimal: 42.37 becomes "42.4".
    std::snprintf(seconds, sizeof seconds, "%.1f", Seconds(at - began).count());
    s_.trace.log("ladder", "{} rung {} {} at {}s", Ladder::rawValue(kind), rung, fired ? "fired" : "suppressed", std::string(seconds));
}

void DriftMonitor::startEpisode(const Foreground& fg, WallTime at)
{
    // The episode is dated from the stretch start, so it includes the dwell that led to it.
    const WallTime began = stretch_.stretchStart.value_or(at);
    const auto kind = fg.kind.value_or(Ladder::CatchClass::inferred);
    // The starting rung depends on the class and on rungFloor, which grows with each episode and
    // is forgiven over clean time.
    const int rung = Ladder::startingRung(fg.kind, counters_.rungFloor);
    const std::string label = fg.reason.value_or(fg.appName);
    openDrift_ = OpenDrift{
        .id = std::nullopt,
        .clientId = Utf8Text::lowercased(Uuid::random()),
        .began = began,
        .index = rung,
        .maxIndex = rung,
        .bundle = fg.bundle,
        .subject = fg.subject,
        .label = label,
        .appName = fg.appName,
        .kind = kind,
        .pageKey = episodePageKey(fg),
        .pageKind = fg.dual ? std::optional(fg.dual->page) : std::nullopt,
        .surfaced = false,
    };
    // Clearing cleanSince stops floor forgiveness while the episode is open.
    counters_.cleanSince.reset();
    if (onDriftCaught) onDriftCaught();
    SupabaseClient::DriftInsert row;
    // The remote row uses the episode's client id as its id.
    row.id = openDrift_->clientId;
    row.intent_label = facts_.sessionLabel.value_or("your session");
    row.app_bundle = fg.bundle;
    row.app_name = fg.appName;
    row.detail = label;
    row.trigger_kind = "foreground_grace";
    row.nudge_level = 0;
    row.started_at = ISO::fmt(began);
    row.device = "mac";
    if (openDrift_->pageKind) row.page_kind = std::string(DualUse::rawValue(*openDrift_->pageKind));
    row.catch_class = std::string(Ladder::rawValue(kind));
    insertEpisode(std::move(row), began, 0);
    const bool fired = render(fg);
    noteSurfaced(fired);
    traceRung(kind, rung, fired, began, at);
}

void DriftMonitor::escalateEpisode(const Foreground& fg)
{
    if (!openDrift_) return;
    // The index may pass kTopRung; render clamps it for the card and shows the block at or above
    // the top when enforcement is on.
    ++openDrift_->index;
    openDrift_->maxIndex = std::max(openDrift_->maxIndex, openDrift_->index);
    const auto kind = openDrift_->kind;
    const int rung = openDrift_->index;
    const WallTime began = openDrift_->began;
    const bool fired = render(fg);
    noteSurfaced(fired);
    traceRung(kind, rung, fired, began, now());
}

bool DriftMonitor::render(const Foreground& fg)
{
    if (!openDrift_) return false;
    const std::string intent = facts_.sessionLabel.value_or("your session");
    const std::string reason = fg.reason.value_or(openDrift_->label);
    const int index = openDrift_->index;
    // At the top rung with enforcement on, the block is shown; otherwise the card is drawn at the
    // clamped rung.
    if (index >= Ladder::kTopRung && enforcementEnabled) {
        showBlock(reason, intent);
    } else if (!showDriftCard(reason, intent, std::clamp(index, 0, Ladder::kTopRung))) {
        return false;
    }
    // The rung clock restarts only after something was shown, so escalations are spaced from the
    // last render.
    stretch_.rungClock = now();
    return true;
}

bool DriftMonitor::endEpisode(const std::string& outcome, std::optional<Distractor::Rescue> rescue)
{
    const bool wasOpen = openDrift_.has_value();
    if (wasOpen) {
        // Quiet baselines restart after each episode, so the next noteQuietStretch takes fresh
        // ones.
        counters_.quietSince.reset();
        counters_.quietEffortBase.reset();
    }
    // True only for an episode that was open and had surfaced; returnToWork uses this to gate its
    // callbacks.
    const bool result = wasOpen && stretch_.episodeSurfaced;
    stretch_.episodeSurfaced = false;
    stretch_.questionAside = false;
    resolveOpenDrift(outcome, rescue);
    stretch_.stretchStart.reset();
    stretch_.rungClock.reset();
    stretch_.driftHold.reset();
    // The hold budget is per episode and starts full for the next one.
    stretch_.holdBudget = {};
    stretch_.driftTalking = false;
    stretch_.driftReason.clear();
    hideDrift();
    if (s_.block.isVisible()) s_.block.hide();
    if (!wasOpen) return result;
    // Each closed episode raises the floor by one, capped at kTopRung, except a rescue; cleanSince
    // starts the forgiveness clock.
    if (outcome != "rescued") counters_.rungFloor = std::min(counters_.rungFloor + 1, Ladder::kTopRung);
    counters_.cleanSince = now();
    return result;
}
