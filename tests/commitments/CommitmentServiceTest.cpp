/*
 * Exercises the commitment operations against a fake backend reached through a fake HTTP
 * transport, with a test main queue whose runUntilIdle delivers every asynchronous reply. The
 * fixture builds the same chain the application uses: the session store and token gate feed the
 * gated calls, the upload flush and the session reader, and the service takes all of them plus the
 * witness. Each hook appends to `steps`, so a test can assert which neighbours were told and in
 * what order. Canned answers are keyed by call name, and answerOnce replies are used in order
 * ahead of the standing answer for that call. Tests cover guarded writes with stamp retries, local
 * refusals, creation, reorder, reschedule, deletion, witness invites and slots that outlive the
 * service.
 */
#include "FakeCommitmentBackend.h"
#include "FakeHttpTransport.h"
#include "FakeKeychain.h"
#include "FakePendingUploads.h"
#include "FakeShareSheet.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "commitments/CommitmentService.h"
#include "commitments/CommitmentSlots.h"
#include "commitments/Witness.h"
#include "session/DayPlanOrder.h"
#include "session/SessionReader.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Sentence = CommitmentService::Sentence;

namespace {

// Fixed commitment ids in UUID form. The tests below show that ids not in this form are refused or
// dropped before any request is made.
const std::string kC1 = "0b9a1c1e-0000-4000-8000-000000000001";
const std::string kC2 = "0b9a1c1e-0000-4000-8000-000000000002";
const std::string kC3 = "0b9a1c1e-0000-4000-8000-000000000003";
// Two row stamps written with different offset notations. The editor test shows each one is sent
// percent-encoded exactly as stored, not normalised.
const std::string kStamp1 = "2026-03-03T10:00:00.000+00:00";
const std::string kStamp2 = "2026-03-03T10:05:00.000Z";

// Builds a one-row REST read body. Passing no stamp leaves out updated_at, and the service treats
// that as a failed read, as GuardedRoadOutcomes checks.
std::string rowOf(const json& data, const std::optional<std::string>& updatedAt)
{
    json row = {{"data", data}};
    if (updatedAt) row["updated_at"] = *updatedAt;
    return json::array({row}).dump();
}

// The baseline stored document, scheduled and primary. Tests copy it and change single fields to
// tell merged values apart.
const json kDocument = {{"outcomeStatement", "Ship the report"}, {"title", "Ship the report"}, {"definitionOfDone", "Sent"},
    {"minimumProgress", "Draft"}, {"status", "scheduled"}, {"priority", "primary"}, {"moves", json::array()}};

// The commitment operations wired as the application delegate wires them,
// on a fake backend, with the panel's and the neighbours' hooks recorded.
class CommitmentServiceTest : public ::testing::Test {
protected:
    // The backend root. Patch URLs in the editor test are compared against it character for
    // character.
    static constexpr const char* kBase = "https://backend.test";

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeHttpTransport http{queue};
    FakeCommitmentBackend backend{http};
    FakeKeychain keychain;
    TempFolder folder;
    // The store lives in a temporary folder with the fake keychain and reads time from the queue's
    // clock, so token expiry follows test time.
    SessionStore store{"auth-session", folder / "QELDesktop", keychain, queue.clock()};
    // These objects are held by shared_ptr because CommitmentSlots::make takes the service
    // pointer, and the last test releases it to check how slots behave after the service is gone.
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{kBase, "pk_test"}, http, queue, queue.clock());
    std::shared_ptr<TokenGate> gate = std::make_shared<TokenGate>(*supa, store, queue, queue.clock());
    std::shared_ptr<GatedCalls> calls = std::make_shared<GatedCalls>(*gate, *supa, queue, queue.clock());
    FakePendingUploads pending;
    std::shared_ptr<UploadFlush> flush = std::make_shared<UploadFlush>(*gate, *supa, pending, store);
    std::shared_ptr<SessionReader> reader = std::make_shared<SessionReader>(supa, queue, queue.clock());
    FakeShareSheet sheet;
    // Witness links are built on this base. The invite test expects the token appended after
    // "/w/".
    Witness witness{sheet, "https://zelkor.test"};
    std::shared_ptr<CommitmentService> service
        = std::make_shared<CommitmentService>(*gate, *supa, *calls, *flush, *reader, witness, queue, queue.clock());

    std::vector<std::string> steps; // the hooks, in the order called
    // Mirrors the application's in-flight repeat id through the two repeating hooks.
    // OneRepeatInFlight shows it set while a repeat request is out and cleared once the request is
    // answered.
    std::optional<std::string> repeating;
    // The answer given by the ledgerHasSession hook for any id. The put-back test shows true
    // yields status progressed and false yields draft.
    bool ledgerHasSession = false;

    void SetUp() override
    {
        // Standing empty answers for the reader's three queries, so any refresh the service
        // triggers finds no session unless a test queues one. Events are accepted with 201 and
        // context refreshes return an empty object.
        for (const char* call : {"reader", "current", "live"}) backend.answer(call, 200, "[]");
        backend.answer("event", 201, "");
        backend.answer("brain:refresh_context", 200, "{}");
        // The reader takes its token from the gate, so its reads use whichever session the test
        // installed.
        reader->tokenProvider = gate->tokenProvider();
        // The reader's updates are recorded as "view". The creation test uses this to see that the
        // view was seeded before any reload.
        reader->onUpdate = [this] { steps.push_back("view"); };
        auto& h = service->hooks;
        h.notice = [this](const std::string& text) { steps.push_back("notice: " + text); };
        h.panelRefresh = note("panelRefresh");
        h.reloadCommitments = note("reloadCommitments");
        h.reloadLedger = note("reloadLedger");
        h.ledgerHasSession = [this](const std::string&) { return ledgerHasSession; };
        h.repeatingCommitmentId = [this] { return repeating; };
        h.setRepeatingCommitmentId = [this](std::optional<std::string> id) { repeating = std::move(id); };
        h.publishDump = [this](const json& dump) { steps.push_back("dump " + dump.dump()); };
        h.withdrawPickup = [this](const std::string& id) { steps.push_back("withdraw " + id); };
        h.driftRefreshSession = note("driftRefresh");
        // Every test starts signed in as u1. Tests that need the signed-out case call
        // gate->clear().
        signIn("u1");
    }

    // Returns a hook that appends the given step name. The name is moved into the lambda, so the
    // hook owns its own copy.
    std::function<void()> note(std::string step)
    {
        return [this, step = std::move(step)] { steps.push_back(step); };
    }

    void signIn(const std::string& userId)
    {
        // Expiry is epoch seconds on the queue clock plus one hour, so the token stays valid
        // unless a test moves the clock past that.
        const double now = std::chrono::duration<double>(queue.now().time_since_epoch()).count();
        gate->install(AuthSession{userId + "-access", "refresh-" + userId, now + 3600, userId, userId + "@example.com"});
    }

    // The session view with a live session on `commitmentId`.
    void liveSessionOn(const std::string& commitmentId)
    {
        // One-shot answers put an active guard session on the commitment into the reader's next
        // refresh. The assertion guards this precondition, and steps is cleared so the refresh's
        // "view" does not count in the test.
        backend.answerOnce("detail", 200, "[{}]");
        backend.answerOnce("current", 200, json::array({{{"id", "s1"}, {"commitment_id", commitmentId}, {"state", "active"}, {"mode", "guard"}}}).dump());
        reader->refresh();
        queue.runUntilIdle();
        ASSERT_TRUE(reader->view().active);
        steps.clear();
    }

    // Seeds the reader's upcoming list directly, titled "Title <id>", without a request, then
    // clears any recorded steps.
    void upcoming(const std::vector<std::string>& ids)
    {
        std::vector<SessionView::Upcoming> entries;
        for (const auto& id : ids) entries.push_back({id, "Title " + id});
        reader->seedUpcoming(entries);
        steps.clear();
    }

    // Runs a call that takes a sentence completion, drains the queue and returns the sentence,
    // where nullopt means success. The outer optional separates "never answered" from "answered
    // with nullopt". A double or missing answer fails the test, and a missing one returns a
    // sentinel so equality checks fail too.
    std::optional<std::string> sentenceOf(std::function<void(CommitmentService::SentenceCompletion)> call)
    {
        std::optional<std::optional<std::string>> answer;
        call([&](std::optional<std::string> sentence) {
            EXPECT_FALSE(answer) << "answered twice";
            answer = std::move(sentence);
        });
        queue.runUntilIdle();
        EXPECT_TRUE(answer) << "never answered";
        return answer.value_or("never answered");
    }

    // Like sentenceOf for coachWrite. If no result arrives it returns a failed result, so later
    // field checks cannot pass by accident.
    CoachWriteResult coach(const std::string& id, CoachWrite write)
    {
        std::optional<CoachWriteResult> result;
        service->coachWrite(id, write, [&](CoachWriteResult r) { result = std::move(r); });
        queue.runUntilIdle();
        EXPECT_TRUE(result);
        return result.value_or(CoachWriteResult::failed("never answered"));
    }

    // The stored documents from every patch body, in the order sent. The last element is the most
    // recent write.
    std::vector<json> patchedDocuments() const
    {
        std::vector<json> out;
        for (const auto& request : backend.requestsOf("patch")) out.push_back(FakeCommitmentBackend::bodyOf(request)["data"]);
        return out;
    }
};

// First read gives stamp 1. The patch guarded by it matches no row (empty array), which counts as
// a conflict. The service re-reads, gets a document changed elsewhere with stamp 2, lays the
// edited fields over it and patches again guarded by stamp 2, and that patch returns a row.
TEST_F(CommitmentServiceTest, EditorSaveAfterAConflictRetriesGuardedByTheFreshStamp)
{
    json changedElsewhere = kDocument;
    changedElsewhere["status"] = "progressed";
    backend.answerOnce("read", 200, rowOf(kDocument, kStamp1));
    backend.answerOnce("read", 200, rowOf(changedElsewhere, kStamp2));
    backend.answerOnce("patch", 200, "[]");
    backend.answerOnce("patch", 200, "[{}]");
    const CommitmentFieldMerge::Fields fields = {{"outcomeStatement", "New outcome"}, {"definitionOfDone", "Sent"}, {"minimumProgress", "Draft"}};

    // An editor save reports success as nullopt.
    EXPECT_EQ(sentenceOf([&](auto done) { service->saveCommitmentFields(kC1, fields, done); }), std::nullopt);

    const auto patches = backend.requestsOf("patch");
    ASSERT_EQ(patches.size(), 2u);
    // The guard is a filter on both id and updated_at. Every '-', ':', '.' and '+' of the stamp is
    // percent-encoded in the query.
    EXPECT_EQ(patches[0].url, std::string(kBase) + "/rest/v1/commitments?id=eq." + kC1 + "&updated_at=eq.2026%2D03%2D03T10%3A00%3A00%2E000%2B00%3A00");
    EXPECT_EQ(patches[1].url, std::string(kBase) + "/rest/v1/commitments?id=eq." + kC1 + "&updated_at=eq.2026%2D03%2D03T10%3A05%3A00%2E000Z");
    const json second = patchedDocuments()[1];
    EXPECT_EQ(second["outcomeStatement"], "New outcome");
    EXPECT_EQ(second["status"], "progressed"); // the change made meanwhile survives
    // An editor save tells only the panel. Coach edits also reload the commitments list.
    EXPECT_EQ(steps, (std::vector<std::string>{"panelRefresh"}));
}

// Each case runs through three roads that share the read, merge and guarded-patch path: an editor
// save, a coach field edit and a set-aside. Each road reports failure with its own sentence, for
// example a missing row gives readFailed in the editor, notOneField for the coach edit, and a
// setAsideFailed notice for the day move.
TEST_F(CommitmentServiceTest, GuardedRoadOutcomes)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, std::string>> reads;
        std::vector<std::pair<int, std::string>> patches;
        std::size_t patchCount;
        std::optional<std::string> editor; // saveCommitmentFields
        std::optional<std::string> coach;  // editCommitmentField
        std::optional<std::string> day;    // setAsideCommitment, in the notice
    } cases[] = {
        {"two conflicts fail after two writes", {{200, rowOf(kDocument, kStamp1)}, {200, rowOf(kDocument, kStamp2)}, {200, rowOf(kDocument, kStamp2)}},
            {{200, "[]"}, {200, "[]"}}, 2, Sentence::save, Sentence::save, Sentence::setAsideFailed},
        {"a read without a stamp is a failed read", {{200, rowOf(kDocument, std::nullopt)}}, {}, 0, Sentence::readFailed,
            CommitmentFieldMerge::Sentence::notOneField, Sentence::setAsideFailed},
        {"a row that is gone", {{200, "[]"}}, {}, 0, Sentence::readFailed, CommitmentFieldMerge::Sentence::notOneField, Sentence::setAsideFailed},
        {"the write fails", {{200, rowOf(kDocument, kStamp1)}}, {{500, ""}}, 1, Sentence::save, Sentence::save, Sentence::setAsideFailed},
        {"the re-read after a conflict fails", {{200, rowOf(kDocument, kStamp1)}, {500, ""}}, {{200, "[]"}}, 1, Sentence::save,
            CommitmentFieldMerge::Sentence::notOneField, Sentence::setAsideFailed},
    };
    // Every road gets fresh one-shot reads and patches, and its patch count is measured as a
    // difference, so earlier roads' requests do not count.
    for (const auto& c : cases) {
        const std::function<std::optional<std::string>()> runs[] = {
            [&] {
                return sentenceOf([&](auto done) {
                    service->saveCommitmentFields(kC1, {{"outcomeStatement", "O"}, {"definitionOfDone", "D"}, {"minimumProgress", "M"}}, done);
                });
            },
            [&] { return sentenceOf([&](auto done) { service->editCommitmentField(kC1, "firstAction", "Open", done); }); },
            [&] {
                steps.clear();
                service->setAsideCommitment(kC1);
                queue.runUntilIdle();
                // A set-aside has no completion, so its sentence is the last notice with the
                // "notice: " prefix removed, or nullopt if no step was recorded.
                return steps.empty() ? std::nullopt : std::optional<std::string>(steps.back().substr(std::string("notice: ").size()));
            },
        };
        const std::optional<std::string> expected[] = {c.editor, c.coach, c.day};
        for (int road = 0; road < 3; ++road) {
            const std::size_t before = backend.count("patch");
            for (const auto& [status, body] : c.reads) backend.answerOnce("read", status, body);
            for (const auto& [status, body] : c.patches) backend.answerOnce("patch", status, body);
            EXPECT_EQ(runs[road](), expected[road]) << c.name << ", road " << road;
            EXPECT_EQ(backend.count("patch") - before, c.patchCount) << c.name << ", road " << road;
        }
    }
}

TEST_F(CommitmentServiceTest, AWriteAcceptedWithoutItsRowIsReadBack)
{
    // The server took the write but sent no row back (204): the re-read shows
    // the document already stored, so it is saved and not written twice.
    json mine = kDocument;
    // The expected stored document, built with the same one-field merge the service applies. The
    // second read returns it, which tells the service its write already landed.
    CommitmentFieldMerge::applyOne("firstAction", "Open the doc", mine);
    backend.answerOnce("read", 200, rowOf(kDocument, kStamp1));
    backend.answerOnce("read", 200, rowOf(mine, kStamp2));
    backend.answerOnce("patch", 204, "");
    EXPECT_EQ(sentenceOf([&](auto done) { service->editCommitmentField(kC1, "firstAction", "Open the doc", done); }), std::nullopt);
    EXPECT_EQ(backend.count("patch"), 1u);
    // A coach edit reloads the commitments before refreshing the panel.
    EXPECT_EQ(steps, (std::vector<std::string>{"reloadCommitments", "panelRefresh"}));
}

// With a live session on C1 in the view: setting C1 aside is refused with sessionOnThis, putting
// C2 back is refused with sessionRunning, and marking C1 done or deleting it are refused too. Ids
// not in id form are refused with save or deleteFailed, and none of this sends a request.
TEST_F(CommitmentServiceTest, LocalRefusalsSendNothing)
{
    liveSessionOn(kC1);
    // Counts every transport request so far, including the reader's, so the later check covers all
    // traffic and not only backend calls.
    const std::size_t sent = http.requests().size();
    service->setAsideCommitment(kC1);
    service->putBackCommitment(kC2);
    EXPECT_EQ(coach(kC1, {CoachWrite::MarkDone{}}).sentence, Sentence::sessionOnThis);
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(kC1, done); }), Sentence::sessionOnThis);
    EXPECT_EQ(coach("c1; drop", {CoachWrite::Field{"whyNow", "x"}}).sentence, Sentence::save);
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment("../sessions", done); }), Sentence::deleteFailed);
    EXPECT_EQ(http.requests().size(), sent);
    EXPECT_EQ(steps, (std::vector<std::string>{"notice: " + std::string(Sentence::sessionOnThis), "notice: " + std::string(Sentence::sessionRunning)}));

    // Another commitment is not blocked by the live one.
    backend.answer("read", 200, rowOf(kDocument, kStamp1));
    backend.answer("patch", 200, "[{}]");
    steps.clear();
    service->setAsideCommitment(kC2);
    queue.runUntilIdle();
    EXPECT_EQ(steps.front(), "withdraw " + kC2);
    EXPECT_EQ(steps.back(), "notice: " + std::string(Sentence::setAsideDone));
}

// With three commitments already upcoming, put-back reports dayFull and does not even read the
// row.
TEST_F(CommitmentServiceTest, PutBackNeedsAnOpenSlotAndReadsTheLedger)
{
    upcoming({kC1, kC2, kC3});
    service->putBackCommitment(kC1);
    EXPECT_EQ(steps, (std::vector<std::string>{"notice: " + std::string(Sentence::dayFull)}));
    EXPECT_EQ(backend.count("read"), 0u);

    // The reader is stopped before the upcoming list is reseeded with two entries, leaving one
    // open slot.
    reader->stop();
    upcoming({kC2, kC3});
    backend.answer("read", 200, rowOf(kDocument, kStamp1));
    backend.answer("patch", 200, "[{}]");
    // Each pass puts C1 back for today. The ledger flag chooses the status, progressed if a
    // session ran on it and draft if not, and the planned date is today's key from the queue
    // clock.
    for (const bool ran : {true, false}) {
        ledgerHasSession = ran;
        steps.clear();
        service->putBackCommitment(kC1);
        queue.runUntilIdle();
        const json written = patchedDocuments().back();
        EXPECT_EQ(written["status"], ran ? "progressed" : "draft");
        EXPECT_EQ(written["plannedDate"], DayPlanOrder::todayKey(queue.now()));
        // A put-back reloads commitments, then the ledger, then the panel, and then tells the user
        // with backOnToday.
        EXPECT_EQ(steps, (std::vector<std::string>{"reloadCommitments", "reloadLedger", "panelRefresh", "notice: " + std::string(Sentence::backOnToday)}));
    }
}

TEST_F(CommitmentServiceTest, SignedOutDayMovesSaySoAndSendNothing)
{
    // Signed out: set-aside still withdraws the pick-up locally before reporting signedOutEdit.
    // Put-back also reports signedOutEdit, and repeat reports signedOutUse without setting the
    // repeating id.
    gate->clear();
    service->setAsideCommitment(kC1);
    service->putBackCommitment(kC1);
    service->repeatCommitment(kC1);
    queue.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"withdraw " + kC1, "notice: " + std::string(GatedCalls::Sentence::signedOutEdit),
                         "notice: " + std::string(GatedCalls::Sentence::signedOutEdit), "notice: " + std::string(GatedCalls::Sentence::signedOutUse)}));
    EXPECT_FALSE(repeating);
    EXPECT_EQ(coach(kC1, {CoachWrite::SetAside{}}).sentence, Sentence::setAsideFailed);
    EXPECT_EQ(sentenceOf([&](auto done) { service->editCommitmentField(kC1, "whyNow", "x", done); }), GatedCalls::Sentence::signedOutEdit);
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(kC1, done); }), GatedCalls::Sentence::signedOutDelete);
    // None of these signed-out calls reaches the backend.
    EXPECT_TRUE(backend.sent().empty());
}

TEST_F(CommitmentServiceTest, CoachWritesReportBothDocumentsAndUndoThroughRestore)
{
    json stored = kDocument;
    stored["whyNow"] = "Deadline";
    stored["expectedWebsites"] = {"github.com"};
    backend.answer("read", 200, rowOf(stored, kStamp1));
    backend.answer("patch", 200, "[{}]");

    // A whitespace-only value removes whyNow. The result carries both the document before and the
    // document after the write.
    const CoachWriteResult write = coach(kC1, {CoachWrite::Field{"whyNow", " "}});
    ASSERT_TRUE(write.ok) << write.sentence;
    EXPECT_EQ(write.before, stored);
    EXPECT_FALSE(write.after.contains("whyNow"));
    EXPECT_EQ(steps, (std::vector<std::string>{"reloadCommitments", "reloadLedger", "panelRefresh"})); // no notice for the coach

    // Undo: the patch goes back as a restore onto the document as it stands.
    const CommitmentPatch undo = CommitmentPatch::inverse(write.before, write.after);
    backend.answer("read", 200, rowOf(write.after, kStamp2));
    steps.clear();
    const CoachWriteResult undone = coach(kC1, {CoachWrite::Restore{undo}});
    ASSERT_TRUE(undone.ok);
    EXPECT_TRUE(CommitmentFieldMerge::same(undone.after, stored));
    // The undo touched no workspace list, so no context refresh is sent.
    EXPECT_EQ(backend.count("brain:refresh_context"), 0u); // the places were not touched

    // A restore of the workspace lists refreshes the session's context.
    const CoachWriteResult places = coach(kC1, {CoachWrite::Restore{CommitmentPatch{{{"expectedWebsites", json::array({"docs.example"})}}, {}}}});
    ASSERT_TRUE(places.ok);
    EXPECT_EQ(backend.count("brain:refresh_context"), 1u);
    EXPECT_EQ(steps.back(), "driftRefresh");

    // Where the work happens: a change refreshes the context, a refusal does not.
    const CoachWriteResult moved = coach(kC1, {CoachWrite::Place{{"Figma"}, {"github.com"}}});
    ASSERT_TRUE(moved.ok) << moved.sentence;
    EXPECT_EQ(moved.after["expectedApps"], json({"Figma"}));
    EXPECT_FALSE(moved.after.contains("expectedWebsites"));
    EXPECT_EQ(backend.count("brain:refresh_context"), 2u);
    // A Place naming a site that stays blocked is refused with staysBlocked, and the refresh count
    // stays at two.
    EXPECT_EQ(coach(kC1, {CoachWrite::Place{{"bet365.com"}, {}}}).sentence, CommitmentFieldMerge::Sentence::staysBlocked);
    EXPECT_EQ(backend.count("brain:refresh_context"), 2u);
}

TEST_F(CommitmentServiceTest, CoachLengthsAndMarkDone)
{
    backend.answer("read", 200, rowOf(kDocument, kStamp1));
    backend.answer("patch", 200, "[{}]");
    // Lengths outside 5 to 240 minutes are refused with the length sentence before any patch is
    // sent. The bounds 5 and 240 themselves are written as plannedMinutes.
    for (const std::int64_t minutes : {4, 241, -5}) EXPECT_EQ(coach(kC1, {CoachWrite::Length{minutes}}).sentence, Sentence::length) << minutes;
    EXPECT_EQ(backend.count("patch"), 0u);
    for (const std::int64_t minutes : {5, 240}) EXPECT_EQ(coach(kC1, {CoachWrite::Length{minutes}}).after["plannedMinutes"], minutes);

    json done = kDocument;
    done["completedAt"] = 123;
    done["status"] = "completed";
    backend.answer("read", 200, rowOf(done, kStamp1));
    // Marking an already completed document done keeps its original completedAt of 123 and sets
    // priority to secondary.
    const CoachWriteResult again = coach(kC1, {CoachWrite::MarkDone{}});
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.after["completedAt"], 123);
    EXPECT_EQ(again.after["priority"], "secondary");

    // Reopen is a put-back.
    const CoachWriteResult reopened = coach(kC1, {CoachWrite::Reopen{}});
    ASSERT_TRUE(reopened.ok);
    EXPECT_EQ(reopened.after["status"], "draft");
}

TEST_F(CommitmentServiceTest, CreationSeedsTodayThenRereadsInOrder)
{
    const json dump = {{"record", {{"say", "ok"}, {"items", json::array()}}}, {"slots", 1}};
    // The backend returns only two ids for three proposals, along with a dump for the publish
    // hook.
    backend.answer("brain:create_commitment", 200, json{{"ids", {kC1, kC2}}, {"dump", dump}}.dump());
    std::vector<CommitmentService::Proposal> proposals = {
        {{{"title", "One"}, {"definitionOfDone", "D1"}, {"plannedMinutes", 25}, {"plannedAt", "09:30"}}, json::object()},
        {{{"title", "Two"}, {"definitionOfDone", ""}, {"firstAction", "Go"}}, {{"title", "Second"}}},
        {{{"title", "Three"}}, json::object()},
    };
    std::vector<SessionView::Upcoming> seeded;
    // Replaces the reload hook to capture the upcoming list at the moment of reload, proving the
    // view was seeded before the re-read.
    service->hooks.reloadCommitments = [&] {
        steps.push_back("reloadCommitments");
        seeded = reader->view().upcoming;
    };
    std::optional<std::pair<std::optional<std::string>, std::vector<std::string>>> answer;
    // The arguments are the witness name with surrounding spaces, awaited false, metadata and item
    // ids that include one not in id form.
    service->addShaped(proposals, "  Ana ", false, json{{"sourceText", "the week"}, {"shapedBy", "coach"}}, {kC3, "not-an-id"},
        [&](std::optional<std::string> sentence, std::vector<std::string> ids) { answer.emplace(sentence, ids); });
    queue.runUntilIdle();

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->first, std::nullopt);
    EXPECT_EQ(answer->second, (std::vector<std::string>{kC1, kC2}));
    const json sent = FakeCommitmentBackend::bodyOf(backend.requestsOf("brain:create_commitment").at(0));
    EXPECT_EQ(sent["plan"].size(), 3u);
    // Each plan entry carries awaited false. The first proposal's empty editedFields object is
    // left out entirely.
    EXPECT_EQ(sent["plan"][0], json({{"title", "One"}, {"definitionOfDone", "D1"}, {"plannedMinutes", 25}, {"plannedAt", "09:30"}, {"awaited", false}}));
    EXPECT_EQ(sent["plan"][1]["editedFields"], json({{"title", "Second"}}));
    // The witness name is trimmed, and only the item id in id form is kept.
    EXPECT_EQ(sent["witnessName"], "Ana");
    EXPECT_EQ(sent["itemIds"], json({kC3}));
    EXPECT_EQ(sent["sourceText"], "the week");
    // Several proposals go as a "plan" array rather than a single "proposal".
    EXPECT_FALSE(sent.contains("proposal"));

    // The new commitments were in the view before anything was read again:
    // two ids for three proposals give two entries.
    EXPECT_EQ(steps.front(), "view");
    // Ids pair with proposals by position, so the third proposal gets no entry. The second entry
    // has no planned time and no definition of done because its empty definitionOfDone is treated
    // as absent.
    EXPECT_EQ(seeded, (std::vector<SessionView::Upcoming>{{kC1, "One", "contract", "09:30", "D1", std::nullopt, "Ana", 25, "scheduled"},
                          {kC2, "Two", "contract", std::nullopt, std::nullopt, "Go", "Ana", std::nullopt, "scheduled"}}));
    EXPECT_GE(backend.count("current"), 1u); // and read again
    // After the seeded view come reloadCommitments and panelRefresh, and then the dump is
    // published.
    EXPECT_EQ(std::vector<std::string>(steps.begin() + 1, steps.begin() + 3), (std::vector<std::string>{"reloadCommitments", "panelRefresh"}));
    EXPECT_EQ(steps[3], "dump " + dump.dump());
    // One first-commitment event is sent, counting the two created ids.
    EXPECT_EQ(backend.count("event"), 1u);
    const json event = FakeCommitmentBackend::bodyOf(backend.requestsOf("event")[0]);
    EXPECT_EQ((event.is_array() ? event[0] : event)["props"]["count"], 2);
    EXPECT_EQ((event.is_array() ? event[0] : event)["name"], "mac_first_commitment");

    // The first-commitment event goes once per user.
    answer.reset();
    // A second creation by the same user sends no second event. A single proposal goes as
    // "proposal", and an empty witness name, empty item ids and unset awaited are all left out.
    service->addShaped({proposals[0]}, "", std::nullopt, json::object(), {}, [&](auto sentence, auto ids) { answer.emplace(sentence, ids); });
    queue.runUntilIdle();
    EXPECT_EQ(backend.count("event"), 1u);
    const json single = FakeCommitmentBackend::bodyOf(backend.requestsOf("brain:create_commitment").at(1));
    EXPECT_TRUE(single["proposal"].is_object());
    EXPECT_FALSE(single.contains("witnessName") || single.contains("itemIds") || single["proposal"].contains("awaited"));
}

TEST_F(CommitmentServiceTest, CreationFailuresChangeNothing)
{
    // A 409 carrying cap_reached maps to capReached. A 500 or a network error maps to unreachable.
    // No ids come back and no hook runs.
    const struct {
        HttpResult reply;
        const char* sentence;
    } cases[] = {
        {FakeHttpTransport::response(409, R"({"error":"cap_reached"})"), Sentence::capReached},
        {FakeHttpTransport::response(500, "{}"), Sentence::unreachable},
        {FakeHttpTransport::networkError(), Sentence::unreachable},
    };
    for (const auto& c : cases) {
        backend.answer("brain:create_commitment", c.reply);
        steps.clear();
        std::optional<std::string> sentence;
        service->addShaped({{{{"title", "One"}}, json::object()}}, "", std::nullopt, json::object(), {}, [&](auto s, auto ids) {
            sentence = s;
            EXPECT_TRUE(ids.empty());
        });
        queue.runUntilIdle();
        EXPECT_EQ(sentence, c.sentence);
        EXPECT_TRUE(steps.empty());
    }
    gate->clear();
    std::optional<std::string> signedOut;
    service->addShaped({{{{"title", "One"}}, json::object()}}, "", std::nullopt, json::object(), {}, [&](auto s, auto) { signedOut = s; });
    queue.runUntilIdle();
    // Signed out, creation answers signedOutAdd.
    EXPECT_EQ(signedOut, GatedCalls::Sentence::signedOutAdd);
}

TEST_F(CommitmentServiceTest, ShapingRecordsGoOnlyWithSomethingInThem)
{
    backend.answer("brain:record_shaping", 200, "{}");
    // A default record has nothing in it and is not sent. The second record has a turn and an
    // outcome.
    service->recordShaping(ShapingRecord{});
    ShapingRecord record;
    record.turns = {{{"role", "user"}, {"text", "plan"}}};
    record.outcome = ShapingRecord::Outcome::added;
    service->recordShaping(record);
    queue.runUntilIdle();
    ASSERT_EQ(backend.count("brain:record_shaping"), 1u);
    const json sent = FakeCommitmentBackend::bodyOf(backend.requestsOf("brain:record_shaping")[0]);
    // The sent record is stamped with today's day key from the queue clock, and the outcome is
    // sent as its lower-case name.
    EXPECT_EQ(sent["dayKey"], DayPlanOrder::todayKey(queue.now()));
    EXPECT_EQ(sent["outcome"], "added");
}

TEST_F(CommitmentServiceTest, OneRepeatInFlight)
{
    service->repeatCommitment(kC1); // its answer is held
    // No answer is registered for repeats yet, so the first request stays open. A second repeat
    // while it is out sends nothing.
    service->repeatCommitment(kC2);
    queue.runUntilIdle();
    EXPECT_EQ(repeating, kC1);
    ASSERT_EQ(backend.count("brain:repeat_commitment"), 1u);
    EXPECT_EQ(FakeCommitmentBackend::bodyOf(backend.requestsOf("brain:repeat_commitment")[0])["commitmentId"], kC1);
    // Completing the held request with cap_reached clears the repeating id and reports capReached.
    http.completeNext(409, R"({"error":"cap_reached","message":"full"})");
    queue.runUntilIdle();
    EXPECT_FALSE(repeating);
    EXPECT_EQ(steps, (std::vector<std::string>{"notice: " + std::string(Sentence::capReached)}));

    const struct {
        HttpResult reply;
        std::vector<std::string> steps;
    } cases[] = {
        {FakeHttpTransport::response(500, "boom"), {"notice: " + std::string(Sentence::repeatFailed)}},
        {FakeHttpTransport::response(200, "{}"), {"reloadCommitments", "panelRefresh", "notice: " + std::string(Sentence::backOnToday)}},
    };
    // A 500 reports repeatFailed. A 200 reloads the commitments and the panel and then reports
    // backOnToday. Both clear the repeating id.
    for (const auto& c : cases) {
        backend.answer("brain:repeat_commitment", c.reply);
        steps.clear();
        service->repeatCommitment(kC2);
        queue.runUntilIdle();
        EXPECT_EQ(steps, c.steps);
        EXPECT_FALSE(repeating);
    }
}

TEST_F(CommitmentServiceTest, ReorderSendsADirectionOrAPositionOrNeither)
{
    // placed is the commitment's index in the returned plan: [C2, C1] gives 1, [C2, C3, C1] gives
    // 2, a plan without C1 or a reply without a plan gives nullopt. When both are given, only the
    // direction is sent.
    const struct {
        std::optional<std::int64_t> position;
        std::optional<std::string> direction;
        std::string reply;
        json keys;
        std::optional<std::int64_t> placed;
    } cases[] = {
        {2, "down", json{{"plan", {kC2, kC1}}}.dump(), json{{"direction", "down"}}, 1},
        {2, std::nullopt, json{{"plan", {kC2, kC3, kC1}}}.dump(), json{{"position", 2}}, 2},
        {std::nullopt, std::nullopt, json{{"plan", {kC2}}}.dump(), json::object(), std::nullopt},
        {std::nullopt, "up", "{}", json{{"direction", "up"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        backend.answerOnce("brain:reorder_commitment", 200, c.reply);
        std::optional<std::pair<std::optional<std::string>, std::optional<std::int64_t>>> answer;
        steps.clear();
        service->reorderCommitment(kC1, c.position, c.direction, [&](auto sentence, auto at) { answer.emplace(sentence, at); });
        queue.runUntilIdle();
        json sent = FakeCommitmentBackend::bodyOf(backend.requestsOf("brain:reorder_commitment").back());
        EXPECT_EQ(sent["commitmentId"], kC1);
        EXPECT_EQ(sent["dayKey"], DayPlanOrder::todayKey(queue.now()));
        // Removes the keys every reorder carries, so only direction or position is left to
        // compare.
        for (const char* key : {"action", "commitmentId", "dayKey", "tzOffsetMinutes"}) sent.erase(key);
        EXPECT_EQ(sent, c.keys);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, std::nullopt);
        EXPECT_EQ(answer->second, c.placed);
        // A successful reorder reloads the commitments first.
        EXPECT_EQ(steps.front(), "reloadCommitments");
    }
    // A failure still shows the backend's order again.
    backend.answerOnce("brain:reorder_commitment", 500, "");
    const auto readsBefore = backend.count("reader");
    std::optional<std::string> failed;
    service->reorderCommitment(kC1, std::nullopt, "up", [&](auto sentence, auto) { failed = sentence; });
    queue.runUntilIdle();
    EXPECT_EQ(failed, Sentence::save);
    EXPECT_GT(backend.count("reader"), readsBefore);
}

TEST_F(CommitmentServiceTest, RescheduleSendsTheTimeOrClearsIt)
{
    backend.answerOnce("brain:reschedule_commitment", 200, R"({"plannedAt":"09:05"})");
    backend.answerOnce("brain:reschedule_commitment", 200, R"({"plannedAt":null})");
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> answers;
    // The time is sent as typed, without zero-padding, and the answer is the server's normalised
    // time. Clearing sends an empty string and maps a null reply to nullopt.
    service->rescheduleCommitment(kC1, "9:05", [&](auto s, auto at) { answers.emplace_back(s, at); });
    service->rescheduleCommitment(kC1, std::nullopt, [&](auto s, auto at) { answers.emplace_back(s, at); });
    queue.runUntilIdle();
    const auto sent = backend.requestsOf("brain:reschedule_commitment");
    EXPECT_EQ(FakeCommitmentBackend::bodyOf(sent[0])["plannedAt"], "9:05");
    EXPECT_EQ(FakeCommitmentBackend::bodyOf(sent[1])["plannedAt"], "");
    EXPECT_EQ(answers, (std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{{std::nullopt, "09:05"}, {std::nullopt, std::nullopt}}));
}

TEST_F(CommitmentServiceTest, DeleteAsksTheServerForALiveSessionFirst)
{
    // A session started on the phone: not in the view yet, but on the server.
    backend.answerOnce("live", 200, json::array({{{"id", "s9"}, {"commitment_id", kC1}, {"state", "active"}, {"mode", "guard"}}}).dump());
    // Before deleting, the service asks the server for a live session on the commitment. Finding
    // one refuses with sessionOnThis, and a failed check gives deleteFailed. Neither sends a
    // delete.
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(kC1, done); }), Sentence::sessionOnThis);
    backend.answerOnce("live", 500, "");
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(kC1, done); }), Sentence::deleteFailed);
    EXPECT_EQ(backend.count("delete commitment") + backend.count("delete sessions"), 0u);

    backend.answer("delete sessions", 204, "");
    backend.answerOnce("delete commitment", 500, "");
    // A failed commitment delete reports deleteFailed and runs no hook, so the pick-up is not
    // withdrawn.
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(kC1, done); }), Sentence::deleteFailed);
    EXPECT_TRUE(steps.empty()); // the pick-up stays

    backend.answerOnce("delete commitment", 200, json::array({{{"id", kC1}}}).dump());
    // A delete that returns the row succeeds, withdraws the pick-up and refreshes the panel.
    EXPECT_EQ(sentenceOf([&](auto done) { service->deleteCommitment(kC1, done); }), std::nullopt);
    EXPECT_EQ(steps, (std::vector<std::string>{"withdraw " + kC1, "panelRefresh"}));
}

TEST_F(CommitmentServiceTest, TitlesComeFromTheSessionViewOnly)
{
    // Titles follow the view's order and keep duplicates. An id not in the view has no title, and
    // nothing is requested.
    upcoming({kC2, kC3, kC2});
    EXPECT_EQ(service->commitmentTitles(), (std::vector<std::string>{"Title " + kC2, "Title " + kC3, "Title " + kC2}));
    EXPECT_EQ(service->titleForCommitment(kC3), "Title " + kC3);
    EXPECT_EQ(service->titleForCommitment(kC1), std::nullopt);
    EXPECT_TRUE(backend.sent().empty());
}

TEST_F(CommitmentServiceTest, WitnessInviteSharesTheLinkOrCopiesIt)
{
    backend.answer("witness:create", 200, R"({"link":{"id":"l1","name":"Ana","token":"tok_9-x"}})");
    // The name is trimmed before it is sent, and the commitment title is trimmed and quoted in the
    // message. With the default sheet the message is copied and reported as linkCopied.
    EXPECT_EQ(sentenceOf([&](auto done) { service->witnessInvite("  Ana ", std::optional<std::string>(" Ship it "), done); }), Sentence::linkCopied);
    EXPECT_EQ(FakeCommitmentBackend::bodyOf(backend.requestsOf("witness:create")[0])["name"], "Ana");
    ASSERT_EQ(sheet.shared.size(), 1u);
    EXPECT_EQ(sheet.shared[0],
        "I'm committing to \u201CShip it\u201D and I'd like you to keep me honest. You'll see whether I kept it and nothing else: "
        "https://zelkor.test/w/tok_9-x");

    // With a picker the share answers nullopt. Without a title the message uses the generic
    // wording.
    sheet.picker = true;
    EXPECT_EQ(sentenceOf([&](auto done) { service->witnessInvite("Ana", std::nullopt, done); }), std::nullopt);
    EXPECT_EQ(sheet.shared[1].substr(0, 34), "I'm committing to something today ");

    // A blank name answers nullopt without a request, as the count of two shows.
    EXPECT_EQ(sentenceOf([&](auto done) { service->witnessInvite(" \n", std::nullopt, done); }), std::nullopt);
    EXPECT_EQ(backend.count("witness:create"), 2u);
    // A reply with no link, a link with no token, or an empty token each fail with linkFailed, and
    // nothing more is shared.
    for (const char* reply : {R"({"ok":true})", R"({"link":{"id":"l1","name":"Ana"}})", R"({"link":{"id":"l1","name":"Ana","token":""}})"}) {
        backend.answerOnce("witness:create", 200, reply);
        EXPECT_EQ(sentenceOf([&](auto done) { service->witnessInvite("Ana", std::nullopt, done); }), Sentence::linkFailed) << reply;
    }
    EXPECT_EQ(sheet.shared.size(), 2u);
    gate->clear();
    EXPECT_EQ(sentenceOf([&](auto done) { service->witnessInvite("Ana", std::nullopt, done); }), GatedCalls::Sentence::signedOutInvite);
}

TEST(WitnessTest, TheLinkStaysOnePathSegment)
{
    FakeShareSheet sheet;
    const Witness witness{sheet, "https://zelkor.test"};
    // The token is percent-escaped, so slashes and question marks stay inside the single path
    // segment after "/w/".
    EXPECT_EQ(witness.link("a/b?c"), "https://zelkor.test/w/a%2Fb%3Fc");
    EXPECT_EQ(Witness::inviteMessage(std::string("  "), "u"), "I'm committing to something today and I'd like you to keep me honest. You'll see whether I kept it and nothing else: u");
}

// After the service is released, every slot that takes a completion answers right away with its
// failure sentence, before the queue is run. Slots without a completion do nothing, lookups come
// back empty, revoke reports false, and no request is made.
TEST_F(CommitmentServiceTest, SlotsOfAServiceThatIsGoneAnswerWithAFailure)
{
    const CommitmentSlots slots = CommitmentSlots::make(service);
    service.reset();
    std::vector<std::optional<std::string>> sentences;
    auto collect = [&](std::optional<std::string> sentence) { sentences.push_back(std::move(sentence)); };
    slots.saveCommitment(kC1, {}, collect);
    slots.editCommitment(kC1, "whyNow", "x", collect);
    slots.deleteCommitment(kC1, collect);
    slots.witnessInvite("Ana", std::nullopt, collect);
    slots.pickFirstSessionTime(kC1, "09:00", collect);
    slots.addShaped({}, "", std::nullopt, json::object(), [&](auto sentence, auto ids) {
        collect(sentence);
        EXPECT_TRUE(ids.empty());
    });
    slots.add({}, {}, [&](auto sentence, auto) { collect(sentence); });
    slots.coachWrite(kC1, {CoachWrite::MarkDone{}}, [&](CoachWriteResult result) { collect(result.ok ? std::nullopt : std::optional(result.sentence)); });
    slots.reorderCommitment(kC1, std::nullopt, std::nullopt, [&](auto sentence, auto) { collect(sentence); });
    slots.reschedule(kC1, std::nullopt, [&](auto sentence, auto) { collect(sentence); });
    EXPECT_EQ(sentences, (std::vector<std::optional<std::string>>{Sentence::save, Sentence::save, Sentence::deleteFailed, Sentence::linkFailed,
                             Sentence::save, Sentence::unreachable, Sentence::unreachable, Sentence::save, Sentence::save, Sentence::save}));
    slots.setAsideCommitment(kC1);
    slots.repeatCommitment(kC1);
    EXPECT_TRUE(slots.commitmentTitles().empty());
    EXPECT_EQ(slots.titleForCommitment(kC1), std::nullopt);
    bool revoked = true;
    slots.witnessRevoke("l1", [&](bool ok) { revoked = ok; });
    EXPECT_FALSE(revoked);
    EXPECT_TRUE(http.requests().empty());
}

} // namespace
