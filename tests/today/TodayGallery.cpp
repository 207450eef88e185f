// The Today pane for review, in the states that change it most: a first
// run, three commitments ahead, a start pending, a day all finished and
// signed out, in every gallery look. A look that cannot be drawn fails.
#include "../kit/GalleryPicture.h"
#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "today/TodayPaneView.h"

#include <QApplication>
#include <date/tz.h>

namespace {

struct TodayGalleryState {
    const char* name;
    std::function<void(MacStatus&, PanelModel&)> set;
};

SessionView::Upcoming todayGalleryEntry(const std::string& id, const std::string& title, std::optional<std::string> at, std::int64_t minutes)
{
    SessionView::Upcoming entry;
    entry.commitmentId = id;
    entry.title = title;
    entry.plannedAt = std::move(at);
    entry.plannedMinutes = minutes;
    return entry;
}

std::vector<SessionView::Upcoming> todayGalleryThree()
{
    auto first = todayGalleryEntry("c1", "Draft the quarterly report & send it", "14:30", 45);
    first.dod = "Sent to Ana with the numbers checked";
    first.firstAction = "Open last quarter's file";
    auto second = todayGalleryEntry("c2", "Fix the flaky build", std::nullopt, 30);
    second.status = "progressed";
    return {first, second, todayGalleryEntry("c3", "Reply to the three open reviews", std::nullopt, 0)};
}

bool drawToday(const QString& folder, const GalleryLook& look, const TodayGalleryState& state)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    MacStatus status;
    PanelModel model(queue.clock(), queue, defaults);
    ShapeConversationModel shape(queue, queue.clock());
    model.snapshot = [&] { return status; };
    state.set(status, model);
    model.refresh();
    queue.runUntilIdle(); // the loaded rows arrive on the main queue
    return galleryPicture(folder, look, QStringLiteral("today-%1").arg(state.name), QSize(760, 760), [&] {
        return new TodayPaneView(TodayPane::Deps{model, shape, defaults, queue.clock(), queue, [] { return date::locate_zone("UTC"); }, locale});
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;

    const std::vector<TodayGalleryState> states{
        {"first-run", [](MacStatus& s, PanelModel& m) {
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

    bool ok = true;
    for (const auto& look : kGalleryLooks)
        for (const auto& state : states) ok &= drawToday(*folder, look, state);
    return ok ? 0 : 1;
}
