/*
 * Gathers what the coach was given for a turn: the session view, the JSON describing what is in
 * front, the next calendar boundary and today's dump. The copy lines read these facts, and isEmpty
 * decides whether any of them is worth showing.
 */
#include "coach/AssistantWorkingFacts.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

// A missing or non-string member gives an empty string, so absence and empty text read alike.
std::string text(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

AssistantWorkingFacts AssistantWorkingFacts::of(const SessionView& view, const nlohmann::json* focus, std::optional<WallTime> boundary,
    WallTime now, const std::function<std::string(WallTime)>& timeOfDay, const std::optional<DayDumpTurn>& dump)
{
    AssistantWorkingFacts facts;
    if (focus && focus->is_object()) {
        const auto app = text(*focus, "app");
        const auto site = text(*focus, "site");
        const auto doc = text(*focus, "doc");
        // Joins what is present with commas: app "A", site "S" and doc "D" give "A, S, D", and a
        // doc alone gives "D".
        std::string where = site.empty() ? app : (app.empty() ? site : app + ", " + site);
        std::string label = where;
        if (!doc.empty()) label += (label.empty() ? "" : ", ") + doc;
        if (!label.empty()) facts.focus = label;
        if (auto title = text(*focus, "pageTitle"); !title.empty()) facts.pageTitle = std::move(title);
        if (const auto minutes = focus->find("minutes"); minutes != focus->end() && minutes->is_number_integer()) {
            const auto value = minutes->get<std::int64_t>();
            // Negative or out-of-range minutes leave focusMinutes unset.
            if (value >= 0 && value <= std::numeric_limits<int>::max()) facts.focusMinutes = int(value);
        }
    }
    if (view.active && !view.active->outcome.empty()) facts.liveTitle = view.active->outcome;
    // The open count is kept only while no session is active. With one active it is 0, even when
    // the live outcome is empty and no title is set.
    facts.openCount = view.active ? 0 : int(view.upcoming.size());
    // Clearance is set only for a boundary still ahead and only when a formatter is given; its
    // text may be empty.
    if (boundary && *boundary > now && timeOfDay) facts.clearUntil = timeOfDay(*boundary);
    if (dump) {
        facts.dumpTotal = int(dump->items.size());
        for (const auto& item : dump->items) {
            // Chosen counts picked items that have no commitment yet.
            if (item.picked && !item.commitmentId) ++facts.dumpChosen;
        }
    }
    return facts;
}

bool AssistantWorkingFacts::isEmpty() const
{
    const auto blank = [](const std::optional<std::string>& text) { return !text || text->empty(); };
    return blank(liveTitle) && openCount == 0 && !clearUntil && blank(focus) && blank(pageTitle) && dumpTotal == 0;
}
