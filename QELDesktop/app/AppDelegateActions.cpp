/*
 * Fills the panel, onboarding, settings and assistant action tables with the callbacks the views
 * and the coach call, and holds the few delegate operations those callbacks share: sending a
 * session control, completing onboarding, asking for calendar access and recomputing the calendar
 * edge. Slots built with weakly or with an explicit weak_from_this capture never keep the delegate
 * alive. The explicit captures are used where the slot must still call its completion after the
 * delegate is gone, so a waiting caller hears back. The settings slots instead hold the account
 * settings weakly. The calendar request does its work on the main queue.
 */
#include "app/AppDelegate.h"

#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "judgement/RemoteJudgement.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantTurnRequest.h"
#include "platform/MainQueue.h"
#include "sensing/CalendarReader.h"
#include "sensing/CalendarSource.h"
#include "session/ControlRoad.h"
#include "session/SessionController.h"
#include "session/SessionReader.h"
#include "store/SessionStore.h"

// The four action tables. Every slot holds the delegate weakly; a slot
// whose operation belongs to a service that is not built yet is left at
// the table's empty default, or answers the neutral value when it must
// answer.

void AppDelegate::authorControl(SessionControl control, bool confirm, ZelkorDid::Actor actor)
{
    // The panel sends its controls here confirmed and as the user, and the assistant sends its
    // controls unconfirmed and as the coach. Both reach the same control road, so what a control
    // does is decided there, not in either table.
    sessionWiring_.controlRoad->authorControl(control, confirm, actor);
}

// Built once here and placed in both the panel and the assistant tables, so a removal behaves the
// same from either. The subject and completion are passed through unchanged to the judging
// service.
std::function<void(const std::string&, std::function<void(bool)>)> AppDelegate::alwaysRemoveSlot()
{
    return [weak = weak_from_this()](const std::string& subject, std::function<void(bool)> completion) {
        auto self = weak.lock();
        // Once the delegate is gone the completion is still called, with false, so the caller is
        // told the removal did not happen instead of waiting forever.
        if (!self) return completion(false);
        self->judging_->removeAlways(subject, std::move(completion));
    };
}

void AppDelegate::fillPanelActions()
{
    // Filled at launch, before the views can call any slot; each assignment replaces the table's
    // empty default for that slot.
    auto& a = panelModel_.actions;
    a.enableDetection = weakly([](AppDelegate& self) { self.onboardingWiring_->enableDetection(); });
    a.togglePause = weakly([](AppDelegate& self) {
        // The pause flips first and the panel refreshes after, so the panel's controls show the
        // new paused or running state at once.
        self.togglePause();
        self.panelModel_.refresh();
    });
    a.toggleAuth = weakly([](AppDelegate& self) { self.accountWiring_.account->toggleAuth(); });
    a.openWindow = weakly([](AppDelegate& self) { self.showWindow(); });
    a.openSettings = weakly([](AppDelegate& self, std::optional<SettingsTab> tab) { self.showSettings(tab); });
    a.dismissPhoneInvite = weakly([](AppDelegate& self) {
        // The dismissal is stored only for a signed-in user; without one nothing is written, but
        // the panel still refreshes.
        if (auto userId = self.backendWiring_.gate->userId()) self.backendWiring_.store->dismissPhoneInvite(*userId);
        self.panelModel_.refresh();
    });
    a.quit = weakly([](AppDelegate& self) { self.quit(); });
    // A control from the panel counts as the user's own and is confirmed; compare the assistant
    // table, which sends the same kind of control unconfirmed as the coach.
    a.sessionControl = weakly([](AppDelegate& self, SessionControl control) { self.authorControl(control, true, ZelkorDid::Actor::user); });
    a.setNotifications = weakly([](AppDelegate& self, bool on) { self.commitmentsWiring_.dailyLoop.reminders->setNotifications(on); });
    a.setBlocking = weakly([](AppDelegate& self, bool on) { self.setBlocking(on); });
    a.setTrackScope = weakly([](AppDelegate& self, bool on) { self.setTrackScope(on); });
    a.setWorkspace = weakly([](AppDelegate& self, bool on) { self.setWorkspace(on); });
    a.setReadWindowText = weakly([](AppDelegate& self, bool on) { self.setReadWindowText(on); });
    a.setSound = weakly([](AppDelegate& self, bool on) { self.setSound(on); });
    a.setHotkey = weakly([](AppDelegate& self, bool on) { self.setHotkey(on); });
    a.setSummonGesture = weakly([](AppDelegate& self, SummonGesture gesture) { self.setSummonGesture(gesture); });
    a.summonCoach = weakly([](AppDelegate& self) { self.summonCoach(); });
    // Both slots hold the same function, so a try-summon opens or re-summons the coach exactly as
    // a summon does.
    a.trySummon = a.summonCoach;
    a.claimHint = weakly([](AppDelegate& self, FirstSession::Hint hint) {
        // The answer is false when no one is signed in; otherwise it is whatever the store answers
        // for claiming this hint for that user.
        const auto userId = self.backendWiring_.gate->userId();
        return userId && self.backendWiring_.store->claimHint(*userId, hint);
    });
    // Each slot answers at once with its empty value once the delegate is gone.
    a.alwaysList = [weak = weak_from_this()](std::function<void(RemoteJudgement::Rows)> completion) {
        auto self = weak.lock();
        // With no delegate the completion gets an empty optional, so the list view still hears
        // back and can show nothing.
        if (!self) return completion(std::nullopt);
        self->judging_->listAlways(std::move(completion));
    };
    // The same removal slot the assistant table gets, built by alwaysRemoveSlot.
    a.alwaysRemove = alwaysRemoveSlot();
}

void AppDelegate::fillOnboardingActions()
{
    auto& a = panelModel_.onboarding;
    // The sign-in steps forward the email, code, token and error completion straight to the
    // account service; this table adds only the weak hold on the delegate.
    a.requestCode = weakly([](AppDelegate& self, const std::string& email, OnboardingActions::ErrorCompletion completion) {
        self.accountWiring_.account->requestCode(email, std::move(completion));
    });
    a.verifyCode = weakly([](AppDelegate& self, const std::string& email, const std::string& code, OnboardingActions::ErrorCompletion completion) {
        self.accountWiring_.account->verifyCode(email, code, std::move(completion));
    });
    a.redeemPairing = weakly([](AppDelegate& self, const std::string& code, OnboardingActions::ErrorCompletion completion) {
        self.accountWiring_.account->redeemPairing(code, std::move(completion));
    });
    a.signInWithApple = weakly([](AppDelegate& self, const std::string& token, const std::optional<std::string>& name, OnboardingActions::ErrorCompletion completion) {
        self.accountWiring_.account->signInWithApple(token, name, std::move(completion));
    });
    a.resolveAccount = weakly([](AppDelegate& self, std::function<void(std::optional<std::string>)> completion) {
        self.accountWiring_.account->resolveAccount(std::move(completion));
    });
    a.completeOnboarding = weakly([](AppDelegate& self) { self.completeOnboarding(); });
    a.firstRunSettled = weakly([](AppDelegate& self) {
        // Both flags are written only for a signed-in user. Unlike completeOnboarding, this marks
        // onboarding finished as confirmed at once, without waiting on the backend.
        if (auto userId = self.backendWiring_.gate->userId()) {
            self.backendWiring_.store->setOnboardingFinished(*userId, true);
            // Settled, the next launch opens on the dashboard.
            self.backendWiring_.store->setFirstRunInProgress(*userId, false);
        }
    });
    a.beatEntered = weakly([](AppDelegate& self, const std::string& beat) { self.onboardingWiring_->beatEntered(beat); });
    a.finished = weakly([](AppDelegate& self) { self.onboardingWiring_->finished(); });
    a.setDisplayName = weakly([](AppDelegate& self, const std::string& name) { self.accountWiring_.account->setDisplayName(name); });
    a.saveDiagnostics = weakly([](AppDelegate& self, const std::string& slipped, const std::string& breaks, const std::string& kind) {
        // The three answers go to the store unchanged.
        self.backendWiring_.store->writeOnboardRecord(slipped, breaks, kind);
    });
    a.requestCalendar = weakly([](AppDelegate& self, std::function<void(bool)> completion) {
        // True here: a calendar request from onboarding also refreshes the panel once answered,
        // while the settings table passes false.
        self.requestCalendar(true, std::move(completion));
    });
    // Asking for accessibility from onboarding goes through turning on window titles.
    a.requestAccessibility = weakly([](AppDelegate& self) { self.enableWindowTitles(); });
}

void AppDelegate::fillSettingsActions()
{
    auto& a = panelModel_.settings;
    // Held weakly so these slots never keep the account settings alive; once that object is gone a
    // slot does nothing, and its completion is not called.
    const std::weak_ptr<AccountSettings> settings = accountWiring_.accountSettings;
    // Each settings slot runs on the account settings while they exist.
    auto on = [settings](auto body) {
        return [settings, body](auto&&... args) {
            if (auto s = settings.lock()) body(*s, std::forward<decltype(args)>(args)...);
        };
    };
    a.loadAccount = on([](AccountSettings& s, auto completion) { s.loadAccount(std::move(completion)); });
    a.saveDisplayName = on([](AccountSettings& s, const std::string& name, auto completion) { s.saveDisplayName(name, std::move(completion)); });
    a.loadWorkAbout = on([](AccountSettings& s, auto completion) { s.loadWorkAbout(std::move(completion)); });
    a.saveWorkAbout = on([](AccountSettings& s, const std::string& text, auto completion) { s.saveWorkAbout(text, std::move(completion)); });
    a.loadAvatar = on([](AccountSettings& s, auto completion) { s.loadAvatar(std::move(completion)); });
    a.saveAvatar = on([](AccountSettings& s, const std::string& image, auto completion) { s.saveAvatar(image, std::move(completion)); });
    a.loadPrefs = on([](AccountSettings& s, auto completion) { s.loadPrefs(std::move(completion)); });
    a.setPrefs = on([](AccountSettings& s, const AccountPrefs& prefs, auto completion) { s.setPrefs(prefs, std::move(completion)); });
    // Theme and text size go through the delegate rather than the account settings, so they keep
    // working without that object.
    a.setTheme = weakly([](AppDelegate& self, ThemePref theme) { self.setTheme(theme); });
    a.setTextSize = weakly([](AppDelegate& self, TextSizePref size) { self.setTextSize(size); });
    a.makePairingCode = on([](AccountSettings& s, auto completion) { s.makePairingCode(std::move(completion)); });
    a.pairingConsumed = on([](AccountSettings& s, const std::string& id, auto completion) { s.pairingConsumed(id, std::move(completion)); });
    a.loadPresence = on([](AccountSettings& s, auto completion) { s.loadPresence(std::move(completion)); });
    a.loadMemory = on([](AccountSettings& s, auto completion) { s.loadMemory(std::move(completion)); });
    a.forgetMemory = on([](AccountSettings& s, const std::string& id, auto completion) { s.forgetMemory(id, std::move(completion)); });
    a.clearMemory = on([](AccountSettings& s, auto completion) { s.clearMemory(std::move(completion)); });
    a.deleteChat = on([](AccountSettings& s, auto completion) { s.deleteChat(std::move(completion)); });
    // Only full access counts as connected; any other calendar authorization reads as not
    // connected.
    a.calendarAuthorized = weakly([](AppDelegate& self) { return self.seams_.calendar.authorization() == CalendarAuthorization::fullAccess; });
    // False: from settings the panel is not refreshed after the answer, unlike the onboarding
    // request.
    a.requestCalendar = weakly([](AppDelegate& self, std::function<void(bool)> completion) { self.requestCalendar(false, std::move(completion)); });
    a.restartFirstRun = weakly([](AppDelegate& self) { self.onboardingWiring_->restartFirstRun(); });
    a.deleteAccount = on([](AccountSettings& s, auto completion) { s.deleteAccount(std::move(completion)); });
}

void AppDelegate::fillAssistantActions()
{
    auto& a = assistantActions_;
    a.signedIn = weakly([](AppDelegate& self) { return self.signedIn(); });
    a.accountId = weakly([](AppDelegate& self) { return self.backendWiring_.gate->userId(); });
    // The coach's controls are sent unconfirmed and tagged with the coach as actor, through the
    // same road the panel uses.
    a.control = weakly([](AppDelegate& self, SessionControl control) { self.authorControl(control, false, ZelkorDid::Actor::coach); });
    // Gone, it answers at once with nothing and no sentence.
    a.assistantTurn = [weak = weak_from_this()](nlohmann::json turns, std::optional<AssistantStreamSink> sink, AssistantActions::TurnCompletion done) {
        auto self = weak.lock();
        // Gone, the turn completion is called with two empty values, so the assistant's turn ends
        // at once.
        if (!self) return done(std::nullopt, std::nullopt);
        self->assistantTurn_->send(std::move(turns), std::move(sink), std::move(done));
    };
    a.openWindow = weakly([](AppDelegate& self) { self.showWindow(); });
    a.openDump = weakly([](AppDelegate& self) {
        self.panelModel_.setSection(PanelModel::Section::today);
        self.showWindow();
        self.panelModel_.requestDumpRefresh();
    });
    a.liveTitle = weakly([](AppDelegate& self) -> std::optional<std::string> {
        const auto& live = self.sessionWiring_.sessionReader->view().active;
        // No active session, or one whose outcome text is empty, gives no title rather than an
        // empty one.
        if (!live || live->outcome.empty()) return std::nullopt;
        return live->outcome;
    });
    // Answers true without asking any service.
    a.liveSpeechAvailable = [] { return true; };
    a.fullControl = weakly([](AppDelegate& self) { return self.flags_.coachFullControl(); });
    a.working = weakly([](AppDelegate& self) { return self.workingFacts(); });
    a.alwaysWrite = [weak = weak_from_this()](const std::string& subject, const std::optional<std::string>& bundle, bool allowed,
                        std::function<void(AlwaysAllow::WriteResult)> completion) {
        auto self = weak.lock();
        // With no delegate the completion gets WriteResult::failed(), so the coach learns the
        // write did not land.
        if (!self) return completion(AlwaysAllow::WriteResult::failed());
        self->judging_->writeAlways(subject, bundle, allowed, std::move(completion));
    };
    a.alwaysRemove = alwaysRemoveSlot();
    a.commitmentFacts = [weak = weak_from_this()](const std::string& id) -> std::optional<CoachFacts> {
        auto self = weak.lock();
        // This slot answers directly rather than through a completion, so a gone delegate yields
        // an empty optional.
        return self ? self->coachFacts(id) : std::nullopt;
    };
    a.reportResults = weakly([](AppDelegate& self, const std::string& turnId, const nlohmann::json& results) {
        self.reportCoachResults(turnId, results);
    });
}

// The user's own setup record says finished at once; it is confirmed only
// once the backend took the planning action.
void AppDelegate::completeOnboarding()
{
    const auto userId = backendWiring_.gate->userId();
    if (!userId) return; // only for a signed-in user
    // False: the record says finished but unconfirmed; the confirmed true is written only after
    // the backend answers, and the first-run flag is cleared now.
    backendWiring_.store->setOnboardingFinished(*userId, false);
    backendWiring_.store->setFirstRunInProgress(*userId, false);
    accountWiring_.flush->reportMilestone("mac_signup_complete", nlohmann::json::object(), true);
    // The reply is handled through weakly, so if the delegate is gone when the backend answers,
    // nothing is confirmed.
    backendWiring_.calls->callBrainJSON("complete_onboarding", nlohmann::json::object(),
        weakly([userId = *userId](AppDelegate& self, std::optional<nlohmann::json> reply) {
            if (!reply) return; // any answer of the backend confirms
            // The confirming write is posted to the main queue, again holding the delegate weakly,
            // and uses the user id captured when the call was made, not whoever is signed in when
            // the answer arrives.
            self.seams_.queue.post(self.weakly([userId](AppDelegate& later) { later.backendWiring_.store->setOnboardingFinished(userId, true); }));
        }));
}

// With the answer, on the main queue whether granted or not: the calendar
// edge, the panel (from onboarding only), then the caller.
void AppDelegate::requestCalendar(bool refreshPanel, std::function<void(bool)> completion)
{
    // Nothing is done inside the access callback itself; everything is posted to the main queue
    // first.
    seams_.calendar.requestAccess([weak = weak_from_this(), &queue = seams_.queue, refreshPanel, completion = std::move(completion)](bool granted) {
        queue.post([weak, refreshPanel, completion, granted] {
            if (auto self = weak.lock()) {
                self->refreshCalendarEdge();
                if (refreshPanel) self->panelModel_.refresh();
            }
            // The completion runs even if the delegate is gone by then, so the caller always gets
            // the granted answer.
            completion(granted);
        });
    });
}

// At most one of the two dates is set: free until the next meeting starts,
// or busy until the run of meetings on now ends. No access, or nothing
// timed ahead today, clears both.
void AppDelegate::refreshCalendarEdge()
{
    // Both dates are cleared first, so a missing edge leaves neither set and no stale date
    // survives from an earlier read.
    nextCalendarBoundary_.reset();
    nextCalendarBusyUntil_.reset();
    const auto edge = sensingWiring_.calendarReader->edge(seams_.clock.now());
    if (!edge) return;
    // For example, seen at 13:20 with a meeting at 14:00, the edge is clearUntil 14:00 and only
    // the boundary is set; seen at 13:20 inside meetings running 13:00 to 14:00 and 14:00 to
    // 15:00, only the busy-until date is set, to 15:00.
    if (edge->kind == CalendarEdge::Kind::clearUntil) nextCalendarBoundary_ = edge->date;
    else nextCalendarBusyUntil_ = edge->date;
}
