// The loop demo for review, in every gallery look: contact sheets of the
// stage at each phase in the desktop framing, in close-up at 520 × 320 and
// bare; the beat rail both ways; the tour card in two columns and stacked.
// A look that cannot be drawn fails.
#include "../kit/GalleryPicture.h"
#include "TestMainQueue.h"
#include "demo/ClaimProofView.h"
#include "demo/LoopBeatsView.h"
#include "demo/LoopDemoView.h"
#include "demo/LoopSchedule.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

namespace {

// For a phase that starts at s and lasts d, the sheet shows time s + 0.8 × d.
double demoGalleryMoment(LoopPhase phase)
{
    // Late in each phase, so the cards have answered what the phase asked.
    return LoopSchedule::start(phase) + LoopSchedule::duration(phase) * 0.8;
}

// One sheet: `build` makes the view inside a root of the look.
bool demoGallerySheet(const QString& folder, const GalleryLook& look, const QString& name, QSize size,
    const std::function<QWidget*(LoopDemoView::Host&)>& build)
{
    // Each sheet builds its own queue, display options, appearance and text scale from the look.
    TestMainQueue queue;
    FakeDisplayOptions desktop;
    desktop.setPrefersDark(look.dark);
    desktop.setIncreaseContrast(look.contrast);
    desktop.setReduceMotion(true); // the cards' own fades and typing finish at once
    Appearance appearance(desktop);
    TextScale scale;
    scale.setFactor(look.factor);
    LoopDemoView::Host host{queue, queue.clock(), desktop, scale, appearance};
    // The page fills with a fixed light or dark background, so the grab has an opaque backdrop.
    TextSized root(scale, appearance, [&] {
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, look.dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf4));
        page->setPalette(p);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(build(host));
        return page;
    });
    root.resize(size);
    root.show();
    // Lets layout and painting settle, advances the fake clock by one second so timed content
    // reaches its state, then settles again before the grab.
    gallerySettle(80);
    queue.advanceBy(Seconds(1.0));
    gallerySettle(80);
    // Files are named after the sheet and the look, in the given folder.
    const QString file = QDir(folder).filePath(name + "-" + QString::fromLatin1(look.name) + ".png");
    const bool ok = root.grab().save(file);
    // A failed save is reported on stderr and counts the sheet as failed.
    if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return ok;
}

// Phase i puts its label in row 2 × (i / columns) and its view in the row below, in column i %
// columns. With three columns, the fourth phase opens the second label row at row 2.
QWidget* demoGalleryPhases(LoopDemoView::Host& host, LoopDemo::Framing framing, QSizeF fit, int columns)
{
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setSpacing(12);
    int i = 0;
    for (const auto phase : LoopPhases::all) {
        LoopDemoView::Options options;
        options.at = demoGalleryMoment(phase);
        options.framing = framing;
        // Only the close-up and bare framings take a fit; the desktop framing sizes to its own
        // hint.
        if (framing != LoopDemo::Framing::desktop) options.fit = fit;
        auto* demo = new LoopDemoView(host, options);
        demo->setFixedSize(framing == LoopDemo::Framing::desktop ? demo->sizeHint() : fit.toSize());
        auto* label = new QLabel(QString::fromLatin1(LoopPhases::name(phase).data(), qsizetype(LoopPhases::name(phase).size())));
        grid->addWidget(label, (i / columns) * 2, i % columns);
        grid->addWidget(demo, (i / columns) * 2 + 1, i % columns);
        ++i;
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    // A missing folder exits with 2, apart from the 1 used for a failed sheet.
    if (!folder) return 2;
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        ok &= demoGallerySheet(*folder, look, QStringLiteral("demo-desktop"), QSize(3 * 892, 6 * 680),
            [](LoopDemoView::Host& host) { return demoGalleryPhases(host, LoopDemo::Framing::desktop, {}, 3); });
        // Each close-up cell is the 520 × 320 fit plus 12 pixels across and 40 down.
        ok &= demoGallerySheet(*folder, look, QStringLiteral("demo-closeup"), QSize(4 * 532, 3 * 360),
            [](LoopDemoView::Host& host) { return demoGalleryPhases(host, LoopDemo::Framing::closeUp, QSizeF(520, 320), 4); });
        ok &= demoGallerySheet(*folder, look, QStringLiteral("demo-bare"), QSize(4 * 452, 3 * 300),
            [](LoopDemoView::Host& host) { return demoGalleryPhases(host, LoopDemo::Framing::bare, QSizeF(440, 235), 4); });
        // A horizontal rail with captions at 9.0 sits above a vertical rail without captions at
        // 3.0, fixed to 140 pixels wide.
        ok &= demoGallerySheet(*folder, look, QStringLiteral("demo-rail"), QSize(900, 420), [](LoopDemoView::Host& host) {
            auto* sheet = new QWidget;
            auto* column = new QVBoxLayout(sheet);
            column->addWidget(new LoopBeatsView(host.queue, host.clock, {.at = 9.0}));
            auto* vertical = new LoopBeatsView(host.queue, host.clock, {.axis = LoopBeats::Axis::vertical, .captions = false, .at = 3.0});
            vertical->setFixedWidth(140);
            column->addWidget(vertical);
            return sheet;
        });
        // The proof card gets the same room as its sheet, 720 × 320 here and 690 × 420 for the
        // stacked sheet.
        ok &= demoGallerySheet(*folder, look, QStringLiteral("demo-proof-columns"), QSize(720, 320), [](LoopDemoView::Host& host) {
            auto* proof = new ClaimProofView(host, 0);
            proof->setRoom(QSizeF(720, 320));
            return proof;
        });
        ok &= demoGallerySheet(*folder, look, QStringLiteral("demo-proof-stacked"), QSize(690, 420), [](LoopDemoView::Host& host) {
            auto* proof = new ClaimProofView(host, 0);
            proof->setRoom(QSizeF(690, 420));
            return proof;
        });
    }
    // Every look and sheet is drawn even after a failure, and the run returns 1 if any failed.
    return ok ? 0 : 1;
}
