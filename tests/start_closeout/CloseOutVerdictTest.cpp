/*
 * Checks CloseOut::Verdict::read and CloseOut::Verdict::groundingLines against tables of cases.
 * The helpers build OnContextResult recaps from a share, tracked minutes and judged milliseconds,
 * along with per-subject breakdown rows and ReadInput values; withEffort adds typing time and a
 * character count. The first test pins the limits at which read declines to answer or picks an
 * outcome and confidence. The second pins the exact sentences built from a recap and a count of
 * drift catches.
 */
#include "start_closeout/CloseOutVerdict.h"

#include <gtest/gtest.h>

using CloseOut::ReadInput;
using Confidence = SessionRead::Confidence;

namespace {

// Milliseconds per minute. Every helper takes minutes and stores milliseconds, so 20 minutes
// becomes 1,200,000 ms.
constexpr double kMin = 60000;

// A subject marked drifted counts toward the drift-caught part of the tracked time. The halfCaught
// case shows this: one drifted subject holding half the minutes makes read refuse.
OnContextResult::Subject verdictSubject(const char* label, double minutes, bool inContext, bool drifted = false, std::optional<std::string> doc = {})
{
    OnContextResult::Subject s;
    s.label = label;
    s.ms = minutes * kMin;
    s.inContext = inContext;
    s.drifted = drifted;
    s.doc = std::move(doc);
    return s;
}

// judgedMs defaults to 1 so each recap has some judged time. The "none" grounding case passes 0 to
// get the expected-tools wording.
OnContextResult verdictRecap(std::optional<double> pct, double trackedMinutes, double judgedMs = 1)
{
    OnContextResult r;
    r.pct = pct;
    r.totalMs = trackedMinutes * kMin;
    r.judgedMs = judgedMs;
    return r;
}

// planned is in minutes while activeMs is in milliseconds. The cases compare 39 or 40 minutes of
// activity against 50 planned.
ReadInput verdictInput(std::optional<OnContextResult> recap, double activeMs, std::optional<std::int64_t> planned = {}, std::int64_t drifts = 0)
{
    return ReadInput{std::move(recap), activeMs, planned, drifts};
}

OnContextResult withEffort(OnContextResult r, double typingMs, double chars)
{
    r.hasEffort = true;
    r.typingMs = typingMs;
    r.charsAdded = chars;
    return r;
}

} // namespace

TEST(CloseOutVerdictTest, RefusalsAndOutcomes)
{
    // 40 tracked minutes, split into a drifted 20-minute Notes and a clean 20-minute Mail, so
    // exactly half was drift-caught.
    OnContextResult halfCaught = verdictRecap(0.9, 40);
    halfCaught.breakdown = {verdictSubject("Notes", 20, true, true), verdictSubject("Mail", 20, true)};
    OnContextResult underHalfCaught = halfCaught;
    // Dropping the drifted subject to 19.9 minutes puts it just under half, and read answers
    // again.
    underHalfCaught.breakdown[0].ms = 19.9 * kMin;
    struct Case {
        const char* name;
        ReadInput in;
        std::optional<std::string> outcome;
        std::optional<Confidence> confidence;
    };
    // The pairs mark each limit. 299,999 ms of activity is refused and 300,000 ms is read. 13 of
    // 40 tracked minutes is refused and 14 is read. A share of 0.5 is meaningful progress and 0.49
    // is small progress. Thin effort lowers confidence at 25 tracked minutes but not at 15. One
    // drift catch lowers it to medium. So does 39 of 50 planned minutes, while 40 does not.
    for (const Case& c : {
             Case{"no recap", verdictInput(std::nullopt, 40 * kMin), {}, {}},
             Case{"no share", verdictInput(verdictRecap(std::nullopt, 40), 40 * kMin), {}, {}},
             Case{"nothing tracked", verdictInput(verdictRecap(0.9, 0), 40 * kMin), {}, {}},
             Case{"299 999 ms active", verdictInput(verdictRecap(0.9, 25), 299'999), {}, {}},
             Case{"300 000 ms active", verdictInput(verdictRecap(0.9, 25), 300'000), "meaningful_progress", Confidence::high},
             Case{"13 of 40 minutes tracked", verdictInput(verdictRecap(0.9, 13), 40 * kMin), {}, {}},
             Case{"14 of 40 minutes tracked", verdictInput(verdictRecap(0.9, 14), 40 * kMin), "meaningful_progress", Confidence::high},
             Case{"4 of 10 minutes tracked", verdictInput(verdictRecap(0.9, 4), 10 * kMin), "meaningful_progress", Confidence::low},
             Case{"more tracked than elapsed", verdictInput(verdictRecap(0.9, 60), 10 * kMin), "meaningful_progress", Confidence::high},
             Case{"half drift-caught", verdictInput(halfCaught, 40 * kMin), {}, {}},
             Case{"under half drift-caught", verdictInput(underHalfCaught, 40 * kMin), "meaningful_progress", Confidence::high},
             Case{"share 0.5", verdictInput(verdictRecap(0.5, 25), 30 * kMin), "meaningful_progress", Confidence::medium},
             Case{"share 0.49", verdictInput(verdictRecap(0.49, 25), 30 * kMin), "small_progress", Confidence::low},
             Case{"0.9 without effort figures", verdictInput(verdictRecap(0.9, 25), 30 * kMin), "meaningful_progress", Confidence::high},
             Case{"0.9 with thin effort", verdictInput(withEffort(verdictRecap(0.9, 25), 30'000, 120), 30 * kMin), "meaningful_progress", Confidence::medium},
             Case{"thin effort needs 20 tracked minutes", verdictInput(withEffort(verdictRecap(0.9, 15), 30'000, 120), 30 * kMin), "meaningful_progress",
                 Confidence::high},
             Case{"0.9 with one catch", verdictInput(verdictRecap(0.9, 25), 30 * kMin, std::nullopt, 1), "meaningful_progress", Confidence::medium},
             Case{"39 of 50 planned", verdictInput(verdictRecap(0.9, 25), 39 * kMin, 50), "meaningful_progress", Confidence::medium},
             Case{"40 of 50 planned", verdictInput(verdictRecap(0.9, 25), 40 * kMin, 50), "meaningful_progress", Confidence::high},
         }) {
        const auto read = CloseOut::Verdict::read(c.in);
        // This is ASSERT, not EXPECT, so a mismatch ends the test before the dereference of
        // c.outcome or c.confidence below.
        ASSERT_EQ(read.has_value(), c.outcome.has_value()) << c.name;
        // A refusal has no outcome or confidence to compare.
        if (!read) continue;
        EXPECT_EQ(read->outcome, *c.outcome) << c.name;
        EXPECT_EQ(read->confidence, *c.confidence) << c.name;
    }
}

TEST(CloseOutVerdictTest, GroundingLines)
{
    // Three of the four subjects are in context, yet only Notes and Mail are named. The 0.875
    // share must show as 88, which rounds the half up.
    OnContextResult three = verdictRecap(0.875, 25);
    three.breakdown = {verdictSubject("Notes", 10, true), verdictSubject("Slack", 5, false), verdictSubject("Mail", 5, true),
        verdictSubject("Docs", 5, true)};
    // judgedMs is 0, and the only in-context subject drifted. The line therefore switches to the
    // expected-tools wording and names no subject.
    OnContextResult none = verdictRecap(0.87, 25, 0);
    none.breakdown = {verdictSubject("Slack", 5, false), verdictSubject("Notes", 5, true, true)};
    // 90,000 ms of typing is shown as 2 min. The document named comes from the in-context Pages
    // row, not the out-of-context Safari row.
    OnContextResult typing = withEffort(verdictRecap(0.9, 25), 90'000, 150);
    typing.breakdown = {verdictSubject("Safari", 5, false, false, std::string("Other page")), verdictSubject("Pages", 10, true, false, std::string("Chapter notes"))};
    // With no typing time the effort line becomes a written count with a thousands separator. Its
    // document comes from an out-of-context subject. No subject is named in the share line because
    // none is in context.
    OnContextResult wrote = withEffort(verdictRecap(0.9, 25), 0, 1234);
    wrote.breakdown = {verdictSubject("Safari", 5, false, false, std::string("Chapter notes"))};
    struct Case {
        const char* name;
        OnContextResult recap;
        std::int64_t drifts;
        std::vector<std::string> lines;
    };
    for (const Case& c : {
             // A drift line appears only when there is no effort line: wrote with one catch still
             // gives two lines. Without a share, the effort and drift lines stand alone.
             Case{"two of three named, 0.875 as 88", three, 0, {"88% of your time was on the work (Notes, Mail)."}},
             Case{"none named, no judged time", none, 0, {"87% of your time was in your expected tools."}},
             Case{"typing line with the in-context document", typing, 0,
                 {"90% of your time was on the work (Pages).", "You were typing for 2 min of this session, mostly in Chapter notes."}},
             Case{"written count, any document", wrote, 0, {"90% of your time was on the work.", "You wrote 1,234 characters, mostly in Chapter notes."}},
             Case{"one catch with effort: no drift line", wrote, 1,
                 {"90% of your time was on the work.", "You wrote 1,234 characters, mostly in Chapter notes."}},
             Case{"one catch without effort", verdictRecap(0.9, 25), 1, {"90% of your time was on the work.", "Zelkor caught you off task once."}},
             Case{"three catches", verdictRecap(0.9, 25), 3, {"90% of your time was on the work.", "Zelkor caught you off task 3 times."}},
             Case{"no share: effort and drift", withEffort(verdictRecap(std::nullopt, 25), 120'000, 0), 2,
                 {"You were typing for 2 min of this session.", "Zelkor caught you off task 2 times."}},
         }) {
        // The whole vectors are compared, so the order and number of lines matter as well as the
        // wording.
        EXPECT_EQ(CloseOut::Verdict::groundingLines(c.recap, c.drifts), c.lines) << c.name;
    }
}
