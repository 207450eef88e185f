#include "DelegateRig.h"
#include "FakeCoachPanelWindows.h"
#include "StoredActivityQueue.h"

#include "account/AccountService.h"
#include "account/UploadFlush.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/CommitmentsWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/FlipWiring.h"
#include "app/wiring/GrowthWiring.h"
#include "app/wiring/InterventionsWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/RemoteJudgementWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "coach/FloatingAssistantPanel.h"
#include "interventions/DriftOffer.h"
#include "judgement/ForegroundClassifier.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"

#include <optional>

// The wiring units stand on the seams and the units before them, with no
// delegate: a test builds the few it needs.
class WiringUnitsTest : public DelegateRig {
protected:
    AppSeams seams = seamsOn(http, streams, BackendConfig{kBase, "pk_test"});
};

TEST_F(WiringUnitsTest, TheBackendAndAccountUnitsAloneUploadTheSignedInAccountsQueuedRow)
{
    savedSession();
    writeFile("pending.json", queuedRow("e1", "user-1"));
    BackendWiring backendUnit(seams);
    AccountWiring accountUnit(seams, backendUnit);
    accountUnit.account->loadSessionFromStore();
    accountUnit.flush->flushPending();
    queue.runUntilIdle();
    EXPECT_EQ(requestsTo("/rest/v1/activity_events"), 1u);
    EXPECT_TRUE(storedActivityIds(storeFolder()).empty());
}

TEST_F(WiringUnitsTest, TheSessionUnitReadsTheLiveSessionOverTheBackendUnit)
{
    liveSession();
    FeatureFlags flags(defaults);
    BackendWiring backendUnit(seams);
    SessionWiring sessionUnit(seams, flags, backendUnit);
    sessionUnit.sessionReader->tokenProvider = [](std::function<void(std::optional<std::string>)> answer) { answer("token"); };
    sessionUnit.sessionReader->refresh();
    queue.runUntilIdle();
    ASSERT_TRUE(sessionUnit.sessionReader->hasRead());
    ASSERT_TRUE(sessionUnit.sessionReader->view().active);
    EXPECT_EQ(sessionUnit.sessionReader->view().active->sessionId, "s1");
}

// The units up to the drift monitor, in the delegate's order, with the
// pieces the delegate hands every unit; each later one is optional so a
// test can build only what it needs, and drop one before the rest.
struct WiringUnitsToDrift {
    WiringUnitsToDrift(AppSeams& seams, const FeatureFlags& flags)
        : panel(seams.clock, seams.queue, seams.defaults),
          backend(seams),
          account(seams, backend),
          growth(seams, backend),
          sensing(seams, backend),
          sessions(seams, flags, backend),
          commitments(seams, flags, backend, account, sensing, sessions)
    {
    }

    void buildCoach(AppSeams& seams, const FeatureFlags& flags)
    {
        coach.emplace(seams, flags, backend, sensing, sessions, commitments, panel, actions, shell);
    }

    void buildThroughDrift(AppSeams& seams, const FeatureFlags& flags)
    {
        buildCoach(seams, flags);
        judgement.emplace(seams, flags);
        kit.emplace(seams, *backend.store);
        interventions.emplace(seams, *kit);
        drift.emplace(seams, flags, backend,
            DriftWiring::Parts{account, sensing, sessions, commitments, *coach, *judgement, *interventions, growth, onboarding, panel,
                actions, shell});
        remoteJudgement.emplace(seams, backend, *judgement, *drift);
    }

    PanelModel panel;
    AssistantActions actions;
    StandInOnboarding onboarding;
    ShellHooks shell;
    BackendWiring backend;
    AccountWiring account;
    GrowthWiring growth;
    SensingWiring sensing;
    SessionWiring sessions;
    CommitmentsWiring commitments;
    std::optional<CoachWiring> coach;
    std::optional<JudgementWiring> judgement;
    std::optional<KitWiring> kit;
    std::optional<InterventionsWiring> interventions;
    std::optional<DriftWiring> drift;
    std::optional<RemoteJudgementWiring> remoteJudgement;
};

TEST_F(WiringUnitsTest, TheKitUnitStoresTheTextSizeAndThemeThenAppliesThem)
{
    BackendWiring backendUnit(seams);
    KitWiring kitUnit(seams, *backendUnit.store);
    kitUnit.setTextSize(TextSizePref::largest);
    kitUnit.setTheme(ThemePref::dark);
    EXPECT_DOUBLE_EQ(kitUnit.textScale.factor(), 1.3);
    EXPECT_EQ(kitUnit.appearance.theme(), ThemePref::dark);
    EXPECT_EQ(readFile("prefs.json")["textSize"], "largest");

    KitWiring nextLaunch(seams, *backendUnit.store);
    nextLaunch.applyTextSize();
    EXPECT_DOUBLE_EQ(nextLaunch.textScale.factor(), 1.3) << "read back at launch";
}

// The coach's slots stand on the units before it; once the coach unit is
// gone they answer their empty values at once, without a request.
TEST_F(WiringUnitsTest, TheCoachUnitsSlotsReadTheAccountAndAnswerNothingOnceItIsGone)
{
    savedSession();
    FeatureFlags flags(defaults);
    WiringUnitsToDrift units(seams, flags);
    units.account.account->loadSessionFromStore();
    units.buildCoach(seams, flags);
    units.coach->fillActions();
    const AssistantActions table = units.actions;
    EXPECT_TRUE(table.signedIn());
    EXPECT_EQ(table.accountId(), std::optional<std::string>("user-1"));

    units.coach.reset();
    EXPECT_FALSE(table.signedIn());
    EXPECT_EQ(table.accountId(), std::nullopt);
    bool answered = false;
    table.assistantTurn(nlohmann::json::array(), std::nullopt, [&](auto result, auto sentence) {
        answered = !result && !sentence;
    });
    EXPECT_TRUE(answered) << "answered at once with nothing";
    queue.runUntilIdle();
    EXPECT_EQ(requestsTo("/functions/v1/"), 0u);
}

// The drift unit counts the day's catches on disk, and the judges' questions
// answer "uncertain" without a request once the remote judgement unit is
// gone, while the judgement unit before it lives on.
TEST_F(WiringUnitsTest, TheDriftUnitCountsCatchesAndTheJudgesAnswerUncertainOnceTheirUnitIsGone)
{
    FeatureFlags flags(defaults);
    WiringUnitsToDrift units(seams, flags);
    units.buildThroughDrift(seams, flags);
    units.drift->readCounts();
    units.drift->wire();
    units.remoteJudgement->wire();
    units.drift->monitor->onDriftCaught();
    units.drift->monitor->onDriftCaught();
    EXPECT_EQ(units.drift->driftsToday(), 2);
    EXPECT_EQ(readFile("driftstats.json")["count"], 2);

    const auto ask = units.judgement->classifier->ask;
    units.remoteJudgement.reset();
    std::optional<std::pair<std::string, double>> reply;
    ask("Spotify", std::nullopt, std::nullopt, std::nullopt, [&](const std::string& verdict, double confidence) { reply.emplace(verdict, confidence); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->first, "uncertain");
    EXPECT_EQ(reply->second, 0);
    queue.runUntilIdle();
    EXPECT_EQ(requestsTo("/functions/v1/"), 0u);
}

// A click on the flip clock opens the coach card with a fresh conversation
// and closes a quiet one, but leaves a card alone while the coach asks
// something of its own.
TEST_F(WiringUnitsTest, TheClocksToggleOfTheCoachLeavesAnUninvitedAskAlone)
{
    FeatureFlags flags(defaults);
    WiringUnitsToDrift units(seams, flags);
    units.buildThroughDrift(seams, flags);
    FakeCoachPanelWindows windows;
    units.coach->panel = std::make_unique<FloatingAssistantPanel>(*units.coach->assistant, windows, seams.screens, seams.queue);
    FlipWiring flip(seams, *units.kit, units.sessions, *units.coach, *units.interventions, *units.drift);
    auto& panel = *units.coach->panel;
    auto& coach = *units.coach->assistant;

    flip.toggleCoachFromTimer();
    EXPECT_TRUE(panel.isOpen());
    EXPECT_FALSE(coach.writer().target().empty()) << "a conversation begins";
    flip.toggleCoachFromTimer();
    EXPECT_FALSE(panel.isOpen()) << "a quiet card closes";

    DriftOffer::Facts facts;
    facts.label = "Slack";
    ASSERT_TRUE(panel.announceDrift(DriftOffer::make(facts), "Slack", ""));
    ASSERT_TRUE(coach.isUninvitedAsk());
    flip.toggleCoachFromTimer();
    EXPECT_TRUE(panel.isOpen()) << "the drift card stays";
    EXPECT_TRUE(coach.drift());
    EXPECT_FALSE(flip.shelfShowsTime()) << "no top bands to read here: the clock stays hidden";
}
