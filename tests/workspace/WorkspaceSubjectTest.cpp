#include "records/WorkspaceSubject.h"
#include "records/WorkspaceFingerprint.h"
#include "workspace/model/WorkspaceExclusions.h"
#include "workspace/model/WorkspaceURL.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>

namespace {

using Kind = WorkspaceSubject::Kind;
using Maybe = std::optional<std::string>;

struct Case {
    const char* name;
    const char* input;
    Maybe expected;
};

WorkspaceSubject app(const char* key) { return {Kind::app, key}; }
WorkspaceSubject site(const char* key) { return {Kind::website, key}; }

} // namespace

TEST(WorkspaceSubjectTest, NormalizedHost)
{
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"blank", " \n\t ", std::nullopt},
        {"full url", "  HTTPS://WWW.GitHub.COM:443/Org/Repo?q=1#top ", "github.com"},
        {"bare host with port", "example.com:8080", "example.com"},
        {"colon with nothing after", "example.com:", "example.com"},
        {"port with letters keeps the colon", "example.com:80a", std::nullopt},
        {"non-ascii numeric port", "example.com:\u0663\u0664", "example.com"},
        {"user", "https://me@example.com/", "example.com"},
        {"user and password", "https://me:secret@example.com:8443/x", "example.com"},
        {"e-mail address", "someone@mail.example.org", "mail.example.org"},
        {"@ only in the path", "example.com/people/@me", "example.com"},
        {"last @ before the path wins", "a@b@host.io/x", "host.io"},
        {"only the last @ is looked at", "me@host.io/x@y", "me@host.io"},
        {"localhost", "localhost", "localhost"},
        {"localhost with scheme, port and path", "http://localhost:3000/app", "localhost"},
        {"single word", "notes", std::nullopt},
        {"www and a single word", "www.notes", std::nullopt},
        {"bracketed ipv6", "http://[::1]:8080/", std::nullopt},
        {"ipv4 with port", "192.168.0.1:8080", "192.168.0.1"},
        {"trailing dot stays", "example.com.", "example.com."},
        {"www once only", "www.www.example.com", "www.example.com"},
        {"query and fragment without path", "example.com?x=1#y", "example.com"},
        {"no letter or digit", "-.-", std::nullopt},
        {"unicode lower-cased and composed", "CAF\u0045\u0301.example", "caf\u00e9.example"},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceSubject::normalizedHost(c.input), c.expected) << c.name;
}

TEST(WorkspaceSubjectTest, OfEntry)
{
    struct EntryCase {
        const char* name;
        const char* entry;
        std::optional<WorkspaceSubject> expected;
    };
    const EntryCase cases[] = {
        {"blank", "   ", std::nullopt},
        {"punctuation without a dot", "-+-", std::nullopt},
        {"application word", "  Visual Studio Code ", app("visual studio code")},
        {"site by host key", "https://www.Figma.com/file/x", site("figma.com")},
        {"dot that is no host is not an app", "com.apple.", site("com.apple.")},
        {"bundle id becomes a website", "com.apple.Xcode", site("com.apple.xcode")},
        {"dotted entry without a host", "...", std::nullopt},
        {"port with letters", "a.b:xy", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceSubject::ofEntry(c.entry), c.expected) << c.name;
}

TEST(WorkspaceSubjectTest, DisplayAndEquality)
{
    EXPECT_EQ(app("visual  studio   code").display(), "Visual Studio Code");
    EXPECT_EQ(app("ärzte app").display(), "Ärzte App");
    EXPECT_EQ(app("   ").display(), "");
    EXPECT_EQ(site("docs.example.com").display(), "docs.example.com");

    // Canonically equal keys are the same subject and hash alike.
    const WorkspaceSubject composed = app("caf\u00e9");
    const WorkspaceSubject decomposed = app("cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(WorkspaceSubject::Hash{}(composed), WorkspaceSubject::Hash{}(decomposed));
    EXPECT_NE(app("github.com"), site("github.com"));
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash> set{composed, site("a.com")};
    EXPECT_TRUE(set.contains(decomposed));
    EXPECT_FALSE(set.contains(app("a.com")));
}

TEST(WorkspaceSubjectTest, Json)
{
    const auto written = nlohmann::json(site("github.com"));
    EXPECT_EQ(written, nlohmann::json::parse(R"({"kind":"website","key":"github.com"})"));
    EXPECT_EQ(written.get<WorkspaceSubject>(), site("github.com"));
    // Stored keys are not re-normalised.
    EXPECT_EQ(nlohmann::json::parse(R"({"kind":"app","key":" Xcode "})").get<WorkspaceSubject>().key, " Xcode ");

    for (const char* bad : {R"({"kind":"site","key":"a.com"})", R"({"kind":"app"})", R"({"key":"a"})",
             R"({"kind":"app","key":3})", R"(["app","a"])"})
        EXPECT_THROW(nlohmann::json::parse(bad).get<WorkspaceSubject>(), nlohmann::json::exception) << bad;
}

TEST(WorkspaceURLTest, Sanitize)
{
    const Case cases[] = {
        {"blank", "  ", std::nullopt},
        {"bare host and path gain https", "example.com/Some/Path", "https://example.com/Some/Path"},
        {"http stays http", "http://example.com/", "http://example.com/"},
        {"scheme and host lower-cased, path and port kept", "HTTPS://Docs.Example.COM:8443/ReadMe",
            "https://docs.example.com:8443/ReadMe"},
        {"javascript", "javascript:alert(1)", std::nullopt},
        {"mailto", "mailto:someone@example.com", std::nullopt},
        {"file", "file:///etc/passwd", std::nullopt},
        {"ftp", "ftp://example.com/", std::nullopt},
        {"custom scheme", "zoommtg://zoom.us/join", std::nullopt},
        {"user and password", "https://user:pass@example.com/", std::nullopt},
        {"user only", "http://user@example.com/", std::nullopt},
        {"fragment dropped", "https://example.com/a#section", "https://example.com/a"},
        {"access token removed, others kept in order", "https://example.com/p?b=2&access_token=xyz&a=1",
            "https://example.com/p?b=2&a=1"},
        {"utm item kept", "https://example.com/?utm_source=news", "https://example.com/?utm_source=news"},
        {"names in any case and by suffix", "https://example.com/?TOKEN=1&client-Sig=2&my_secret=3&x=4&Api_Key",
            "https://example.com/?x=4"},
        {"escaped sensitive name", "https://example.com/?access%5Ftoken=1&q=2", "https://example.com/?q=2"},
        {"every item removed takes the ?", "https://example.com/p?code=1&state=2#f", "https://example.com/p"},
        {"no query stays without one", "https://example.com", "https://example.com"},
        {"no host", "https:///path", std::nullopt},
        {"unparseable port", "https://example.com:port/", std::nullopt},
        {"non-ascii path encoded", "https://example.com/caf\u00e9", "https://example.com/caf%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceURL::sanitize(c.input), c.expected) << c.name;

    EXPECT_EQ(WorkspaceURL::sensitiveKeys().size(), 23u);
    EXPECT_EQ(WorkspaceURL::allowedSchemes().size(), 2u);
}

TEST(WorkspaceFingerprintTest, Of)
{
    EXPECT_EQ(WorkspaceFingerprint::of({}, {}), "");
    const auto base = WorkspaceFingerprint::of({"Xcode", "Notes"}, {"https://github.com/org", "figma.com"});
    EXPECT_EQ(base, "app:notes|app:xcode|website:figma.com|website:github.com");
    // Order, letter case, blanks, another form of the same address, the list
    // an entry came from and repeats do not matter.
    EXPECT_EQ(WorkspaceFingerprint::of({" notes ", "FIGMA.com"}, {"www.github.com/x?y", "XCODE", "notes"}), base);
    // An application name with a dot counts as a website; entries that name
    // nothing are dropped.
    EXPECT_EQ(WorkspaceFingerprint::of({"Node.js", "  ", "..."}, {}), "website:node.js");
}

TEST(WorkspaceExclusionsTest, MayHide)
{
    for (const char* never : {"com.halvek.qel.desktop", "com.apple.finder", "com.apple.WindowManager", "gnome-shell",
             "org.gnome.Nautilus", "systemsettings", "xscreensaver", "dunst"})
        EXPECT_FALSE(WorkspaceExclusions::mayHide(never)) << never;
    for (const char* may : {"com.tinyspeck.slackmacgap", "org.mozilla.firefox", "com.apple.windowmanager", ""})
        EXPECT_TRUE(WorkspaceExclusions::mayHide(may)) << may;
    EXPECT_TRUE(WorkspaceExclusions::neverHide().contains("com.apple.Spotlight"));
}

TEST(WorkspaceURLHandOffTest, AnAddressLeavesAsOneHarmlessArgument)
{
    struct Case {
        const char* name;
        const char* input;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", "https://docs.example/a?b=1&c=2", "https://docs.example/a?b=1&c=2"},
        {"shell words encoded", "https://example.test/?q=$(touch x);'", "https://example.test/?q=%24%28touch%20x%29;%27"},
        {"quotes and backslashes encoded", "https://example.test/\"a\\b`", "https://example.test/%22a%5Cb%60"},
        {"a valid escape kept, a lone percent encoded", "https://example.test/%41%zz", "https://example.test/%41%25zz"},
        {"not a web address", "javascript:alert(1)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkspaceURL::forHandOff(c.input), c.expected) << c.name;
}
