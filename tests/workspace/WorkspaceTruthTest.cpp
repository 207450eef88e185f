/*
 * Tests WorkspaceTruth's static helpers: whether a record belongs to the session's commitment, how
 * planned and observed subjects merge into display names, which fields a classifier request body
 * keeps, and how an application name is matched loosely against a list.
 */
#include "judgement/WorkspaceTruth.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// These build subjects of each kind straight from a key.
WorkspaceSubject truthApp(const std::string& key) { return {WorkspaceSubject::Kind::app, key}; }
WorkspaceSubject truthSite(const std::string& key) { return {WorkspaceSubject::Kind::website, key}; }

TEST(WorkspaceTruthTest, ARecordCountsOnlyForItsOwnCommitment)
{
    ActiveWorkspaceSession session;
    session.commitmentId = "c1";
    EXPECT_TRUE(WorkspaceTruth::record(session, std::string("c1")));
    // A record with no commitment id, or an empty one, still counts for the session.
    EXPECT_TRUE(WorkspaceTruth::record(session, std::nullopt));
    EXPECT_TRUE(WorkspaceTruth::record(session, std::string("")));
    EXPECT_FALSE(WorkspaceTruth::record(session, std::string("c2")));
    // Without an active session, no record counts, whatever its id.
    EXPECT_FALSE(WorkspaceTruth::record(std::nullopt, std::string("c1")));
}

TEST(WorkspaceTruthTest, NamesArePlannedFirstWithoutBlanksOrRepeatsAndAtMostTwelve)
{
    // The app key "xcode" comes out as "Xcode" while the site keeps its case; the blank app is
    // dropped and the observed "Xcode" repeats the planned one, so only "docs.rs" is added.
    EXPECT_EQ(WorkspaceTruth::workspaceNames({truthApp("xcode"), truthSite("github.com"), truthApp("   ")}, {truthApp("Xcode"), truthSite("docs.rs")}),
        (std::vector<std::string>{"Xcode", "github.com", "docs.rs"}));
    std::vector<WorkspaceSubject> many;
    for (int i = 1; i <= 15; ++i) many.push_back(truthApp("tool " + std::to_string(i)));
    // 15 planned names fill the cap of 12, so "Tool 12" is last and the observed "late" never
    // appears.
    const auto names = WorkspaceTruth::workspaceNames(many, {truthApp("late")});
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.back(), "Tool 12");
}

TEST(WorkspaceTruthTest, TheClassifierBodyHoldsOnlyWhatIsGiven)
{
    // Empty strings, a missing host, an empty workspace list and a whitespace-only excerpt are all
    // left out, but "foreground" stays as an empty object.
    EXPECT_EQ(WorkspaceTruth::classifyBody(std::string(""), std::nullopt, std::string(""), {}, std::string("  ")), json::parse(R"({"foreground":{}})"));
    // Whitespace in the excerpt is trimmed and collapsed: " a \n  b " becomes "a b".
    EXPECT_EQ(WorkspaceTruth::classifyBody(std::string("Xcode"), std::string("github.com"), std::string("PR"), {"Xcode"}, std::string(" a \n  b ")),
        json::parse(R"({"foreground":{"appName":"Xcode","host":"github.com","title":"PR"},"workspace":["Xcode"],"excerpt":"a b"})"));
    // The cap counts characters: an excerpt of 900 two-byte letters keeps 800 whole ones.
    std::string accented;
    for (int i = 0; i < 900; ++i) accented += "\u00e9";
    const auto body = WorkspaceTruth::classifyBody(std::nullopt, std::nullopt, std::nullopt, {}, accented);
    // 800 kept letters × 2 UTF-8 bytes = 1600 bytes.
    EXPECT_EQ(body["excerpt"].get<std::string>().size(), 1600u);
}

TEST(WorkspaceTruthTest, AnApplicationNameMatchesNamesThatEqualContainOrAreContainedInIt)
{
    struct Case {
        const char* truthApp;
        std::vector<std::string> names;
        bool matches;
    };
    // The application name is trimmed and lowercased before matching, but the listed names are
    // not, so "XCODE" never matches.
    const Case cases[] = {
        {" Xcode ", {"xcode"}, true},
        {"Visual Studio Code", {"studio"}, true},         // contained in the name
        {"code", {"visual studio code"}, true},            // contains the name
        {"vs", {"vs code"}, false},                        // too short to contain a name
        {"Visual Studio Code", {"vs"}, false},             // names under three characters are skipped
        {"Xcode", {"XCODE"}, false},                       // names are taken as they are
        {"   ", {"xcode"}, false},
        {"Terminal", {"editor", "term"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceTruth::appNameMatchesAnyOf(c.truthApp, c.names), c.matches) << c.truthApp;
}

} // namespace
