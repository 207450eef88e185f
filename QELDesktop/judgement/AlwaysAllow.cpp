/*
 * Turns free-text subjects into keys and applies the always-allow rules to them. It decides
 * whether a subject is refused, whether an answer earns an offer, and what the backend's write,
 * list and candidate replies mean. subjectKey is the gate on every path: an empty key ends each
 * check early. refusal builds on isBuiltInDistractor, which asks in turn about work chat, the
 * distractor catalogue's bundles and hosts, the built-in names and finally the entry read as a
 * host. offer runs a chain of gates on the facts and ends with refusal.
 */
#include "judgement/AlwaysAllow.h"

#include "judgement/Distractor.h"
#include "platform/AsciiText.h"
#include "platform/RawValueTable.h"
#include "platform/Utf8Text.h"
#include "records/HostMatch.h"

#include <algorithm>
#include <array>
#include <span>
#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

namespace AlwaysAllow {

namespace {

// Measured with Utf8Text::length after lowercasing; a longer key makes subjectKey return empty.
constexpr std::size_t kMaxSubjectCharacters = 120;

// Names are compared exactly with subject keys, which are lower-cased, so names must stay lower
// case to ever match.
struct NamedBundle {
    std::string_view bundle;
    std::array<std::string_view, 3> names; // unused slots stay empty
};

// A subject that counts as work chat is never a built-in distractor, because isBuiltInDistractor
// asks about work chat before any catalogue.
constexpr std::array<NamedBundle, 3> kWorkChat{{
    {"com.tinyspeck.slackmacgap", {"slack"}},
    {"com.microsoft.teams", {"microsoft teams", "microsoft teams classic", "teams"}},
    {"com.microsoft.teams2", {"microsoft teams", "microsoft teams (work or school)", "teams"}},
}};

// Only the name column is consulted here, by hasName on the subject key.
constexpr std::array<NamedBundle, 8> kBuiltInAppNames{{
    {"com.apple.Music", {"music", "apple music"}},
    {"com.spotify.client", {"spotify"}},
    {"com.apple.TV", {"tv", "apple tv"}},
    {"com.netflix.Netflix", {"netflix"}},
    {"com.hnc.Discord", {"discord"}},
    {"com.valvesoftware.steam", {"steam"}},
    {"com.riotgames.LeagueofLegends", {"league of legends", "league of legends client"}},
    {"com.tinyspeck.slackmacgap", {"slack"}},
}};

constexpr std::array<std::string_view, 2> kAnswerWires{"intentional", "for_work"};

// The same words writeResult compares the backend's "reason" against.
constexpr RawValueTable<Refusal, 3> kRefusalRaw{{{
    {Refusal::empty, "empty"},
    {Refusal::distractor, "distractor"},
    {Refusal::site, "site"},
}}};

// Bundle identifiers and catalogue keys are ASCII; "ignoring case" is ASCII
// case folding.
using AsciiText::equalsIgnoringCase;

// Empty slots are skipped so that an unfilled slot never matches. The comparison is exact and
// case-sensitive.
bool hasName(std::span<const NamedBundle> table, std::string_view name)
{
    for (const auto& row : table)
        for (auto known : row.names)
            if (!known.empty() && known == name) return true;
    return false;
}

// ASCII case folding, so "com.Microsoft.Teams" matches its row.
bool hasBundleIgnoringCase(std::span<const NamedBundle> table, std::string_view bundle)
{
    return std::any_of(table.begin(), table.end(), [bundle](const NamedBundle& row) { return equalsIgnoringCase(row.bundle, bundle); });
}

// Any code point with ICU's white-space property counts, not just the ASCII space.
bool hasWhiteSpace(std::string_view text)
{
    return Utf8Text::anyCodePoint(text, [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; });
}

// A game or an entertainment application by its declared category.
bool nameIsTheEvidence(const std::optional<std::string>& category)
{
    // After lowercasing, "Public.App-Category.Action-Games" passes through the "-games" suffix;
    // other categories, or text without the prefix, give false.
    if (!category) return false;
    const std::string lowered = Utf8Text::lowercased(*category);
    if (!lowered.starts_with("public.app-category.")) return false;
    return lowered.ends_with("-games") || lowered == "public.app-category.games"
        || lowered == "public.app-category.entertainment";
}

// A missing key, a non-boolean value such as the string "true", or false all give false.
bool boolAt(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Non-string elements and unusable subjects are dropped. Entries that normalise alike collapse, so
// " Slack" and "slack" give one key.
std::set<std::string> subjectSet(const nlohmann::json& object, const char* key)
{
    std::set<std::string> out;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const auto& element : *it) {
        if (!element.is_string()) continue;
        auto subject = subjectKey(element.get<std::string>());
        if (!subject.empty()) out.insert(std::move(subject));
    }
    return out;
}

} // namespace

std::string_view rawValue(Refusal value) { return kRefusalRaw.raw(value); }
std::optional<Refusal> refusalFromRaw(std::string_view raw) { return kRefusalRaw.value(raw); }

bool isAnswerWire(std::string_view wire)
{
    return std::find(kAnswerWires.begin(), kAnswerWires.end(), wire) != kAnswerWires.end();
}

// Example: "  Xcode " becomes "xcode".
std::string subjectKey(const std::optional<std::string>& raw)
{
    if (!raw) return {};
    std::string key = Utf8Text::lowercased(Utf8Text::trimmed(*raw));
    if (key.empty()) return {};
    // In UTF-8 every byte below 0x20, and 0x7F, is the control scalar itself.
    const bool control = std::any_of(key.begin(), key.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control || Utf8Text::length(key) > kMaxSubjectCharacters) return {};
    return key;
}

std::optional<std::string> hostOfEntry(std::string_view entry)
{
    std::string text = Utf8Text::lowercased(Utf8Text::trimmed(entry));
    std::string_view rest = text;

    // A leading scheme: a letter, then letters, digits, "+", "." or "-", then "://".
    if (!rest.empty() && rest[0] >= 'a' && rest[0] <= 'z') {
        std::size_t i = 1;
        while (i < rest.size() && ((rest[i] >= 'a' && rest[i] <= 'z') || (rest[i] >= '0' && rest[i] <= '9') || rest[i] == '+'
                   || rest[i] == '.' || rest[i] == '-'))
            ++i;
        // A scheme not followed by "://", as in "mailto:x", stays part of the text.
        if (rest.substr(i).starts_with("://")) rest.remove_prefix(i + 3);
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));

    // A trailing port.
    if (const auto colon = rest.rfind(':'); colon != std::string_view::npos && colon + 1 < rest.size()) {
        const auto port = rest.substr(colon + 1);
        if (std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) rest = rest.substr(0, colon);
    }
    // Only one trailing dot is removed, so "example.com." gives "example.com".
    if (rest.ends_with('.')) rest.remove_suffix(1);

    // Checked after stripping, so "localhost:80" gives nothing.
    if (rest.find('.') == std::string_view::npos || hasWhiteSpace(rest)) return std::nullopt;
    return std::string(rest);
}

bool isWorkChat(std::string_view name, const std::optional<std::string>& bundle)
{
    // A non-blank bundle alone decides, and the name is then ignored. Without one, the normalised
    // name is tried against both the names and the bundle column.
    if (bundle && !Utf8Text::trimmed(*bundle).empty()) return hasBundleIgnoringCase(kWorkChat, *bundle);
    const std::string key = subjectKey(std::string(name));
    if (key.empty()) return false;
    return hasName(kWorkChat, key) || hasBundleIgnoringCase(kWorkChat, key);
}

bool isBuiltInDistractor(std::string_view subject, const std::optional<std::string>& bundle)
{
    if (isWorkChat(subject, bundle)) return false;
    const auto isCatalogueBundle = [](std::string_view text) {
        const auto rows = Distractor::bundles();
        return std::any_of(rows.begin(), rows.end(), [text](const Distractor::Row& row) { return equalsIgnoringCase(row.key, text); });
    };
    if (bundle && isCatalogueBundle(*bundle)) return true;

    const std::string key = subjectKey(std::string(subject));
    if (key.empty()) return false;
    if (isCatalogueBundle(key)) return true;
    if (hasName(kBuiltInAppNames, key)) return true;
    const auto hostRows = Distractor::hosts();
    if (std::any_of(hostRows.begin(), hostRows.end(), [&key](const Distractor::Row& row) { return equalsIgnoringCase(row.key, key); }))
        return true;

    auto host = hostOfEntry(key);
    if (!host) return false;
    host = std::string(AsciiText::withoutWww(*host));
    if (Distractor::universalRiskLabel(*host)) return true;
    return std::any_of(hostRows.begin(), hostRows.end(), [&host](const Distractor::Row& row) { return hostMatches(*host, row.key); });
}

// The order decides the reason. Empty comes first, then a built-in distractor, then a game or
// entertainment category unless the subject is work chat. Anything still left that reads as a host
// is a site. For example, a dotted name outside the catalogues yields `site`.
std::optional<Refusal> refusal(std::string_view subject, const std::optional<std::string>& bundle,
    const std::optional<std::string>& category)
{
    const std::string key = subjectKey(std::string(subject));
    if (key.empty()) return Refusal::empty;
    if (isBuiltInDistractor(key, bundle)) return Refusal::distractor;
    if (!isWorkChat(key, bundle) && nameIsTheEvidence(category)) return Refusal::distractor;
    if (hostOfEntry(key)) return Refusal::site;
    return std::nullopt;
}

std::optional<std::string> category(const std::optional<std::string>& bundle, const CategoryLookup& lookup)
{
    if (!bundle || bundle->empty() || !lookup) return std::nullopt;
    return lookup(*bundle);
}

// Each gate returns nothing: an answer that earns no offer, a floor catch, a browser, absent or
// skipped candidates, an unusable name, a name in neither candidate set, one already offered, or
// any refusal. The offer carries the lower-case key and the trimmed name as typed.
std::optional<Offer> offer(const Facts& facts)
{
    if (!facts.wire || !isAnswerWire(*facts.wire)) return std::nullopt;
    if (facts.kind == Ladder::CatchClass::floor) return std::nullopt;
    if (facts.isBrowser) return std::nullopt;
    if (!facts.candidates || facts.candidates->skipped) return std::nullopt;
    const std::string key = subjectKey(facts.appName);
    if (key.empty()) return std::nullopt;
    if (!facts.candidates->ready.contains(key) && !facts.candidates->afterTap.contains(key)) return std::nullopt;
    if (facts.offered.contains(key)) return std::nullopt;
    if (refusal(key, facts.bundle, facts.category)) return std::nullopt;
    return Offer{key, Utf8Text::trimmed(facts.appName), facts.bundle};
}

WriteResult writeResult(int status, const std::optional<std::string>& body)
{
    // parse is called without exceptions, so a malformed body yields a non-object and is treated
    // as an empty object.
    nlohmann::json reply = body ? nlohmann::json::parse(*body, nullptr, false) : nlohmann::json::object();
    if (!reply.is_object()) reply = nlohmann::json::object();

    // Example: 422 with {"error":"always_refused","reason":"site"} gives refused(site). With the
    // reason missing or unknown it gives refused(distractor). Any other error gives failed.
    if (status == 422) {
        const auto error = reply.find("error");
        if (error == reply.end() || !error->is_string() || error->get<std::string>() != "always_refused")
            return WriteResult::failed();
        const auto reason = reply.find("reason");
        const std::string word = (reason != reply.end() && reason->is_string()) ? reason->get<std::string>() : "";
        if (word == "empty") return WriteResult::refused(Refusal::empty);
        if (word == "site") return WriteResult::refused(Refusal::site);
        return WriteResult::refused(Refusal::distractor);
    }
    if (status == 200) {
        const auto ok = reply.find("ok");
        // "ok" must be the boolean true; "browser" defaults to false.
        if (ok != reply.end() && ok->is_boolean() && ok->get<bool>()) return WriteResult::ok(boolAt(reply, "browser"));
        return WriteResult::failed();
    }
    return WriteResult::failed();
}

std::optional<std::vector<Row>> Row::parse(const nlohmann::json& reply)
{
    if (!reply.is_object()) return std::nullopt;
    const auto allows = reply.find("allows");
    if (allows == reply.end() || !allows->is_array()) return std::nullopt;
    // A single non-object element makes the whole reply unreadable, which is not the same as an
    // empty list.
    if (!std::all_of(allows->begin(), allows->end(), [](const nlohmann::json& e) { return e.is_object(); })) return std::nullopt;

    std::vector<Row> rows;
    std::set<std::string> seen;
    for (const auto& element : *allows) {
        const auto subject = element.find("subject");
        std::string key = (subject != element.end() && subject->is_string()) ? subjectKey(subject->get<std::string>()) : "";
        // Keys are compared after normalisation; the later duplicate's "browser" flag is lost.
        if (key.empty() || !seen.insert(key).second) continue; // the first occurrence wins
        rows.push_back({std::move(key), boolAt(element, "browser")});
    }
    return rows;
}

std::optional<Candidates> Candidates::parse(const nlohmann::json& reply)
{
    if (!reply.is_object()) return std::nullopt;
    // Any one of the three keys is enough. A present key of the wrong type still yields an empty
    // set or false.
    if (!reply.contains("alwaysCandidates") && !reply.contains("alwaysAfterTap") && !reply.contains("alwaysSkipped"))
        return std::nullopt;
    return Candidates{subjectSet(reply, "alwaysCandidates"), subjectSet(reply, "alwaysAfterTap"), boolAt(reply, "alwaysSkipped")};
}

std::string displayName(std::string_view subject, const std::vector<std::string>& known)
{
    const std::string lowered = Utf8Text::lowercased(subject);
    // The first known name whose lowercase form equals the subject's is returned with its own
    // capitals.
    for (const auto& name : known)
        if (Utf8Text::lowercased(name) == lowered) return name;

    std::string out;
    std::size_t start = 0;
    // Splitting is on ASCII spaces only. Empty words are skipped, so "visual  studio" shows as
    // "Visual Studio".
    while (start < subject.size()) {
        const auto space = subject.find(' ', start);
        const auto end = space == std::string_view::npos ? subject.size() : space;
        if (end > start) {
            const auto word = subject.substr(start, end - start);
            const std::string first = Utf8Text::prefix(word, 1);
            if (!out.empty()) out += ' ';
            out += Utf8Text::uppercased(first);
            out += Utf8Text::sanitized(word.substr(std::min(first.size(), word.size())));
        }
        // Steps past the space; at the last word `end` equals the size and the loop ends.
        start = end + 1;
    }
    return out;
}

std::vector<std::string> withoutBrowserSelf(const std::vector<std::string>& entries,
    const std::vector<std::string>& browserNames)
{
    std::set<std::string> browserWords;
    for (const auto& name : browserNames)
        for (auto& word : Distractor::tokenize(name)) browserWords.insert(std::move(word));
    // With no browser words nothing can be dropped, so the entries come back unchanged.
    if (browserWords.empty()) return entries;

    std::vector<std::string> kept;
    for (const auto& entry : entries) {
        const bool hasDot = Utf8Text::trimmed(entry).find('.') != std::string::npos;
        const auto words = Distractor::tokenize(entry);
        // An entry with a dot, such as a host, is always kept, even if its words are all browser
        // words; so is one that tokenizes to nothing.
        const bool namesMoreThanTheBrowser = hasDot || words.empty()
            || std::any_of(words.begin(), words.end(), [&browserWords](const std::string& w) { return !browserWords.contains(w); });
        if (namesMoreThanTheBrowser) kept.push_back(entry);
    }
    return kept;
}

} // namespace AlwaysAllow
