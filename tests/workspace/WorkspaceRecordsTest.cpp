/*
 * Checks the JSON form of the workspace records and two pieces of logic on the session record.
 * Each record type decodes from a fixed sample, writes back the same keys, and rejects missing
 * required keys, unknown enum values and wrongly typed fields, while unknown keys are ignored.
 * Three raw samples hold the bare minimum of each record. withKey and withoutKey parse a sample
 * afresh for each variant, so no test changes another's input. decodes turns a thrown json
 * exception into false, so failures can be asserted inside loops. The last two tests cover which
 * added subjects survive rejection and when an owned browser window still counts as unchanged.
 */
#include "platform/ISO.h"
#include "records/ActiveWorkspaceSession.h"
#include "workspace/launch/WorkspaceLaunchRecipe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Kind = WorkspaceSubject::Kind;

namespace {

// Takes only literals that ISO::date parses, since the result is dereferenced directly.
WallTime recordAt(const char* iso) { return *ISO::date(iso); }

// Minimal resource: only the required keys, so the optional bundleId and launchURL stay absent.
const char* kResource = R"({"id":"R1","subject":{"kind":"app","key":"xcode"},"displayName":"Xcode",
    "semanticEntry":"xcode","source":"userSelected","createdAt":"2026-03-04T05:06:07Z"})";

// Minimal recipe with empty resources and destinations; the optional mode, browser and removal
// list are left out.
const char* kRecipe = R"({"version":1,"commitmentId":"C1","semanticFingerprint":"app:xcode","resources":[],
    "destinations":{},"updatedAt":"2026-03-04T05:06:07Z"})";

// Minimal session: every list key is present even when empty, because several are required, and
// one launched app is listed so that decoding of a non-empty list is checked.
const char* kActive = R"({"version":1,"launchAttemptId":"A1","commitmentId":"C1","mode":"focus","state":"preparing",
    "startedAt":"2026-03-04T05:06:07Z","plannedSubjects":[{"kind":"website","key":"github.com"}],"openedHostKeys":[],
    "sessionAddedSubjects":[],"rejectedSubjects":[],"hiddenApps":[],"appsLaunchedByZelkor":["com.tinyspeck.slackmacgap"],
    "ownedWindows":[],"minimizedWindows":[],"askedSubjects":[],"proactivePromptCount":0})";

// Parses text anew and sets or replaces one key, leaving the shared sample untouched.
json withKey(const char* text, const char* key, json value)
{
    auto object = json::parse(text);
    object[key] = std::move(value);
    return object;
}

// Parses text anew and drops one key; erasing a key that is absent leaves the object as it was.
json withoutKey(const char* text, const char* key)
{
    auto object = json::parse(text);
    object.erase(key);
    return object;
}

template <typename T>
bool decodes(const json& value)
{
    // Only json::exception becomes false; any other exception escapes and fails the test.
    try {
        (void)value.get<T>();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// A record written and read back is equal, and writes the same keys again.
template <typename T>
void expectRoundTrip(const json& value)
{
    const auto record = value.get<T>();
    // Comparing JSON rather than records catches a writer that drops an empty list or adds a key
    // the sample lacks.
    EXPECT_EQ(json(record), value);
    EXPECT_EQ(json(record).get<T>(), record);
}

} // namespace

TEST(WorkspaceRecordsTest, ResourceKeys)
{
    // Absent optional keys decode as empty optionals rather than failing.
    const auto bare = json::parse(kResource).get<WorkspaceLaunchResource>();
    EXPECT_FALSE(bare.bundleId);
    EXPECT_FALSE(bare.launchURL);
    expectRoundTrip<WorkspaceLaunchResource>(json::parse(kResource));

    auto full = withKey(kResource, "bundleId", "com.apple.dt.Xcode");
    full["launchURL"] = "https://developer.apple.com/";
    full["source"] = "resolvedGuess";
    expectRoundTrip<WorkspaceLaunchResource>(full);

    EXPECT_TRUE(decodes<WorkspaceLaunchResource>(withKey(kResource, "futureKey", 1))); // unknown keys are ignored
    // Each required key is removed in turn; the streamed key names the one that wrongly decoded.
    for (const char* key : {"id", "subject", "displayName", "semanticEntry", "source", "createdAt"})
        EXPECT_FALSE(decodes<WorkspaceLaunchResource>(withoutKey(kResource, key))) << key;
    // An unknown source value fails rather than falling back to a default.
    EXPECT_FALSE(decodes<WorkspaceLaunchResource>(withKey(kResource, "source", "guess")));
    EXPECT_FALSE(decodes<WorkspaceLaunchResource>(withKey(kResource, "bundleId", 7)));

    // createdAt takes part in equality, so moving it one second makes the records differ.
    auto later = bare;
    later.createdAt += std::chrono::seconds(1);
    EXPECT_NE(later, bare);
}

TEST(WorkspaceRecordsTest, DatesReadInAnyIsoFormAndWriteWholeSecondsInUtc)
{
    // A +01:00 offset with fractional seconds: 06:06:07.750 local is 05:06:07.750 UTC, and that
    // exact instant is kept in memory.
    const auto fractional = withKey(kResource, "createdAt", "2026-03-04T06:06:07.750+01:00");
    const auto resource = fractional.get<WorkspaceLaunchResource>();
    EXPECT_EQ(resource.createdAt, recordAt("2026-03-04T05:06:07.750Z"));
    // Writing drops the .750 and prints UTC with a Z suffix, so this record does not write back
    // its own input.
    EXPECT_EQ(json(resource)["createdAt"], "2026-03-04T05:06:07Z");
    // A date without a time and a bare number are both refused.
    EXPECT_FALSE(decodes<WorkspaceLaunchResource>(withKey(kResource, "createdAt", "2026-03-04")));
    EXPECT_FALSE(decodes<WorkspaceLaunchResource>(withKey(kResource, "createdAt", 794984767.0)));
}

TEST(WorkspaceRecordsTest, RecipeKeys)
{
    const auto bare = json::parse(kRecipe).get<WorkspaceLaunchRecipe>();
    EXPECT_FALSE(bare.preferredMode);
    EXPECT_FALSE(bare.preferredBrowserBundleId);
    EXPECT_FALSE(bare.removedFromWork);
    expectRoundTrip<WorkspaceLaunchRecipe>(json::parse(kRecipe));
    // Empty destinations are written as a JSON object, not as null or an array.
    EXPECT_EQ(json(bare)["destinations"], json::object());

    // An empty removal list is kept apart from none.
    const auto emptied = withKey(kRecipe, "removedFromWork", json::array());
    expectRoundTrip<WorkspaceLaunchRecipe>(emptied);
    EXPECT_NE(emptied.get<WorkspaceLaunchRecipe>(), bare);

    auto full = withKey(kRecipe, "preferredMode", "fresh");
    full["preferredBrowserBundleId"] = "org.mozilla.firefox";
    full["resources"] = json::array({json::parse(kResource)});
    full["destinations"] = {{"R1", "https://example.com/"}};
    full["removedFromWork"] = json::array({{{"kind", "app"}, {"key", "slack"}}});
    expectRoundTrip<WorkspaceLaunchRecipe>(full);

    for (const char* key : {"version", "commitmentId", "semanticFingerprint", "resources", "destinations", "updatedAt"})
        EXPECT_FALSE(decodes<WorkspaceLaunchRecipe>(withoutKey(kRecipe, key))) << key;
    EXPECT_FALSE(decodes<WorkspaceLaunchRecipe>(withKey(kRecipe, "preferredMode", "as_is")));
    // Destination values must be strings.
    EXPECT_FALSE(decodes<WorkspaceLaunchRecipe>(withKey(kRecipe, "destinations", {{"R1", 3}})));
    // A bad member fails the whole recipe.
    auto badMember = json::parse(kResource);
    badMember["source"] = "other";
    EXPECT_FALSE(decodes<WorkspaceLaunchRecipe>(withKey(kRecipe, "resources", json::array({badMember}))));
}

TEST(WorkspaceRecordsTest, ActiveRecordKeys)
{
    const auto bare = json::parse(kActive).get<ActiveWorkspaceSession>();
    EXPECT_FALSE(bare.sessionId);
    EXPECT_FALSE(bare.previousFrontmostBundleId);
    EXPECT_FALSE(bare.lastPromptAt);
    EXPECT_FALSE(bare.keptAt);
    EXPECT_EQ(bare.appsLaunchedByZelkor, std::vector<std::string>{"com.tinyspeck.slackmacgap"});
    expectRoundTrip<ActiveWorkspaceSession>(json::parse(kActive)); // empty lists stay written

    auto full = json::parse(kActive);
    full["sessionId"] = "S1";
    full["previousFrontmostBundleId"] = "com.apple.Terminal";
    full["lastPromptAt"] = "2026-03-04T05:10:00Z";
    full["keptAt"] = "2026-03-04T06:00:00Z";
    full["hiddenApps"] = json::parse(R"([{"bundleId":"com.spotify.client","displayName":"Spotify",
        "reason":"enforcement","hiddenAt":"2026-03-04T05:06:08Z","wasFullScreen":true}])");
    // The second owned window omits openedTabCount and openedHosts, which shows that those keys
    // are optional.
    full["ownedWindows"] = json::parse(R"([{"browserBundleId":"com.google.Chrome","windowId":"123",
        "openedAt":"2026-03-04T05:06:09Z","openedTabCount":2,"openedHosts":["github.com","figma.com"]},
        {"browserBundleId":"com.google.Chrome","windowId":"124","openedAt":"2026-03-04T05:06:09Z"}])");
    // A minimized window with an ax: id, a four-number frame that may hold fractions, and a
    // process id.
    full["minimizedWindows"] = json::parse(R"([{"browserBundleId":"org.mozilla.firefox","windowId":"ax:7",
        "minimizedAt":"2026-03-04T05:06:10Z","wasFullScreen":false,"axFrame":[0,25.5,1280,775],"axPid":4242}])");
    expectRoundTrip<ActiveWorkspaceSession>(full);
    EXPECT_TRUE(full.get<ActiveWorkspaceSession>().minimizedWindows.front().isAccessibilityWindow());

    // These keys are required even though their values may be empty.
    for (const char* key : {"askedSubjects", "proactivePromptCount", "hiddenApps", "appsLaunchedByZelkor", "mode"})
        EXPECT_FALSE(decodes<ActiveWorkspaceSession>(withoutKey(kActive, key))) << key;
    // An unknown session state fails.
    EXPECT_FALSE(decodes<ActiveWorkspaceSession>(withKey(kActive, "state", "paused")));

    // A missing wasFullScreen reads as false; a frame that is not four numbers fails.
    const auto hidden = json::parse(R"({"bundleId":"b","displayName":"B","reason":"workspace",
        "hiddenAt":"2026-03-04T05:06:08Z"})").get<HiddenApp>();
    EXPECT_FALSE(hidden.wasFullScreen);
    const char* minimized = R"({"browserBundleId":"b","windowId":"ax:1","minimizedAt":"2026-03-04T05:06:10Z"})";
    EXPECT_FALSE(json::parse(minimized).get<MinimizedBrowserWindow>().wasFullScreen);
    // Three numbers, five numbers, or a string among four all fail.
    for (const auto& frame : {json::array({1, 2, 3}), json::array({1, 2, 3, 4, 5}), json::array({1, 2, "3", 4})})
        EXPECT_FALSE(decodes<MinimizedBrowserWindow>(withKey(minimized, "axFrame", frame))) << frame;
}

TEST(WorkspaceRecordsTest, EffectiveAdditions)
{
    // c shares b's key but not its kind, so the last case shows that matching compares the kind as
    // well.
    const WorkspaceSubject a{Kind::app, "notes"};
    const WorkspaceSubject b{Kind::website, "github.com"};
    const WorkspaceSubject c{Kind::app, "github.com"};
    struct Case {
        const char* name;
        std::vector<WorkspaceSubject> added, rejected, expected;
    };
    const Case cases[] = {
        {"nothing rejected", {a, b}, {}, {a, b}},
        {"added and rejected", {a, b}, {b}, {a}},
        {"repeats kept", {a, b, a}, {}, {a, b, a}},
        {"kind counts", {b, c}, {c}, {b}},
    };
    // Additions minus rejections, in their original order and with repeats kept.
    for (const auto& t : cases) {
        ActiveWorkspaceSession session;
        session.sessionAddedSubjects = t.added;
        session.rejectedSubjects = t.rejected;
        EXPECT_EQ(session.effectiveAdditions(), t.expected) << t.name;
    }
}

TEST(WorkspaceRecordsTest, OwnedWindowIsUnchanged)
{
    using URLs = std::optional<std::vector<std::string>>;
    using Hosts = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::optional<std::int64_t> count;
        Hosts hosts;
        URLs current;
        bool unchanged;
    };
    const Hosts github = std::vector<std::string>{"github.com"};
    // The cases trace these rules: an unknown tab count means unchanged whatever the tabs are; a
    // known count needs known tabs of the same number; then the host of each http or https tab,
    // ignoring case and www, must equal, sit under or sit above an opened host on a dot boundary.
    // Other pages and unparsable text are skipped for hosts but still counted as tabs, and no
    // opened hosts, or only an empty one, means changed.
    const Case cases[] = {
        {"count unknown", std::nullopt, github, std::nullopt, true},
        {"count unknown, any tabs", std::nullopt, github, std::vector<std::string>{"https://evil.example/"}, true},
        {"tabs unknown", 3, github, std::nullopt, false},
        {"one tab more", 1, github, std::vector<std::string>{"https://github.com/", "https://github.com/x"}, false},
        {"one tab fewer", 3, github, std::vector<std::string>{"https://github.com/", "https://github.com/x"}, false},
        {"subdomain, www and a blank page", 3, github,
            std::vector<std::string>{"https://gist.github.com/x", "https://WWW.GitHub.com/other", "about:blank"}, true},
        {"parent domain", 1, std::vector<std::string>{"docs.github.com"}, std::vector<std::string>{"https://github.com/"},
            true},
        {"browser pages skipped", 2, github, std::vector<std::string>{"chrome://newtab/", "not a url"}, true},
        {"unrelated host", 2, github, std::vector<std::string>{"https://github.com/", "https://youtube.com/"}, false},
        {"suffix that is no subdomain", 1, github, std::vector<std::string>{"https://notgithub.com/"}, false},
        {"no opened hosts", 1, std::nullopt, std::vector<std::string>{"http://a.com/"}, false},
        {"empty opened hosts", 1, std::vector<std::string>{""}, std::vector<std::string>{"http://a.com/"}, false},
    };
    for (const auto& t : cases) {
        // Only the tab count and the opened hosts vary; the browser, id and open time stay fixed.
        OwnedBrowserWindow window{"com.google.Chrome", "1", WallTime{}, t.count, t.hosts};
        EXPECT_EQ(OwnedBrowserWindow::isUnchanged(window, t.current), t.unchanged) << t.name;
    }
}
