#include "platform/Utf8Text.h"

#include <memory>
#include <set>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace Utf8Text {

namespace {

icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::BreakIterator> characterBreaks(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) return nullptr;
    breaks->setText(text);
    return breaks;
}

// The text without the code points that `strip` accepts at either end.
template <typename Strip>
std::string trimmedWhere(std::string_view text, Strip strip)
{
    const icu::UnicodeString u = toUnicode(text);
    int32_t start = 0;
    int32_t end = u.length();
    while (start < end && strip(u.char32At(start))) start = u.moveIndex32(start, 1);
    while (end > start) {
        const int32_t prev = u.moveIndex32(end, -1);
        if (!strip(u.char32At(prev))) break;
        end = prev;
    }
    return toUtf8(u.tempSubStringBetween(start, end));
}

} // namespace

bool isValid(std::string_view text)
{
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string sanitized(std::string_view text)
{
    if (isValid(text)) return std::string(text);
    return toUtf8(toUnicode(text));
}

std::string trimmed(std::string_view text)
{
    return trimmedWhere(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string trimmedBlanks(std::string_view text)
{
    return trimmedWhere(text, [](UChar32 c) { return u_isblank(c) != 0; });
}

std::string lowercased(std::string_view text)
{
    icu::UnicodeString u = toUnicode(text);
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

std::vector<std::string> uniqueCaseless(const std::vector<std::string>& texts)
{
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const auto& text : texts) {
        if (seen.insert(lowercased(text)).second) kept.push_back(text);
    }
    return kept;
}

std::string uppercased(std::string_view text)
{
    icu::UnicodeString u = toUnicode(text);
    u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

std::string capitalized(std::string_view text)
{
    const icu::UnicodeString u = toUnicode(text);
    icu::UnicodeString out;
    bool atWordStart = true;
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        const UChar32 c = u.char32At(i);
        if (u_isUWhiteSpace(c)) {
            out.append(c);
            atWordStart = true;
            continue;
        }
        if (atWordStart) {
            out.append(static_cast<UChar32>(u_totitle(c)));
            atWordStart = false;
        } else {
            icu::UnicodeString one(c);
            one.toLower(icu::Locale::getRoot());
            out.append(one);
        }
    }
    return toUtf8(out);
}

bool startsWithLetterOrNumber(std::string_view text)
{
    const icu::UnicodeString u = toUnicode(text);
    if (u.isEmpty()) return false;
    const UChar32 c = u.char32At(0);
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

std::size_t length(std::string_view text)
{
    const icu::UnicodeString u = toUnicode(text);
    auto breaks = characterBreaks(u);
    if (!breaks) return static_cast<std::size_t>(u.countChar32());
    std::size_t count = 0;
    for (int32_t p = breaks->next(); p != icu::BreakIterator::DONE; p = breaks->next()) ++count;
    return count;
}

std::string prefix(std::string_view text, std::size_t maxCharacters)
{
    const icu::UnicodeString u = toUnicode(text);
    auto breaks = characterBreaks(u);
    if (!breaks) return toUtf8(u.tempSubString(0, u.moveIndex32(0, static_cast<int32_t>(maxCharacters))));
    int32_t end = 0;
    std::size_t count = 0;
    for (int32_t p = breaks->next(); p != icu::BreakIterator::DONE && count < maxCharacters; p = breaks->next()) {
        end = p;
        ++count;
    }
    return toUtf8(u.tempSubString(0, end));
}

} // namespace Utf8Text
