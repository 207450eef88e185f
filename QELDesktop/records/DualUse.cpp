#include "records/DualUse.h"

#include "platform/AsciiText.h"
#include "platform/RawValueTable.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"
#include "records/HostMatch.h"

#include <array>
#include <memory>
#include <ranges>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace DualUse {

namespace {

constexpr std::string_view kVideo = kVideoHost;
// Compared exactly in videoPage: on this host the only path segment is the item, so any path there
// reads as an item.
constexpr std::string_view kVideoShortLink = kVideoShortLinkHost;
constexpr std::string_view kForum = "reddit.com";
constexpr std::string_view kSocial = "x.com";

// The keys `site` returns for a subdomain-or-exact match, and the labels `read` copies into
// Read::label for the same key.
constexpr std::array<HostLabel, 3> kSites{{
    {kVideo, "YouTube"},
    {kForum, "Reddit"},
    {kSocial, "X"},
}};
// Compared exactly and before the subdomain match of kSites; each maps to a kSites key, so `read`
// always finds a label and a classifier for it.
constexpr std::array<HostAlias, 3> kAliases{{
    {kVideoShortLink, kVideo},
    {"twitter.com", kSocial},
    {"old.reddit.com", kForum},
}};
// Refused before aliases and sites in `site`; otherwise this host would match the video key as a
// subdomain and be read as dual-use.
constexpr std::array<std::string_view, 1> kWorkplaces{"studio.youtube.com"};
// Refused in `site` for the same reason as workplaces, since it is also a subdomain of the video
// key.
constexpr std::array<HostLabel, 1> kSeparate{{{"music.youtube.com", "YouTube Music"}}};

// The stored spellings of Page, used both ways by rawValue and page.
constexpr RawValueTable<Page, 6> kPageRaw{{{
    {Page::feed, "feed"},
    {Page::home, "home"},
    {Page::search, "search"},
    {Page::item, "item"},
    {Page::listing, "listing"},
    {Page::other, "other"},
}}};

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> options)
{
    for (auto option : options)
        if (value == option) return true;
    return false;
}

// The search text under `key`: decoded, made valid UTF-8 (it travels to the
// page judge as JSON) and trimmed; nothing when empty.
std::optional<std::string> queryText(const UrlComponents& url, std::string_view key)
{
    const auto value = url.queryValue(key);
    if (!value) return std::nullopt;
    std::string text = Utf8Text::trimmed(Utf8Text::sanitized(*value));
    // A missing key and text that trims to nothing both give no query, so searchOr falls back to
    // the page kind without one.
    if (text.empty()) return std::nullopt;
    return text;
}

// A classifier's result; `query` is set only together with Page::search.
struct Kind {
    Page page;
    std::optional<std::string> query;
};

// Example: "/search?q=" with a blank q gives {without, nothing}, so an empty search reads as home,
// or as the listing for a community search.
Kind searchOr(Page without, std::optional<std::string> query)
{
    if (query) return {Page::search, std::move(query)};
    return {without, std::nullopt};
}

// Segments arrive lower-cased with empty pieces dropped, so "/Watch/" and "/watch" both give
// {"watch"}.
Kind videoPage(const std::string& host, const UrlComponents& url, const std::vector<std::string>& segments)
{
    // On the short-link host a bare address is home and any path an item; the path words below are
    // never checked there.
    if (host == kVideoShortLink) return {segments.empty() ? Page::home : Page::item, std::nullopt};
    if (segments.empty()) return {Page::home, std::nullopt};
    const auto& first = segments[0];
    if (isOneOf(first, {"feed", "shorts", "gaming", "trending"})) return {Page::feed, std::nullopt};
    if (first == "results") {
        // Falls back to `q` only when search_query is missing or blank; "/results" with neither
        // reads as home.
        auto query = queryText(url, "search_query");
        if (!query) query = queryText(url, "q");
        return searchOr(Page::home, std::move(query));
    }
    if (isOneOf(first, {"watch", "live", "embed"})) return {Page::item, std::nullopt};
    if (isOneOf(first, {"playlist", "channel", "c", "user"})) return {Page::listing, std::nullopt};
    // Handles such as "/@name/videos" are listings whatever follows.
    if (first.starts_with('@')) return {Page::listing, std::nullopt};
    return {Page::other, std::nullopt};
}

Kind forumPage(const UrlComponents& url, const std::vector<std::string>& segments)
{
    if (segments.empty()) return {Page::home, std::nullopt};
    const auto& first = segments[0];
    if (isOneOf(first, {"best", "hot", "new", "top", "rising"})) return {Page::feed, std::nullopt};
    if (first == "search") return searchOr(Page::home, queryText(url, "q"));
    // "/r/popular" and "/r/all" are feeds, "/r/name" a listing, "/r/name/search?q=x" a search,
    // "/r/name/comments/..." an item, any other deeper path the listing; a lone "/r" falls through
    // to other.
    if (first == "r" && segments.size() >= 2) {
        if (isOneOf(segments[1], {"popular", "all"})) return {Page::feed, std::nullopt};
        if (segments.size() == 2) return {Page::listing, std::nullopt};
        if (segments[2] == "search") return searchOr(Page::listing, queryText(url, "q"));
        if (segments[2] == "comments") return {Page::item, std::nullopt};
        return {Page::listing, std::nullopt};
    }
    if (first == "user" || first == "u") return {Page::listing, std::nullopt};
    return {Page::other, std::nullopt};
}

Kind socialPage(const UrlComponents& url, const std::vector<std::string>& segments)
{
    if (segments.empty()) return {Page::home, std::nullopt};
    const auto& first = segments[0];
    if (isOneOf(first, {"home", "explore", "notifications", "i"})) return {Page::feed, std::nullopt};
    if (first == "search") return searchOr(Page::home, queryText(url, "q"));
    if (isOneOf(first, {"messages", "settings", "compose", "jobs"})) return {Page::other, std::nullopt};
    // After the reserved first words, one segment is a profile ("/name"), two are other
    // ("/name/likes"), and three or more are an item only when the second is "status", as in
    // "/name/status/123".
    if (segments.size() == 1) return {Page::listing, std::nullopt};
    if (segments.size() == 2) return {Page::other, std::nullopt};
    if (segments[1] == "status") return {Page::item, std::nullopt};
    return {Page::other, std::nullopt};
}

// One compiled expression, shared read-only; each search makes its own
// matcher, which ICU allows from any thread.
class Pattern {
public:
    Pattern(const char* expression, uint32_t flags)
    {
        UErrorCode status = U_ZERO_ERROR;
        pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(expression), flags, status));
        if (U_FAILURE(status)) pattern_.reset(); // an expression that cannot be built never matches
    }

    bool foundIn(const icu::UnicodeString& text) const
    {
        if (!pattern_) return false;
        UErrorCode status = U_ZERO_ERROR;
        // A fresh matcher per call leaves the shared pattern untouched; the unique_ptr frees it on
        // return.
        std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(text, status));
        if (U_FAILURE(status) || !matcher) return false;
        const bool found = matcher->find(status);
        // A matching error counts as no match.
        return U_SUCCESS(status) && found;
    }

private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

} // namespace

std::string_view rawValue(Page value) { return kPageRaw.raw(value); }
std::optional<Page> page(std::string_view raw) { return kPageRaw.value(raw); }

std::span<const HostLabel> sites() { return kSites; }
std::string_view forumSite() { return kForum; }
std::string_view socialSite() { return kSocial; }
std::span<const HostAlias> aliases() { return kAliases; }
std::span<const std::string_view> workplaces() { return kWorkplaces; }
std::span<const HostLabel> separate() { return kSeparate; }

std::optional<std::string> site(std::string_view hostText)
{
    const std::string lowered = Utf8Text::lowercased(hostText);
    const std::string_view host = AsciiText::withoutWww(lowered);
    // Workplace and separate hosts are subdomains of the video key, so they must be refused before
    // the alias and subdomain checks.
    for (auto workplace : kWorkplaces)
        if (host == workplace) return std::nullopt;
    for (const auto& row : kSeparate)
        if (host == row.host) return std::nullopt;
    for (const auto& alias : kAliases)
        if (host == alias.host) return std::string(alias.site);
    for (const auto& row : kSites)
        if (hostMatches(host, row.host)) return std::string(row.host);
    return std::nullopt;
}

std::optional<Read> read(std::string_view address)
{
    const auto url = UrlComponents::parse(address);
    // An address that does not parse, or parses without a non-empty host, is never read.
    if (!url || !url->host || url->host->empty()) return std::nullopt;
    auto siteHost = site(*url->host);
    if (!siteHost) return std::nullopt;

    Read out;
    out.site = *siteHost;
    // The label starts as the key and is replaced by the kSites label for that key.
    out.label = out.site;
    for (const auto& row : kSites)
        if (row.host == out.site) out.label = std::string(row.label);

    std::vector<std::string> segments;
    const std::string_view path = url->path;
    // Empty pieces from leading, doubled or trailing slashes are dropped, so "//watch/" yields one
    // segment.
    for (auto piece : path | std::views::split('/')) {
        std::string_view segment(piece.begin(), piece.end());
        if (!segment.empty()) segments.push_back(Utf8Text::lowercased(segment));
    }

    Kind kind{Page::other, std::nullopt};
    // Only the video classifier needs the host itself, lowered, to tell the short-link host from
    // the main one by exact comparison.
    if (out.site == kVideo)
        kind = videoPage(Utf8Text::lowercased(*url->host), *url, segments);
    else if (out.site == kForum)
        kind = forumPage(*url, segments);
    else if (out.site == kSocial)
        kind = socialPage(*url, segments);
    out.page = kind.page;
    out.query = std::move(kind.query);
    return out;
}

std::optional<std::string> bareName(std::string_view name)
{
    // Only these four names are known; case and surrounding spaces and tabs are ignored, so "
    // Twitter" gives the social key.
    const std::string lowered = Utf8Text::lowercased(AsciiText::trimmedSpacesAndTabs(name));
    if (lowered == "youtube") return std::string(kVideo);
    if (lowered == "reddit") return std::string(kForum);
    if (lowered == "x" || lowered == "twitter") return std::string(kSocial);
    return std::nullopt;
}

bool named(std::string_view siteHost, std::string_view textUtf8)
{
    // Built once on first use and shared; a pattern that fails to compile leaves its site never
    // named.
    static const Pattern video(R"(\byoutube\b|youtu\.be)", UREGEX_CASE_INSENSITIVE);
    // The forum's name as a word, or a community reference such as "r/cpp" at the start or after
    // whitespace.
    static const Pattern forum(R"(\breddit\b|(?:^|\s)r/\w+)", UREGEX_CASE_INSENSITIVE);
    // Case-sensitive: a capital X counts only when not after a word character or dot and not
    // before a word character or hyphen, so "on X today" names the site, while "Xbox", "X-ray",
    // "v.X" and "x" do not.
    static const Pattern socialLetter(R"((?:^|[^\w.])X(?![\w-]))", 0);
    static const Pattern socialWords(R"(\bx\.com\b|\btwitter\b|\btweets?\b)", UREGEX_CASE_INSENSITIVE);

    // ICU takes the length as int32_t, so the text must fit that range.
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(textUtf8.data(), static_cast<int32_t>(textUtf8.size())));
    if (siteHost == kVideo) return video.foundIn(text);
    if (siteHost == kForum) return forum.foundIn(text);
    if (siteHost == kSocial) return socialLetter.foundIn(text) || socialWords.foundIn(text);
    // A key other than the three never counts as named.
    return false;
}

std::vector<std::string> withoutUnnamed(const std::vector<std::string>& list, std::string_view words)
{
    std::vector<std::string> kept;
    for (const auto& entry : list) {
        std::string stripped = entry;
        // Every occurrence of either scheme is removed, anywhere in the entry, before the host is
        // taken.
        for (std::string_view scheme : {"https://", "http://"})
            for (auto at = stripped.find(scheme); at != std::string::npos; at = stripped.find(scheme))
                stripped.erase(at, scheme.size());
        std::string_view hostPart = stripped;
        for (auto piece : std::string_view(stripped) | std::views::split('/')) {
            std::string_view candidate(piece.begin(), piece.end());
            if (!candidate.empty()) {
                hostPart = candidate;
                break;
            }
        }
        auto entrySite = site(hostPart);
        // An entry that is no dual-use host is tried as a bare name, using the original text.
        if (!entrySite) entrySite = bareName(entry);
        // Entries that resolve to no site are always kept; a site entry is kept only when `words`
        // name it, so "a tutorial on YouTube" keeps the video entry and drops a forum entry.
        if (!entrySite || named(*entrySite, words)) kept.push_back(entry);
    }
    return kept;
}

} // namespace DualUse
