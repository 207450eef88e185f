/*
 * UTF-8 text helpers built on ICU. Most functions take a fast path for all-ASCII text and
 * otherwise convert to a UTF-16 UnicodeString or walk the bytes with U8_NEXT. Counting, cutting
 * and word splitting use Utf8Breaks, which runs a clone of a shared root-locale break iterator
 * directly over the bytes so its positions are byte offsets into the input; when no iterator can
 * be made, each of them falls back to code point or letter-run logic. prefix and words pass their
 * byte slices through sanitized so results stay valid UTF-8.
 */
#include "platform/Utf8Text.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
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

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

enum class LetterCase { lower, upper };

std::string changedCase(std::string_view text, LetterCase to)
{
    // The ASCII path shifts only the 26 letters of one case by the distance between cases: 'Q' -
    // 'A' + 'a' gives 'q'.
    if (isAscii(text)) {
        const char from = to == LetterCase::lower ? 'A' : 'a';
        const char into = to == LetterCase::lower ? 'a' : 'A';
        std::string out(text);
        for (char& c : out)
            if (c >= from && c <= from + 25) c = static_cast<char>(c - from + into);
        return out;
    }
    icu::UnicodeString u = toUnicode(text);
    // The root locale keeps results independent of the process locale.
    if (to == LetterCase::lower)
        u.toLower(icu::Locale::getRoot());
    else
        u.toUpper(icu::Locale::getRoot());
    return toUtf8(u);
}

enum class Breaks { characters, words };

// Break iterators are costly to create, so each kind is made once and every
// use works on its own clone: the shared prototype is never given text, and
// cloning it is the use ICU documents as safe from several threads.
std::unique_ptr<icu::BreakIterator> breakIterator(Breaks kind)
{
    // Each static is created once, on first use; a failed creation stays null, and every later
    // request of that kind then returns null.
    static const std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    static const std::unique_ptr<icu::BreakIterator> words = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    const auto& prototype = kind == Breaks::characters ? characters : words;
    if (!prototype) return nullptr;
    return std::unique_ptr<icu::BreakIterator>(prototype->clone());
}

// A break iterator over the UTF-8 bytes themselves (no conversion of the
// whole text); its positions are byte offsets. Invalid bytes read as U+FFFD.
class Utf8Breaks {
public:
    // A failed UText or a missing prototype leaves breaks_ null, so callers must test the object
    // before using it.
    Utf8Breaks(std::string_view text, Breaks kind) : breaks_(breakIterator(kind))
    {
        UErrorCode status = U_ZERO_ERROR;
        // The UText reads the caller's bytes in place, so `text` must outlive this object.
        utext_openUTF8(&utext_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_FAILURE(status) || !breaks_) {
            breaks_.reset();
            return;
        }
        breaks_->setText(&utext_, status);
        if (U_FAILURE(status)) breaks_.reset();
    }
    ~Utf8Breaks()
    {
        // The iterator goes first because it still points at utext_, which is closed only after
        // it.
        breaks_.reset(); // the iterator refers to the UText until it goes
        utext_close(&utext_);
    }
    Utf8Breaks(const Utf8Breaks&) = delete;
    Utf8Breaks& operator=(const Utf8Breaks&) = delete;

    icu::BreakIterator* operator->() const { return breaks_.get(); }
    explicit operator bool() const { return breaks_ != nullptr; }

private:
    UText utext_ = UTEXT_INITIALIZER;
    std::unique_ptr<icu::BreakIterator> breaks_;
};

// The text without the code points that `strip` accepts at either end.
template <typename Strip>
std::string trimmedWhere(std::string_view text, Strip strip)
{
    // Indices count UTF-16 units; moveIndex32 steps by whole code points, so a surrogate pair is
    // never split.
    const icu::UnicodeString u = toUnicode(text);
    int32_t start = 0;
    int32_t end = u.length();
    while (start < end && strip(u.char32At(start))) start = u.moveIndex32(start, 1);
    // The back loop stops at start, so a text that is all stripped characters yields an empty
    // string.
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
        // U8_NEXT yields a negative value for an ill-formed sequence, which makes the whole text
        // invalid.
        if (c < 0) return false;
    }
    return true;
}

std::string sanitized(std::string_view text)
{
    // Valid text is copied as it is, without the round trip through UTF-16.
    if (isValid(text)) return std::string(text);
    return toUtf8(toUnicode(text));
}

std::string trimmed(std::string_view text)
{
    if (isAscii(text)) { // ASCII's White_Space: tab, line feed, vertical tab, form feed, carriage return, space
        // '\t' through '\r' covers the bytes 0x09 to 0x0D.
        const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        return std::string(text);
    }
    return trimmedWhere(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string trimmedBlanks(std::string_view text)
{
    return trimmedWhere(text, [](UChar32 c) { return u_isblank(c) != 0; });
}

std::string collapsedWhitespace(std::string_view text)
{
    const icu::UnicodeString u = toUnicode(text);
    icu::UnicodeString out;
    bool pendingBlank = false;
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        const UChar32 c = u.char32At(i);
        if (u_isUWhiteSpace(c)) {
            // A blank is only pending once something has been written, and it is written only
            // before a following non-space, so "  a \n b  " becomes "a b".
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) out.append(UChar32(' '));
        pendingBlank = false;
        out.append(c);
    }
    return toUtf8(out);
}

std::string lowercased(std::string_view text)
{
    return changedCase(text, LetterCase::lower);
}

std::string uppercased(std::string_view text)
{
    return changedCase(text, LetterCase::upper);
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
            // Each later code point is lower-cased as a one-character string because a full
            // lower-case mapping can give more than one code point.
            icu::UnicodeString one(c);
            one.toLower(icu::Locale::getRoot());
            out.append(one);
        }
    }
    return toUtf8(out);
}

std::vector<std::string> uniqueCaseless(const std::vector<std::string>& texts)
{
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const auto& text : texts) {
        // The set holds lower-cased keys: ["Mail", "MAIL", "mail"] keeps only "Mail".
        if (seen.insert(lowercased(text)).second) kept.push_back(text);
    }
    return kept;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b) return true;
    // Two different ASCII texts are never canonically equal, so normalising them is skipped.
    if (isAscii(a) && isAscii(b)) return false; // ASCII is its own normal form
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd) return false;
    const icu::UnicodeString left = nfd->normalize(toUnicode(a), status);
    // Both normalisations share one status, so a failure in either makes the answer false.
    const icu::UnicodeString right = nfd->normalize(toUnicode(b), status);
    return U_SUCCESS(status) && left == right;
}

std::string composed(std::string_view text)
{
    if (isAscii(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // On any ICU failure the text is still returned, sanitised, rather than empty.
    if (U_FAILURE(status) || !nfc) return sanitized(text);
    const icu::UnicodeString out = nfc->normalize(toUnicode(text), status);
    return U_SUCCESS(status) ? toUtf8(out) : sanitized(text);
}

std::size_t length(std::string_view text)
{
    // "a\r\nb" counts 3 characters.
    if (isAscii(text)) { // every ASCII character stands alone, except CR LF
        std::size_t count = text.size();
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\r' && text[i + 1] == '\n') --count;
        return count;
    }
    Utf8Breaks breaks(text, Breaks::characters);
    // Without an iterator the count falls back to code points.
    if (!breaks) return static_cast<std::size_t>(toUnicode(text).countChar32());
    std::size_t count = 0;
    // Each boundary after the start ends one character; the first call to next gives the end of
    // the first character.
    for (int32_t p = breaks->next(); p != icu::BreakIterator::DONE; p = breaks->next()) ++count;
    return count;
}

std::string prefix(std::string_view text, std::size_t maxCharacters)
{
    if (isAscii(text)) {
        std::size_t end = 0;
        for (std::size_t count = 0; end < text.size() && count < maxCharacters; ++count)
            end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        return std::string(text.substr(0, end));
    }
    Utf8Breaks breaks(text, Breaks::characters);
    if (!breaks) {
        const icu::UnicodeString u = toUnicode(text);
        // The fallback cuts after `maxCharacters` code points; moveIndex32 stops at the end of the
        // string.
        return toUtf8(u.tempSubString(0, u.moveIndex32(0, static_cast<int32_t>(maxCharacters))));
    }
    std::size_t end = 0;
    std::size_t count = 0;
    // The loop stops once `maxCharacters` boundaries are counted, so no later text is scanned;
    // with 0 the result is empty.
    for (int32_t p = breaks->next(); p != icu::BreakIterator::DONE && count < maxCharacters; p = breaks->next()) {
        end = static_cast<std::size_t>(p);
        ++count;
    }
    // The slice ends on a boundary but may hold invalid bytes, which sanitized replaces.
    return sanitized(text.substr(0, end));
}

bool anyCodePoint(std::string_view text, bool (*test)(char32_t))
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < size;) {
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        if (test(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c))) return true;
    }
    return false;
}

bool isLetterOrNumber(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isLetterMarkOrNumber(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

std::string keptCodePoints(std::string_view text, bool (*test)(char32_t))
{
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < size;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, size, c);
        const char32_t point = c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
        // Valid code points that pass are copied as their own bytes; an invalid sequence that
        // passes as U+FFFD is written as the fixed three-byte sequence, not its original bytes.
        if (!test(point)) continue;
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

bool isNumeric(char32_t c)
{
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool startsWithLetterOrNumber(std::string_view text)
{
    if (text.empty()) return false;
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    // An invalid first sequence reads as false.
    return c >= 0 && isLetterOrNumber(static_cast<char32_t>(c));
}

std::vector<std::string_view> letterNumberRuns(std::string_view text)
{
    std::vector<std::string_view> runs;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    int32_t runStart = -1;
    int32_t i = 0;
    while (i < size) {
        const int32_t start = i;
        UChar32 c;
        if (bytes[i] < 0x80) { // most text is ASCII: skip the decoder and the property lookup
            c = bytes[i++];
        } else {
            U8_NEXT(bytes, i, size, c);
        }
        // OR-ing 0x20 folds ASCII upper case onto lower case; for other input, c > 0 leaves
        // invalid sequences, which decode negative, outside every run.
        const bool inRun = c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || (c >= '0' && c <= '9')
                                    : c > 0 && isLetterOrNumber(static_cast<char32_t>(c));
        if (inRun) {
            if (runStart < 0) runStart = start;
        } else if (runStart >= 0) {
            runs.push_back(text.substr(static_cast<std::size_t>(runStart), static_cast<std::size_t>(start - runStart)));
            runStart = -1;
        }
    }
    // A run reaching the end of the text has no separator after it and is closed here.
    if (runStart >= 0) runs.push_back(text.substr(static_cast<std::size_t>(runStart)));
    return runs;
}

std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    if (text.empty()) return out;
    Utf8Breaks breaks(text, Breaks::words);
    // Without a word iterator, words are the letter-and-number runs.
    if (!breaks) {
        for (auto run : letterNumberRuns(text)) out.emplace_back(run);
        return out;
    }
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        // Statuses below UBRK_WORD_NONE_LIMIT mark segments with no letters, numbers, kana or
        // ideographs.
        if (breaks->getRuleStatus() < UBRK_WORD_NONE_LIMIT) continue; // spaces and punctuation
        out.push_back(sanitized(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
    }
    return out;
}

} // namespace Utf8Text
