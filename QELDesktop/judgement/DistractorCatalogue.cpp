/*
 * Gives a foreground its first classification from the built-in tables and the session's own
 * lists. baseClassify gathers lower-case subject texts through subjectTerms, then tries in turn
 * the allow list (with the browser's own names taken out), the bundle table, the restrict list
 * and, for browsers only, the page host through hostCatch or, with no readable host, the title
 * keywords as whole words. listMatch serves both lists. The byte-level helpers decode UTF-8 with
 * the ICU macros, so word edges respect multi-byte letters.
 */
#include "judgement/Distractor.h"

#include "judgement/AlwaysAllow.h"
#include "judgement/BrowserCatalog.h"
#include "platform/AsciiText.h"
#include "platform/Utf8Text.h"
#include "records/HostMatch.h"

#include <unicode/utf8.h>

namespace Distractor {

namespace {

using AsciiText::trimmedSpacesAndTabs;
using AsciiText::withoutWww;

// Steps back one whole code point from `at` with U8_PREV. A malformed sequence yields a negative
// value and counts as no letter. In "a-b", an `at` of 2 sees "-" and returns false.
bool letterOrNumberBefore(std::string_view text, std::size_t at)
{
    if (at == 0) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto i = static_cast<int32_t>(at);
    UChar32 c;
    U8_PREV(bytes, 0, i, c);
    return c >= 0 && Utf8Text::isLetterOrNumber(static_cast<char32_t>(c));
}

// Decodes the code point that starts at `at`. The end of the text counts as a word edge, as does a
// malformed sequence.
bool letterOrNumberAt(std::string_view text, std::size_t at)
{
    if (at >= text.size()) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto i = static_cast<int32_t>(at);
    UChar32 c;
    U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
    return c >= 0 && Utf8Text::isLetterOrNumber(static_cast<char32_t>(c));
}

// Only an ASCII a to z first byte is raised, so a keyword starting with a digit, a sign or a
// multi-byte letter comes back unchanged.
std::string capitalisedFirst(std::string_view keyword)
{
    std::string out(keyword);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// The names a browser goes by, for leaving the browser itself out of the
// allow list: its application name and its display name.
std::vector<std::string> browserNames(const BrowserCatalog& browsers, const Foreground& fg)
{
    // With no app name and a bundle the catalogue cannot name, the list comes back empty.
    std::vector<std::string> names;
    if (fg.appName) names.push_back(*fg.appName);
    const std::string bundle = fg.bundle.value_or("");
    if (bundle == "com.apple.SafariTechnologyPreview")
        names.emplace_back("Safari Technology Preview");
    else if (bundle.starts_with("com.apple.Safari"))
        names.emplace_back("Safari");
    else if (auto name = browsers.chromiumName(bundle))
        names.push_back(std::move(*name));
    return names;
}

} // namespace

// An exact, case-sensitive linear scan, so callers pass lower-case words.
bool isStopWord(std::string_view word)
{
    for (auto stop : stopWords())
        if (stop == word) return true;
    return false;
}

// An exact comparison: bundle identifiers keep their case, so a differently cased identifier finds
// no row.
std::optional<std::string_view> bundleLabel(std::string_view bundle)
{
    for (const auto& row : bundles())
        if (row.key == bundle) return row.label;
    return std::nullopt;
}

// Lower-cases the host and returns the first row that hostMatches accepts. The tables are built so
// that at most one can.
std::optional<std::string> universalRiskLabel(std::string_view hostText)
{
    const std::string host = Utf8Text::lowercased(hostText);
    for (const auto& row : universalRisk())
        if (hostMatches(host, row.key)) return std::string(row.label);
    return std::nullopt;
}

std::optional<std::string> riskNameLabel(std::string_view hostText)
{
    const std::string host = Utf8Text::lowercased(hostText);
    std::vector<std::string_view> labels;
    for (std::size_t start = 0; start <= host.size();) {
        const auto dot = host.find('.', start);
        const auto end = dot == std::string::npos ? host.size() : dot;
        if (end > start) labels.emplace_back(host.data() + start, end - start);
        start = end + 1;
    }
    std::size_t first = (!labels.empty() && labels[0] == "www") ? 1 : 0;
    if (labels.size() < first + 2) return std::nullopt;
    for (const auto& row : riskNames())
        if (row.key == labels[first]) return std::string(row.label);
    return std::nullopt;
}

// The order decides the class. Dual-use work areas come first (never caught), then dual-use
// separate hosts, the distraction table, the universal risk table (the only floor catch) and last
// the brand names. The first two compare with ==, so a subdomain of a listed dual-use host falls
// through to the later tables.
std::optional<Catch> hostCatch(std::string_view host)
{
    for (auto workplace : DualUse::workplaces())
        if (host == workplace) return std::nullopt; // a dual-use site's work area is never a distraction
    for (const auto& row : DualUse::separate())
        if (host == row.host) return Catch{std::string(row.label), Ladder::CatchClass::rule};
    for (const auto& row : hosts())
        if (hostMatches(host, row.key)) return Catch{std::string(row.label), Ladder::CatchClass::rule};
    if (auto label = universalRiskLabel(host)) return Catch{std::move(*label), Ladder::CatchClass::floor};
    if (auto label = riskNameLabel(host)) return Catch{std::move(*label), Ladder::CatchClass::rule};
    return std::nullopt;
}

std::optional<std::string> listMatch(const std::vector<std::string>& list, const std::vector<std::string>& subjects,
    const std::optional<std::string>& hostValue)
{
    if (list.empty()) return std::nullopt;
    std::string subjectText;
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        if (i > 0) subjectText += " \xE2\x80\xA2 "; // " • "
        subjectText += subjects[i];
    }
    // This is empty when there is no host, which turns off both host comparisons below.
    const std::string_view host = hostValue ? std::string_view(*hostValue) : std::string_view{};

    for (const auto& written : list) {
        const std::string lowered = Utf8Text::lowercased(written);
        std::string_view entry = trimmedSpacesAndTabs(lowered);
        if (entry.empty()) continue;

        if (entry.starts_with("site:")) {
            const auto site = withoutWww(entry.substr(5));
            if (!site.empty() && !host.empty() && hostMatches(host, site)) return std::string(site);
            continue; // a "site:" entry never matches by words
        }

        entry = withoutWww(entry);
        // A dotted entry is tried against the host in both argument orders. If neither matches, it
        // still falls through to word matching.
        if (!host.empty() && entry.find('.') != std::string_view::npos) {
            if (hostMatches(host, entry) || hostMatches(entry, host)) return written;
        }

        if (subjectText.empty()) continue;
        for (const auto& word : tokenize(entry)) {
            if (Utf8Text::length(word) < 4 || isStopWord(word)) continue;
            // The separator joining the subjects holds no letters, so a found word never spans two
            // subjects.
            if (subjectText.find(word) != std::string::npos) return written;
        }
    }
    return std::nullopt;
}

// Each occurrence is tried, advancing one byte so overlapping ones count. An empty word never
// matches. In "inbox.com" the word "box.com" is found at 2 but is rejected because "n" precedes
// it.
bool containsWord(std::string_view text, std::string_view word)
{
    if (word.empty()) return false;
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (!letterOrNumberBefore(text, at) && !letterOrNumberAt(text, at + word.size())) return true;
    }
    return false;
}

std::vector<std::string> tokenize(std::string_view text)
{
    const std::string lowered = Utf8Text::lowercased(text);
    std::vector<std::string> tokens;
    for (auto run : Utf8Text::letterNumberRuns(lowered)) tokens.emplace_back(run);
    return tokens;
}

// For a browser whose tab has a readable host, the host alone is the subject and the titles are
// dropped; otherwise the tab and window titles are used. Outside browsers the app name and window
// title are used. The bundle identifier never is.
std::vector<std::string> subjectTerms(const BrowserCatalog& browsers, const Foreground& fg)
{
    std::vector<std::string> terms;
    if (browsers.isBrowser(fg.bundle.value_or(""))) {
        if (fg.tab) {
            if (auto host = fg.tab->host()) return {std::move(*host)};
            terms.push_back(Utf8Text::lowercased(fg.tab->title));
        }
        if (fg.windowTitle) terms.push_back(Utf8Text::lowercased(*fg.windowTitle));
        return terms;
    }
    if (fg.appName) terms.push_back(Utf8Text::lowercased(*fg.appName));
    if (fg.windowTitle) terms.push_back(Utf8Text::lowercased(*fg.windowTitle));
    return terms;
}

Base baseClassify(const BrowserCatalog& browsers, const Foreground& fg, const std::vector<std::string>& sessionRestrict,
    const std::vector<std::string>& sessionAllow)
{
    const auto subjects = subjectTerms(browsers, fg);
    const auto host = fg.tab ? fg.tab->host() : std::nullopt;
    const bool browser = browsers.isBrowser(fg.bundle.value_or(""));

    const auto allow = browser ? AlwaysAllow::withoutBrowserSelf(sessionAllow, browserNames(browsers, fg)) : sessionAllow;
    // The allow list is tried before every catch, so an allow entry overrides the bundle table,
    // the restrict list and every host table. The bundle table in turn outranks the restrict list.
    if (listMatch(allow, subjects, host)) return Base::allowed();
    if (auto label = bundleLabel(fg.bundle.value_or(""))) return Base::catching({std::string(*label), Ladder::CatchClass::rule});
    if (auto entry = listMatch(sessionRestrict, subjects, host)) {
        // An application restricted by its identifier is named as the user knows it.
        const bool byIdentifier = fg.bundle && Utf8Text::lowercased(*entry) == Utf8Text::lowercased(*fg.bundle);
        if (byIdentifier && fg.appName && !fg.appName->empty()) entry = *fg.appName;
        return Base::catching({std::move(*entry), Ladder::CatchClass::rule});
    }
    // Outside browsers, only the two lists and the bundle table can catch.
    if (!browser) return Base::unlisted();
    if (host) {
        if (auto caught = hostCatch(*host)) return Base::catching(std::move(*caught));
        return Base::unlisted();
    }
    // No readable address: the titles may still name the service.
    std::vector<std::string> titles;
    // The tab title is searched before the window title. Within each title, the keyword table's
    // order picks the label.
    if (fg.tab) titles.push_back(Utf8Text::lowercased(fg.tab->title));
    if (fg.windowTitle) titles.push_back(Utf8Text::lowercased(*fg.windowTitle));
    for (const auto& title : titles)
        for (auto keyword : titleKeywords())
            if (containsWord(title, keyword)) return Base::catching({capitalisedFirst(keyword), Ladder::CatchClass::rule});
    return Base::unlisted();
}

} // namespace Distractor
