// Draws the coach card's bar into PNG files for review: each block in its
// states, light and dark, at the normal and the largest text size.
//   zelkor-coach-bar-gallery <output folder>
#include "coach/CoachBar.h"
#include "coach_panel/BarView.h"
#include "coach_panel/ListeningPanel.h"

#include "interventions/FloatingSurface.h"

#include "GalleryPicture.h"
#include "TestMainQueue.h"

#include <QApplication>
#include <cmath>
#include <tuple>

namespace {

using State = AssistantModel::State;
using Phase = AssistantModel::Phase;
using Act = AssistantModel::PendingAct;

// Builds a proposal from JSON shaped like the coach's reply. The title doubles as the outcome
// statement, and the id is set after parsing.
ShapedProposal galleryProposal(const std::string& id, const std::string& title, const std::string& least, std::optional<int> minutes)
{
    nlohmann::json raw{{"title", title}, {"outcomeStatement", title}, {"definitionOfDone", "The draft is sent to Maya"}, {"minimumProgress", least},
        {"whyNow", "The review is tomorrow morning."}};
    // plannedMinutes is left out, not set to null, so nullopt shows a proposal without a planned
    // length.
    if (minutes) raw["plannedMinutes"] = *minutes;
    ShapedProposal p(raw);
    p.id = id;
    return p;
}

// The card as a compositor shows it: its shadow in the margin.
void galleryCardSurface(QPainter& painter, const QRectF& rect, const QWidget* widget)
{
    // The shadow goes down first so the surface painted next covers its inner part.
    FloatingSurface::paintShadow(painter, rect, BarView::kMargin);
    FloatingSurface::paint(painter, rect, widget, true);
}

// Each case edits a default State and Derived, which CoachBar::describe turns into a bar layout.
// The name becomes the file suffix in coach-bar-<name>.
struct GalleryCase {
    const char* name;
    std::function<void(State&, CoachBar::Derived&)> set;
};

} // namespace

int main(int argc, char** argv)
{
    // Picks the offscreen platform only when none is set, so the gallery runs without a display
    // but a chosen platform is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto output = galleryFolder(argc, argv);
    // Exit code 2 is kept for a missing output folder; a failed picture gives 1.
    if (!output) return 2;

    const std::vector<GalleryCase> cases{
        {"fresh", [](State&, CoachBar::Derived&) {}},
        {"typed", [](State& s, CoachBar::Derived&) { s.input = "pause for a call"; }},
        {"listening", [](State& s, CoachBar::Derived&) { s.phase = Phase::listening, s.level = 0.6, s.hint = "Listening. Pauses are fine."; }},
        {"listening-blind", [](State& s, CoachBar::Derived&) { s.phase = Phase::listening, s.usingFallback = true; }},
        {"thinking", [](State& s, CoachBar::Derived& d) {
             // The commas chain several assignments into one statement.
             s.phase = Phase::thinking, s.sent = "pause for a call", s.elapsed = 7;
             s.thinkingPhrases = {"Reading the session"};
             s.working = {.liveTitle = "Draft the pricing page", .pageTitle = "Pricing – Docs", .focus = "Docs", .focusMinutes = 12};
             s.workingExpanded = true;
             d.reply = "Earlier words stay above.";
         }},
        {"reply-chips", [](State& s, CoachBar::Derived& d) {
             d.reply = "Paused for your call. Say when you're back.";
             s.coachOptions = {"Resume now", "Give it 15 minutes"};
         }},
        {"act-delete", [](State& s, CoachBar::Derived&) { s.pendingAct = Act{Act::Delete{"c1", "Draft the pricing page"}}; }},
        {"act-batch", [](State& s, CoachBar::Derived&) { s.pendingAct = Act{Act::Batch{{"Move two", "Drop one"}, false}}; }},
        {"results-undo", [](State& s, CoachBar::Derived& d) {
             d.reply = "Paused for your call.";
             s.results = {{"Session paused.", CoachResultLine::Kind::done}, {"Could not move the review.", CoachResultLine::Kind::failed}};
             s.undoOffer = CoachUndo{};
         }},
        {"away-over", [](State& s, CoachBar::Derived& d) {
             d.reply = "Welcome back. The session kept running.";
             s.away = Away::Return{}, s.awayOver = "12 min";
         }},
        {"scheduled", [](State& s, CoachBar::Derived& d) {
             d.reply = "It's 10:00: time for the pricing page.";
             s.scheduled = Scheduler::Due{"c1", "Pricing page", "10:00"};
         }},
        {"one-proposal", [](State& s, CoachBar::Derived& d) {
             s.proposals = {galleryProposal("a", "Draft the pricing page", "The table is drafted", 45)};
             s.changesUsed = 1, s.changed = {"definitionOfDone"};
             d.changedFields = {"definitionOfDone"}, d.canRequestChange = true;
         }},
        {"proposals-cut", [](State& s, CoachBar::Derived& d) {
             // The second proposal has a blank least step and no planned minutes.
             s.proposals = {galleryProposal("a", "Draft the pricing page", "The table", 45), galleryProposal("b", "Review the copy", " ", std::nullopt)};
             s.changesUsed = 2;
             d.capacityLine = "Today is full: 5 hours planned.", d.exceedsDayCapacity = true;
         }},
        {"prepare", [](State& s, CoachBar::Derived&) { s.prepare = CoachPrepare{"c1", {"Figma", "Docs", "Slack"}, 1}; }},
        {"error", [](State& s, CoachBar::Derived&) { s.error = "The coach could not be reached. Try again."; }},
    };
    struct Look {
        const char* name;
        bool dark;
        double factor;
    };
    // A factor of 1.3 marks the largest text size and also widens the bar: 620 × 1.3 = 806.
    const std::array<Look, 4> looks{{{"light", false, 1.0}, {"dark", true, 1.0}, {"light-largest", false, 1.3}, {"dark-largest", true, 1.3}}};

    // Because of &=, every picture is still attempted after one fails.
    bool ok = true;
    for (const auto& l : looks) {
        const GalleryLook look{l.name, l.dark, false, l.factor};
        for (const auto& c : cases) {
            ok &= galleryPicture(*output, look, QStringLiteral("coach-bar-%1").arg(c.name), QSize(0, 0), [&]() -> QWidget* {
                // Each picture gets fresh state, so no case leaks into the next.
                State s;
                CoachBar::Derived d;
                c.set(s, d);
                BarView::Parts parts;
                parts.surface = galleryCardSurface;
                const double width = std::round(620 * l.factor);
                auto* view = new BarView({}, parts, width, {});
                view->setLayout(CoachBar::describe(s, d, false));
                // flush applies the layout before the picture is taken.
                view->flush();
                return view;
            });
        }
        // The fold into the pill, caught mid-way on virtual time, and the
        // listening line at the low of its breath.
        for (const auto& [name, shown, at] : {std::tuple{"unfolding", true, 0.12}, std::tuple{"folding", false, 0.16}}) {
            // A separate queue per clip starts virtual time at zero. The view's queue and clock
            // both point at it, so the motion moves only on advanceBy.
            TestMainQueue queue;
            ok &= galleryPicture(*output, look, QStringLiteral("coach-bar-%1").arg(QString::fromLatin1(name)), QSize(0, 0), [&]() -> QWidget* {
                State s;
                CoachBar::Derived d;
                d.reply = "Paused for your call. Say when you're back.";
                BarView::Parts parts;
                parts.surface = galleryCardSurface;
                parts.queue = &queue;
                parts.clock = &queue.clock();
                auto* view = new BarView({}, parts, std::round(620 * l.factor), {});
                view->setLayout(CoachBar::describe(s, d, false));
                view->flush();
                // The first call jumps to the opposite state without animating; the second
                // animates toward the one pictured. At 0.12 s the card is unfolding before its
                // content fades in at 0.14 s. At 0.16 s of folding the content has been gone since
                // 0.12 s.
                view->setShown(!shown, false);
                view->setShown(shown);
                queue.advanceBy(Seconds{at});
                return view;
            });
        }
        {
            // Its own queue makes the breath start at its low, so 2.4 s lands on 0.3 again.
            TestMainQueue queue;
            ok &= galleryPicture(*output, look, QStringLiteral("coach-bar-listening-breath"), QSize(0, 0), [&]() -> QWidget* {
                State s;
                s.phase = Phase::listening, s.level = 0.4;
                CoachBar::Derived d;
                BarView::Parts parts;
                parts.surface = galleryCardSurface;
                parts.queue = &queue;
                parts.clock = &queue.clock();
                auto* view = new BarView({}, parts, std::round(620 * l.factor), {});
                view->setLayout(CoachBar::describe(s, d, false));
                view->flush();
                queue.advanceBy(Seconds{2.4}); // a whole breath: back at its low
                return view;
            });
        }
    }
    return ok ? 0 : 1;
}
