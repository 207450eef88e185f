/*
 * Tests the distractor catalogue and the base classifier: host matching against table keys, table
 * lookups for catches and risk names, word search, tokenising, list matching, and the precedence
 * among allow lists, the catalogue and restrict lists. Foregrounds are built by two helpers, one
 * for a browser tab and one for an application. Browser identity comes from a fake browser
 * catalogue. The last test covers allow entries that merely name the current browser, which are
 * dropped so they cannot let every page inside it through.
 */
#include "judgement/AlwaysAllow.h"
#include "judgement/Distractor.h"
#include "platform/Utf8Text.h"
#include "records/HostMatch.h"

#include "FakeBrowserCatalog.h"

#include <algorithm>
#include <gtest/gtest.h>

using Distractor::Base;
using Distractor::Catch;
using Ladder::CatchClass;

namespace {

const std::string kChrome = "com.google.Chrome";

// A browser foreground uses a fixed bundle and name, the given tab URL and title, an optional
// window title, and 0 in the last field.
Distractor::Foreground inBrowser(std::string url, std::string title = "", std::optional<std::string> windowTitle = std::nullopt)
{
    return {kChrome, "Google Chrome", PageTab{std::move(url), std::move(title)}, std::move(windowTitle), 0};
}

// An application foreground carries no page tab.
Distractor::Foreground inApp(std::string bundle, std::string name, std::optional<std::string> windowTitle = std::nullopt)
{
    return {std::move(bundle), std::move(name), std::nullopt, std::move(windowTitle), 0};
}

} // namespace

// A host matches when it equals the key or ends in a dot followed by the key. An empty key matches
// nothing, and text after the key spoils the match.
TEST(DistractorCatalogueTest, HostMatchesItsKeyAndSubdomainsOnly)
{
    struct Case {
        const char* host;
        const char* key;
        bool matches;
    } cases[] = {
        {"youtube.com", "youtube.com", true},
        {"m.youtube.com", "youtube.com", true},
        {"a.b.youtube.com", "youtube.com", true},
        {"notyoutube.com", "youtube.com", false}, // same letters, no dot before them
        {"youtube.com.evil.net", "youtube.com", false},
        {"com", "youtube.com", false},
        {"youtube.com", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hostMatches(c.host, c.key), c.matches) << c.host << " vs " << c.key;
}

// The lookup covers subdomains, carve-outs that have their own label or no catch at all, the floor
// class for never-allowable hosts, and a brand on another domain ending. That brand match holds
// only when the brand is the host's first label.
TEST(DistractorCatalogueTest, HostCatchByTable)
{
    struct Case {
        const char* host;
        std::optional<Catch> expected;
    } cases[] = {
        {"youtube.com", Catch{"YouTube", CatchClass::rule}},
        {"m.youtube.com", Catch{"YouTube", CatchClass::rule}}, // a subdomain carries the host's label
        {"notyoutube.com", std::nullopt},
        {"studio.youtube.com", std::nullopt}, // the video site's work area is never caught
        {"music.youtube.com", Catch{"YouTube Music", CatchClass::rule}}, // its music area has its own label
        {"pokerstars.eu", Catch{"PokerStars", CatchClass::floor}}, // never allowable: the only floor catch
        {"casino.pokerstars.com", Catch{"PokerStars", CatchClass::floor}},
        {"pokerstars.de", Catch{"PokerStars", CatchClass::rule}}, // the brand on another ending, by name
        {"m.pokerstars.de", std::nullopt}, // a label in front of the brand is not ignored
        {"docs.python.org", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Distractor::hostCatch(c.host), c.expected) << c.host;
}

TEST(DistractorCatalogueTest, RiskNamesIgnoreWwwAndNeedADomainEnding)
{
    EXPECT_EQ(Distractor::riskNameLabel("www.bet365.co.uk"), "bet365");
    EXPECT_EQ(Distractor::riskNameLabel("BET365.BE"), "bet365");
    EXPECT_EQ(Distractor::riskNameLabel("bet365"), std::nullopt); // a bare name is no host
    EXPECT_EQ(Distractor::riskNameLabel("www.bet365"), std::nullopt);
    EXPECT_EQ(Distractor::riskNameLabel("sports.bet365.it"), std::nullopt);
    EXPECT_EQ(Distractor::riskNameLabel("coral.com"), std::nullopt); // an ordinary word has no name row
    EXPECT_EQ(Distractor::universalRiskLabel("WWW.OnlyFans.com"), "OnlyFans");
    EXPECT_EQ(Distractor::universalRiskLabel("onlyfans.net"), std::nullopt);
}

TEST(DistractorCatalogueTest, TablesAreLowerCaseAndEveryHostHasOneLabel)
{
    for (auto table : {Distractor::hosts(), Distractor::universalRisk(), Distractor::riskNames()}) {
        for (const auto& row : table) {
            EXPECT_FALSE(row.key.empty());
            EXPECT_FALSE(row.label.empty());
            EXPECT_EQ(row.key, Utf8Text::lowercased(row.key));
            EXPECT_FALSE(row.key.starts_with("www."));
        }
    }
    for (const auto& row : Distractor::riskNames()) {
        const bool isFirstLabelOfARiskHost = std::any_of(Distractor::universalRisk().begin(), Distractor::universalRisk().end(),
            [&row](const Distractor::Row& risk) { return risk.key.substr(0, risk.key.find('.')) == row.key && risk.label == row.label; });
        EXPECT_TRUE(isFirstLabelOfARiskHost) << row.key;
    }
    // Tables are walked in order; no host may match two different labels.
    for (const auto& a : Distractor::hosts())
        for (const auto& b : Distractor::universalRisk()) EXPECT_FALSE(hostMatches(a.key, b.key) || hostMatches(b.key, a.key));
}

// A word counts only where neither neighbour is a letter or digit, non-ASCII ones included. A
// failed first occurrence does not end the search, punctuation inside the word is matched
// literally, and an empty word never matches.
TEST(DistractorCatalogueTest, ContainsWordNeedsNoLetterOrNumberOnEitherSide)
{
    struct Case {
        const char* text;
        const char* word;
        bool found;
    } cases[] = {
        {"watching youtube now", "youtube", true},
        {"youtube", "youtube", true},
        {"youtubers unite", "youtube", false},
        {"myyoutube", "youtube", false},
        {"youtube2 and youtube", "youtube", true}, // the first occurrence fails, a later one counts
        {"(youtube)", "youtube", true},
        {"caf\xC3\xA9youtube", "youtube", false}, // a non-ASCII letter before it
        {"\xD9\xA3youtube", "youtube", false}, // a non-ASCII number before it
        {"disney+ originals", "disney+", true},
        {"x.com / home", "x.com", true},
        {"anything", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Distractor::containsWord(c.text, c.word), c.found) << c.text;
}

// Tokens are lower-cased runs of letters and digits, non-ASCII letters included. A string made
// only of separators gives no tokens.
TEST(DistractorCatalogueTest, TokenizeLowerCasesAndSplitsOnNonAlphanumerics)
{
    EXPECT_EQ(Distractor::tokenize("Fix: Login-Page v2 (URGENT)"),
        (std::vector<std::string>{"fix", "login", "page", "v2", "urgent"}));
    EXPECT_EQ(Distractor::tokenize("\xC3\x89T\xC3\x89 \xE2\x80\xA2 caf\xC3\xA9"), (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "caf\xC3\xA9"}));
    EXPECT_TRUE(Distractor::tokenize(" -- ").empty());
}

TEST(DistractorCatalogueTest, ListMatchBySiteHostOrWords)
{
    const std::vector<std::string> siteSubjects{"m.twitch.tv"};
    const std::optional<std::string> twitch = "m.twitch.tv";
    struct Case {
        std::vector<std::string> list;
        std::vector<std::string> subjects;
        std::optional<std::string> host;
        std::optional<std::string> expected;
        const char* why;
    } cases[] = {
        {{"site:www.twitch.tv"}, siteSubjects, twitch, "twitch.tv", "site entry gives its host part, lower case"},
        {{"Site:Twitch.TV"}, siteSubjects, twitch, "twitch.tv", "site entries ignore case"},
        {{"site:"}, siteSubjects, twitch, std::nullopt, "site alone matches nothing"},
        {{"site:twitch.tv"}, {"twitch stream"}, std::nullopt, std::nullopt, "site entries never match by words"},
        {{" Twitch.tv\t"}, siteSubjects, twitch, " Twitch.tv\t", "a host entry returns the entry as written"},
        {{"www.eu.m.twitch.tv"}, siteSubjects, twitch, "www.eu.m.twitch.tv", "entry a subdomain of the host"},
        {{"tch.tv"}, siteSubjects, std::nullopt, std::nullopt, "no host: dotted entry can only match by words"},
        {{"Stuff", "apps"}, {"slack \xE2\x80\xA2 random stuff apps"}, std::nullopt, std::nullopt, "stop words never match"},
        {{"Invoices and billing"}, {"mail", "billing questions"}, std::nullopt, "Invoices and billing", "a word of 4+ letters"},
        {{"the fun"}, {"the fun zone"}, std::nullopt, std::nullopt, "short words never match"},
        {{}, {"anything"}, std::nullopt, std::nullopt, "an empty list"},
    };
    for (const auto& c : cases) EXPECT_EQ(Distractor::listMatch(c.list, c.subjects, c.host), c.expected) << c.why;

    // Words are searched across the joined subjects, never across the bullet.
    EXPECT_FALSE(Distractor::listMatch({"mailbox"}, {"mail", "box"}, std::nullopt));
}

TEST(DistractorCatalogueTest, SubjectTermsFollowTheForegroundKind)
{
    const FakeBrowserCatalog browsers;
    EXPECT_EQ(Distractor::subjectTerms(browsers, inBrowser("https://www.GitHub.com/x", "Repo", "Window")),
        (std::vector<std::string>{"github.com"}));
    EXPECT_EQ(Distractor::subjectTerms(browsers, inBrowser("about:blank", "New Tab", "Window")),
        (std::vector<std::string>{"new tab", "window"}));
    EXPECT_EQ(Distractor::subjectTerms(browsers, inBrowser("about:blank", "", std::nullopt)), (std::vector<std::string>{""}));
    EXPECT_EQ(Distractor::subjectTerms(browsers, inApp("com.apple.mail", "Mail", "Inbox")), (std::vector<std::string>{"mail", "inbox"}));
}

// The allow list wins over everything, and a catalogue application wins over the restrict list. A
// restrict entry catches under its own text as the label, and anything unmatched is unlisted.
// Without a readable host, the tab title and then the window title are searched for a whole-word
// keyword, and the label is the keyword with its first letter upper-cased.
TEST(DistractorCatalogueTest, BaseClassifyOrder)
{
    const FakeBrowserCatalog browsers;
    struct Case {
        Distractor::Foreground fg;
        std::vector<std::string> restrict;
        std::vector<std::string> allow;
        Base expected;
        const char* why;
    } cases[] = {
        {inBrowser("https://www.youtube.com/watch?v=1"), {}, {"site:youtube.com"}, Base::allowed(),
            "the allow list outranks a catalogue catch"},
        {inApp("com.spotify.client", "Spotify"), {"spotify"}, {}, Base::catching({"Spotify", CatchClass::rule}),
            "a catalogue application outranks the restrict list"},
        {inApp("com.spotify.client", "Spotify"), {}, {"Spotify"}, Base::allowed(), "but the allow list outranks it"},
        {inApp("com.apple.mail", "Mail", "Newsletter digest"), {"newsletter"}, {}, Base::catching({"newsletter", CatchClass::rule}),
            "a restrict entry catches by a title word"},
        {inApp("com.apple.mail", "Mail"), {}, {}, Base::unlisted(), "an unknown application"},
        {inBrowser("https://docs.python.org/3/"), {}, {}, Base::unlisted(), "an unknown site"},
        {inBrowser("https://bet365.com/"), {}, {}, Base::catching({"bet365", CatchClass::floor}), "a never-allowable site"},
        {inBrowser("about:blank", "Watching Netflix tonight"), {}, {}, Base::catching({"Netflix", CatchClass::rule}),
            "no readable host: a title keyword catches, first letter upper-cased"},
        {inBrowser("about:blank", "", "best disney+ shows"), {}, {}, Base::catching({"Disney+", CatchClass::rule}),
            "the window title is tried after the tab title"},
        {{kChrome, "Google Chrome", std::nullopt, "netflixing around", 0}, {}, {}, Base::unlisted(),
            "a keyword inside a longer word is no catch"},
    };
    for (const auto& c : cases) EXPECT_EQ(Distractor::baseClassify(browsers, c.fg, c.restrict, c.allow), c.expected) << c.why;
}

// Entries made only of the browser name's words, ignoring case, are dropped. Longer names, hosts
// and other text stay, and with no browser names the list comes back unchanged.
TEST(DistractorCatalogueTest, AllowEntriesThatOnlyNameTheBrowserAreDropped)
{
    const std::vector<std::string> entries{"chrome", "Google Chrome", "Chrome Remote Desktop", "chrome.google.com", "--"};
    EXPECT_EQ(AlwaysAllow::withoutBrowserSelf(entries, {"Google Chrome"}),
        (std::vector<std::string>{"Chrome Remote Desktop", "chrome.google.com", "--"}));
    EXPECT_EQ(AlwaysAllow::withoutBrowserSelf(entries, {}), entries);

    // "chrome" on the session's allow list would otherwise let every site in
    // the browser through; the browser's display name comes from its family.
    const FakeBrowserCatalog browsers;
    // The foreground has no display name, yet the bare browser-name entry is still ignored, so the
    // catalogue host is caught.
    Distractor::Foreground youtube{kChrome, std::nullopt, PageTab{"https://youtube.com/", ""}, std::nullopt, 0};
    EXPECT_EQ(Distractor::baseClassify(browsers, youtube, {}, {"chrome"}).kind, Base::Kind::caught);
    Distractor::Foreground safariTitle{"com.apple.Safari", std::nullopt, std::nullopt, "Safari - Twitch", 0};
    EXPECT_EQ(Distractor::baseClassify(browsers, safariTitle, {}, {"Safari"}).kind, Base::Kind::caught);
    // A two-word entry that matches the multi-word browser name is dropped, so the title keyword
    // catches. An entry that matches the window title is kept and allows the foreground.
    Distractor::Foreground previewTitle{"com.apple.SafariTechnologyPreview", std::nullopt, std::nullopt, "technology twitch", 0};
    EXPECT_EQ(Distractor::baseClassify(browsers, previewTitle, {}, {"technology preview"}).kind, Base::Kind::caught);
    EXPECT_EQ(Distractor::baseClassify(browsers, previewTitle, {}, {"technology twitch"}).kind, Base::Kind::allowed);
}
