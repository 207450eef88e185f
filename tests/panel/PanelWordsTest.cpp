/*
 * Checks the words and colours PanelModel derives from a MacStatus, using the fixture's shared
 * status, model and queue. The main table encodes a precedence among moods. Signed out beats
 * paused, and a user pause beats missing accessibility. Missing accessibility beats a live
 * session, a paused session beats drifting, and a stuck session still counts as guarded. Each row
 * rebuilds status and calls model.refresh before reading mood, badge, headline and detail. Other
 * tests cover time left against a planned end, the receipt a workspace preparation lists, and an
 * update row that installs nothing while a session is active.
 */
#include "PanelFixture.h"

using namespace std::chrono_literals;
using Mood = PanelModel::Mood;
using Palette::Color;

namespace {

class PanelWordsTest : public PanelFixture {
protected:
    // Builds an active session with a fixed id and the given state word; callers set only the
    // times they need.
    static SessionView::Active session(const std::string& state)
    {
        SessionView::Active active;
        active.sessionId = "s1";
        active.state = state;
        return active;
    }
};

TEST_F(PanelWordsTest, TheStatusSaysOneThingPerMood)
{
    struct Row {
        const char* name;
        bool signedIn;
        bool paused;
        bool axTrusted;
        GuardState guard;
        std::optional<std::string> sessionState;
        int mutes;
        std::optional<std::string> blockLabel;
        bool trackOnlyInSessions;
        Mood mood;
        PanelModel::Badge badge;
        const char* headline;
        const char* detail;
    };
    const Row rows[] = {
        {"signed out beats paused", false, true, true, GuardState::idle, {}, 0, {}, false, Mood::calm, {"NOT CONNECTED", Color::text3},
            "Sign in to Zelkor", "Link this Mac to the account your phone uses."},
        {"ready, counting", true, false, true, GuardState::idle, {}, 0, {}, false, Mood::calm, {"READY", Color::accentInk}, "No active session",
            "Ready. Counting today\u2019s app time."},
        {"ready, sessions only", true, false, true, GuardState::idle, {}, 0, {}, true, Mood::calm, {"READY", Color::accentInk}, "No active session",
            "Ready. Nothing is recorded until you start."},
        {"paused by the user", true, true, false, GuardState::guarding, {}, 0, {}, false, Mood::userPaused, {"PAUSED", Color::overInk},
            "Nothing is tracked", "Nothing is being tracked until you resume."},
        {"no access beats a session", true, false, false, GuardState::guarding, "active", 0, {}, false, Mood::noAccess,
            {"DETECTION OFF", Color::dangerInk}, "Can\u2019t see your apps", "Turn on detection so it can read app + tab titles."},
        {"stuck is still guarded", true, false, true, GuardState::guarding, "stuck", 3, {}, false, Mood::guarding,
            {"PROTECTED \u00B7 3 ALLOWED", Color::accentInk}, "Session in progress", "No time limit. It ends when you finish."},
        {"paused session beats drifting", true, false, true, GuardState::drifting, "paused", 0, {}, false, Mood::sessionPaused,
            {"PAUSED", Color::overInk}, "Session paused", "Your session is paused. Resume it to protect it again."},
        {"drifting to a named place", true, false, true, GuardState::drifting, "active", 0, "YouTube", false, Mood::drifting,
            {"DRIFTING", Color::wasteInk}, "Off your session", "Come back to YouTube."},
        {"drifting", true, false, true, GuardState::drifting, {}, 0, {}, false, Mood::drifting, {"DRIFTING", Color::wasteInk}, "Off your session",
            "Come back to your session."},
        {"guarding without a session", true, false, true, GuardState::guarding, {}, 0, {}, false, Mood::guarding, {"PROTECTED", Color::accentInk},
            "Session in progress", "This session is protected."},
    };
    useSnapshot();
    for (const auto& row : rows) {
        // Each row starts from a default MacStatus, so no field from the previous row leaks into
        // it.
        status = MacStatus{};
        status.signedIn = row.signedIn;
        status.paused = row.paused;
        status.axTrusted = row.axTrusted;
        status.guardState = row.guard;
        if (row.sessionState) status.session.active = session(*row.sessionState);
        // Only the count of mutes matters here: three default entries are what put "3 ALLOWED"
        // into the stuck row's badge.
        status.mutes.resize(static_cast<std::size_t>(row.mutes));
        status.blockLabel = row.blockLabel;
        status.trackOnlyInSessions = row.trackOnlyInSessions;
        // The getters are read only after refresh has seen the row's status.
        model.refresh();
        EXPECT_EQ(model.mood(), row.mood) << row.name;
        EXPECT_EQ(model.badge(), row.badge) << row.name;
        EXPECT_EQ(model.headline(), row.headline) << row.name;
        EXPECT_EQ(model.detail(), row.detail) << row.name;
    }
}

TEST_F(PanelWordsTest, ProtectingDetailCountsAgainstThePlan)
{
    // Planned end is 90 minutes after start, so asking at start gives "1h 30m left.", while asking
    // at 95 minutes is 5 minutes beyond the plan and switches to the past-plan wording.
    const WallTime start = queue.now();
    auto active = session("active");
    active.actualStart = start;
    active.plannedStart = start;
    active.plannedEnd = start + 90min;
    EXPECT_EQ(PanelModel::protectingDetail(active, start), "1h 30m left.");
    EXPECT_EQ(PanelModel::protectingDetail(active, start + 95min), "5m past your plan.");
}

TEST_F(PanelWordsTest, TheReceiptListsWhatPreparingDid)
{
    PanelModel::WorkspaceLive live;
    live.hidden = {"Slack"};
    // The hidden app was added back this session under a differently cased name and is still
    // dropped from Hidden; with nothing opened or failed, the receipt is empty.
    live.addedThisSession = {"slack"};
    EXPECT_TRUE(live.receipt().empty()) << "an app added back is no longer hidden, and nothing else is listed";
    live.opened = {"Figma", "docs.google.com"};
    live.failed = {"Notion"};
    live.hidden = {"Slack", "Mail"};
    // Lines come in a fixed order: all opened entries joined on one line, then apps still hidden,
    // then failures, then the closing note about windows.
    EXPECT_EQ(live.receipt(), (std::vector<std::string>{"Opened: Figma \u00B7 docs.google.com", "Hidden: Mail", "Couldn\u2019t open: Notion",
                                  "None of your windows were closed. Zelkor's own window closes when you put things back, unless you added tabs to it."}));
}

TEST_F(PanelWordsTest, TheUpdateRowDoesNothingDuringASession)
{
    int installs = 0;
    // The install hook only counts calls; the phase is ready, so only the session decides whether
    // a press acts.
    model.installUpdate = [&] { ++installs; };
    model.setUpdatePhase(UpdatePhase::ready("1.2.0"));
    useSnapshot();
    status.session.active = session("active");
    model.refresh();
    model.pressUpdateRow();
    EXPECT_EQ(installs, 0);
    // Clearing the session and refreshing again lets the same press install exactly once.
    status.session.active.reset();
    model.refresh();
    model.pressUpdateRow();
    EXPECT_EQ(installs, 1);
    EXPECT_FALSE(PanelModel::appVersion().empty());
}

} // namespace
