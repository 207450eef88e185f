// A keystroke in a proposal field of the two-column first-commitment layout
// (the card's relayout, the row frames read again, the notes placed and
// moved) against the same keystroke in the card alone; and one frame of the
// composer glow mid-sweep at twice the pixel density against painting the
// same composer without it. Each ratio comes from one run.
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "kit/EditableLine.h"
#include "onboarding/screens/ComposerGlow.h"
#include "onboarding/screens/FirstCommitLayout.h"
#include "shaping/ProposalCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

ProposalCard* firstCommitBenchCard()
{
    ProposalCard::Fields fields;
    fields.proposal = ShapedProposal(nlohmann::json{{"outcomeStatement", "Ship the pricing page draft"},
        {"definitionOfDone", "The draft is in the shared folder with every price filled in"},
        {"minimumProgress", "The three plan names and their prices"}, {"firstAction", "Open last quarter's pricing sheet"}});
    fields.onEdit = [](ProposalCard::Field, const std::string&) {};
    fields.progressive = false;
    return new ProposalCard(std::move(fields));
}

// One letter typed into the first move's editor, then what the event loop
// does with it (relayout, frames, paint).
void firstCommitBenchType(QPlainTextEdit& editor)
{
    if (editor.toPlainText().size() > 120) editor.setPlainText(QStringLiteral("Open "));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor, &release);
    QApplication::processEvents();
}

QPlainTextEdit* firstCommitBenchEditor(ProposalCard& card)
{
    auto* line = card.line(ProposalCard::Field::firstAction);
    if (!line) return nullptr;
    line->begin();
    QApplication::processEvents();
    return line->editor();
}

void BM_FirstCommitLayoutKeystroke(benchmark::State& state)
{
    TestMainQueue queue;
    auto* card = firstCommitBenchCard();
    FirstCommitLayout layout({{{"Done when", "Your finish line."}, {"At least", "The floor."}, {"First move", "The move you make first."}},
                                 "Click any line to change it.", 1},
        card, nullptr, queue);
    layout.setActive(true);
    layout.resize(1000, 400);
    layout.show();
    QApplication::processEvents();
    queue.advanceBy(Seconds(5));
    if (!layout.twoColumns()) return state.SkipWithError("not in two columns");
    auto* editor = firstCommitBenchEditor(*card);
    if (!editor) return state.SkipWithError("no editor");
    for (auto _ : state) firstCommitBenchType(*editor);
}
BENCHMARK(BM_FirstCommitLayoutKeystroke);

void BM_ProposalCardAloneKeystroke(benchmark::State& state)
{
    QWidget window;
    auto* card = firstCommitBenchCard();
    card->setParent(&window);
    card->setGeometry(0, 0, 680, 300);
    window.resize(1000, 400);
    window.show();
    QApplication::processEvents();
    auto* editor = firstCommitBenchEditor(*card);
    if (!editor) return state.SkipWithError("no editor");
    for (auto _ : state) firstCommitBenchType(*editor);
}
BENCHMARK(BM_ProposalCardAloneKeystroke);

// The composer as the pane draws it: a field in its band, painted at 2×.
void firstCommitBenchPaint(benchmark::State& state, bool glowing)
{
    QWidget band;
    band.resize(560, 90);
    auto* field = new QLineEdit(&band);
    field->setPlaceholderText(QStringLiteral("What's the one thing you want done today?"));
    field->setGeometry(24, 28, 500, 34);
    auto* glow = new ComposerGlow(field);
    band.show();
    glow->setOn(glowing);
    // Let the arc run to mid-sweep; painting alone does not move it on.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 550) QApplication::processEvents();
    if (glowing && glow->frame().opacity <= 0) return state.SkipWithError("the arc is not running");
    QImage image(band.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        band.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_ComposerGlowFrame(benchmark::State& state) { firstCommitBenchPaint(state, true); }
BENCHMARK(BM_ComposerGlowFrame);

void BM_ComposerWithoutGlowFrame(benchmark::State& state) { firstCommitBenchPaint(state, false); }
BENCHMARK(BM_ComposerWithoutGlowFrame);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("a keystroke in a proposal field of the two-column first-commitment layout", "BM_FirstCommitLayoutKeystroke",
            "BM_ProposalCardAloneKeystroke");
        r.printRatio("one composer glow frame at 2x", "BM_ComposerGlowFrame", "BM_ComposerWithoutGlowFrame");
    });
}
