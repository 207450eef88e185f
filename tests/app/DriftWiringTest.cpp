#include "DelegateRig.h"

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

} // namespace
