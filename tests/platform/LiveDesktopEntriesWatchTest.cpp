/*
 * Tests that LiveDesktopEntriesWatch rereads the watched folders and hands a fresh DesktopEntries
 * to its callback once per burst of changes, including in a folder created after the watch began.
 * Also tests that LiveAppIdentity, given new entries, drops the names it already gave out.
 */
#include "SpinEventLoop.h"
#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "platform/LiveAppIdentity.h"
#include "platform/LiveDesktopEntriesWatch.h"

#include <gtest/gtest.h>

namespace {

// StartupWMClass lets byWindowClass find this entry.
const char* kEntry = "[Desktop Entry]\nType=Application\nName=Slack\nStartupWMClass=Slack\nExec=slack\n";

} // namespace

// An entry written while the program runs is read once the burst settles,
// in a folder that existed and in one made after the watch began.
TEST(LiveDesktopEntriesWatchTest, AnEntryAddedWhileRunningIsReadAgain)
{
    TempFolder home;
    const auto existing = home / "share/applications";
    // This folder does not exist yet when the watch starts, though its parent does.
    const auto later = home / "local/applications";
    std::filesystem::create_directories(existing);
    std::filesystem::create_directories(home / "local");
    std::vector<DesktopEntries> reads;
    LiveDesktopEntriesWatch watch({later, existing}, [&reads](DesktopEntries entries) { reads.push_back(std::move(entries)); });

    ASSERT_TRUE(AtomicFile::write(existing / "slack.desktop", kEntry));
    ASSERT_TRUE(AtomicFile::write(existing / "notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n"));
    spinUntil([&] { return !reads.empty(); });
    // Two writes in quick succession must give a single read.
    ASSERT_EQ(reads.size(), 1u) << "one read for the burst";
    ASSERT_NE(reads.back().byWindowClass("Slack"), nullptr);
    EXPECT_EQ(reads.back().byWindowClass("Slack")->name, "Slack");

    std::filesystem::create_directories(later);
    // Creating the folder alone is enough to cause a second read.
    spinUntil([&] { return reads.size() == 2; });
    ASSERT_TRUE(AtomicFile::write(later / "org.example.Puzzle.desktop", "[Desktop Entry]\nType=Application\nName=Puzzle\nExec=puzzle\n"));
    // Waits for the new id itself, since other reads may come before the one that contains it.
    spinUntil([&] { return !reads.empty() && reads.back().byId("org.example.Puzzle"); });
    ASSERT_NE(reads.back().byId("org.example.Puzzle"), nullptr);
    EXPECT_EQ(reads.back().byId("org.example.Puzzle")->name, "Puzzle");
}

// The identity forgets what it named before, so a running application is
// named from the new entries.
TEST(LiveDesktopEntriesWatchTest, NewEntriesRenameWhatWasNamedBefore)
{
    LiveAppIdentity identity(DesktopEntries{}, 1);
    const WindowClues clues{.wmClassInstance = "slack", .wmClassClass = "Slack"};
    // Named from window clues while there are no entries at all.
    const auto before = identity.identify(2, clues);
    auto entry = DesktopEntries::parse("com.slack.Slack", kEntry);
    ASSERT_TRUE(entry);
    identity.setEntries(DesktopEntries({*entry}));
    const auto after = identity.identify(2, clues);
    EXPECT_NE(before, after) << "named again, not from the cache";
    EXPECT_EQ(after.name, "Slack");
}
