/*
 * Drives the first-run flow: the view reads a single state_, and changes made through these
 * methods are announced with notify(). Facts such as sign-in, grants and text scale come from the
 * host, and every outside request goes through the host's OnboardingActions. An empty action slot
 * is treated as an immediate success, so the flow still advances when nothing is wired.
 * Asynchronous answers are wrapped by weakly, and state_.busy turns away repeat requests while one
 * is out. The beats run in the order of state_.steps, with returning as the sign-in side path.
 */
#include "onboarding/flow/OnboardingFlowModel.h"

#include "onboarding/flow/FirstRunInput.h"
#include "onboarding/flow/OnboardingActions.h"
#include "onboarding/flow/OnboardingFlowHost.h"
#include "platform/MainQueue.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>

namespace {

using Beat = OnboardingFlowModel::Beat;

// The stand-in of the beats still to come reports no beat of its own.
bool onboardingReportsBeat(Beat beat) { return beat != Beat::slipped && beat != Beat::breaks && beat != Beat::kind && beat != Beat::work; }

} // namespace

std::shared_ptr<OnboardingFlowModel> OnboardingFlowModel::make(OnboardingFlowHost& host, MainQueue& queue) { return make(host, queue, Presets()); }

std::shared_ptr<OnboardingFlowModel> OnboardingFlowModel::make(OnboardingFlowHost& host, MainQueue& queue, Presets presets)
{
    // The model must be owned by a shared_ptr: weak_from_this would be empty otherwise, and
    // shared_from_this would throw, so every weakly callback and keep-alive depends on this.
    return std::shared_ptr<OnboardingFlowModel>(new OnboardingFlowModel(host, queue, std::move(presets)));
}

OnboardingFlowModel::OnboardingFlowModel(OnboardingFlowHost& host, MainQueue& queue, Presets presets) : host_(host), queue_(queue)
{
    state_.showsTour = presets.startsOnTour;
    if (presets.startsAt) state_.beat = *presets.startsAt;
    state_.signupStep = presets.startsAtSignupStep;
    // A fresh-account preset overrides any preset return step.
    state_.returnStep = presets.startsOnFreshAccount ? ReturnStep::fresh : presets.startsAtReturnStep;
    state_.name = std::move(presets.seededName);
    state_.email = std::move(presets.seededEmail);
    state_.permissionsReady = presets.startsPermissionsRevealed;
    state_.browserGrantOverride = std::move(presets.browserGrantOverride);
    state_.browserFitOverride = std::move(presets.browserFitOverride);
    state_.skippedPermissions = std::move(presets.startsSkipped);
    state_.askedAX = presets.startsAskedAX;
    state_.shape.proposals = presets.seededProposals;
}

// Late completions and posted work find the model gone and do nothing; a
// live one is kept alive until the step is through, since a step may lead
// the main window to drop the flow.
template <typename Fn>
auto OnboardingFlowModel::weakly(Fn fn)
{
    // The arguments of a completion, such as an error or an account state, are forwarded after the
    // model.
    return [weak = weak_from_this(), fn = std::move(fn)](auto&&... args) mutable {
        if (auto self = weak.lock()) fn(*self, std::forward<decltype(args)>(args)...);
    };
}

const char* OnboardingFlowModel::beatName(Beat beat)
{
    switch (beat) {
    case Beat::claim: return "claim";
    case Beat::slipped: return "slipped";
    case Beat::breaks: return "breaks";
    case Beat::kind: return "kind";
    case Beat::signup: return "signup";
    case Beat::permissions: return "permissions";
    case Beat::work: return "work";
    case Beat::commit: return "commit";
    case Beat::returning: return "returning";
    }
    return "";
}

// std::round takes halves away from zero, so 1289.5 becomes 1290.
double OnboardingFlowModel::roundPoints(double points) { return std::round(points); }

// The claim cap is fixed; the others grow with text size. At scale 1.15, permissions gets 880 ×
// 1.15 = 1012, and at 1.3, commit gets 992 × 1.3 = 1289.6, which rounds to 1290. Signup, work and
// returning are uncapped.
std::optional<double> OnboardingFlowModel::widthCap(Beat beat, double textScale)
{
    switch (beat) {
    case Beat::claim: return 1040;
    case Beat::signup:
    case Beat::work:
    case Beat::returning: return std::nullopt;
    case Beat::permissions: return roundPoints(880 * textScale);
    case Beat::commit: return roundPoints(992 * textScale);
    case Beat::slipped:
    case Beat::breaks:
    case Beat::kind: return roundPoints(860 * textScale);
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- Derived values

double OnboardingFlowModel::beatRoom() const
{
    // The window width less the frame padding, never negative, then held to the beat's cap when it
    // has one.
    const double room = std::max(state_.windowWidth - kFramePadding, 0.0);
    const auto cap = widthCap(state_.beat, host_.textScale());
    return cap ? std::min(room, *cap) : room;
}

bool OnboardingFlowModel::hasFirstLine() const { return !Utf8Text::trimmed(state_.firstLine).empty(); }

bool OnboardingFlowModel::carries() const
{
    return hasFirstLine() && (state_.beat == Beat::slipped || state_.beat == Beat::breaks || state_.beat == Beat::kind);
}

int OnboardingFlowModel::progressStep() const
{
    const auto& steps = state_.steps;
    const auto found = std::find(steps.begin(), steps.end(), state_.beat);
    // The position is 1-based. With steps slipped, breaks, kind, signup, work and commit, the work
    // beat gives 5; claim and returning are not listed and give 0.
    return found == steps.end() ? 0 : static_cast<int>(found - steps.begin()) + 1;
}

std::set<PermissionAsk> OnboardingFlowModel::askedPermissions() const
{
    std::set<PermissionAsk> asked;
    if (state_.askedAX) asked.insert(PermissionAsk::apps);
    if (state_.askedCalendar) asked.insert(PermissionAsk::calendar);
    return asked;
}

std::optional<Beat> OnboardingFlowModel::beatAfter(Beat beat) const
{
    const auto& steps = state_.steps;
    const auto found = std::find(steps.begin(), steps.end(), beat);
    // Gives none for a beat that is absent from steps, and for the last beat.
    if (found == steps.end() || found + 1 == steps.end()) return std::nullopt;
    return *(found + 1);
}

bool OnboardingFlowModel::signedIn() const { return host_.signedIn(); }
double OnboardingFlowModel::textScale() const { return host_.textScale(); }

bool OnboardingFlowModel::showsSignInLink() const
{
    const auto beat = state_.beat;
    return !host_.signedIn() && beat != Beat::returning && beat != Beat::claim && beat != Beat::signup;
}

std::vector<OnboardingFlowModel::RailStep> OnboardingFlowModel::signupSteps() const
{
    const int current = static_cast<int>(state_.signupStep);
    // Marks are set by comparing with signupStep's numeric value. At 1, Name is done, Email is now
    // and Code is ahead.
    auto mark = [current](int index) { return index == current ? RailStep::Mark::now : index < current ? RailStep::Mark::done : RailStep::Mark::ahead; };
    return {{"Name", state_.name, mark(0)}, {"Email", state_.email, mark(1)}, {"Code", "", mark(2)}};
}

std::vector<OnboardingFlowModel::RailStep> OnboardingFlowModel::returningSteps() const
{
    const auto step = state_.returnStep;
    // On the pair or fresh step, Email shows done and Code shows ahead.
    return {{"Email", state_.email, step == ReturnStep::email ? RailStep::Mark::now : RailStep::Mark::done},
            {"Code", "", step == ReturnStep::code ? RailStep::Mark::now : RailStep::Mark::ahead}};
}

bool OnboardingFlowModel::readyDefault(const std::string& text) { return !Utf8Text::trimmed(text).empty(); }
// Only an '@' is required; nothing else about the address is checked.
bool OnboardingFlowModel::readyEmail(const std::string& text) { return Utf8Text::trimmed(text).find('@') != std::string::npos; }
bool OnboardingFlowModel::readyPair(const std::string& text) { return FirstRunInput::pair(text); }
// Counts characters of the code after trimming blanks, and asks for at least kCodeLength of them.
bool OnboardingFlowModel::codeReady() const { return Utf8Text::length(Utf8Text::trimmedBlanks(state_.code)) >= kCodeLength; }

// ---------------------------------------------------------------- Frame

void OnboardingFlowModel::setBeat(Beat beat)
{
    // Setting the beat it already holds does nothing, so it neither notifies nor reports twice.
    // Otherwise observers hear of the change before the host's beatEntered does.
    if (state_.beat == beat) return;
    state_.beat = beat;
    notify();
    if (!onboardingReportsBeat(beat)) return;
    if (auto& entered = host_.actions().beatEntered) entered(beatName(beat));
}

void OnboardingFlowModel::appeared()
{
    if (onboardingReportsBeat(state_.beat))
        if (auto& entered = host_.actions().beatEntered) entered(beatName(state_.beat));
    // A sign-in asked for before the view appeared is honoured now.
    if (host_.signInRequested()) showSignIn();
}

void OnboardingFlowModel::hostChanged()
{
    if (host_.signInRequested()) showSignIn();
}

void OnboardingFlowModel::settle(double width)
{
    // Rounding to whole points keeps sub-point jitter from posting work at all.
    const double settled = roundPoints(width);
    if (settled == state_.windowWidth) return;
    // Never while the view reports its size: on the next turn.
    queue_.post(weakly([settled](OnboardingFlowModel& self) {
        // Checked again on the turn: an earlier post may already have applied this width.
        if (self.state_.windowWidth == settled) return;
        self.state_.windowWidth = settled;
        self.notify();
    }));
}

void OnboardingFlowModel::beginFlow()
{
    std::vector<Beat> steps{Beat::slipped, Beat::breaks, Beat::kind, Beat::signup, Beat::work, Beat::commit};
    // For example, a signed-in user with every grant in place gets slipped, breaks, kind, work and
    // commit. Permissions is appended last only when something is missing.
    if (host_.signedIn()) std::erase(steps, Beat::signup);
    // The browser is looked at only when the other two are granted, and
    // then through the cached answer: the probe never runs here.
    bool allGranted = host_.axTrusted() && host_.calendarAuthorized();
    // A preset grant wins over the host's cached answer.
    if (allGranted) allGranted = (state_.browserGrantOverride ? *state_.browserGrantOverride : host_.browserGrant()).isGranted();
    if (!allGranted) steps.push_back(Beat::permissions);
    state_.steps = std::move(steps);
    state_.shape.oneResultOnly = true;
    notify();
}

void OnboardingFlowModel::showSignIn()
{
    // Both host flags are cleared first so the main window stops presenting the flow and does not
    // ask for sign-in again; the returning conversation then restarts at email.
    host_.setOnboardingActive(false);
    host_.setSignInRequested(false);
    state_.returnStep = ReturnStep::email;
    state_.returningRevealed = false;
    state_.error.reset();
    notify();
    setBeat(Beat::returning);
}

void OnboardingFlowModel::pickSlipped(const std::string& title)
{
    // A pick that arrives off its own beat is ignored.
    if (state_.beat != Beat::slipped) return;
    state_.slipped = title;
    setBeat(Beat::breaks);
}

void OnboardingFlowModel::pickBreaks(const std::string& title)
{
    if (state_.beat != Beat::breaks) return;
    state_.breaksAt = title;
    setBeat(Beat::kind);
}

void OnboardingFlowModel::pickKind(const std::string& title)
{
    // A late answer never pulls the user off the beat they moved on to,
    // nor does a second one while the first is on its way.
    if (state_.beat != Beat::kind || state_.busy) return;
    state_.workKind = title;
    // Saved before routing on, with whatever the earlier beats recorded; this is empty when those
    // beats were passed over with passStandIn.
    if (auto& save = host_.actions().saveDiagnostics) save(state_.slipped, state_.breaksAt, state_.workKind);
    routeAfterKind();
}

void OnboardingFlowModel::routeAfterKind()
{
    // When signup follows kind, the flow goes there directly. Otherwise it waits, busy, for
    // profileReady before moving to work, or moves at once when that action is empty.
    if (beatAfter(Beat::kind) == Beat::signup) return setBeat(Beat::signup);
    state_.busy = true;
    notify();
    auto done = weakly([](OnboardingFlowModel& self) {
        self.state_.busy = false;
        self.notify();
        self.setBeat(Beat::work);
    });
    if (auto& ready = host_.actions().profileReady) ready(std::move(done));
    else done();
}

void OnboardingFlowModel::passStandIn()
{
    // Work, commit and permissions end the whole flow. Claim, signup and returning ignore this
    // call.
    if (state_.busy) return;
    switch (state_.beat) {
    case Beat::slipped: return setBeat(Beat::breaks);
    case Beat::breaks: return setBeat(Beat::kind);
    case Beat::kind: return routeAfterKind();
    case Beat::work:
    case Beat::commit:
    case Beat::permissions: return finishFlow();
    default: return;
    }
}

void OnboardingFlowModel::finishFlow()
{
    // Held because completeOnboarding or finished may lead the main window to drop the flow. The
    // order is completion, then inactive, then finished.
    auto keep = shared_from_this();
    if (auto& complete = host_.actions().completeOnboarding) complete();
    host_.setOnboardingActive(false);
    if (auto& finished = host_.actions().finished) finished();
}

// ---------------------------------------------------------------- Claim screen

void OnboardingFlowModel::setFirstLine(std::string text)
{
    if (state_.firstLine == text) return;
    state_.firstLine = std::move(text);
    notify();
}

void OnboardingFlowModel::setShowsTour(bool on)
{
    if (state_.showsTour == on) return;
    state_.showsTour = on;
    notify();
}

void OnboardingFlowModel::startFlow()
{
    // The flow is marked active and its steps are built before the beat moves, so the first
    // beatEntered already sees the full list.
    host_.setOnboardingActive(true);
    beginFlow();
    setBeat(Beat::slipped);
}

void OnboardingFlowModel::submitFirstLine()
{
    if (hasFirstLine()) startFlow();
}

void OnboardingFlowModel::handOffFirstLine()
{
    if (!hasFirstLine()) return;
    // A blank line hands off nothing; otherwise the composer gets the trimmed text.
    host_.setComposerSeed(Utf8Text::trimmed(state_.firstLine));
}

// ---------------------------------------------------------------- Sign-up conversation

void OnboardingFlowModel::setName(std::string text)
{
    if (state_.name == text) return;
    state_.name = std::move(text);
    notify();
}

void OnboardingFlowModel::setEmail(std::string text)
{
    if (state_.email == text) return;
    state_.email = std::move(text);
    notify();
}

void OnboardingFlowModel::setCode(std::string text)
{
    // Only ASCII digits are kept, then the length is cut to kCodeLength. A pasted "12 34-56"
    // becomes "123456" before the cut.
    std::erase_if(text, [](char c) { return c < '0' || c > '9'; });
    if (text.size() > kCodeLength) text.resize(kCodeLength);
    if (state_.code == text) return;
    state_.code = std::move(text);
    notify();
}

void OnboardingFlowModel::revealSignup()
{
    if (state_.signupRevealed) return;
    state_.signupRevealed = true;
    notify();
}

void OnboardingFlowModel::submitName()
{
    auto trimmed = Utf8Text::trimmed(state_.name);
    if (trimmed.empty()) return;
    // The trimmed name is stored back, so the rail shows it without its surrounding spaces.
    state_.name = std::move(trimmed);
    state_.signupStep = SignupStep::email;
    notify();
}

void OnboardingFlowModel::sendCode(std::optional<ReturnStep> then)
{
    auto trimmed = Utf8Text::trimmed(state_.email);
    // No '@', or a request already out, sends nothing; the trimmed address replaces the typed one.
    if (trimmed.find('@') == std::string::npos || state_.busy) return;
    state_.email = trimmed;
    state_.busy = true;
    state_.error.reset();
    notify();
    auto done = weakly([then](OnboardingFlowModel& self, std::optional<std::string> error) {
        self.state_.busy = false;
        // On error the step stays put. On success a returning caller moves to its given step, and
        // sign-up moves to code.
        if (error) self.state_.error = std::move(error);
        else if (then) self.state_.returnStep = *then;
        else self.state_.signupStep = SignupStep::code;
        self.notify();
    });
    if (auto& request = host_.actions().requestCode) request(trimmed, std::move(done));
    else done(std::nullopt);
}

void OnboardingFlowModel::resendCode(std::optional<ReturnStep> then)
{
    if (state_.busy) return;
    state_.resent = true;
    notify();
    // resent is raised before sendCode runs its own checks.
    sendCode(then);
}

void OnboardingFlowModel::useDifferentEmail()
{
    // Going back to email drops the code, the error and the resent mark.
    state_.code.clear();
    state_.error.reset();
    state_.resent = false;
    state_.signupStep = SignupStep::email;
    notify();
}

void OnboardingFlowModel::verify()
{
    const auto trimmed = Utf8Text::trimmedBlanks(state_.code);
    if (Utf8Text::length(trimmed) < kCodeLength || state_.busy) return;
    state_.busy = true;
    state_.error.reset();
    notify();
    auto done = weakly([](OnboardingFlowModel& self, std::optional<std::string> error) {
        // On success busy stays set; settleResolved clears it once the account is resolved.
        if (!error) return self.settleAfterSignIn();
        self.state_.busy = false;
        self.state_.error = std::move(error);
        self.notify();
    });
    if (auto& check = host_.actions().verifyCode) check(state_.email, trimmed, std::move(done));
    else done(std::nullopt);
}

void OnboardingFlowModel::settleAfterSignIn()
{
    // Captured now: the beat may change before the account answer arrives.
    const bool fromReturning = state_.beat == Beat::returning;
    auto done = weakly([fromReturning](OnboardingFlowModel& self, std::optional<std::string> state) {
        self.settleResolved(fromReturning, std::move(state), false);
    });
    if (auto& resolve = host_.actions().resolveAccount) resolve(std::move(done));
    else done(std::nullopt);
}

void OnboardingFlowModel::settleResolved(bool fromReturning, std::optional<std::string> account, bool askedAgain)
{
    auto keep = shared_from_this();
    // Exactly one retry. In sign-up, a first missing answer asks again; a second missing answer
    // goes on as new without setting the display name.
    if (!fromReturning && !account && !askedAgain) {
        // A sign-up that got no answer asks once more before it takes the
        // account for new: a known account's name must not be overwritten.
        auto again = weakly([](OnboardingFlowModel& self, std::optional<std::string> state) { self.settleResolved(false, std::move(state), true); });
        if (auto& resolve = host_.actions().resolveAccount) return resolve(std::move(again));
        return again(std::nullopt);
    }
    state_.busy = false;
    notify();
    auto& actions = host_.actions();
    if (fromReturning) {
        // A returning sign-in that turns out to be a new account moves to the fresh step and stays
        // in the flow.
        if (account == "new") {
            state_.returnStep = ReturnStep::fresh;
            return notify();
        }
        // Any other answer, none included, settles the first run and leaves the flow, seeding the
        // composer.
        if (actions.firstRunSettled) actions.firstRunSettled();
        host_.setOnboardingActive(false);
        return handOffFirstLine();
    }
    if (account == "returning") {
        handOffFirstLine();
        if (actions.firstRunSettled) actions.firstRunSettled();
        return host_.setOnboardingActive(false);
    }
    // Any answer other than "returning" is a new account here; the name is set only when an answer
    // actually came.
    goOnAsNew(account.has_value());
}

void OnboardingFlowModel::goOnAsNew(bool setName)
{
    auto& actions = host_.actions();
    if (setName && actions.setDisplayName) actions.setDisplayName(state_.name);
    state_.busy = true;
    notify();
    auto done = weakly([](OnboardingFlowModel& self) {
        self.state_.busy = false;
        self.notify();
        self.setBeat(Beat::work);
    });
    // The flow waits, busy, for the profile before the work beat, or moves at once when
    // profileReady is empty.
    if (actions.profileReady) actions.profileReady(std::move(done));
    else done();
}

// ---------------------------------------------------------------- Returning account

void OnboardingFlowModel::setPairCode(std::string text)
{
    if (state_.pairCode == text) return;
    state_.pairCode = std::move(text);
    notify();
}

void OnboardingFlowModel::revealReturning()
{
    if (state_.returningRevealed) return;
    state_.returningRevealed = true;
    notify();
}

void OnboardingFlowModel::revealFresh()
{
    if (state_.freshRevealed) return;
    state_.freshRevealed = true;
    notify();
}

void OnboardingFlowModel::verifyReturning()
{
    const auto trimmed = Utf8Text::trimmedBlanks(state_.code);
    if (Utf8Text::length(trimmed) < kCodeLength || state_.busy) return;
    state_.busy = true;
    state_.error.reset();
    notify();
    // Keeps the flow on screen once the sign-in lands, and marks the
    // account's first run as in progress.
    host_.setOnboardingActive(true);
    auto done = weakly([](OnboardingFlowModel& self, std::optional<std::string> error) {
        if (!error) return self.settleAfterSignIn();
        self.state_.busy = false;
        self.host_.setOnboardingActive(false);
        self.state_.error = std::move(error);
        self.notify();
    });
    if (auto& check = host_.actions().verifyCode) check(state_.email, trimmed, std::move(done));
    else done(std::nullopt);
}

void OnboardingFlowModel::redeemPair()
{
    const auto normalized = FirstRunInput::normalizedPair(state_.pairCode);
    // The raw text is checked, and the normalised form is what gets sent: "abc-123" goes as
    // "ABC123".
    if (!FirstRunInput::pair(state_.pairCode) || state_.busy) return;
    state_.busy = true;
    state_.error.reset();
    notify();
    auto done = weakly([](OnboardingFlowModel& self, std::optional<std::string> error) {
        // Held because handing off the first line may lead the main window to drop the flow. A
        // success changes no beat.
        auto keep = self.shared_from_this();
        self.state_.busy = false;
        if (error) self.state_.error = std::move(error);
        self.notify();
        if (!error) self.handOffFirstLine();
    });
    if (auto& redeem = host_.actions().redeemPairing) redeem(normalized, std::move(done));
    else done(std::nullopt);
}

void OnboardingFlowModel::usePhoneCode()
{
    // Switching between phone code and email is refused while a request is out, so an answer lands
    // on the step that asked.
    if (state_.busy) return;
    state_.returnStep = ReturnStep::pair;
    state_.error.reset();
    notify();
}

void OnboardingFlowModel::useEmailInstead()
{
    if (state_.busy) return;
    state_.returnStep = ReturnStep::email;
    state_.error.reset();
    notify();
}

void OnboardingFlowModel::takeTour()
{
    if (state_.busy) return;
    state_.showsTour = true;
    state_.error.reset();
    notify();
    // Returns to the claim screen with the tour shown and any error cleared.
    setBeat(Beat::claim);
}

// A fresh account starts the same flow as the claim screen: active, steps built, slipped beat.
void OnboardingFlowModel::setUpFresh() { startFlow(); }
