/*
 * Tests for OnContext. They cover how activity segments match expected entries by host, name or
 * identifier, and how `compute` splits a window's time into on, off, judged, neutral and vouched
 * parts with a share and a missed-expectation check. They also cover the recap, judged, vouched
 * and effort lines built from that result, the minute and count formatters, document title
 * shortening and the trajectory of steps. Last, they test `JudgedTimeline`, which records verdict
 * changes per subject and turns them into timed pieces.
 */
#include "FakeBrowserCatalog.h"
#include "judgement/OnContext.h"

#include <gtest/gtest.h>

using namespace OnContext;

namespace {

// One minute in milliseconds; all segment times are milliseconds from `kStart`.
constexpr double kMin = 60000;
constexpr double kStart = 1'700'000'000'000;

// Builds a segment from minute offsets after `kStart`; an empty name leaves `appName` unset, which
// later reads as "Unknown".
ActivitySegment seg(double fromMin, double toMin, std::string name, std::optional<std::string> bundle = std::nullopt,
    std::optional<std::string> title = std::nullopt)
{
    ActivitySegment s;
    s.startedAt = kStart + fromMin * kMin;
    s.endedAt = kStart + toMin * kMin;
    if (!name.empty()) s.appName = name;
    s.appBundle = bundle;
    s.windowTitle = title;
    return s;
}

class OnContextTest : public ::testing::Test {
protected:
    FakeBrowserCatalog browsers;

    // Every ranking uses a 600-minute window from `kStart`, so only segments starting before
    // `kStart` are clipped; the fourth argument of this helper is the vouched list and the fifth
    // the rejected list.
    OnContextResult rank(const std::vector<ActivitySegment>& segments, std::vector<std::string> expected, const std::optional<JudgedTimeline>& judged = std::nullopt,
        std::vector<std::string> vouched = {}, std::vector<std::string> rejected = {})
    {
        return compute(segments, kStart, kStart + 600 * kMin, expected, {}, {}, {}, rejected, vouched, judged, std::nullopt, browsers);
    }
};

TEST_F(OnContextTest, SegmentsMatchHostsAndNamesLeniently)
{
    const auto page = seg(0, 1, "Google Chrome", std::string("com.google.chrome"), std::string("Docs.Google.com"));
    struct Case {
        std::vector<std::string> entries;
        bool inContext;
    };
    const Case cases[] = {
        {{"docs.google.com"}, true}, {{"www.docs.google.com"}, true}, {{"site:docs.google.com"}, true}, {{"google.com"}, true},
        {{"a.docs.google.com"}, false}, {{"Google Docs"}, true}, {{"Notes / Google Docs"}, true}, {{"docs"}, true},
        {{"googledocs"}, false}, {{"web app"}, false}, {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(segmentInContext(page, c.entries, {}, {}), c.inContext) << (c.entries.empty() ? "none" : c.entries[0]);

    const auto twoWords = seg(0, 1, "", std::string("com.google.chrome"), std::string("gitlab.com"));
    // Entries in the second list are also matched, here with the two words of "Git Lab" meeting
    // the single word "gitlab".
    EXPECT_TRUE(segmentInContext(twoWords, {}, {"Git Lab"}, {})) << "a name written as two words matches one label";
    const auto app = seg(0, 1, "Code Editor", std::string("com.example.editor"), std::string("github.com"));
    // For an application that is not a browser, a host-shaped title yields no host and matches by
    // the application name only.
    EXPECT_FALSE(segHost(app)) << "a host-like title in an application is an ordinary title";
    EXPECT_TRUE(segmentInContext(app, {"Editor"}, {}, {}));
    EXPECT_TRUE(segmentInContext(seg(0, 1, "Editor Pro"), {"Code Editor Pro"}, {}, {}));
    EXPECT_TRUE(segmentInContext(app, {}, {}, {"app:com.example.editor"}));
    EXPECT_TRUE(segmentInContext(seg(0, 1, "", std::string("com.google.chrome"), std::string("vs.example.org")), {"VS"}, {}, {}))
        << "short words count when nothing longer is left";
    const auto noBundle = seg(0, 1, "Browser", std::nullopt, std::string("www.example.org"));
    EXPECT_EQ(segHost(noBundle), "example.org");
    EXPECT_EQ(segLabel(noBundle), "Browser");
    EXPECT_EQ(segLabel(seg(0, 1, "")), "Unknown");
    EXPECT_FALSE(segmentInContext(seg(0, 1, ""), {"anything"}, {}, {}));
    EXPECT_EQ(alternatives("Notes/Editor"), (std::vector<std::string>{"notes/editor"}));
    EXPECT_EQ(alternatives(" SITE:www.A.com \u00B7 b.org | c "), (std::vector<std::string>{"a.com", "b.org", "c"}));
}

TEST_F(OnContextTest, HostLikeTextHasTheShapeOfAHostName)
{
    EXPECT_TRUE(isHostLike("Docs.Example.COM"));
    EXPECT_TRUE(isHostLike("my-site.io"));
    // Rejected in turn: too long, no dot, a trailing dot, an all-numeric address, a space inside
    // or in front, an empty label between dots, and an at sign.
    for (const std::string& text : {std::string(250, 'a') + ".com", std::string("word"), std::string("example.com."), std::string("10.0.0.1"),
             std::string("exa mple.com"), std::string(" example.com"), std::string("a..com"), std::string("user@example.com")})
        EXPECT_FALSE(isHostLike(text)) << text;
}

TEST_F(OnContextTest, TheExampleRecapLine)
{
    auto editor1 = seg(0, 10, "Editor");
    editor1.docTitle = "Plan notes";
    auto editor2 = seg(20, 30, "Editor");
    editor2.docTitle = "Plan notes";
    auto editor3 = seg(40, 45, "Editor");
    editor3.docTitle = "Scratch";
    auto terminal = seg(10, 20, "Terminal");
    terminal.idleMs = 4.75 * kMin;
    const auto docs = seg(30, 30.75, "Docs");
    // The editor has 10 + 10 + 5 = 25 minutes in 3 visits, mostly on "Plan notes". The active 31
    // minutes are the 35.75 total minus the terminal's 4.75 idle. 72% is (25 + 0.75) / 35.75 on
    // Editor and Docs, so idle time stays in that share's denominator.
    const auto result = rank({editor1, terminal, editor2, docs, editor3}, {"Editor", "Docs"});
    EXPECT_EQ(recapLine(result), "Editor, Plan notes 25 min, 3 visits \u00B7 Terminal 10 min. 31 min active. 72% in your expected tools.");
    EXPECT_EQ(result.breakdown.size(), 3u);
    EXPECT_FALSE(result.breakdown[1].inContext);
}

TEST_F(OnContextTest, TimeMostlySpentOnOneUnexpectedSubjectIsMissedFromTenScoredMinutes)
{
    // Over 20 minutes, Editor is 4 (20%) and Video 12 (60%), so the expectation is missed, Video
    // is named, and no share or off time is reported.
    const auto twenty = rank({seg(0, 4, "Editor"), seg(4, 16, "Video"), seg(16, 20, "Other")}, {"Editor"});
    EXPECT_TRUE(twenty.expectationMissed);
    EXPECT_EQ(twenty.missedSubject, "Video");
    EXPECT_EQ(twenty.missedMs, 12 * kMin);
    EXPECT_EQ(twenty.pct, std::nullopt);
    EXPECT_EQ(twenty.offMs, 0);

    // Only 9 minutes are scored, fewer than ten, so nothing is missed and the share is 2 / 9 with
    // the other 7 minutes off.
    const auto nine = rank({seg(0, 2, "Editor"), seg(2, 7, "Video"), seg(7, 9, "Other")}, {"Editor"});
    EXPECT_FALSE(nine.expectationMissed);
    ASSERT_TRUE(nine.pct);
    EXPECT_DOUBLE_EQ(*nine.pct, 2.0 / 9.0);
    EXPECT_EQ(nine.offMs, 7 * kMin);

    // 7 / 20 is exactly 0.35 on and Video holds 10 / 20, and both boundary values still count as a
    // miss.
    const auto edge = rank({seg(0, 7, "Editor"), seg(7, 17, "Video"), seg(17, 20, "Other")}, {"Editor"});
    EXPECT_TRUE(edge.expectationMissed) << "an on share of exactly 0.35 and an unexplained half both count";
}

TEST_F(OnContextTest, JudgedTimeCountsOnTheWorkOnlyWithExpectations)
{
    JudgedTimeline judged;
    // The board is judged relevant for the first 12 minutes of its 20, then uncertain.
    judged.note("site:board.example", JudgedTimeline::Verdict::relevant, kStart);
    judged.note("site:board.example", JudgedTimeline::Verdict::uncertain, kStart + 12 * kMin);
    const std::vector<ActivitySegment> segments{seg(0, 20, "", std::string("com.google.Chrome"), std::string("board.example")), seg(20, 30, "Editor")};
    // Twelve judged minutes plus 10 of Editor make 22 on; the 8 uncertain minutes are neutral, so
    // the share is 22 / 22.
    const auto with = rank(segments, {"Editor"}, judged);
    EXPECT_EQ(with.judgedMs, 12 * kMin);
    EXPECT_EQ(with.neutralMs, 8 * kMin);
    EXPECT_EQ(with.onMs, 22 * kMin);
    ASSERT_TRUE(with.pct);
    EXPECT_DOUBLE_EQ(*with.pct, 1.0) << "uncertain time leaves the scored time";
    EXPECT_EQ(recapLine(with)->substr(recapLine(with)->size() - 17), "100% on the work.");
    EXPECT_EQ(with.judgedSubjects, (std::vector<JudgedSubject>{{"board.example", 12 * kMin, 12 * kMin}}));
    EXPECT_EQ(judgedLine(with), "board.example, 12 min: read as part of this work.");
    // The candidate pairs the subject's label with its judged time in whole minutes.
    EXPECT_EQ(judgedCandidate(with), (std::pair<std::string, std::int64_t>{"board.example", 12}));

    // Rejecting "editor" leaves no expected entry, so nothing counts as on and no share is given,
    // while judged time is still measured.
    const auto without = rank(segments, {"Editor"}, judged, {}, {"editor"});
    EXPECT_FALSE(without.hasExpected);
    EXPECT_EQ(without.onMs, 0);
    EXPECT_EQ(without.judgedMs, 12 * kMin);
    EXPECT_EQ(without.pct, std::nullopt);
}

TEST_F(OnContextTest, VouchedTimeLeavesTheScoreAndEffortIsScaledToTheWindow)
{
    auto chat = seg(-10, 10, "Chat");
    chat.typingMs = 4 * kMin;
    chat.charsAdded = 1000;
    // The chat segment spans 20 minutes, but only the 10 inside the window count. Its typing and
    // characters are scaled by the same half, 4 minutes and 1000 characters becoming 2 minutes and
    // 500. "chat" vouches for "Chat" regardless of case.
    const auto result = rank({chat, seg(10, 20, "Editor")}, {"Editor"}, std::nullopt, {"chat"});
    EXPECT_EQ(result.vouchedMs, 10 * kMin);
    EXPECT_EQ(result.typingMs, 2 * kMin);
    EXPECT_EQ(result.charsAdded, 500);
    EXPECT_EQ(vouchedLine(result), "Allowed for this session, not scored: Chat, 10 min.");
    EXPECT_EQ(effortLine(result), "2 min typing, 500 characters.");
    auto quiet = seg(0, 1, "Editor");
    quiet.typingMs = 59000;
    quiet.charsAdded = 199;
    // 59 seconds of typing and 199 characters produce no effort line, and a zero-length segment
    // has no effort at all.
    EXPECT_EQ(effortLine(rank({quiet}, {})), std::nullopt);
    EXPECT_FALSE(rank({seg(5, 5, "Editor")}, {}).hasEffort);
}

TEST_F(OnContextTest, FormattersRoundHalvesAwayFromZero)
{
    // 89999 ms is 1.49998 minutes and rounds to 1, while 90000 ms is 1.5 and rounds to 2. 59.5
    // minutes rounds to 60, shown as "1h 0m". Counts use comma grouping and show negatives as 0.
    EXPECT_EQ(fmtMin(89999), "1 min");
    EXPECT_EQ(fmtMin(90000), "2 min");
    EXPECT_EQ(fmtMin(59.5 * kMin), "1h 0m");
    EXPECT_EQ(fmtMin(65 * kMin), "1h 5m");
    EXPECT_EQ(fmtCount(999.5), "1,000");
    EXPECT_EQ(fmtCount(1234567), "1,234,567");
    EXPECT_EQ(fmtCount(-3), "0");
}

TEST_F(OnContextTest, ShortDocCutsBetweenCharactersAndAtALateSpace)
{
    EXPECT_EQ(shortDoc(std::string(28, 'a')), std::string(28, 'a'));
    // Up to 28 characters are kept whole; at 29 the first 28 are kept and "..." is added.
    EXPECT_EQ(shortDoc(std::string(29, 'a')), std::string(28, 'a') + "...");
    // A space late enough is used as the cut, giving the 24 characters before it; in the next case
    // the only space is too early, so the cut falls at character 28.
    EXPECT_EQ(shortDoc("Quarterly planning notes for the team"), "Quarterly planning notes...");
    EXPECT_EQ(shortDoc("Short one averyveryverylongwordthatgoesonandon"), "Short one averyveryverylongw...");
    std::string accented;
    for (int i = 0; i < 30; ++i) accented += "\u00e9";
    // Each "é" is two bytes, so keeping 28 characters means keeping 56 bytes: the cut counts
    // characters, not bytes.
    EXPECT_EQ(shortDoc(accented), accented.substr(0, 56) + "...");
}

TEST_F(OnContextTest, JudgedCandidateNeedsTenMinutesAndAPlainLabel)
{
    OnContextResult result;
    // The third field is the judged time; 9 min 59 s is too little, and 10 min 29 s gives 10.
    result.judgedSubjects = {{"Board", 0, 9 * kMin + 59000}};
    EXPECT_EQ(judgedCandidate(result), std::nullopt);
    result.judgedSubjects = {{"Board", 0, 10 * kMin + 29000}};
    EXPECT_EQ(judgedCandidate(result), (std::pair<std::string, std::int64_t>{"Board", 10}));
    // A label with an invisible zero-width character, or one of 121 characters, is refused however
    // long it was judged.
    result.judgedSubjects = {{"Bo\u200Bard", 0, 20 * kMin}};
    EXPECT_EQ(judgedCandidate(result), std::nullopt);
    result.judgedSubjects = {{std::string(121, 'b'), 0, 20 * kMin}};
    EXPECT_EQ(judgedCandidate(result), std::nullopt);
}

TEST_F(OnContextTest, TheTrajectoryMergesNeighboursAndKeepsTheLongestMiddleSteps)
{
    auto a1 = seg(0, 1, "Editor");
    a1.docTitle = "Plan";
    auto a2 = seg(1, 2, "Editor");
    a2.docTitle = "Plan";
    auto a3 = seg(2, 3, "Editor");
    a3.docTitle = "Draft";
    const auto blip = seg(3, 3 + 19.0 / 60, "Chat");
    // Segments are ordered by time, the two neighbouring "Plan" segments merge into one 2-minute
    // step, and the 19-second chat blip is dropped; a single step gives no line.
    const auto path = trajectory({a3, a1, a2, blip}, {kStart, kStart + 60 * kMin});
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].ms, 2 * kMin);
    EXPECT_EQ(trajectoryLine(path), "Plan \u2192 Draft");
    EXPECT_EQ(trajectoryLine({path[0]}), std::nullopt);

    std::vector<ActivitySegment> seven;
    const double minutes[] = {1, 5, 2, 6, 3, 7, 1};
    double at = 0;
    for (int i = 0; i < 7; ++i) {
        seven.push_back(seg(at, at + minutes[i], "App" + std::to_string(i)));
        at += minutes[i];
    }
    // Of seven steps, the first and last are kept along with the three longest middle ones (5, 6
    // and 7 minutes), in time order.
    const auto compressed = trajectory(seven, {kStart, kStart + 60 * kMin});
    std::vector<std::string> labels;
    for (const auto& step : compressed) labels.push_back(step.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"App0", "App1", "App3", "App5", "App6"}));
}

TEST(JudgedTimelineTest, NoteKeepsChangesOnlyAndPiecesClipToTheClose)
{
    using V = JudgedTimeline::Verdict;
    JudgedTimeline timeline;
    // A repeated verdict adds no mark, a first note with no verdict records nothing, and a note
    // earlier than the last mark leaves that mark's time at 6000.
    timeline.note("a", V::relevant, 1000);
    timeline.note("a", V::relevant, 2000);
    timeline.note("a", V::uncertain, 3000);
    EXPECT_EQ(timeline.marks["a"], (std::vector<JudgedTimeline::Mark>{{1000, V::relevant}, {3000, V::uncertain}}));
    timeline.note("b", std::nullopt, 100);
    EXPECT_FALSE(timeline.marks.count("b"));
    timeline.note("c", V::relevant, 6000);
    timeline.note("c", V::distracting, 5000);
    EXPECT_EQ(timeline.marks["c"].back().at, 6000);

    JudgedTimeline worked;
    worked.note("s", V::relevant, 1000);
    worked.note("s", std::nullopt, 4000);
    worked.note("s", V::distracting, 6000);
    // Relevant runs 1000..4000 for 3000, the no-verdict stretch from 4000 to 6000 gives no piece,
    // and distracting runs to the window end for 4000; the close at 7000 cuts that to 1000.
    EXPECT_EQ(worked.pieces("s", 0, 10000), (std::vector<JudgedTimeline::Piece>{{V::relevant, 3000}, {V::distracting, 4000}}));
    EXPECT_EQ(worked.pieces("s", 2000, 2500), (std::vector<JudgedTimeline::Piece>{{V::relevant, 500}}));
    worked.closedAt = 7000;
    EXPECT_EQ(worked.pieces("s", 0, 10000), (std::vector<JudgedTimeline::Piece>{{V::relevant, 3000}, {V::distracting, 1000}}));
    EXPECT_TRUE(worked.pieces("s", 8000, 10000).empty());
    const auto before = worked;
    worked.note("s", V::relevant, 7500);
    // Notes after the close leave the timeline equal to its copy.
    EXPECT_EQ(worked, before) << "closed";
}

TEST(JudgedTimelineTest, SubjectsOfSegments)
{
    FakeBrowserCatalog browsers;
    ActivitySegment page;
    // Bundle and title are trimmed first; in a browser a host-shaped title gives a lowercased
    // "site:" subject, otherwise the bundle is used as written, and a blank bundle gives none.
    page.appBundle = " com.google.Chrome ";
    page.windowTitle = "  Docs.Example.COM ";
    EXPECT_EQ(JudgedTimeline::subject(page, browsers), "site:docs.example.com");
    page.windowTitle = "Weekly plan";
    EXPECT_EQ(JudgedTimeline::subject(page, browsers), "com.google.Chrome");
    page.appBundle = "  ";
    EXPECT_EQ(JudgedTimeline::subject(page, browsers), std::nullopt);
}

} // namespace
