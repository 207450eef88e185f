/*
 * Checks the four reads the growth tree makes against two users: sessions with a start time taken
 * from JSON data, commitment statuses, and two profile values from app_state. Each read must
 * return only the caller's own rows.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"

#include <gtest/gtest.h>

namespace {

// The growth tree's four reads, as the program sends them, answer the
// caller's own rows only.
class GrowthReadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both users are signed in before each test; only ana gets data.
        ana = client.signIn("ana@example.com");
        ben = client.signIn("ben@example.com");
    }
    Json read(const DevServerClient::User& who, const std::string& pathAndQuery) { return DevServerClient::json(client.get(who, pathAndQuery)); }

    // %3E%3E and %3E are URL-encoded ->> and ->, which select a key from a JSON column under the
    // alias written before the colon.
    static inline const std::string kSessions = "/rest/v1/sessions?select=state,actual_start_ms:data-%3E%3EactualStart&limit=2000";
    static inline const std::string kStatuses = "/rest/v1/commitments?select=status&limit=1000";
    static std::string floorOf(const std::string& id) { return "/rest/v1/profiles?select=floor:app_state-%3EgrowthFloor&id=eq." + id; }
    static std::string ambientOf(const std::string& id) { return "/rest/v1/profiles?select=ambient:app_state-%3EambientBg&id=eq." + id; }

    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User ana, ben;
};

} // namespace

TEST_F(GrowthReadsTest, EachUserReadsTheirOwnGrowth)
{
    // Ana gets one completed commitment and one session linked to it. The session's start is
    // stored as a string of digits and read back as that same string.
    const std::string commitment = client.seedCommitment(ana, Json{{"title", "Report"}, {"status", "completed"}})["id"];
    client.seed(ana, "sessions",
        Json::array({Json{{"commitment_id", commitment}, {"state", "completed"}, {"mode", "guard"}, {"owner_device", "mac"},
            {"data", Json{{"actualStart", "1773921600000"}}}}}));
    // The ambient switch through the program's own call; the floor is the
    // hosted server's to write, and here nothing writes it.
    const auto stored = client.brain(ana, "set_prefs", Json{{"ambientBg", false}});
    ASSERT_EQ(stored.status, 200) << stored.body;

    EXPECT_EQ(read(ana, kSessions), (Json::array({Json{{"state", "completed"}, {"actual_start_ms", "1773921600000"}}})));
    EXPECT_EQ(read(ana, kStatuses), (Json::array({Json{{"status", "completed"}}})));
    // The floor reads as null because nothing wrote it. The ambient value is false because
    // set_prefs stored it.
    EXPECT_EQ(read(ana, floorOf(ana.id)), (Json::array({Json{{"floor", nullptr}}})));
    EXPECT_EQ(read(ana, ambientOf(ana.id)), (Json::array({Json{{"ambient", false}}})));

    EXPECT_EQ(read(ben, kSessions), Json::array());
    EXPECT_EQ(read(ben, kStatuses), Json::array());
    // Asking for another user's profile by id gives an empty array, not an error.
    EXPECT_EQ(read(ben, floorOf(ana.id)), Json::array()) << "another user's profile is not read";
    EXPECT_EQ(read(ben, floorOf(ben.id)), (Json::array({Json{{"floor", nullptr}}}))) << "no floor stored";
}
