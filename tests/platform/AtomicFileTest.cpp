/*
 * Checks AtomicFile's write and read, and AppFolders' folder resolution, on a real temporary
 * folder. A write replaces the whole file with owner-only permissions, and a missing file reads as
 * no value. A file-size limit forces two failure modes. A write that fails in-process leaves the
 * old file and no temporary. A process killed mid-write leaves the old file plus a stray temporary
 * that does not block a later write.
 */
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <fstream>
#include <map>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(AtomicFileTest, WritesWholeFileUserOnlyAndReadsItBack)
{
    TempFolder temp;
    const auto file = temp / "prefs.json";
    ASSERT_TRUE(AtomicFile::write(file, "{\"a\":1}"));
    EXPECT_EQ(AtomicFile::read(file), "{\"a\":1}");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(AtomicFile::write(file, "{}"));
    EXPECT_EQ(AtomicFile::read(file), "{}");
}

TEST(AtomicFileTest, MissingFileReadsAsNothing)
{
    TempFolder temp;
    EXPECT_FALSE(AtomicFile::read(temp / "missing.json").has_value());
}

TEST(AtomicFileTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind)
{
    TempFolder temp;
    const auto file = temp / "pending.json";
    ASSERT_TRUE(AtomicFile::write(file, "old contents"));
    // A file-size limit makes the write fail halfway, as a full disk would.
    struct rlimit saved {};
    // The old limit and SIGXFSZ handler are saved so both can be restored straight after; ignoring
    // the signal turns the oversized write into an error instead of ending the test process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 4096 bytes is far past the 64-byte limit, so the write fails partway.
    const bool written = AtomicFile::write(file, std::string(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(AtomicFile::read(file), "old contents");
    // A single entry left means the failed write removed its temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileTest, InterruptedWriteBeforeRenameLeavesOldFile)
{
    // A process killed in the middle of a write, before the rename: the
    // kernel ends it when the write passes a file-size limit.
    TempFolder temp;
    const auto file = temp / "inflight.json";
    ASSERT_TRUE(AtomicFile::write(file, "whole"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit small {64, 64};
        // In the child, core dumps are disabled and SIGXFSZ goes back to its default action, so
        // passing the limit ends the process without a core file.
        struct rlimit noCore {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &small);
        AtomicFile::write(file, std::string(4096, 'x'));
        ::_exit(0); // not reached: the write ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not interrupted";
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2) << "its half-written temporary stays behind";

    EXPECT_EQ(AtomicFile::read(file), "whole");
    // A fresh write still succeeds with the stale temporary present.
    ASSERT_TRUE(AtomicFile::write(file, "next"));
    EXPECT_EQ(AtomicFile::read(file), "next");
}

TEST(AppFoldersTest, ResolvesXdgFoldersWithHomeFallbackAndIgnoresRelativeValues)
{
    // env turns a map into the lookup function fromEnvironment takes, returning no value for names
    // not in the map.
    auto env = [](std::map<std::string, std::string> values) {
        return [values](const char* name) -> std::optional<std::string> {
            auto it = values.find(name);
            if (it == values.end()) return std::nullopt;
            return it->second;
        };
    };
    auto both = AppFolders::fromEnvironment(env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->store(), fs::path("/d/QELDesktop"));
    EXPECT_EQ(both->product(), fs::path("/d/Zelkor"));
    EXPECT_EQ(both->config(), fs::path("/c/com.halvek.qel.desktop"));

    // A relative XDG_DATA_HOME is ignored in favour of HOME's .local/share, and a missing
    // XDG_CONFIG_HOME falls back to HOME's .config.
    auto fallback = AppFolders::fromEnvironment(env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative"}}));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->store(), fs::path("/home/u/.local/share/QELDesktop"));
    EXPECT_EQ(fallback->config(), fs::path("/home/u/.config/com.halvek.qel.desktop"));

    // With no HOME and no XDG values, no folders can be resolved.
    EXPECT_FALSE(AppFolders::fromEnvironment(env({})));
}

TEST(AppFoldersTest, CreatesPrivateFolders)
{
    TempFolder temp;
    const auto folder = temp / "a/b/QELDesktop";
    // Missing parent folders are created too, and the final folder gets owner-only read, write and
    // execute.
    ASSERT_TRUE(AppFolders::ensurePrivateFolder(folder));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}
