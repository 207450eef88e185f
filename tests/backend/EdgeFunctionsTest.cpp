/*
 * Tests the client's calls to server functions: the brain request envelope with the local day and
 * time-zone offset, streaming requests, transcription, witness links, account deletion and
 * pairing. TimeZoneGuard pins the process time zone for one test so that day keys and offsets are
 * deterministic. The queue supplies both wall time and monotonic time. Clients built with a
 * latency callback report the called action, its start time and its success; the last test feeds
 * these into the Latency store and reads them back from its file.
 */
#include "BackendFixture.h"
#include "InlineSerialQueue.h"
#include "TempFolder.h"
#include "TimeZoneGuard.h"
#include "platform/RecordFile.h"
#include "store/Latency.h"

using namespace std::chrono;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Builds a UTC wall time from calendar fields through sys_days, cast to the system clock's
// duration so it compares with the queue's wall time.
WallTime utc(int y, unsigned mo, unsigned d, int h, int mi)
{
    return time_point_cast<system_clock::duration>(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi});
}

// One zone case: a POSIX TZ string, the wall time to set, and the offset in minutes and local day
// key that the brain body must carry.
struct ZoneCase {
    const char* name;
    const char* tz;
    WallTime now;
    int offsetMinutes;
    const char* dayKey;
};
void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.name; }

class BrainEnvelopeTest : public BackendTest, public ::testing::WithParamInterface<ZoneCase> {};

} // namespace

// The body carries the local day and the signed offset east of UTC in minutes, both taken from the
// pinned zone at the queue's wall time.
TEST_P(BrainEnvelopeTest, CarriesTheLocalDayAndOffset)
{
    const ZoneCase& c = GetParam();
    TimeZoneGuard zone(c.tz);
    queue.setWallTime(c.now);
    supa->callBrain("get_prefs", json::object(), "t", [](auto) {});
    EXPECT_EQ(pathOf(sent()), "/functions/v1/brain");
    EXPECT_EQ(bodyOf(sent()), json({{"action", "get_prefs"}, {"dayKey", c.dayKey}, {"tzOffsetMinutes", c.offsetMinutes}}));
}

// POSIX TZ strings invert the sign, so <-0330>3:30 lies west of UTC. In that case 02:00 UTC minus
// 3h30 is 22:30 on the previous local day, giving offset -210. In the last case 18:20 UTC plus
// 5h45 is 00:05 on the next day, giving offset 345.
INSTANTIATE_TEST_SUITE_P(Zones, BrainEnvelopeTest,
    ::testing::Values(ZoneCase{"Utc", "UTC0", utc(2026, 3, 1, 12, 0), 0, "2026-03-01"},
        // St John's in winter: the UTC day has begun, the local one not.
        ZoneCase{"MinusThreeThirty", "<-0330>3:30", utc(2026, 1, 2, 2, 0), -210, "2026-01-01"},
        // Kathmandu, five minutes after local midnight.
        ZoneCase{"PlusFiveFortyFive", "<+0545>-5:45", utc(2026, 1, 1, 18, 20), 345, "2026-01-02"}));

// Caller keys are merged over the envelope, so action and dayKey can be replaced while
// tzOffsetMinutes is still added. The latency sample still names the action the caller asked for,
// and records false for the 500.
TEST_F(BackendTest, ExtraKeysOverrideTheEnvelopeAndLatencyKeepsTheCalledAction)
{
    TimeZoneGuard zone("UTC0");
    std::vector<std::pair<std::string, bool>> samples;
    // A second client whose latency callback collects each sample's action name and success.
    auto timed = std::make_shared<SupabaseClient>(BackendConfig{kBase, kKey}, http, queue, queue.clock(),
        [&](const std::string& action, MonoTime, bool ok) { samples.emplace_back(action, ok); });
    std::optional<SupabaseClient::BytesResult> reply;
    http.enqueue(500, "down");
    timed->callBrain("pickup_withdraw", {{"dayKey", "2025-12-31"}, {"action", "other"}, {"commitmentId", "c1"}}, "t",
        [&](SupabaseClient::BytesResult r) { reply = std::move(r); });
    queue.runUntilIdle();

    EXPECT_EQ(bodyOf(sent()), json({{"action", "other"}, {"dayKey", "2025-12-31"}, {"tzOffsetMinutes", 0}, {"commitmentId", "c1"}}));
    ASSERT_TRUE(reply && !reply->ok());
    // A non-2xx reply surfaces as an HTTP error carrying both the status and the body.
    EXPECT_EQ(std::get<SupaError>(reply->error()), SupaError::http(500, "down"));
    EXPECT_EQ(samples, (std::vector<std::pair<std::string, bool>>{{"pickup_withdraw", false}}));
}

// Stream requests are only returned for the caller to send, so nothing reaches the fake. The brain
// stream reuses the envelope, adds stream:true and has a 60 s timeout. The AI stream puts the
// payload under snapshot and the action under mode.
TEST_F(BackendTest, StreamRequestsAreBuiltNotSent)
{
    TimeZoneGuard zone("UTC0");
    const auto brain = supa->brainStreamRequest("assistant_turn", {{"turns", json::array()}}, "t");
    const auto ai = supa->qelAIStreamRequest("next_move", {{"title", "Essay"}}, "t");
    EXPECT_TRUE(http.requests().empty());
    ASSERT_TRUE(brain && ai);
    EXPECT_EQ(brain->header("Accept"), "text/event-stream");
    EXPECT_EQ(brain->timeout, 60s);
    EXPECT_EQ(bodyOf(*brain)["stream"], true);
    EXPECT_EQ(bodyOf(*brain)["action"], "assistant_turn");
    EXPECT_EQ(ai->url, std::string(kBase) + "/functions/v1/qel-ai");
    EXPECT_EQ(bodyOf(*ai), json({{"mode", "next_move"}, {"snapshot", {{"title", "Essay"}}}, {"stream", true}}));
}

// Transcript text is trimmed. Text that is blank after trimming, a text value that is not a
// string, and a reply that is not an object all give nullopt.
TEST_F(BackendTest, TranscriptsAreTrimmedAndBlankOnesAreNothing)
{
    std::vector<std::optional<std::string>> texts;
    for (const char* reply : {R"({"text":"  hello \n"})", R"({"text":" \n\t "})", R"({"text":5})", R"(["hello"])"}) {
        http.enqueue(200, reply);
        supa->transcribe("UklGRg==", "t", [&](std::optional<std::string> text) { texts.push_back(std::move(text)); });
    }
    queue.runUntilIdle();
    // The audio string is sent unchanged, with the mime type fixed to audio/wav.
    EXPECT_EQ(bodyOf(sent()), json({{"audio", "UklGRg=="}, {"mime", "audio/wav"}}));
    EXPECT_EQ(texts, (std::vector<std::optional<std::string>>{"hello", std::nullopt, std::nullopt, std::nullopt}));
}

// Create returns one row from link, and list returns rows from links. The list decodes all or
// nothing: a row lacking token, links that is not an array, or no links key each give nullopt.
TEST_F(BackendTest, WitnessRepliesDecodeWholeOrNotAtAll)
{
    std::optional<SupabaseClient::WitnessLinkRow> created;
    std::vector<std::optional<std::vector<SupabaseClient::WitnessLinkRow>>> lists;
    http.enqueue(200, R"({"link":{"id":"w1","name":"Ana","token":"tok","status":"active"}})");
    supa->witnessLink("Ana", "t", [&](auto row) { created = std::move(row); });
    for (const char* reply : {R"({"links":[{"id":"w1","name":"Ana","token":"tok"},{"id":"w2","name":"Bo","token":"tok2"}]})",
             R"({"links":[{"id":"w1","name":"Ana","token":"tok"},{"id":"w2","name":"Bo"}]})", R"({"links":{}})", R"({})"}) {
        http.enqueue(200, reply);
        supa->witnessLinks("t", [&](auto rows) { lists.push_back(std::move(rows)); });
    }
    queue.runUntilIdle();

    // Requests are sent in the order issued: sent(0) is the create and sent(1) the first list
    // call.
    EXPECT_EQ(bodyOf(sent(0)), json({{"action", "create"}, {"name", "Ana"}}));
    EXPECT_EQ(bodyOf(sent(1)), json({{"action", "list"}}));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->token, "tok");
    EXPECT_EQ(created->status, "active");
    ASSERT_EQ(lists.size(), 4u);
    ASSERT_TRUE(lists[0]);
    EXPECT_EQ(lists[0]->size(), 2u);
    // A list that cannot be read whole is no list, never an empty one.
    EXPECT_FALSE(lists[1]); // one row without a token
    EXPECT_FALSE(lists[2]);
    EXPECT_FALSE(lists[3]);
}

// Revoke and account deletion report success only for status 200; a 204 counts as failure. The
// loop interleaves the two calls, so flags alternate revoke then delete for each status.
TEST_F(BackendTest, FlagCallsSucceedOnTwoHundredOnly)
{
    std::vector<bool> flags;
    auto keep = [&](bool ok) { flags.push_back(ok); };
    for (int status : {200, 204}) {
        http.enqueue(status, "");
        supa->witnessRevoke("w1", "t", keep);
        http.enqueue(status, "");
        supa->deleteAccount("t", keep);
    }
    queue.runUntilIdle();
    EXPECT_EQ(bodyOf(sent(0)), json({{"action", "revoke"}, {"id", "w1"}}));
    EXPECT_EQ(bodyOf(sent(1)), json({{"deleteAccount", true}}));
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, false}));
}

// The callback gets an optional code and an unauthorized flag. Only a 401 sets the flag; a 500
// gives neither a code nor the flag.
TEST_F(BackendTest, PairingCodeReportsAnUnauthorisedAnswer)
{
    std::vector<std::pair<std::optional<SupabaseClient::PairingCode>, bool>> answers;
    for (auto [status, body] : std::vector<std::pair<int, std::string>>{
             {200, R"({"code":"K7Q2XM","expiresAt":1767258600000,"id":"l1"})"}, {200, R"({"code":"K7Q2XM"})"}, {401, "{}"}, {500, "{}"}}) {
        http.enqueue(status, body);
        supa->createPairingCode("t", [&](auto code, bool unauthorized) { answers.emplace_back(std::move(code), unauthorized); });
    }
    queue.runUntilIdle();

    ASSERT_EQ(answers.size(), 4u);
    ASSERT_TRUE(answers[0].first);
    EXPECT_EQ(answers[0].first->code, "K7Q2XM");
    // expiresAt is decoded as a floating-point number.
    EXPECT_EQ(answers[0].first->expiresAt, 1767258600000.0);
    EXPECT_EQ(answers[0].first->id, "l1");
    EXPECT_FALSE(answers[0].second);
    EXPECT_FALSE(answers[1].first); // no expiresAt
    EXPECT_FALSE(answers[1].second);
    EXPECT_FALSE(answers[2].first);
    EXPECT_TRUE(answers[2].second); // the caller forces a refresh
    EXPECT_FALSE(answers[3].second);
}

// Consumed is true only when the first row has a non-null consumed_at. A null value, no rows, or
// an object instead of an array all give false.
TEST_F(BackendTest, PairingIsConsumedOnlyWhenTheFirstRowHasATime)
{
    std::vector<bool> consumed;
    for (const char* reply : {R"([{"consumed_at":"2026-01-01T09:00:00.000Z"}])", R"([{"consumed_at":null}])", "[]", R"({"consumed_at":"x"})"}) {
        http.enqueue(200, reply);
        supa->pairingConsumed("l1", "t", [&](bool ok) { consumed.push_back(ok); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent()), "/rest/v1/device_links?select=consumed_at&id=eq.l1&limit=1");
    EXPECT_EQ(consumed, (std::vector<bool>{true, false, false, false}));
}

// 1.25 s of monotonic time is recorded as 1250 ms, even though wall time moves back an hour before
// the reply, so the duration comes from the monotonic clock alone.
TEST_F(BackendTest, ThePlanningCallsLatencyIsMeasuredOnTheMonotonicClockAlone)
{
    TempFolder folder;
    InlineSerialQueue writer;
    Latency latency(writer, queue.clock(), folder / "latency.json");
    auto timed = std::make_shared<SupabaseClient>(BackendConfig{kBase, kKey}, http, queue, queue.clock(),
        [&](const std::string& action, MonoTime startedAt, bool ok) { latency.record(action, startedAt, ok); });
    timed->callBrain("plan_day", json::object(), "t", [](auto) {});
    queue.advanceBy(1.25s);
    queue.shiftWall(-1h); // the system time is set back while the call runs
    // The pending request is answered only now, after both clocks moved, so the measured span
    // covers the whole call.
    http.completeLast(200, "{}");
    queue.runUntilIdle();
    const auto samples = RecordFile::read<std::vector<Latency::Sample>>(folder / "latency.json");
    ASSERT_TRUE(samples && samples->size() == 1u);
    EXPECT_EQ(samples->front().action, "plan_day");
    EXPECT_EQ(samples->front().ms, 1250);
    EXPECT_TRUE(samples->front().ok);
}
