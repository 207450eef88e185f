/*
 * Keeps a capped, time-ordered list of session events and turns it into the coach's JSON payload,
 * with helpers that build event details. note() cleans the detail, applies the detail rules by
 * kind, re-sorts by time and trims to the latest 40. payload() filters by local day unless a
 * session is live, then flips to newest first and keeps 12. The kKinds table is the one mapping
 * between Kind values and their raw texts, used by the payload and by the zelkordid.json encoding
 * in to_json and from_json.
 */
#include "store/ZelkorDid.h"

#include "platform/ISO.h"
#include "platform/StrictJson.h"
#include "platform/Utf8Text.h"
#include "records/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <date/tz.h>
#include <set>

using namespace std::chrono;
using Kind = ZelkorDid::Kind;

namespace {

// Caps in order: entries kept by note, entries sent by payload, characters in one detail, and
// characters in a joined names detail.
constexpr size_t kMaxEntries = 40;
constexpr size_t kMaxPayload = 12;
constexpr size_t kMaxDetail = 80;
constexpr size_t kMaxNames = 80;

// Searched linearly in both directions. Each Kind and each text appears once, so rawValue and
// parseKind invert each other for every listed value.
constexpr std::pair<Kind, std::string_view> kKinds[] = {
    {Kind::started, "started"},
    {Kind::pausedLocked, "paused_locked"},
    {Kind::pausedSlept, "paused_slept"},
    {Kind::pausedIdle, "paused_idle"},
    {Kind::pausedByCoach, "paused_by_coach"},
    {Kind::pausedByUser, "paused_by_user"},
    {Kind::resumed, "resumed"},
    {Kind::stillThereAsked, "still_there_asked"},
    {Kind::overtimeAsked, "overtime_asked"},
    {Kind::extended, "extended"},
    {Kind::opened, "opened"},
    {Kind::hidApp, "hid_app"},
    {Kind::caught, "caught"},
    {Kind::catchAllowed, "catch_allowed"},
    {Kind::catchBack, "catch_back"},
    {Kind::putAway, "put_away"},
    {Kind::putBack, "put_back"},
};

// Relies on the enum order. The six kinds from extended through catchBack must carry a detail, so
// note drops such an event when cleaning leaves none.
bool requiresDetail(Kind kind)
{
    return kind >= Kind::extended && kind <= Kind::catchBack;
}

// An absent detail and one that is blank after whitespace is collapsed both give nothing.
// Otherwise the result is cut to at most 80 characters by Utf8Text::prefix.
std::optional<std::string> clean(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    auto collapsed = Utf8Text::collapsedWhitespace(*text);
    if (collapsed.empty()) return std::nullopt;
    return Utf8Text::prefix(collapsed, kMaxDetail);
}

// Milliseconds since 1970, rounded to the nearest, halves away from zero.
std::int64_t roundedMilliseconds(WallTime at)
{
    const auto ns = duration_cast<nanoseconds>(at.time_since_epoch()).count();
    auto ms = ns / 1'000'000;
    // Integer division truncates toward zero and the remainder keeps the sign of ns, so both
    // directions are checked. 1,500,000 ns gives 1 ms with rest 500,000 and rounds up to 2;
    // -1,500,000 ns gives -1 with rest -500,000 and rounds down to -2.
    const auto rest = ns % 1'000'000;
    if (rest >= 500'000) ++ms;
    if (rest <= -500'000) --ms;
    return ms;
}

} // namespace

std::string_view ZelkorDid::rawValue(Kind kind)
{
    for (const auto& [k, raw] : kKinds)
        if (k == kind) return raw;
    // Reached only for a value missing from kKinds.
    return "started";
}

std::optional<Kind> ZelkorDid::parseKind(std::string_view raw)
{
    for (const auto& [k, text] : kKinds)
        if (text == raw) return k;
    return std::nullopt;
}

bool ZelkorDid::takesDetail(Kind kind)
{
    // Every kind from extended onward may keep a detail; note discards the detail of any earlier
    // kind.
    return kind >= Kind::extended;
}

void ZelkorDid::note(Kind kind, const std::optional<std::string>& detail, WallTime at)
{
    auto cleaned = clean(detail);
    // A required detail that cleans to nothing drops the whole event, not just the detail.
    if (requiresDetail(kind) && !cleaned) return;
    if (!takesDetail(kind)) cleaned.reset();
    entries.push_back({at, kind, std::move(cleaned)});
    // Sorting after each push lets an event with an earlier time land in its place rather than at
    // the end, and stable_sort keeps same-time entries in the order added.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
    // Drops the oldest by time: with 41 entries the first goes, leaving the latest 40.
    if (entries.size() > kMaxEntries) entries.erase(entries.begin(), entries.end() - kMaxEntries);
}

nlohmann::json ZelkorDid::payload(WallTime now, bool sessionLive, const date::time_zone& zone) const
{
    // Calendar day of a time in the given zone, counted in whole days of local time.
    const auto dayOf = [&zone](WallTime t) { return floor<days>(zone.to_local(t).time_since_epoch()); };
    const auto today = dayOf(now);
    std::vector<Entry> chosen;
    // While a session is live the day filter is skipped entirely.
    for (const auto& e : entries)
        if (sessionLive || dayOf(e.at) == today) chosen.push_back(e);
    // Newest first, with same-time entries still in the order they were added; the resize then
    // keeps the 12 newest.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Entry& a, const Entry& b) { return a.at > b.at; });
    if (chosen.size() > kMaxPayload) chosen.resize(kMaxPayload);

    auto out = nlohmann::json::array();
    for (const auto& e : chosen) {
        nlohmann::json item{{"at", roundedMilliseconds(e.at)}, {"kind", rawValue(e.kind)}};
        if (e.detail) {
            // Only an extended detail that StrictJson::wholeNumber accepts is sent as a JSON
            // number. Any other detail, including a non-numeric extended one, goes out as text.
            const auto number = e.kind == Kind::extended ? StrictJson::wholeNumber(std::string_view(*e.detail)) : std::nullopt;
            item["detail"] = number ? nlohmann::json(*number) : nlohmann::json(*e.detail);
        }
        out.push_back(std::move(item));
    }
    return out;
}

std::optional<std::string> ZelkorDid::names(const std::vector<std::string>& names)
{
    std::string text;
    std::set<std::string> taken;
    for (const auto& raw : names) {
        const auto name = Utf8Text::trimmed(raw);
        // Repeats are checked on the lowercase form, so "Mail" and " mail " count once and the
        // first spelling seen is kept.
        if (name.empty() || !taken.insert(Utf8Text::lowercased(name)).second) continue;
        const bool first = text.empty();
        const auto candidate = first ? name : text + ", " + name;
        // Stops at the first name that would overflow, so later shorter names are not tried. Only
        // a lone first name that is already too long is kept, cut to its first 80 characters.
        if (Utf8Text::length(candidate) > kMaxNames) {
            if (first) text = Utf8Text::prefix(name, kMaxNames);
            break;
        }
        text = candidate;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::string ZelkorDid::catchName(const std::string& subject, const std::string& appName, const std::string& label)
{
    constexpr std::string_view kSite = "site:";
    // The subject must be longer than the prefix, so a bare "site:" falls through to the app name
    // or label; "site:news" yields "news".
    if (subject.size() > kSite.size() && subject.compare(0, kSite.size(), kSite) == 0) return subject.substr(kSite.size());
    return appName.empty() ? label : appName;
}

std::optional<std::int64_t> ZelkorDid::extendedMinutes(
    std::int64_t asked, std::optional<WallTime> previousEnd, const std::optional<std::string>& reply)
{
    if (!reply) return std::nullopt;
    // Parsing without exceptions returns a discarded value on bad input, which is not an object
    // and so yields nothing.
    const auto json = nlohmann::json::parse(*reply, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    const auto ok = json.find("ok");
    if (ok == json.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;

    // Falls back to the asked minutes when there is no previous end, or when plannedEnd is
    // missing, not a string, or not parsed by ISO::date.
    std::int64_t minutes = asked;
    if (previousEnd) {
        const auto end = json.find("plannedEnd");
        const auto newEnd = (end != json.end() && end->is_string()) ? ISO::date(end->get<std::string>()) : std::nullopt;
        // Rounded to the nearest minute: a previous end of 10:00:00 and a planned end of 10:14:40
        // give 880 seconds, 14.67 minutes, so 15.
        if (newEnd) minutes = std::int64_t(std::round(duration<double>(*newEnd - *previousEnd).count() / 60.0));
    }
    // Zero or negative results, such as a planned end before the previous one, give nothing.
    if (minutes < 1) return std::nullopt;
    return minutes;
}

// ---- zelkordid.json

using namespace JsonFields;

void to_json(nlohmann::ordered_json& j, const ZelkorDid& r)
{
    j = nlohmann::ordered_json::object();
    putOptional(j, "sessionId", r.sessionId);
    auto entries = nlohmann::ordered_json::array();
    for (const auto& e : r.entries) {
        // Times are stored here through ReferenceDate::seconds, not as the milliseconds since 1970
        // that payload sends.
        nlohmann::ordered_json entry{{"at", ReferenceDate::seconds(e.at)}, {"kind", ZelkorDid::rawValue(e.kind)}};
        putOptional(entry, "detail", e.detail);
        entries.push_back(std::move(entry));
    }
    j["entries"] = std::move(entries);
}

void from_json(const nlohmann::ordered_json& j, ZelkorDid& r)
{
    requireObject(j);
    r.sessionId = optionalField(j, "sessionId", string);
    const auto& entries = required(j, "entries");
    if (!entries.is_array()) wrongType(entries, "an array");
    // Entries are taken in file order, without the re-sorting or the 40-entry cap that note
    // applies.
    r.entries.clear();
    for (const auto& e : entries) {
        requireObject(e);
        const auto& kindValue = required(e, "kind");
        const auto kind = ZelkorDid::parseKind(asString(kindValue));
        if (!kind) wrongType(kindValue, "a known kind");
        r.entries.push_back({asDate(required(e, "at")), *kind, optionalField(e, "detail", string)});
    }
}
