#include "sensing/LiveCalendarSource.h"

#include "platform/AtomicFile.h"

#include <date/tz.h>
#include <libical/ical.h>
#include <optional>
#include <algorithm>
#include <set>
#include <sstream>

using namespace std::chrono;

struct LiveCalendarSource::Parsed {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    icalcomponent* calendar = nullptr;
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

void spansOf(icalcomponent* calendar, WallTime from, WallTime to, CalendarReader::Zone zone, std::vector<CalendarSpan>& out)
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
    for (auto* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        const auto start = icalcomponent_get_dtstart(e);
        if (icaltime_is_null_time(start)) continue;
        const auto end = icalcomponent_get_dtend(e);
        const auto asUtc = [](const icaltimetype& t) {
            return icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
        };
        seconds length(0);
        if (!icaltime_is_null_time(end)) length = seconds(std::max<time_t>(0, asUtc(end) - asUtc(start)));
        else if (start.is_date) length = duration_cast<seconds>(kDay);
        const bool recurring = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY) || icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY);
        Occurrences o{&out, zone, isWallTime(start), start.is_date == 1, length, recurring ? &overridden : nullptr, from, to};
        icalcomponent_foreach_recurrence(e, wideFrom, wideTo, addOccurrence, &o);
    }
}

} // namespace

LiveCalendarSource::LiveCalendarSource(UserDefaults& defaults, std::vector<std::filesystem::path> folders,
                                       std::function<CalendarReader::Zone()> zone)
    : defaults_(defaults), folders_(std::move(folders)), zone_(std::move(zone))
{
}

LiveCalendarSource::~LiveCalendarSource() = default;

std::vector<std::filesystem::path> LiveCalendarSource::standardFolders(const AppFolders::Environment& env)
{
    std::vector<std::filesystem::path> out;
    if (auto folders = AppFolders::fromEnvironment(env)) out.push_back(folders->dataHome / "evolution" / "calendar");
    if (auto home = env("HOME"); home && !home->empty() && home->front() == '/') out.push_back(std::filesystem::path(*home) / ".calendars");
    return out;
}

std::vector<std::filesystem::path> LiveCalendarSource::files() const
{
    std::vector<std::filesystem::path> out;
    for (const auto& folder : folders_) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".ics" && it->is_regular_file(ec)) out.push_back(it->path());
        }
    }
    if (auto named = defaults_.string(kFilesKey)) {
        std::istringstream lines(*named);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.front() == '/') out.emplace_back(line);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

const LiveCalendarSource::Parsed* LiveCalendarSource::parsed(const std::filesystem::path& file) const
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
    if (const auto text = AtomicFile::read(file)) {
        icalcomponent* root = icalparser_parse_string(text->c_str());
        if (root && icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) slot->calendar = root;
        else if (root) icalcomponent_free(root);
    }
    return slot->calendar ? slot.get() : nullptr;
}

CalendarAuthorization LiveCalendarSource::authorization() const
{
    if (!defaults_.boolReading(std::string(kAgreedKey))) return CalendarAuthorization::notDetermined;
    for (const auto& file : files()) {
        if (parsed(file)) return CalendarAuthorization::fullAccess;
    }
    return CalendarAuthorization::denied;
}

void LiveCalendarSource::requestAccess(std::function<void(bool granted)> completion)
{
    defaults_.set(kAgreedKey, true);
    completion(authorization() == CalendarAuthorization::fullAccess);
}

std::vector<CalendarSpan> LiveCalendarSource::events(WallTime from, WallTime to) const
{
    std::vector<CalendarSpan> out;
    if (authorization() != CalendarAuthorization::fullAccess) return out;
    const auto zone = zone_();
    for (const auto& file : files()) {
        if (const auto* p = parsed(file)) spansOf(p->calendar, from, to, zone, out);
    }
    return out;
}
