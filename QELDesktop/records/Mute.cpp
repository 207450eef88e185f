#include "records/Mute.h"

#include "platform/AsciiText.h"
#include "platform/RawValueTable.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "records/DualUse.h"
#include "records/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

constexpr RawValueTable<Mute::Reason, 3> kReasonRaw{{{
    {Mute::Reason::needed, "needed"},
    {Mute::Reason::override, "override"},
    {Mute::Reason::breakTaken, "break"},
}}};

// Splits on slashes and keeps only non-empty segments, so "/a//b/" gives a and b.
std::vector<std::string> pathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string::npos ? path.size() : slash;
        if (end > start) parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool isVideoSite(std::string_view host)
{
    const std::string_view site = DualUse::kVideoHost;
    // Matches the video host itself or any subdomain of it; the dot check stops a host that merely
    // ends in the same letters from matching.
    return host == site || (host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.');
}

} // namespace

std::string_view Mute::rawValue(Reason reason) { return kReasonRaw.raw(reason); }

std::optional<Mute::Reason> Mute::reasonFromRaw(std::string_view raw) { return kReasonRaw.value(raw); }

std::optional<std::string> Mute::remainingLabel(WallTime now) const
{
    if (!until) return std::nullopt;
    const double seconds = std::chrono::duration<double>(*until - now).count();
    // Negative remaining time counts as zero, and the result is floored at one minute. For
    // example, 61 seconds gives ceil(61/60) = 2, so "2m left".
    const long long minutes = std::max(1LL, static_cast<long long>(std::ceil(std::max(seconds, 0.0) / 60.0)));
    return std::to_string(minutes) + "m left";
}

std::optional<std::string> Mute::pageKeyFor(std::string_view url)
{
    const auto components = UrlComponents::parse(url);
    if (!components || !components->host) return std::nullopt;
    const std::string lowered = Utf8Text::lowercased(*components->host);
    if (lowered.empty()) return std::nullopt;
    const std::string host(AsciiText::withoutWww(lowered));
    const auto parts = pathParts(components->path);

    // A short link carries the video id as its first path segment.
    if (host == DualUse::kVideoShortLinkHost && !parts.empty()) return "v:" + parts[0];
    if (isVideoSite(host)) {
        // A watch page without a non-empty v value falls through to the later checks.
        if (components->path == "/watch") {
            const auto video = components->queryValue("v");
            if (video && !video->empty()) return "v:" + *video;
        }
        if (parts.size() >= 2 && (parts[0] == "shorts" || parts[0] == "live" || parts[0] == "embed")) return "v:" + parts[1];
    }
    if (const auto page = DualUse::read(url); page && page->page == DualUse::Page::search && page->query) {
        // Case and runs of white space are folded, so searches that differ only in those share one
        // key.
        return "q:" + Utf8Text::collapsedWhitespace(Utf8Text::lowercased(*page->query));
    }
    std::string key = "/";
    // Rejoins the kept segments with single slashes; a URL with no path gives just "/".
    for (std::size_t i = 0; i < parts.size(); ++i) key += (i ? "/" : "") + parts[i];
    return key;
}

void to_json(nlohmann::ordered_json& j, const Mute& mute)
{
    j = nlohmann::ordered_json::object();
    j["subject"] = mute.subject;
    j["label"] = mute.label;
    j["reason"] = Mute::rawValue(mute.reason);
    JsonFields::putOptionalDate(j, "until", mute.until);
    JsonFields::putOptional(j, "pageKey", mute.pageKey);
}

void from_json(const nlohmann::ordered_json& j, Mute& mute)
{
    using namespace JsonFields;
    requireObject(j);
    mute.subject = asString(required(j, "subject"));
    mute.label = asString(required(j, "label"));
    const auto& reasonValue = required(j, "reason");
    const auto reason = Mute::reasonFromRaw(asString(reasonValue));
    if (!reason) wrongType(reasonValue, "a mute reason");
    mute.reason = *reason;
    mute.until = optionalField(j, "until", JsonFields::date);
    mute.pageKey = optionalField(j, "pageKey", JsonFields::string);
}
