// The Today pane for review, in the states that change it most: a first
// run, three commitments ahead, a start pending, a day all finished and
// signed out, in every gallery look. A look that cannot be drawn fails.
#include "../kit/GalleryPicture.h"
#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "kit/StuckHintContent.h"
#include "today/CoachSessionCard.h"
#include "today/SessionPlate.h"
#include "today/TodayPaneView.h"

#include <QApplication>
#include <date/tz.h>

namespace {

// One named Today state. set edits the status snapshot and the model before the first refresh, and
// name becomes the picture's name as "today-<name>".
struct TodayGalleryState {
    const char* name;
    std::function<void(MacStatus&, PanelModel&)> set;
};

// Fills only id, title, planned time and minutes; every other field keeps its default, so callers
// set dod, firstAction or status on the result afterward.
SessionView::Upcoming todayGalleryEntry(const std::string& id, const std::string& title, std::optional<std::string> at, std::int64_t minutes)
{
    SessionView::Upcoming entry;
    entry.commitmentId = id;
    entry.title = title;
    entry.plannedAt = std::move(at);
    entry.plannedMinutes = minutes;
    return entry;
}

// Three row shapes shared by the "three-upcoming" and "start-pending" states: a timed entry with a
// definition of done and a first action, an untimed 30-minute entry marked "progressed", and an
// untimed entry with 0 minutes.
std::vector<SessionView::Upcoming> todayGalleryThree()
{
    auto first = todayGalleryEntry("c1", "Draft the quarterly report & send it", "14:30", 45);
    first.dod = "Sent to Ana with the numbers checked";
    first.firstAction = "Open last quarter's file";
    auto second = todayGalleryEntry("c2", "Fix the flaky build", std::nullopt, 30);
    second.status = "progressed";
    return {first, second, todayGalleryEntry("c3", "Reply to the three open reviews", std::nullopt, 0)};
}

// Every call builds its own queue, defaults, locale, status and models, so no state carries from
// one picture to the next. The steps run in order: set, refresh, drain the queue, then draw at 760
// by 760. A false result from galleryPicture counts as a failed picture.
bool drawToday(const QString& folder, const GalleryLook& look, const TodayGalleryState& state)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    MacStatus status;
    PanelModel model(queue.clock(), queue, defaults);
    ShapeConversationModel shape(queue, queue.clock());
    // The lambda captures status by reference, so the edits state.set makes on the next line are
    // what refresh reads.
    model.snapshot = [&] { return status; };
    state.set(status, model);
    model.refresh();
    queue.runUntilIdle(); // the loaded rows arrive on the main queue
    return galleryPicture(folder, look, QStringLiteral("today-%1").arg(state.name), QSize(760, 760), [&] {
        // The zone lambda always gives UTC, so the pane's times do not depend on the machine's
        // zone.
        return new TodayPaneView(TodayPane::Deps{model, shape, defaults, queue.clock(), queue, [] { return date::locate_zone("UTC"); }, locale});
    });
}

// set edits the status, the model and the active session before refresh. after runs once refresh
// has happened, for steps that need the refreshed model, such as the stuck ask. details opens the
// details section before drawing, and hint draws the stuck hint under the plate.
struct PlateGalleryState {
    const char* name;
    std::function<void(MacStatus&, PanelModel&, SessionView::Active&)> set;
    std::function<void(PanelModel&, const SessionView::Active&)> after = {};
    bool details = false;
    bool hint = false;
};

// Builds a wall time at h:m:s on one fixed day, cast to WallTime's duration. For example,
// plateGalleryAt(9, 20, 12) is 9:20:12, twelve seconds past the 9:20 named above.
WallTime plateGalleryAt(int h, int m, int s = 0)
{
    using namespace std::chrono;
    return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / 4} + hours(h) + minutes(m) + seconds(s));
}

// The live session plate alone, 560 points wide, at 09:20 of a session
// planned from 09:00 to 09:45; or, with `coachCard`, the coach card's
// running-session block, 420 points wide.
bool drawPlate(const QString& folder, const GalleryLook& look, const PlateGalleryState& state, bool coachCard = false)
{
    TestMainQueue queue;
    // Set before the model is built, so every clock read in this picture sees 9:20:12.
    queue.setWallTime(plateGalleryAt(9, 20, 12));
    FakeUserDefaults defaults;
    MacStatus status;
    PanelModel model(queue.clock(), queue, defaults);
    model.snapshot = [&] { return status; };
    SessionView::Active active;
    active.sessionId = "s1";
    active.commitmentId = "c1";
    active.outcome = "Draft the quarterly report & send it to Ana";
    active.mode = "guard";
    active.state = "active";
    active.actualStart = plateGalleryAt(9, 0);
    active.plannedStart = plateGalleryAt(9, 0);
    active.plannedEnd = plateGalleryAt(9, 45);
    active.firstAction = "Open last quarter's file";
    active.definitionOfDone = "Sent to Ana with the numbers checked";
    active.expectedApps = {"Code", "Notes"};
    active.expectedSites = {"docs.example.com"};
    // Base status for every plate: signed in with two drifts. state.set runs after these lines, so
    // a state can override them.
    status.signedIn = true;
    status.driftsThisSession = 2;
    // set edits active before the next line copies it into the snapshot, so a state's changes such
    // as "paused" or "stuck" reach refresh.
    state.set(status, model, active);
    status.session.active = active;
    model.refresh();
    // Runs after refresh but before the queue drains, so anything it queues lands in the same
    // drain.
    if (state.after) state.after(model, active);
    queue.runUntilIdle();
    if (coachCard) {
        return galleryPicture(folder, look, QStringLiteral("coach-card-%1").arg(state.name), QSize(420, 0), [&]() -> QWidget* {
            // The coach card reads the queue's clock and is told the witness is always on; card()
            // may be null, so each use below is checked.
            auto* slot = new CoachSessionSlot(model, {.now = [&queue] { return queue.now(); }, .witnessOn = [] { return true; }});
            if (state.details && slot->card()) slot->card()->toggleDetails();
            if (slot->card()) slot->card()->flush();
            return slot;
        });
    }
    return galleryPicture(folder, look, QStringLiteral("plate-%1").arg(state.name), QSize(560, 0), [&]() -> QWidget* {
        auto* plate = new SessionPlate(SessionPlate::Deps{model, queue.clock(), queue});
        if (state.details) plate->toggleDetails();
        // Without a hint the plate is drawn by itself at 560 wide.
        if (!state.hint) return plate;
        // The hint's popover is a window of its own: drawn here under the plate.
        auto* both = new QWidget;
        auto* column = new QVBoxLayout(both);
        column->addWidget(plate);
        auto* hint = new StuckHintContent(45, [] {});
        hint->setFixedWidth(StuckHintContent::kWidth);
        // Qt's heightForWidth returns -1 for a widget whose height does not depend on its width;
        // in that case the size hint's height is used instead.
        hint->setMinimumHeight(hint->heightForWidth(StuckHintContent::kWidth) > 0 ? hint->heightForWidth(StuckHintContent::kWidth) : hint->sizeHint().height());
        column->addWidget(hint);
        return both;
    });
}

} // namespace

// Returns 2 when no gallery folder is given, 1 when any picture fails, and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;

    const std::vector<TodayGalleryState> states{
        {"first-run", [](MacStatus& s, PanelModel& m) {
             // The comma operator chains the assignments, one field after another.
             s.signedIn = true, s.guidedFirstSession = true, s.firstSession = FirstSession::Read::never;
             m.setDisplayName(std::string("Ada Lovelace"));
         }},
        {"three-upcoming", [](MacStatus& s, PanelModel& m) {
             s.signedIn = true, s.calendarAuthorized = true, s.session.upcoming = todayGalleryThree();
             m.setDisplayName(std::string("Ada"));
             m.setPhoneInviteDismissed(false);
         }},
        {"start-pending", [](MacStatus& s, PanelModel& m) {
             s.signedIn = true, s.session.upcoming = todayGalleryThree();
             m.setStartingCommitmentId(std::string("c2"));
             m.setSummonRevealPending(true);
         }},
        {"all-finished", [](MacStatus& s, PanelModel& m) {
             s.signedIn = true, s.calendarAuthorized = true, s.paused = true;
             m.setWeekLine(std::string("4 sessions this week, 3 finished"));
             // Swaps in a loader that answers at once with one completed row and one abandoned
             // row, then reloads inside set, so the rows are in the model before drawToday's
             // refresh.
             m.loadCommitmentsData = [](auto done) {
                 std::vector<SupabaseClient::CommitmentRow> rows(2);
                 rows[0].id = "a", rows[0].status = "completed", rows[0].plannedDate = "2026-01-01";
                 rows[1].id = "b", rows[1].status = "abandoned", rows[1].plannedDate = "2026-01-01";
                 done(rows);
             };
             m.reloadCommitments();
         }},
        {"signed-out", [](MacStatus&, PanelModel&) {}},
    };

    // Replaces stuckMove with a stub that calls done only when an answer is given. With nullopt
    // the ask never gets a reply, which is the "stuck-thinking" picture. It then picks tooLarge
    // and asks with no text, in that order.
    const auto stuckAsk = [](PanelModel& m, const SessionView::Active& a, std::optional<RecoveryProposal> answer) {
        m.actions.stuckMove = [answer](StuckReason, const std::optional<std::string>&, std::optional<RecoveryStreamSink>,
                                  std::function<void(RecoveryProposal)> done) {
            if (answer) done(*answer);
        };
        m.stuck->pick(StuckReason::tooLarge, a);
        m.stuck->ask(std::nullopt, a, m.actions);
    };
    const std::vector<PlateGalleryState> plates{
        {"active", [](MacStatus&, PanelModel&, SessionView::Active&) {}},
        {"paused", [](MacStatus&, PanelModel&, SessionView::Active& a) {
             a.state = "paused";
             a.pauses = {{plateGalleryAt(9, 15), std::nullopt, std::string("idle")}};
         }},
        {"stuck-thinking", [](MacStatus&, PanelModel&, SessionView::Active& a) { a.state = "stuck"; },
            [stuckAsk](PanelModel& m, const SessionView::Active& a) { stuckAsk(m, a, std::nullopt); }},
        {"stuck-move", [](MacStatus&, PanelModel&, SessionView::Active& a) { a.state = "stuck"; },
            [stuckAsk](PanelModel& m, const SessionView::Active& a) {
                stuckAsk(m, a, RecoveryProposal{"Write only the summary paragraph, nothing else.", std::string("Which number matters most to Ana?"), RecoveryKind::move, true});
            }},
        {"stuck-offline", [](MacStatus&, PanelModel&, SessionView::Active& a) { a.state = "stuck"; },
            [stuckAsk](PanelModel& m, const SessionView::Active& a) { stuckAsk(m, a, RecoveryProposal::fallback(StuckReason::tooLarge)); }},
        {"recovering", [](MacStatus&, PanelModel&, SessionView::Active& a) { a.state = "recovering"; }},
        {"stall", [](MacStatus& s, PanelModel&, SessionView::Active&) { s.stallOffer = true; }},
        {"misestimated", [](MacStatus& s, PanelModel&, SessionView::Active& a) {
             // Plans 7:50 to 8:05, so at the fixed 9:20:12 the plan ended 75 minutes earlier;
             // overtime is also set on the status.
             s.overtime = true;
             a.plannedEnd = plateGalleryAt(8, 5);
             a.plannedStart = plateGalleryAt(7, 50);
         }},
        {"preparing", [](MacStatus&, PanelModel&, SessionView::Active& a) {
             a.state = "preparing";
             // A session still preparing has no actual start yet.
             a.actualStart.reset();
         }},
        {"completing", [](MacStatus&, PanelModel&, SessionView::Active& a) { a.state = "completing"; }},
        {"question", [](MacStatus&, PanelModel& m, SessionView::Active&) {
             PanelModel::WorkspaceLive live;
             live.planned = {"Code", "Notes"};
             live.hidden = {"Spotify"};
             m.setWorkspaceLive(live);
             m.setWorkspaceAddable(PanelModel::WorkspaceAddable{"Figma", "figma", {}});
         }},
        {"details", [](MacStatus&, PanelModel& m, SessionView::Active&) {
             PanelModel::WorkspaceLive live;
             live.planned = {"Code", "Notes"};
             live.hidden = {"Spotify"};
             m.setWorkspaceLive(live);
         }, {}, true},
        {"hint", [](MacStatus&, PanelModel&, SessionView::Active&) {}, {}, false, true},
    };

    // &= does not short-circuit, so every picture is still drawn after one fails.
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        for (const auto& state : states) ok &= drawToday(*folder, look, state);
        for (const auto& state : plates) ok &= drawPlate(*folder, look, state);
        for (const auto& state : plates) {
            const std::string name = state.name;
            // These four states are skipped for the coach card, so each look draws 5 Today
            // pictures, 13 plates and 9 coach cards, 27 in all.
            if (name == "stall" || name == "misestimated" || name == "question" || name == "hint") continue; // the plate's own cards
            ok &= drawPlate(*folder, look, state, true);
        }
    }
    return ok ? 0 : 1;
}
