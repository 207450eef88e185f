#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Sites that are both a distraction and a working tool: a video-sharing
// site, a discussion forum and a short-post social site. From a page address
// `read` tells which of them it is and what kind of page it shows, so a feed
// can be told from a search for a tutorial. Tables are constants; every
// function is pure and safe from any thread.
namespace DualUse {

enum class Page { feed, home, search, item, listing, other };

// The video-sharing site's main domain and its short-link host.
inline constexpr std::string_view kVideoHost = "youtube.com";
inline constexpr std::string_view kVideoShortLinkHost = "youtu.be";

std::string_view rawValue(Page page);
std::optional<Page> page(std::string_view raw);

struct Read {
    std::string site; // the site's host as keyed in `sites()`
    std::string label; // the site's display label
    Page page = Page::other;
    std::optional<std::string> query; // the search text, on `search` pages only

    bool operator==(const Read&) const = default;
};

struct HostLabel {
    std::string_view host;
    std::string_view label;
};
struct HostAlias {
    std::string_view host;
    std::string_view site;
};

// Keys are lower case, hosts without "www.".
std::span<const HostLabel> sites();
std::span<const HostAlias> aliases();
std::span<const std::string_view> workplaces(); // work areas: never dual-use, never a distraction
std::span<const HostLabel> separate(); // a distraction of its own, never read as dual-use

// The keys of the discussion forum, whose items are threads, and of the
// short-post social site, whose items are posts.
std::string_view forumSite();
std::string_view socialSite();

// Nothing when the address does not parse, has no host, or is not on a
// dual-use site.
std::optional<Read> read(std::string_view url);

// The dual-use site a host belongs to (aliases folded), or nothing.
std::optional<std::string> site(std::string_view host);

// The site host a bare name typed by a user stands for ("youtube"), or nothing.
std::optional<std::string> bareName(std::string_view name);

// Whether `text` names the site (its name as a word, a community reference,
// the social site's one-letter name standing alone, ...).
bool named(std::string_view site, std::string_view text);

// `list` (hosts, addresses or bare names) without the dual-use sites that
// `words` do not name; other entries are kept, in order.
std::vector<std::string> withoutUnnamed(const std::vector<std::string>& list, std::string_view words);

} // namespace DualUse
