/*
 * Byte-wise ASCII helpers on string views; withoutWww and the trim return views into their input,
 * so those must not outlive it.
 */
#include "platform/AsciiText.h"

#include <algorithm>

namespace AsciiText {

namespace {

char folded(char c)
{
    // Only A-Z is shifted; other bytes, including non-ASCII ones, compare unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

std::string_view withoutWww(std::string_view host)
{
    if (host.starts_with("www.")) host.remove_prefix(4);
    return host;
}

std::string_view trimmedSpacesAndTabs(std::string_view text)
{
    while (!text.empty() && isSpaceOrTab(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpaceOrTab(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace AsciiText
