/*
 * Decides whether an activity segment belongs to lists of expected apps, websites or learned
 * entries. It also derives the host and the label by which segments are grouped. Each entry is
 * split into alternatives. A segment whose window title is host-like, in a listed browser or with
 * no bundle, is matched as a host. Any other segment is matched by its app name or bundle, through
 * exact equality or shared significant words. Words keep only ASCII letters and digits, and a
 * fixed set of generic words is dropped.
 */
#include "judgement/OnContext.h"

#include "platform/AsciiText.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace OnContext {

namespace {

// Only ASCII whitespace counts as blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string lowerTrimmed(std::string_view text) { return Utf8Text::trimmed(Utf8Text::lowercased(text)); }

std::string withoutWww(std::string_view text) { return std::string(AsciiText::withoutWww(text)); }

bool contains(const std::vector<std::string>& list, const std::string& item) { return std::find(list.begin(), list.end(), item) != list.end(); }

// The separators of an entry's alternatives: blanks, one "/", "·" or "|", blanks.
std::size_t separatorEnd(std::string_view text, std::size_t at)
{
    // Returns the index after the trailing blanks, or 0 when no separator starts at the given
    // position. A slash without blanks on both sides, as in a path, does not split.
    std::size_t i = at;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i == at) return 0;
    std::size_t after = 0;
    if (i < text.size() && (text[i] == '/' || text[i] == '|')) after = i + 1;
    else if (text.substr(i).starts_with("\u00B7")) after = i + 2;
    if (after == 0) return 0;
    std::size_t end = after;
    while (end < text.size() && isBlank(text[end])) ++end;
    return end > after ? end : 0;
}

} // namespace

const std::set<std::string, std::less<>>& browserBundles()
{
    // Compared against bundles that are lowercased and trimmed.
    static const std::set<std::string, std::less<>> bundles = {"com.google.chrome", "com.google.chrome.canary", "com.google.chrome.beta",
        "com.brave.browser", "com.brave.browser.beta", "com.brave.browser.nightly", "com.microsoft.edgemac", "com.microsoft.edgemac.beta",
        "com.operasoftware.opera", "com.vivaldi.vivaldi", "company.thebrowser.browser", "com.apple.safari", "com.apple.safaritechnologypreview"};
    return bundles;
}

const std::set<std::string, std::less<>>& genericWords()
{
    static const std::set<std::string, std::less<>> words = {"app", "apps", "desktop", "mac", "macos", "for", "the", "web", "online", "www", "com", "org", "net"};
    return words;
}

bool isHostLike(std::string_view text)
{
    // Text longer than 253 bytes is rejected.
    if (text.size() > 253) return false;
    // Blanks, slashes, query and fragment marks, and at-signs rule out a host.
    if (text.find_first_of(" \t\n/\\?#@") != std::string_view::npos) return false;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        pieces.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A host needs at least one dot.
    if (pieces.size() < 2) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (const auto piece : pieces) {
        // Leading, trailing or doubled dots leave an empty piece and fail.
        if (piece.empty()) return false;
        for (const char raw : piece) {
            const char c = lower(raw);
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
        }
    }
    const auto last = pieces.back();
    // The last piece must be at least two letters, so text ending in digits, such as an IPv4
    // address, fails.
    return last.size() >= 2 && std::all_of(last.begin(), last.end(), [&](char raw) {
        const char c = lower(raw);
        return c >= 'a' && c <= 'z';
    });
}

std::optional<std::string> segHost(const ActivitySegment& segment)
{
    const std::string title = lowerTrimmed(segment.windowTitle.value_or(""));
    if (title.empty() || !isHostLike(title)) return std::nullopt;
    const std::string bundle = lowerTrimmed(segment.appBundle.value_or(""));
    // An empty bundle is accepted. A named app that is not a browser never yields a host.
    if (!bundle.empty() && !browserBundles().count(bundle)) return std::nullopt;
    return withoutWww(title);
}

std::string segLabel(const ActivitySegment& segment)
{
    const std::string name = Utf8Text::trimmed(segment.appName.value_or(""));
    const std::string title = Utf8Text::trimmed(segment.windowTitle.value_or(""));
    const std::string bundle = Utf8Text::trimmed(segment.appBundle.value_or(""));
    if (!title.empty() && browserBundles().count(Utf8Text::lowercased(bundle)) && isHostLike(title)) return Utf8Text::lowercased(title);
    // Otherwise the first non-empty of app name, window title and bundle is used.
    for (const auto* candidate : {&name, &title, &bundle}) {
        if (!candidate->empty()) return *candidate;
    }
    return "Unknown";
}

std::vector<std::string> alternatives(std::string_view entry)
{
    std::string text = lowerTrimmed(entry);
    // The prefix is stripped after lowercasing, so "Site:" and "APP:" work too.
    if (text.starts_with("site:")) text.erase(0, 5);
    else if (text.starts_with("app:")) text.erase(0, 4);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Example: "site: Docs / Notes · Wiki" gives "docs", "notes" and "wiki", while "a/b" stays one
    // piece.
    for (std::size_t i = 0; i < text.size();) {
        if (const auto end = separatorEnd(text, i)) {
            pieces.push_back(text.substr(start, i - start));
            start = i = end;
            continue;
        }
        // A blank run that is no separator is passed whole: no later start
        // inside it could be one either.
        std::size_t next = i + 1;
        if (isBlank(text[i])) {
            while (next < text.size() && isBlank(text[next])) ++next;
        }
        i = next;
    }
    pieces.push_back(text.substr(start));
    std::vector<std::string> out;
    for (auto& piece : pieces) {
        std::string trimmed = withoutWww(Utf8Text::trimmed(piece));
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
    }
    return out;
}

std::vector<std::string> allWords(std::string_view text)
{
    const std::string lowered = lowerTrimmed(text);
    std::vector<std::string> words;
    std::string word;
    for (const char c : lowered) {
        // Any other byte, including any non-ASCII byte, ends a word.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::vector<std::string> significantWords(std::string_view text)
{
    const auto words = allWords(text);
    std::vector<std::string> long_, any;
    for (const auto& word : words) {
        if (genericWords().count(word)) continue;
        any.push_back(word);
        if (word.size() >= 3) long_.push_back(word);
    }
    // Example: "Notes for Mac" gives ["notes"]. "go app" has no long word, so it gives ["go"].
    return long_.empty() ? any : long_;
}

bool hostMatches(const std::string& host, const std::string& alternative)
{
    if (alternative == host) return true;
    // A host-like alternative matches itself and its subdomains only.
    if (isHostLike(alternative)) return host.ends_with("." + alternative);
    const auto words = significantWords(alternative);
    if (words.empty()) return false;
    std::vector<std::string> labels;
    std::size_t start = 0;
    while (true) {
        const auto dot = host.find('.', start);
        labels.push_back(host.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // Every significant word must be a whole dot-separated label of the host.
    if (std::all_of(words.begin(), words.end(), [&](const std::string& word) { return contains(labels, word); })) return true;
    if (words.size() == 1) return false;
    std::string joined;
    for (const auto& word : words) joined += word;
    // Several words may also appear joined as one label: "team wiki" matches a host with the label
    // "teamwiki".
    return contains(labels, joined);
}

bool segmentInContext(const ActivitySegment& segment, const std::vector<std::string>& expectedApps,
    const std::vector<std::string>& expectedWebsites, const std::vector<std::string>& learnedAllow)
{
    const bool noEntries = expectedApps.empty() && expectedWebsites.empty() && learnedAllow.empty();
    const auto host = segHost(segment);
    if (host) {
        // A page with no entries to compare is never in context.
        if (noEntries) return false;
        for (const auto* list : {&expectedApps, &expectedWebsites, &learnedAllow}) {
            for (const auto& entry : *list) {
                for (const auto& alternative : alternatives(entry)) {
                    if (hostMatches(*host, alternative)) return true;
                }
            }
        }
        return false;
    }
    const std::string app = lowerTrimmed(segment.appName.value_or(""));
    const std::string bundle = lowerTrimmed(segment.appBundle.value_or(""));
    if ((app.empty() && bundle.empty()) || noEntries) return false;
    // The bundle's words stand in when there is no app name. A bundle split at dots loses "com" as
    // a generic word.
    const auto appWords = significantWords(app.empty() ? bundle : app);
    for (const auto* list : {&expectedApps, &expectedWebsites, &learnedAllow}) {
        for (const auto& entry : *list) {
            for (const auto& alternative : alternatives(entry)) {
                // An exact alternative matches either the app name or the bundle.
                if (alternative == app || alternative == bundle) return true;
                const auto words = significantWords(alternative);
                if (words.empty() || appWords.empty()) continue;
                const bool wordsInApp = std::all_of(words.begin(), words.end(), [&](const std::string& w) { return contains(appWords, w); });
                const bool appInWords = std::all_of(appWords.begin(), appWords.end(), [&](const std::string& w) { return contains(words, w); });
                // Containment in either direction is enough: an app "Notes" matches the entry
                // "notes app", and an app "Notes Pro" matches "notes".
                if (wordsInApp || appInWords) return true;
            }
        }
    }
    return false;
}

} // namespace OnContext
