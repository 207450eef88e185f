#pragma once

#include "records/BrowserGrant.h"
#include "onboarding/flow/PermissionAsk.h"
#include "platform/Signal.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MainQueue;
class OnboardingFlowHost;

// The first-run conversation of the main window: which beat is on screen,
// the steps of this run, what the user typed, and every operation the
// beats run. The view renders it and calls these operations; the model
// talks to the program only through its host. One model per showing of
// the flow: the main window makes a new one each time it switches to the
// flow, so a run always starts on `claim` with nothing typed.
//
// Main thread. Completions of the onboarding actions and the posted width
// hold the model weakly: once the flow is replaced (a sign-in landed, a
// sign-out) they do nothing. `changed` is announced after every change.
class OnboardingFlowModel : public std::enable_shared_from_this<OnboardingFlowModel> {
public:
    enum class Beat { claim, slipped, breaks, kind, signup, permissions, work, commit, returning };
    enum class SignupStep { name, email, code };
    enum class ReturnStep { email, code, pair, fresh };

    static constexpr double kInitialWidth = 760;
    static constexpr double kFramePadding = 64; // both sides together
    static constexpr std::size_t kCodeLength = 8;

    // Where a run may open (the design gallery); the defaults are the
    // initial state the main window uses.
    struct Presets {
        bool startsOnTour = false;
        bool startsOnFreshAccount = false;
        std::optional<Beat> startsAt;
        std::size_t seededProposals = 0;
        SignupStep startsAtSignupStep = SignupStep::name;
        ReturnStep startsAtReturnStep = ReturnStep::email;
        std::string seededName;
        std::string seededEmail;
        bool startsPermissionsRevealed = false;
        std::optional<BrowserGrant> browserGrantOverride;
        std::optional<BrowserFit> browserFitOverride;
        std::set<PermissionAsk> startsSkipped;
        bool startsAskedAX = false;
    };

    // The view's state, in its declared order. `shape` stands for the work
    // beat's shaping conversation: its one-result switch and how many
    // proposals it holds.
    struct State {
        Beat beat = Beat::claim;
        double windowWidth = kInitialWidth;
        SignupStep signupStep = SignupStep::name;
        ReturnStep returnStep = ReturnStep::email;
        bool returningRevealed = false;
        bool freshRevealed = false;
        std::string pairCode;
        std::vector<Beat> steps;
        bool signupRevealed = false;
        bool permissionsReady = false;
        bool workReady = false;
        bool commitReady = false;
        std::optional<BrowserGrant> browserGrantOverride;
        std::optional<BrowserFit> browserFitOverride;
        bool reshaping = false;
        std::string firstLine;
        bool showsTour = false;
        bool askedAX = false;
        bool askedCalendar = false;
        bool showAxWhy = false;
        std::set<PermissionAsk> skippedPermissions;
        std::string slipped;
        std::string breaksAt;
        std::string workKind;
        std::string name;
        std::string email;
        std::string code;
        bool busy = false;
        bool resent = false;
        std::optional<std::string> error;
        struct Shape {
            bool oneResultOnly = false;
            std::size_t proposals = 0;
        } shape;
    };

    // One entry of a step rail.
    struct RailStep {
        enum class Mark { done, now, ahead };
        std::string label;
        std::string value;
        Mark mark = Mark::ahead;
    };

    static std::shared_ptr<OnboardingFlowModel> make(OnboardingFlowHost& host, MainQueue& queue);
    static std::shared_ptr<OnboardingFlowModel> make(OnboardingFlowHost& host, MainQueue& queue, Presets presets);

    static const char* beatName(Beat beat);
    // The widest a beat is drawn; none for the beats that take the room.
    static std::optional<double> widthCap(Beat beat, double textScale);
    // Nearest whole point, halves away from zero.
    static double roundPoints(double points);

    const State& state() const { return state_; }
    Signal<> changed;

    // ---- Derived values
    double beatRoom() const;
    bool hasFirstLine() const;
    bool carries() const;
    int progressStep() const;
    std::set<PermissionAsk> askedPermissions() const;
    std::optional<Beat> beatAfter(Beat beat) const;
    // The frame's "We've met." link: signed out, and not on a beat that
    // carries its own way in.
    bool showsSignInLink() const;
    bool showsProgress() const { return state_.beat != Beat::returning; }
    bool signedIn() const;
    double textScale() const;
    std::vector<RailStep> signupSteps() const;
    std::vector<RailStep> returningSteps() const;
    // Ready rules of the labelled fields.
    static bool readyDefault(const std::string& text);
    static bool readyEmail(const std::string& text);
    static bool readyPair(const std::string& text);
    bool codeReady() const;

    // ---- Frame events
    // The frame came on screen: reports the beat and answers a sign-in
    // asked for before the flow was shown.
    void appeared();
    // The host announced a change: a new sign-in request opens the sign-in.
    void hostChanged();
    void settle(double width);

    // ---- Claim screen
    void setFirstLine(std::string text);
    void setShowsTour(bool on);
    // The door (or Return with a first line): keeps the flow on screen,
    // builds the steps and opens the first question.
    void startFlow();
    // Return in the first-line field: starts only with a first line.
    void submitFirstLine();
    void handOffFirstLine();

    // ---- Frame operations
    void beginFlow();
    void showSignIn();
    void pickSlipped(const std::string& title);
    void pickBreaks(const std::string& title);
    void pickKind(const std::string& title);
    // The stand-in of the question and work beats: moves on as the beat
    // would without an answer (the kind question as its answer routes, the
    // work beat to the full end), saving and reporting nothing.
    void passStandIn();
    // Full end: completes the onboarding, lets the dashboard show, plays
    // the first-run sting.
    void finishFlow();

    // ---- Sign-up conversation
    void setName(std::string text);
    void setEmail(std::string text);
    // Keeps digits only, at most eight.
    void setCode(std::string text);
    void revealSignup();
    void submitName();
    void sendCode(std::optional<ReturnStep> then = std::nullopt);
    void resendCode(std::optional<ReturnStep> then = std::nullopt);
    void useDifferentEmail();
    void verify();
    void settleAfterSignIn();

    // ---- Returning account and pairing
    void setPairCode(std::string text);
    void revealReturning();
    void revealFresh();
    void verifyReturning();
    void redeemPair();
    void usePhoneCode();
    void useEmailInstead();
    void takeTour();
    // "Set it up" on the fresh-account screen.
    void setUpFresh();

private:
    OnboardingFlowModel(OnboardingFlowHost& host, MainQueue& queue, Presets presets);

    void setBeat(Beat beat);
    void routeAfterKind();
    void settleResolved(bool fromReturning, std::optional<std::string> state, bool askedAgain);
    void goOnAsNew(bool setName);
    void notify() { changed.notify(); }
    template <typename Fn>
    auto weakly(Fn fn);

    OnboardingFlowHost& host_;
    MainQueue& queue_;
    State state_;
};
