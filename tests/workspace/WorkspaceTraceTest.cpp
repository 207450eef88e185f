/*
 * Tests WorkspaceTrace, which writes time-stamped, tagged lines to an optional log file under a
 * temp folder, using a test queue whose wall clock is fixed in SetUp. The cases check the line
 * format, owner-only rights on the file and its folder, restarting once the file passes
 * kRestartAbove, that no file appears without a path, that lines written at the same time stay
 * whole, and that wider rights are narrowed on the next write.
 */
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "platform/ISO.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

class WorkspaceTraceTest : public ::testing::Test {
protected:
    // The clock carries 0.9 s past the second, yet the expected stamps end at "07Z", so the
    // fraction is dropped, not rounded.
    void SetUp() override { queue.setWallTime(*ISO::date("2026-03-04T05:06:07.900Z")); }
    // "<missing>" makes an absent file fail the comparisons with readable output.
    std::string contents() const { return AtomicFile::read(path).value_or("<missing>"); }

    TestMainQueue queue;
    TempFolder temp;
    fs::path path = temp / "QELDesktop" / "workspace-trace.log";
    WorkspaceTrace trace{queue.clock(), path};
};

TEST_F(WorkspaceTraceTest, FirstLineCreatesAPrivateFile)
{
    const std::string host = "github.com";
    // Bool arguments print as "true", and the literal "100%" passes through the format unchanged.
    trace.log("wait", "shown {} on {} screen(s), visible={}, 100% {}", host, 2, true, 0.5);
    EXPECT_EQ(contents(), "2026-03-04T05:06:07Z [wait] shown github.com on 2 screen(s), visible=true, 100% 0.5\n");
    // Masking with perms::all compares only the rwx bits: 0600 for the file and 0700 for the
    // folder it created.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // A value cannot start a line of its own.
    trace.log("workspace", "opened {}", std::string("Notes\n2026-01-01T00:00:00Z [auth] forged"));
    // The value's newline must not survive as a line break before the forged stamp.
    EXPECT_EQ(contents().find("\n2026-01-01"), std::string::npos);
}

TEST_F(WorkspaceTraceTest, RestartsOnlyAboveTheLimit)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(AtomicFile::write(path, std::string(WorkspaceTrace::kRestartAbove, 'x')));
    trace.log("t", "appended");
    // 34 = stamp "2026-03-04T05:06:07Z" (20) + space (1) + "[t]" (3) + space (1) + "appended" (8)
    // + newline (1), so a file exactly at the limit is appended to.
    EXPECT_EQ(fs::file_size(path), WorkspaceTrace::kRestartAbove + 34);

    ASSERT_TRUE(AtomicFile::write(path, std::string(WorkspaceTrace::kRestartAbove + 1, 'x')));
    // One byte over the limit, the old contents are dropped and only the new line remains.
    trace.log("t", "fresh");
    EXPECT_EQ(contents(), "2026-03-04T05:06:07Z [t] fresh\n");
}

TEST_F(WorkspaceTraceTest, WithoutAFileNothingIsCreated)
{
    WorkspaceTrace consoleOnly{queue.clock(), std::nullopt};
    consoleOnly.log("t", "only on the console {}", 1);
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(WorkspaceTraceTest, LinesFromTwoThreadsStayWhole)
{
    const auto writer = [&](const char* who) {
        // Each thread writes 300 long lines, so any interleaving inside a line would break the
        // regex below.
        for (int i = 0; i < 300; ++i) trace.log("t", "{} line {} of a message long enough to be split if it could be", who, i);
    };
    std::thread a(writer, "first");
    std::thread b(writer, "second");
    a.join();
    b.join();

    std::istringstream lines(contents());
    const std::regex whole(R"(\S+Z \[t\] (first|second) line \d+ of a message long enough to be split if it could be)");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_TRUE(std::regex_match(line, whole)) << line;
    // 600 = 2 threads × 300 lines, so no line was lost or merged.
    EXPECT_EQ(count, 600);
}

TEST_F(WorkspaceTraceTest, AFileLeftWithWiderRightsIsNarrowedWithTheNextLine)
{
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(AtomicFile::write(path, "old line\n"));
    // The file is left at 0644 and the folder at 0744 before the trace touches them.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(path.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    trace.log("judge", "{}", std::string("live item relevant 0.80"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}
