/*
 * Covers how a failed refresh is classified, the retry delay ladder, and TokenGate. A 400, 401 or
 * 403 whose body has a dead-session marker ends the session. Every other failure, including no
 * answer at all, is transient. The gate hands out a token only with more than 60 s left; otherwise
 * callers park behind one shared refresh and are served in order. A transient failure fails the
 * parked callers and retries on the ladder. A dead session calls onSessionRejected and sends a
 * sign-off presence write. A refresh answer that arrives after sign-out, or for a session that has
 * since been replaced, changes nothing.
 */
#include "AccountFixture.h"
#include "account/AuthRefresh.h"

using namespace std::chrono_literals;

namespace {

struct VerdictCase {
    const char* name;
    // An empty status means the request got no HTTP answer.
    std::optional<int> status;
    const char* body;
    AuthRefresh::Verdict verdict;
};
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, ClassifiesAFailedRefresh)
{
    EXPECT_EQ(AuthRefresh::verdict(GetParam().status, GetParam().body), GetParam().verdict);
}

using V = AuthRefresh::Verdict;
INSTANTIATE_TEST_SUITE_P(Cases, VerdictTest,
    ::testing::Values(VerdictCase{"MarkerIn400InAnyCase", 400, R"({"msg":"Invalid Refresh Token: Already Used"})", V::deadSession},
        VerdictCase{"MarkerIn401", 401, "user_not_found", V::deadSession},
        VerdictCase{"MarkerIn403", 403, "{\"error\":\"revoked\"}", V::deadSession},
        VerdictCase{"PaymentRequiredIsNotARefusal", 402, "invalid_grant", V::transient},
        VerdictCase{"ServerErrorWhateverTheBody", 500, "invalid_grant", V::transient},
        VerdictCase{"NoAnswerAtAll", std::nullopt, "invalid_grant", V::transient},
        VerdictCase{"RefusalWithoutMarker", 400, R"({"msg":"bad request"})", V::transient}));

TEST(AuthRefreshDelay, LadderThenFlat)
{
    std::vector<double> waits;
    // Attempts count from 1, and the delay is in seconds: it climbs the ladder and then stays at
    // 120 from the fifth attempt on.
    for (int attempt = 1; attempt <= 7; ++attempt) waits.push_back(AuthRefresh::delay(attempt).count());
    EXPECT_EQ(waits, (std::vector<double>{2, 5, 15, 45, 120, 120, 120}));
}

class TokenGateTest : public GateFixture {
protected:
    int rejections = 0;

    void SetUp() override
    {
        // Acts like the account's own sign-out: counts the rejection, clears the session and stops
        // refreshing.
        gate->onSessionRejected = [this] {
            ++rejections;
            gate->clear();
            gate->stopRefreshing();
        };
    }

    // Answers the oldest pending request, which is the refresh, and drains the queue so that
    // parked callbacks run.
    void answerRefresh(int status, const std::string& body)
    {
        http.completeNext(status, body);
        queue.runUntilIdle();
    }
};

TEST_F(TokenGateTest, HandsOutOnlyWithMoreThanSixtySecondsLeft)
{
    gate->install(sessionFor("u1", 61));
    EXPECT_EQ(*ask(), "access-0");
    EXPECT_EQ(refreshCount(), 0u);

    gate->install(sessionFor("u1", 60));
    // While the caller is parked, ask's result holds an empty string.
    auto parked = ask();
    EXPECT_EQ(*parked, "") << "exactly 60 s left: parked behind a refresh";
    ASSERT_EQ(refreshCount(), 1u);
    // The refresh request body carries only the refresh token.
    EXPECT_EQ(bodyOf(http.lastRequest()), nlohmann::json({{"refresh_token", "refresh-u1"}}));
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1"));
    EXPECT_EQ(*parked, "access-1");
    EXPECT_EQ(store.loadSessionState().session->accessToken, "access-1") << "the refreshed session is kept";
}

TEST_F(TokenGateTest, RenewsAheadOnlyWithinFiveMinutes)
{
    gate->install(sessionFor("u1", 301));
    // A renewal ahead of time happens only with 300 s or less left; at 301 s nothing is sent.
    gate->renewSessionNow();
    EXPECT_EQ(refreshCount(), 0u);
    gate->install(sessionFor("u1", 300));
    gate->renewSessionNow();
    EXPECT_EQ(refreshCount(), 1u);
}

TEST_F(TokenGateTest, FiveParkedCallersShareOneRefreshInOrder)
{
    gate->install(sessionFor("u1", 30));
    std::vector<std::string> served;
    for (int i = 0; i < 5; ++i) {
        // With only 30 s left, every caller parks, and all five are served from one refresh in the
        // order they asked.
        gate->ensureFreshToken([&served, i](TokenGate::TokenResult result) { served.push_back(std::to_string(i) + ":" + result.value()); });
    }
    EXPECT_EQ(refreshCount(), 1u);
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1"));
    EXPECT_EQ(served, (std::vector<std::string>{"0:access-1", "1:access-1", "2:access-1", "3:access-1", "4:access-1"}));
    EXPECT_EQ(refreshCount(), 1u);
}

TEST_F(TokenGateTest, TransientFailuresRetryOnTheLadderUntilASuccessResetsIt)
{
    gate->install(sessionFor("u1", 30));
    auto parked = ask();
    std::vector<double> sentAt{uptimeSeconds()};
    for (int failure = 0; failure < 6; ++failure) {
        // Each refresh fails with a network error, and time then steps one second at a time until
        // the next refresh goes out. This measures each wait to the second.
        http.completeNext(FakeHttpTransport::networkError());
        const std::size_t before = refreshCount();
        while (refreshCount() == before) queue.advanceBy(1s);
        sentAt.push_back(uptimeSeconds());
    }
    EXPECT_EQ(*parked, "error") << "a parked caller gets the transient failure";
    std::vector<double> waits;
    for (std::size_t i = 1; i < sentAt.size(); ++i) waits.push_back(sentAt[i] - sentAt[i - 1]);
    // The six gaps match delay(1) through delay(6), and refreshAttempt counts the failures.
    EXPECT_EQ(waits, (std::vector<double>{2, 5, 15, 45, 120, 120}));
    EXPECT_EQ(gate->refreshAttempt(), 6);
    EXPECT_EQ(gate->session()->accessToken, "access-0") << "the session is kept throughout";

    // The fourth argument gives the new token only 30 s, so the next ask refreshes again.
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1", 30));
    EXPECT_EQ(gate->refreshAttempt(), 0);
    ask(); // the new token has 30 s left: the next failure starts the ladder again
    // After the success reset the ladder, a 503 waits 2 s again: nothing at 1999 ms, then a retry
    // at 2000 ms.
    answerRefresh(503, "busy");
    const std::size_t before = refreshCount();
    queue.advanceBy(1999ms);
    EXPECT_EQ(refreshCount(), before);
    queue.advanceBy(1ms);
    EXPECT_EQ(refreshCount(), before + 1);
}

TEST_F(TokenGateTest, ACallDuringBackOffRefreshesAtOnceAndCancelsTheTimer)
{
    gate->install(sessionFor("u1", 30));
    ask();
    // The 500 is transient, so a retry is scheduled for later.
    answerRefresh(500, "");
    EXPECT_EQ(refreshCount(), 1u);
    // A new ask does not wait for the timer; it sends a refresh right away.
    auto caller = ask();
    EXPECT_EQ(refreshCount(), 2u);
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1"));
    EXPECT_EQ(*caller, "access-1");
    queue.advanceBy(10min);
    EXPECT_EQ(refreshCount(), 2u) << "the cancelled retry never fires";
}

TEST_F(TokenGateTest, DeadRefreshTokenSignsOffAndSignsOutWhileA402IsTransient)
{
    gate->install(sessionFor("u1", 30));
    auto first = ask();
    // A 402 fails the caller but keeps the session and rejects no one.
    answerRefresh(402, "invalid_grant");
    EXPECT_EQ(*first, "error");
    EXPECT_EQ(rejections, 0);
    ASSERT_TRUE(gate->session());

    auto second = ask();
    answerRefresh(400, AuthReplies::deadRefreshToken());
    EXPECT_EQ(rejections, 1);
    EXPECT_FALSE(gate->session());
    EXPECT_EQ(*second, "error");
    // The sign-off presence write still uses the old access token even though the session is gone,
    // and its wait limit is 2.5 s.
    const auto signOffs = sentTo("/rest/v1/device_presence");
    ASSERT_EQ(signOffs.size(), 1u);
    EXPECT_EQ(http.lastWaitLimit(), 2.5s);
    EXPECT_EQ(bodyOf(signOffs[0])[0]["device"], "mac");
    EXPECT_EQ(signOffs[0].header("Authorization"), "Bearer access-0");
    queue.advanceBy(10min);
    EXPECT_EQ(refreshCount(), 2u) << "no retry after a sign-out";
}

TEST_F(TokenGateTest, UnauthorizedForcesOneRefreshAndNothingWhenSignedOut)
{
    // With no session installed, an unauthorized note starts nothing.
    gate->noteUnauthorized();
    EXPECT_EQ(refreshCount(), 0u);

    gate->install(sessionFor("u1", 3600));
    // Two notes share one refresh that is already in flight.
    gate->noteUnauthorized();
    gate->noteUnauthorized();
    EXPECT_EQ(refreshCount(), 1u);
    auto parked = ask();
    // A token under suspicion is held back even with an hour left, until the refresh answers.
    EXPECT_EQ(*parked, "") << "a suspect token is not handed out";
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1"));
    EXPECT_EQ(*parked, "access-1");
    EXPECT_FALSE(gate->sessionSuspect());
}

TEST_F(TokenGateTest, KeychainRefusingTheRefreshedSessionStillServesIt)
{
    // Saving to the keychain fails, but the refreshed session is still kept in memory and handed
    // out.
    keychain.state(Keychain::Store::dataProtection).storeFailure = Keychain::kInteractionNotAllowed;
    gate->install(sessionFor("u1", 10));
    auto parked = ask();
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1"));
    EXPECT_EQ(*parked, "access-1");
    EXPECT_EQ(gate->session()->refreshToken, "refresh-1");
}

TEST_F(TokenGateTest, SignOutFailsParkedCallersAndALateRefreshIsIgnored)
{
    gate->install(sessionFor("u1", 10));
    auto parked = ask();
    // Clearing the session and stopping refreshes fails the parked caller immediately.
    gate->clear();
    gate->stopRefreshing();
    EXPECT_EQ(*parked, "error");

    // A refresh answer that arrives after sign-out is dropped. Nothing is reinstalled, the store
    // stays signed out, and no refresh is left in flight.
    answerRefresh(200, AuthReplies::token("u1", "access-1", "refresh-1"));
    EXPECT_FALSE(gate->session()) << "the refresh must not sign the user back in";
    EXPECT_EQ(store.loadSessionState().kind, SessionStore::SessionLoad::Kind::signedOut);
    EXPECT_FALSE(gate->refreshInFlight());
}

TEST_F(TokenGateTest, ARefreshForAnotherAccountNeverReplacesTheSignedInOne)
{
    gate->install(sessionFor("alice", 10));
    auto alicesCaller = ask();
    // Installing another account fails the callers parked for the previous one.
    gate->install(sessionFor("bob", 3600, "bob-access"));
    EXPECT_EQ(*alicesCaller, "error") << "a caller parked for one account never gets another's token";

    // Alice's refresh answer arrives after Bob took over, so it is neither installed nor saved.
    answerRefresh(200, AuthReplies::token("alice", "alice-1", "alice-r1"));
    EXPECT_EQ(gate->session()->userId, "bob");
    EXPECT_EQ(gate->session()->accessToken, "bob-access");
    EXPECT_EQ(keychain.state(Keychain::Store::dataProtection).storeCalls, 0) << "nothing saved";

    gate->install(sessionFor("carol", 10));
    ask();
    gate->install(sessionFor("bob", 3600, "bob-access"));
    // A dead-token answer for Carol's replaced session must not sign Bob out.
    answerRefresh(400, AuthReplies::deadRefreshToken());
    EXPECT_EQ(rejections, 0) << "a dead token of a replaced session signs nobody out";
    EXPECT_TRUE(gate->session());
}

TEST_F(TokenGateTest, WithTokenPostsItsFallbackAndTheProviderAnswersAtOnce)
{
    bool orElse = false;
    // Signed out, withToken posts the fallback to the queue and never calls the token callback.
    gate->withToken([&] { orElse = true; }, [](const std::string&) { FAIL(); });
    EXPECT_FALSE(orElse) << "never inside the caller's own call";
    queue.runUntilIdle();
    EXPECT_TRUE(orElse);

    // The outer optional records whether the provider answered at all, and the inner one holds the
    // token it gave.
    std::optional<std::optional<std::string>> provided;
    // The provider answers inside the call, with no token while signed out.
    gate->tokenProvider()([&](std::optional<std::string> token) { provided = token; });
    ASSERT_TRUE(provided);
    EXPECT_FALSE(*provided);
}

} // namespace
