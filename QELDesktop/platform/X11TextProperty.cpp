#include "platform/X11TextProperty.h"

#include "platform/Utf8Text.h"

#include <memory>
#include <unicode/ucnv.h>

namespace X11TextProperty {

namespace {

constexpr char kEscape = '\x1B';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void appendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The ISO 8859 part a 96-character set's final byte designates (ESC - F).
const char* isoLatinPart(char final)
{
    switch (final) {
    case 'A': return "ISO-8859-1";
    case 'B': return "ISO-8859-2";
    case 'C': return "ISO-8859-3";
    case 'D': return "ISO-8859-4";
    case 'F': return "ISO-8859-7";
    case 'G': return "ISO-8859-6";
    case 'H': return "ISO-8859-8";
    case 'L': return "ISO-8859-5";
    case 'M': return "ISO-8859-9";
    case 'b': return "ISO-8859-15";
    default: return nullptr;
    }
}

struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// One byte of the right half through a single-byte ICU converter.
void appendThrough(std::string& out, UConverter& converter, unsigned char byte)
{
    UChar unit[2];
    UErrorCode status = U_ZERO_ERROR;
    const char source = static_cast<char>(byte);
    const int32_t length = ucnv_toUChars(&converter, unit, 2, &source, 1, &status);
    if (U_FAILURE(status) || length != 1 || unit[0] == 0xFFFD) {
        out += kReplacement;
        return;
    }
    appendCodePoint(out, unit[0]);
}

std::string compound(std::string_view text)
{
    // Compound text starts with ASCII on the left half and the right half of
    // Latin-1 on the right; escapes switch either half, or to raw UTF-8
    // (ESC % G ... ESC % @) as Xlib writes characters outside its sets.
    bool utf8 = false;
    bool leftKnown = true;
    enum class Right { latin1, converted, unknown } right = Right::latin1;
    Converter converter;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == static_cast<unsigned char>(kEscape)) {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2F) ++end; // intermediates
            if (end >= text.size()) break;                                              // a cut escape ends the text
            const std::string_view intermediates = text.substr(i + 1, end - i - 1);
            const char final = text[end];
            i = end;
            if (intermediates == "%") {
                utf8 = final == 'G';
                continue;
            }
            if (utf8) continue;
            if (intermediates == "(") {
                leftKnown = final == 'B' || final == 'J'; // ASCII, or its Roman twin
            } else if (intermediates == "-") {
                const char* part = isoLatinPart(final);
                UErrorCode status = U_ZERO_ERROR;
                converter.reset(part && final != 'A' ? ucnv_open(part, &status) : nullptr);
                right = final == 'A' ? Right::latin1 : (converter && U_SUCCESS(status) ? Right::converted : Right::unknown);
            } else if (!intermediates.empty() && intermediates.front() == '$') {
                // A multi-byte set: not decoded here.
                if (intermediates.find('(') != std::string_view::npos) leftKnown = false;
                else right = Right::unknown;
            }
            continue;
        }
        if (utf8) {
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            if (c == '\t' || c == '\n' || c == ' ' || (c > 0x20 && c < 0x7F && leftKnown)) out += static_cast<char>(c);
            else if (c > 0x20 && c < 0x7F) out += kReplacement;
        } else if (c >= 0xA0) {
            if (right == Right::latin1) appendCodePoint(out, c);
            else if (right == Right::converted) appendThrough(out, *converter, c);
            else out += kReplacement;
        }
        // C1 controls (0x80–0x9F), such as the direction markers, carry no text.
    }
    return out;
}

std::string latin1(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) appendCodePoint(out, c);
    return out;
}

} // namespace

std::optional<std::string> toUtf8(std::string_view bytes, Encoding encoding)
{
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    std::string out;
    switch (encoding) {
    case Encoding::utf8: out = std::string(text); break;
    case Encoding::latin1: out = latin1(text); break;
    case Encoding::compoundText: out = compound(text); break;
    }
    if (out.empty()) return std::nullopt;
    return Utf8Text::sanitized(out);
}

} // namespace X11TextProperty
