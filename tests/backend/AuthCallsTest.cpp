/*
 * Checks how the client turns auth replies into sessions and which statuses its auth calls accept.
 * A parametrised suite feeds refresh replies and compares the mapped session, with expiry taken
 * either as absolute or counted from the reply's arrival. Other tests pin the request paths and
 * bodies, and the five keys a pairing redeem needs.
 */
#include "BackendFixture.h"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Seconds since the epoch as a double, keeping the fractional part that expires_at may carry.
double secondsOf(WallTime time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

struct TokenCase {
    const char* name;
    std::string reply;
    // Seconds after the moment of mapping, or an absolute value when
    // `absolute`; nothing when the reply must be refused.
    std::optional<double> expiresAt;
    // When true, expiresAt is compared as it is, without adding the mapping moment.
    bool absolute = false;
    std::string email;
};
// Lets gtest print each case by its name.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

class TokenReplyTest : public BackendTest, public ::testing::WithParamInterface<TokenCase> {};

} // namespace

TEST_P(TokenReplyTest, MapsTheReplyToASession)
{
    const TokenCase& c = GetParam();
    std::optional<SupabaseClient::SessionResult> result;
    supa->refresh("refresh-0", [&](SupabaseClient::SessionResult r) { result = std::move(r); });
    queue.advanceBy(5s); // the reply comes late: expiry counts from its arrival
    const double mappedAt = secondsOf(queue.now());
    // mappedAt already includes the 5 s wait, so a reply with expires_in 3600 must give mappedAt +
    // 3600, not the send moment + 3600.
    http.completeNext(200, c.reply);
    queue.runUntilIdle();

    ASSERT_TRUE(result.has_value());
    if (!c.expiresAt) {
        ASSERT_FALSE(result->ok());
        // Every refused reply surfaces as badResponse, not as an HTTP error.
        EXPECT_EQ(std::get<SupaError>(result->error()), SupaError::badResponse());
        return;
    }
    ASSERT_TRUE(result->ok());
    const AuthSession& session = result->value();
    EXPECT_EQ(session.accessToken, "at");
    EXPECT_EQ(session.refreshToken, "rt");
    EXPECT_EQ(session.userId, "u1");
    EXPECT_EQ(session.email, c.email);
    EXPECT_DOUBLE_EQ(session.expiresAt, c.absolute ? *c.expiresAt : mappedAt + *c.expiresAt);
}

// expires_at wins over expires_in, and with neither an hour is assumed; a missing email gives an
// empty one, while a missing refresh token or user, or a body that is not JSON, is refused.
INSTANTIATE_TEST_SUITE_P(Replies, TokenReplyTest,
    ::testing::Values(
        TokenCase{"ExpiresAtWinsOverExpiresIn", R"({"access_token":"at","refresh_token":"rt","expires_in":60,"expires_at":1800000000.5,"user":{"id":"u1","email":"a@b.c"}})",
            1800000000.5, true, "a@b.c"},
        TokenCase{"ExpiresInCountsFromMapping", R"({"access_token":"at","refresh_token":"rt","expires_in":3600,"user":{"id":"u1","email":"a@b.c"}})", 3600.0, false, "a@b.c"},
        TokenCase{"NeitherGivesAnHour", R"({"access_token":"at","refresh_token":"rt","user":{"id":"u1"}})", 3600.0, false, ""},
        TokenCase{"NoRefreshToken", R"({"access_token":"at","user":{"id":"u1"}})", std::nullopt},
        TokenCase{"NoUser", R"({"access_token":"at","refresh_token":"rt"})", std::nullopt},
        TokenCase{"NotJson", "<html>", std::nullopt}));

TEST_F(BackendTest, AuthenticationRequestsAndStatuses)
{
    std::vector<bool> outcomes;
    std::optional<SupabaseClient::SessionResult> verified, refreshed;
    supa->requestCode("new@b.c", [&](SupabaseClient::DoneResult r) { outcomes.push_back(r.ok()); });
    supa->verifyCode("new@b.c", "12345678", [&](SupabaseClient::SessionResult r) { verified = std::move(r); });
    supa->refresh("old", [&](SupabaseClient::SessionResult r) { refreshed = std::move(r); });
    // The replies go to the three calls in the order the calls were made.
    http.completeNext(201, "");
    http.completeNext(201, R"({"access_token":"at","refresh_token":"rt","user":{"id":"u1"}})");
    http.completeNext(400, R"({"code":400,"error_code":"refresh_token_not_found"})");
    queue.runUntilIdle();

    EXPECT_EQ(pathOf(sent(0)), "/auth/v1/otp");
    EXPECT_EQ(bodyOf(sent(0)), json({{"email", "new@b.c"}, {"create_user", true}}));
    EXPECT_EQ(pathOf(sent(1)), "/auth/v1/verify");
    EXPECT_EQ(bodyOf(sent(1)), json({{"type", "email"}, {"email", "new@b.c"}, {"token", "12345678"}}));
    EXPECT_EQ(pathOf(sent(2)), "/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(bodyOf(sent(2)), json({{"refresh_token", "old"}}));

    EXPECT_EQ(outcomes, std::vector<bool>{true}); // 201 is fine for a code request
    ASSERT_TRUE(verified && !verified->ok());     // but not for a verification
    // A 201 fails verification even though its body is a usable session.
    EXPECT_EQ(std::get<SupaError>(verified->error()), SupaError::http(201, R"({"access_token":"at","refresh_token":"rt","user":{"id":"u1"}})"));
    ASSERT_TRUE(refreshed && !refreshed->ok()); // the gate reads status and body unchanged
    EXPECT_EQ(std::get<SupaError>(refreshed->error()), SupaError::http(400, R"({"code":400,"error_code":"refresh_token_not_found"})"));
}

TEST_F(BackendTest, PairingRedeemNeedsAllFiveKeys)
{
    std::vector<SupabaseClient::SessionResult> results;
    auto keep = [&](SupabaseClient::SessionResult r) { results.push_back(std::move(r)); };
    http.enqueue(200, R"({"accessToken":"at","refreshToken":"rt","expiresAt":1800000000,"userId":"u1","email":"a@b.c"})");
    // This reply lacks only email; unlike in a refresh reply, where email may be missing, that
    // makes it refused.
    http.enqueue(200, R"({"accessToken":"at","refreshToken":"rt","expiresAt":1800000000,"userId":"u1"})");
    supa->redeemPairingCode("ABC123", keep);
    supa->redeemPairingCode("ABC123", keep);
    queue.runUntilIdle();

    EXPECT_EQ(pathOf(sent(0)), "/functions/v1/device-link");
    EXPECT_EQ(bodyOf(sent(0)), json({{"action", "redeem"}, {"code", "ABC123"}}));
    // No user token exists yet, so the publishable key itself goes out as the bearer.
    EXPECT_EQ(sent(0).header("Authorization"), std::string("Bearer ") + kKey);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[0].ok());
    EXPECT_EQ(results[0].value().expiresAt, 1800000000.0); // taken as sent
    EXPECT_EQ(results[0].value().email, "a@b.c");
    ASSERT_FALSE(results[1].ok());
    EXPECT_EQ(std::get<SupaError>(results[1].error()), SupaError::badResponse());
}
