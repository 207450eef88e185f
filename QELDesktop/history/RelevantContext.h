#pragma once

#include <string>
#include <string_view>
#include <vector>

// The editor's "relevant context" text: applications and sites separated by
// commas. Pure.
namespace RelevantContext {

struct Split {
    std::vector<std::string> apps;
    std::vector<std::string> sites;

    bool operator==(const Split&) const = default;
};

// Each comma-separated part trimmed, empty parts dropped; a part with a "."
// is a site, any other an application; both keep the order of the text.
Split split(std::string_view text);

// The apps, then the sites, in their order, empty ones dropped, joined with
// ", "; nothing gives the empty text.
std::string join(const std::vector<std::string>& apps, const std::vector<std::string>& sites);

} // namespace RelevantContext
