#include "DelegateRig.h"
#include "StoredActivityQueue.h"

#include "account/AccountService.h"
#include "account/UploadFlush.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/SessionWiring.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"

// The first wiring units stand on the seams and the units before them, with
// no delegate: a test builds the few it needs.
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
