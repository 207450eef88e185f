#pragma once

#include <string_view>

// Small comparisons and cuts for text whose meaningful letters are ASCII:
// header names, bundle and desktop ids, host names and catalogue keys.
// Bytes outside ASCII are compared and kept as they are. Pure.
namespace AsciiText {

// Equal when A-Z and a-z are taken as the same letters.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Without one leading "www." (lower case, as hosts are compared).
std::string_view withoutWww(std::string_view host);

// Without leading and trailing blanks and tabs; other white space stays.
std::string_view trimmedSpacesAndTabs(std::string_view text);

} // namespace AsciiText
