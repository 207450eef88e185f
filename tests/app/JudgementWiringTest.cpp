/*
 * Checks, with the delegate rig's fake HTTP transport, that the always-allow actions and the page
 * judge reach the backend's brain function, recognised by the "action" field of each request body.
 * The panel and assistant action structs are copied out of the delegate, so the first test can go
 * on calling them after the delegate is destroyed and check that they then answer straight away,
 * with no new requests.
 */
#include "DelegateRig.h"
#include "judgement/PageJudge.h"

namespace {

class JudgementWiringTest : public DelegateRig {
protected:
    // Each brain request body is parsed as JSON; a body that does not parse would throw, and one
    // without "action" gives an empty string.
    std::vector<std::string> brainActions() const
    {
        std::vector<std::string> out;
        for (const auto& request : http.requests()) {
            if (request.url.find("/functions/v1/brain") != std::string::npos) out.push_back(nlohmann::json::parse(request.body).value("action", ""));
        }
        return out;
    }
};

TEST_F(JudgementWiringTest, TheAlwaysAllowSlotsReachTheBackendAndAnswerEmptyOnceTheDelegateIsGone)
{
    savedSession();
    launch();
    std::vector<std::string> answers;
    // Copies taken while the delegate exists; they are called again below after delegate.reset().
    const PanelActions panel = delegate->panelModel().actions;
    const AssistantActions assistant = delegate->assistantActions();
    panel.alwaysList([&](std::optional<std::vector<AlwaysAllow::Row>> rows) { answers.push_back(rows ? "rows" : "none"); });
    assistant.alwaysRemove("Xcode", [&](bool ok) { answers.push_back(ok ? "removed" : "kept"); });
    assistant.alwaysWrite("Xcode", std::nullopt, false, [&](AlwaysAllow::WriteResult result) { answers.push_back(result == AlwaysAllow::WriteResult::ok(false) ? "ok" : "other"); });
    queue.runUntilIdle();
    // With the rig answering {"ok":true}, the list has no rows ("none") while remove and write
    // both succeed.
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "removed", "ok"})) << "the rig's backend answers {\"ok\":true}";
    const auto actions = brainActions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "remove_always_allow"), actions.end());

    delegate.reset();
    answers.clear();
    // Request count before the calls made with the delegate gone; it must not grow.
    const auto sent = http.requests().size();
    panel.alwaysList([&](std::optional<std::vector<AlwaysAllow::Row>> rows) { answers.push_back(rows ? "rows" : "none"); });
    panel.alwaysRemove("Xcode", [&](bool ok) { answers.push_back(ok ? "removed" : "kept"); });
    assistant.alwaysWrite("Xcode", std::nullopt, true, [&](AlwaysAllow::WriteResult result) { answers.push_back(result == AlwaysAllow::WriteResult::failed() ? "failed" : "other"); });
    // Checked before the queue runs, so these answers arrive during the calls themselves.
    EXPECT_EQ(answers, (std::vector<std::string>{"none", "kept", "failed"})) << "at once";
    queue.runUntilIdle();
    EXPECT_EQ(http.requests().size(), sent);
}

TEST_F(JudgementWiringTest, ThePageJudgeAsksThroughTheDelegate)
{
    savedSession();
    launch();
    auto& judge = delegate->pageJudge();
    int verdicts = 0;
    judge.onVerdict = [&] { ++verdicts; };
    // The request builder is a callback; the rig's reply carries no verdict, so the stored verdict
    // for that key is uncertain.
    judge.consider("c1", "v:1", DualUse::Page::item, [] { return PageJudge::Request{"youtube.com", "Lecture", DualUse::Page::item, {}, {}, {}}; });
    queue.runUntilIdle();
    EXPECT_EQ(verdicts, 1);
    EXPECT_EQ(judge.verdict("c1", "v:1"), PageJudge::Verdict::uncertain()) << "a reply without a verdict";
    const auto actions = brainActions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), "classify_foreground"), actions.end());
}

} // namespace
