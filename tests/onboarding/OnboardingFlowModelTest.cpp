/*
 * Drives OnboardingFlowModel through a FakeOnboardingHost, which records each host call as a
 * string, holds the sign-in and permission flags the model reads, and lets a test answer pending
 * requests with answerError, answerState or answerReady. A TestMainQueue holds deferred work, such
 * as a reported window width, until the test runs it. The fixture builds flows from Presets that
 * start at a chosen beat and step with seeded fields, and takeCalls drains the call log between
 * checks. Tests cover which beats a flow has, room and width rules, the sign-up and returning
 * sign-in steps, pairing codes, and that answers for a destroyed flow do nothing.
 */
#include "onboarding/flow/OnboardingFlowModel.h"

#include "FakeOnboardingHost.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Beat = OnboardingFlowModel::Beat;
using SignupStep = OnboardingFlowModel::SignupStep;
using ReturnStep = OnboardingFlowModel::ReturnStep;

namespace {

// Each test gets a fresh host and queue; make hands both to OnboardingFlowModel::make, and its
// shared_ptr result lets a test drop a flow while host answers are still pending.
class OnboardingFlowModelTest : public ::testing::Test {
protected:
    std::shared_ptr<OnboardingFlowModel> make() { return OnboardingFlowModel::make(host, queue); }
    std::shared_ptr<OnboardingFlowModel> make(OnboardingFlowModel::Presets presets)
    {
        return OnboardingFlowModel::make(host, queue, std::move(presets));
    }

    // A flow on the sign-up beat's code step for `email`, the code typed.
    std::shared_ptr<OnboardingFlowModel> atSignupCode()
    {
        auto flow = make({.startsAt = Beat::signup, .startsAtSignupStep = SignupStep::code, .seededName = "Ada", .seededEmail = "ada@example.com"});
        // Eight digits is the length the code field keeps, so verify can send at once.
        flow->setCode("12345678");
        return flow;
    }

    std::shared_ptr<OnboardingFlowModel> atReturningCode()
    {
        auto flow = make({.startsAt = Beat::returning, .startsAtReturnStep = ReturnStep::code, .seededEmail = "ada@example.com"});
        flow->setCode("12345678");
        return flow;
    }

    // std::exchange returns the log and leaves it empty, so each check sees only the calls made
    // since the previous take.
    std::vector<std::string> takeCalls() { return std::exchange(host.calls, {}); }

    TestMainQueue queue;
    FakeOnboardingHost host;
};

} // namespace

TEST_F(OnboardingFlowModelTest, StepsBySignInAndGrants)
{
    const BrowserGrant granted = BrowserGrant::granted("example.com");
    const BrowserGrant none;
    // Signed in, a flow has these five beats; signed out, signup comes before work; permissions is
    // appended whenever any grant is absent.
    const std::vector<Beat> five{Beat::slipped, Beat::breaks, Beat::kind, Beat::work, Beat::commit};
    auto with = [](std::vector<Beat> beats, std::initializer_list<Beat> more) {
        beats.insert(beats.end(), more);
        return beats;
    };
    const std::vector<Beat> signedOut{Beat::slipped, Beat::breaks, Beat::kind, Beat::signup, Beat::work, Beat::commit};
    struct Case {
        const char* name;
        bool signedIn, ax, calendar;
        BrowserGrant grant;
        std::vector<Beat> steps;
        bool grantRead;
    };
    for (const Case& c : {
             // The browser grant is read only when accessibility and calendar are both granted, so
             // a denied one of those skips the read.
             Case{"signed in, all granted", true, true, true, granted, five, true},
             Case{"signed in, no browser", true, true, true, none, with(five, {Beat::permissions}), true},
             Case{"signed in, denied browser", true, true, true, {BrowserGrant::Kind::denied, ""}, with(five, {Beat::permissions}), true},
             Case{"signed in, no calendar", true, true, false, granted, with(five, {Beat::permissions}), false},
             Case{"signed in, no accessibility", true, false, true, granted, with(five, {Beat::permissions}), false},
             Case{"signed out, nothing granted", false, false, false, none, with(signedOut, {Beat::permissions}), false},
             Case{"signed out, all granted", false, true, true, granted, signedOut, true},
         }) {
        host.signedIn_ = c.signedIn;
        host.axTrusted_ = c.ax;
        host.calendar_ = c.calendar;
        host.grant = c.grant;
        // The host outlives the loop, so the read counter is reset for every case.
        host.grantReads = 0;
        auto flow = make();
        flow->startFlow();
        EXPECT_EQ(flow->state().steps, c.steps) << c.name;
        EXPECT_EQ(host.grantReads > 0, c.grantRead) << c.name;
        EXPECT_TRUE(flow->state().shape.oneResultOnly) << c.name;
        EXPECT_EQ(flow->state().beat, Beat::slipped) << c.name;
        EXPECT_EQ(flow->progressStep(), 1) << c.name;
        EXPECT_TRUE(host.active) << c.name;
    }
}

TEST_F(OnboardingFlowModelTest, TheGalleryOverrideStandsForTheCachedGrant)
{
    host.signedIn_ = host.axTrusted_ = host.calendar_ = true;
    // The override is used in place of reading the cached grant, so no read happens, and with
    // everything granted there is no permissions beat, leaving five steps.
    auto flow = make({.browserGrantOverride = BrowserGrant::granted("your browser")});
    flow->beginFlow();
    EXPECT_EQ(flow->state().steps.size(), 5u);
    EXPECT_EQ(host.grantReads, 0);
}

TEST_F(OnboardingFlowModelTest, BeatRoomByWidthBeatAndTextSize)
{
    struct Case {
        double width;
        Beat beat;
        double scale;
        double room;
    };
    for (const Case& c : {
             // At 900 every beat gets 900 − 64 = 836; at 2000 most beats have their own cap, while
             // work gets 2000 − 64 = 1936. Caps grow with text size except for claim: commit 992 ×
             // 1.3 = 1289.6 gives 1290, and slipped at 1.15 gives 989 = 860 × 1.15. A 40-wide
             // window leaves 0, not a negative room.
             Case{900, Beat::claim, 1, 836},      Case{900, Beat::slipped, 1, 836},   Case{900, Beat::signup, 1, 836},
             Case{900, Beat::commit, 1, 836},     Case{900, Beat::permissions, 1, 836}, Case{900, Beat::returning, 1, 836},
             Case{2000, Beat::claim, 1, 1040},    Case{2000, Beat::work, 1, 1936},    Case{2000, Beat::kind, 1, 860},
             Case{2000, Beat::breaks, 1, 860},    Case{2000, Beat::commit, 1, 992},   Case{2000, Beat::permissions, 1, 880},
             Case{2000, Beat::claim, 1.3, 1040},  Case{2000, Beat::slipped, 1.15, 989}, Case{2000, Beat::commit, 1.3, 1290},
             Case{40, Beat::work, 1, 0},
         }) {
        host.scale = c.scale;
        auto flow = make({.startsAt = c.beat});
        // settle only posts the width; runUntilIdle applies it before beatRoom is read.
        flow->settle(c.width);
        queue.runUntilIdle();
        EXPECT_EQ(flow->beatRoom(), c.room) << c.width << " " << OnboardingFlowModel::beatName(c.beat) << " " << c.scale;
    }
}

TEST_F(OnboardingFlowModelTest, WidthSettlesRoundedOnTheNextTurnOnly)
{
    auto flow = make();
    int changes = 0;
    auto sub = flow->changed.subscribe([&] { ++changes; });
    flow->settle(899.6);
    // The 899.6 report lands only when the queue runs, rounded to 900.
    EXPECT_EQ(flow->state().windowWidth, 760) << "never during the report";
    queue.runUntilIdle();
    EXPECT_EQ(flow->state().windowWidth, 900);
    EXPECT_EQ(changes, 1);
    // 900.4 and 900 both round to the width already held, so no change is published.
    flow->settle(900.4);
    flow->settle(900);
    queue.runUntilIdle();
    EXPECT_EQ(changes, 1) << "the same width again changes nothing";
    EXPECT_EQ(queue.pendingCount(), 0u);

    flow->settle(1200);
    flow.reset();
    queue.runUntilIdle(); // a width posted for a flow that is gone does nothing
}

TEST_F(OnboardingFlowModelTest, ProgressAndSignInLinkByBeat)
{
    struct Case {
        Beat beat;
        bool signedIn;
        int progress;
        bool link;
    };
    // claim and returning show no progress number; the sign-in link hides on claim, signup and
    // returning, and whenever the user is already signed in.
    for (const Case& c : {
             Case{Beat::claim, false, 0, false},
             Case{Beat::slipped, false, 1, true},
             Case{Beat::kind, false, 3, true},
             Case{Beat::signup, false, 4, false},
             Case{Beat::work, false, 5, true},
             Case{Beat::permissions, false, 7, true},
             Case{Beat::returning, false, 0, false},
             Case{Beat::slipped, true, 1, false},
         }) {
        host.signedIn_ = c.signedIn;
        auto flow = make({.startsAt = c.beat});
        // beginFlow runs signed out, so the steps include signup and give progress numbers such as
        // signup 4, work 5 and permissions 7; the case's real sign-in state is restored afterwards
        // for showsSignInLink.
        if (c.beat != Beat::claim) {
            host.signedIn_ = false;
            flow->beginFlow();
            host.signedIn_ = c.signedIn;
        }
        EXPECT_EQ(flow->progressStep(), c.progress) << OnboardingFlowModel::beatName(c.beat);
        EXPECT_EQ(flow->showsSignInLink(), c.link) << OnboardingFlowModel::beatName(c.beat);
        EXPECT_EQ(flow->showsProgress(), c.beat != Beat::returning);
    }
}

TEST_F(OnboardingFlowModelTest, FirstLineCarriesAndIsHandedOnTrimmed)
{
    auto flow = make();
    // Whitespace-only text counts as no first line: submitting stays on claim, handing off seeds
    // nothing, and the started flow does not carry it.
    flow->setFirstLine(" \n ");
    EXPECT_FALSE(flow->hasFirstLine());
    flow->submitFirstLine();
    EXPECT_EQ(flow->state().beat, Beat::claim) << "Return with a blank line does nothing";
    flow->handOffFirstLine();
    EXPECT_FALSE(host.composerSeed);
    flow->startFlow();
    EXPECT_FALSE(flow->carries());

    // The line is trimmed only on hand-off; the surrounding spaces and newline never reach the
    // host.
    flow->setFirstLine("  Ship the draft\n");
    EXPECT_TRUE(flow->carries());
    flow->handOffFirstLine();
    EXPECT_EQ(host.composerSeed, "Ship the draft");
}

TEST_F(OnboardingFlowModelTest, BeatsAreReportedAsTheyComeExceptTheStandIn)
{
    auto flow = make();
    flow->appeared();
    flow->startFlow();
    flow->passStandIn();
    flow->passStandIn();
    // No beatEntered call is made for the beats entered from startFlow through kind; the next one
    // reported is signup.
    flow->passStandIn(); // kind routes to the sign-up while signed out
    EXPECT_EQ(flow->state().beat, Beat::signup);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"beatEntered claim", "onboardingActive on", "beatEntered signup"}));
    flow->showSignIn();
    // showSignIn switches the host off before entering returning.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"onboardingActive off", "beatEntered returning"}));
}

TEST_F(OnboardingFlowModelTest, AKindAnswerRoutesBySteps)
{
    host.signedIn_ = true;
    auto flow = make();
    flow->startFlow();
    flow->pickSlipped("A deadline");
    flow->pickBreaks("Starting");
    takeCalls();
    // pickKind saves the three answers joined with "|" and asks the host for profileReady; the
    // flow stays busy on kind until the host answers ready.
    flow->pickKind("Writing");
    EXPECT_TRUE(flow->state().busy);
    EXPECT_EQ(flow->state().beat, Beat::kind);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"saveDiagnostics A deadline|Starting|Writing", "profileReady"}));
    // A second pick while busy sends nothing.
    flow->pickKind("Design"); // a second answer while the first one waits
    EXPECT_TRUE(takeCalls().empty());
    host.answerReady();
    EXPECT_FALSE(flow->state().busy);
    EXPECT_EQ(flow->state().beat, Beat::work);
    // Once on work, another pick changes neither the beat nor workKind, which keeps the first
    // answer.
    flow->pickKind("Late"); // a late answer never pulls the user off the beat
    EXPECT_EQ(flow->state().beat, Beat::work);
    EXPECT_EQ(flow->state().workKind, "Writing");
    EXPECT_TRUE(takeCalls().empty());

    // The stand-in work beat ends the flow in full.
    flow->passStandIn();
    // Completion, switching the host off and finishing happen in this order.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"completeOnboarding", "onboardingActive off", "finished"}));
}

TEST_F(OnboardingFlowModelTest, ShowSignInAnswersARequestMadeBeforeOrWhileShown)
{
    // A sign-in request made before the flow appears sends it straight to returning, clears the
    // request and switches the host off.
    host.signInRequested_ = true;
    host.active = true;
    auto flow = make();
    flow->appeared();
    EXPECT_EQ(flow->state().beat, Beat::returning);
    EXPECT_FALSE(host.signInRequested_);
    EXPECT_FALSE(host.active);

    auto other = make({.startsAt = Beat::kind});
    // hostChanged with no request keeps the beat; once a request is set, the flow moves to
    // returning at its email step.
    other->hostChanged();
    EXPECT_EQ(other->state().beat, Beat::kind);
    host.signInRequested_ = true;
    other->hostChanged();
    EXPECT_EQ(other->state().beat, Beat::returning);
    EXPECT_EQ(other->state().returnStep, ReturnStep::email);
}

// ---------------------------------------------------------------- Sign-up

TEST_F(OnboardingFlowModelTest, NameAndAddressAreCheckedAndTrimmed)
{
    auto flow = make({.startsAt = Beat::signup});
    // readyDefault rejects blank text, and submitName trims the name before advancing, staying on
    // the name step for a blank one.
    EXPECT_FALSE(OnboardingFlowModel::readyDefault("   "));
    flow->setName("   ");
    flow->submitName();
    EXPECT_EQ(flow->state().signupStep, SignupStep::name);
    flow->setName("  Ada ");
    flow->submitName();
    EXPECT_EQ(flow->state().name, "Ada");
    EXPECT_EQ(flow->state().signupStep, SignupStep::email);

    // An address without "@" is not ready, so sendCode makes no request.
    flow->setEmail("ada.example.com");
    EXPECT_FALSE(OnboardingFlowModel::readyEmail(flow->state().email));
    flow->sendCode();
    EXPECT_TRUE(takeCalls().empty()) << "no \"@\", no request";
    // The trimmed address is sent once; the second sendCode finds the flow busy and is dropped,
    // and answerError with no message is a success that clears busy and moves to the code step.
    flow->setEmail("  ada@example.com \n");
    flow->sendCode();
    flow->sendCode(); // busy: a second request waits for nothing
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"requestCode ada@example.com"}));
    EXPECT_EQ(flow->state().email, "ada@example.com");
    EXPECT_TRUE(flow->state().busy);
    host.answerError();
    EXPECT_FALSE(flow->state().busy);
    EXPECT_EQ(flow->state().signupStep, SignupStep::code);
}

TEST_F(OnboardingFlowModelTest, CodeRequestsThatFailStayPut)
{
    const std::string sendFailed = "Couldn\u2019t send the code. Check the address and try again.";
    auto flow = make({.startsAt = Beat::signup, .startsAtSignupStep = SignupStep::email, .seededEmail = "ada@example.com"});
    flow->sendCode();
    // A failed send stays on the email step and shows the host's message.
    host.answerError(sendFailed);
    EXPECT_EQ(flow->state().signupStep, SignupStep::email);
    EXPECT_EQ(flow->state().error, sendFailed);

    flow->sendCode();
    EXPECT_FALSE(flow->state().error) << "a new request clears the message";
    host.answerError();
    // A failed resend stays on the code step, marks the code as resent and shows the message; a
    // later successful resend keeps resent and clears the message.
    flow->resendCode();
    host.answerError(sendFailed);
    EXPECT_EQ(flow->state().signupStep, SignupStep::code);
    EXPECT_TRUE(flow->state().resent);
    EXPECT_EQ(flow->state().error, sendFailed);
    flow->resendCode();
    host.answerError();
    EXPECT_TRUE(flow->state().resent);
    EXPECT_FALSE(flow->state().error);

    flow->setCode("1234");
    // Going back to the address clears the code and the resent mark but keeps the address for
    // editing.
    flow->useDifferentEmail();
    EXPECT_EQ(flow->state().signupStep, SignupStep::email);
    EXPECT_EQ(flow->state().code, "");
    EXPECT_FALSE(flow->state().resent);
    EXPECT_EQ(flow->state().email, "ada@example.com");
}

TEST_F(OnboardingFlowModelTest, CodeFieldKeepsEightDigitsAndChecksOnlyThen)
{
    auto flow = atSignupCode();
    // Non-digits are dropped, and seven digits are not ready, so verify sends nothing.
    flow->setCode("12a3-4567");
    EXPECT_EQ(flow->state().code, "1234567");
    EXPECT_FALSE(flow->codeReady());
    flow->verify();
    EXPECT_TRUE(takeCalls().empty());
    // Digits past the eighth are cut off, and reaching eight does not submit by itself.
    flow->setCode("1234567890");
    EXPECT_EQ(flow->state().code, "12345678");
    EXPECT_TRUE(flow->codeReady());
    EXPECT_TRUE(takeCalls().empty()) << "the eighth digit does not submit";

    const std::string wrong = "That code didn\u2019t work. Check it and try again.";
    // Two verify calls send one request; a wrong code keeps the digits and the step and shows the
    // message.
    flow->verify();
    flow->verify();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"verifyCode ada@example.com 12345678"}));
    host.answerError(wrong);
    EXPECT_FALSE(flow->state().busy);
    EXPECT_EQ(flow->state().error, wrong);
    EXPECT_EQ(flow->state().code, "12345678");
    EXPECT_EQ(flow->state().signupStep, SignupStep::code);
}

TEST_F(OnboardingFlowModelTest, AfterTheCodeTheAccountStateDecides)
{
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> answers;
        std::vector<std::string> calls;
        Beat beat;
    };
    const std::vector<std::string> knownEnd{"firstRunSettled", "onboardingActive off"};
    for (const Case& c : {
             // After a correct code the flow stays busy while it asks resolveAccount. A returning
             // account ends the first run and stays on signup; a new one writes the display name
             // and waits for profileReady before moving to work. An absent answer is asked once
             // more, and a second absent answer skips the name but still waits for profileReady.
             Case{"returning", {"returning"}, {"resolveAccount", "firstRunSettled", "onboardingActive off"}, Beat::signup},
             Case{"new", {"new"}, {"resolveAccount", "setDisplayName Ada", "profileReady"}, Beat::work},
             Case{"none, then new", {std::nullopt, "new"}, {"resolveAccount", "resolveAccount", "setDisplayName Ada", "profileReady"}, Beat::work},
             Case{"none, then returning", {std::nullopt, "returning"}, {"resolveAccount", "resolveAccount", "firstRunSettled", "onboardingActive off"}, Beat::signup},
             Case{"none twice: the name is not written", {std::nullopt, std::nullopt}, {"resolveAccount", "resolveAccount", "profileReady"}, Beat::work},
         }) {
        host.composerSeed.reset();
        auto flow = atSignupCode();
        flow->setFirstLine(" Ship it ");
        flow->verify();
        takeCalls();
        host.answerError();
        EXPECT_TRUE(flow->state().busy) << c.name << ": busy through the account check";
        // Answers arrive in order, and busy holds until answerReady when the flow has asked for
        // profileReady.
        for (const auto& answer : c.answers) host.answerState(answer);
        if (!host.pendingReady.empty()) {
            EXPECT_TRUE(flow->state().busy) << c.name;
            host.answerReady();
        }
        EXPECT_FALSE(flow->state().busy) << c.name;
        EXPECT_EQ(takeCalls(), c.calls) << c.name;
        EXPECT_EQ(flow->state().beat, c.beat) << c.name;
        // The first line reaches the composer only when the account was already known, that is,
        // when the flow stays on signup.
        EXPECT_EQ(host.composerSeed.has_value(), c.beat == Beat::signup) << c.name;
    }
}

// ---------------------------------------------------------------- Returning account

TEST_F(OnboardingFlowModelTest, ReturningCodeSignInEnds)
{
    struct Case {
        const char* name;
        std::optional<std::string> state;
        std::vector<std::string> calls;
        bool fresh;
    };
    for (const Case& c : {
             // A known account or an absent answer ends the first run; a new account goes to the
             // fresh step without ending it or seeding the composer.
             Case{"known", "returning", {"resolveAccount", "firstRunSettled", "onboardingActive off"}, false},
             Case{"none", std::nullopt, {"resolveAccount", "firstRunSettled", "onboardingActive off"}, false},
             Case{"new", "new", {"resolveAccount"}, true},
         }) {
        host.composerSeed.reset();
        auto flow = atReturningCode();
        flow->setFirstLine("Ship it");
        flow->verifyReturning();
        // verifyReturning switches the host on before sending the code, so the host is active
        // while the request is out.
        EXPECT_TRUE(host.active) << c.name << ": on before the request";
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"onboardingActive on", "verifyCode ada@example.com 12345678"})) << c.name;
        host.answerError();
        host.answerState(c.state);
        EXPECT_EQ(takeCalls(), c.calls) << c.name;
        EXPECT_FALSE(flow->state().busy) << c.name;
        EXPECT_EQ(flow->state().returnStep == ReturnStep::fresh, c.fresh) << c.name;
        EXPECT_EQ(host.composerSeed.has_value(), !c.fresh) << c.name;
        if (c.fresh) {
            // The fresh screen starts the first run without a sign-up.
            host.signedIn_ = true;
            // setUpFresh, run while signed in, builds steps with no signup and starts at slipped;
            // the flag is reset afterwards because the host is shared across cases.
            flow->setUpFresh();
            EXPECT_EQ(flow->state().beat, Beat::slipped);
            EXPECT_EQ(std::count(flow->state().steps.begin(), flow->state().steps.end(), Beat::signup), 0);
            host.signedIn_ = false;
        }
    }
}

TEST_F(OnboardingFlowModelTest, AWrongReturningCodeLetsTheFlowGoAgain)
{
    auto flow = atReturningCode();
    flow->verifyReturning();
    // A wrong code switches the host back off, keeps the step and the digits, and shows the
    // message.
    host.answerError("That code didn\u2019t work. Check it and try again.");
    EXPECT_FALSE(host.active);
    EXPECT_EQ(flow->state().returnStep, ReturnStep::code);
    EXPECT_EQ(flow->state().code, "12345678");
    EXPECT_TRUE(flow->state().error);
}

TEST_F(OnboardingFlowModelTest, PhoneCodesAreSentNormalisedAndSignInAtOnce)
{
    auto flow = make({.startsAt = Beat::returning});
    flow->usePhoneCode();
    EXPECT_EQ(flow->state().returnStep, ReturnStep::pair);
    // "ABC 12" normalises to five characters, so nothing is sent.
    flow->setPairCode("ABC 12");
    flow->redeemPair();
    EXPECT_TRUE(takeCalls().empty());
    flow->setPairCode("abc-123");
    EXPECT_TRUE(OnboardingFlowModel::readyPair(flow->state().pairCode));
    // The normalised form is sent, while the field keeps what was typed, even after a rejection.
    flow->redeemPair();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"redeemPairing ABC123"}));
    const std::string rejected = "That code didn\u2019t work. It may have expired or already been used. Generate a fresh one on your phone.";
    host.answerError(rejected);
    EXPECT_EQ(flow->state().error, rejected);
    EXPECT_EQ(flow->state().pairCode, "abc-123");
    EXPECT_EQ(flow->state().returnStep, ReturnStep::pair);

    flow->setFirstLine("Ship it");
    // A successful redeem signs in at once: no account check, and the composer receives the first
    // line.
    flow->redeemPair();
    host.answerError();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"redeemPairing ABC123"})) << "no account check, no first-run record";
    EXPECT_EQ(host.composerSeed, "Ship it");

    flow->useEmailInstead();
    EXPECT_EQ(flow->state().returnStep, ReturnStep::email);
    // takeTour goes to claim with the tour shown and leaves the returning step on email for a
    // later return.
    flow->takeTour();
    EXPECT_EQ(flow->state().beat, Beat::claim);
    EXPECT_TRUE(flow->state().showsTour);
    EXPECT_EQ(flow->state().returnStep, ReturnStep::email);
}

TEST_F(OnboardingFlowModelTest, StepRailsFollowTheSteps)
{
    using Mark = OnboardingFlowModel::RailStep::Mark;
    auto flow = make({.startsAt = Beat::signup, .startsAtSignupStep = SignupStep::email, .seededName = "Ada"});
    const auto signup = flow->signupSteps();
    ASSERT_EQ(signup.size(), 3u);
    EXPECT_EQ(signup[0].value, "Ada");
    // On the email step the sign-up rail marks the name as done with its value shown, email as now
    // and code as ahead.
    EXPECT_EQ((std::vector<Mark>{signup[0].mark, signup[1].mark, signup[2].mark}), (std::vector<Mark>{Mark::done, Mark::now, Mark::ahead}));
    auto returning = make({.startsAt = Beat::returning, .startsAtReturnStep = ReturnStep::code});
    const auto rail = returning->returningSteps();
    // At the code step the returning rail marks email as done and code as now.
    EXPECT_EQ((std::vector<Mark>{rail[0].mark, rail[1].mark}), (std::vector<Mark>{Mark::done, Mark::now}));
}

TEST_F(OnboardingFlowModelTest, CompletionsForAReplacedFlowDoNothing)
{
    auto flow = atSignupCode();
    flow->verify();
    auto sendFlow = make({.startsAt = Beat::signup, .startsAtSignupStep = SignupStep::email, .seededEmail = "b@example.com"});
    sendFlow->sendCode();
    // Both flows are dropped while their requests are pending; the answers that follow make no
    // calls and queue no account check.
    flow.reset();
    sendFlow.reset();
    takeCalls();
    host.answerError();
    host.answerError("late");
    EXPECT_TRUE(takeCalls().empty()) << "no account check for a flow that is gone";
    EXPECT_TRUE(host.pendingState.empty());
}

TEST_F(OnboardingFlowModelTest, EmptySlotsAnswerHarmlessly)
{
    // With an empty OnboardingActions table, requests still complete without an error, so sendCode
    // reaches the code step and verify ends on work, not busy.
    host.table = OnboardingActions{};
    auto flow = make({.startsAt = Beat::signup, .startsAtSignupStep = SignupStep::email, .seededEmail = "ada@example.com"});
    flow->sendCode();
    EXPECT_EQ(flow->state().signupStep, SignupStep::code);
    flow->setCode("12345678");
    flow->verify();
    EXPECT_FALSE(flow->state().busy);
    EXPECT_EQ(flow->state().beat, Beat::work);
}
