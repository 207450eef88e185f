/*
 * Drives the dev server's REST table endpoints through a signed-in client and checks the rules a
 * caller depends on. It covers how select aliases and `->`/`->>` paths shape rows, how filters,
 * `order` and `limit` pick them, and how the `Prefer` header chooses status and body. It also
 * covers guarded, upserting and once-only writes, and which methods, tables and columns are
 * refused. The fixture's SetUp signs one user in and seeds one commitment whose id the tests
 * reuse. `read` wraps a GET that must answer 200 with an array. gtest builds a new fixture, and
 * with it a new harness object, for each TEST_F.
 */
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "WireTime.h"
#include "platform/PercentEncoding.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

// True only for a string of exactly this shape: three fraction digits and a literal `Z`. So
// `2026-03-03T10:00:00Z` or a value ending in `+01:00` fails. A non-string returns false before
// the regex is tried.
bool isIsoWithMillis(const Json& value)
{
    // Static so the pattern is compiled once and shared by every call.
    static const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    return value.is_string() && std::regex_match(value.get<std::string>(), form);
}

// Each test starts from one signed-in user and one seeded commitment; `id` holds that commitment's
// id for building `id=eq.` filters.
class RestTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every request below is sent as this user, so the token, not the query, decides whose
        // rows are seen.
        user = client.signIn("ha@example.com");
        // The seed mixes kinds on purpose: numbers (`plannedMinutes`, `planOrder`), boolean and
        // text inside a nested object (`contract`), and string arrays. It leaves keys such as
        // `firstAction` and `knownDistractions` unset, so reads can check each kind's wire form
        // and the null for a missing key.
        commitment = client.seedCommitment(user, Json{{"title", "Draft the report"}, {"plannedMinutes", 25}, {"planOrder", 0}, {"seriesIndex", 1},
            {"seriesOf", 3}, {"expectedApps", {"code"}}, {"expectedWebsites", {"docs.example.com"}}, {"likelyBlockers", {"mail"}},
            {"contract", {{"witnessName", "Ana"}, {"requireEvidence", false}, {"consequenceType", "none"}}}, {"accountabilityLevel", "contract"}});
        // Converts the seed reply's JSON string into `std::string`; it throws if the reply had no
        // string id.
        id = commitment["id"];
    }

    // Uses EXPECT rather than ASSERT, so a wrong status or non-array body is reported but the
    // parsed body is still returned. The caller's own ASSERT on size then stops the test.
    Json read(const std::string& pathAndQuery)
    {
        const auto response = client.get(user, pathAndQuery);
        // The path and body are streamed into the failure message so a refused query shows what
        // the server answered.
        EXPECT_EQ(response.status, 200) << pathAndQuery << ": " << response.body;
        Json rows = DevServerClient::json(response);
        EXPECT_TRUE(rows.is_array()) << pathAndQuery;
        return rows;
    }

    // Members initialise in declaration order, so `server` must stay above `client`, which is
    // built from it.
    DevServerHarness server;
    DevServerClient client{server};
    DevServerClient::User user;
    Json commitment;
    std::string id;
};

} // namespace

TEST_F(RestTablesTest, CommitmentReadsDecodeUnderTheClientsStrictTypes)
{
    // Eighteen aliases mix plain columns with `->>` (text) and `->` (JSON) paths; the two-key
    // `order` and the `limit` must parse alongside them.
    const Json all = read(
        "/rest/v1/commitments?select=id,title:data->>title,outcome:data->>outcomeStatement,dod:data->>definitionOfDone,level:data->>accountabilityLevel,"
        "witness:data->contract->>witnessName,evaporated:data->>evaporatedAt,status,priority,updated_at,minimum:data->>minimumProgress,"
        "first_action:data->>firstAction,minutes:data->>plannedMinutes,apps:data->expectedApps,sites:data->expectedWebsites,planOrder:data->>planOrder,"
        "plannedDate:data->>plannedDate,createdAt:data->>createdAt&order=priority.asc,updated_at.desc&limit=200");
    ASSERT_EQ(all.size(), 1u);
    const Json& row = all[0];
    EXPECT_EQ(row["id"], id);
    EXPECT_EQ(row["witness"], "Ana");
    EXPECT_EQ(row["minutes"], "25") << "numbers come back as their JSON text under ->>";
    EXPECT_EQ(row["planOrder"], "0");
    EXPECT_EQ(row["createdAt"], "1700000000000");
    // A key absent from `data` reads as JSON null rather than being dropped; the size check below
    // counts all 18 aliases to prove none went missing.
    EXPECT_TRUE(row["evaporated"].is_null());
    EXPECT_TRUE(row["first_action"].is_null());
    // `->` keeps the array as JSON, where `->>` would have turned it into text.
    EXPECT_EQ(row["apps"], Json::array({"code"}));
    EXPECT_TRUE(isIsoWithMillis(row["updated_at"]));
    EXPECT_EQ(row.size(), 18u);

    // Mixes paths with the plain `moves` column in one select, filtered by the seeded id.
    const Json detail = read("/rest/v1/commitments?select=outcome:data->>outcomeStatement,require_evidence:data->contract->>requireEvidence,"
                             "blockers:data->likelyBlockers,distractions:data->knownDistractions,planned_minutes:data->>plannedMinutes,moves&id=eq."
        + id + "&limit=1");
    ASSERT_EQ(detail.size(), 1u);
    // The seeded `false` comes back under `->>` as the text `"false"`, not as a JSON boolean.
    EXPECT_EQ(detail[0]["require_evidence"], "false") << "booleans read as the words";
    EXPECT_EQ(detail[0]["blockers"], Json::array({"mail"}));
    // `knownDistractions` was never seeded, so its path is null.
    EXPECT_TRUE(detail[0]["distractions"].is_null());
    // `moves` was not seeded either, yet as a column it reads as an empty array rather than null.
    EXPECT_EQ(detail[0]["moves"], Json::array());

    const Json face = read("/rest/v1/commitments?select=seriesIndex:data->>seriesIndex,seriesOf:data->>seriesOf&id=eq." + id + "&limit=1");
    EXPECT_EQ(face[0]["seriesIndex"], "1");
    // The id appears twice in the list plus an unknown id, and one row comes back: `in.()` tests
    // membership and does not yield one row per entry.
    EXPECT_EQ(read("/rest/v1/commitments?select=id,title:data->>title&id=in.(" + id + "," + id + ",other)").size(), 1u);
    // The seed named no status, yet the only row reads `scheduled`.
    EXPECT_EQ(read("/rest/v1/commitments?select=status&limit=1000"), Json::parse(R"([{"status":"scheduled"}])"));
    // `scheduled` is one of the listed open states, so the seeded row passes this filter.
    const Json open = read("/rest/v1/commitments?select=id,status&status=in.(draft,scheduled,ready,in_progress,progressed)&order=priority.asc,updated_at.desc&limit=12");
    EXPECT_EQ(open.size(), 1u);
    EXPECT_TRUE(read("/rest/v1/commitments?select=outcome:data->>outcomeStatement&id=eq.not-a-row&limit=1").empty()) << "a missing row is 200 []";

    // Selecting `data` bare returns the whole stored object, not text.
    const Json raw = read("/rest/v1/commitments?select=data,updated_at&id=eq." + id + "&limit=1");
    EXPECT_TRUE(raw[0]["data"].is_object());
    EXPECT_TRUE(isIsoWithMillis(raw[0]["updated_at"]));
}

TEST_F(RestTablesTest, EvaporatedAndSetAsideReadsFilterOnPathsAndInstants)
{
    // The two archived rows differ only in which key they carry: `evaporatedAt` on one and a
    // `plannedDate` on the other. The filters below must tell them apart.
    const Json evaporated = client.seedCommitment(user, Json{{"status", "archived"}, {"priority", "secondary"}, {"evaporatedAt", 1700000100000}});
    const Json setAside = client.seedCommitment(user, Json{{"status", "archived"}, {"priority", "secondary"}, {"plannedDate", "2099-01-01"}});
    // "since" arrives with or without a fraction; both are instants.
    for (const std::string since : {"2000-01-01T00:00:00Z", "2000-01-01T00:00:00.000Z", "2000-01-01T01:00:00%2B01:00"}) {
        // `evaporatedAt=not.is.null` excludes the set-aside row, which has no such key.
        const Json rows = read("/rest/v1/commitments?select=id,evaporated_at:data->>evaporatedAt&status=eq.archived&data->>evaporatedAt=not.is.null"
                               "&updated_at=gte."
            + since + "&order=updated_at.desc&limit=200");
        ASSERT_EQ(rows.size(), 1u) << since;
        EXPECT_EQ(rows[0]["id"], evaporated["id"]);
        EXPECT_EQ(rows[0]["evaporated_at"], "1700000100000");
    }
    // A lower bound after every row's `updated_at` gives an empty 200 rather than an error.
    EXPECT_TRUE(read("/rest/v1/commitments?select=id&status=eq.archived&updated_at=gte.2200-01-01T00:00:00Z").empty());
    // A year that parses but lies past the range a time can hold is refused with 400 instead of
    // matching nothing.
    EXPECT_EQ(client.get(user, "/rest/v1/commitments?select=id&updated_at=gte.2999-01-01T00:00:00Z").status, 400) << "beyond what a time can hold";
    // `is.null` keeps only the row without `evaporatedAt`; its `plannedDate` of 2099-01-01 passes
    // `gte.2026-01-01`.
    const Json aside = read("/rest/v1/commitments?select=id,planned_date:data->>plannedDate&status=eq.archived&data->>evaporatedAt=is.null"
                            "&data->>plannedDate=gte.2026-01-01&order=updated_at.desc&limit=200");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0]["id"], setAside["id"]);
}

TEST_F(RestTablesTest, GuardedWritesApplyOnlyOnTheInstantRead)
{
    // The guard is the server's own `updated_at` for the row, read just before the write.
    const std::string guard = read("/rest/v1/commitments?select=data,updated_at&id=eq." + id + "&limit=1")[0]["updated_at"];
    Json data = commitment["data"];
    data["title"] = "Draft the report, v2";
    // The body sends an `updated_at` from 2000; the check on the reply below expects the server to
    // ignore it and set a later instant itself.
    const Json body{{"data", data}, {"updated_at", "2000-01-01T00:00:00.000Z"}, {"status", "scheduled"}};
    // The instant is percent-encoded so characters such as `:` or `+` reach the filter intact.
    const std::string guarded = "/rest/v1/commitments?id=eq." + id + "&updated_at=eq." + PercentEncoding::encode(guard);

    // The guard matches, so the write applies; `return=representation` asks for the changed rows
    // as a 200 body.
    const auto applied = client.patch(user, guarded, body, "return=representation");
    ASSERT_EQ(applied.status, 200);
    const Json rows = DevServerClient::json(applied);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["data"]["title"], "Draft the report, v2");
    const std::string next = rows[0]["updated_at"];
    EXPECT_GT(*WireTime::parseIso(next), *WireTime::parseIso(guard)) << "the server's clock, never the client's, moves it forward";

    // The same guard is now stale, because the previous write moved `updated_at` forward.
    const auto stale = client.patch(user, guarded, body, "return=representation");
    EXPECT_EQ(stale.status, 200);
    EXPECT_EQ(stale.body, "[]") << "a lost race is 200 with an empty array";

    // The same instant written with an offset matches too.
    const std::int64_t ms = *WireTime::parseIso(next);
    // Worked example: if `next` is `10:00:00.000Z`, adding 3,600,000 ms gives `11:00:00.000Z`.
    // Replacing the trailing `Z` with `+01:00` names the same instant as `next`.
    std::string withOffset = WireTime::iso(ms + 3'600'000);
    withOffset.replace(withOffset.size() - 1, 1, "+01:00");
    // The body's `updated_at` equals `next` but is still a client value. Only the offset guard in
    // the query decides whether this write applies.
    const auto offsetGuard = client.patch(user, "/rest/v1/commitments?id=eq." + id + "&updated_at=eq." + PercentEncoding::encode(withOffset),
        Json{{"moves", Json::array({Json{{"id", "mv_1"}, {"text", "Outline"}, {"state", "pending"}, {"at", 1}}})}, {"updated_at", next}},
        "return=representation");
    ASSERT_EQ(offsetGuard.status, 200);
    EXPECT_EQ(DevServerClient::json(offsetGuard)[0]["moves"][0]["text"], "Outline");

    // With no `Prefer`, a write that matches nothing answers 204, unlike the stale guarded write
    // above, which asked for a representation and got `[]`.
    EXPECT_EQ(client.patch(user, "/rest/v1/commitments?id=eq.no-such-row", body).status, 204) << "an unguarded write that matches nothing";
    // `data` must be a JSON object; a string is refused with 400.
    EXPECT_EQ(client.patch(user, "/rest/v1/commitments?id=eq." + id, Json{{"data", "not an object"}}).status, 400);
}

TEST_F(RestTablesTest, ActivityUploadsUpsertOnTheirExternalId)
{
    // Builds one upload row where only the external id, the two times and the title vary. The
    // nullable columns are sent as explicit nulls.
    auto row = [&](const std::string& ext, const std::string& start, const std::string& end, const Json& title) {
        return Json{{"ext_id", ext}, {"device", "mac"}, {"started_at", start}, {"ended_at", end}, {"app_bundle", "org.kde.kate"}, {"app_name", "Kate"},
            {"window_title", title}, {"category_hint", nullptr}, {"idle_ms", 0}, {"session_id", "s-1"}, {"doc_title", nullptr}, {"typing_ms", 1200},
            {"chars_added", nullptr}};
    };
    // `on_conflict=user_id,ext_id` with `merge-duplicates` makes a resent `ext_id` update its row
    // instead of adding one.
    const std::string path = "/rest/v1/activity_events?on_conflict=user_id,ext_id";
    const std::string prefer = "return=minimal,resolution=merge-duplicates";
    Json batch = Json::array({row("dev-1000", "2026-03-03T10:00:00.000Z", "2026-03-03T10:00:30.500Z", "notes.txt"),
        row("dev-2000", "2026-03-03T10:01:00.000Z", "2026-03-03T10:02:00.000Z", "plan.txt")});
    EXPECT_EQ(client.post(user, path, batch, prefer).status, 201);
    // Resends `dev-1000` with a later end and a new title; it is still answered 201.
    EXPECT_EQ(client.post(user, path, Json::array({row("dev-1000", "2026-03-03T10:00:00.000Z", "2026-03-03T10:00:45.000Z", "notes v2.txt")}), prefer).status, 201);

    const std::string select = "select=ext_id,started_at,ended_at,app_bundle,app_name,window_title,idle_ms,doc_title,typing_ms,chars_added";
    const Json bySession = read("/rest/v1/activity_events?" + select + "&device=eq.mac&session_id=eq.s-1&order=started_at.asc&limit=500");
    ASSERT_EQ(bySession.size(), 2u) << "the resent segment updated its row";
    EXPECT_EQ(bySession[0]["window_title"], "notes v2.txt");
    EXPECT_EQ(bySession[0]["ended_at"], "2026-03-03T10:00:45.000Z");
    // The merge keeps values the resend repeated, and nulls stay null.
    EXPECT_EQ(bySession[0]["typing_ms"], 1200);
    EXPECT_TRUE(bySession[0]["chars_added"].is_null());
    // Overlap query: started before 10:00:50 and ended after 10:00:10. `dev-1000` (10:00:00 to
    // 10:00:45) passes; `dev-2000` starts at 10:01:00 and fails `lt`.
    const Json byWindow = read("/rest/v1/activity_events?" + select + "&device=eq.mac&started_at=lt.2026-03-03T10:00:50Z&ended_at=gt.2026-03-03T10:00:10Z"
                               "&order=started_at.asc&limit=500");
    ASSERT_EQ(byWindow.size(), 1u);
    EXPECT_EQ(byWindow[0]["ext_id"], "dev-1000");

    // One bad row fails the batch with a 4xx and stores nothing of it.
    Json bad = Json::array({row("dev-3000", "2026-03-03T11:00:00.000Z", "2026-03-03T11:01:00.000Z", "x"), row("dev-4000", "yesterday", "later", "y")});
    // `dev-3000` is valid on its own; only the second row's times cannot be parsed, and the whole
    // batch is refused.
    EXPECT_EQ(client.post(user, path, bad, prefer).status, 400);
    EXPECT_TRUE(read("/rest/v1/activity_events?select=ext_id&ext_id=eq.dev-3000").empty());
}

TEST_F(RestTablesTest, DriftEpisodesInsertOnceAndClose)
{
    // The episode carries no `id`, so the server assigns one.
    const Json episode{{"app_name", "Video"}, {"detail", "video.example"}, {"trigger_kind", "foreground_grace"}, {"nudge_level", 0},
        {"started_at", "2026-03-03T10:00:00.000Z"}, {"device", "mac"}, {"page_kind", "feed"}, {"catch_class", "floor"}};
    const auto inserted = client.post(user, "/rest/v1/drift_events?select=id", Json::array({episode}), "return=representation");
    ASSERT_EQ(inserted.status, 201);
    const Json ids = DevServerClient::json(inserted);
    ASSERT_EQ(ids.size(), 1u);
    // `select=id` limits the returned row to its single key.
    EXPECT_EQ(ids[0].size(), 1u) << "select=id narrows the returned row";
    // The identical body is posted again and must return the first id, not a new row.
    const auto retried = client.post(user, "/rest/v1/drift_events?select=id", Json::array({episode}), "return=representation");
    EXPECT_EQ(DevServerClient::json(retried), ids) << "a retry whose first reply was lost is the same episode";

    const std::string driftId = ids[0]["id"];
    // The closing PATCH sends no `Prefer`, so success is 204 with no body.
    EXPECT_EQ(client.patch(user, "/rest/v1/drift_events?id=eq." + driftId,
                  Json{{"ended_at", "2026-03-03T10:02:00.000Z"}, {"duration_seconds", 120}, {"nudge_level", 1}, {"resolution", "returned"}, {"rescue", "terms"}})
                  .status,
        204);
    // `page_type` is not a column; the refusal carries the `PGRST204` code in its body.
    const auto unknown = client.post(user, "/rest/v1/drift_events?select=id", Json::array({Json{{"page_type", "feed"}}}), "return=representation");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_NE(unknown.body.find("PGRST204"), std::string::npos);

    // `ended_at=not.is.null` keeps only closed episodes, so the PATCH above is what lets this row
    // through.
    const Json drifts = read("/rest/v1/drift_events?select=id,detail,app_name,duration_seconds,resolution,started_at,device&ended_at=not.is.null"
                             "&started_at=gte.2026-03-01T00:00:00Z&order=started_at.desc&limit=300");
    ASSERT_EQ(drifts.size(), 1u);
    EXPECT_EQ(drifts[0]["duration_seconds"], 120);
    EXPECT_EQ(drifts[0]["started_at"], "2026-03-03T10:00:00.000Z");
}

TEST_F(RestTablesTest, AnEpisodeWithItsOwnIdIsStoredOnceAndOnlyForItsOwner)
{
    // A client-chosen id in lowercase hex form.
    const std::string id = "0f8e5c2a-1b7d-4c3e-9a60-2d4b8e1f7a93";
    const std::string path = "/rest/v1/drift_events?select=id&on_conflict=id";
    // `ignore-duplicates` keeps an existing row as it is when the same id arrives again.
    const std::string ignore = "return=representation,resolution=ignore-duplicates";
    const Json episode{{"id", id}, {"detail", "Spotify"}, {"started_at", "2026-03-03T10:00:00.000Z"}, {"device", "mac"}};
    const auto first = client.post(user, path, Json::array({episode}), ignore);
    ASSERT_EQ(first.status, 201);
    EXPECT_EQ(DevServerClient::json(first), Json::parse(R"([{"id":")" + id + R"("}])"));

    Json changed = episode;
    changed["detail"] = "Something else";
    // Same id with a changed `detail`: answered 201 with the same id, and the stored row keeps its
    // first content.
    const auto again = client.post(user, path, Json::array({changed}), ignore);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(DevServerClient::json(again), DevServerClient::json(first)) << "the same id again is the same row";
    EXPECT_EQ(read("/rest/v1/drift_events?select=detail"), Json::parse(R"([{"detail":"Spotify"}])")) << "and changes nothing";

    const auto other = client.signIn("someone@example.com");
    // Another user reusing the id gets 409. The body must not carry the owner's stored `detail`,
    // and the owner's row is unchanged.
    const auto taken = client.post(other, path, Json::array({changed}), ignore);
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.body.find("Spotify"), std::string::npos);
    EXPECT_EQ(read("/rest/v1/drift_events?select=detail"), Json::parse(R"([{"detail":"Spotify"}])"));

    Json upper = episode;
    // The same id in uppercase is refused with 400, so ids cannot alias by letter case.
    upper["id"] = "0F8E5C2A-1B7D-4C3E-9A60-2D4B8E1F7A93";
    EXPECT_EQ(client.post(user, path, Json::array({upper}), ignore).status, 400);
    Json word = episode;
    // A word that is not in id form is refused with 400 too.
    word["id"] = "mine";
    EXPECT_EQ(client.post(user, path, Json::array({word}), ignore).status, 400);
}

TEST_F(RestTablesTest, ProfilePresenceAndProductEventsTakeTheOwnerFromTheToken)
{
    const std::string merge = "resolution=merge-duplicates,return=minimal";
    // The padded display name is expected back with its spaces, not trimmed.
    EXPECT_EQ(client.post(user, "/rest/v1/profiles?on_conflict=id", Json::array({Json{{"id", user.id}, {"display_name", " Ha "}}}), merge).status, 201);
    // This upsert names only the time-zone columns; the read below proves `display_name` survived
    // it.
    EXPECT_EQ(client.post(user, "/rest/v1/profiles?on_conflict=id", Json::array({Json{{"id", user.id}, {"tz_name", "Europe/Berlin"}, {"tz_offset_minutes", 60}}}), merge).status, 201);
    EXPECT_EQ(read("/rest/v1/profiles?select=display_name,about:app_state->>about&id=eq." + user.id + "&limit=1"),
        Json::parse(R"([{"display_name":" Ha ","about":null}])")) << "an upsert changes only the columns it names";
    // `->` on an unset key reads as JSON null.
    EXPECT_EQ(read("/rest/v1/profiles?select=floor:app_state->growthFloor&id=eq." + user.id), Json::parse(R"([{"floor":null}])"));
    // Writing `app_state` through REST is refused with 403, and the body carries the `42501` code.
    const auto appState = client.post(user, "/rest/v1/profiles?on_conflict=id", Json::array({Json{{"id", user.id}, {"app_state", Json::object()}}}), merge);
    EXPECT_EQ(appState.status, 403) << "app_state is the server's";
    EXPECT_NE(appState.body.find("42501"), std::string::npos);

    const Json beat{{"user_id", user.id}, {"device", "mac"}, {"online_at", "2026-03-03T10:00:00.000Z"}, {"left_at", nullptr}, {"active_at", "2026-03-03T10:00:00.000Z"},
        {"app_version", "0.1.0"}};
    // No `on_conflict` is given, yet a second beat for the same device still leaves a single row,
    // carrying the later `left_at`.
    EXPECT_EQ(client.post(user, "/rest/v1/device_presence", Json::array({beat}), merge).status, 201);
    Json signOff = beat;
    // The chained assignment sets both `left_at` and `online_at` to 11:00.
    signOff["left_at"] = signOff["online_at"] = "2026-03-03T11:00:00.000Z";
    EXPECT_EQ(client.post(user, "/rest/v1/device_presence", Json::array({signOff}), merge).status, 201);
    const Json presence = read("/rest/v1/device_presence?select=device,online_at,app_version,left_at&order=online_at.desc&limit=8");
    ASSERT_EQ(presence.size(), 1u);
    EXPECT_EQ(presence[0]["left_at"], "2026-03-03T11:00:00.000Z");

    const std::string minimal = "return=minimal";
    // The body is one event row whose `props` object carries a number; `return=minimal` expects
    // 201 with no rows back.
    EXPECT_EQ(client.post(user, "/rest/v1/events",
                  Json::array({Json{{"user_id", user.id}, {"name", "mac_opened"}, {"props", {{"dayKey", "2026-03-03"}, {"minutesFromMidnight", 540}, {"appVersion", ""}}}}}),
                  minimal)
                  .status,
        201);
    // `->>` turns the number 540 stored in `props` into the text `"540"`.
    EXPECT_EQ(read("/rest/v1/events?select=minutes:props->>minutesFromMidnight&name=eq.mac_opened&at=gte.2000-01-01T00:00:00Z&order=at.desc&limit=14"),
        Json::parse(R"([{"minutes":"540"}])"));
}

TEST_F(RestTablesTest, PreferChoosesTheStatusAndTheBody)
{
    const std::string path = "/rest/v1/commitments?id=eq." + id;
    const Json body{{"status", "ready"}};
    // The same PATCH answers 204 under `return=minimal` and 200 with the rows under
    // `return=representation`.
    EXPECT_EQ(client.patch(user, path, body, "return=minimal").status, 204);
    const auto represented = client.patch(user, path, body, "return=representation");
    EXPECT_EQ(represented.status, 200);
    EXPECT_EQ(DevServerClient::json(represented).size(), 1u);
    // The body is a single object rather than an array, and it is accepted as one row.
    const auto events = client.post(user, "/rest/v1/events?select=name", Json{{"user_id", user.id}, {"name", "first_run"}}, "return=representation");
    EXPECT_EQ(events.status, 201) << "a POST answers 201, a single object accepted as one row";
    EXPECT_EQ(DevServerClient::json(events), Json::parse(R"([{"name":"first_run"}])"));
    // A DELETE asking for a representation returns the removed row with 200.
    const auto removed = client.remove(user, path, "return=representation");
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(DevServerClient::json(removed)[0]["id"], id);
    // The row is already gone, and a minimal DELETE that matches nothing still answers 204.
    EXPECT_EQ(client.remove(user, path, "return=minimal").status, 204);
}

TEST_F(RestTablesTest, OrderPutsNullsLastAscendingAndFirstDescending)
{
    // The middle row omits `kind`, so that column is null for the ordering checks.
    client.seed(user, "memory", Json::array({Json{{"kind", "fact"}, {"text", "b"}}, Json{{"text", "a"}}, Json{{"kind", "aside"}, {"text", "c"}}}));
    // Collects the `kind` of each row in the order the server returned them.
    auto kinds = [&](const std::string& order) {
        std::vector<Json> out;
        for (const auto& row : read("/rest/v1/memory?select=kind&order=" + order)) out.push_back(row["kind"]);
        return out;
    };
    // Nulls sort after all values when ascending and before them when descending.
    EXPECT_EQ(kinds("kind.asc"), (std::vector<Json>{"aside", "fact", nullptr}));
    EXPECT_EQ(kinds("kind.desc"), (std::vector<Json>{nullptr, "fact", "aside"}));
    // `order` on a column absent from the select still sorts, and `limit` caps the three rows at
    // two.
    EXPECT_EQ(read("/rest/v1/memory?select=id,kind,text&order=created_at.desc&limit=2").size(), 2u);
}

TEST_F(RestTablesTest, MethodsTablesAndColumnsOutsideTheWireAreRefused)
{
    struct Case {
        const char* method;
        std::string path;
        int status;
    };
    // The cases cover several statuses. 405 is for methods a table refuses, 404 for tables not
    // served at all, 403 for the `remote_actions` PATCH. 400 is for a hidden column, an unknown
    // filter column, a path into the plain `status` column, and values that do not parse as the
    // column's type.
    const std::vector<Case> cases = {
        {"POST", "/rest/v1/commitments", 405},
        {"PATCH", "/rest/v1/sessions?id=eq.x", 405},
        {"DELETE", "/rest/v1/profiles?id=eq.x", 405},
        {"POST", "/rest/v1/session_context", 405},
        {"GET", "/rest/v1/users", 404},
        {"GET", "/rest/v1/refresh_tokens", 404},
        {"GET", "/rest/v1/commitments?select=secret", 400},
        {"GET", "/rest/v1/device_links?select=code_hash", 400},
        {"GET", "/rest/v1/commitments?nope=eq.1", 400},
        {"GET", "/rest/v1/commitments?status=eq.x&select=status->>a", 400},
        {"GET", "/rest/v1/commitments?updated_at=gte.yesterday", 400},
        {"GET", "/rest/v1/activity_events?idle_ms=gt.many", 400},
        {"PATCH", "/rest/v1/remote_actions?id=eq.x", 403},
    };
    for (const auto& c : cases) {
        // PATCH gets an object body, POST an array holding one empty object, and other methods no
        // body.
        const std::string body = c.method == std::string("PATCH") ? R"({"kind":"open_prepare"})" : (c.method == std::string("POST") ? "[{}]" : "");
        // Sent raw with the user's token, bypassing the client's typed helpers.
        const auto response = client.send(c.method, c.path, body, user.accessToken);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.path << ": " << response.body;
        // Each refusal, whatever its status, must still carry a JSON object body.
        EXPECT_TRUE(DevServerClient::json(response).is_object()) << "an error body";
    }
}
