#include "DelegateRig.h"
#include "coach/AssistantModel.h"

#include <fstream>

namespace {

using namespace std::chrono_literals;

class DriftWiringTest : public DelegateRig {
protected:
    std::vector<std::string> traceLines() const
    {
        std::ifstream in(folder / "Zelkor" / "workspace-trace.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// The delegate's monitor reads the live session itself, judges what the
// tracker has in front and writes each rung of the ladder to the trace log.
TEST_F(DriftWiringTest, ACatchInALiveSessionWritesItsRungToTheTraceLog)
{
    input.any = 1; // someone is at the keyboard
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    apps.setFrontmost(AppInstance{101, "org.example.Notes", "Notes"});
    launch();
    ASSERT_TRUE(delegate->driftMonitor().running());
    ASSERT_EQ(delegate->driftMonitor().liveSessionId(), "s1");
    queue.advanceBy(13s); // the session settles

    apps.activate(AppInstance{102, "com.spotify.client", "Spotify"});
    queue.advanceBy(5s);
    ASSERT_TRUE(delegate->driftMonitor().openDrift());
    const auto lines = traceLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[ladder] rule rung 0 fired at ") != std::string::npos;
    })) << (lines.empty() ? std::string("no trace") : lines.back());
    EXPECT_EQ(delegate->driftMonitor().guardState(), DriftMonitor::GuardState::drifting);
}

// A catch reaches the coach's card, counts toward today's drifts (the count
// rolls over at the first catch of a new day, not at midnight), and the
// card's Back answers through the coach's table.
TEST_F(DriftWiringTest, ACatchShowsTheCardCountsTheDayAndBackAnswersIt)
{
    input.any = 1;
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    writeFile("driftstats.json", R"({"day":"2000-01-01","count":7})");
    windowControl.open(101);
    const auto spotify = windowControl.open(102);
    apps.add(AppInstance{101, "org.example.Notes", "Notes"});
    apps.setFrontmost(AppInstance{101, "org.example.Notes", "Notes"});
    launch();
    EXPECT_EQ(delegate->drift().driftsToday(), 7) << "read at launch";
    queue.advanceBy(25s); // the session settles and the work is seen clean

    apps.activate(AppInstance{102, "com.spotify.client", "Spotify"});
    queue.advanceBy(5s);
    ASSERT_TRUE(delegate->driftMonitor().openDrift());
    ASSERT_TRUE(delegate->assistant().drift()) << "the coach holds the drift card";
    EXPECT_EQ(delegate->drift().driftsToday(), 1);
    EXPECT_EQ(readFile("driftstats.json")["count"], 1);
    EXPECT_NE(readFile("driftstats.json")["day"], "2000-01-01");

    delegate->assistantActions().driftChoice(DriftChoice::Kind::back);
    EXPECT_TRUE(windowControl.isHidden(spotify));
    const auto lines = traceLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("[return] work=- clean=org.example.Notes chose=org.example.Notes") != std::string::npos;
    })) << (lines.empty() ? std::string("no trace") : lines.back());
}

TEST_F(DriftWiringTest, DriftSlotsAnswerNeutrallyOnceTheDelegateIsGone)
{
    launch();
    const AssistantActions table = delegate->assistantActions();
    const PanelActions panel = delegate->panelModel().actions;
    delegate.reset();
    table.driftChoice(DriftChoice::Kind::need);
    table.driftTalkBegan();
    table.driftReason("why");
    table.driftAllow("because");
    table.driftRestrict("");
    EXPECT_EQ(table.alwaysOffer(DriftChoice::Kind::need), std::nullopt);
    panel.answerStall(true);
    panel.revokeMute("com.spotify.client", std::nullopt);
    std::optional<RecoveryProposal> proposal;
    panel.stuckMove(StuckReason::depleted, std::nullopt, std::nullopt, [&](RecoveryProposal p) { proposal = p; });
    EXPECT_EQ(proposal, RecoveryProposal::fallback(StuckReason::depleted));
}

} // namespace
