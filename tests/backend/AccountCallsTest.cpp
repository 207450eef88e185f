/*
 * Drives the Supabase client's account calls over a fake HTTP transport and a virtual main queue.
 * Each test scripts replies with enqueue and makes calls whose callbacks run as runUntilIdle
 * drains the queue. It then checks the requests recorded through sent(i), numbered in call order,
 * and the values the callbacks collected. Sign-off is the one call that blocks and returns its
 * answer directly.
 */
#include "BackendFixture.h"

using nlohmann::json;
using namespace std::chrono_literals;

TEST_F(BackendTest, ProfileAndMemoryReadsDecodeWhole)
{
    std::vector<std::optional<SupabaseClient::ProfileRow>> profiles;
    // A row whose display_name is null still gives a profile, just without a name; an empty reply
    // gives no profile at all.
    for (const char* reply : {R"([{"display_name":null,"about":"Writer"}])", "[]"}) {
        http.enqueue(200, reply);
        supa->fetchProfile("u1", "t", [&](auto p) { profiles.push_back(std::move(p)); });
    }
    std::vector<std::vector<SupabaseClient::MemoryRow>> memories;
    // The empty result expected for the second reply shows that one unusable row voids the whole
    // list rather than being skipped.
    for (const char* reply : {R"([{"id":"m1","kind":"fact","text":"Likes mornings"}])", R"([{"id":"m1","text":"a"},{"id":"m2","kind":"fact"}])"}) {
        http.enqueue(200, reply);
        supa->fetchMemory("t", [&](auto rows) { memories.push_back(std::move(rows)); });
    }
    queue.runUntilIdle();

    // about is read out of the app_state JSON with ->>, whose arrows must arrive percent-encoded
    // as %3E%3E.
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/profiles?select=display_name,about:app_state-%3E%3Eabout&id=eq.u1&limit=1");
    ASSERT_TRUE(profiles[0]);
    EXPECT_FALSE(profiles[0]->display_name);
    EXPECT_EQ(profiles[0]->about, "Writer");
    EXPECT_FALSE(profiles[1]);
    EXPECT_EQ(pathOf(sent(2)), "/rest/v1/memory?select=id,kind,text&order=created_at.desc&limit=200");
    EXPECT_EQ(memories[0].size(), 1u);
    EXPECT_TRUE(memories[1].empty()); // one row without text
}

TEST_F(BackendTest, AccountWritesAndTheirStatuses)
{
    std::vector<bool> outcomes;
    auto keep = [&](bool ok) { outcomes.push_back(ok); };
    http.enqueue(201, "");
    supa->upsertTimezone("u1", "America/St_Johns", -210, "t", keep);
    http.enqueue(204, "");
    supa->forgetMemory("m1", "t", keep);
    // The same delete answered 201 instead of 204 is reported as a failure, while the upsert above
    // accepted 201: each call judges success for itself.
    http.enqueue(201, "");
    supa->forgetMemory("m1", "t", keep);
    http.enqueue(204, "");
    supa->deleteChatHistory("u1", "t", keep);
    queue.runUntilIdle();

    // on_conflict=id together with resolution=merge-duplicates turns this POST into an upsert
    // keyed on the profile id.
    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/profiles?on_conflict=id");
    EXPECT_EQ(sent(0).header("Prefer"), "resolution=merge-duplicates,return=minimal");
    EXPECT_EQ(bodyOf(sent(0)), json::array({{{"id", "u1"}, {"tz_name", "America/St_Johns"}, {"tz_offset_minutes", -210}}}));
    EXPECT_EQ(sent(1).method, "DELETE");
    EXPECT_EQ(pathOf(sent(1)), "/rest/v1/memory?id=eq.m1");
    EXPECT_EQ(pathOf(sent(3)), "/rest/v1/messages?user_id=eq.u1");
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true, false, true}));
}

TEST_F(BackendTest, PresenceBeatsCountAConflictAsDone)
{
    std::vector<bool> outcomes;
    // A 409 on a presence beat counts as success, unlike the blocking sign-off below, where a 409
    // counts as failure.
    http.enqueue(409, "{}");
    supa->upsertPresence("u1", "mac", std::nullopt, std::nullopt, "t", [&](SupabaseClient::DoneResult r) { outcomes.push_back(r.ok()); });
    http.enqueue(500, "{}");
    supa->upsertPresence("u1", "mac", "Essay", queue.now() - 30s, "t", [&](SupabaseClient::DoneResult r) {
        outcomes.push_back(r.ok());
        if (!r.ok()) {
            EXPECT_EQ(std::get<SupaError>(r.error()), SupaError::http(500, "{}")); // the status reaches the caller
        }
    });
    queue.runUntilIdle();

    EXPECT_EQ(pathOf(sent(0)), "/rest/v1/device_presence");
    // With both optionals empty, the row has no live_block or active_at key, yet left_at goes out
    // as an explicit null; online_at is the virtual now.
    EXPECT_EQ(bodyOf(sent(0)),
        json::array({{{"user_id", "u1"}, {"device", "mac"}, {"online_at", "2026-01-01T09:00:00.000Z"}, {"left_at", nullptr}, {"app_version", ZELKOR_VERSION}}}));
    EXPECT_EQ(bodyOf(sent(1))[0]["live_block"], "Essay");
    // The active moment, 30 s before now, goes out as UTC ISO text with milliseconds.
    EXPECT_EQ(bodyOf(sent(1))[0]["active_at"], "2026-01-01T08:59:30.000Z");
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
}

TEST_F(BackendTest, AvatarUploadIsTheOneRequestThatIsNotJson)
{
    std::vector<std::optional<std::string>> errors;
    http.enqueue(200, "{}");
    // The raw bytes are built with an explicit length so none is lost; they must reach the
    // transport unchanged, not wrapped in JSON.
    supa->uploadAvatar("u1", std::string("\xff\xd8\xff", 3), "t", [&](auto e) { errors.push_back(std::move(e)); });
    http.enqueue(409, "exists");
    supa->uploadAvatar("u1", "jpg", "t", [&](auto e) { errors.push_back(std::move(e)); });
    queue.runUntilIdle();

    EXPECT_EQ(pathOf(sent(0)), "/storage/v1/object/avatars/u1/avatar.jpg");
    EXPECT_EQ(sent(0).headers, (HttpHeaders{{"apikey", kKey}, {"Authorization", "Bearer t"}, {"Content-Type", "image/jpeg"}, {"x-upsert", "true"}}));
    EXPECT_EQ(sent(0).body, std::string("\xff\xd8\xff", 3));
    // Success is an empty optional; a failure is text shaped as Server error <status>: <body>.
    EXPECT_EQ(errors, (std::vector<std::optional<std::string>>{std::nullopt, "Server error 409: exists"}));
}

TEST_F(BackendTest, SignedAvatarAddressJoinsWithOneSlash)
{
    std::vector<std::optional<std::string>> urls;
    // Paths with and without a leading slash must join the storage prefix with exactly one slash;
    // a path holding a space, or a reply without signedURL, gives nothing.
    for (const char* reply : {R"({"signedURL":"object/sign/avatars/u1/avatar.jpg?token=abc"})", R"({"signedURL":"/object/sign/avatars/u1/avatar.jpg?token=abc"})",
             R"({"signedURL":"/object/a b"})", R"({})"}) {
        http.enqueue(200, reply);
        supa->signedAvatarURL("u1", "t", [&](auto url) { urls.push_back(std::move(url)); });
    }
    queue.runUntilIdle();
    EXPECT_EQ(pathOf(sent()), "/storage/v1/object/sign/avatars/u1/avatar.jpg");
    EXPECT_EQ(bodyOf(sent()), json({{"expiresIn", 900}}));
    const std::string expected = std::string(kBase) + "/storage/v1/object/sign/avatars/u1/avatar.jpg?token=abc";
    EXPECT_EQ(urls, (std::vector<std::optional<std::string>>{expected, expected, std::nullopt, std::nullopt}));
}

TEST_F(BackendTest, AnAvatarOverFiveMegabytesIsRefusedBeforeDecoding)
{
    const std::string url = std::string(kBase) + "/storage/v1/object/sign/avatars/u1/avatar.jpg?token=abc";
    std::vector<std::optional<std::string>> pictures;
    auto keep = [&](auto bytes) { pictures.push_back(std::move(bytes)); };
    // Exactly kMaxAvatarBytes is accepted and one byte more is refused, so the cap is inclusive.
    http.enqueue(200, std::string(SupabaseClient::kMaxAvatarBytes, 'x'));
    supa->fetchAvatarBytes(url, keep);
    http.enqueue(200, std::string(SupabaseClient::kMaxAvatarBytes + 1, 'x'));
    supa->fetchAvatarBytes(url, keep);
    // A Content-Length header claiming far more than the cap is enough to refuse, even though the
    // body is only five bytes.
    http.enqueue(FakeHttpTransport::response(200, "small", {{"Content-Length", "9999999999"}}));
    supa->fetchAvatarBytes(url, keep);
    // A URL on another host gets no request, yet the callback still fires with nothing, so each
    // call gets exactly one answer.
    supa->fetchAvatarBytes("https://elsewhere.example.com/avatar.jpg", keep);
    queue.runUntilIdle();

    EXPECT_EQ(http.requests().size(), 3u); // never to another host
    EXPECT_TRUE(sent(0).headers.empty());
    EXPECT_EQ(sent(0).maxBodyBytes, SupabaseClient::kMaxAvatarBytes) << "the transport gives up past the cap while it downloads";
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0]->size(), SupabaseClient::kMaxAvatarBytes);
    EXPECT_FALSE(pictures[1] || pictures[2] || pictures[3]);
}

TEST_F(BackendTest, SignOffWaitsAtMostItsBound)
{
    // A silent server: nothing scripted, the wait runs out.
    EXPECT_FALSE(supa->signOffPresence("u1", "mac", "stored-token", 2s));
    // For a 2 s bound the request timeout is 2 s and the caller's own wait stops at 2.5 s, so a
    // silent server cannot hold sign-off any longer.
    EXPECT_EQ(http.lastWaitLimit(), 2.5s);
    EXPECT_EQ(sent().timeout, 2s);
    EXPECT_EQ(sent().header("Authorization"), "Bearer stored-token");
    const json row = bodyOf(sent())[0];
    // Sign-off stamps online_at and left_at with the same now.
    EXPECT_EQ(row["online_at"], row["left_at"]);
    EXPECT_EQ(row, json({{"user_id", "u1"}, {"device", "mac"}, {"online_at", "2026-01-01T09:00:00.000Z"}, {"left_at", "2026-01-01T09:00:00.000Z"}}));

    http.enqueue(201, "");
    EXPECT_TRUE(supa->signOffPresence("u1", "mac", "t", 2s));
    http.enqueue(409, "");
    EXPECT_FALSE(supa->signOffPresence("u1", "mac", "t", 2s)); // only 2xx counts here
}
