#include "BackendFixture.h"

using namespace std::chrono_literals;

namespace {

// Runs a plain edge-function call (okCodes {200}) or the moves write
// (okCodes {200, 204}) and reports its outcome.
struct StatusCase {
    const char* name;
    int status;
    std::string body;
    bool accepted;
};
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

} // namespace

TEST_F(BackendTest, EveryRequestCarriesTheCommonHeadersInOrder)
{
    supa->fetchCommitmentStatuses("token-1", [](auto) {});
    supa->requestCode("a@b.c", [](auto) {});
    supa->fetchCommitmentStatuses("", [](auto) {});

    const HttpRequest& get = sent(0);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.url, std::string(kBase) + "/rest/v1/commitments?select=status&limit=1000");
    ASSERT_EQ(get.headers.size(), 3u);
    EXPECT_EQ(get.headers[0], (std::pair<std::string, std::string>{"apikey", kKey}));
    EXPECT_EQ(get.headers[1], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
    EXPECT_EQ(get.headers[2], (std::pair<std::string, std::string>{"Authorization", "Bearer token-1"}));
    EXPECT_TRUE(get.body.empty());
    EXPECT_EQ(get.timeout, 60s);

    // The authentication calls have no user token yet: the key stands in.
    EXPECT_EQ(sent(1).header("Authorization"), std::string("Bearer ") + kKey);
    // An empty token is sent as it is, never checked.
    EXPECT_EQ(sent(2).header("Authorization"), "Bearer ");
}

TEST_F(BackendTest, FailuresKeepTheirStatusBodyAndPlatformError)
{
    std::vector<SupabaseClient::BytesResult> results;
    auto keep = [&](SupabaseClient::BytesResult r) { results.push_back(std::move(r)); };
    http.enqueue(500, std::string("\xff\xfe", 2));
    http.enqueue(201, "{\"made\":1}");
    http.enqueue(FakeHttpTransport::networkError("The Internet connection appears to be offline."));
    supa->callQelAI("recovery", nlohmann::json::object(), "t", keep);
    supa->callQelAI("recovery", nlohmann::json::object(), "t", keep);
    supa->callQelAI("recovery", nlohmann::json::object(), "t", keep);
    queue.runUntilIdle();

    ASSERT_EQ(results.size(), 3u);
    // A body that is not UTF-8 reads as empty text, so the text ends in a blank.
    EXPECT_EQ(errorDescription(results[0].error()), "Server error 500: ");
    // Another success status is still a failure where only 200 is accepted.
    EXPECT_EQ(errorDescription(results[1].error()), "Server error 201: {\"made\":1}");
    ASSERT_TRUE(std::holds_alternative<TransportError>(results[2].error()));
    EXPECT_EQ(errorDescription(results[2].error()), "The Internet connection appears to be offline.");
    EXPECT_EQ(SupaError::badResponse().errorDescription(), "Unexpected response from server.");
}

TEST_F(BackendTest, LogDescriptionsCutServerBodies)
{
    const std::string body(500, 'x');
    const BackendError error = SupaError::http(400, body);
    EXPECT_EQ(errorDescription(error), "Server error 400: " + body);
    EXPECT_EQ(logDescription(error), "Server error 400: " + std::string(200, 'x') + "…");
    EXPECT_EQ(logDescription(SupaError::http(404, "short")), "Server error 404: short");
}

class OkCodesTest : public BackendTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(OkCodesTest, OnlyTheOperationsOwnStatusesSucceed)
{
    // forgetMemory-like writes accept {200, 204}; the session-event insert
    // {200, 201, 204}; a read {200} only.
    const StatusCase& c = GetParam();
    std::optional<bool> inserted;
    std::optional<bool> consumed;
    http.enqueue(c.status, c.body);
    supa->insertSessionEvent("sev_mac_1", "s1", 1, {{"type", "pause"}}, 0, "t", [&](bool ok) { inserted = ok; });
    http.enqueue(c.status, c.body);
    supa->pairingConsumed("link-1", "t", [&](bool ok) { consumed = ok; });
    queue.runUntilIdle();
    EXPECT_EQ(inserted, c.accepted);
    EXPECT_EQ(consumed, c.status == 200 && c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Statuses, OkCodesTest,
    ::testing::Values(StatusCase{"Ok", 200, "[{\"consumed_at\":\"2026-01-01T09:00:00.000Z\"}]", true},
        StatusCase{"Created", 201, "[{\"consumed_at\":\"2026-01-01T09:00:00.000Z\"}]", true}, StatusCase{"NoContent", 204, "", true},
        StatusCase{"Conflict", 409, "{}", false}, StatusCase{"ServerError", 500, "oops", false}));

TEST_F(BackendTest, AnUnsafeBackendAddressSendsNothing)
{
    // Plain http to another machine would carry tokens in the clear.
    auto unsafe = std::make_shared<SupabaseClient>(BackendConfig{"http://backend.example.com", kKey}, http, queue, queue.clock());
    std::optional<SupabaseClient::SessionResult> result;
    unsafe->refresh("r", [&](SupabaseClient::SessionResult r) { result = std::move(r); });
    EXPECT_FALSE(unsafe->brainStreamRequest("assistant_turn", {}, "t").has_value());
    EXPECT_FALSE(result.has_value()); // later, like every completion
    queue.runUntilIdle();

    EXPECT_TRUE(http.requests().empty());
    ASSERT_TRUE(result && !result->ok());
    ASSERT_TRUE(std::holds_alternative<TransportError>(result->error()));
    EXPECT_EQ(std::get<TransportError>(result->error()).kind, TransportError::Kind::badUrl);
}
