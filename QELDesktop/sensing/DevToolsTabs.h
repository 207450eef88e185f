#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading a Chromium-family browser's tabs from its remote-debugging
// endpoint, which the user switched on, on this machine only. Replies are
// untrusted text: anything unexpected reads as nothing. Pure.
namespace DevToolsTabs {

struct Page {
    std::string id;
    std::string url;
    std::string title;
    bool operator==(const Page&) const = default;
};

// The page part of a browser window's title "PAGE - BROWSER": the title
// without its last " - " part. None when there is no such part, or when it
// marks a private or guest window (so a window whose privacy cannot be told
// is never read).
std::optional<std::string> pageTitleOf(std::string_view windowTitle);

// Whether /json/version's reply comes from a browser the user sees, not a
// headless one.
bool isUserBrowser(std::string_view versionReply);

// The tabs of a /json/list reply (targets of type "page").
std::vector<Page> pages(std::string_view listReply);

// The one page with this title; none when none or several have it.
std::optional<Page> activePage(const std::vector<Page>& pages, std::string_view pageTitle);

} // namespace DevToolsTabs
