/*
 * Table tests for the always-allow rules: subject keys, host extraction, the work-chat and
 * distractor checks with their refusal reasons, the category lookup, when an offer is made, how a
 * write reply maps to a result, and how list replies are parsed. Each test walks a case table and
 * tags any failure with the input or a reason string. One fact is varied at a time against a base,
 * so each case shows which single condition decides the outcome.
 */
#include "judgement/AlwaysAllow.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using AlwaysAllow::Refusal;
using AlwaysAllow::WriteResult;
using nlohmann::json;

// Keys are trimmed and lower-cased, non-ASCII letters included. A missing or blank subject, a
// control character anywhere, or more than 120 characters yields an empty key. The limit counts
// characters rather than code points, and 121 plain letters already fail.
TEST(AlwaysAllowTest, SubjectKey)
{
    const std::string e = "e\xCC\x81"; // one character, two code points
    struct Case {
        std::optional<std::string> raw;
        std::string key;
    } cases[] = {
        {"  Xcode\n", "xcode"},
        {"Visual Studio Code", "visual studio code"}, // an inner space stays
        {std::nullopt, ""},
        {"   ", ""},
        {"a\tb", ""}, // a control character inside
        {"a\x7F", ""},
        {std::string(120, 'a'), std::string(120, 'a')},
        {std::string(121, 'a'), ""},
        {[&] { std::string s; for (int i = 0; i < 120; ++i) s += e; return s; }(),
            [&] { std::string s; for (int i = 0; i < 120; ++i) s += e; return s; }()}, // 240 code points, 120 characters
        {"\xC3\x89" "DITEUR", "\xC3\xA9" "diteur"},
    };
    for (const auto& c : cases) EXPECT_EQ(AlwaysAllow::subjectKey(c.raw), c.key) << c.raw.value_or("(none)");
}

// The host is the lower-cased authority of an entry. Any scheme, even a compound one, is stripped,
// along with a port made of digits, the path, query, fragment and a trailing dot. An entry with no
// dot, or with a space, or an empty one, gives no host.
TEST(AlwaysAllowTest, HostOfEntry)
{
    struct Case {
        const char* entry;
        std::optional<std::string> host;
    } cases[] = {
        {" HTTPS://WWW.Example.COM:8080/path?q=1#frag ", "www.example.com"},
        {"git+ssh://host.example.org/repo", "host.example.org"},
        {"example.com.", "example.com"},
        {"example.com:443", "example.com"},
        {"example.com:", "example.com:"}, // no digits: no port to remove
        {"xcode", std::nullopt},
        {"visual studio.code", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AlwaysAllow::hostOfEntry(c.entry), c.host) << c.entry;
}

// Each row checks three functions on the same input. A work chat stays allowable even under an
// entertainment category. When a bundle is supplied, the bundle alone decides the chat test, so a
// chat name under another bundle becomes a distractor. Distractors are found by built-in name, by
// catalogue bundle (also when given as the subject), or by catalogue host and its subdomains. A
// games category is refused without counting as a built-in distractor, a dotted name with no space
// is refused as a site, and a blank subject is refused as empty.
TEST(AlwaysAllowTest, WorkChatDistractorAndRefusal)
{
    const std::optional<std::string> none;
    const std::optional<std::string> games = "public.app-category.action-games";
    struct Case {
        const char* subject;
        std::optional<std::string> bundle;
        std::optional<std::string> category;
        bool workChat;
        bool distractor;
        std::optional<Refusal> refusal;
        const char* why;
    } cases[] = {
        {"Slack", none, none, true, false, std::nullopt, "a work chat by name"},
        {"slack", none, "public.app-category.entertainment", true, false, std::nullopt, "a work chat stays allowable"},
        {"Slack", "com.example.fakeslack", none, false, true, Refusal::distractor, "the given bundle decides the chat test"},
        {"Teams", "COM.MICROSOFT.TEAMS2", games, true, false, std::nullopt, "bundle compared ignoring case"},
        {"Spotify", none, none, false, true, Refusal::distractor, "a built-in name"},
        {"anything", "com.spotify.client", none, false, true, Refusal::distractor, "a catalogue bundle"},
        {"com.netflix.netflix", none, none, false, true, Refusal::distractor, "a catalogue bundle as subject"},
        {"youtube.com", none, none, false, true, Refusal::distractor, "a catalogue host"},
        {"https://www.m.youtube.com/x", none, none, false, true, Refusal::distractor, "a subdomain of a catalogue host"},
        {"www.bet365.com", none, none, false, true, Refusal::distractor, "never allowable"},
        {"Chess Titans", none, games, false, false, Refusal::distractor, "a game by its category"},
        {"Notes", none, "public.app-category.productivity", false, false, std::nullopt, "an ordinary app"},
        {"Figma.app", none, none, false, false, Refusal::site, "a dot and no space reads as a site"},
        {"docs.python.org", none, none, false, false, Refusal::site, "a website"},
        {"  ", none, none, false, false, Refusal::empty, "nothing left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlwaysAllow::isWorkChat(c.subject, c.bundle), c.workChat) << c.why;
        EXPECT_EQ(AlwaysAllow::isBuiltInDistractor(c.subject, c.bundle), c.distractor) << c.why;
        EXPECT_EQ(AlwaysAllow::refusal(c.subject, c.bundle, c.category), c.refusal) << c.why;
    }
}

// The lookup runs only for a present, non-empty bundle: three calls make just one lookup.
TEST(AlwaysAllowTest, CategoryAsksOnlyForARealBundle)
{
    int asked = 0;
    const AlwaysAllow::CategoryLookup lookup = [&asked](const std::string& bundle) -> std::optional<std::string> {
        ++asked;
        return bundle == "com.example.game" ? std::optional<std::string>("public.app-category.games") : std::nullopt;
    };
    EXPECT_EQ(AlwaysAllow::category(std::string("com.example.game"), lookup), "public.app-category.games");
    EXPECT_EQ(AlwaysAllow::category(std::string(""), lookup), std::nullopt);
    EXPECT_EQ(AlwaysAllow::category(std::nullopt, lookup), std::nullopt);
    EXPECT_EQ(asked, 1);
}

// The base facts give an offer keyed by the trimmed, lower-cased name, shown under the trimmed
// name, and carrying the bundle. Each case then changes one fact: an intentional wire or an
// after-tap candidate still offers. A break, no wire, a floor catch, a browser, no or skipped
// candidates, a key not among the candidates, an already-offered key, a blank name, a refused
// subject or a games category each stop the offer.
TEST(AlwaysAllowTest, OfferOnlyWhenEveryTestPasses)
{
    const auto base = [] {
        AlwaysAllow::Facts facts;
        facts.wire = "for_work";
        facts.kind = Ladder::CatchClass::rule;
        facts.bundle = "com.figma.Desktop";
        facts.appName = " Figma \n";
        facts.candidates = AlwaysAllow::Candidates{{"figma"}, {}, false};
        return facts;
    };
    const auto offered = AlwaysAllow::offer(base());
    ASSERT_TRUE(offered);
    EXPECT_EQ(*offered, (AlwaysAllow::Offer{"figma", "Figma", "com.figma.Desktop"}));

    struct Case {
        std::function<void(AlwaysAllow::Facts&)> change;
        bool offers;
        const char* why;
    } cases[] = {
        {[](auto& f) { f.wire = "intentional"; }, true, "after intentional"},
        {[](auto& f) { f.candidates = AlwaysAllow::Candidates{{}, {"figma"}, false}; }, true, "after-tap candidates count alike"},
        {[](auto& f) { f.wire = "break"; }, false, "after a break"},
        {[](auto& f) { f.wire = std::nullopt; }, false, "after back, talk or reject"},
        {[](auto& f) { f.kind = Ladder::CatchClass::floor; }, false, "a floor catch"},
        {[](auto& f) { f.isBrowser = true; }, false, "a browser"},
        {[](auto& f) { f.candidates = std::nullopt; }, false, "no candidates held"},
        {[](auto& f) { f.candidates->skipped = true; }, false, "the backend said skip"},
        {[](auto& f) { f.candidates = AlwaysAllow::Candidates{{"sketch"}, {}, false}; }, false, "not a candidate"},
        {[](auto& f) { f.offered = {"figma"}; }, false, "already offered"},
        {[](auto& f) { f.appName = " "; }, false, "no name"},
        {[](auto& f) {
             f.appName = "Steam";
             f.candidates = AlwaysAllow::Candidates{{"steam"}, {}, false};
         },
            false, "a refused subject"},
        {[](auto& f) { f.category = "public.app-category.games"; }, false, "a game by category"},
    };
    for (const auto& c : cases) {
        auto facts = base();
        c.change(facts);
        EXPECT_EQ(AlwaysAllow::offer(facts).has_value(), c.offers) << c.why;
    }
}

// Success needs status 200 and ok as the JSON boolean true, and browser counts only as the boolean
// true. A 422 is a refusal only when error is always_refused in an object. A missing or non-string
// reason then falls back to distractor. Other errors, non-JSON bodies and non-object bodies fail,
// and any other status fails whatever the body.
TEST(AlwaysAllowTest, WriteResultFromStatusAndBody)
{
    struct Case {
        int status;
        std::optional<std::string> body;
        WriteResult expected;
    } cases[] = {
        {200, R"({"ok":true,"browser":true})", WriteResult::ok(true)},
        {200, R"({"ok":true})", WriteResult::ok(false)},
        {200, R"({"ok":true,"browser":"yes"})", WriteResult::ok(false)},
        {200, R"({"ok":"true"})", WriteResult::failed()},
        {200, R"({})", WriteResult::failed()},
        {200, std::nullopt, WriteResult::failed()},
        {422, R"({"error":"always_refused","reason":"site"})", WriteResult::refused(Refusal::site)},
        {422, R"({"error":"always_refused","reason":"empty"})", WriteResult::refused(Refusal::empty)},
        {422, R"({"error":"always_refused"})", WriteResult::refused(Refusal::distractor)},
        {422, R"({"error":"always_refused","reason":7})", WriteResult::refused(Refusal::distractor)},
        {422, R"({"error":"other"})", WriteResult::failed()},
        {422, "not json", WriteResult::failed()},
        {422, R"(["always_refused"])", WriteResult::failed()},
        {500, R"({"ok":true})", WriteResult::failed()},
    };
    for (const auto& c : cases) EXPECT_EQ(AlwaysAllow::writeResult(c.status, c.body), c.expected) << c.status << " " << c.body.value_or("(none)");
}

// Subjects are keyed like subject keys, and the first row for a key wins along with its browser
// flag. Rows with an empty, non-string or missing subject are skipped. The whole reply is rejected
// when allows is missing or not an array, when an element is not an object, or when the top level
// is not an object.
TEST(AlwaysAllowTest, RowsFromAListReply)
{
    const auto rows = AlwaysAllow::Row::parse(json::parse(R"({"allows":[
        {"subject":" Slack ","browser":false},{"subject":"slack","browser":true},
        {"subject":"Arc","browser":true},{"subject":""},{"subject":5},{}]})"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<AlwaysAllow::Row>{{"slack", false}, {"arc", true}}));

    EXPECT_EQ(AlwaysAllow::Row::parse(json::parse(R"({"allows":[]})")), std::vector<AlwaysAllow::Row>{});
    EXPECT_EQ(AlwaysAllow::Row::parse(json::parse(R"({})")), std::nullopt);
    EXPECT_EQ(AlwaysAllow::Row::parse(json::parse(R"({"allows":{}})")), std::nullopt);
    EXPECT_EQ(AlwaysAllow::Row::parse(json::parse(R"({"allows":[{"subject":"a"},"b"]})")), std::nullopt);
    EXPECT_EQ(AlwaysAllow::Row::parse(json::parse(R"([])")), std::nullopt);
}

// A reply holding only allows yields no candidates, while one with just the skipped flag yields an
// empty, skipped set. List entries are keyed, and non-string or empty ones are dropped. A
// non-array after-tap field reads as empty, and a null skipped flag reads as false.
TEST(AlwaysAllowTest, CandidatesFromAListReply)
{
    EXPECT_EQ(AlwaysAllow::Candidates::parse(json::parse(R"({"allows":[]})")), std::nullopt);
    EXPECT_EQ(AlwaysAllow::Candidates::parse(json::parse(R"({"alwaysSkipped":true})")),
        (AlwaysAllow::Candidates{{}, {}, true}));
    EXPECT_EQ(AlwaysAllow::Candidates::parse(json::parse(R"({"alwaysCandidates":[" Figma",3,"",null],"alwaysAfterTap":"x","alwaysSkipped":null})")),
        (AlwaysAllow::Candidates{{"figma"}, {}, false}));
}

// When a known name keys the same as the subject, that name is used. Otherwise the subject is
// trimmed, runs of spaces are collapsed, and the first letter of each word is upper-cased, leaving
// the other letters as they are, non-ASCII included.
TEST(AlwaysAllowTest, DisplayName)
{
    EXPECT_EQ(AlwaysAllow::displayName("xcode", {"Figma", "Xcode"}), "Xcode");
    EXPECT_EQ(AlwaysAllow::displayName("league of legends", {}), "League Of Legends");
    EXPECT_EQ(AlwaysAllow::displayName("  visual   studio code ", {}), "Visual Studio Code");
    EXPECT_EQ(AlwaysAllow::displayName("\xC3\xA9" "diteur iPhone", {}), "\xC3\x89" "diteur IPhone");
}

// Raw refusal names must match exactly: a capitalised spelling is not recognised.
TEST(AlwaysAllowTest, RefusalRawValues)
{
    EXPECT_EQ(AlwaysAllow::refusalFromRaw("site"), Refusal::site);
    EXPECT_EQ(AlwaysAllow::rawValue(Refusal::distractor), "distractor");
    EXPECT_EQ(AlwaysAllow::refusalFromRaw("Site"), std::nullopt);
}
