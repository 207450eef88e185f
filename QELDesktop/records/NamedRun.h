#pragma once

#include <string>
#include <string_view>
#include <vector>

// One run of a sentence; a run that names an application or site is drawn
// emphasised.
struct NamedRun {
    std::string text;
    bool isName = false;

    bool operator==(const NamedRun&) const = default;

    // The names as runs, with `separator` between them and `lastSeparator`
    // before the last one: name, ", ", name, " and ", name.
    static std::vector<NamedRun> list(const std::vector<std::string>& names, std::string_view separator,
                                      std::string_view lastSeparator);
};
