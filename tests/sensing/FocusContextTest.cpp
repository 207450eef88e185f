#include "sensing/FocusContext.h"

#include "FakeAccessibilityReader.h"
#include "FakeBrowserCatalog.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Fake = FakeAccessibilityReader;
using Reading = FocusContext::Reading;

TEST(FocusContextTest, CleanDocTitleDropsAppNamesAndEditMarks)
{
    struct Case {
        const char* title;
        std::optional<std::string> appName, expected;
    } cases[] = {
        {"Notes \u2014 draft - TextEdit", "TextEdit", "Notes"},
        {"\u25cf report.md \u2022 Edited", std::nullopt, "report.md"},
        {"Untitled 3 \u2014 Edited", "Pages", "Untitled 3"},
        {"Pages", "Pages", "Pages"},                       // a single part stays
        {"\u25cf ", std::nullopt, ""},                     // only edit marks: present, empty
        {"main.cpp - zelkor - Visual Studio Code", "Code", "main.cpp - zelkor"}, // ends with the name
        {"Budget | Sheets Pro", "sheets", "Budget"},     // the name ends the part
        {"   ", "Pages", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FocusContext::cleanDocTitle(c.title, c.appName), c.expected) << c.title;
}

TEST(FocusContextTest, FileNameFromADocumentAddress)
{
    EXPECT_EQ(FocusContext::fileName("file:///home/ana/My%20Plan.odt"), "My Plan.odt");
    EXPECT_EQ(FocusContext::fileName(" /home/ana/notes.md\n"), "notes.md");
    EXPECT_EQ(FocusContext::fileName("file:///home/ana/100%"), "100%"); // an escape that does not decode stays
    EXPECT_EQ(FocusContext::fileName("file:///home/ana/"), std::nullopt);
    EXPECT_EQ(FocusContext::fileName("  "), std::nullopt);
}

class FocusContextReadTest : public ::testing::Test {
protected:
    static constexpr std::int32_t kPid = 812;
    TestMainQueue queue;
    Fake reader;
    FakeBrowserCatalog browsers;
    FocusContext context{reader, browsers, queue, {"com.halvek.qel.desktop", 4242},
                         {[](std::int32_t) -> std::optional<std::string> { return "TextEdit"; }, {}}};

    Fake::App& app(const std::string& windowTitle, std::vector<Fake::NodePtr> nodes = {})
    {
        auto& a = reader.addApp(kPid);
        a.focusedWindow = Fake::with(Fake::node("AXWindow", std::nullopt, std::move(nodes)), AXAttribute::title, windowTitle);
        a.root->children = {a.focusedWindow};
        return a;
    }
};

TEST_F(FocusContextReadTest, NamesTheDocumentAndCountsTheFocusedField)
{
    auto& a = app("Notes \u2014 Edited - TextEdit");
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), (Reading{"Notes", std::nullopt, std::nullopt}));

    Fake::with(a.focusedWindow, AXAttribute::document, "file:///home/ana/plan%20b.txt");
    a.focusedElement = Fake::with(Fake::node("AXTextArea", "h\u00e9llo \U0001F44D\U0001F3FD"), AXAttribute::placeholder, "Message");
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), (Reading{"plan b.txt", 7, "812|AXTextArea|||Message"}));

    a.focusedElement = Fake::node("AXTextField", "");
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit")->fieldLength, 0);

    a.focusedElement = Fake::node("AXTextField"); // no string value
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), (Reading{"plan b.txt", std::nullopt, std::nullopt}));
    a.focusedWindow = nullptr;
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), std::nullopt);
}

TEST_F(FocusContextReadTest, SecretFieldsAreNeverAskedForTheirValue)
{
    auto& a = app("Login - TextEdit");
    for (auto field : {Fake::node("AXSecureTextField", "hunter2"),
                       Fake::with(Fake::node("AXTextField", "hunter2"), AXAttribute::subrole, "AXSecureTextField")}) {
        a.focusedElement = field;
        EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), (Reading{"Login", std::nullopt, std::nullopt}));
    }
    EXPECT_EQ(reader.valueReads, 0);
}

TEST_F(FocusContextReadTest, BrowsersGiveTheFieldButNeverTheTitleAndPrivateWindowsNothing)
{
    auto& a = app("Quarterly plan - Google Chrome");
    a.focusedElement = Fake::node("AXTextField", "abc");
    EXPECT_EQ(context.read(kPid, "com.google.Chrome"), (Reading{std::nullopt, 3, "812|AXTextField|||"}));
    Fake::with(a.focusedWindow, AXAttribute::title, "Quarterly plan - Google Chrome (Incognito)");
    EXPECT_EQ(context.read(kPid, "com.google.Chrome"), std::nullopt);
    Fake::with(a.focusedWindow, AXAttribute::title, "Quarterly plan");                // privacy cannot be told
    EXPECT_EQ(context.read(kPid, "com.google.Chrome"), std::nullopt);
}

TEST_F(FocusContextReadTest, GuardedReadsCostNoAccessibilityTraffic)
{
    app("Vault - KeePassXC", {Fake::node("AXStaticText", "secret")}).focusedElement = Fake::node("AXTextField", "x");
    for (const char* bundle : {"com.halvek.qel.desktop", "org.keepassxc.keepassxc", "com.apple.mail", "org.gnome.Terminal"}) {
        EXPECT_EQ(context.read(kPid, bundle), std::nullopt) << bundle;
        EXPECT_EQ(context.pageExcerpt(kPid, bundle), std::nullopt) << bundle;
        EXPECT_FALSE(context.pageMentions(kPid, bundle, {"secret"}, "")) << bundle;
    }
    EXPECT_EQ(context.read(4242, std::nullopt), std::nullopt);
    EXPECT_EQ(context.read(-1, "com.apple.TextEdit"), std::nullopt);
    reader.enabled = false;
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), std::nullopt);
    EXPECT_EQ(reader.messages, 0);
    reader.enabled = true;
    reader.late = true; // the reader did not answer within the wait
    EXPECT_EQ(context.read(kPid, "com.apple.TextEdit"), std::nullopt);
}

namespace {

Fake::NodePtr nest(Fake::NodePtr leaf, int levels)
{
    for (int i = 0; i < levels; ++i) leaf = Fake::node("AXGroup", std::nullopt, {leaf});
    return leaf;
}

} // namespace

TEST_F(FocusContextReadTest, PageExcerptGathersVisibleTextButNothingTyped)
{
    auto link = Fake::with(Fake::node("AXLink"), AXAttribute::title, "Pricing");
    auto image = Fake::with(Fake::node("AXImage"), AXAttribute::description, "Team photo");
    auto form = Fake::node("AXTextField", "typed by the user", {Fake::node("AXStaticText", "under the field")});
    auto password = Fake::node("AXSecureTextField", "hunter2");
    app("Page - Google Chrome", {nest(Fake::node("AXWebArea", std::nullopt,
                                                 {Fake::node("AXHeading", std::nullopt, {Fake::node("AXStaticText", " Plans ")}),
                                                  link, form, password, image}),
                                      3)});
    EXPECT_EQ(context.pageExcerpt(kPid, "com.google.Chrome"), "Plans Pricing Team photo");
    EXPECT_EQ(reader.valueReads, 1);
}

TEST_F(FocusContextReadTest, PageTextStopsAtItsCaps)
{
    std::vector<Fake::NodePtr> paragraphs;
    for (int i = 0; i < 40; ++i) paragraphs.push_back(Fake::node("AXStaticText", std::string(100, 'a' + i % 26)));
    app("Long - Google Chrome", {Fake::node("AXWebArea", std::nullopt, paragraphs)});
    const auto excerpt = context.pageExcerpt(kPid, "com.google.Chrome");
    ASSERT_TRUE(excerpt);
    EXPECT_EQ(excerpt->size(), 600u);

    std::string gathered;
    for (int i = 0; i < 20; ++i) FocusContext::append(std::string(99, 'x'), gathered);
    EXPECT_EQ(gathered.size(), 1500u + 1u); // the joining space may pass the cap by one

    // Deeper than the walk goes: not found.
    app("Deep - Google Chrome", {nest(Fake::node("AXWebArea", std::nullopt, {Fake::node("AXStaticText", "text")}), 11)});
    EXPECT_EQ(context.pageExcerpt(kPid, "com.google.Chrome"), std::nullopt);
    app("Deep - Google Chrome", {nest(Fake::node("AXWebArea", std::nullopt, {Fake::node("AXStaticText", "text")}), 10)});
    EXPECT_EQ(context.pageExcerpt(kPid, "com.google.Chrome"), "text");
}

TEST_F(FocusContextReadTest, PageMentionsKeepsAVerdictPerPageAndTermsForThirtySeconds)
{
    auto& a = app("Docs - Google Chrome", {Fake::node("AXWebArea", std::nullopt, {Fake::node("AXStaticText", "the quarterly plan draft")})});
    const std::vector<std::string> terms{"quarterly plan"};
    EXPECT_TRUE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/1"));
    const int afterFirst = reader.messages;
    queue.advanceBy(29s);
    EXPECT_TRUE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/1"));
    EXPECT_EQ(reader.messages, afterFirst);
    EXPECT_FALSE(context.pageMentions(kPid, "com.google.Chrome", {"budget review"}, "https://docs.example.org/1"));
    EXPECT_GT(reader.messages, afterFirst); // other terms, other entry

    a.focusedWindow->children.front()->children.front()->strings[AXAttribute::value] = "something else";
    EXPECT_TRUE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/1"));
    EXPECT_FALSE(context.pageMentions(kPid, "com.google.Chrome", terms, "")); // no key: read every time
    queue.advanceBy(2s);
    EXPECT_FALSE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/1"));

    // No window: false, nothing kept, so the next call reads again.
    a.focusedWindow = nullptr;
    EXPECT_FALSE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/2"));
    a.focusedWindow = Fake::with(Fake::node("AXWindow", std::nullopt, {Fake::node("AXWebArea", std::nullopt,
                                                                                  {Fake::node("AXStaticText", "quarterly plan")})}),
                                 AXAttribute::title, "Docs - Google Chrome");
    EXPECT_TRUE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/2"));

    context.clearPageVerdicts();
    a.focusedWindow->children.front()->children.clear();
    EXPECT_FALSE(context.pageMentions(kPid, "com.google.Chrome", terms, "https://docs.example.org/2"));
}
