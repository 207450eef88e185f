/*
 * Persists the triggered notifications still to come and the record of shown ones in a JSON file,
 * and delivers each pending one at its local day and minute. The constructor reads the file, then
 * checks on the next turn of the queue and after each wake. check() removes entries that are due
 * or from past days, saves, sets the timer for the next minute boundary, and only then delivers.
 * Every change to either list is written at once; an empty path keeps everything in memory.
 */
#include "commitments/NotificationSchedule.h"

#include "platform/AppFolders.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"
#include "records/JsonFields.h"

#include <algorithm>
#include <cctype>

using namespace std::chrono_literals;
using namespace JsonFields;

namespace {

constexpr auto kMinute = 60s;
// A timer that lands a hair early sees the old minute; the next check
// follows at once rather than a minute later.
constexpr Seconds kLeastWait{0.05};

// Only the shape is checked, not month or day ranges. Keys of this fixed width compare as strings
// in calendar order.
bool isDayKey(const std::string& day)
{
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(day[i]))) return false;
    }
    return true;
}

template <typename List, typename Id>
bool contains(const List& list, const Id& id)
{
    return std::ranges::find(list, id) != list.end();
}

} // namespace

void to_json(nlohmann::ordered_json& j, const NotificationSchedule::Record& record)
{
    j = nlohmann::ordered_json::object();
    auto& pending = j["pending"] = nlohmann::ordered_json::array();
    for (const auto& p : record.pending) {
        nlohmann::ordered_json item;
        item["id"] = p.id;
        item["title"] = p.title;
        item["body"] = p.body;
        // The category is written only when present, matching the optional read below.
        if (p.category) item["category"] = *p.category;
        item["day"] = p.trigger.day;
        item["minute"] = p.trigger.minute;
        pending.push_back(std::move(item));
    }
    auto& shown = j["shown"] = nlohmann::ordered_json::array();
    for (const auto& s : record.shown) {
        shown.push_back({{"id", s.id}, {"serverId", s.serverId}, {"server", s.server}, {"bus", s.bus}});
    }
}

void from_json(const nlohmann::ordered_json& j, NotificationSchedule::Record& record)
{
    requireObject(j);
    // Starts empty, so nothing already in the target survives the read.
    record = {};
    for (const auto& item : required(j, "pending")) {
        requireObject(item);
        NotificationSchedule::Pending p;
        p.id = asString(required(item, "id"));
        p.title = asString(required(item, "title"));
        p.body = asString(required(item, "body"));
        p.category = optionalField(item, "category", [](const auto& v) { return asString(v); });
        p.trigger.day = asString(required(item, "day"));
        const auto minute = asInteger(required(item, "minute"));
        // A minute must lie in 0 to 1439; anything else, or a badly shaped day, is reported like a
        // wrong type.
        if (!isDayKey(p.trigger.day) || minute < 0 || minute >= 24 * 60) wrongType(item, "a local day and minute");
        p.trigger.minute = int(minute);
        record.pending.push_back(std::move(p));
    }
    for (const auto& item : required(j, "shown")) {
        requireObject(item);
        NotificationSchedule::Shown s;
        s.id = asString(required(item, "id"));
        const auto serverId = asInteger(required(item, "serverId"));
        // A server id must be nonzero and fit in 32 bits. Notify never records 0, since a 0 reply
        // counts as not shown.
        if (serverId <= 0 || serverId > std::int64_t(UINT32_MAX)) wrongType(item, "a server id");
        s.serverId = std::uint32_t(serverId);
        s.server = asString(required(item, "server"));
        s.bus = asString(required(item, "bus"));
        record.shown.push_back(std::move(s));
    }
}

NotificationSchedule::NotificationSchedule(MainQueue& queue, const Clock& clock, PowerEvents& power,
                                           std::filesystem::path file, Deliver deliver)
    : queue_(queue), clock_(clock), file_(std::move(file)), deliver_(std::move(deliver))
{
    // An unreadable file starts the schedule empty; damaged_ is passed to the next write.
    if (!file_.empty()) record_ = RecordFile::read<Record>(file_, &damaged_).value_or(Record{});
    wake_ = power.onDidWake([this] { check(); });
    // Deferred to the queue so that deliver never runs inside the constructor.
    timer_ = queue_.after(0s, [this] { check(); });
}

void NotificationSchedule::add(const NotificationRequest& request)
{
    if (!request.trigger) return;
    // A request with an id already pending replaces it.
    std::erase_if(record_.pending, [&](const Pending& p) { return p.id == request.id; });
    record_.pending.push_back({request.id, request.title, request.body, request.category, *request.trigger});
    save();
    arm();
}

void NotificationSchedule::removePending(const std::vector<std::string>& ids)
{
    // Saves only when something was removed. The timer stays as it is; the next check finds fewer
    // entries and re-arms or cancels.
    if (std::erase_if(record_.pending, [&](const Pending& p) { return contains(ids, p.id); }) == 0) return;
    save();
}

std::vector<std::string> NotificationSchedule::pendingIds() const
{
    std::vector<std::string> ids;
    for (const auto& p : record_.pending) ids.push_back(p.id);
    return ids;
}

void NotificationSchedule::setShown(const Shown& shown)
{
    // Each id keeps one shown record: the newest.
    std::erase_if(record_.shown, [&](const Shown& s) { return s.id == shown.id; });
    record_.shown.push_back(shown);
    save();
}

const NotificationSchedule::Shown* NotificationSchedule::shown(const std::string& id) const
{
    auto it = std::ranges::find(record_.shown, id, &Shown::id);
    return it == record_.shown.end() ? nullptr : &*it;
}

const NotificationSchedule::Shown* NotificationSchedule::shownByServerId(const std::string& server,
                                                                         std::uint32_t serverId) const
{
    auto it = std::ranges::find_if(record_.shown, [&](const Shown& s) { return s.server == server && s.serverId == serverId; });
    return it == record_.shown.end() ? nullptr : &*it;
}

void NotificationSchedule::forgetShown(const std::vector<std::string>& ids)
{
    if (std::erase_if(record_.shown, [&](const Shown& s) { return contains(ids, s.id); }) == 0) return;
    save();
}

void NotificationSchedule::forgetShown(const std::string& server, std::uint32_t serverId)
{
    if (std::erase_if(record_.shown, [&](const Shown& s) { return s.server == server && s.serverId == serverId; }) == 0) {
        return;
    }
    save();
}

void NotificationSchedule::keepShownOnlyFrom(const std::string& server, const std::string& bus)
{
    // Keeps only records from exactly this server and bus.
    if (std::erase_if(record_.shown, [&](const Shown& s) { return s.server != server || s.bus != bus; }) == 0) return;
    save();
}

std::vector<std::string> NotificationSchedule::shownIds() const
{
    std::vector<std::string> ids;
    for (const auto& s : record_.shown) ids.push_back(s.id);
    return ids;
}

void NotificationSchedule::check()
{
    const WallTime now = clock_.now();
    const std::string today = LocalTime::dayKey(now);
    const int minute = LocalTime::minutesFromMidnight(now);

    std::vector<Pending> due;
    const auto removed = std::erase_if(record_.pending, [&](const Pending& p) {
        // An entry from a past day, for example one missed while asleep over midnight, is dropped
        // undelivered.
        if (p.trigger.day < today) {
            Log::line("notifications", p.id + " was due on an earlier day and is dropped");
            return true;
        }
        // A late entry from today is still delivered. Example: one due at 09:30 is delivered at a
        // check at 09:45.
        if (p.trigger.day == today && p.trigger.minute <= minute) {
            due.push_back(p);
            return true;
        }
        return false;
    });
    // Saved before delivering, so a delivery that adds or removes requests
    // works on the new list and nothing is delivered twice.
    if (removed > 0) save();
    // Armed before delivering, so a request added during delivery re-arms the timer from the new
    // list.
    arm();
    // Handed on with no trigger, so the receiver shows it now.
    for (const auto& p : due) deliver_({p.id, p.title, p.body, p.category, std::nullopt});
}

void NotificationSchedule::arm()
{
    if (record_.pending.empty()) {
        timer_.cancel();
        return;
    }
    // Example: 42.3 s into a minute waits 17.7 s; at 59.98 s the 0.02 s wait is raised to 0.05 s.
    const Seconds intoMinute = clock_.now().time_since_epoch() % kMinute;
    timer_ = queue_.after(std::max(Seconds(kMinute) - intoMinute, kLeastWait), [this] { check(); });
}

void NotificationSchedule::save()
{
    if (file_.empty()) return;
    // On a failed write, damaged_ is left as it was and the failure is logged; a successful write
    // clears it.
    if (!AppFolders::ensurePrivateFolder(file_.parent_path()) || !RecordFile::writeOver(file_, record_, clock_.now(), damaged_)) {
        Log::line("notifications", "could not write " + file_.filename().string());
        return;
    }
    damaged_ = false;
}
