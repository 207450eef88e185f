#pragma once

#include <optional>
#include <string>

// The active tab of a web browser: its address and title, as the sensing
// layer reads them. The judgement, the monitor and the sensing layer all
// pass tabs in this one form.
struct PageTab {
    std::string url;
    std::string title;

    // The address's host, lower-cased, with one leading "www." removed;
    // nothing when the address does not parse, has no host, or the host is
    // empty after that.
    std::optional<std::string> host() const;

    bool operator==(const PageTab&) const = default;
};
