/*
 * Exercises the dev server's auth endpoints end to end. These cover e-mail one-time codes
 * (sending, verifying, limits, expiry and the codes file), refresh-token rotation with a grace
 * window and revocation of a replayed family, refusal of bad access tokens on both the REST and
 * function surfaces, and identity-token grants. Fixture helpers post JSON with the publishable
 * key. `server.advanceClock` moves the server's clock so that rate limits, code lifetimes and the
 * rotation grace can be crossed without waiting. `isDeadSessionVerdict` encodes the client's
 * sign-out rule, so refresh failures are asserted in the terms the client acts on.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "auth/AuthService.h"
#include "auth/Crypto.h"
#include "auth/Hs256Jwt.h"
#include "auth/TokenIssuer.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The program signs the user out only on 400, 401 or 403 with one of these
// in the lower-cased body.
bool isDeadSessionVerdict(const HttpResponse& response)
{
    // Each marker is matched as a substring of the lower-cased body. For example, status 400 with
    // body {"error":"Invalid_Grant"} gives true, while the same body with status 500 gives false.
    static const std::vector<std::string> markers = {"invalid_grant", "invalid refresh token", "refresh token not found", "refresh_token_not_found",
        "already used", "refresh_token_already_used", "revoked", "user not found", "user_not_found", "user is banned", "user_banned"};
    std::string body = response.body;
    // The character goes through unsigned char because passing a negative char to std::tolower is
    // undefined.
    std::transform(body.begin(), body.end(), body.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool marked = std::any_of(markers.begin(), markers.end(), [&](const std::string& m) { return body.find(m) != std::string::npos; });
    return (response.status == 400 || response.status == 401 || response.status == 403) && marked;
}

class AuthFlowTest : public ::testing::Test {
protected:
    // create_user is true, so an unknown address gets an account and a code.
    HttpResponse otp(const std::string& email) { return client.send("POST", "/auth/v1/otp", Json{{"email", email}, {"create_user", true}}.dump(), server.publishableKey()); }
    HttpResponse verify(const std::string& email, const std::string& code)
    {
        return client.send("POST", "/auth/v1/verify", Json{{"type", "email"}, {"email", email}, {"token", code}}.dump(), server.publishableKey());
    }
    HttpResponse refresh(const std::string& token)
    {
        return client.send("POST", "/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", token}}.dump(), server.publishableKey());
    }
    // Always returns an eight-digit code that differs from the real one: "00000000" unless the
    // real code is exactly that, in which case "11111111".
    std::string wrongOf(const std::string& code) { return code == "00000000" ? "11111111" : "00000000"; }

    DevServerHarness server;
    DevServerClient client{server};
};

} // namespace

TEST_F(AuthFlowTest, SignsInWithAnEightDigitCodeThatWorksOnce)
{
    { std::ofstream(server.codesFile()) << ""; } // left behind, readable by others
    ::chmod(server.codesFile().c_str(), 0644);
    // The address has surrounding spaces and capitals. The code is then looked up under the
    // trimmed, lower-cased form, so the server normalises addresses.
    const auto asked = otp("  Ana@Example.com ");
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(asked.body, "{}");
    const auto code = server.latestCode("ana@example.com");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 8u);
    EXPECT_TRUE(std::all_of(code->begin(), code->end(), ::isdigit));
    struct stat info {};
    // The codes file was created beforehand with mode 0644 and is expected at 0600 afterwards, so
    // the server tightens permissions on an existing file instead of leaving them.
    ASSERT_EQ(::stat(server.codesFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream codes(server.codesFile());
    std::string header;
    // The first line is a tab-separated header naming the columns.
    std::getline(codes, header);
    EXPECT_EQ(header, "valid_until\temail\tcode");

    const auto verified = verify("ana@example.com", *code);
    ASSERT_EQ(verified.status, 200) << "the client accepts 200 only";
    const Json reply = DevServerClient::json(verified);
    EXPECT_TRUE(reply["access_token"].is_string());
    EXPECT_TRUE(reply["refresh_token"].is_string());
    EXPECT_EQ(reply["expires_in"], 3600);
    EXPECT_TRUE(reply["expires_at"].is_number_integer());
    EXPECT_TRUE(reply["user"]["id"].is_string());
    EXPECT_EQ(reply["user"]["email"], "ana@example.com");

    // The fields follow the order id, email, access token, refresh token, which later tests also
    // use when building a User by hand.
    DevServerClient::User user{reply["user"]["id"], "ana@example.com", reply["access_token"], reply["refresh_token"]};
    EXPECT_EQ(client.get(user, "/rest/v1/commitments?select=id").status, 200);
    // Reusing a code that has already been accepted gets 403 with error_code "otp_expired".
    const auto again = verify("ana@example.com", *code);
    EXPECT_EQ(again.status, 403) << "a code is single use";
    EXPECT_EQ(DevServerClient::json(again)["error_code"], "otp_expired");
}

TEST_F(AuthFlowTest, FiveWrongTriesOrTenMinutesEndACode)
{
    ASSERT_EQ(otp("bo@example.com").status, 200);
    const std::string code = *server.latestCode("bo@example.com");
    // Five wrong tries each get 403. After them the correct code is refused with 429, so the code
    // is spent by the count, not by its own mismatch.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(verify("bo@example.com", wrongOf(code)).status, 403);
    const auto exhausted = verify("bo@example.com", code);
    EXPECT_EQ(exhausted.status, 429) << "the right code after five wrong tries";
    EXPECT_EQ(DevServerClient::json(exhausted)["error_code"], "over_request_rate_limit");
    EXPECT_EQ(DevServerClient::json(exhausted)["msg"], "Too many wrong codes for this address: request a new code.");

    // 61 s clears the per-address limit of one send per minute. The next advance, 10 min + 1 s,
    // passes the fresh code's lifetime.
    server.advanceClock(61s); // past the one-a-minute limit
    ASSERT_EQ(otp("bo@example.com").status, 200);
    const std::string fresh = *server.latestCode("bo@example.com");
    server.advanceClock(10min + 1s);
    EXPECT_EQ(verify("bo@example.com", fresh).status, 403) << "expired";
}

TEST_F(AuthFlowTest, CodeRequestsAreLimitedAndChecked)
{
    EXPECT_EQ(otp("cy@example.com").status, 200);
    // A second request for the same address within the minute gets 429.
    EXPECT_EQ(otp("cy@example.com").status, 429);
    server.advanceClock(61s);
    EXPECT_EQ(otp("cy@example.com").status, 200);
    // Each malformed address gets 400, and none leaves a code behind.
    for (const char* bad : {"", "not-an-address", "a@b", "two@@example.com", "x y@example.com"}) EXPECT_EQ(otp(bad).status, 400) << bad;
    EXPECT_FALSE(server.latestCode("not-an-address"));
}

TEST_F(AuthFlowTest, WithoutSignUpsKnownAndUnknownAddressesGetTheSameAnswer)
{
    // `signIn` used up this address's send for the minute, so the clock moves 61 s before the
    // comparison starts.
    client.signIn("known@example.com");
    server.advanceClock(61s);
    auto ask = [&](const std::string& email) {
        return client.send("POST", "/auth/v1/otp", Json{{"email", email}, {"create_user", false}}.dump(), server.publishableKey());
    };
    const auto known = ask("known@example.com");
    const auto unknown = ask("nobody@example.com");
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(unknown.status, known.status);
    EXPECT_EQ(unknown.body, known.body);
    EXPECT_FALSE(server.latestCode("nobody@example.com")) << "no code, and so no account, for the unknown address";
    // The second round of asks falls within the same minute, so both addresses should now be
    // rate-limited the same way.
    EXPECT_EQ(ask("nobody@example.com").status, ask("known@example.com").status) << "the per-address limit treats both alike";

    // Wrong codes are counted and end alike for both.
    for (int i = 0; i <= AuthService::kMaxWrongTries; ++i) {
        // An unknown address gets the same status and body as a known one on every wrong try,
        // including the last one past `AuthService::kMaxWrongTries`.
        const auto toKnown = verify("known@example.com", "12345678");
        const auto toUnknown = verify("nobody@example.com", "12345678");
        EXPECT_EQ(toUnknown.status, toKnown.status) << "try " << i + 1;
        EXPECT_EQ(toUnknown.body, toKnown.body) << "try " << i + 1;
    }
    // After `kMaxWrongTries + 1` wrong tries, the unknown address is locked out with 429, just
    // like a real one.
    EXPECT_EQ(verify("nobody@example.com", "12345678").status, 429);
}

TEST_F(AuthFlowTest, OneClientCanHaveOnlySoManyCodesSentAMinute)
{
    // Each send uses a new address, so only the per-client limit can stop the next one.
    for (int i = 0; i < AuthService::kSendsPerClientPerMinute; ++i) ASSERT_EQ(otp("u" + std::to_string(i) + "@example.com").status, 200) << i;
    EXPECT_EQ(otp("one-more@example.com").status, 429) << "a new address each time does not get past the client's limit";
    EXPECT_FALSE(server.latestCode("one-more@example.com"));
    server.advanceClock(61s);
    EXPECT_EQ(otp("one-more@example.com").status, 200);
}

TEST_F(AuthFlowTest, RefreshRotatesForgivesALostReplyAndEndsAReplayedFamily)
{
    const auto user = client.signIn("di@example.com");
    // A successful refresh must return a refresh token different from the one sent, for the same
    // user.
    const auto first = refresh(user.refreshToken);
    ASSERT_EQ(first.status, 200);
    const Json rotated = DevServerClient::json(first);
    EXPECT_NE(rotated["refresh_token"], user.refreshToken);
    EXPECT_EQ(rotated["user"]["id"], user.id);

    // The first reply was lost: the same token again, within the grace, gets a fresh pair.
    const auto retried = refresh(user.refreshToken);
    // Sending the parent token again within `TokenIssuer::kRotationGrace` still succeeds and
    // issues another new pair.
    ASSERT_EQ(retried.status, 200) << retried.body;
    const Json current = DevServerClient::json(retried);
    // Once the retry succeeds, the pair from the first, lost reply is dead. Only the newest child
    // stays valid.
    EXPECT_TRUE(isDeadSessionVerdict(refresh(rotated["refresh_token"]))) << "the pair of the lost reply is replaced";

    // Past the grace, presenting the parent counts as a replay. That revokes the whole family,
    // including the current child.
    server.advanceClock(TokenIssuer::kRotationGrace + 1s);
    EXPECT_TRUE(isDeadSessionVerdict(refresh(user.refreshToken))) << "a replay after the grace";
    EXPECT_TRUE(isDeadSessionVerdict(refresh(current["refresh_token"]))) << "the whole family is revoked";
    // The current access token has not reached its 3600 s lifetime, yet it is refused with 401
    // because its family was revoked.
    DevServerClient::User stale{user.id, user.email, current["access_token"], ""};
    EXPECT_EQ(client.get(stale, "/rest/v1/commitments?select=id").status, 401);

    // An unknown token and a body with no token both must produce a verdict that signs the client
    // out.
    EXPECT_TRUE(isDeadSessionVerdict(refresh("no-such-token")));
    const auto empty = client.send("POST", "/auth/v1/token?grant_type=refresh_token", "{}", server.publishableKey());
    EXPECT_TRUE(isDeadSessionVerdict(empty));
}

TEST_F(AuthFlowTest, TheGraceRunsFromTheLatestRotationThroughTheRetryLadder)
{
    const auto user = client.signIn("ed@example.com");
    ASSERT_EQ(refresh(user.refreshToken).status, 200); // this reply and the next ones are lost
    Json last;
    // Each retry rotates again and restarts the grace, so the waits of 2, 5 and 15 s are each
    // measured from the latest rotation, not from the first.
    for (const auto step : {2s, 5s, 15s}) { // the client's waits between tries
        server.advanceClock(step);
        const auto retried = refresh(user.refreshToken);
        ASSERT_EQ(retried.status, 200) << "a retry " << step.count() << " s after the one before: " << retried.body;
        last = DevServerClient::json(retried);
    }
    server.advanceClock(TokenIssuer::kRotationGrace + 1s);
    EXPECT_TRUE(isDeadSessionVerdict(refresh(user.refreshToken))) << "past the grace, the parent is a replay";
    EXPECT_TRUE(isDeadSessionVerdict(refresh(last["refresh_token"]))) << "and the family ends";
}

TEST_F(AuthFlowTest, RefusedAccessTokensGet401InEachSurfacesStyle)
{
    const auto user = client.signIn("ed@example.com");
    // A header declaring "alg":"none", used to build an unsigned token.
    const std::string header = Crypto::base64Url(R"({"alg":"none","typ":"JWT"})");
    // Returns everything after the first dot, so the following `substr` cuts out just the payload
    // segment.
    const auto parts = [&](const std::string& token) { return token.substr(token.find('.') + 1); };
    // Combines the "none" header with the real payload and an empty signature.
    const std::string unsignedToken = header + "." + parts(user.accessToken).substr(0, parts(user.accessToken).find('.')) + ".";
    std::string tampered = user.accessToken;
    // An HS256 signature is 32 bytes, which is 43 base64url characters. The lowest bits of the
    // last character carry no data, so an A/B swap there could decode to the same bytes. The
    // second-to-last character is changed instead.
    tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
    // The claims look valid and expire in 2100, so only the signing key is wrong.
    const std::string otherKey = Hs256Jwt::sign(Json{{"sub", user.id}, {"role", "authenticated"}, {"exp", 4102444800}, {"session_id", "x"}},
        "a-key-that-is-not-the-servers-signing-key");
    // Each bad token goes to both surfaces, and each must answer 401 in its own style: PGRST301
    // for REST, "unauthorized" for functions. The list includes the empty string and the
    // publishable key, which is not a user token.
    for (const std::string& bad : {std::string(), server.publishableKey(), unsignedToken, tampered, otherKey, std::string("garbage")}) {
        const auto rest = client.send("GET", "/rest/v1/commitments?select=id", "", bad);
        EXPECT_EQ(rest.status, 401) << bad;
        EXPECT_EQ(DevServerClient::json(rest)["code"], "PGRST301");
        const auto function = client.send("POST", "/functions/v1/brain", R"({"action":"refresh_context"})", bad);
        EXPECT_EQ(function.status, 401);
        EXPECT_EQ(DevServerClient::json(function)["error"], "unauthorized");
    }
    // A valid access token paired with a wrong apikey header is refused for the key, with the
    // message "Invalid API key".
    const auto noKey = client.send("GET", "/rest/v1/commitments", "", user.accessToken, {{"apikey", "wrong"}});
    EXPECT_EQ(noKey.status, 401);
    EXPECT_EQ(DevServerClient::json(noKey)["message"], "Invalid API key");

    // 3601 s is one second past expires_in. An expired token gets PGRST303, not the PGRST301 given
    // to malformed tokens.
    server.advanceClock(3601s);
    const auto expired = client.get(user, "/rest/v1/commitments?select=id");
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(DevServerClient::json(expired)["code"], "PGRST303");
}

TEST_F(AuthFlowTest, IdentityTokensAreRefusedWithoutATestIssuer)
{
    // The default harness is built without an identity issuer, so id_token grants are disabled.
    const auto response = client.send("POST", "/auth/v1/token?grant_type=id_token", R"({"provider":"apple","id_token":"x.y.z"})", server.publishableKey());
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(DevServerClient::json(response)["error_code"], "provider_disabled");
}

TEST(IdentityTokenTest, AcceptsOnlyTheConfiguredIssuersLiveTokens)
{
    const std::string secret = "identity-test-secret-that-is-long-enough";
    DevServerHarness server(DevServerHarness::Options{"https://issuer.test", secret});
    DevServerClient client(server);
    const long long later = 4102444800; // 2100
    auto grant = [&](const Json& claims, const std::string& key) {
        return client.send("POST", "/auth/v1/token?grant_type=id_token", Json{{"provider", "apple"}, {"id_token", Hs256Jwt::sign(claims, key)}}.dump(),
            server.publishableKey());
    };
    const Json good{{"iss", "https://issuer.test"}, {"sub", "apple-001"}, {"email", "fa@example.com"}, {"exp", later}};
    const auto first = grant(good, secret);
    ASSERT_EQ(first.status, 200) << first.body;
    // The same subject from the same issuer signs in to the same user id on a second grant.
    const auto again = grant(good, secret);
    EXPECT_EQ(DevServerClient::json(again)["user"]["id"], DevServerClient::json(first)["user"]["id"]);
    EXPECT_EQ(DevServerClient::json(first)["user"]["email"], "fa@example.com");

    Json otherIssuer = good;
    otherIssuer["iss"] = "https://elsewhere.test";
    Json expired = good;
    expired["exp"] = 1000;
    // A wrong issuer, an expiry long past (exp 1000), and a wrong signing key are each refused
    // with 400.
    EXPECT_EQ(grant(otherIssuer, secret).status, 400);
    EXPECT_EQ(grant(expired, secret).status, 400);
    EXPECT_EQ(grant(good, "some-other-signing-key-of-enough-length").status, 400);
}
