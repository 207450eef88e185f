// Draws the interventions' views into PNG files for review, beside the
// kit's gallery: the block plate at several widths and contents, the hold
// button idle, half held and held, and the intervention card in each of its
// sections, in light, dark, increased contrast and the largest text.
//   zelkor-interventions-gallery <output folder>
#include "interventions/BlockView.h"
#include "interventions/HoldButton.h"
#include "interventions/InterventionCard.h"
#include "kit/Appearance.h"
#include "kit/SessionCard.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include "FakeDisplayOptions.h"
#include "FakeInterventionCardModel.h"
#include "TestMainQueue.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Look {
    const char* name;
    bool dark;
    bool contrast;
    double factor;
};

// One picture: `build` makes the view inside a root of the given look,
// `after` moves it into the state to show once it is on screen.
bool picture(const QString& folder, const Look& look, const QString& name, QSize size,
             const std::function<QWidget*()>& build, const std::function<void(QWidget*)>& after = {})
{
    FakeDisplayOptions desktop;
    desktop.setPrefersDark(look.dark);
    desktop.setIncreaseContrast(look.contrast);
    Appearance appearance(desktop);
    TextScale scale;
    scale.setFactor(look.factor);
    QWidget* view = nullptr;
    TextSized root(scale, appearance, [&] {
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, look.dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf4));
        page->setPalette(p);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        view = build();
        column->addWidget(view);
        return page;
    });
    root.resize(size);
    root.show();
    settle(30);
    if (after) after(view);
    settle(60);
    const QString file = QDir(folder).filePath(name + "-" + QString::fromLatin1(look.name) + ".png");
    const bool ok = root.grab().save(file);
    if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return ok;
}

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

void press(QWidget* widget)
{
    const QPointF at(10, 10);
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) return 1;
    std::printf("writing to %s\n", qPrintable(folder));

    TestMainQueue queue;
    const Look looks[] = {{"light", false, false, 1.0}, {"dark", true, false, 1.0}, {"light-contrast", false, true, 1.0},
                          {"dark-contrast", true, true, 1.0}, {"light-largest", false, false, 1.3}};
    bool ok = true;
    for (const auto& look : looks) {
        auto block = [&](const QString& name, QSize size, BlockView::Values values) {
            ok &= picture(folder, look, "block-" + name, size, [&] { return new BlockView(values, queue); });
        };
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
        longer.commitment = QString("Rewrite the onboarding flow so the first session starts in one step ").repeated(4);
        block("long-commitment", {1000, 760}, longer);

        auto hold = [&](const QString& name, int heldMs) {
            ok &= picture(folder, look, "hold-" + name, {360, 80},
                          [&] {
                              auto* card = new SessionCard;
                              card->body()->addWidget(new HoldButton("Hold 5s to open for 10 minutes", "Keep holding…", 2,
                                                                     Palette::Color::drift, [] {}, queue));
                              return card;
                          },
                          [&](QWidget* view) {
                              if (heldMs < 0) return;
                              press(view->findChild<HoldButton*>());
                              settle(heldMs);
                          });
        };
        hold("idle", -1);
        hold("half", 1000);
        hold("held", 2100);

        auto card = [&](const QString& name, const std::function<void(FakeInterventionCardModel&)>& set) {
            FakeInterventionCardModel model;
            set(model);
            const bool firm = model.driftValue && model.driftValue->offer.firm;
            const int width = static_cast<int>(std::lround((firm ? 480 : 360) * look.factor));
            ok &= picture(folder, look, "card-" + name, {width + 36, 420},
                          [&] { return new InterventionCard(model, width, {}); });
        };
        card("drift", [](auto& m) { m.driftValue = beat(Ladder::CatchClass::inferred, 0); });
        card("drift-firm", [](auto& m) {
            m.driftValue = beat(Ladder::CatchClass::rule, 1);
            m.catchHintValue = "Caught by a site rule.";
        });
        card("drift-confirming", [](auto& m) {
            auto b = beat(Ladder::CatchClass::rule, 0);
            b.confirming = true;
            m.driftValue = b;
        });
        card("drift-answered", [](auto& m) {
            auto b = beat(Ladder::CatchClass::inferred, 0);
            b.answered = true;
            b.answeredKind = DriftChoice::Kind::back;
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
