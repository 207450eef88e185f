/*
 * Reaches the local verdict on a foreground. judge skips foregrounds with no bundle, this app
 * itself and system surfaces, then classifies with baseClassify. A caught browser page may be
 * rescued as work: first by the session's terms against the dual-use query and the titles through
 * TitlePool, then by the slower page-text read through the PageMentions callback. Whatever stays
 * caught on a dual-use site is graded by page kind and topic sites. matchesSomeForm supplies the
 * one-suffix word forms shared by TitlePool, matchesForm, withinProximity and pageMatches, while
 * subjectKey and titleScope give the keys foregrounds are tracked under.
 */
#include "judgement/Distractor.h"

#include "judgement/BrowserCatalog.h"
#include "platform/AppFolders.h"
#include "platform/RawValueTable.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <array>

namespace Distractor {

namespace {

// pageMatches tokenizes only this many characters from the start of the page text.
constexpr std::size_t kPageTextCharacters = 1500;
constexpr std::size_t kProximityWindow = 13; // all words within 13 consecutive tokens

// Maps each rescue to the string sent with a drift episode's close. rescue() returns nothing for a
// string missing from this table.
constexpr RawValueTable<Rescue, 3> kRescueRaw{{{
    {Rescue::terms, "terms"},
    {Rescue::page, "page"},
    {Rescue::judge, "judge"},
}}};

bool isSystemSurface(std::string_view bundle)
{
    for (auto surface : systemSurfaces())
        if (surface == bundle) return true;
    return false;
}

// `candidate` differs from `word` by one suffix added or (when the word ends
// with it and is longer) removed; `has` says whether a form is present.
template <typename Has>
bool matchesSomeForm(std::string_view word, Has&& has)
{
    if (has(word)) return true;
    // The empty suffix is skipped because has(word) above already covered it. Only one suffix
    // applies at a time: the token "tested" does not meet the word "testing", since "testing"
    // minus "ing" is "test", not "tested".
    std::string form;
    for (auto suffix : termSuffixes()) {
        if (suffix.empty()) continue;
        form.assign(word).append(suffix);
        if (has(std::string_view(form))) return true;
        if (word.size() > suffix.size() && word.ends_with(suffix) && has(word.substr(0, word.size() - suffix.size())))
            return true;
    }
    return false;
}

// A single-word term too short or too general to stand for the work.
bool weakTerm(const std::vector<std::string>& words)
{
    // Only single-word terms can be weak. "api" (three letters) and "work" (a stop word) are weak,
    // while no two-word term is.
    return words.size() == 1 && (Utf8Text::length(words[0]) < 4 || isStopWord(words[0]));
}

} // namespace

std::string_view rawValue(Rescue value) { return kRescueRaw.raw(value); }
std::optional<Rescue> rescue(std::string_view raw) { return kRescueRaw.value(raw); }

// The match is asymmetric: suffixes are added to or removed from `word` only, and the token must
// equal one of those forms.
bool matchesForm(std::string_view token, std::string_view word)
{
    return matchesSomeForm(word, [token](std::string_view form) { return form == token; });
}

// Expects lower-case input, since nothing is lowered here. It stores each token and each joined
// neighbour pair in title order, which is at most twice the token count.
TitlePool::TitlePool(std::string_view loweredText)
{
    const auto tokens = Utf8Text::letterNumberRuns(loweredText);
    forms_.reserve(tokens.size() * 2);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        forms_.emplace_back(tokens[i]);
        if (i + 1 < tokens.size()) forms_.push_back(std::string(tokens[i]).append(tokens[i + 1]));
    }
}

// A linear search over the stored forms.
bool TitlePool::has(std::string_view form) const
{
    return std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

// Because joined pairs are in the pool, a term word "newyork" matches the title "new york", and
// through a suffix also "new yorks".
bool TitlePool::contains(std::string_view word) const
{
    return matchesSomeForm(word, [this](std::string_view form) { return has(form); });
}

bool withinProximity(const std::vector<std::string>& words, const std::vector<std::string>& tokens)
{
    if (words.empty()) return false;
    struct Hit {
        std::size_t position;
        std::size_t word;
    };
    std::vector<Hit> hits;
    // Collects every position where each word matches, and a word with no hit ends the search
    // early. One token may hit several words, so a repeated word in a term can be met by a single
    // token.
    for (std::size_t w = 0; w < words.size(); ++w) {
        bool found = false;
        for (std::size_t p = 0; p < tokens.size(); ++p) {
            if (!matchesForm(tokens[p], words[w])) continue;
            hits.push_back({p, w});
            found = true;
        }
        if (!found) return false;
    }
    // Sorting by position lets the sliding window below scan the hits left to right.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.position < b.position; });

    std::vector<std::size_t> inside(words.size(), 0);
    std::size_t covered = 0;
    std::size_t left = 0;
    // A two-pointer window: `inside` counts hits per word inside the window, and `covered` counts
    // the words with at least one. Once all words are covered, the span is checked and the window
    // shrinks from the left until a word drops out. Positions 2 and 14 differ by 12 and pass; 2
    // and 15 differ by 13 and fail.
    for (std::size_t right = 0; right < hits.size(); ++right) {
        if (inside[hits[right].word]++ == 0) ++covered;
        while (covered == words.size()) {
            if (hits[right].position - hits[left].position < kProximityWindow) return true;
            if (--inside[hits[left].word] == 0) --covered;
            ++left;
        }
    }
    return false;
}

// Needs at least two page tokens. Terms are tokenized here, so case and punctuation do not matter.
// A term of one word, or with a stop word among its words, is skipped whole.
bool pageMatches(const std::vector<std::string>& terms, std::string_view text)
{
    const auto tokens = tokenize(Utf8Text::prefix(text, kPageTextCharacters));
    if (tokens.size() < 2) return false;
    for (const auto& term : terms) {
        const auto words = tokenize(term);
        if (words.size() < 2) continue; // one word is too weak a sign in a whole page
        if (std::any_of(words.begin(), words.end(), [](const std::string& w) { return isStopWord(w); })) continue;
        if (withinProximity(words, tokens)) return true;
    }
    return false;
}

std::string subjectKey(const BrowserCatalog& browsers, const std::optional<std::string>& bundle,
    const std::optional<PageTab>& tab)
{
    if (bundle && tab && browsers.isBrowser(*bundle)) {
        if (auto host = tab->host()) return "site:" + *host;
    }
    // With no bundle the key is the empty string.
    return bundle.value_or("");
}

std::optional<std::string> titleScope(const BrowserCatalog& browsers, const std::optional<std::string>& bundle,
    const std::optional<std::string>& windowTitle)
{
    // Applies only to web browsers that isChromium and isSafari both reject.
    if (!bundle || !browsers.isWebBrowser(*bundle) || browsers.isChromium(*bundle) || browsers.isSafari(*bundle))
        return std::nullopt;
    if (!windowTitle) return std::nullopt;
    const std::string title = Utf8Text::trimmed(Utf8Text::lowercased(*windowTitle));
    if (title.empty()) return std::nullopt;
    for (auto keyword : titleKeywords())
        if (containsWord(title, keyword)) return "ts:" + std::string(keyword);
    // The first title keyword found as a whole word gives "ts:"; otherwise the whole lowered,
    // trimmed title is used, so "Quarterly Report " becomes "tp:quarterly report".
    return "tp:" + title;
}

Judgement judge(const BrowserCatalog& browsers, const PageMentions& pageMentions, const Foreground& fg,
    const SessionLists& session)
{
    // These foregrounds get the empty judgement: no catch, no rescue, no dual-use read and not
    // allowed.
    if (!fg.bundle || *fg.bundle == AppFolders::kAppId || isSystemSurface(*fg.bundle)) return {};
    const std::string& bundle = *fg.bundle;

    const bool browser = browsers.isBrowser(bundle);
    std::optional<DualUse::Read> dual;
    // `dual` is only ever set when a tab is present, which the host read at the restrict check
    // relies on.
    if (browser && fg.tab) dual = DualUse::read(fg.tab->url);

    Base base = baseClassify(browsers, fg, session.restrict, session.allow);
    // The field order is catch, rescue, dual-use read, judgeable, allowed. An allowed or unlisted
    // foreground still carries its dual-use read.
    if (base.kind == Base::Kind::allowed) return {std::nullopt, std::nullopt, dual, false, true};
    if (base.kind == Base::Kind::unlisted) return {std::nullopt, std::nullopt, dual, false, false};
    const Catch caught = std::move(*base.caught);

    // A dual-use feed or home page is never rescued by terms. Any other page, or a site that is
    // not dual-use, may be.
    const bool pageMayBeWork = !dual || (dual->page != DualUse::Page::feed && dual->page != DualUse::Page::home);
    if (browser && !session.allowTerms.empty() && pageMayBeWork) {
        std::vector<std::vector<std::string>> termWords;
        termWords.reserve(session.allowTerms.size());
        for (const auto& term : session.allowTerms) termWords.push_back(tokenize(term));

        std::vector<const std::string*> candidates;
        // Candidates are tried in order: the dual-use search query, the tab title, the window
        // title. The first candidate whose pool holds every word of one term rescues the page, and
        // terms that tokenize to nothing or are weak are skipped.
        if (dual && dual->query) candidates.push_back(&*dual->query);
        if (fg.tab) candidates.push_back(&fg.tab->title);
        if (fg.windowTitle) candidates.push_back(&*fg.windowTitle);
        for (const auto* candidate : candidates) {
            const std::string lowered = Utf8Text::lowercased(*candidate);
            if (lowered.empty()) continue;
            const TitlePool pool(lowered);
            if (pool.empty()) continue;
            for (const auto& words : termWords) {
                if (words.empty() || weakTerm(words)) continue;
                const bool all = std::all_of(words.begin(), words.end(), [&pool](const std::string& w) { return pool.contains(w); });
                if (all) return {std::nullopt, Rescue::terms, dual, false, false};
            }
        }

        // The costlier read of the page itself comes only after the titles failed.
        if (fg.pid > 0 && pageMentions && pageMentions(fg.pid, bundle, session.allowTerms, fg.tab ? fg.tab->url : std::string()))
            return {std::nullopt, Rescue::page, dual, false, false};
    }

    // Off dual-use sites, the plain catch stands.
    if (!dual) return {caught, std::nullopt, std::nullopt, false, false};
    // A page the session's restrict list names keeps its plain catch.
    const bool restricted = listMatch(session.restrict, subjectTerms(browsers, fg), fg.tab->host()).has_value();
    // A catch named by the restrict list, or of any class but rule (such as a floor catch from the
    // universal risk table), is kept unchanged.
    if (restricted || caught.kind != Ladder::CatchClass::rule) return {caught, std::nullopt, dual, false, false};

    // On a topic site, every page but the feed is softened to a dual catch. It is judgeable unless
    // it is the home page.
    if (dual->page != DualUse::Page::feed) {
        const bool topic = std::any_of(session.topicSites.begin(), session.topicSites.end(),
            [&dual](const std::string& entry) { return DualUse::site(entry) == dual->site; });
        if (topic)
            return {Catch{caught.label, Ladder::CatchClass::dual}, std::nullopt, dual, dual->page != DualUse::Page::home, false};
    }
    // Feeds and other pages keep the plain catch, and home pages become a doorway catch. Search,
    // item and listing pages fall through to a rule catch that the server's page judge may look
    // at.
    switch (dual->page) {
    case DualUse::Page::feed:
    case DualUse::Page::other:
        return {caught, std::nullopt, dual, false, false};
    case DualUse::Page::home:
        return {Catch{caught.label, Ladder::CatchClass::doorway}, std::nullopt, dual, false, false};
    case DualUse::Page::search:
    case DualUse::Page::item:
    case DualUse::Page::listing:
        break;
    }
    return {Catch{caught.label, Ladder::CatchClass::rule}, std::nullopt, dual, true, false};
}

} // namespace Distractor
