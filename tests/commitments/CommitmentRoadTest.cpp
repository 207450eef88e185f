/*
 * Runs CommitmentService end to end on a real event loop against a local backend, signed in before
 * each test. Members not declared here, such as gate, supa, calls, queue, clock, client, http and
 * user, come from the SignedInBackend base. The helpers turn callback calls into return values by
 * spinning the loop until the callback fires, read a commitment's stored data through the REST
 * endpoint, and create commitments through addShaped. Tests cover guarded edits against another
 * client's writes, the daily cap of three, deletes that meet sessions, and witness links that
 * another user cannot reach.
 */
#include "SignedInBackend.h"
#include "FakePendingUploads.h"
#include "FakeShareSheet.h"
#include "SpinEventLoop.h"
#include "account/UploadFlush.h"
#include "commitments/CommitmentService.h"
#include "commitments/Witness.h"
#include "session/SessionReader.h"

#include <gtest/gtest.h>

using Sentence = CommitmentService::Sentence;

namespace {

// The commitment operations on the real event loop against a local backend
// of their own, signed in as `user`.
class CommitmentRoadTest : public ::testing::Test, protected SignedInBackend {
protected:
    // Declaration order builds pending, flush, reader, sheet and witness before service, which
    // takes all of them.
    FakePendingUploads pending;
    std::shared_ptr<UploadFlush> flush = std::make_shared<UploadFlush>(*gate, *supa, pending, store);
    std::shared_ptr<SessionReader> reader = std::make_shared<SessionReader>(supa, queue, clock);
    FakeShareSheet sheet;
    Witness witness{sheet, "https://zelkor.test"};
    std::shared_ptr<CommitmentService> service = std::make_shared<CommitmentService>(*gate, *supa, *calls, *flush, *reader, witness, queue, clock);
    std::vector<std::string> notices;

    void SetUp() override
    {
        signIn("road@example.com");
        // notices collects each text the service reports through its notice hook, in order.
        service->hooks.notice = [this](const std::string& text) { notices.push_back(text); };
    }

    std::optional<std::string> sentenceOf(std::function<void(CommitmentService::SentenceCompletion)> call)
    {
        // The outer optional means the callback ran and the inner one is the sentence; nullopt
        // inside means success.
        std::optional<std::optional<std::string>> answer;
        call([&](std::optional<std::string> sentence) { answer = std::move(sentence); });
        spinUntil([&] { return answer.has_value(); });
        EXPECT_TRUE(answer) << "never answered";
        // If the callback never ran, a fixed sentence is returned so the test's comparison fails
        // visibly.
        return answer.value_or("never answered");
    }

    Json document(const DevServerClient::User& who, const std::string& id)
    {
        // Reading as a given user means a row they cannot see, or one that was deleted, gives a
        // null Json.
        const Json rows = DevServerClient::json(client.get(who, "/rest/v1/commitments?select=data&id=eq." + id));
        return rows.empty() ? Json() : rows[0]["data"];
    }
    std::vector<std::string> created(const std::vector<std::string>& titles)
    {
        std::vector<CommitmentService::Proposal> proposals;
        // Each proposal carries definitionOfDone and minimumProgress so it is complete; the ids
        // come back in proposal order, or empty if the completion never ran.
        for (const auto& title : titles) proposals.push_back({{{"title", title}, {"definitionOfDone", "Done"}, {"minimumProgress", "Some"}}, Json::object()});
        std::optional<std::pair<std::optional<std::string>, std::vector<std::string>>> answer;
        service->addShaped(proposals, "", std::nullopt, Json::object(), {}, [&](auto sentence, auto ids) { answer.emplace(sentence, ids); });
        spinUntil([&] { return answer.has_value(); });
        EXPECT_TRUE(answer);
        return answer ? answer->second : std::vector<std::string>{};
    }
};

} // namespace

TEST_F(CommitmentRoadTest, AGuardedEditSurvivesAnotherClientsWriteAndNeverOverwritesIt)
{
    const std::string id = created({"Draft the report"}).at(0);
    EXPECT_EQ(sentenceOf([&](auto done) { service->editCommitmentField(id, "whyNow", "Due Friday", done); }), std::nullopt);
    EXPECT_EQ(document(user, id)["whyNow"], "Due Friday");

    // The phone changes the row between our read and our write, once.
    int interceptions = 0;
    // beforeSend runs before each outgoing request, and only the first PATCH writes another
    // change. The service's write therefore meets a changed row and writes again; both PATCHes
    // count, giving 2.
    http.beforeSend = [&](const HttpRequest& request) {
        if (request.method != "PATCH" || interceptions++ > 0) return;
        Json data = document(user, id);
        data["status"] = "ready";
        EXPECT_EQ(client.patch(user, "/rest/v1/commitments?id=eq." + id, Json{{"data", data}, {"status", "ready"}}).status, 204);
    };
    EXPECT_EQ(sentenceOf([&](auto done) { service->editCommitmentField(id, "firstAction", "Open the doc", done); }), std::nullopt);
    const Json after = document(user, id);
    EXPECT_EQ(after["firstAction"], "Open the doc");
    EXPECT_EQ(after["status"], "ready");
    EXPECT_EQ(interceptions, 2);

    // Changed before every write: two writes, then the failure.
    interceptions = 0;
    // The row changes before every PATCH: after two attempts the service gives up with
    // Sentence::save. The second outside value stays, so nothing was overwritten.
    http.beforeSend = [&](const HttpRequest& request) {
        if (request.method != "PATCH") return;
        ++interceptions;
        Json data = document(user, id);
        data["whyNow"] = "Changed elsewhere " + std::to_string(interceptions);
        client.patch(user, "/rest/v1/commitments?id=eq." + id, Json{{"data", data}});
    };
    EXPECT_EQ(sentenceOf([&](auto done) { service->saveCommitmentFields(id, {{"outcomeStatement", "O"}, {"definitionOfDone", "D"}, {"minimumProgress", "M"}}, done); }),
        Sentence::save);
    EXPECT_EQ(interceptions, 2);
    EXPECT_EQ(document(user, id)["whyNow"], "Changed elsewhere 2");
}

TEST_F(CommitmentRoadTest, TodayHoldsThreeProtectedResults)
{
    // Two plus one fill today's three slots, so a fourth proposal is refused with capReached and
    // the backend still holds three rows.
    EXPECT_EQ(created({"One", "Two"}).size(), 2u);
    const std::string third = created({"Three"}).at(0);
    std::optional<std::string> refused;
    service->addShaped({{{{"title", "Four"}, {"definitionOfDone", "D"}, {"minimumProgress", "M"}}, Json::object()}}, "", std::nullopt, Json::object(), {},
        [&](auto sentence, auto) { refused = sentence.value_or("none"); });
    spinUntil([&] { return refused.has_value(); });
    EXPECT_EQ(refused, Sentence::capReached);
    EXPECT_EQ(DevServerClient::json(client.get(user, "/rest/v1/commitments?select=id")).size(), 3u);

    // Set aside frees a slot; a repeat of another commitment then fills it,
    // and one more repeat is past the cap.
    const std::string old = client.seedCommitment(user, Json{{"status", "archived"}, {"plannedDate", "2020-01-01"}})["id"];
    const std::string older = client.seedCommitment(user, Json{{"status", "archived"}, {"plannedDate", "2020-01-02"}})["id"];
    // Setting aside the third commitment frees a slot. The first repeat fills it with backOnToday
    // and the second hits the cap; each repeat waits for its notice, so their order is fixed.
    service->setAsideCommitment(third);
    spinUntil([&] { return !notices.empty(); });
    EXPECT_EQ(notices, (std::vector<std::string>{Sentence::setAsideDone}));
    EXPECT_EQ(document(user, third)["status"], "archived");
    for (const auto& id : {old, older}) {
        service->repeatCommitment(id);
        const std::size_t before = notices.size();
        spinUntil([&] { return notices.size() > before; });
    }
    EXPECT_EQ(notices, (std::vector<std::string>{Sentence::setAsideDone, Sentence::backOnToday, Sentence::capReached}));
}

TEST_F(CommitmentRoadTest, DeleteKeepsFinishedSessionsAndRemovesTheRest)
{
    const std::string id = created({"Tidy up"}).at(0);
    // One completed and one ready session: the delete should remove the ready one and keep the
    // completed one.
    client.seed(user, "sessions",
        Json::array({Json{{"commitment_id", id}, {"state", "completed"}, {"mode", "guard"}, {"owner_device", "mac"}, {"data", Json::object()}},
            Json{{"commitment_id", id}, {"state", "ready"}, {"mode", "guard"}, {"owner_device", "mac"}, {"data", Json::object()}}}));
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(id, done); }), std::nullopt);
    EXPECT_TRUE(DevServerClient::json(client.get(user, "/rest/v1/commitments?select=id&id=eq." + id)).empty());
    const Json left = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state&commitment_id=eq." + id));
    EXPECT_EQ(left, Json::parse(R"([{"state":"completed"}])"));

    // A session started elsewhere and still running refuses the delete.
    const std::string live = created({"Write"}).at(0);
    // A session started through the backend function is still running, so the delete is refused
    // and the row remains.
    ASSERT_EQ(client.brain(user, "start_session", Json{{"commitmentId", live}, {"device", "mac"}}).status, 200);
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(live, done); }), Sentence::sessionOnThis);
    EXPECT_FALSE(document(user, live).is_null());
}

TEST_F(CommitmentRoadTest, WitnessLinksAndAnotherUsersReach)
{
    const std::string id = created({"Ship it"}).at(0);
    // The name is trimmed before the link is stored and shared through the sheet.
    EXPECT_EQ(sentenceOf([&](auto done) { service->witnessInvite(" Ana ", std::string("Ship it"), done); }), Sentence::linkCopied);
    ASSERT_EQ(sheet.shared.size(), 1u);
    std::optional<std::vector<SupabaseClient::WitnessLinkRow>> links;
    service->witnessList([&](auto rows) { links = rows; });
    spinUntil([&] { return links.has_value(); });
    ASSERT_TRUE(links);
    ASSERT_EQ(links->size(), 1u);
    EXPECT_EQ((*links)[0].name, "Ana");
    // The shared text must contain the witness path built from the stored token.
    EXPECT_NE(sheet.shared[0].find("https://zelkor.test/w/" + (*links)[0].token), std::string::npos);

    // Another user reaches none of it.
    const auto other = client.signIn("other@example.com");
    EXPECT_TRUE(DevServerClient::json(client.get(other, "/rest/v1/commitments?select=id&id=eq." + id)).empty());
    // The patch and remove attempts are not checked here; the title check below proves neither had
    // any effect.
    client.patch(other, "/rest/v1/commitments?id=eq." + id, Json{{"data", {{"title", "Mine now"}}}});
    client.remove(other, "/rest/v1/commitments?id=eq." + id);
    EXPECT_EQ(client.function(other, "witness", Json{{"action", "revoke"}, {"id", (*links)[0].id}}).status, 404);
    EXPECT_EQ(client.brain(other, "repeat_commitment", Json{{"commitmentId", id}, {"dayKey", DevServerClient::today()}}).status, 404);
    EXPECT_EQ(document(user, id)["title"], "Ship it");

    std::optional<bool> revoked;
    // Revoking by the owner succeeds, after which the list comes back empty.
    service->witnessRevoke((*links)[0].id, [&](bool ok) { revoked = ok; });
    spinUntil([&] { return revoked.has_value(); });
    EXPECT_EQ(revoked, true);
    links.reset();
    service->witnessList([&](auto rows) { links = rows; });
    spinUntil([&] { return links.has_value(); });
    EXPECT_TRUE(links && links->empty());
}
