/*
 * Builds and compares workspace subject keys. A typed entry becomes either a website host key or
 * an application key in trimmed, lower-cased, composed form, and equality, hashing, display labels
 * and JSON all work on that key. Equality compares keys canonically while the hash composes the
 * key first, so keys that differ only in Unicode normalization compare and hash alike.
 */
#include "records/WorkspaceSubject.h"

#include "platform/AsciiText.h"
#include "platform/Utf8Text.h"
#include "records/WorkspaceJson.h"

#include <functional>

namespace {

bool hasLetterOrDigit(std::string_view text)
{
    return Utf8Text::anyCodePoint(text, Utf8Text::isLetterOrNumber);
}

bool isNotNumeric(char32_t c) { return !Utf8Text::isNumeric(c); }

// Trimmed, lower-cased and composed: the one form keys are made in.
std::string folded(std::string_view text)
{
    return Utf8Text::composed(Utf8Text::lowercased(Utf8Text::trimmed(text)));
}

} // namespace

bool WorkspaceSubject::operator==(const WorkspaceSubject& other) const
{
    return kind == other.kind && Utf8Text::canonicallyEqual(key, other.key);
}

std::size_t WorkspaceSubject::Hash::operator()(const WorkspaceSubject& subject) const
{
    // Composing before hashing keeps Hash in step with operator==, which treats decomposed and
    // composed forms as equal. A "café" written with a combining accent therefore hashes like the
    // precomposed one.
    const std::size_t keyHash = std::hash<std::string>{}(Utf8Text::composed(subject.key));
    return keyHash * 31 + static_cast<std::size_t>(subject.kind);
}

std::string WorkspaceSubject::display() const
{
    if (kind == Kind::website) return key;
    std::string out;
    std::string_view rest = key;
    while (!rest.empty()) {
        const auto blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        // Runs of blanks produce empty words that are skipped, so "visual  studio" displays as
        // "Visual Studio" with one blank.
        if (word.empty()) continue;
        // The first character may be several bytes; only it is upper-cased, and the rest of the
        // word is copied byte for byte.
        const std::string first = Utf8Text::prefix(word, 1);
        if (!out.empty()) out += ' ';
        out += Utf8Text::uppercased(first);
        out += word.substr(first.size());
    }
    return out;
}

std::string WorkspaceSubject::tagged() const
{
    std::string out(WorkspaceSubjectKinds::rawValue(kind));
    out += ':';
    out += key;
    return out;
}

std::optional<std::string> WorkspaceSubject::normalizedHost(std::string_view input)
{
    std::string text = folded(input);
    if (const auto scheme = text.find("://"); scheme != std::string::npos) text.erase(0, scheme + 3);

    // User information ends at the last "@" before the first "/"; an "@"
    // further on belongs to the path.
    if (const auto at = text.rfind('@'); at != std::string::npos) {
        const auto slash = text.find('/');
        // In "a.com/x@y" the "@" lies after the slash, so nothing is erased and the host survives.
        if (slash == std::string::npos || at < slash) text.erase(0, at + 1);
    }
    for (const char cut : {'/', '?', '#'}) {
        if (const auto at = text.find(cut); at != std::string::npos) text.resize(at);
    }
    if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        const std::string_view port = std::string_view(text).substr(colon + 1);
        // The port goes only when everything after the last ':' is numeric. A non-numeric suffix
        // keeps its colon, and the ':' check below then rejects the host.
        if (!Utf8Text::anyCodePoint(port, isNotNumeric)) text.resize(colon);
    }
    // The example ends as "example.com".
    text = std::string(AsciiText::withoutWww(text));

    if (text.empty() || text.find(':') != std::string::npos || !hasLetterOrDigit(text)) return std::nullopt;
    // Dotless text such as "foo" is rejected; "localhost" is the one dotless host accepted.
    if (text.find('.') == std::string::npos && text != "localhost") return std::nullopt;
    return text;
}

std::optional<WorkspaceSubject> WorkspaceSubject::ofEntry(std::string_view entry)
{
    const std::string trimmed = Utf8Text::trimmed(entry);
    if (trimmed.empty()) return std::nullopt;
    // Any '.' makes the entry a website, so "node.js" becomes the host "node.js" rather than an
    // app; a dotted entry that fails host rules yields nothing rather than falling back to an app.
    if (trimmed.find('.') != std::string::npos) {
        auto host = normalizedHost(trimmed);
        if (!host) return std::nullopt;
        return WorkspaceSubject{Kind::website, std::move(*host)};
    }
    // App keys are only folded; none of the host stripping applies.
    std::string key = folded(trimmed);
    if (!hasLetterOrDigit(key)) return std::nullopt;
    return WorkspaceSubject{Kind::app, std::move(key)};
}

void to_json(nlohmann::json& json, const WorkspaceSubject& subject)
{
    json = {{"kind", WorkspaceSubjectKinds::rawValue(subject.kind)}, {"key", subject.key}};
}

void from_json(const nlohmann::json& json, WorkspaceSubject& subject)
{
    JsonFields::requireObject(json);
    subject.kind = WorkspaceJson::asEnum(JsonFields::required(json, "kind"), WorkspaceSubjectKinds::kRaw);
    subject.key = JsonFields::asString(JsonFields::required(json, "key"));
}
