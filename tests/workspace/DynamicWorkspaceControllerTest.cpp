/*
 * Tests DynamicWorkspaceController with a real WorkspaceRecipeStore in a temp folder and a virtual
 * clock set to a fixed wall time. It covers attaching to and detaching from sessions, moving
 * subjects between the added and rejected lists, asking and answering questions, and durable adds
 * through writeDurable. record() routes onChange, onAllowanceChanged and restrictForCommitment
 * into one list, and onChange also notes whether the store already matches the active record, so
 * each expected list shows both hook order and whether saving came first. take() empties that list
 * between steps.
 */
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/ISO.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

#include <gtest/gtest.h>

using Kind = WorkspaceSubject::Kind;
using Outcome = WorkspaceAddOutcome;
using Decision = WorkspaceCandidateDecision;

namespace {

const WorkspaceSubject kFigma{Kind::app, "figma"};
const WorkspaceSubject kDocs{Kind::website, "docs.rs"};

class DynamicWorkspaceControllerTest : public ::testing::Test {
protected:
    // A fixed wall time lets startedAt and lastPromptAt be compared exactly with queue.now().
    void SetUp() override { queue.setWallTime(*ISO::date("2026-03-04T05:06:07Z")); }

    // Records every hook and what the file held when it ran, so the order
    // "publish, save, onChange, hook" shows.
    void record(DynamicWorkspaceController& c)
    {
        // Compares the stored record with c.active() when the hook runs, and tags the entry "
        // (unsaved)" if they differ.
        c.onChange = [this, &c] {
            const auto saved = store.loadActive();
            calls.push_back(std::string("change") + (saved == c.active() ? "" : " (unsaved)"));
        };
        c.onAllowanceChanged = [this](const WorkspaceSubject& s) { calls.push_back("allowance " + s.key); };
        c.restrictForCommitment = [this](const std::string& id, const std::string& key) { calls.push_back("restrict " + id + " " + key); };
    }

    std::vector<std::string> take() { return std::exchange(calls, {}); }

    // Returns nullopt if the controller has not called back by the time answer returns.
    std::optional<Outcome> answer(DynamicWorkspaceController& c, Decision decision, const std::string& commitment = "C1")
    {
        std::optional<Outcome> got;
        c.answer(decision, commitment, [&](Outcome o) { got = o; });
        return got;
    }

    // Both time fields of the candidate are set to the current virtual time.
    WorkspaceCandidate candidate(WorkspaceSubject subject) { return {subject, subject.display(), queue.now(), queue.now()}; }

    TestMainQueue queue;
    TempFolder temp;
    WorkspaceRecipeStore store{temp / "QELDesktop", queue.clock()};
    std::vector<std::string> calls;
};

TEST_F(DynamicWorkspaceControllerTest, AttachMakesOneRecordPerCommitmentAndCarriesWhatIsLeftToPutBack)
{
    DynamicWorkspaceController c{store, queue.clock()};
    record(c);
    EXPECT_FALSE(c.active());
    // An empty commitment id creates no record.
    c.attachToSession("S1", "");
    EXPECT_FALSE(c.active());

    c.attachToSession("S1", "C1");
    ASSERT_TRUE(c.active());
    EXPECT_EQ(c.active()->sessionId, "S1");
    EXPECT_EQ(c.active()->startedAt, queue.now());
    EXPECT_EQ(c.active()->state, ActiveWorkspaceSession::State::active);
    EXPECT_EQ(take(), (std::vector<std::string>{"change"}));
    c.addForSession(kFigma, "Figma");
    take();

    c.attachToSession("S2", "C1"); // the same commitment keeps its record, session id and all
    EXPECT_EQ(c.active()->sessionId, "S1");
    EXPECT_EQ(c.active()->sessionAddedSubjects.size(), 1u);
    // Re-attaching the same commitment fires no hook.
    EXPECT_TRUE(take().empty());

    // A record of another commitment that hid something: the fresh one
    // keeps what must be put back, and nothing else.
    auto left = *c.active();
    left.hiddenApps.push_back(HiddenApp{"com.x", "X", HiddenApp::Reason::workspace, queue.now(), false});
    left.appsLaunchedByZelkor = {"com.y"};
    left.previousFrontmostBundleId = "com.z";
    // Plants a record that has something hidden, so the next attach for another commitment must
    // carry it over.
    c.setActive(left);
    c.attachToSession("S3", "C2");
    EXPECT_EQ(c.active()->commitmentId, "C2");
    EXPECT_EQ(c.active()->hiddenApps, left.hiddenApps);
    EXPECT_EQ(c.active()->appsLaunchedByZelkor, left.appsLaunchedByZelkor);
    EXPECT_EQ(c.active()->previousFrontmostBundleId, "com.z");
    EXPECT_TRUE(c.active()->sessionAddedSubjects.empty());
    // The fresh record gets a new launch attempt id.
    EXPECT_NE(c.active()->launchAttemptId, left.launchAttemptId);

    // With nothing to put back, nothing is carried.
    c.attachToSession("S4", "C3");
    // The C3 record is cleared of hidden apps, so attaching C4 carries over no previous frontmost
    // bundle.
    c.setActive([&] { auto r = *c.active(); r.hiddenApps.clear(); return r; }());
    c.attachToSession("S5", "C4");
    EXPECT_FALSE(c.active()->previousFrontmostBundleId);
    EXPECT_EQ(store.loadActive(), c.active());
}

TEST_F(DynamicWorkspaceControllerTest, DetachDropsOnlyALaunchRecordWithNothingToPutBack)
{
    DynamicWorkspaceController c{store, queue.clock()};
    record(c);
    c.attachToSession("S1", "C1");
    c.addForSession(kFigma, "Figma");
    auto focus = *c.active();
    focus.mode = WorkspaceMode::focus;
    c.setActive(focus);
    take();
    // A focus-mode record with an added subject survives detachIfUnprepared and fires no hook.
    c.detachIfUnprepared();
    EXPECT_TRUE(c.active());
    EXPECT_TRUE(take().empty());

    focus.mode = WorkspaceMode::launch;
    c.setActive(focus);
    // Saved first, so its removal by detach is visible in the store.
    store.saveActive(focus);
    c.detachIfUnprepared();
    EXPECT_FALSE(c.active());
    EXPECT_FALSE(store.loadActive());
    EXPECT_EQ(take(), (std::vector<std::string>{"change"}));

    // With a planned subject, the launch-mode record is kept.
    focus.plannedSubjects = {kDocs};
    c.setActive(focus);
    c.detachIfUnprepared();
    EXPECT_TRUE(c.active());
}

TEST_F(DynamicWorkspaceControllerTest, AddsAndRejectionsMoveASubjectBetweenTheLists)
{
    DynamicWorkspaceController c{store, queue.clock()};
    record(c);
    // Adding before any record exists returns unchanged and fires nothing.
    EXPECT_EQ(c.addForSession(kFigma, "Figma"), Outcome::unchanged()); // no record
    EXPECT_TRUE(take().empty());
    c.attachToSession("S1", "C1");
    take();

    c.reject(kFigma, "");
    // With an empty commitment id the restriction uses the active record's C1, after the change
    // hook and before the allowance hook.
    EXPECT_EQ(take(), (std::vector<std::string>{"change", "restrict C1 figma", "allowance figma"}));
    EXPECT_EQ(c.active()->rejectedSubjects, (std::vector<WorkspaceSubject>{kFigma}));
    // Rejecting again under another commitment does not duplicate the entry.
    c.reject(kFigma, "C9");
    EXPECT_EQ(c.active()->rejectedSubjects.size(), 1u);
    take();

    // Adding a rejected subject takes it off the rejected list and counts it for the session;
    // adding it again is unchanged.
    EXPECT_EQ(c.addForSession(kFigma, "Figma"), Outcome::counted());
    EXPECT_EQ(take(), (std::vector<std::string>{"change", "allowance figma"}));
    EXPECT_TRUE(c.active()->rejectedSubjects.empty());
    EXPECT_EQ(c.sessionAllowances(), (std::vector<std::string>{"figma"}));
    EXPECT_EQ(c.addForSession(kFigma, "Figma"), Outcome::unchanged());

    // Present by an opened key, whatever the subject's kind.
    auto record = *c.active();
    // An opened host key matches a subject with that key, whether the subject is an app or a
    // website.
    record.openedHostKeys = {"notion"};
    c.setActive(record);
    EXPECT_TRUE(c.isAlreadyPresent({Kind::app, "notion"}));
    EXPECT_FALSE(c.isAlreadyPresent(kDocs));
}

TEST_F(DynamicWorkspaceControllerTest, AQuestionIsAskedAnsweredAndCounted)
{
    {
        DynamicWorkspaceController c{store, queue.clock()};
        record(c);
        c.ask(candidate(kDocs), queue.now()); // no record: no question
        EXPECT_FALSE(c.question());
        c.attachToSession("S1", "C1");
        take();

        c.ask(candidate(kDocs), queue.now());
        EXPECT_EQ(c.question(), candidate(kDocs));
        // Asking raises the prompt count and fires one change.
        EXPECT_EQ(c.active()->proactivePromptCount, 1);
        EXPECT_EQ(take(), (std::vector<std::string>{"change"}));
        EXPECT_EQ(answer(c, Decision::justThisSession), Outcome::counted());
        EXPECT_FALSE(c.question());
        EXPECT_EQ(take(), (std::vector<std::string>{"change", "allowance docs.rs"}));

        // Answered twice: the second completes with unchanged.
        EXPECT_EQ(answer(c, Decision::addToWorkspace), Outcome::unchanged());
        EXPECT_TRUE(take().empty());

        // 700 s later a second ask fires its own change; rejecting it then adds change, restrict
        // and allowance, yet the outcome is unchanged.
        queue.advanceBy(Seconds(700));
        c.ask(candidate(kFigma), queue.now());
        EXPECT_EQ(answer(c, Decision::notForThisWork, ""), Outcome::unchanged());
        EXPECT_EQ(take(), (std::vector<std::string>{"change", "change", "restrict C1 figma", "allowance figma"}));
    }
    // The counts that limit asking survive a restart.
    DynamicWorkspaceController again{store, queue.clock()};
    ASSERT_TRUE(again.active());
    EXPECT_EQ(again.active()->proactivePromptCount, 2);
    EXPECT_EQ(again.active()->askedSubjects, (std::vector<WorkspaceSubject>{kDocs, kFigma}));
    EXPECT_EQ(again.active()->lastPromptAt, queue.now());
    EXPECT_FALSE(again.question());

    again.ask(candidate(kDocs), queue.now());
    // stopAsking drops the open question without counting it, and the answer that follows is
    // unchanged.
    again.stopAsking();
    EXPECT_EQ(again.active()->proactivePromptCount, 2);
    EXPECT_FALSE(again.question());
    EXPECT_EQ(answer(again, Decision::dismissed), Outcome::unchanged());
}

TEST_F(DynamicWorkspaceControllerTest, AddingForGoodSavesThroughTheHookOrSaysItCouldNot)
{
    DynamicWorkspaceController c{store, queue.clock()};
    record(c);
    c.attachToSession("S1", "C1");
    take();

    // A betting site counts for nothing, not even this session.
    const WorkspaceSubject betting{Kind::website, "bet365.com"};
    c.ask(candidate(betting), queue.now());
    const auto blocked = answer(c, Decision::addToWorkspace);
    EXPECT_EQ(blocked, Outcome::blocked("bet365"));
    EXPECT_EQ(blocked->notice(Outcome::Via::question), "bet365 stays blocked. You can use it for this session if you need to.");
    EXPECT_TRUE(c.active()->sessionAddedSubjects.empty());

    // With no writeDurable hook set, the add still counts for the session but reports notSaved.
    c.ask(candidate(kDocs), queue.now());
    const auto unsaved = answer(c, Decision::addToWorkspace);
    EXPECT_EQ(unsaved, Outcome::notSaved());
    EXPECT_EQ(unsaved->notice(Outcome::Via::question), "Using it for this session. Couldn't save it for next time.");
    EXPECT_EQ(c.sessionAllowances(), (std::vector<std::string>{"docs.rs"}));

    std::function<void(bool)> pending;
    std::vector<std::string> written;
    // Records the commitment id followed by the entries, and holds the completion so the test
    // decides when the save finishes.
    c.writeDurable = [&](const std::string& id, const std::vector<std::string>& entries, std::function<void(bool)> done) {
        written = entries;
        written.insert(written.begin(), id);
        pending = std::move(done);
    };
    std::optional<Outcome> later;
    take();
    // The session allowance and its hooks fire at once, before the durable write completes.
    c.addDurably(kFigma, "Figma", "Figma", "C1", [&](Outcome o) { later = o; });
    EXPECT_EQ(written, (std::vector<std::string>{"C1", "Figma"}));
    EXPECT_EQ(take(), (std::vector<std::string>{"change", "allowance figma"}));
    EXPECT_FALSE(later);
    // Only when the held completion reports success does the caller receive saved.
    pending(true);
    EXPECT_EQ(later, Outcome::saved());
    EXPECT_EQ(later->notice(Outcome::Via::question), "Added. Next time this work starts here too.");
    // A second durable add of the same subject completes at once as unchanged, with a main-window
    // notice but no question notice.
    c.addDurably(kFigma, "Figma", "Figma", "C1", [&](Outcome o) { later = o; });
    EXPECT_EQ(later, Outcome::unchanged());
    EXPECT_EQ(later->notice(Outcome::Via::mainWindow), "Already part of this work.");
    EXPECT_EQ(later->notice(Outcome::Via::question), std::nullopt);
    EXPECT_EQ(Outcome::counted().notice(Outcome::Via::question), "Counted for this session.");
}

} // namespace
