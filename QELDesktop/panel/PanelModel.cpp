/*
 * Implements the panel model's sidebar sections, heartbeat, notices, move requests, reset, and
 * identity, presence and preference loading. Most values change through `publish`, which announces
 * on `changed` only when the new value differs; a few methods assign directly and notify
 * themselves, because their value is compared in another way. `setActive` starts a repeating timer
 * that calls `refresh`. Each `refresh` pulls the status snapshot, the login item and the identity,
 * and only while the window is visible does it also run the slower re-reads. Hook answers are
 * wrapped by `onMain` or `lifetime_.guard`, and the identity answers also carry `accountEpoch_`,
 * so an answer that arrives after a `reset` is dropped.
 */
#include "panel/PanelModel.h"

#include "backend/Reachability.h"
#include "platform/ISO.h"
#include "store/FeatureFlags.h"
#include "platform/ISO.h"

#include <algorithm>

namespace {

// Strips the C-locale whitespace from both ends, so "  x y \n" becomes "x y".
std::string panelTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    // Empty or all-whitespace text gives an empty string, which the identity load treats as no
    // name.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

} // namespace

// ---------------------------------------------------------------- Sections

std::vector<PanelModel::Section> PanelModel::nav(const UserDefaults& defaults)
{
    // The flag defaults to on, which puts `dump` between Today and History.
    if (FeatureFlags::flag(defaults, "ZelkorDayDump", true)) return {Section::today, Section::dump, Section::history, Section::insights};
    return {Section::today, Section::history, Section::insights};
}

std::vector<PanelModel::Section> PanelModel::numbered(const UserDefaults& defaults)
{
    auto sections = nav(defaults);
    // Numbering leaves out settings, whatever `nav` returns.
    std::erase(sections, Section::settings);
    return sections;
}

std::string PanelModel::rawValue(Section section)
{
    switch (section) {
    case Section::today: return "today";
    case Section::dump: return "dump";
    case Section::history: return "history";
    case Section::insights: return "insights";
    case Section::settings: return "settings";
    }
    // Reached only for a value outside the enum's cases.
    return "today";
}

std::optional<PanelModel::Section> PanelModel::sectionFrom(std::string_view raw)
{
    // An exact, case-sensitive match; an unknown string gives nullopt.
    for (auto section : {Section::today, Section::dump, Section::history, Section::insights, Section::settings}) {
        if (rawValue(section) == raw) return section;
    }
    return std::nullopt;
}

// Any ask other than bestTime maps to "pulledAwayBy".
std::string PanelModel::rawValue(ProfileAsk ask) { return ask == ProfileAsk::bestTime ? "bestTime" : "pulledAwayBy"; }

PanelModel::PanelModel(const Clock& clock, MainQueue& queue, const UserDefaults& defaults) : clock_(clock), queue_(queue), defaults_(defaults) {}

// ---------------------------------------------------------------- Heartbeat

void PanelModel::refresh()
{
    if (snapshot) {
        MacStatus fresh = snapshot();
        if (!(fresh == status_)) {
            // Computed before `status_` is overwritten, because it compares the old trust with the
            // new one.
            const bool trustGranted = !status_.axTrusted && fresh.axTrusted;
            status_ = std::move(fresh);
            changed.notify();
            // Called after the notify, so views already hold the new status when the hook runs.
            if (trustGranted && axJustGranted) axJustGranted();
        }
    }
    publish(openAtLogin_, loginItemEnabled ? loginItemEnabled() : false);
    loadIdentityIfNeeded();
    // The tick counts every call, hidden ones too. With a 1 s heartbeat and the window shown,
    // authorisation is re-read every 5 s and the section is reloaded every 10 s. On tick 10 both
    // run.
    ++heavyTick_;
    if (!windowVisible_) return;
    if (heavyTick_ % 5 == 0 && refreshNotificationAuthorization) refreshNotificationAuthorization();
    if (heavyTick_ % 10 == 0) sectionReload();
}

void PanelModel::sectionReload()
{
    switch (section_) {
    case Section::today:
        // Today's reload only bumps a request counter; the dump pane does the work.
        if (FeatureFlags::flag(defaults_, "ZelkorDayDump", true)) requestDumpRefresh();
        return;
    case Section::history:
        // Each kind is skipped only while its own load is in flight.
        if (!loadingLedger_ && loadLedgerData) reloadLedger();
        if (!loadingCommitments_ && loadCommitmentsData) reloadCommitments();
        return;
    case Section::insights:
        if (!loadingInsights_ && loadInsightsData) reloadInsights();
        return;
    case Section::dump:
    case Section::settings: return;
    }
}

void PanelModel::setStartingCommitmentId(std::optional<std::string> commitmentId)
{
    publish(startingCommitmentId_, std::move(commitmentId));
}

void PanelModel::setActive(bool visible)
{
    // The count is clamped at zero. For example, hiding at count 0 gives sum -1, which leaves the
    // count at 0 and stops the timer.
    const int sum = visibleCount_ + (visible ? 1 : -1);
    visibleCount_ = std::max(sum, 0);
    if (sum <= 0) {
        timer_ = {};
        return;
    }
    // The timer is already running, so it is neither doubled nor refreshed again.
    if (timer_.pending()) return;
    // An immediate refresh means a newly shown surface does not wait a whole beat.
    refresh();
    // The timer is a member: destroying the model cancels it.
    timer_ = queue_.every(kHeartbeat, [this] { refresh(); });
}

void PanelModel::watchReachability(Reachability& reachability)
{
    publish(online_, reachability.isOnline());
    // The handler set before this one is kept and chained, so other listeners still hear each
    // change.
    auto previous = std::move(reachability.onChange);
    // Only the model's part is guarded: once the model is gone, the previous handler still runs.
    reachability.onChange = [previous = std::move(previous), guarded = lifetime_.guard([this](bool online) { publish(online_, online); })](bool online) mutable {
        guarded(online);
        if (previous) previous(online);
    };
    reachability.start();
}

void PanelModel::notice(std::string text)
{
    publish(commitmentNotice_, std::optional<std::string>(std::move(text)));
    // Each notice takes a new token. If notice B replaces notice A within 4 s, A's timer finds a
    // newer token and leaves B shown.
    const auto token = ++noticeToken_;
    noticeClear_ = queue_.after(kNoticeFor, [this, token] {
        if (noticeToken_ == token) publish(commitmentNotice_, std::nullopt);
    });
}

void PanelModel::setWorkspaceNote(std::string note)
{
    publish(workspaceNotice_, std::optional<std::string>(std::move(note)));
    const auto token = ++workspaceNoticeToken_;
    workspaceNoticeClear_ = queue_.after(kWorkspaceNoteFor, [this, token] {
        if (workspaceNoticeToken_ == token) publish(workspaceNotice_, std::nullopt);
    });
}

void PanelModel::requestComposerFocus()
{
    // Switches to Today first. The counter rises on every call, so a repeated request still reads
    // as new.
    publish(section_, Section::today);
    publish(composerFocusPending_, true);
    publish(composerFocusRequest_, composerFocusRequest_ + 1);
}

void PanelModel::requestEdit(std::string commitmentId)
{
    // The nonce lets the same id be requested twice; panes compare it with `handledEditNonce_`.
    editRequestId_ = std::move(commitmentId);
    ++editRequestNonce_;
    changed.notify();
}

void PanelModel::setHandoff(std::optional<CoachHandoff> handoff)
{
    // Equal ids are the same hand-off, so compare presence and id alike.
    const bool same = handoff.has_value() == handoff_.has_value() && (!handoff || handoff->id == handoff_->id);
    handoff_ = std::move(handoff);
    // New proposals under the same id replace the held ones without an announcement.
    if (!same) changed.notify();
}

void PanelModel::publishDump(DayDumpTurn dump, bool authored)
{
    dump_ = std::move(dump);
    dumpAuthored_ = authored;
    // The revision moves on every hand-over, so an identical dump handed twice is still seen.
    ++dumpRevision_;
    changed.notify();
}

void PanelModel::completeMove(const MoveLoop::Standing& standing)
{
    // The flag blocks an overlapping request. With no action hook, nothing happens and the flag
    // stays down.
    if (completingMove_ || !actions.completeMove) return;
    completingMove_ = true;
    moveNotice_.reset();
    changed.notify();
    // `onMain` makes `finishMove` run once, on the main queue, and only while the model lives.
    actions.completeMove(standing.move ? std::optional<std::string>(standing.move->id) : std::nullopt, standing.text,
        onMain<std::optional<std::string>>([this](std::optional<std::string> line) { finishMove(std::move(line)); }));
}

void PanelModel::askForNextMove()
{
    if (completingMove_ || !actions.askNextMove) return;
    completingMove_ = true;
    moveNotice_.reset();
    changed.notify();
    actions.askNextMove(onMain<std::optional<std::string>>([this](std::optional<std::string> line) { finishMove(std::move(line)); }));
}

void PanelModel::finishMove(std::optional<std::string> line)
{
    completingMove_ = false;
    // A nullopt line clears any earlier move notice.
    moveNotice_ = std::move(line);
    changed.notify();
}

void PanelModel::reset()
{
    // Raised first, so identity answers still pending for the old account are dropped.
    ++accountEpoch_;
    commitments_.clear();
    insights_.reset();
    avatar_.reset();
    identityLoaded_ = false;
    identityRetry_ = {};
    identityRetryDelay_ = kIdentityRetryFirst;
    recommendation_.reset();
    policies_.clear();
    ledger_.reset();
    ledgerRecaps_.clear();
    loadingLedger_ = false;
    learnedShaping_.reset();
    learnedCloseout_.reset();
    learnedRhythm_.reset();
    rhythmRevealPending_ = false;
    summonRevealPending_ = false;
    sessionRevealPending_ = false;
    profileAsk_.reset();
    growthSeed_ = GrowthEngine::seedFrom(std::nullopt); // the seed of no user
    growth_.reset(); // another account never sees this one's tree
    ambientEnabled_ = true;
    loadingCommitments_ = false;
    loadingInsights_ = false;
    loadingProse_ = false;
    proseAnswered_ = 0;
    proseExpected_ = 0;
    section_ = Section::today;
    prefs_ = AccountPrefs{};
    prefsLoaded_ = false;
    dump_.reset();
    ++dumpRevision_;
    weekly_.reset();
    monthly_.reset();
    weeklyFetchedAt_.reset();
    monthlyFetchedAt_.reset();
    // Also the values that name the account or one of its commitments.
    displayName_.reset();
    startingCommitmentId_.reset();
    phoneOnline_ = false;
    signInRequested_ = false;
    phoneEverSeen_ = false;
    weekLine_.reset();
    handoff_.reset();
    composerSeed_.reset();
    repeatingCommitmentId_.reset();
    editRequestId_.reset();
    commitmentNotice_.reset();
    dumpAuthored_ = false;
    // A single announcement after all the direct assignments.
    changed.notify();
}

void PanelModel::pressUpdateRow()
{
    const auto row = UpdateRow::state(updatePhase_, status_.session.active.has_value());
    // When `UpdateRow::state` gives no row, pressing does nothing.
    if (!row) return;
    auto& hook = row->kind == UpdateRow::Kind::restart ? installUpdate : openDownloadPage;
    if (hook) hook();
}

std::string PanelModel::appVersion()
{
#ifdef ZELKOR_VERSION
    const std::string version = ZELKOR_VERSION;
    if (!version.empty()) return version;
#endif
    return "\u2013";
}

// ---------------------------------------------------------------- Identity and presence

void PanelModel::loadIdentityIfNeeded()
{
    // The flag is set before asking, so the once-a-second heartbeat does not ask again while an
    // answer is pending.
    if (!status_.signedIn || identityLoaded_) return;
    identityLoaded_ = true;
    if (settings.loadAccount) {
        const auto epoch = accountEpoch_;
        settings.loadAccount(onMain<std::optional<std::string>, std::optional<std::string>>(
            [this, epoch](std::optional<std::string> name, std::optional<std::string> about) {
                if (epoch != accountEpoch_) return;
                std::optional<std::string> trimmed;
                if (name) {
                    auto text = panelTrimmed(*name);
                    // A name that is only whitespace is published as none.
                    if (!text.empty()) trimmed = std::move(text);
                }
                publish(displayName_, trimmed);
                // An answer with neither part is a read that failed (or an
                // account with nothing yet): ask again later, less often each time.
                if (!name && !about) {
                    scheduleIdentityRetry();
                } else {
                    identityRetryDelay_ = kIdentityRetryFirst;
                }
            }));
    }
    if (settings.loadAvatar) {
        const auto epoch = accountEpoch_;
        settings.loadAvatar(onMain<std::optional<std::string>>([this, epoch](std::optional<std::string> image) {
            // A missing image keeps the picture already shown.
            if (epoch != accountEpoch_ || !image) return;
            publish(avatar_, std::move(image));
        }));
    }
}

void PanelModel::scheduleIdentityRetry()
{
    const Seconds delay = identityRetryDelay_;
    // The delays run 30, 60, 120, 240, 480, then 900 s from then on; any answer with a part resets
    // them to 30.
    identityRetryDelay_ = std::min(identityRetryDelay_ * 2, kIdentityRetryCap);
    // A member timer: destroying the model or a reset cancels it.
    identityRetry_ = queue_.after(delay, [this] { identityLoaded_ = false; });
}

void PanelModel::setAvatar(std::string image, std::function<void(std::optional<std::string>)> completion)
{
    // Without a save hook, the completion is never called.
    if (!settings.saveAvatar) return;
    settings.saveAvatar(image, lifetime_.guard([this, image, completion = std::move(completion)](std::optional<std::string> error) {
        // The picture is published only when the save reports no error.
        if (!error) publish(avatar_, std::optional<std::string>(image));
        if (completion) completion(std::move(error));
    }));
}

void PanelModel::refreshPresence()
{
    if (!settings.loadPresence) return;
    settings.loadPresence(lifetime_.guard([this](std::vector<SupabaseClient::PresenceRow> rows) {
        const WallTime now = clock_.now();
        bool online = false;
        bool seen = false;
        for (const auto& row : rows) {
            // Only phone rows count. A phone row with a missing or unreadable time marks the phone
            // as seen but not online.
            if (row.device != "phone") continue;
            seen = true;
            if (!row.online_at) continue;
            const auto at = ISO::date(*row.online_at);
            // Online means a beat less than 300 s before now.
            if (at && now - *at < kPhoneOnline) online = true;
        }
        publish(phoneOnline_, online);
        if (seen) publish(phoneEverSeen_, true); // never set back here
    }));
}

void PanelModel::refreshPrefs()
{
    refreshPresence();
    // Presence is asked on every call, but preferences only until one read succeeds.
    if (prefsLoaded_ || !settings.loadPrefs) return;
    settings.loadPrefs(lifetime_.guard([this](std::optional<AccountPrefs> prefs) {
        if (!prefs) return; // asked again next time
        prefsLoaded_ = true;
        publish(prefs_, *prefs);
        publish(ambientEnabled_, prefs->ambientBg);
    }));
}
