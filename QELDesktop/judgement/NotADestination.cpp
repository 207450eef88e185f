#include "judgement/NotADestination.h"

#include "platform/RawValueTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NotADestination {

namespace {
constexpr RawValueTable<Kind, 2> kKindRaw{{{{Kind::accessory, "accessory"}, {Kind::selfActivated, "selfActivated"}}}};
} // namespace

std::string_view rawValue(Kind value) { return kKindRaw.raw(value); }
std::optional<Kind> kind(std::string_view raw) { return kKindRaw.value(raw); }

void Timeline::note(const std::string& subject, bool between, double at)
{
    if (closedAt || subject.empty()) return;
    auto found = marks.find(subject);
    if (found == marks.end() || found->second.empty()) {
        if (between) marks[subject].push_back({at, true}); // a subject never between destinations gets no marks
        return;
    }
    auto& list = found->second;
    if (list.back().between == between) return;
    list.push_back({std::max(at, list.back().at), between});
}

std::vector<Interval> Timeline::intervals(const std::string& subject, double from, double to) const
{
    std::vector<Interval> out;
    const double end = closedAt ? std::min(to, *closedAt) : to;
    const auto found = marks.find(subject);
    if (!(from < end) || found == marks.end()) return out;
    const auto& list = found->second;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].between) continue;
        const double next = i + 1 < list.size() ? list[i + 1].at : std::numeric_limits<double>::infinity();
        const double start = std::max(list[i].at, from);
        const double stop = std::min(next, end);
        if (stop > start) out.emplace_back(start, stop);
    }
    return out;
}

std::vector<Interval> Timeline::remainder(double from, double to, const std::vector<Interval>& minus)
{
    std::vector<Interval> pieces;
    double cursor = from;
    for (const auto& [start, end] : minus) {
        if (cursor >= to) break;
        if (cursor < start) pieces.emplace_back(cursor, std::min(to, start));
        cursor = std::max(cursor, end);
    }
    if (cursor < to) pieces.emplace_back(cursor, to);
    std::erase_if(pieces, [](const Interval& piece) { return !(piece.second > piece.first); });
    return pieces;
}

double secondsSinceDeliberateInput(double eventSourceSeconds, std::optional<WallTime> witnessLastInput, WallTime now)
{
    const double witnessAge = witnessLastInput
        ? std::max(0.0, std::chrono::duration<double>(now - *witnessLastInput).count())
        : std::numeric_limits<double>::infinity();
    if (std::isfinite(eventSourceSeconds) && eventSourceSeconds >= 0) return std::min(eventSourceSeconds, witnessAge);
    if (std::isfinite(witnessAge)) return witnessAge;
    return eventSourceSeconds;
}

} // namespace NotADestination
