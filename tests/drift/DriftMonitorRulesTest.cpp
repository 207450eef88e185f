/*
 * Tests the drift monitor's rules: the ladder's pure functions (typing holds, idle grace, starting
 * rungs), talk-hold crediting and the per-episode hold budget, allow-list merging, and then
 * monitor behaviour driven through a DriftRig on a TestMainQueue whose time the tests move with
 * advanceBy. Rig tests arrange state such as mutes on disk or a stubbed page judge or classifier,
 * call begin, show an app or page, then advance the queue so the monitor's checks and timers run
 * before asserting. The last fixture puts a FocusContext over a fake accessibility reader to see
 * which pages have their text read for the classifier.
 */
#include "DriftRig.h"
#include "FakeAccessibilityReader.h"
#include "sensing/FocusContext.h"

#include "platform/UnixTime.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A fixed wall time, so the hold arithmetic below does not depend on the real clock.
const WallTime kT0 = WallTime(std::chrono::seconds(1'800'000'000));

TEST(LadderTest, TypingHoldIdleGraceAndStartingRungs)
{
    using C = Ladder::CatchClass;
    struct Row {
        const char* name;
        std::optional<Seconds> sinceKey;
        Seconds elapsed;
        C kind;
        std::optional<Seconds> hold;
    };
    const Row rows[] = {
        {"first pass earns nothing", std::nullopt, 1s, C::dual, 0s},
        {"the gap is earned", 7s, 1s, C::dual, 7s},
        {"a negative gap earns nothing", -3s, 1s, C::doorway, 0s},
        {"a key 2 s ago is not typing", 7s, 2s, C::dual, std::nullopt},
        {"rule catches earn no typing hold", 7s, 0.5s, C::rule, std::nullopt},
    };
    // An absent or negative gap gives a zero hold rather than none, a 7 s gap at 1 s elapsed is
    // credited in full, and nullopt means no typing hold at all: at 2 s elapsed, or for a rule
    // catch even at 0.5 s.
    for (const auto& row : rows) EXPECT_EQ(Ladder::typingHold(row.sinceKey, row.elapsed, row.kind), row.hold) << row.name;

    // Idle grace depends on the class: 60 s for an inferred catch, 300 s for a dual one.
    EXPECT_EQ(Ladder::idleGrace(C::inferred), 60s);
    EXPECT_EQ(Ladder::idleGrace(C::dual), 300s);
    // A dual catch starts at rung 0 even at floor 2; a floor catch starts at 1 on floor 0 and at 2
    // on floor 2; with no class, floor 1 gives rung 1.
    EXPECT_EQ(Ladder::startingRung(C::dual, 2), 0);
    EXPECT_EQ(Ladder::startingRung(C::floor, 0), 1);
    EXPECT_EQ(Ladder::startingRung(C::floor, 2), 2);
    EXPECT_EQ(Ladder::startingRung(std::nullopt, 1), 1);
    EXPECT_EQ(Ladder::dwell(C::rule, true), 6s);
}

TEST(LadderTest, TalkHoldCreditsAndTheEpisodeBudget)
{
    // Built from a start, a last activity and a cap: an ended hold is credited up to 20 s after
    // its last activity (75 + 20 = 95 s), never past the cap (30 s below), and a live one, active
    // 5 s ago, is credited the whole 100 s.
    const DriftHold ended{kT0, kT0 + 75s, 120s};
    EXPECT_EQ(ended.creditedSeconds(kT0 + 100s), 95s); // it ended 20 s after the last activity
    const DriftHold capped{kT0, kT0 + 75s, 30s};
    EXPECT_EQ(capped.creditedSeconds(kT0 + 100s), 30s);
    const DriftHold alive{kT0, kT0 + 95s, 120s};
    EXPECT_TRUE(alive.alive(kT0 + 100s));
    EXPECT_EQ(alive.creditedSeconds(kT0 + 100s), 100s);

    EpisodeHoldBudget budget;
    // The budget gives 120 s per episode: 50 + 50 + 20, then nothing; a negative request spends
    // nothing.
    EXPECT_EQ(budget.spend(50s), 50s);
    EXPECT_EQ(budget.spend(50s), 50s);
    EXPECT_EQ(budget.spend(50s), 20s);
    EXPECT_EQ(budget.spend(50s), 0s);
    EXPECT_EQ(EpisodeHoldBudget{}.spend(-5s), 0s);
}

TEST(DriftMonitorListsTest, AllowListsMergeAndDropAsWritten)
{
    // The merge drops an added entry only when it matches a base one case-insensitively ("mail"
    // against "Mail"); duplicates among the added entries stay as written.
    EXPECT_EQ(DriftMonitor::effectiveAllowList({"Mail"}, {"mail", "Notes", "Notes"}), (std::vector<std::string>{"Mail", "Notes", "Notes"}));
    EXPECT_EQ(DriftMonitor::effectiveAllowList({"Mail"}, {}), std::vector<std::string>{"Mail"});
    // Removal also ignores case ("NOTES" drops "Notes"), and entries are compared untrimmed, so "
    // Figma " survives with its spaces.
    EXPECT_EQ(DriftMonitor::withoutRemoved({" Figma ", "Notes", "site:github.com"}, {"NOTES"}),
        (std::vector<std::string>{" Figma ", "site:github.com"}));
    EXPECT_EQ(DriftMonitor::withoutRemoved({"a"}, {}), std::vector<std::string>{"a"});
    // On equal times the app is the target; the page wins only when it is newer.
    EXPECT_EQ(DriftMonitor::returnTarget(std::pair(std::string("app"), kT0), std::pair(std::string("page"), kT0)), "app");
    EXPECT_EQ(DriftMonitor::returnTarget(std::pair(std::string("app"), kT0), std::pair(std::string("page"), kT0 + 1s)), "page");
}

// The queue is declared first so it is destroyed last, after the rig and monitor that post to it.
class DriftMonitorRules : public ::testing::Test {
protected:
    TestMainQueue queue;
    DriftRig rig{queue};
    // A reference into the rig, valid only because rig is declared and so constructed before it.
    DriftMonitor& monitor = *rig.monitor;

    // Stores the session's mutes where the session apply reads them.
    void storeMutes(std::vector<Mute> mutes)
    {
        // Stored for session s1 at the queue's current time, before begin, so the session apply
        // finds them.
        SessionMutes stored{"s1", std::move(mutes), 0};
        stored.store(rig.rig.store.dir() / SessionMutes::kFileName, "s1", queue.now());
    }

    std::vector<PageJudge::Request> asks;
    void recordAsks()
    {
        // The recorder never calls the reply, so every page stays unanswered and a test can count
        // the asks.
        rig.pageJudge->ask = [this](const PageJudge::Request& request, PageJudge::Reply) { asks.push_back(request); };
    }
};

TEST_F(DriftMonitorRules, MutesApplyBySubjectPageAndEnd)
{
    // begin moves the queue 13 s on, as the assert pins, so the Spotify mute ending at now has
    // reached its end when isAllowed runs.
    const WallTime now = queue.now() + 13s;
    // Each mute has a subject, a label, a reason, an optional end and an optional page: the
    // YouTube one covers only the video abc123, and the Reddit one, 60 s from its end and with no
    // page, covers the whole site.
    storeMutes({
        {"site:youtube.com", "YouTube", Mute::Reason::needed, std::nullopt, "v:abc123"},
        {"com.spotify.client", "Spotify", Mute::Reason::needed, now, std::nullopt},
        {"site:reddit.com", "Reddit", Mute::Reason::breakTaken, now + 60s, std::nullopt},
    });
    rig.begin();
    ASSERT_EQ(queue.now(), now);
    // Every row is a caught foreground, so each checks whether a mute lets a caught subject
    // through.
    const auto page = [](std::string subject, std::optional<PageTab> tab) {
        DriftMonitor::Foreground fg;
        fg.subject = std::move(subject);
        fg.tab = std::move(tab);
        fg.reason = "caught";
        return fg;
    };
    struct Row {
        const char* name;
        DriftMonitor::Foreground fg;
        bool allowed;
    };
    const Row rows[] = {
        {"the muted page", page("site:youtube.com", PageTab{"https://www.youtube.com/watch?v=abc123", "a"}), true},
        {"another page of the site", page("site:youtube.com", PageTab{"https://www.youtube.com/watch?v=zzz", "b"}), false},
        {"a mute ending now no longer applies", page("com.spotify.client", std::nullopt), false},
        {"a mute without a page covers every page", page("site:reddit.com", PageTab{"https://www.reddit.com/r/cpp", "c"}), true},
        {"another subject", page("site:news.com", PageTab{"https://news.com/", "d"}), false},
    };
    for (const auto& row : rows) EXPECT_EQ(monitor.isAllowed(row.fg, now), row.allowed) << row.name;
    // With no foreground at all nothing is allowed.
    EXPECT_FALSE(monitor.isAllowed(std::nullopt, now));
}

TEST_F(DriftMonitorRules, ASearchIsRememberedForItsItemPagesForNineHundredSeconds)
{
    struct Row {
        const char* name;
        std::function<void(DriftRig&, TestMainQueue&)> between;
        std::optional<std::string> searchedFor;
    };
    const Row rows[] = {
        {"within 900 s", [](DriftRig&, TestMainQueue& q) { q.advanceBy(60s); }, "cmake presets"},
        {"after 900 s", [](DriftRig& r, TestMainQueue& q) {
             r.show(DriftRig::kNotes);
             q.advanceBy(901s);
         }, std::nullopt},
        {"after a visit to the home page", [](DriftRig& r, TestMainQueue& q) {
             r.showPage("https://www.youtube.com/", "YouTube");
             q.advanceBy(1s);
         }, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh queue and rig per row, so a search remembered in one row cannot carry into the
        // next.
        TestMainQueue q;
        DriftRig r{q};
        std::vector<PageJudge::Request> requests;
        r.pageJudge->ask = [&requests](const PageJudge::Request& request, PageJudge::Reply) { requests.push_back(request); };
        r.begin();
        // The search page comes first so its query is what a later item page on the site carries
        // as searchedFor; each 1 s advance lets a check see the page.
        r.showPage("https://www.youtube.com/results?search_query=cmake+presets", "cmake presets - YouTube");
        q.advanceBy(1s);
        // The step in between decides: 60 s keeps the search, 901 s away on Notes or a visit to
        // the home page drops it.
        row.between(r, q);
        r.showPage("https://www.youtube.com/watch?v=abc123", "CMake presets in depth - YouTube");
        q.advanceBy(1s);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().title, "CMake presets in depth - YouTube");
        EXPECT_EQ(requests.back().searchedFor, row.searchedFor);
    }
}

TEST_F(DriftMonitorRules, APlaceholderTitleIsNotAskedAbout)
{
    recordAsks();
    rig.begin();
    // A title that is only the site name says nothing about the video, so no ask is made; once the
    // real title appears for the same URL, one ask follows.
    rig.showPage("https://www.youtube.com/watch?v=abc123", "YouTube");
    queue.advanceBy(1s);
    EXPECT_TRUE(asks.empty());
    rig.showPage("https://www.youtube.com/watch?v=abc123", "Cat compilation - YouTube");
    queue.advanceBy(1s);
    EXPECT_EQ(asks.size(), 1u);
}

TEST_F(DriftMonitorRules, TheSwitchesDecideWhatAStoredVerdictDoes)
{
    struct Row {
        const char* name;
        std::optional<bool> rescueLive;
        std::string verdict;
        bool caught;
    };
    const Row rows[] = {
        {"relevant rescues out of the box", std::nullopt, "relevant", false},
        {"distracting is only recorded", std::nullopt, "distracting", true},
        {"with the rescue switch off nothing changes", false, "relevant", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMainQueue q;
        DriftRig r{q};
        // Set only when the row gives a value, so the first two rows run with the switch's
        // default.
        if (row.rescueLive) r.defaults.set("ZelkorPageJudgeRescueLive", *row.rescueLive);
        r.pageJudge->ask = [&row](const PageJudge::Request&, PageJudge::Reply reply) { reply(row.verdict, 0.9); };
        r.begin();
        r.showPage("https://www.youtube.com/watch?v=abc123", "Cat compilation - YouTube");
        q.advanceBy(1s);
        ASSERT_TRUE(r.monitor->lastForeground());
        // A caught page still has a reason; a relevant verdict under the default clears it and
        // records the judge as the rescue, while distracting or a disabled switch leaves the
        // catch.
        EXPECT_EQ(r.monitor->lastForeground()->reason.has_value(), row.caught);
        EXPECT_FALSE(r.monitor->lastForeground()->awaitingJudge);
        if (!row.caught) {
            EXPECT_EQ(r.monitor->lastForeground()->rescue, Distractor::Rescue::judge);
        }
    }
}

TEST_F(DriftMonitorRules, AFlagCountsOnlyForItsOwnSubject)
{
    rig.classifier->ask = [](const std::optional<std::string>& appName, auto&&, auto&&, auto&&, ForegroundClassifier::Reply reply) {
        reply(appName == "Puzzle" ? "distracting" : "relevant", 0.9);
    };
    rig.begin();
    rig.show(DriftRig::kGame);
    queue.advanceBy(1s);
    ASSERT_TRUE(monitor.lastForeground());
    EXPECT_EQ(monitor.lastForeground()->reason, "Puzzle");
    EXPECT_EQ(monitor.lastForeground()->kind, Ladder::CatchClass::inferred);

    // The classifier calls the editor relevant, so a reason here could only be the Puzzle flag
    // carried over to another subject.
    rig.show(AppInstance{105, "org.example.Editor", "Editor"});
    queue.advanceBy(1s);
    EXPECT_FALSE(monitor.lastForeground()->reason);
}

TEST_F(DriftMonitorRules, StartingTwiceLeavesOneTimerOfEachKind)
{
    rig.begin();
    const auto once = queue.pendingCount();
    monitor.start();
    queue.runUntilIdle();
    // A second start while running must add no timer: the pending count stays what the first begin
    // left.
    EXPECT_EQ(queue.pendingCount(), once);
    monitor.stop();
    EXPECT_FALSE(monitor.running());

    // A page verdict that lands after the stop guards nothing and arms no timer.
    const auto stopped = queue.pendingCount();
    const int passes = rig.passes;
    // The verdict callback fired after stop must neither run a pass nor post anything.
    rig.pageJudge->onVerdict();
    queue.runUntilIdle();
    EXPECT_EQ(queue.pendingCount(), stopped);
    EXPECT_EQ(rig.passes, passes);
}

TEST_F(DriftMonitorRules, ACheckOffTheTickKeepsTheSlowTimer)
{
    rig.begin(0s);
    // The focus change adds one pass and the 10 s tick one more, so a check off the tick must not
    // push the tick back.
    const int before = rig.passes;
    queue.advanceBy(5s);
    rig.show(DriftRig::kNotes); // a focus change checks at once, off the tick
    queue.advanceBy(5.1s);      // the 10 s tick still comes when it was due
    EXPECT_EQ(rig.passes, before + 2);
}

TEST_F(DriftMonitorRules, WithoutATokenProviderChecksRunAndStayIdle)
{
    // With no token provider the monitor keeps running and checking but stays idle, opens no
    // episode and sends no HTTP request, even after 60 s on Spotify.
    monitor.tokenProvider = nullptr;
    rig.begin();
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(60s);
    EXPECT_TRUE(monitor.running());
    EXPECT_EQ(monitor.guardState(), DriftMonitor::GuardState::idle);
    EXPECT_FALSE(monitor.openDrift());
    EXPECT_TRUE(rig.http.requests().empty());
}

TEST_F(DriftMonitorRules, AVerdictForAnotherCommitmentLeavesTheTimelineAlone)
{
    rig.begin();
    // A verdict tagged with commitment c2 changes nothing; only the same verdict for c1 adds a
    // mark.
    rig.classifier->onVerdictChange("site:news.com", "c2", ForegroundClassifier::Outcome::Verdict::distracting);
    EXPECT_TRUE(monitor.judgedTimeline().marks.empty());
    rig.classifier->onVerdictChange("site:news.com", "c1", ForegroundClassifier::Outcome::Verdict::distracting);
    EXPECT_EQ(monitor.judgedTimeline().marks.size(), 1u);
}

// ---------------------------------------------------------------- What may be read

// The monitor over an accessibility reader, asking the classifier itself.
class DriftMonitorReading : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeAccessibilityReader reader;
    // Declared before rig because the rig's services hook below uses both the reader and this slot
    // when it runs.
    std::optional<FocusContext> focus;
    DriftRig rig{queue, nullptr, std::nullopt, [this](DriftMonitor::Services& s) {
                     focus.emplace(reader, s.browsers, s.clock, WindowText::Self{"com.halvek.qel.desktop", 4242}, FocusContext::Hooks{});
                     s.focus = &*focus;
                 }};
    struct Ask {
        std::optional<std::string> host;
        std::optional<std::string> excerpt;
        ForegroundClassifier::Reply reply;
    };
    std::vector<Ask> asks;

    void SetUp() override
    {
        // Keeps each classifier ask, with its host, excerpt and unanswered reply, so the test
        // decides when asks are answered.
        rig.classifier->ask = [this](const std::optional<std::string>&, const std::optional<std::string>& host,
                                  const std::optional<std::string>&, const std::optional<std::string>& excerpt,
                                  ForegroundClassifier::Reply reply) { asks.push_back({host, excerpt, std::move(reply)}); };
        reader.addApp(DriftRig::kChrome.pid); // any message to it counts as a read
    }
};

// A page whose title says nothing is read for the classifier, unless the
// refusal list keeps its text unread: web mail and chat, a page without a
// host. The monitor's own check holds there: the page reader refuses only
// by application, and a browser is no refused application.
TEST_F(DriftMonitorReading, RefusedPagesAreAskedAboutByTitleAloneAndNeverRead)
{
    rig.begin();
    struct Row {
        const char* name;
        const char* url;
        const char* title;
        bool read;
    } rows[] = {
        {"web mail", "https://mail.google.com/mail/u/0/#inbox", "mail.google.com/mail", false},
        {"web chat", "https://web.whatsapp.com/", "web.whatsapp.com", false},
        {"chat below its host", "https://app.slack.com/client/T1", "app.slack.com/client", false},
        {"a page without a host", "file:///home/ana/notes.html", "notes.html", false},
        {"a page of work", "https://docs.example.org/pricing-draft", "docs.example.org/pricing-draft", true},
    };
    // One ask at a time: each is answered before the next subject comes.
    const auto answerAll = [this] {
        // std::exchange empties asks before the replies run, so an ask made during a reply lands
        // in the fresh vector and not in the one being walked.
        for (auto& ask : std::exchange(asks, {})) ask.reply("relevant", 0.9);
    };
    for (const auto& row : rows) {
        // Going back to Notes and answering its ask makes each row's page a fresh subject;
        // messages is reset after that so only reads for this page count.
        rig.show(DriftRig::kNotes);
        queue.advanceBy(12s);
        answerAll();
        reader.messages = 0;
        rig.showPage(row.url, row.title);
        queue.advanceBy(12s);
        EXPECT_EQ(reader.messages > 0, row.read) << row.name;
        // Refused pages are still asked about, once, but by title alone with no excerpt.
        ASSERT_EQ(asks.size(), 1u) << row.name;
        if (!row.read) {
            EXPECT_EQ(asks[0].excerpt, std::nullopt) << row.name;
        }
        answerAll();
    }
}

} // namespace
