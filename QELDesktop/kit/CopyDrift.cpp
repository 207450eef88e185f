// What the user reads about a drift, an away return and a session outcome.
#include "kit/Copy.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Copy {

namespace {

// Minutes a blocked item opens for; shared by the override button and the hold prompt so both say
// the same number.
constexpr int kOverrideMinutes = 10;
// Minutes a break keeps an app open for, as stated in driftBreakAck.
constexpr int kBreakMinutes = 15;

// Whole numbers from arbitrary seconds: a non-finite value counts as 0 and
// a huge one is clamped, so the text never overflows.
std::int64_t clampedWhole(double value)
{
    if (!std::isfinite(value)) return 0;
    constexpr double kLimit = 9.0e18;
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

std::int64_t rounded(double value)
{
    return clampedWhole(std::round(value)); // halves away from zero
}

// Truncates toward zero, so 119 seconds over 60 gives 1, while rounded would give 2.
std::int64_t cut(double value)
{
    return clampedWhole(std::trunc(value));
}

// One row of outcome words: the stored outcome code, its short label, and the sentence shown after
// a session.
struct OutcomeWords {
    std::string_view code;
    std::string_view label;
    std::string_view recap;
};

// Two codes, meaningful_progress and progressed, share the same words. The lookup is by exact code
// match.
constexpr std::array<OutcomeWords, 9> kOutcomes{{
    {"completed", "Done", "Done. You finished it."},
    {"meaningful_progress", "Real progress", "Real progress. You moved it."},
    {"progressed", "Real progress", "Real progress. You moved it."},
    {"small_progress", "A little", "A little progress. Still counts."},
    {"blocked", "Blocked", "Logged as blocked. Good to know what\u2019s in the way."},
    {"stopped", "Had to stop", "Stopped for a real reason. Zelkor leaves it out of your patterns."},
    {"abandoned", "Let it go", "Let go. Clean call, on to the next."},
    {"rescheduled", "Park it", "Parked for later. Noted."},
    {"missed", "Missed", "Marked missed. Tomorrow\u2019s a fresh start."},
}};

// Linear search over the nine rows. The pointer refers into the static table and stays valid; it
// is null for any code not listed.
const OutcomeWords* outcomeWords(std::string_view code)
{
    for (const auto& words : kOutcomes) {
        if (words.code == code) return &words;
    }
    return nullptr;
}

} // namespace

std::string overrideButton()
{
    // Built once on first call and then returned as a copy.
    static const std::string text = "Open it for " + std::to_string(kOverrideMinutes) + " minutes";
    return text;
}

std::string driftAskTitle(std::string_view name)
{
    const std::string n = Utf8Text::trimmed(name);
    if (n.empty()) return "Is this part of the work?";
    return "Is " + n + " part of this?";
}

std::string driftDualTitle(const std::optional<std::string>& site, std::optional<DualUse::Page> page,
                           std::string_view label)
{
    // A search page wins whatever the site is. An item page is named by its site, with any site
    // other than the forum or social one called a video.
    if (page == DualUse::Page::search) return "Is this search part of this?";
    if (page == DualUse::Page::item) {
        if (site == DualUse::forumSite()) return "Is this thread part of this?";
        if (site == DualUse::socialSite()) return "Is this post part of this?";
        return "Is this video part of this?";
    }
    // With no page kind, or a kind not listed, the general question about the label is asked.
    return driftAskTitle(label); // the label is trimmed there
}

std::string driftStillTitle(std::string_view name, bool isSite)
{
    const std::string n = Utf8Text::trimmed(name);
    if (n.empty()) return "Still off it";
    // isSite chooses the preposition: "Still on example" for a site, "Still in example" for an
    // app.
    return std::string("Still ") + (isSite ? "on" : "in") + " " + n;
}

std::string driftAllowedBeforeBody(std::string_view name)
{
    const std::string n = Utf8Text::trimmed(name);
    if (n.empty()) return "You\u2019ve said before this is part of it.";
    return n + " again. You\u2019ve said before this is part of it.";
}

std::string driftChoiceForWorkSite(std::string_view name)
{
    const std::string n = Utf8Text::trimmed(name);
    if (n.empty()) return "The whole site is for the work";
    return "All of " + n + " is for the work";
}

std::string driftConfirmBody(std::string_view name)
{
    const std::string n = Utf8Text::trimmed(name);
    if (n.empty()) return "Instead of the work.";
    return n + ", instead of the work.";
}

std::optional<std::string> driftCommitment(std::string_view title)
{
    const std::string t = Utf8Text::trimmed(title);
    if (t.empty()) return std::nullopt;
    return "On: " + t;
}

std::string driftNeedAck(std::string_view name)
{
    const std::string n = Utf8Text::trimmed(name);
    if (n.empty()) return "Kept open for this session.";
    return n + " stays open for this session.";
}

std::string driftPageAck(std::string_view name, bool video)
{
    const std::string n = Utf8Text::trimmed(name);
    if (video) {
        if (n.empty()) return "This video stays open for this session. Other videos are still caught.";
        // The name goes inside the sentence, for example "Other … videos are still caught", so
        // only the one video is kept open.
        return "This video stays open for this session. Other " + n + " videos are still caught.";
    }
    if (n.empty()) return "This page stays open for this session. The rest of the site is still caught.";
    return "This page stays open for this session. The rest of " + n + " is still caught.";
}

std::string driftBreakAck(std::string_view name)
{
    const std::string n = Utf8Text::trimmed(name);
    const std::string minutes = std::to_string(kBreakMinutes);
    if (n.empty()) return "Kept open for " + minutes + " minutes.";
    return n + " stays open for " + minutes + " minutes.";
}

std::string blockHold(double seconds)
{
    // The hold length is rounded to whole seconds, so 2.5 reads "Hold 3s".
    return "Hold " + std::to_string(rounded(seconds)) + "s to open for " + std::to_string(kOverrideMinutes) + " minutes";
}

std::string ladderRowLine()
{
    return "A warning at " + std::to_string(30) + " seconds, again at " + std::to_string(60) + ", and the screen at " +
           std::to_string(90) + "; " + "a site Zelkor knows is a distraction gets a card within " + std::to_string(3) +
           " seconds.";
}

std::string awaySpan(double seconds)
{
    // Minutes are rounded first, and hours are then rounded from those minutes. 3570 seconds is
    // 59.5, which rounds to 60 and gives "an hour". 5400 seconds is 90 minutes, and 1.5 rounds to
    // "2 hours".
    const std::int64_t m = rounded(seconds / 60);
    if (m > 59) {
        const std::int64_t h = rounded(static_cast<double>(m) / 60);
        if (h == 1) return "an hour";
        return std::to_string(h) + " hours";
    }
    // Under the hour the rounded minutes are shown, so 20 seconds reads "0 minutes".
    if (m == 1) return "a minute";
    return std::to_string(m) + " minutes";
}

std::string awayReturnTitle(Away::Cause cause, double seconds)
{
    const std::string span = awaySpan(seconds);
    switch (cause) {
    case Away::Cause::slept: return "Your Mac slept " + span + " ago, so I stopped the clock.";
    case Away::Cause::locked: return "Your screen locked " + span + " ago, so I stopped the clock.";
    case Away::Cause::idle: return "Nothing touched this Mac for " + span + ", so I stopped the clock.";
    }
    // Reached only for a cause outside the listed enumerators; the title is then empty.
    return {};
}

std::string fmtMinutes(double seconds)
{
    // Unlike awaySpan, minutes are truncated, not rounded. 5430 seconds is 90 minutes and reads
    // "1h 30m"; 7200 seconds reads "2 hours".
    const std::int64_t m = cut(seconds / 60);
    // Negative durations read as zero; zero itself falls to the plural branch and reads "0
    // minutes" too.
    if (m < 0) return "0 minutes";
    if (m == 1) return "1 minute";
    if (m < 60) return std::to_string(m) + " minutes";
    const std::int64_t h = m / 60;
    const std::int64_t r = m % 60;
    if (r != 0) return std::to_string(h) + "h " + std::to_string(r) + "m";
    if (h == 1) return "1 hour";
    return std::to_string(h) + " hours";
}

std::string outcomeLabel(std::string_view code)
{
    if (const auto* words = outcomeWords(code)) return std::string(words->label);
    // A code missing from the table is shown through Utf8Text::capitalized instead of being
    // hidden.
    return Utf8Text::capitalized(code);
}

std::string outcomeRecap(std::string_view code)
{
    if (const auto* words = outcomeWords(code)) return std::string(words->recap);
    // Unknown codes have no recap sentence, only an empty string.
    return {};
}

std::string plannedVsActual(int planned, int actual)
{
    return "Planned " + std::to_string(planned) + " min. Took " + std::to_string(actual) + ".";
}

std::string overtimeNote(int minutes)
{
    std::string span;
    if (minutes < 60) {
        span = std::to_string(minutes) + "m";
    } else {
        // From an hour up, the minutes are always written, so 120 reads "2h 0m" and 125 reads "2h
        // 5m".
        span = std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
    }
    return span + " past your plan. Still protected, and it ends when you end it.";
}

} // namespace Copy
