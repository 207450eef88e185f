/*
 * Runs the page judge and the always-allow calls against a signed-in local backend and the real
 * event loop. A live relevant answer for a video page is checked to be applied and written to the
 * trace file. An always-allow entry is written, listed and removed, with each change reported to a
 * listener.
 */
#include "FakeRunningApps.h"
#include "SignedInBackend.h"
#include "SpinEventLoop.h"
#include "judgement/AlwaysAllowListener.h"
#include "judgement/PageJudge.h"
#include "judgement/RemoteJudgement.h"
#include "platform/AtomicFile.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <gtest/gtest.h>

namespace {

// Records each listener call as a line, so the order and spelling of subjects can be compared at
// the end.
class QuietListener final : public AlwaysAllowListener {
public:
    std::vector<std::string> heard;
    void noteAlwaysAnswered(const std::string& subject, bool allowed, bool) override { heard.push_back(subject + (allowed ? " allowed" : " declined")); }
    void noteAlwaysRemoved(const std::string& subject) override { heard.push_back(subject + " removed"); }
};

// The page judge and the always-allow calls on the real event loop,
// against a local backend of their own.
class PageJudgeServerTest : public ::testing::Test, protected SignedInBackend {
protected:
    FakeRunningApps apps;
    QuietListener listener;
    // The lookup passed here returns no value for any text.
    std::shared_ptr<RemoteJudgement> judging = std::make_shared<RemoteJudgement>(*gate, *calls, *supa, apps, queue,
        [](const std::string&) { return std::optional<std::string>(); }, listener);
    std::filesystem::path traceFile = folder / "Zelkor" / "workspace-trace.log";
    WorkspaceTrace trace{clock, traceFile};

    // Seeds a commitment and starts a session on it, whose title shares its words with the search
    // text used in the video test.
    void signInWorking(const std::string& email)
    {
        signIn(email);
        const std::string commitmentId = client.seedCommitment(user, Json{{"title", "Kalman filter notes"}})["id"];
        client.brain(user, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}});
    }
};

TEST_F(PageJudgeServerTest, AVideoFoundBySearchingTheWorksWordsIsLetThrough)
{
    signInWorking("judge@example.com");
    // The live switch is off and the rescue switch on, so a relevant verdict is applied even
    // outside live mode, and trace lines go to the trace file.
    auto judge = std::make_shared<PageJudge>(queue, [] { return false; }, [] { return true; },
        [this](const std::string& line) { trace.log("judge", "{}", line); });
    // Requests go to the backend through `askPage`, and the reply comes back on the event loop.
    judge->ask = [this](const PageJudge::Request& request, PageJudge::Reply reply) { judging->askPage(request, std::move(reply)); };
    int verdicts = 0;
    judge->onVerdict = [&] { ++verdicts; };
    judge->consider("c1", "v:abc123", DualUse::Page::item, [] {
        return PageJudge::Request{"youtube.com", "Lecture 4", DualUse::Page::item, std::nullopt, std::string("kalman filter tutorial"), std::nullopt};
    });
    spinUntil([&] { return verdicts > 0; });
    EXPECT_EQ(judge->appliedEffect("c1", "v:abc123"), PageJudge::Effect::rescue);
    const std::string written = AtomicFile::read(traceFile).value_or("");
    // The trace entry is tagged with the name given to `log`, and the page reads as live because
    // its effect applied.
    EXPECT_TRUE(written.ends_with("[judge] live item relevant 0.80 \u2192 let through\n")) << written;
}

TEST_F(PageJudgeServerTest, AlwaysAllowRoundTripThroughTheService)
{
    signInWorking("always@example.com");
    std::optional<AlwaysAllow::WriteResult> written;
    // The subject is written with its capital letter, and the result reports `ok(false)`.
    judging->writeAlways("Figma", std::nullopt, true, [&](AlwaysAllow::WriteResult result) { written = result; });
    spinUntil([&] { return written.has_value(); });
    EXPECT_EQ(written, AlwaysAllow::WriteResult::ok(false));
    std::optional<RemoteJudgement::Rows> rows;
    judging->listAlways([&](RemoteJudgement::Rows r) { rows = std::move(r); });
    spinUntil([&] { return rows.has_value(); });
    ASSERT_TRUE(rows && *rows);
    // The stored row holds the subject lowercased.
    EXPECT_EQ(**rows, (std::vector<AlwaysAllow::Row>{{"figma", false}}));
    std::optional<bool> removed;
    judging->removeAlways("Figma", [&](bool ok) { removed = ok; });
    spinUntil([&] { return removed.has_value(); });
    EXPECT_EQ(removed, true);
    // The listener hears the lowercased subject for the answer, but the subject as passed for the
    // removal.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"figma allowed", "Figma removed"}));
}

} // namespace
