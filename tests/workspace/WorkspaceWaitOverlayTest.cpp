#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/launch/WorkspaceWaitOverlay.h"

#include <gtest/gtest.h>
#include <sstream>

using OverlayKind = WorkspaceWaitOverlay::Kind;

namespace {

// The overlay on plates that only count, in virtual time; the trace file
// is read back line by line without its time stamps.
class WorkspaceWaitOverlayTest : public ::testing::Test {
protected:
    struct Plate final : WorkspaceWaitOverlay::Plate {
        explicit Plate(int& up) : up_(up) { ++up_; }
        ~Plate() override { --up_; }
        bool visible() const override { return true; }
        int& up_;
    };

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::istringstream text(AtomicFile::read(path).value_or(""));
        for (std::string line; std::getline(text, line);) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    TestMainQueue queue;
    TempFolder temp;
    std::filesystem::path path = temp / "workspace-trace.log";
    WorkspaceTrace trace{queue.clock(), path};
    int screens = 2;
    int up = 0;
    int putUps = 0;
    WorkspaceWaitOverlay overlay{queue, queue.clock(), trace, [this](OverlayKind) {
                                     ++putUps;
                                     std::vector<std::unique_ptr<WorkspaceWaitOverlay::Plate>> plates;
                                     for (int i = 0; i < screens; ++i) plates.push_back(std::make_unique<Plate>(up));
                                     return plates;
                                 }};
};

TEST_F(WorkspaceWaitOverlayTest, AHideSoonAfterTheShowWaitsForTheShortestTime)
{
    overlay.show(OverlayKind::preparing);
    queue.advanceBy(Seconds(0.2));
    overlay.hide();
    overlay.hide(); // one pending hide, aimed at the same moment
    EXPECT_EQ(up, 2);
    queue.advanceBy(Seconds(0.39));
    EXPECT_EQ(up, 2);
    queue.advanceBy(Seconds(0.02));
    EXPECT_EQ(up, 0);
    EXPECT_EQ(overlay.shownKind(), std::nullopt);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[wait] shown preparing on 2 screen(s), visible=1", "[wait] hidden after 0.6s"}));
}

TEST_F(WorkspaceWaitOverlayTest, ShowsAndHidesByTheStateMachine)
{
    overlay.show(OverlayKind::preparing);
    overlay.show(OverlayKind::preparing); // the same kind: nothing new
    EXPECT_EQ(putUps, 1);
    queue.advanceBy(Seconds(0.3));
    overlay.show(OverlayKind::restoring); // the other kind replaces the plates
    EXPECT_EQ(putUps, 2);
    EXPECT_EQ(up, 2);
    queue.advanceBy(Seconds(0.3));
    overlay.hide();
    overlay.show(OverlayKind::restoring); // cancels the pending hide
    queue.advanceBy(Seconds(2));
    EXPECT_EQ(up, 2);
    overlay.hide(); // up long enough: down at once
    EXPECT_EQ(up, 0);
    overlay.hide(); // nothing up: forgets the kind, writes nothing
    EXPECT_EQ(lines(), (std::vector<std::string>{"[wait] shown preparing on 2 screen(s), visible=1", "[wait] hidden after 0.3s",
                           "[wait] shown restoring on 2 screen(s), visible=1", "[wait] hidden after 2.3s"}));
}

TEST_F(WorkspaceWaitOverlayTest, NoScreenMeansNoPlateAndALaterShowTriesAgain)
{
    screens = 0;
    overlay.show(OverlayKind::preparing);
    screens = 1;
    overlay.show(OverlayKind::preparing);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(lines().front(), "[wait] shown preparing on 0 screen(s), visible=0");
}

// It takes every click of every screen: never for more than 30 s.
TEST_F(WorkspaceWaitOverlayTest, ComesDownAfterThirtySecondsAtMost)
{
    overlay.show(OverlayKind::preparing);
    queue.advanceBy(Seconds(29.9));
    EXPECT_EQ(up, 2);
    queue.advanceBy(Seconds(0.2));
    EXPECT_EQ(up, 0);
    EXPECT_EQ(lines().at(1), "[wait] still up after 30.0s: taken down");
}

} // namespace
