#include "judgement/WindowText.h"

#include "FakeAccessibilityReader.h"
#include "TempFolder.h"
#include "TestMainQueue.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Fake = FakeAccessibilityReader;

namespace {

// A tree of plain structs, to show the walk depends on nothing but its
// accessors.
struct T {
    std::string role;
    std::string value;
    std::vector<T> children;
    std::string subrole;
};

T text(std::string value) { return {"AXStaticText", std::move(value), {}}; }
T group(std::vector<T> children) { return {"AXGroup", "", std::move(children)}; }

const WindowText::Node<T> kTree{
    [](const T& t) -> std::optional<std::string> { return t.role; },
    [](const T& t) -> std::optional<std::string> { return t.subrole.empty() ? std::nullopt : std::optional(t.subrole); },
    [](const T& t) -> std::optional<std::string> { return t.value; },
    [](const T& t) { return t.children; },
};

// Every node read costs a millisecond of test time.
class CostlyClock final : public Clock {
public:
    WallTime now() const override { return {}; }
    MonoTime uptime() const override { return MonoTime(std::chrono::duration_cast<MonoTime::duration>(spent)); }
    mutable Seconds spent{0};
};

} // namespace

TEST(WindowTextTest, WalkGivesNewestPiecesFirstWithinItsBudgets)
{
    TestMainQueue queue;
    const auto far = queue.uptime() + 10s;
    const T window = group({text("one"), group({text("two"), text("three")}), text("four")});
    struct Case {
        const char* name;
        std::size_t maxNodes;
        int maxDepth;
        std::size_t enough;
        std::vector<std::string> expected;
    } cases[] = {
        {"all of it, last first, descendants before their node", 100, 40, 800, {"four", "three", "two", "one"}},
        {"node budget counts every node visited", 4, 40, 800, {"four", "three"}},
        {"depth limit keeps the nested group out", 100, 2, 800, {"four", "one"}},
        {"enough characters stop the walk", 100, 40, 6, {"four", "three"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowText::collectNewest(window, kTree, c.maxNodes, c.maxDepth, far, c.enough, queue), c.expected) << c.name;
    }
}

TEST(WindowTextTest, WalkStartsNoNodeAfterItsDeadline)
{
    std::vector<T> labels;
    for (int i = 0; i < 300; ++i) labels.push_back(text("label" + std::to_string(i)));
    CostlyClock clock;
    WindowText::Node<T> tree = kTree;
    tree.role = [&clock](const T& t) -> std::optional<std::string> {
        clock.spent += 1ms;
        return t.role;
    };
    const auto pieces = WindowText::collectNewest(group(labels), tree, 2000, 40, MonoTime(150ms), 100000, clock);
    // The window node and 149 labels each cost a millisecond before the deadline.
    ASSERT_EQ(pieces.size(), 149u);
    EXPECT_EQ(pieces.front(), "label299");
}

TEST(WindowTextTest, NothingInOrUnderASecureFieldOrTerminalIsRead)
{
    TestMainQueue queue;
    T secure{"AXSecureTextField", "hunter2", {text("under the field")}};
    T marked{"AXTextField", "s3cret", {}, "AXSecureTextField"};
    T terminal{"AXTerminal", "", {text("$ export TOKEN=abc")}};
    T field{"AXTextField", "  typed   words ", {}};
    const T window = group({text("visible"), secure, marked, terminal, field});
    EXPECT_EQ(WindowText::collectNewest(window, kTree, 2000, 40, queue.uptime() + 1s, 800, queue),
              (std::vector<std::string>{"typed words", "visible"}));
}

TEST(WindowTextTest, NewestCutsToAWholeWord)
{
    EXPECT_EQ(WindowText::newest({"alpha", "beta gamma"}, 7), "gamma");
    EXPECT_EQ(WindowText::newest({"alpha", "beta gamma"}, 20), "alpha beta gamma");
    const std::string word(900, 'x');
    EXPECT_EQ(WindowText::newest({word}, 800), std::string(800, 'x')); // no space: the cut stands
    EXPECT_EQ(WindowText::newest({"ab", "cd ef"}, 6), "cd ef");           // cut at a space: nothing dropped
}

TEST(WindowTextTest, FingerprintsCompareByWordOverlap)
{
    const auto a = WindowText::fingerprint("the quick brown fox");
    EXPECT_EQ(a, WindowText::fingerprint("The quick brown fox!"));
    EXPECT_FALSE(WindowText::materiallyDifferent(a, WindowText::fingerprint("The quick brown fox!")));
    EXPECT_EQ(WindowText::fingerprint("an ox is by me"), std::set<std::size_t>{}); // words under 3 characters
    // 4 of 10 distinct words shared.
    const auto left = WindowText::fingerprint("aaa bbb ccc ddd eee fff ggg");
    EXPECT_TRUE(WindowText::materiallyDifferent(left, WindowText::fingerprint("aaa bbb ccc ddd hhh iii jjj")));
    // Exactly half.
    EXPECT_FALSE(WindowText::materiallyDifferent(WindowText::fingerprint("aaa bbb"), WindowText::fingerprint("aaa bbb ccc ddd")));
    EXPECT_TRUE(WindowText::materiallyDifferent({}, a));
    EXPECT_FALSE(WindowText::materiallyDifferent({}, {}));
}

TEST(WindowTextTest, TitleTests)
{
    struct Case {
        const char* name;
        std::optional<std::string> title, appName;
        bool expected;
    } windowCases[] = {
        {"untitled in its app", "Untitled 2 \u2014 Pages", "Pages", true},
        {"a real title", "Quarterly plan - Pages", "Pages", false},
        {"the app's own name", "Pages", "Pages", true},
        {"generic without an app name", "New Tab", std::nullopt, true},
        {"only the first matching separator goes", "Report - Draft - Pages", "Pages", false},
        {"no title", std::nullopt, "Pages", true},
    };
    for (const auto& c : windowCases) EXPECT_EQ(WindowText::titleSaysNothing(c.title, c.appName), c.expected) << c.name;

    for (const char* generic : {"Untitled", "untitled-3", "Untitled 12", "Loading\u2026", "  NEW   tab "}) {
        EXPECT_TRUE(WindowText::isGeneric(generic)) << generic;
    }
    EXPECT_FALSE(WindowText::isGeneric("Untitled folder"));

    struct TabCase {
        const char* name;
        std::optional<std::string> title, host, browser;
        bool expected;
    } tabCases[] = {
        {"the host's first label", "Docs", "docs.example.com", "Chrome", true},
        {"an address with a path", "example.com/inbox", "example.com", "Chrome", true},
        {"a bare host name", "news.example.org", "example.org", "Chrome", true},
        {"the browser's name", "Google Chrome", "example.org", "Google Chrome", true},
        {"several words", "Pull requests", "github.com", "Chrome", false},
        {"one plain word", "Inbox", "example.org", "Chrome", false},
    };
    for (const auto& c : tabCases) EXPECT_EQ(WindowText::tabTitleSaysNothing(c.title, c.host, c.browser), c.expected) << c.name;
}

TEST(WindowTextTest, RefusalCases)
{
    using R = WindowText::Refusal;
    struct Case {
        const char* name;
        std::string bundle;
        bool browser;
        std::optional<std::string> host;
        std::vector<std::string> categories;
        std::optional<R> expected;
    } cases[] = {
        {"this program", "com.halvek.qel.desktop", false, std::nullopt, {}, R::systemSurface},
        {"a system surface", "com.apple.finder", false, std::nullopt, {}, R::systemSurface},
        {"a Linux shell", "gnome-shell", false, std::nullopt, {}, R::systemSurface},
        {"a password manager, any case", "COM.1PASSWORD.1PASSWORD", false, std::nullopt, {}, R::passwordManager},
        {"a helper nested under one", "com.bitwarden.desktop.helper", false, std::nullopt, {}, R::passwordManager},
        {"same letters, other product", "com.bitwarden.desktopx", false, std::nullopt, {}, std::nullopt},
        {"a Linux keyring manager", "org.gnome.seahorse.Application", false, std::nullopt, {}, R::passwordManager},
        {"a chat program", "com.tinyspeck.slackmacgap", false, std::nullopt, {}, R::communications},
        {"a terminal by its categories", "com.example.term", false, std::nullopt, {"System", "TerminalEmulator"}, R::terminal},
        {"a terminal by name", "org.gnome.Terminal", false, std::nullopt, {}, R::terminal},
        {"an editor", "com.microsoft.VSCode", false, std::nullopt, {}, std::nullopt},
        {"Safari whatever the host", "com.apple.Safari", true, "example.org", {}, R::safariFamily},
        {"a browser without host", "com.google.Chrome", true, "", {}, R::noPageHost},
        {"web mail", "com.google.Chrome", true, "mail.google.com", {}, R::communications},
        {"web mail below the host", "com.google.Chrome", true, "u.mail.google.com", {}, R::communications},
        {"web mail with www.", "com.google.Chrome", true, "www.messenger.com", {}, R::communications},
        {"another page", "com.google.Chrome", true, "docs.example.org", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowText::refusal(c.bundle, c.browser, c.host, c.categories), c.expected) << c.name;
    EXPECT_EQ(WindowText::communicationsHosts().size(), 24u);
}

TEST(WindowTextTest, CategoryMakesTheNameTheEvidence)
{
    EXPECT_EQ(WindowText::category({"Game", "ActionGame"}), "public.app-category.games");
    EXPECT_EQ(WindowText::category({"ArcadeGame"}), "public.app-category.games"); // a sub-category alone
    EXPECT_EQ(WindowText::category({"Development"}), std::nullopt);
    for (const char* c : {"public.app-category.action-games", "Public.App-Category.Entertainment", "public.app-category.games"}) {
        EXPECT_TRUE(WindowText::nameIsTheEvidence(c)) << c;
    }
    for (const char* c : {"public.app-category.productivity", "other.category.board-games"}) {
        EXPECT_FALSE(WindowText::nameIsTheEvidence(c)) << c;
    }
    EXPECT_FALSE(WindowText::nameIsTheEvidence(std::nullopt));
}

class WindowTextReadTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kPid = 812;
    TestMainQueue queue;
    Fake reader;
    TempFolder folder;
    WindowText windowText{reader, queue, {"com.halvek.qel.desktop", 4242}};

    Fake::App& appWith(std::vector<Fake::NodePtr> nodes)
    {
        auto& app = reader.addApp(kPid);
        app.focusedWindow = Fake::node("AXWindow", std::nullopt, std::move(nodes));
        app.root->children = {app.focusedWindow};
        return app;
    }
    void makeElectron()
    {
        std::filesystem::create_directories(folder / "resources");
        std::ofstream(folder / "resources" / "app.asar") << "x";
        reader.executables[kPid] = folder / "chat-app";
    }
};

TEST_F(WindowTextReadTest, ChatWindowGivesItsLastMessagesInReadingOrder)
{
    std::vector<Fake::NodePtr> messages;
    std::string all;
    for (int i = 0; i < 3000; ++i) {
        const std::string message = "message number " + std::to_string(i);
        messages.push_back(Fake::node("AXStaticText", message));
        all += (all.empty() ? "" : " ") + message;
    }
    appWith(messages);
    const auto read = windowText.read(kPid, "com.example.chat");
    ASSERT_TRUE(read.text);
    EXPECT_LE(Utf8Text::length(*read.text), 800u);
    EXPECT_GT(Utf8Text::length(*read.text), 780u);
    ASSERT_TRUE(all.ends_with(*read.text));
    EXPECT_EQ(all[all.size() - read.text->size() - 1], ' ') << "starts at a whole word";
    EXPECT_FALSE(read.settling);
}

TEST_F(WindowTextReadTest, PasswordOnlyWindowGivesNoTextAndLogsNone)
{
    appWith({Fake::node("AXSecureTextField", "hunter2")});
    testing::internal::CaptureStderr();
    const auto read = windowText.read(kPid, "com.example.app");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, WindowText::Read{});
    EXPECT_EQ(reader.valueReads, 0);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_NE(log.find("window text: 0 pieces, 0 chars"), std::string::npos);
}

// The log line carries counts only: a read window's words never reach it.
TEST_F(WindowTextReadTest, TheLogLineCountsTheTextWithoutSayingIt)
{
    appWith({Fake::node("AXStaticText", "Quarterly plan"), Fake::node("AXTextArea", "salary figures draft")});
    testing::internal::CaptureStderr();
    const auto read = windowText.read(kPid, "com.example.editor");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(read.text, "Quarterly plan salary figures draft");
    EXPECT_NE(log.find("window text: 2 pieces, 35 chars"), std::string::npos) << log;
    for (const char* word : {"Quarterly", "plan", "salary", "figures", "draft"}) EXPECT_EQ(log.find(word), std::string::npos) << word;
}

TEST_F(WindowTextReadTest, RefusedSubjectsCostNoAccessibilityTraffic)
{
    appWith({Fake::node("AXStaticText", "hello")});
    for (const char* bundle : {"com.halvek.qel.desktop", "com.apple.dock", "com.1password.1password", "com.hnc.Discord",
                               "org.kde.konsole"}) {
        EXPECT_EQ(windowText.read(kPid, bundle), WindowText::Read{}) << bundle;
    }
    EXPECT_EQ(windowText.read(4242, "com.example.app"), WindowText::Read{}); // this program by process id
    EXPECT_EQ(windowText.read(0, "com.example.app"), WindowText::Read{});
    reader.enabled = false;
    EXPECT_EQ(windowText.read(kPid, "com.example.app"), WindowText::Read{});
    EXPECT_EQ(reader.messages, 0);
}

TEST_F(WindowTextReadTest, ChromiumShellSettlesForTenSecondsAfterItsFirstRead)
{
    makeElectron();
    auto& app = appWith({Fake::node("AXStaticText", "twelve chars")});
    EXPECT_EQ(windowText.read(kPid, "com.example.chat"), (WindowText::Read{"twelve chars", true}));
    queue.advanceBy(5s);
    const auto window = app.focusedWindow;
    app.focusedWindow = nullptr;
    EXPECT_EQ(windowText.read(kPid, "com.example.chat"), (WindowText::Read{std::nullopt, true}));
    app.focusedWindow = window;
    queue.advanceBy(6s);
    EXPECT_EQ(windowText.read(kPid, "com.example.chat"), (WindowText::Read{"twelve chars", false}));
}

TEST_F(WindowTextReadTest, OtherProgramsAreNeverSettlingOnTheirFirstRead)
{
    auto& app = reader.addApp(kPid);
    EXPECT_EQ(windowText.read(kPid, "com.example.editor"), WindowText::Read{});
    app.focusedWindow = Fake::node("AXWindow", std::nullopt, {Fake::node("AXStaticText", "short")});
    queue.advanceBy(2s);
    EXPECT_EQ(windowText.read(kPid, "com.example.editor"), (WindowText::Read{"short", true})); // a later read may be
}
