// Draws the interventions' views into PNG files for review, beside the
// kit's gallery: the block plate at several widths and contents, the hold
// button idle, half held and held, and the intervention card in each of its
// sections, in light, dark, increased contrast and the largest text.
//   zelkor-interventions-gallery <output folder>
#include "interventions/BlockView.h"
#include "interventions/HoldButton.h"
#include "interventions/InterventionCard.h"
#include "kit/SessionCard.h"

#include "FakeInterventionCardModel.h"
#include "GalleryPicture.h"
#include "TestMainQueue.h"

#include <QApplication>
#include <QMouseEvent>
#include <functional>

namespace {

// Builds a drift beat for a site catch with a fixed label, intent, minutes and page scope. Only
// the catch class and level vary, and these separate the plain, firm and confirming drift
// pictures.
DriftBeat beat(Ladder::CatchClass kind, int level)
{
    DriftOffer::Facts facts;
    facts.level = level;
    facts.label = "YouTube";
    facts.intent = "Publish the pricing page";
    facts.kind = kind;
    facts.minutes = 4;
    facts.isSite = true;
    facts.page = DriftOffer::PageScope::video;
    return DriftBeat{DriftOffer::make(facts)};
}

// Sends a lone left-button press at (10,10) with no release, so the hold button is captured while
// it is still being held.
void press(QWidget* widget)
{
    const QPointF at(10, 10);
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform so pictures render without a display; a platform that
    // is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto output = galleryFolder(argc, argv);
    // Exit codes: 2 when no usable output folder is given, 1 when any picture fails, and 0 when
    // all are written.
    if (!output) return 2;
    const QString& folder = *output;

    // One test queue is shared by every block view and hold button built below.
    TestMainQueue queue;
    // Each picture's result is ANDed in, so one failure does not stop the rest but still fails the
    // run.
    bool ok = true;
    // Every picture below is drawn once for each look in kGalleryLooks.
    for (const auto& look : kGalleryLooks) {
        auto block = [&](const QString& name, QSize size, BlockView::Values values) {
            ok &= galleryPicture(folder, look, "block-" + name, size, [&] { return new BlockView(values, queue); });
        };
        // Each variant below copies this base and changes one field, so the differences between
        // pictures come from that field alone.
        const BlockView::Values base{"Publish the pricing page", std::nullopt, "Deep work · 12 min left",
                                     "Ten minutes on the news.", "", 5, {}, {}};
        block("narrow", {1000, 700}, base);
        block("wide", {1900, 1000}, base);
        auto first = base;
        first.firstMove = "Draft the hero line";
        block("first-move", {1000, 760}, first);
        auto witness = base;
        witness.witness = "Ana";
        block("witness", {1000, 720}, witness);
        auto longer = base;
        // The commitment is the sentence repeated four times, giving a much longer text than the
        // base.
        longer.commitment = QString("Rewrite the onboarding flow so the first session starts in one step ").repeated(4);
        block("long-commitment", {1000, 760}, longer);

        // A negative heldMs leaves the button untouched (the idle picture). Otherwise the button
        // is pressed and the gallery settles for that many milliseconds before capture: 1000 ms
        // for half, 2100 ms for held.
        auto hold = [&](const QString& name, int heldMs) {
            ok &= galleryPicture(folder, look, "hold-" + name, {360, 80},
                          [&] {
                              auto* card = new SessionCard;
                              card->body()->addWidget(new HoldButton("Hold 5s to open for 10 minutes", "Keep holding…", 2,
                                                                     Palette::Color::drift, [] {}, queue));
                              return card;
                          },
                          [&](QWidget* view) {
                              if (heldMs < 0) return;
                              press(view->findChild<HoldButton*>());
                              gallerySettle(heldMs);
                          });
        };
        hold("idle", -1);
        hold("half", 1000);
        hold("held", 2100);

        // Each card gets a fresh fake model set up by the lambda. A firm drift offer widens the
        // card from 360 to 480 before the look's factor is applied, so 360 at factor 1.5 gives
        // 540. The picture is 36 wider than the card, and its height is fixed at 420.
        auto card = [&](const QString& name, const std::function<void(FakeInterventionCardModel&)>& set) {
            FakeInterventionCardModel model;
            set(model);
            const bool firm = model.driftValue && model.driftValue->offer.firm;
            const int width = static_cast<int>(std::lround((firm ? 480 : 360) * look.factor));
            ok &= galleryPicture(folder, look, "card-" + name, {width + 36, 420},
                          [&] { return new InterventionCard(model, width, {}); });
        };
        card("drift", [](auto& m) { m.driftValue = beat(Ladder::CatchClass::inferred, 0); });
        card("drift-firm", [](auto& m) {
            m.driftValue = beat(Ladder::CatchClass::rule, 1);
            m.catchHintValue = "Caught by a site rule.";
        });
        // The confirming and answered states are set on the beat after make(), not through the
        // facts.
        card("drift-confirming", [](auto& m) {
            auto b = beat(Ladder::CatchClass::rule, 0);
            b.confirming = true;
            m.driftValue = b;
        });
        card("drift-answered", [](auto& m) {
            auto b = beat(Ladder::CatchClass::inferred, 0);
            b.answered = true;
            b.answeredKind = DriftChoice::Kind::back;
            // The answered picture also carries an always-allow offer, so the card shows both the
            // answer and the offer.
            b.always = AlwaysAllow::Offer{"youtube", "YouTube", ""};
            m.driftValue = b;
            m.typed = "Back to it.";
        });
        card("workspace", [](auto& m) {
            m.workspaceValue = {{"Figma", "Publish the pricing page"}};
            m.typed = "Is Figma part of the work?";
        });
        card("over-plan", [](auto& m) {
            m.overValue = {{"25 min", "Publish the pricing page"}};
            m.typed = "Past your plan.";
        });
        card("still-there", [](auto& m) {
            m.stillThereValue = true;
            m.typed = "Still there?";
        });
        card("guided-note", [](auto& m) {
            m.noteValue = {{FirstSession::Hint::firstCatch, "Your first catch", "This is what a catch looks like."}};
            m.typed = "Your first catch";
            m.busyValue = true;
        });
        card("ack", [](auto& m) { m.ackValue = {{"Counted for this session."}}; });
    }
    return ok ? 0 : 1;
}
