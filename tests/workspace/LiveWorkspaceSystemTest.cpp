/*
 * Runs LiveWorkspaceSystem against real desktop entries in a temporary folder and a live window
 * manager. It checks the app catalogue, the default browser lookup, launching, opening addresses,
 * focus prepare and restore, full screen, and raw window control. SetUp writes five entries whose
 * Exec lines start the test window program with recognisable arguments, plus a mimeapps list, and
 * builds LiveAppIdentity and the system from them with this process's pid. Tests turn on argument
 * recording before starting anything. TearDown reads the recorded pids, kills each process, and
 * waits until their windows leave the stacking list.
 */
#include "CoordinatorRig.h"
#include "TestWindow.h"
#include "platform/AtomicFile.h"
#include "platform/LiveAppIdentity.h"
#include "platform/LiveWindowControl.h"
#include "workspace/launch/LiveWorkspaceSystem.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Test applications whose desktop entries start zelkor-test-window, which
// writes its arguments to a file; every process it wrote is killed at the
// end.
class LiveWorkspaceSystemTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    TempFolder applications;
    TempFolder scratch;
    // Recorded starts land here. They are read as blocks of argument lines, each ended by an empty
    // line, with "pid N" lines mixed in.
    std::filesystem::path argvFile = scratch / "argv";
    LiveWindowControl windows;
    std::unique_ptr<LiveAppIdentity> identity;
    std::unique_ptr<LiveWorkspaceSystem> system;

    void SetUp() override
    {
        entry("org.example.Notes", "Notes", "ExampleNotes", "notes ExampleNotes Notes");
        entry("org.example.Editor", "Editor", "ExampleEditor", "editor ExampleEditor Editor");
        entry("org.example.Chat", "Chat", "ExampleChat", "chat ExampleChat Chat");
        // The Browser entry claims the https scheme and HTML, which makes it eligible as the
        // default browser; its Exec ends with the %u field code that the address replaces.
        entry("org.example.Browser", "Browser", "ExampleBrowser", "browser ExampleBrowser Browser --new-window %u",
            "MimeType=x-scheme-handler/https;text/html;\n");
        // NoDisplay=true keeps this entry out of the catalogue, as the catalogue test checks.
        entry("org.example.Quiet", "Quiet", "ExampleQuiet", "quiet ExampleQuiet Quiet", "NoDisplay=true\n");
        // The first default named has no entry, so the lookup must skip it and settle on the
        // Browser entry.
        AtomicFile::write(scratch / "mimeapps.list", "[Default Applications]\nx-scheme-handler/https=missing.desktop;org.example.Browser.desktop\n");

        identity = std::make_unique<LiveAppIdentity>(DesktopEntries::load({applications.path()}), getpid());
        LiveWorkspaceSystem::Options options;
        options.applicationFolders = {applications.path()};
        options.mimeAppsFiles = {scratch / "mimeapps.list"};
        // A fixed locale keeps entry names independent of the machine running the tests.
        options.locale = "C";
        options.ownPid = getpid();
        system = std::make_unique<LiveWorkspaceSystem>(options, *identity, windows, queue);
    }

    void TearDown() override
    {
        // Stops further recording before the argument file is read for pids.
        unsetenv("ZELKOR_TEST_WINDOW_ARGV");
        std::ifstream file(argvFile);
        std::set<std::int32_t> pids;
        for (std::string line; std::getline(file, line);) {
            // Each pid line carries the number after its four-character "pid " prefix; the set
            // keeps a pid written twice from being killed twice.
            if (line.starts_with("pid ")) pids.insert(std::atoi(line.c_str() + 4));
        }
        for (auto pid : pids) kill(pid, SIGKILL);
        // Gone from the display before the next case starts.
        waitFor([&] {
            const auto all = windows.stacking();
            return std::none_of(all.begin(), all.end(), [&](const auto& w) { return pids.contains(w.pid); });
        });
    }

    void entry(const std::string& id, const std::string& name, const std::string& wmClass, const std::string& args,
        const std::string& more = {})
    {
        // The test window binary path is quoted so a path with spaces stays one argument. The args
        // follow unquoted and split on spaces, and any extra keys are appended after the Exec
        // line.
        AtomicFile::write(applications / (id + ".desktop"), "[Desktop Entry]\nType=Application\nName=" + name + "\nStartupWMClass=" + wmClass
                + "\nExec=\"" + ZELKOR_TEST_WINDOW + "\" " + args + "\n" + more);
    }

    // Programs started from here on write their arguments down.
    void recordArguments() { setenv("ZELKOR_TEST_WINDOW_ARGV", argvFile.c_str(), 1); }

    // The arguments of the last recorded start.
    std::vector<std::string> lastArguments()
    {
        std::vector<std::string> last, current;
        std::ifstream file(argvFile);
        for (std::string line; std::getline(file, line);) {
            if (line.empty()) {
                // A blank line closes a block, and only the last closed block is returned, so a
                // start still being written is not mixed in.
                last = current;
                current.clear();
            } else if (!line.starts_with("pid ")) {
                current.push_back(line);
            }
        }
        return last;
    }
};

TEST_F(LiveWorkspaceSystemTest, TheCatalogueListsTheEntries)
{
    const auto apps = system->installedApps();
    std::vector<std::string> ids;
    for (const auto& app : apps) ids.push_back(app.bundleId);
    // The list is in alphabetical order and leaves out the NoDisplay entry, so four of the five
    // entries show.
    EXPECT_EQ(ids, (std::vector<std::string>{"org.example.Browser", "org.example.Chat", "org.example.Editor", "org.example.Notes"}));
    EXPECT_EQ(system->defaultBrowserBundleId(), "org.example.Browser");
}

TEST_F(LiveWorkspaceSystemTest, ALaunchedAppGetsAWindowWithinTheWait)
{
    ASSERT_TRUE(windows.available());
    recordArguments();
    // A path-like id and an unknown id are both refused before anything starts.
    EXPECT_FALSE(system->launch("../../../bin/sh"));
    EXPECT_FALSE(system->launch("org.example.Missing"));
    ASSERT_TRUE(system->launch("org.example.Notes"));
    EXPECT_TRUE(waitFor([&] { return !system->windowOwners("org.example.Notes").empty(); }));
    // The started process received the Exec line split into words, with the binary first.
    EXPECT_EQ(lastArguments(), (std::vector<std::string>{ZELKOR_TEST_WINDOW, "notes", "ExampleNotes", "Notes"}));
}

TEST_F(LiveWorkspaceSystemTest, AnAddressReachesTheBrowserAsOneEncodedArgument)
{
    recordArguments();
    const auto before = std::filesystem::current_path();
    // Running from the scratch folder means that if the address ever reached a shell, the touch
    // would create x here, and the test checks that x is absent.
    std::filesystem::current_path(scratch.path());
    const bool opened = system->open("https://example.test/?q=$(touch x);'", std::string("org.example.Browser"));
    std::filesystem::current_path(before);
    ASSERT_TRUE(opened);
    // Six arguments are expected: the binary, the four fixed words and the address.
    ASSERT_TRUE(waitFor([&] { return lastArguments().size() == 6; }));
    // The dollar sign, parentheses, space and quote arrive percent-encoded, while the semicolon is
    // left as is.
    EXPECT_EQ(lastArguments().back(), "https://example.test/?q=%24%28touch%20x%29;%27");
    EXPECT_FALSE(std::filesystem::exists(scratch / "x"));
    // A javascript: address is refused instead of being handed to the browser.
    EXPECT_FALSE(system->open("javascript:alert(1)", std::string("org.example.Browser")));
}

TEST_F(LiveWorkspaceSystemTest, AFocusPrepareHidesTheRestAndRestorePutsItBack)
{
    ASSERT_TRUE(windows.available());
    // Two chat windows stand for a running app that focus mode must hide; chat one is activated so
    // it is frontmost when prepare records what to return to.
    TestWindow chat1("chat", "ExampleChat", "Chat one");
    TestWindow chat2("chat", "ExampleChat", "Chat two");
    ASSERT_TRUE(chat1.ok() && chat2.ok());
    ASSERT_TRUE(waitFor([&] { return system->windowOwners("org.example.Chat").size() == 2; }));
    ASSERT_TRUE(chat1.activate());
    recordArguments();

    CoordinatorRig rig; // its fake system is not used: the coordinator below runs on the live one
    // This is a real sleep, since live windows need real time between steps.
    WorkspaceLaunchCoordinator::Pause sleep = [](Seconds s) { std::this_thread::sleep_for(s); };
    BrowserAutomation browser{rig.windows, rig.queue, sleep, rig.trace};
    auto coordinator = std::make_shared<WorkspaceLaunchCoordinator>(WorkspaceLaunchCoordinator::Parts{
        *system, browser, rig.browsers, rig.store, rig.rules, rig.flags, rig.latency, rig.trace, rig.queue, rig.work, rig.queue, sleep});

    WorkspaceLaunchCoordinator::PreflightRequest request;
    request.commitmentId = "c1";
    request.apps = {"notes", "editor"};
    request.catalog = system->installedApps();
    std::optional<WorkspacePrepareResult> result;
    // preflight resolves the typed app names against the live catalogue, and prepare reports
    // through its callback once the rig's queue is drained.
    coordinator->prepare(*coordinator->preflight(request), "s1", WorkspaceMode::focus, std::nullopt,
        [&](const WorkspacePrepareResult& r) { result = r; });
    rig.queue.runUntilIdle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->opened, (std::vector<std::string>{"notes", "editor"}));
    // Only the running app outside the request is hidden, and the app that was frontmost is
    // remembered for restore.
    EXPECT_EQ(result->hidden, (std::vector<std::string>{"Chat"}));
    EXPECT_TRUE(system->isHidden("org.example.Chat"));
    EXPECT_EQ(coordinator->active()->previousFrontmostBundleId, "org.example.Chat");

    std::optional<WorkspaceLaunchCoordinator::RestoreCounts> counts;
    coordinator->restore([&](WorkspaceLaunchCoordinator::RestoreCounts c) { counts = c; });
    rig.queue.runUntilIdle();
    ASSERT_TRUE(counts);
    // Restore shows the one hidden app and brings the remembered app forward; both happen
    // asynchronously, hence waitFor.
    EXPECT_EQ(counts->shown, 1);
    EXPECT_TRUE(waitFor([&] { return !system->isHidden("org.example.Chat"); }));
    EXPECT_TRUE(waitFor([&] { return system->frontmostBundleId() == "org.example.Chat"; }));
}

TEST_F(LiveWorkspaceSystemTest, FullScreenGoesOnAndOff)
{
    ASSERT_TRUE(windows.available());
    TestWindow editor("editor", "ExampleEditor", "Editor");
    ASSERT_TRUE(editor.ok());
    ASSERT_TRUE(waitFor([&] { return !system->windowOwners("org.example.Editor").empty(); }));
    EXPECT_TRUE(system->enterFullScreen("org.example.Editor"));
    EXPECT_TRUE(waitFor([&] { return system->fullScreenWindowCount("org.example.Editor") == 1; }));
    EXPECT_TRUE(system->leaveFullScreen("org.example.Editor"));
    EXPECT_TRUE(waitFor([&] { return system->fullScreenWindowCount("org.example.Editor") == 0; }));
    // Leaving full screen fails for the program's own id.
    EXPECT_FALSE(system->leaveFullScreen("com.halvek.qel.desktop"));
}

TEST_F(LiveWorkspaceSystemTest, WindowControlListsFramesAndCloses)
{
    ASSERT_TRUE(windows.available());
    TestWindow notes("notes", "ExampleNotes", "Notes");
    ASSERT_TRUE(notes.ok());
    // Waits until the window manager reports the test window's pid before its listing is looked
    // at.
    ASSERT_TRUE(waitFor([&] { return windows.ownerPid(notes.window()) == notes.pid(); }));
    // The manager lists a window only once it has taken it in, a moment
    // after the window is mapped.
    std::vector<WindowControl::WindowInfo> listed;
    const auto isNotes = [&](const auto& w) { return w.window == notes.window(); };
    ASSERT_TRUE(waitFor([&] {
        listed = windows.stacking();
        return std::any_of(listed.begin(), listed.end(), isNotes);
    }));
    const auto found = std::find_if(listed.begin(), listed.end(), isNotes);
    EXPECT_TRUE(found->normal);
    EXPECT_GE(found->frame.width, 320); // the window, with the manager's frame around it
    EXPECT_GE(found->frame.height, 200);

    // iconify and close return once requested, and their effects show later, so each effect is
    // polled.
    EXPECT_TRUE(windows.iconify(notes.window()));
    EXPECT_TRUE(waitFor([&] { return windows.isHidden(notes.window()); }));
    EXPECT_TRUE(windows.close(notes.window()));
    EXPECT_TRUE(waitFor([&] {
        const auto all = windows.stacking();
        return std::none_of(all.begin(), all.end(), [&](const auto& w) { return w.window == notes.window(); });
    }));
}

} // namespace
