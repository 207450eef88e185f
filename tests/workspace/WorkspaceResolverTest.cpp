/*
 * Exercises the resolver that turns typed words and addresses into workspace resources. Folding
 * and qualifier stripping feed app matching against a catalog. Matching feeds resource building
 * and resolve. Readiness then decides for each resource whether it can launch, needs a choice or a
 * destination, or opens in a browser. A shared catalog fixture covers duplicate rows, running
 * copies, a crowded shared prefix, this program and a system surface, while kNow and the counter
 * id maker keep built records predictable enough to compare whole. Later tests cover a state's
 * derived values, the readiness census, deduplication by app and the web home table.
 */
#include "records/WorkspaceReadinessCensus.h"
#include "workspace/model/WorkspaceResolver.h"
#include "workspace/model/WorkspaceWebHomes.h"

#include <gtest/gtest.h>
#include <set>

using Kind = WorkspaceSubject::Kind;
using Source = WorkspaceResourceSource;
namespace R = WorkspaceResolver;

namespace {

// A fixed instant used as every creation time, so records built in different calls compare equal.
const WallTime kNow = WallTime{} + std::chrono::hours(24 * 365 * 56);

// Each maker yields ID-1, ID-2 and so on from its own count.
R::IdMaker counter()
{
    return [n = 0]() mutable { return "ID-" + std::to_string(++n); };
}

// Two copies of one app (one running), seven apps sharing a prefix, an
// app named like a web home, this program and a system surface.
const R::Catalog& fixture()
{
    // The first bundle appears twice, with only one copy running, and seven bundles share the
    // folded prefix pix, which is more than readiness offers as candidates.
    static const R::Catalog apps{
        {"com.figma.Desktop", "Figma", false},
        {"com.figma.Desktop", "Figma", true},
        {"com.microsoft.VSCode", "Visual Studio Code", false},
        {"com.tinyspeck.slackmacgap", "Slack", false},
        {"com.halvek.qel.desktop", "Zelkor", true},
        {"com.apple.finder", "Finder", true},
        {"pix.one", "Pixel One", false},
        {"pix.two", "Pixel Two", false},
        {"pix.three", "Pixie", false},
        {"pix.four", "Pixar Tools", false},
        {"pix.five", "Pixelmator", false},
        {"pix.six", "Pix Lab", false},
        {"pix.seven", "Pixabay", false},
        {"com.apple.Terminal", "Terminal", false},
        {"com.adobe.Reader", "Adobe Acrobat Reader", false},
    };
    return apps;
}

// Appends +running when the chosen row is running, so tests can see which duplicate won.
std::optional<std::string> matched(std::string_view word, const R::Catalog& catalog = fixture())
{
    const auto app = R::matchApp(word, catalog);
    if (!app) return std::nullopt;
    return app->bundleId + (app->isRunning ? "+running" : "");
}

// Builds a user-selected resource whose id is M- plus the key and whose display name and semantic
// entry are both entry.
WorkspaceLaunchResource member(Kind kind, const std::string& key, const std::string& entry,
    std::optional<std::string> bundle = std::nullopt, std::optional<std::string> url = std::nullopt)
{
    return {"M-" + key, {kind, key}, entry, entry, std::move(bundle), std::move(url), Source::userSelected, kNow};
}

TEST(WorkspaceResolverTest, FoldingKeepsLettersMarksAndNumbersInLowerCase)
{
    EXPECT_EQ(R::fold("VS Code"), "vscode");
    EXPECT_EQ(R::fold("Google Docs"), "googledocs");
    EXPECT_EQ(R::fold("docs.google.com"), "docsgooglecom");
    // Non-ASCII letters, combining marks and number signs survive and are lowered, while spaces,
    // hyphens and punctuation are dropped.
    EXPECT_EQ(R::fold("Cafe\xCC\x81 N\xC2\xBA 9 - \xC3\x84pp!"), "cafe\xCC\x81n\xC2\xBA" "9\xC3\xA4pp");
    // Text made only of separators folds to the empty string.
    EXPECT_EQ(R::fold("  .-/ "), "");
    // Pins the sizes of the built-in alias and qualifier lists, so an edit to either one is
    // noticed.
    EXPECT_EQ(R::aliases().size(), 14u);
    EXPECT_EQ(R::qualifiers().size(), 7u);
}

TEST(WorkspaceResolverTest, AQualifierIsStrippedOnlyWhenAWordRemains)
{
    struct Case {
        const char* text;
        std::optional<std::string> bare;
    };
    const Case cases[] = {
        {"Slack desktop app", "Slack"},
        {"Figma for Mac", "Figma"},
        {"Things  Mac   APP", "Things"},
        {"Big Tool application", "Big Tool"},
        {"app", std::nullopt},
        {"Desktop App", "Desktop"}, // the two-word qualifier needs a third word
        {"Slack", std::nullopt},
        {"Slack apps", std::nullopt},
    };
    // Qualifiers match at the end without regard to case once runs of spaces collapse; a lone
    // qualifier or a plural strips nothing and gives no result.
    for (const auto& c : cases) EXPECT_EQ(R::withoutQualifier(c.text), c.bare) << c.text;
}

TEST(WorkspaceResolverTest, MatchingRunsItsFivePassesInOrder)
{
    // Code and Visual Studio Code both answer the vscode alias here and neither runs, so that word
    // stays unmatched, while code hits Code by exact name first.
    const R::Catalog office{
        {"com.microsoft.Word", "Word", false},
        {"com.microsoft.Excel", "Microsoft Excel", false},
        {"com.microsoft.teams2", "Teams", false},
        {"com.code.Editor", "Code", false},
        {"com.microsoft.VSCode", "Visual Studio Code", false},
    };
    struct Case {
        const char* word;
        const R::Catalog* catalog;
        std::optional<std::string> app;
    };
    const Case cases[] = {
        {"Figma", &fixture(), "com.figma.Desktop+running"},             // exact; the running copy
        {"vs code", &fixture(), "com.microsoft.VSCode"},                // alias row "vscode"
        {"vs", &fixture(), "com.microsoft.VSCode"},                     // a two-letter alias still matches
        {"vscode", &office, std::nullopt},                              // both alias targets, neither running
        {"acrobat", &fixture(), "com.adobe.Reader"},                    // alias row with two names
        {"Microsoft Word", &office, "com.microsoft.Word"},              // alias either way
        {"Microsoft Teams", &office, "com.microsoft.teams2"},
        {"excel", &office, "com.microsoft.Excel"},                      // alias
        {"term", &fixture(), "com.apple.Terminal"},                     // prefix
        {"te", &fixture(), std::nullopt},                               // no prefix under three characters
        {"code", &office, "com.code.Editor"},                           // exact beats the alias of another word
        {"Figma desktop app", &fixture(), "com.figma.Desktop+running"}, // qualifier
        {"Slack for Mac", &fixture(), "com.tinyspeck.slackmacgap"},
        {"pixel", &fixture(), std::nullopt},                            // two apps, none running: ambiguous in every pass
        {"", &fixture(), std::nullopt},
        {"...", &fixture(), std::nullopt},
        {"Finder", &fixture(), "com.apple.finder+running"},             // matching itself leaves nothing out
    };
    // A pass returns a match only when it narrows to one bundle, or to one running bundle;
    // otherwise control falls to the next pass, and an empty or all-punctuation word matches
    // nothing.
    for (const auto& c : cases) EXPECT_EQ(matched(c.word, *c.catalog), c.app) << c.word;
}

TEST(WorkspaceResolverTest, BestPrefersOneRunningAppAmongSeveral)
{
    // Two rows of the same running bundle still count as one app, so that app wins over the idle
    // one.
    const R::Catalog oneRunning{{"a.one", "Pad One", false}, {"a.two", "Pad Two", true}, {"a.two", "Pad Two", true}};
    EXPECT_EQ(matched("pad", oneRunning), "a.two+running");
    const R::Catalog twoRunning{{"a.one", "Pad One", true}, {"a.two", "Pad Two", true}};
    // Two running apps leave the choice open.
    EXPECT_EQ(matched("pad", twoRunning), std::nullopt);
    // An ambiguous exact pass falls through to the prefix pass, where the
    // one running app decides.
    const R::Catalog alike{{"x.one", "Notes", false}, {"x.two", "NOTES", false}, {"x.three", "Notesy", true}};
    EXPECT_EQ(matched("notes", alike), "x.three+running");
    // The exact pass finds x.one and x.two by folded name, and only x.one has a running row, so it
    // decides.
    const R::Catalog alikeOneRunning{{"x.one", "Notes", false}, {"x.two", "N-otes", false}, {"x.one", "Notes", true}};
    EXPECT_EQ(matched("notes", alikeOneRunning), "x.one+running");
}

TEST(WorkspaceResolverTest, MembersFromCatalogueAppsAndTypedEntries)
{
    auto ids = counter();
    // A catalogue app becomes a resource keyed by its lower-cased name, with the next id, its
    // bundle id and source currentResource.
    const auto picked = R::resource({"com.tinyspeck.slackmacgap", "Slack", false}, kNow, ids);
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, (WorkspaceLaunchResource{"ID-1", {Kind::app, "slack"}, "Slack", "Slack", "com.tinyspeck.slackmacgap",
                           std::nullopt, Source::currentResource, kNow}));
    // The dotted name gives no resource.
    EXPECT_FALSE(R::resource({"x", "Node.js", false}, kNow, ids));

    // A padded URL becomes a website keyed by its host with case and www removed, while launchURL
    // keeps www, the path and the query and only lowers the host.
    const auto site = R::typedResource(" https://WWW.GitHub.com/org/repo?x=1 ", fixture(), kNow, ids);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->subject, (WorkspaceSubject{Kind::website, "github.com"}));
    EXPECT_EQ(site->displayName, "github.com");
    EXPECT_EQ(site->launchURL, "https://www.github.com/org/repo?x=1");
    EXPECT_EQ(site->source, Source::currentResource);

    // A typed app word loses its qualifier, takes the catalog's display name and bundle id, and is
    // marked userSelected.
    const auto app = R::typedResource("figma for mac", fixture(), kNow, ids);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->subject.key, "figma");
    EXPECT_EQ(app->displayName, "Figma");
    EXPECT_EQ(app->bundleId, "com.figma.Desktop");
    EXPECT_EQ(app->source, Source::userSelected);

    // A word that matches only this program or a surface, matches nothing, or is a bare host
    // becomes an unbound app keyed by the trimmed, lower-cased word.
    const std::pair<const char*, const char*> bareWords[] = {
        {"Finder", "finder"}, {"Zelkor", "zelkor"}, {"Unknown Tool", "unknown tool"}, {"localhost", "localhost"}};
    for (const auto& [word, key] : bareWords) {
        const auto bare = R::typedResource(std::string(" ") + word + " ", fixture(), kNow, ids);
        ASSERT_TRUE(bare) << word;
        EXPECT_EQ(bare->subject, (WorkspaceSubject{Kind::app, key}));
        EXPECT_EQ(bare->displayName, word);
        EXPECT_FALSE(bare->bundleId) << word;
        EXPECT_EQ(bare->source, Source::userSelected);
    }
    // Blank input, a.b:c and punctuation alone give no resource.
    EXPECT_FALSE(R::typedResource("   ", fixture(), kNow, ids));
    EXPECT_FALSE(R::typedResource("a.b:c", fixture(), kNow, ids));
    EXPECT_FALSE(R::typedResource("!!", fixture(), kNow, ids));
}

TEST(WorkspaceResolverTest, ResolveListsAppsThenSitesReusingWhatTheUserPicked)
{
    auto ids = counter();
    const auto picked = member(Kind::website, "github.com", "github.com", std::nullopt, "https://github.com/me");
    auto guessed = member(Kind::app, "slack", "Slack");
    guessed.source = Source::resolvedGuess;
    guessed.bundleId = "stale.id";
    // The three spellings of one app collapse to one resource; the dotted name, the surface and
    // this program drop out, and the unknown word survives unbound. Both forms of the picked host
    // collapse to the user's record, both localhost forms collapse to one site, and nohost is
    // dropped.
    const auto out = R::resolve({"Slack", "  Slack ", "SLACK", "node.js", "Finder", "Zelkor", "Nothing Here", "figma"},
        {"GitHub.com/x", "github.com", "localhost", "http://localhost:3000/a", "nohost"}, fixture(), {picked, guessed}, kNow, ids);

    std::vector<std::string> keys;
    for (const auto& r : out) keys.push_back(r.subject.tagged());
    // Apps come before sites, each in input order.
    EXPECT_EQ(keys, (std::vector<std::string>{"app:slack", "app:nothing here", "app:figma", "website:github.com", "website:localhost"}));
    EXPECT_EQ(out[0].bundleId, "com.tinyspeck.slackmacgap"); // guessed afresh, not the old guess
    EXPECT_EQ(out[0].displayName, "Slack");
    EXPECT_EQ(out[0].source, Source::resolvedGuess);
    EXPECT_EQ(out[1].displayName, "Nothing Here");
    EXPECT_FALSE(out[1].bundleId);
    EXPECT_EQ(out[2].semanticEntry, "figma");
    EXPECT_EQ(out[2].displayName, "Figma");
    EXPECT_EQ(out[3], picked); // reused: same id, same address
    // The first localhost form wins, so the later http address with a port does not set the launch
    // URL.
    EXPECT_EQ(out[4].launchURL, "https://localhost");
    EXPECT_EQ(out[4].semanticEntry, "localhost");
}

TEST(WorkspaceResolverTest, ReadinessFollowsItsOrder)
{
    const R::SubjectSet none;
    const R::SubjectSet removedSlack{{Kind::app, "slack"}};
    using I = WorkspaceArtifactIntent;
    using Ready = WorkspaceReadiness;
    struct Case {
        const char* name;
        WorkspaceLaunchResource resource;
        const R::SubjectSet* removed;
        I asked;
        std::optional<std::string> settled;
        Ready readiness;
        I intent;
        std::optional<std::string> webHome;
        std::optional<std::string> launchURL;
        std::optional<std::string> bundleId;
    };
    // The cases run down the order readiness checks: removal, then a settled destination, then an
    // app that is bound or can be bound, an address, surfaces, web homes, sites and finally
    // candidates. A settled text gains https when it has no scheme, and any other scheme is
    // ignored.
    const Case cases[] = {
        {"removed beats a settled destination", member(Kind::app, "slack", "Slack", "b"), &removedSlack, I::newDocument,
            "https://x.com", Ready::removed, I::none, {}, {}, "b"},
        {"settled", member(Kind::app, "nothing", "Nothing"), &none, I::existingNamed, "x.com/doc", Ready::ready,
            I::existingNamed, {}, "https://x.com/doc", {}},
        {"a settled text of another scheme is ignored", member(Kind::app, "nothing", "Nothing"), &none, I::none,
            "ftp://x.com", Ready::unavailable, I::none, {}, {}, {}},
        {"bound on the way", member(Kind::app, "figma", "Figma"), &none, I::none, {}, Ready::ready, I::none, {}, {},
            "com.figma.Desktop"},
        {"bound, existing document", member(Kind::app, "x", "X", "x.app"), &none, I::existingNamed, {},
            Ready::needsDestination, I::existingNamed, {}, {}, "x.app"},
        {"addressed", member(Kind::website, "a.com", "a.com", {}, "https://a.com/p"), &none, I::newDocument, {},
            Ready::ready, I::newDocument, {}, "https://a.com/p", {}},
        {"never bound to a surface", member(Kind::app, "finder", "Finder"), &none, I::none, {}, Ready::unavailable,
            I::none, {}, {}, {}},
        {"web home", member(Kind::app, "google docs", "Google Docs"), &none, I::none, {}, Ready::browser, I::none,
            "https://docs.google.com", "https://docs.google.com", {}},
        {"web home, new document", member(Kind::app, "google sheets", "Google Sheets"), &none, I::newDocument, {},
            Ready::browser, I::newDocument, "https://docs.new", "https://docs.new", {}},
        {"web home, existing document", member(Kind::app, "notion", "Notion"), &none, I::existingNamed, {},
            Ready::needsDestination, I::existingNamed, "https://notion.so", {}, {}},
        {"site", member(Kind::website, "localhost", "localhost"), &none, I::none, {}, Ready::browser, I::none,
            "http://localhost", "http://localhost", {}},
        {"choice", member(Kind::app, "pix", "pix"), &none, I::none, {}, Ready::needsChoice, I::none, {}, {}, {}},
        {"two letters get no candidates", member(Kind::app, "px", "px"), &none, I::none, {}, Ready::unavailable, I::none,
            {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto state = R::readiness(c.resource, fixture(), *c.removed, c.asked, c.settled);
        EXPECT_EQ(state.readiness, c.readiness) << c.name;
        EXPECT_EQ(state.intent, c.intent) << c.name;
        EXPECT_EQ(state.webHome, c.webHome) << c.name;
        EXPECT_EQ(state.launchURL(), c.launchURL) << c.name;
        EXPECT_EQ(state.resource.bundleId, c.bundleId) << c.name;
        // Only the settled case keeps a destination; removal discards the one that was given.
        EXPECT_EQ(state.destination.has_value(), c.name == std::string("settled")) << c.name;
    }
    // Seven pix apps match, but only the first six in catalog order are offered.
    const auto choice = R::readiness(member(Kind::app, "pix", "pix"), fixture(), none, I::none, {});
    std::vector<std::string> offered;
    for (const auto& app : choice.candidates) offered.push_back(app.bundleId);
    EXPECT_EQ(offered, (std::vector<std::string>{"pix.one", "pix.two", "pix.three", "pix.four", "pix.five", "pix.six"}));
}

TEST(WorkspaceResolverTest, CandidatesNeverOfferThisProgramOrASurface)
{
    const R::Catalog apps{{"com.apple.finder", "Finder", false}, {"a.fine", "Fine Tune", false},
        {"com.halvek.qel.desktop", "Finance Zelkor", false}, {"a.finch", "Finch", false}};
    std::vector<std::string> offered;
    // The prefix fin reaches four apps; the surface and this program are filtered out, and catalog
    // order is kept.
    for (const auto& app : R::candidates("fin", apps)) offered.push_back(app.bundleId);
    EXPECT_EQ(offered, (std::vector<std::string>{"a.fine", "a.finch"}));
    // The surface is withheld even when it is the only match.
    EXPECT_TRUE(R::candidates("Finder app", {apps[0]}).empty());
    // A word with a qualifier looks again without it.
    EXPECT_EQ(R::candidates("fin desktop", apps).size(), 2u);
}

TEST(WorkspaceResolverTest, DerivedValuesOfAState)
{
    WorkspaceResourceState bound{member(Kind::app, "slack", "Slack", "com.tinyspeck.slackmacgap"), WorkspaceReadiness::ready};
    bound.destination = "https://x.com/doc";
    EXPECT_FALSE(bound.opensInBrowser());
    // Allowance keys list the subject key, then the host of the settled destination, then the host
    // of the app's web home.
    EXPECT_EQ(bound.allowanceKeys(), (std::vector<std::string>{"slack", "x.com", "app.slack.com"}));
    bound.destination.reset();
    EXPECT_EQ(bound.allowanceKeys(), (std::vector<std::string>{"slack", "app.slack.com"}));

    const WorkspaceResourceState site{member(Kind::website, "github.com", "github.com", {}, "https://github.com/a"),
        WorkspaceReadiness::ready};
    EXPECT_TRUE(site.opensInBrowser());
    // A website allows only its own host.
    EXPECT_EQ(site.allowanceKeys(), (std::vector<std::string>{"github.com"}));

    // The user can fix needsDestination but not removed.
    EXPECT_TRUE(WorkspaceReadinesses::fixable(WorkspaceReadiness::needsDestination));
    EXPECT_FALSE(WorkspaceReadinesses::fixable(WorkspaceReadiness::removed));
}

TEST(WorkspaceResolverTest, CensusAndDuplicateApps)
{
    EXPECT_EQ(WorkspaceReadinessCensus::of({}), WorkspaceReadinessCensus{});
    auto state = [](WorkspaceReadiness readiness, std::optional<std::string> bundle) {
        return WorkspaceResourceState{member(Kind::app, "k", "k", std::move(bundle)), readiness};
    };
    const std::vector<WorkspaceResourceState> states{state(WorkspaceReadiness::ready, "com.A"),
        state(WorkspaceReadiness::needsChoice, "COM.a"), state(WorkspaceReadiness::unavailable, std::nullopt),
        state(WorkspaceReadiness::unavailable, std::nullopt), state(WorkspaceReadiness::needsDestination, ""),
        state(WorkspaceReadiness::browser, "")};
    const auto census = WorkspaceReadinessCensus::of(states);
    EXPECT_EQ(census, (WorkspaceReadinessCensus{1, 1, 1, 2, 0, 1}));
    EXPECT_EQ(census.fixable(), 4);
    // Bundle ids compare without regard to case and the first state wins, so COM.a drops; states
    // with no bundle id or an empty one are all kept, which leaves five.
    const auto kept = R::dedupeByApp(states);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept[0].resource.bundleId, "com.A");
    EXPECT_EQ(kept[1].readiness, WorkspaceReadiness::unavailable);
}

TEST(WorkspaceResolverTest, WebHomesAndThePageOfAnEntry)
{
    std::set<std::string_view> words;
    std::set<std::string_view> homes;
    // Every word is already folded and every home is already a normalized host, so lookups need no
    // further cleaning.
    for (const auto& row : WorkspaceWebHomes::table()) {
        words.insert(row.word);
        homes.insert(row.home);
        EXPECT_EQ(R::fold(row.word), row.word);
        EXPECT_EQ(WorkspaceSubject::normalizedHost(row.home), std::string(row.home));
    }
    // Forty words share thirty homes, so some homes have several words.
    EXPECT_EQ(words.size(), 40u);
    EXPECT_EQ(homes.size(), 30u);

    EXPECT_EQ(WorkspaceWebHomes::home("Google Docs"), "docs.google.com");
    // The qualifier is stripped before lookup.
    EXPECT_EQ(WorkspaceWebHomes::home("Slack desktop app"), "app.slack.com");
    EXPECT_EQ(WorkspaceWebHomes::home("?"), std::nullopt);
    EXPECT_EQ(R::browserHome("notion"), "https://notion.so");
    // A host-like entry gets https with its path dropped; localhost gets http and keeps its port;
    // an explicit scheme is kept; a plain unknown word has no page.
    EXPECT_EQ(R::browserHome("example.org/path"), "https://example.org");
    EXPECT_EQ(R::browserHome("localhost:3000/app"), "http://localhost:3000");
    EXPECT_EQ(R::browserHome("http://localhost/app"), "http://localhost");
    EXPECT_EQ(R::browserHome("Some Tool"), std::nullopt);
}

} // namespace
