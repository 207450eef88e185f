/*
 * Tests for the distraction judge: `Distractor::judge` turns a foreground (bundle, app name,
 * optional tab, pid) plus session lists into a `Judgement` with a catch, an allowed flag, a rescue
 * and a dual-use page reading. Each fixture test supplies a `FakeBrowserCatalog` and a recording
 * `pageMentions` reader, so tests can check both the verdict and whether, and with what arguments,
 * the page text was consulted. Later tests cover the word-matching helpers (`pageMatches`,
 * `matchesForm`, `TitlePool`), subject keys, title scopes and the raw-value round trips of the
 * rescue and catch-class enums.
 */
#include "judgement/Distractor.h"
#include "platform/AppFolders.h"

#include "FakeBrowserCatalog.h"

#include <gtest/gtest.h>

using Distractor::Catch;
using Distractor::Judgement;
using Distractor::Rescue;
using DualUse::Page;
using Ladder::CatchClass;

namespace {

// Bundle identifier `judgeTab` uses for every tab it judges; the page-read test also expects it to
// reach the page reader unchanged.
const std::string kChromeApp = "com.google.Chrome";

// One recorded call to the page reader, kept so a test can check the pid, bundle, term list and
// page key that the judge passed on.
struct PageMentionsCall {
    std::int32_t pid;
    std::string bundle;
    std::vector<std::string> terms;
    std::string pageKey;
};

class DistractorJudgeTest : public ::testing::Test {
protected:
    FakeBrowserCatalog browsers;
    // What the fake page reader answers; tests set it to true to make a page rescue possible once
    // title matching has failed.
    bool pageSays = false;
    std::vector<PageMentionsCall> pageReads;
    // Records every call and returns `pageSays`, so an empty `pageReads` proves the judge never
    // read the page at all.
    Distractor::PageMentions pageMentions = [this](std::int32_t pid, const std::string& bundle,
                                                const std::vector<std::string>& terms, const std::string& key) {
        pageReads.push_back({pid, bundle, terms, key});
        return pageSays;
    };

    // Judges a browser tab under `kChromeApp` with no window title. A pid of 0 is the default, and
    // the page-read test shows that with pid 0 no page read happens.
    Judgement judgeTab(const std::string& url, const Distractor::SessionLists& session, std::string title = "",
        std::int32_t pid = 0)
    {
        return Distractor::judge(browsers, pageMentions, {kChromeApp, "Google Chrome", PageTab{url, std::move(title)}, std::nullopt, pid}, session);
    }
};

// Builds session lists whose only content is the allow terms, for the rescue tests.
Distractor::SessionLists terms(std::vector<std::string> allowTerms)
{
    Distractor::SessionLists session;
    session.allowTerms = std::move(allowTerms);
    return session;
}

} // namespace

// A restrict list whose words all appear in the app name or window title still yields an empty
// `Judgement` for each exempt foreground: no bundle, the app's own identifier, and two system
// bundles.
TEST_F(DistractorJudgeTest, OwnWindowsSystemSurfacesAndNoBundleAreNeverJudged)
{
    Distractor::SessionLists restrictAll;
    restrictAll.restrict = {"finder", "zelkor", "window"};
    for (std::optional<std::string> bundle : {std::optional<std::string>{}, std::optional<std::string>{AppFolders::kAppId},
             std::optional<std::string>{"com.apple.finder"}, std::optional<std::string>{"com.apple.Spotlight"}}) {
        const Distractor::Foreground fg{bundle, "Finder Zelkor", std::nullopt, "Window", 1234};
        EXPECT_EQ(Distractor::judge(browsers, pageMentions, fg, restrictAll), Judgement{}) << bundle.value_or("(none)");
    }
}

// Expectations by case: a feed is always a plain rule catch and not judgeable; a home page is a
// doorway catch, or dual once the site is a topic site; a search or a topic site's other page
// becomes dual; item and listing pages stay judgeable rule catches.
TEST_F(DistractorJudgeTest, DualUseClassByPageKindAndTopicSites)
{
    struct Case {
        const char* url;
        bool topic;
        std::optional<Catch> caught;
        bool judgeable;
        Page page;
    } cases[] = {
        {"https://www.youtube.com/feed/trending", false, Catch{"YouTube", CatchClass::rule}, false, Page::feed},
        {"https://www.youtube.com/feed/trending", true, Catch{"YouTube", CatchClass::rule}, false, Page::feed},
        {"https://www.youtube.com/", false, Catch{"YouTube", CatchClass::doorway}, false, Page::home},
        {"https://www.youtube.com/", true, Catch{"YouTube", CatchClass::dual}, false, Page::home},
        {"https://www.youtube.com/results?search_query=cats", false, Catch{"YouTube", CatchClass::rule}, true, Page::search},
        {"https://www.youtube.com/results?search_query=cats", true, Catch{"YouTube", CatchClass::dual}, true, Page::search},
        {"https://youtu.be/abc", false, Catch{"YouTube", CatchClass::rule}, true, Page::item},
        {"https://www.reddit.com/r/cpp", false, Catch{"Reddit", CatchClass::rule}, true, Page::listing},
        {"https://x.com/settings", false, Catch{"X", CatchClass::rule}, false, Page::other},
        {"https://x.com/settings", true, Catch{"X", CatchClass::dual}, true, Page::other},
    };
    for (const auto& c : cases) {
        Distractor::SessionLists session;
        // The topic entries name each site by another host or a full address (short link host, a
        // forum subdomain with a path, the old host of the social site), so matching must compare
        // sites, not literal strings.
        if (c.topic) session.topicSites = {"youtu.be", "https://old.reddit.com/r/cpp", "twitter.com"};
        const auto j = judgeTab(c.url, session);
        EXPECT_EQ(j.caught, c.caught) << c.url << (c.topic ? " (topic)" : "");
        EXPECT_EQ(j.judgeable, c.judgeable) << c.url << (c.topic ? " (topic)" : "");
        // Every case has a dual reading, whatever catch it gets.
        ASSERT_TRUE(j.dual) << c.url;
        EXPECT_EQ(j.dual->page, c.page) << c.url;
        EXPECT_FALSE(j.allowed);
        EXPECT_FALSE(j.rescue);
    }
}

// A restrict item outranks a topic site naming the same site. The catch is then labelled with the
// restrict item's site text rather than the display label, yet the dual reading and its query
// survive.
TEST_F(DistractorJudgeTest, RestrictedDualPageKeepsItsPlainCatch)
{
    Distractor::SessionLists session;
    session.restrict = {"site:youtube.com"};
    session.topicSites = {"youtube.com"};
    const auto j = judgeTab("https://www.youtube.com/results?search_query=cats", session);
    EXPECT_EQ(j.caught, (Catch{"youtube.com", CatchClass::rule}));
    EXPECT_FALSE(j.judgeable);
    ASSERT_TRUE(j.dual);
    EXPECT_EQ(j.dual->query, "cats");
}

// Allowing a page clears the catch but still keeps its dual reading and page kind.
TEST_F(DistractorJudgeTest, AllowedPageKeepsItsDualReading)
{
    Distractor::SessionLists session;
    session.allow = {"site:youtube.com"};
    const auto j = judgeTab("https://www.youtube.com/feed/trending", session);
    EXPECT_TRUE(j.allowed);
    EXPECT_FALSE(j.caught);
    ASSERT_TRUE(j.dual);
    EXPECT_EQ(j.dual->page, Page::feed);
}

// Worked cases for term rescue: the query token "designs" meets term "design" by a suffix; the
// term "NewYork" meets the adjacent title tokens "new york", while "New York" cannot meet the
// single token "newyork"; short one-word terms and stop words never rescue; a multi-word term
// needs all its words in any order.
TEST_F(DistractorJudgeTest, TermRescues)
{
    struct Case {
        const char* url;
        const char* title;
        std::vector<std::string> terms;
        bool rescued;
        const char* why;
    } cases[] = {
        {"https://www.youtube.com/results?search_query=designs+for+a+landing+page", "", {"design"}, true, "query word plus a suffix"},
        {"https://www.youtube.com/watch?v=1", "Designing logos", {"Design"}, true, "title word plus a suffix"},
        {"https://www.youtube.com/watch?v=1", "Designing logos", {"designed"}, false, "two suffixed forms do not meet"},
        {"https://www.youtube.com/watch?v=1", "new york weather", {"NewYork"}, true, "a joined pair"},
        {"https://www.youtube.com/watch?v=1", "newyork weather", {"New York"}, false, "two words need two tokens"},
        {"https://www.youtube.com/watch?v=1", "ux for beginners", {"ux"}, false, "a one-word term under 4 letters"},
        {"https://www.youtube.com/watch?v=1", "work music", {"work"}, false, "a stop word"},
        {"https://www.youtube.com/watch?v=1", "react hooks deep dive", {"hooks react"}, true, "every word, any order"},
        {"https://www.youtube.com/feed/trending", "design trends", {"design"}, false, "a feed is never rescued"},
        {"https://www.youtube.com/", "design", {"design"}, false, "a home page is never rescued"},
        {"https://www.twitch.tv/designer", "Design stream", {"design"}, true, "a plain catalogue site"},
    };
    for (const auto& c : cases) {
        const auto j = judgeTab(c.url, terms(c.terms), c.title);
        EXPECT_EQ(j.rescue == Rescue::terms, c.rescued) << c.why;
        if (c.rescued) {
            EXPECT_FALSE(j.caught) << c.why;
            EXPECT_FALSE(j.judgeable) << c.why;
            EXPECT_FALSE(j.allowed) << c.why;
            // A rescued page keeps a dual reading only on the video site; the streaming site is
            // not dual-use, so it has none.
            EXPECT_EQ(j.dual.has_value(), std::string(c.url).find("youtube") != std::string::npos) << c.why;
        } else {
            EXPECT_TRUE(j.caught) << c.why;
        }
    }
}

// Terms rescue a page even when a restrict item catches its site.
TEST_F(DistractorJudgeTest, RestrictedPageIsStillRescuedByTerms)
{
    Distractor::SessionLists session = terms({"kubernetes"});
    session.restrict = {"site:youtube.com"};
    EXPECT_EQ(judgeTab("https://www.youtube.com/watch?v=1", session, "Kubernetes in 100 seconds").rescue, Rescue::terms);
}

// First case: the title does not match, so the page is read once, with the tab's pid, the browser
// bundle, all allow terms and the URL as key. Then: a matching title rescues without any read, pid
// 0 skips the read, and a negative read leaves the plain rule catch.
TEST_F(DistractorJudgeTest, PageRescueReadsThePageOnlyAfterTitlesFail)
{
    pageSays = true;
    const auto session = terms({"landing page"});
    auto j = judgeTab("https://www.youtube.com/watch?v=1", session, "Untitled", 4242);
    EXPECT_EQ(j.rescue, Rescue::page);
    EXPECT_FALSE(j.caught);
    ASSERT_EQ(pageReads.size(), 1u);
    EXPECT_EQ(pageReads[0].pid, 4242);
    EXPECT_EQ(pageReads[0].bundle, kChromeApp);
    EXPECT_EQ(pageReads[0].terms, session.allowTerms);
    EXPECT_EQ(pageReads[0].pageKey, "https://www.youtube.com/watch?v=1");

    pageReads.clear();
    EXPECT_EQ(judgeTab("https://www.youtube.com/watch?v=1", session, "Landing page teardown", 4242).rescue, Rescue::terms);
    EXPECT_TRUE(pageReads.empty());

    j = judgeTab("https://www.youtube.com/watch?v=1", session, "Untitled", 0); // no process: no read
    EXPECT_FALSE(j.rescue);
    EXPECT_TRUE(pageReads.empty());

    pageSays = false;
    j = judgeTab("https://www.youtube.com/watch?v=1", session, "Untitled", 4242);
    EXPECT_FALSE(j.rescue);
    EXPECT_EQ(j.caught, (Catch{"YouTube", CatchClass::rule}));
}

// Even with the page reader ready to say yes and the term present in the window title, a
// non-browser application is caught by rule, gets no dual reading and is never read.
TEST_F(DistractorJudgeTest, ApplicationsAreNeverRescued)
{
    pageSays = true;
    const Distractor::Foreground spotify{"com.spotify.client", "Spotify", std::nullopt, "Focus music for design", 99};
    const auto j = Distractor::judge(browsers, pageMentions, spotify, terms({"design"}));
    EXPECT_EQ(j.caught, (Catch{"Spotify", CatchClass::rule}));
    EXPECT_FALSE(j.dual);
    EXPECT_TRUE(pageReads.empty());
}

// Trace of the distance rule: "landing" then 11 fillers then "pages" puts the two words 12 tokens
// apart and matches, while 12 fillers make 13 apart and fail; so 12 is the largest gap that still
// matches.
TEST_F(DistractorJudgeTest, PageMatchesNeedsTwoWordTermsCloseTogether)
{
    const auto filler = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += " filler";
        return text;
    };
    struct Case {
        std::vector<std::string> terms;
        std::string text;
        bool matches;
        const char* why;
    } cases[] = {
        {{"landing page"}, "the landing" + filler(11) + " pages", true, "12 tokens apart"},
        {{"landing page"}, "the landing" + filler(12) + " pages", false, "13 tokens apart"},
        {{"landing page"}, "pages landing", true, "any order"},
        {{"landing page"}, "landing" + filler(20) + " page landing", true, "a later pair is close"},
        {{"design"}, "design design design", false, "single-word terms never match a page"},
        {{"work plan"}, "work plan", false, "a term with a stop word is skipped"},
        {{"landing page"}, "landingpage", false, "fewer than 2 tokens"},
        {{"landing page"}, std::string(1500, 'x') + " landing page", false, "past the first 1500 characters"},
        // 1491 code points but 1490 characters before the term: characters
        // are counted as the user sees them, so the term is inside the cap.
        {{"lait caf\xC3\xA9"}, std::string(1490, 'e') + "\xCC\x81 lait caf\xC3\xA9", true, "characters, not code points"},
    };
    // Each case calls `pageMatches` directly, with no fixture state involved.
    for (const auto& c : cases) EXPECT_EQ(Distractor::pageMatches(c.terms, c.text), c.matches) << c.why;
}

// `matchesForm` lets either side carry a suffix ("designs"/"design", "boxes"/"box",
// "bake"/"baked"), but two different suffixed forms ("designed"/"designing", "bakes"/"baked")
// never meet, and an empty token never matches.
TEST_F(DistractorJudgeTest, WordForms)
{
    struct Case {
        const char* token;
        const char* word;
        bool matches;
    } cases[] = {
        {"designs", "design", true}, {"design", "designs", true}, {"designing", "design", true},
        {"designed", "designing", false}, {"boxes", "box", true}, {"s", "s", true},
        {"", "s", false}, // a word is never stripped down to nothing
        {"bake", "baked", true}, {"bakes", "baked", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Distractor::matchesForm(c.token, c.word), c.matches) << c.token << " / " << c.word;

    // A title pool matches a joined adjacent pair ("newyork") and a suffixed form ("designs"), but
    // not "yorkdesigns!".
    const Distractor::TitlePool pool("new york design week");
    EXPECT_TRUE(pool.contains("newyork"));
    EXPECT_TRUE(pool.contains("designs"));
    EXPECT_FALSE(pool.contains("yorkdesigns!"));
}

TEST_F(DistractorJudgeTest, SubjectKeysAndTitleScopes)
{
    EXPECT_EQ(Distractor::subjectKey(browsers, kChromeApp, PageTab{"https://www.GitHub.com/a", "t"}), "site:github.com");
    EXPECT_EQ(Distractor::subjectKey(browsers, kChromeApp, PageTab{"chrome://newtab", "t"}), "site:newtab");
    EXPECT_EQ(Distractor::subjectKey(browsers, kChromeApp, PageTab{"about:blank", "t"}), kChromeApp);
    EXPECT_EQ(Distractor::subjectKey(browsers, kChromeApp, std::nullopt), kChromeApp);
    // A mail bundle keys by its bundle even when given a tab, and no bundle and no tab give an
    // empty key.
    EXPECT_EQ(Distractor::subjectKey(browsers, std::string("com.apple.mail"), PageTab{"https://x.com", ""}), "com.apple.mail");
    EXPECT_EQ(Distractor::subjectKey(browsers, std::nullopt, std::nullopt), "");

    const std::string quiet = "org.example.quietbrowser";
    // For bundles that get a title scope, the title is trimmed and lowercased; a title naming a
    // dual-use site gives "ts:" plus its name, any other non-blank title gives "tp:" plus the
    // text, and a blank or missing title gives none.
    EXPECT_EQ(Distractor::titleScope(browsers, quiet, std::string("  Best Of YouTube 2024 \n")), "ts:youtube");
    EXPECT_EQ(Distractor::titleScope(browsers, quiet, std::string("Quarterly Report")), "tp:quarterly report");
    EXPECT_EQ(Distractor::titleScope(browsers, quiet, std::string(" \n")), std::nullopt);
    EXPECT_EQ(Distractor::titleScope(browsers, quiet, std::nullopt), std::nullopt);
    EXPECT_EQ(Distractor::titleScope(browsers, std::string("org.mozilla.firefox"), std::string("YouTube")), "ts:youtube");
    // With the fake catalog, this bundle, the second browser bundle and the mail bundle get no
    // title scope.
    EXPECT_EQ(Distractor::titleScope(browsers, kChromeApp, std::string("YouTube")), std::nullopt);
    EXPECT_EQ(Distractor::titleScope(browsers, std::string("com.apple.Safari"), std::string("YouTube")), std::nullopt);
    EXPECT_EQ(Distractor::titleScope(browsers, std::string("com.apple.mail"), std::string("YouTube")), std::nullopt);
}

// Raw-value parsing is case-sensitive in both enums, and among catch classes a doorway counts as
// certain while dual and inferred do not.
TEST_F(DistractorJudgeTest, RawValuesOfRescuesAndCatchClasses)
{
    EXPECT_EQ(Distractor::rawValue(Rescue::judge), "judge");
    EXPECT_EQ(Distractor::rescue("page"), Rescue::page);
    EXPECT_EQ(Distractor::rescue("Terms"), std::nullopt);

    for (auto kind : {CatchClass::floor, CatchClass::rule, CatchClass::inferred, CatchClass::dual, CatchClass::doorway})
        EXPECT_EQ(Ladder::catchClass(Ladder::rawValue(kind)), kind);
    EXPECT_EQ(Ladder::catchClass("Rule"), std::nullopt);
    EXPECT_TRUE(Ladder::isCertain(CatchClass::doorway));
    EXPECT_FALSE(Ladder::isCertain(CatchClass::dual));
    EXPECT_FALSE(Ladder::isCertain(CatchClass::inferred));
}

// "Not for this work" restricts an application by its identifier; the catch,
// and the allow item made from it, name the application as the user knows it.
TEST_F(DistractorJudgeTest, AnApplicationRestrictedByItsIdentifierIsCaughtUnderItsName)
{
    // The restrict item is the identifier, yet the catch label is the app name the foreground
    // carries.
    Distractor::SessionLists session;
    session.restrict = {"debian-xterm"};
    const Distractor::Foreground named{"debian-xterm", "XTerm", std::nullopt, "bash", 42};
    const auto judgement = Distractor::judge(browsers, pageMentions, named, session);
    ASSERT_TRUE(judgement.caught);
    EXPECT_EQ(judgement.caught->label, "XTerm");
    EXPECT_EQ(judgement.caught->kind, CatchClass::rule);
}
