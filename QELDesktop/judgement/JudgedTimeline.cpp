#include "judgement/JudgedTimeline.h"

#include "judgement/BrowserCatalog.h"
#include "judgement/OnContext.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

void JudgedTimeline::note(const std::string& subject, std::optional<Verdict> verdict, double at)
{
    if (closedAt || subject.empty()) return;
    auto& list = marks[subject];
    if (list.empty()) {
        if (verdict) list.push_back({at, verdict});
        else marks.erase(subject);
        return;
    }
    if (list.back().verdict == verdict) return;
    list.push_back({std::max(at, list.back().at), verdict});
}

std::vector<JudgedTimeline::Piece> JudgedTimeline::pieces(const std::string& subject, double from, double to) const
{
    const double end = closedAt && *closedAt < to ? *closedAt : to;
    if (!(from < end) || marks.empty()) return {};
    const auto found = marks.find(subject);
    if (found == marks.end() || found->second.empty()) return {};
    const auto& list = found->second;
    std::vector<Piece> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].verdict) continue;
        const double start = std::max(list[i].at, from);
        const double stop = i + 1 < list.size() ? std::min(list[i + 1].at, end) : end;
        if (std::isinf(start) && std::isinf(stop)) continue;
        if (stop > start) out.push_back({*list[i].verdict, stop - start});
    }
    return out;
}

std::optional<std::string> JudgedTimeline::subject(const ActivitySegment& segment, const BrowserCatalog& browsers)
{
    if (!segment.appBundle) return std::nullopt;
    const std::string bundle = Utf8Text::trimmed(*segment.appBundle);
    if (bundle.empty()) return std::nullopt;
    if (browsers.isBrowser(bundle) && segment.windowTitle) {
        const std::string title = Utf8Text::lowercased(Utf8Text::trimmed(*segment.windowTitle));
        if (OnContext::isHostLike(title)) return "site:" + title;
    }
    return bundle;
}

std::optional<JudgedTimeline::Verdict> JudgedTimeline::verdictFromRaw(std::string_view raw)
{
    if (raw == "relevant") return Verdict::relevant;
    if (raw == "uncertain") return Verdict::uncertain;
    if (raw == "distracting") return Verdict::distracting;
    return std::nullopt;
}
