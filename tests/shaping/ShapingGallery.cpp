// The shaping views in their states: the conversation fresh, working,
// reasoning, with chips and at the day's limit; the review with the
// witness rows open and with a pending invitation; the day dump writing,
// picking (with away and committed items) and proposing. Drawn into PNG
// files in each look for review.

#include "FakeShapingMoves.h"
#include "FakeUserDefaults.h"
#include "GalleryPicture.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"
#include "shaping/views/ComposerProposals.h"
#include "shaping/views/DayDumpPane.h"
#include "shaping/views/ShapeConversationView.h"

#include <QApplication>

namespace {

// Builds a proposal card with the given title and fixed values for every other field, including 45
// planned minutes. It is used for single proposals, for each entry of a plan and for day-dump
// picks.
nlohmann::json galleryCard(const std::string& title)
{
    return {{"title", title}, {"definitionOfDone", "The first draft is in the shared folder"}, {"minimumProgress", "The outline"},
        {"whyNow", "Due on Friday"}, {"firstAction", "Open last week's notes"}, {"plannedMinutes", 45}};
}

// Defaults give an item no reason, no commitment and the "screen" place. The picking sheet
// overrides the place with "away" for one item and gives another item a commitment id.
DayDumpItem galleryItem(const std::string& id, const std::string& text, bool picked, std::string why = {},
    std::optional<std::string> commitment = std::nullopt, std::string place = "screen")
{
    DayDumpItem item;
    item.id = id;
    item.text = text;
    item.picked = picked;
    item.why = std::move(why);
    item.commitmentId = std::move(commitment);
    item.placeKey = std::move(place);
    return item;
}

} // namespace

// Returns 2 when galleryFolder gives no folder. Otherwise it returns 1 if any picture in any look
// failed, and 0 if none did.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;

    int failed = 0;
    // Every look gets a fresh queue, defaults, fake and model, so no state set up for one look
    // carries into the next.
    for (const auto& look : kGalleryLooks) {
        TestMainQueue queue;
        FakeUserDefaults defaults;
        FakeShapingMoves fake;
        PanelModel model(queue.clock(), queue, defaults);
        // Assigns the fake's moves over the ShapingMoves part of model.actions. As a result, every
        // send made through model.actions is recorded in fake.shapes or fake.shapings, where the
        // stages below answer it.
        static_cast<ShapingMoves&>(model.actions) = fake.moves();
        // Finishes the most recent recorded shape call with the parsed reply and no error. It may
        // only follow a send, since back() on an empty fake.shapes is undefined.
        const auto answer = [&](nlohmann::json reply) { fake.shapes.back().done(ShapeTurnResult::parse(reply.dump()), std::nullopt); };
        // Each picture gets its own ShapeConversationModel, which the stage puts into a state
        // before a 560×420 view of it is drawn. A picture that galleryPicture reports as not drawn
        // adds one to failed.
        const auto conversation = [&](const char* name, const std::function<void(ShapeConversationModel&)>& stage) {
            ShapeConversationModel shape(queue, queue.clock());
            stage(shape);
            failed += galleryPicture(*folder, look, QString::fromLatin1(name), QSize(560, 420), [&] {
                return new ShapeConversationView(shape, model.actions, queue, ShapeConversationView::Fields{});
            }) ? 0 : 1;
        };
        conversation("conversation-fresh", [](ShapeConversationModel&) {});
        // The composer grows with its text: three lines, then four with the rest scrolled.
        conversation("conversation-three-lines", [](ShapeConversationModel& shape) {
            shape.setText("tidy the garage, sort the boxes for the charity shop, take the old paint to the tip and then call the bank "
                          "about the mortgage, book the dentist for both of us and answer the school about the trip");
        });
        conversation("conversation-four-lines-full", [](ShapeConversationModel& shape) {
            shape.setText("tidy the garage, sort the boxes for the charity shop, take the old paint to the tip and then call the bank "
                          "about the mortgage, book the dentist for both of us, answer the school about the trip on Friday, renew "
                          "the car insurance before it lapses and finally write the intro for the grant application");
        });
        // Sent and never answered, so the turn stays in flight for the picture.
        conversation("conversation-working", [&](ShapeConversationModel& shape) {
            shape.setText("tidy the garage and call the bank");
            shape.send(model.actions);
        });
        conversation("conversation-reasoning", [&](ShapeConversationModel& shape) {
            shape.setText("tidy the garage and call the bank");
            shape.send(model.actions);
            // The turn is still in flight, and only the reasoning text has reached the sink.
            fake.shapes.back().sink->thinking("Two separate errands; the garage is the bigger one.");
        });
        conversation("conversation-coach-turn-seconds", [&](ShapeConversationModel& shape) {
            shape.setText("the report");
            shape.send(model.actions);
            fake.shapes.back().sink->say("A report can mean a lot of things.");
            // Advancing 7 s after the coach's first words puts the view past the 3-s point where
            // the elapsed seconds appear.
            queue.advanceBy(Seconds(7));
        });
        conversation("conversation-chips", [&](ShapeConversationModel& shape) {
            shape.setText("the report");
            shape.send(model.actions);
            // The answer asks a question with three options and two questions left, which the view
            // shows as chips.
            answer({{"say", "A report can mean a lot of things."}, {"ask", "Which part is due first?"}, {"options", {"The numbers", "The summary", "The charts"}},
                {"questionsLeft", 2}});
        });
        conversation("conversation-cap", [&](ShapeConversationModel& shape) {
            shape.setText("the report");
            shape.send(model.actions);
            // capReached marks the reply that hits the day's limit.
            answer({{"say", "Sure."}, {"capReached", true}});
        });

        // Works like conversation, but the picture is a 560×720 ComposerProposals. It also takes a
        // ComposerProposalsState that the stage fills in, and the final dependency always returns
        // true.
        const auto review = [&](const char* name, const std::function<void(ShapeConversationModel&, ComposerProposalsState&)>& stage) {
            ShapeConversationModel shape(queue, queue.clock());
            ComposerProposalsState state;
            stage(shape, state);
            failed += galleryPicture(*folder, look, QString::fromLatin1(name), QSize(560, 720), [&] {
                return new ComposerProposals(ComposerProposals::Deps{model, shape, state, queue, queue.clock(), [] { return true; }});
            }) ? 0 : 1;
        };
        review("review-witness", [&](ShapeConversationModel& shape, ComposerProposalsState& state) {
            shape.setText("draft the intro");
            shape.send(model.actions);
            // A single proposal with one uncertainty on its "done" field and three slots left. The
            // state fields set next open the extras and the witness rows.
            answer({{"proposal", galleryCard("Draft the intro")}, {"slotsLeft", 3},
                {"uncertainties", {{{"field", "done"}, {"reason", "Not sure whether a draft counts or it has to be sent."}}}}});
            state.showExtras = true;
            state.witnessName = "Sam";
            state.awaited = true;
        });
        review("review-pending-invite", [&](ShapeConversationModel& shape, ComposerProposalsState& state) {
            shape.setText("draft the intro and the outro");
            shape.send(model.actions);
            // A two-card plan, with an invite pending for the first card's title and a message
            // line shown in the invite error slot.
            answer({{"plan", {galleryCard("Draft the intro"), galleryCard("Draft the outro")}}, {"slotsLeft", 3}});
            state.pendingInvite = ComposerProposalsState::Invite{"Sam", std::string("Draft the intro")};
            state.inviteError = "Link copied. Paste it into your messages.";
        });

        // The day-dump model needs neither the queue nor the fake until shapeChosen is called. The
        // pane is drawn at 760×820 with 720 as its last dependency.
        const auto dumpSheet = [&](const char* name, const std::function<void(DayDumpModel&)>& stage) {
            DayDumpModel dump;
            stage(dump);
            failed += galleryPicture(*folder, look, QString::fromLatin1(name), QSize(760, 820), [&] {
                return new DayDumpPane(DayDumpPane::Deps{model, dump, queue.clock(), [] { return true; }, {}, 720});
            }) ? 0 : 1;
        };
        dumpSheet("dump-writing", [](DayDumpModel& dump) { dump.setText("Write the intro\nFix the login bug\nBuy stamps"); });
        dumpSheet("dump-picking", [](DayDumpModel& dump) {
            DayDumpTurn turn;
            turn.say = "Six things. Two fit today.";
            turn.openSlots = 2;
            // One picked item with a reason, two plain items, one placed "away" and one tied to
            // commitment "c1", so every item look appears in a single picture.
            turn.items = {galleryItem("a", "Write the intro", true, "Due Friday and already half done"), galleryItem("b", "Fix the login bug", false),
                galleryItem("c", "Review the budget", false), galleryItem("d", "Buy stamps", false, {}, std::nullopt, "away"),
                galleryItem("e", "Plan the offsite", false, {}, std::string("c1"))};
            dump.adopt(turn);
        });
        dumpSheet("dump-proposing", [&](DayDumpModel& dump) {
            DayDumpTurn turn;
            turn.openSlots = 3;
            turn.items = {galleryItem("a", "Write the intro", true), galleryItem("b", "Fix the login bug", true)};
            dump.adopt(turn);
            // shapeChosen sends through model.actions, which records the call in fake.shapings.
            // Its second member is then called with two picks whose itemIds match the two picked
            // items, and with no error.
            dump.shapeChosen(model.actions);
            fake.shapings.back().second(DayDumpPicks::parse(nlohmann::json{{"picks", {galleryCard("Write the intro"), galleryCard("Fix the login bug")}},
                {"itemIds", {"a", "b"}}}.dump()),
                std::nullopt);
        });
    }
    return failed == 0 ? 0 : 1;
}
