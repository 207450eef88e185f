// The main window's views for review: the dashboard with its sidebar and
// footer in each state that changes them, the restore sheet's prompt, the
// status tags, the dictation button and the Today clock, in every gallery
// look. Each state is a picture; a look that cannot be drawn fails the run.
#include "../kit/GalleryPicture.h"
#include "DashboardFixture.h"
#include "app/StandInPanes.h"
#include "FakeLocaleFormats.h"
#include "flip_timer/StatusDot.h"
#include "panel/MicButton.h"
#include "panel/StatusTag.h"
#include "panel/TodayClock.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

#include <QApplication>
#include <QHBoxLayout>

using namespace std::chrono_literals;

namespace {

// Starts the session at `start` and plans its end `planned` later: `now - 5min` with 25 minutes
// leaves 20 to run, and `now - 40min` with 25 is 15 minutes past its end.
SessionView::Active galleryLive(WallTime start, std::chrono::minutes planned, std::string state = "active")
{
    SessionView::Active s;
    s.sessionId = "s1";
    s.commitmentId = "c1";
    s.outcome = "Draft the quarterly report";
    s.state = std::move(state);
    s.actualStart = start;
    s.plannedStart = start;
    s.plannedEnd = start + planned;
    return s;
}

// One dashboard picture: `name` goes into the file name, `set` fills status and model before the
// window opens, and `offline` reports the path as unsatisfied.
struct DashboardState {
    const char* name;
    std::function<void(MacStatus&, PanelModel&, WallTime now)> set;
    bool offline = false;
};

// A fresh fixture per picture keeps state from leaking between looks and states; the look is
// applied before the model is filled, so the dashboard is built already in that look.
bool drawDashboard(const QString& folder, const GalleryLook& look, const DashboardState& state)
{
    DashboardFixture rig;
    rig.desktop.setPrefersDark(look.dark);
    rig.desktop.setIncreaseContrast(look.contrast);
    rig.scale.setFactor(look.factor);
    state.set(rig.status, rig.model, rig.queue.clock().now());
    // `set` only edits the copied status or calls model setters, so the model must refresh to read
    // the new status.
    rig.model.refresh();
    if (state.offline) rig.setOnline(false);
    rig.open(StandInPanes::hosted(rig.model));
    rig.window->resize(960, 640);
    gallerySettle(80);
    // The file is named `dashboard-<state>-<look>.png`, so each state and look pair has its own
    // picture.
    const QString file = QDir(folder).filePath(QStringLiteral("dashboard-%1-%2.png").arg(state.name, look.name));
    const bool ok = rig.window->grab().save(file);
    if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return ok;
}

// The trailing stretch keeps views packed to the left and stays the row's last item, which is why
// later insertions use `count() - 1`.
QWidget* galleryRow(std::initializer_list<QWidget*> views)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    for (auto* view : views) layout->addWidget(view, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    // Exit code 2 marks a missing folder, apart from 1 for a picture that could not be written.
    if (!folder) return 2;

    const std::vector<DashboardState> states{
        {"signed-out", [](MacStatus&, PanelModel&, WallTime) {}},
        {"ready", [](MacStatus& s, PanelModel&, WallTime) { s.signedIn = true, s.email = "ada@example.com", s.session.upcoming.resize(2); }},
        {"running", [](MacStatus& s, PanelModel&, WallTime now) {
             // The comma operator chains the assignments into one statement.
             s.signedIn = true, s.email = "ada@example.com", s.guardState = GuardState::guarding;
             s.session.active = galleryLive(now - 5min, 25min);
         }},
        {"paused", [](MacStatus& s, PanelModel&, WallTime now) {
             s.signedIn = true, s.email = "ada@example.com", s.guardState = GuardState::guarding;
             s.session.active = galleryLive(now - 5min, 25min, "paused");
         }},
        {"over", [](MacStatus& s, PanelModel&, WallTime now) {
             s.signedIn = true, s.email = "ada@example.com", s.guardState = GuardState::guarding;
             s.session.active = galleryLive(now - 40min, 25min);
         }},
        {"drifting", [](MacStatus& s, PanelModel&, WallTime now) {
             s.signedIn = true, s.email = "ada@example.com", s.guardState = GuardState::drifting;
             s.session.active = galleryLive(now - 5min, 25min);
         }},
        {"offline-update", [](MacStatus& s, PanelModel& m, WallTime) {
             s.signedIn = true, s.email = "ada@example.com";
             // The update phase lives on the model, not in status, so it is set through the model;
             // the trailing `true` takes the dashboard offline.
             m.setUpdatePhase(UpdatePhase::ready("2.14.0"));
         }, true},
        {"long-name", [](MacStatus& s, PanelModel& m, WallTime) {
             s.signedIn = true, s.email = "a.very.long.address.for.someone@an-example-organisation.example.com";
             m.setDisplayName(std::string("Ada Augusta King, Countess of Lovelace and Analyst"));
             m.setUpdatePhase(UpdatePhase::fallback("2.14.0"));
         }},
    };

    // One restore-prompt input, with two hidden apps and two owned windows, is reused for every
    // look.
    PanelModel::WorkspaceLive live;
    live.hidden = {"Chat", "Mail"};
    live.ownedWindows = 2;
    TestMainQueue queue;
    FakeLocaleFormats locale;

    // `&=` always evaluates its right side, so one failed picture fails the run but every other
    // picture is still drawn.
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        for (const auto& state : states) ok &= drawDashboard(*folder, look, state);
        ok &= galleryPicture(*folder, look, "restore-sheet", QSize(460, 0), [&] { return new WorkspaceRestorePrompt(live, [] {}, [] {}); });
        ok &= galleryPicture(*folder, look, "status-tags", QSize(760, 0), [] {
            auto* column = new QWidget;
            auto* layout = new QVBoxLayout(column);
            // Each status tag is drawn once solid and once not, one row per fill.
            for (const bool solid : {true, false}) {
                auto* row = galleryRow({});
                for (const char* status : {"in_progress", "completed", "abandoned", "missed", "rescheduled", "set_aside", "archived"})
                    static_cast<QHBoxLayout*>(row->layout())->insertWidget(row->layout()->count() - 1, new StatusTag(status, solid));
                layout->addWidget(row);
            }
            return column;
        });
        ok &= galleryPicture(*folder, look, "mic-and-dot", QSize(360, 0), [] {
            return galleryRow({new MicButton(false, false, [] {}), new MicButton(true, false, [] {}), new MicButton(false, true, [] {}),
                new StatusDot(Qt::darkGreen, false), new StatusDot(QColor(0xd0, 0x60, 0x20), true)});
        });
        // The clock reads the gallery's own queue clock and fake locale, shared by every look.
        ok &= galleryPicture(*folder, look, "today-clock", QSize(260, 0), [&] { return galleryRow({new TodayClock(queue.clock(), queue, locale)}); });
    }
    return ok ? 0 : 1;
}
