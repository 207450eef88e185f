#include "sensing/CalendarFileReader.h"

#include "platform/Log.h"

#include <algorithm>
#include <date/tz.h>
#include <fstream>
#include <libical/ical.h>
#include <optional>
#include <set>

using namespace std::chrono;

struct CalendarFileReader::Parsed {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    icalcomponent* calendar = nullptr;
    // The spans last expanded, for that window and zone.
    std::optional<std::pair<Window, CalendarReader::Zone>> expandedFor;
    std::vector<CalendarSpan> spans;
    ~Parsed()
    {
        if (calendar) icalcomponent_free(calendar);
    }
};

namespace {

constexpr auto kDay = hours(24);

// A time the file gives without a zone (a date, or a floating time) is the
// user's wall time; libical hands those over as if they were UTC.
bool isWallTime(const icaltimetype& t) { return t.is_date || (!t.zone && !icaltime_is_utc(t)); }

WallTime fromSpanTime(time_t value, bool wall, CalendarReader::Zone zone)
{
    const auto utc = sys_seconds(seconds(value));
    if (!wall || !zone) return time_point_cast<WallTime::duration>(utc);
    const date::local_seconds local(utc.time_since_epoch());
    return time_point_cast<WallTime::duration>(zone->to_sys(local, date::choose::earliest));
}

// The RECURRENCE-ID of a moved instance with its TZID resolved (libical
// leaves that one floating).
std::optional<time_t> recurrenceStart(icalcomponent* calendar, icalcomponent* event)
{
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (!property) return std::nullopt;
    icaltimetype id = icalproperty_get_recurrenceid(property);
    if (icaltime_is_null_time(id)) return std::nullopt;
    if (!id.zone && !icaltime_is_utc(id)) {
        if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
            const char* name = icalparameter_get_tzid(tzid);
            icaltimezone* zone = icalcomponent_get_timezone(calendar, name);
            if (!zone) zone = icaltimezone_get_builtin_timezone(name);
            if (!zone) zone = icaltimezone_get_builtin_timezone_from_tzid(name);
            if (zone) id = icaltime_set_timezone(&id, zone);
        }
    }
    return icaltime_as_timet_with_zone(id, id.zone ? id.zone : icaltimezone_get_utc_timezone());
}

std::string recurrenceKey(const char* uid, time_t start) { return std::string(uid ? uid : "") + "|" + std::to_string(start); }

struct Occurrences {
    std::vector<CalendarSpan>* out;
    std::size_t* budget;
    CalendarReader::Zone zone;
    bool wall;
    bool allDay;
    seconds length;
    const std::set<std::string>* overridden;
    WallTime from, to;
};

void addOccurrence(icalcomponent* event, icaltime_span* span, void* data)
{
    auto& o = *static_cast<Occurrences*>(data);
    if (*o.budget == 0) return;
    --*o.budget;
    if (o.overridden && o.overridden->count(recurrenceKey(icalcomponent_get_uid(event), span->start))) return;
    const WallTime start = fromSpanTime(span->start, o.wall, o.zone);
    WallTime end = start + o.length;
    if (o.wall && o.zone) {
        // Across a change of the clocks a wall-time event keeps its wall end.
        end = fromSpanTime(span->start + static_cast<time_t>(o.length.count()), true, o.zone);
    }
    CalendarSpan s{start, end, o.allDay};
    if (s.overlaps(o.from, o.to)) o.out->push_back(s);
}

// A rule with a count is expanded from its first instance, however long
// ago that was; with a count this large that may take minutes.
bool countsTooFar(icalcomponent* event)
{
    for (auto* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p; p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        if (icalproperty_get_rrule(p).count > CalendarFileReader::kMaxCount) return true;
    }
    return false;
}

// Appends the spans overlapping [from, to); every instance the expansion
// hands over spends one of `budget`, and none is looked at once it is spent.
void spansOf(icalcomponent* calendar, WallTime from, WallTime to, CalendarReader::Zone zone, std::vector<CalendarSpan>& out, std::size_t& budget)
{
    // Single instances moved or changed in their own VEVENT replace the
    // rule's instance at the same time.
    std::set<std::string> overridden;
    for (auto* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (const auto id = recurrenceStart(calendar, e)) overridden.insert(recurrenceKey(icalcomponent_get_uid(e), *id));
    }
    // Wall times are read as UTC by the expansion; a day either side keeps
    // every zone's instances in the window, and the overlap test trims.
    const auto wideFrom = icaltime_from_timet_with_zone(system_clock::to_time_t(time_point_cast<system_clock::duration>(from - kDay)), 0,
                                                        icaltimezone_get_utc_timezone());
    const auto wideTo = icaltime_from_timet_with_zone(system_clock::to_time_t(time_point_cast<system_clock::duration>(to + kDay)), 0,
                                                      icaltimezone_get_utc_timezone());
    for (auto* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e && budget > 0;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const auto start = icalcomponent_get_dtstart(e);
        if (icaltime_is_null_time(start) || countsTooFar(e)) continue;
        const auto end = icalcomponent_get_dtend(e);
        const auto asUtc = [](const icaltimetype& t) {
            return icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
        };
        seconds length(0);
        if (!icaltime_is_null_time(end)) length = seconds(std::max<time_t>(0, asUtc(end) - asUtc(start)));
        else if (start.is_date) length = duration_cast<seconds>(kDay);
        const bool recurring = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY) || icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY);
        Occurrences o{&out, &budget, zone, isWallTime(start), start.is_date == 1, length, recurring ? &overridden : nullptr, from, to};
        icalcomponent_foreach_recurrence(e, wideFrom, wideTo, addOccurrence, &o);
    }
}

// The file as text, or nothing when it cannot be read or is over `limit`
// bytes (it may have grown since it was measured).
std::optional<std::string> readAtMost(const std::filesystem::path& file, std::uintmax_t limit)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

} // namespace

CalendarFileReader::CalendarFileReader(std::vector<std::filesystem::path> folders, std::function<CalendarReader::Zone()> zone)
    : folders_(std::move(folders)), zone_(std::move(zone))
{
}

CalendarFileReader::~CalendarFileReader() = default;

std::vector<std::filesystem::path> CalendarFileReader::files(const std::vector<std::filesystem::path>& named) const
{
    std::vector<std::filesystem::path> out;
    for (const auto& folder : folders_) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".ics" && it->is_regular_file(ec)) out.push_back(it->path());
        }
    }
    for (const auto& file : named) {
        if (file.is_absolute()) out.push_back(file);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

CalendarFileReader::Parsed* CalendarFileReader::parsed(const std::filesystem::path& file)
{
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
    if (ec) {
        cache_.erase(file);
        return nullptr;
    }
    auto& slot = cache_[file];
    if (slot && slot->modified == modified && slot->size == size) return slot->calendar ? slot.get() : nullptr;
    slot = std::make_unique<Parsed>();
    slot->modified = modified;
    slot->size = size;
    const auto text = size <= kMaxFileBytes ? readAtMost(file, kMaxFileBytes) : std::nullopt;
    if (!text) {
        if (size > kMaxFileBytes) Log::line("calendar", "a calendar file over 16 MiB is left unread");
        return nullptr;
    }
    icalcomponent* root = icalparser_parse_string(text->c_str());
    if (root && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) slot->calendar = root;
    else if (root) icalcomponent_free(root);
    return slot->calendar ? slot.get() : nullptr;
}

CalendarFileReader::Reading CalendarFileReader::read(const std::vector<std::filesystem::path>& named, std::optional<Window> window)
{
    Reading reading;
    reading.window = window;
    const auto all = files(named);
    // Files no longer listed leave the cache with their parse.
    std::erase_if(cache_, [&all](const auto& entry) { return !std::binary_search(all.begin(), all.end(), entry.first); });
    const auto zone = window ? zone_() : nullptr;
    for (const auto& file : all) {
        auto* p = parsed(file);
        if (!p) continue;
        reading.readable = true;
        if (!window) continue;
        if (p->expandedFor != std::pair(*window, zone)) {
            p->spans.clear();
            std::size_t budget = kMaxSpans;
            spansOf(p->calendar, window->from, window->to, zone, p->spans, budget);
            p->expandedFor = std::pair(*window, zone);
        }
        const auto room = kMaxSpans - reading.spans.size();
        reading.spans.insert(reading.spans.end(), p->spans.begin(), p->spans.begin() + static_cast<std::ptrdiff_t>(std::min(room, p->spans.size())));
    }
    return reading;
}
