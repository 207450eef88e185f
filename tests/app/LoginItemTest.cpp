/*
 * Checks the login item that writes and deletes a desktop autostart entry for the program, but
 * only when the program runs from inside the given install folder. Each test builds a throwaway
 * prefix holding an empty program file. The last test checks Exec quoting on its own, without
 * touching disk.
 */
#include "TempFolder.h"
#include "app/LoginItem.h"
#include "platform/AtomicFile.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// An installed copy in a temporary prefix, with its autostart folder.
struct InstalledCopy {
    // Owns the temporary folder. The paths below are built from it in declaration order, so root
    // must stay first.
    TempFolder root;
    fs::path bin = root / "prefix dir/bin";
    fs::path program = bin / "zelkor";
    fs::path autostart = root / "config/autostart";

    InstalledCopy()
    {
        fs::create_directories(bin);
        AtomicFile::write(program, "");
    }
};

} // namespace

TEST(LoginItemTest, AnInstalledCopyWritesAndRemovesItsAutostartEntry)
{
    InstalledCopy copy;
    LoginItem item(copy.autostart, copy.program, copy.bin);
    ASSERT_TRUE(item.available());
    EXPECT_FALSE(item.enabled());

    EXPECT_TRUE(item.setEnabled(true));
    const auto text = AtomicFile::read(copy.autostart / "com.halvek.qel.desktop.desktop");
    ASSERT_TRUE(text);
    // The folder holds a space, so the program is quoted.
    EXPECT_NE(text->find("Exec=\"" + fs::weakly_canonical(copy.program).string() + "\"\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("Type=Application\n"), std::string::npos);

    // setEnabled returns the state it leaves behind, so turning the item off yields false and the
    // entry file must be gone.
    EXPECT_FALSE(item.setEnabled(false));
    EXPECT_FALSE(fs::exists(item.entryPath()));
}

TEST(LoginItemTest, ACopyOutsideTheInstallFolderIsNotAvailableAndTouchesNothing)
{
    InstalledCopy copy;
    TempFolder build;
    AtomicFile::write(build / "zelkor", "");
    // The program sits in a separate folder, not under the install bin passed third, so the item
    // refuses and creates nothing, not even the autostart folder.
    LoginItem item(copy.autostart, build / "zelkor", copy.bin);
    EXPECT_FALSE(item.available());
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(fs::exists(copy.autostart));
}

TEST(LoginItemTest, ExecArgumentsAreQuotedByTheDesktopEntryRules)
{
    struct Row {
        const char* name;
        std::string argument;
        std::string exec;
    };
    const Row rows[] = {
        {"plain path stays bare", "/usr/bin/zelkor", "/usr/bin/zelkor"},
        {"space is quoted", "/opt/my apps/zelkor", "\"/opt/my apps/zelkor\""},
        {"quote, dollar and backtick are escaped inside quotes", "/a\"b$c`d", "\"/a\\\\\"b\\\\$c\\\\`d\""},
        {"backslash takes four", "/a\\b", "\"/a\\\\\\\\b\""},
        {"percent is doubled", "/a%b", "/a%%b"},
    };
    // Backslashes and the escaped characters double twice: once for the quoted argument and once
    // more for the entry's string escaping. Percent is doubled because it starts field codes.
    for (const auto& row : rows) EXPECT_EQ(LoginItem::execArgument(row.argument), row.exec) << row.name;
    EXPECT_FALSE(LoginItem::entryText("/a\nb")) << "a line break cannot be written in Exec";
}
