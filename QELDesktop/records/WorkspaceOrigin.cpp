/*
 * Decides where a workspace name came from by checking in order: whether the user's own text
 * mentions it as a standalone word, then whether it was added in the card, then whether it was
 * observed, and otherwise credits the coach. Added and observed names are compared through one key
 * form, lower-cased then blank-trimmed, so " Xcode " and "xcode" match.
 */
#include "records/WorkspaceOrigin.h"

#include "platform/Utf8Text.h"

#include <algorithm>

namespace WorkspaceOrigins {

namespace {

std::string key(std::string_view name)
{
    return Utf8Text::trimmedBlanks(Utf8Text::lowercased(name));
}

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The code point that ends just before `at`, or the one that starts at it.
std::string_view codePointBefore(std::string_view text, std::size_t at)
{
    // Steps back over continuation bytes (10xxxxxx) and then one byte more onto the lead byte. For
    // "é" (C3 A9) before `at` = 2, start moves to 1 and then to 0, giving both bytes; an ASCII
    // byte before `at` gives just that byte.
    std::size_t start = at;
    while (start > 0 && isContinuation(text[start - 1])) --start;
    if (start > 0) --start;
    return text.substr(start, at - start);
}

std::string_view codePointAt(std::string_view text, std::size_t at)
{
    // Takes the lead byte at `at` plus every continuation byte after it; callers only pass `at`
    // below the text's size.
    std::size_t end = at + 1;
    while (end < text.size() && isContinuation(text[end])) ++end;
    return text.substr(at, end - at);
}

bool letterOrNumber(std::string_view codePoint)
{
    return Utf8Text::anyCodePoint(codePoint, Utf8Text::isLetterOrNumber);
}

} // namespace

bool saidIt(std::string_view name, std::string_view source)
{
    const std::string needle = key(name);
    // Counts code points, not bytes, so a lone accented letter, which is two bytes, is still too
    // short.
    if (Utf8Text::length(needle) < 2) return false;
    const std::string words = Utf8Text::lowercased(source);
    const auto at = words.find(needle);
    if (at == std::string::npos) return false;
    const std::size_t end = at + needle.size();
    // Both sides are checked for a letter or number. For name "go" in "let's google it", find
    // stops at "google", where the next "o" is a letter, so the result is false even if "go"
    // stands alone later.
    if (at > 0 && letterOrNumber(codePointBefore(words, at))) return false;
    if (end < words.size() && letterOrNumber(codePointAt(words, end))) return false;
    return true;
}

WorkspaceOrigin of(std::string_view name, std::string_view source, const std::vector<std::string>& observed,
    const std::set<std::string>& added)
{
    // The source text wins over added and observed names; a name found in none of them falls to
    // the coach.
    if (saidIt(name, source)) return WorkspaceOrigin::user;
    const std::string own = key(name);
    const auto same = [&](const std::string& other) { return key(other) == own; };
    if (std::any_of(added.begin(), added.end(), same)) return WorkspaceOrigin::added;
    if (std::any_of(observed.begin(), observed.end(), same)) return WorkspaceOrigin::watched;
    return WorkspaceOrigin::coach;
}

} // namespace WorkspaceOrigins
