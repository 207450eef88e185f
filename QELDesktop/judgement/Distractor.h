#pragma once

#include "judgement/CatchClass.h"
#include "judgement/PageTab.h"
#include "records/DualUse.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class BrowserCatalog;

// The built-in knowledge of what is a distraction, and the local verdict on
// one foreground. The tables are compile-time constants; every function is
// pure (the page rescue of `judge` excepted, which asks `PageMentions`) and
// may be called from any thread, though the monitor calls them on the main
// thread.
namespace Distractor {

// What caught a foreground and how surely.
struct Catch {
    std::string label; // what the user is told drew them away
    Ladder::CatchClass kind = Ladder::CatchClass::rule;

    bool operator==(const Catch&) const = default;
};

// The catalogue's first classification of a foreground.
struct Base {
    enum class Kind { allowed, unlisted, caught };
    Kind kind = Kind::unlisted;
    std::optional<Catch> caught; // only for `caught`

    static Base allowed() { return {Kind::allowed, std::nullopt}; }
    static Base unlisted() { return {Kind::unlisted, std::nullopt}; }
    static Base catching(Catch c) { return {Kind::caught, std::move(c)}; }
    bool operator==(const Base&) const = default;
};

// Why a caught foreground is let through as work. The raw value is sent with
// a drift episode's close.
enum class Rescue { terms, page, judge };
std::string_view rawValue(Rescue rescue);
std::optional<Rescue> rescue(std::string_view raw);

// The local verdict on one foreground. The empty judgement catches, rescues
// and allows nothing.
struct Judgement {
    std::optional<Catch> caught; // none when allowed, unknown or rescued
    std::optional<Rescue> rescue;
    std::optional<DualUse::Read> dual; // whenever the page is on a dual-use site
    bool judgeable = false; // the server's page judge may look at it
    bool allowed = false; // the session's allow list names it

    bool operator==(const Judgement&) const = default;
};

// What is in front.
struct Foreground {
    std::optional<std::string> bundle;
    std::optional<std::string> appName;
    std::optional<PageTab> tab;
    std::optional<std::string> windowTitle;
    std::int32_t pid = 0; // 0 or less when unknown
};

// The live session's lists.
struct SessionLists {
    std::vector<std::string> restrict;
    std::vector<std::string> allow;
    std::vector<std::string> allowTerms; // words and phrases of the work
    std::vector<std::string> topicSites; // sites the work is about
};

// Whether the text of the focused page mentions one of the terms (an
// Accessibility read by the sensing layer, which applies `pageMatches`).
// Called synchronously on the judging thread; `pageKey` is the tab's address
// or empty.
using PageMentions = std::function<bool(std::int32_t pid, const std::string& bundle,
    const std::vector<std::string>& terms, const std::string& pageKey)>;

// ---- Tables (keys lower case; hosts without "www."; bundle identifiers exact)

struct Row {
    std::string_view key;
    std::string_view label;
};

std::span<const Row> bundles(); // distracting applications
std::span<const Row> hosts(); // distracting web services
std::span<const Row> universalRisk(); // never allowable, by host
std::span<const Row> riskNames(); // never allowable, by bare brand name
std::span<const std::string_view> titleKeywords(); // in matching order
std::span<const std::string_view> systemSurfaces(); // never judged
// The same roles on Linux desktops (shells and panels, file managers,
// settings, screen lockers, notification daemons), by the ids
// AppIdentity reports; kept beside the table above, which stays as it is.
std::span<const std::string_view> linuxSystemSurfaces();
std::span<const std::string_view> termSuffixes(); // "" first
std::span<const std::string_view> stopWords();

bool isStopWord(std::string_view word);
std::optional<std::string_view> bundleLabel(std::string_view bundle);

// ---- The catalogue

std::optional<std::string> universalRiskLabel(std::string_view host);
std::optional<std::string> riskNameLabel(std::string_view host);

// `host` as `PageTab::host` gives it (lower case, no "www.").
std::optional<Catch> hostCatch(std::string_view host);

// The entry of a user-written list that names the foreground, or nothing.
std::optional<std::string> listMatch(const std::vector<std::string>& list, const std::vector<std::string>& subjects,
    const std::optional<std::string>& host);

// `word` occurs in `text` with no letter or number on either side. Both
// sides are expected in lower case.
bool containsWord(std::string_view text, std::string_view word);

// The text lower-cased and cut into maximal runs of letters and numbers.
std::vector<std::string> tokenize(std::string_view text);

// The texts that describe the foreground for list matching, lower case.
std::vector<std::string> subjectTerms(const BrowserCatalog& browsers, const Foreground& fg);

Base baseClassify(const BrowserCatalog& browsers, const Foreground& fg, const std::vector<std::string>& sessionRestrict,
    const std::vector<std::string>& sessionAllow);

// ---- The judge

Judgement judge(const BrowserCatalog& browsers, const PageMentions& pageMentions, const Foreground& fg,
    const SessionLists& session);

// Whether a page text (its first 1500 characters) mentions one of the
// session's terms of two words or more, all within 13 consecutive tokens.
bool pageMatches(const std::vector<std::string>& terms, std::string_view text);

// "site:" and the host for a browser page with a readable host, else the
// bundle identifier: the key under which foregrounds are counted, muted,
// judged and remembered.
std::string subjectKey(const BrowserCatalog& browsers, const std::optional<std::string>& bundle,
    const std::optional<PageTab>& tab);

// A stand-in page identity ("ts:" plus a title keyword, or "tp:" plus the
// title) for browsers whose tabs cannot be read.
std::optional<std::string> titleScope(const BrowserCatalog& browsers, const std::optional<std::string>& bundle,
    const std::optional<std::string>& windowTitle);

// `token` is `word`, or differs from it by one of the term suffixes.
bool matchesForm(std::string_view token, std::string_view word);

// Every word has a matching token, all within 13 consecutive tokens.
bool withinProximity(const std::vector<std::string>& words, const std::vector<std::string>& tokens);

// The forms found in one title: its tokens and every pair of neighbouring
// tokens joined ("new", "york" also give "newyork").
class TitlePool {
public:
    explicit TitlePool(std::string_view loweredText);
    bool empty() const { return forms_.empty(); }
    bool contains(std::string_view word) const; // also by one suffix more or less

private:
    bool has(std::string_view form) const;
    std::vector<std::string> forms_;
};

} // namespace Distractor
