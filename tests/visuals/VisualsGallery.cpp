// The program's drawings for review, in every gallery look: the growth tree
// at stages 0 to 7 for three seeds, the sidebar's faint tree, three frames
// of the ambient field (active, muted, paused), the brand pictures, the
// mark's five states at 1× and 2×, and the logo. A look that cannot be
// drawn fails.
#include "../kit/GalleryPicture.h"
#include "TestMainQueue.h"
#include "kit/KitStyle.h"
#include "visuals/Brand.h"
#include "visuals/DMarkImage.h"
#include "visuals/GrowthTreeView.h"
#include "visuals/LiveFieldView.h"
#include "visuals/LogoMark.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>

using namespace std::chrono_literals;

namespace {

// Every gallery tree shares progress 0.6 and full vitality, so the pictures differ only by stage
// and seed.
Growth galleryGrowth(int stage)
{
    Growth g;
    g.stage = stage;
    g.progress = 0.6;
    g.vitality = 1;
    return g;
}

// Pictures drawn straight from images, on the look's background.
class GalleryImages final : public QWidget {
public:
    // The callback gets the widget too, so it can read colours of the current look, as the mark
    // picture does.
    explicit GalleryImages(std::function<void(QPainter&, const QWidget*)> draw) : draw_(std::move(draw)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Images are drawn into rects of other sizes (the mark at twice its points), so smooth
        // scaling is turned on.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        draw_(p, this);
    }

private:
    std::function<void(QPainter&, const QWidget*)> draw_;
};

// The mask arrives as a copy; SourceIn keeps its alpha and replaces every colour with `color`, so
// an alpha-only mark comes out in that ink.
QImage galleryTinted(QImage mask, QColor color)
{
    QPainter p(&mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), color);
    return mask;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    // Exit code 2 means no output folder, kept apart from 1, which reports a look that failed to
    // draw.
    if (!folder) return 2;
    TestMainQueue queue;
    bool ok = true;
    // One fixed seed per row of the stages grid; row 0's seed also grows the sidebar tree.
    const double seeds[] = {36261.0 / 7, 1234.0 / 7, 65076.0 / 7};

    // ok is combined with &= so a failed picture does not stop the rest; every look still renders
    // every picture.
    for (const auto& look : kGalleryLooks) {
        // Eight stage columns by three seed rows at 150 × 320 each gives 1200 × 960.
        ok &= galleryPicture(*folder, look, "tree-stages", QSize(8 * 150, 3 * 320), [&] {
            auto* grid = new QWidget;
            auto* layout = new QGridLayout(grid);
            layout->setSpacing(0);
            for (int row = 0; row < 3; ++row)
                for (int stage = 0; stage < 8; ++stage) {
                    // The same test queue is passed for both queue arguments, so the tree runs on
                    // virtual time.
                    auto* tree = new GrowthTreeView(queue, queue, GrowthTreeView::Options{}, grid);
                    tree->setGrowth(galleryGrowth(stage), seeds[row]);
                    layout->addWidget(tree, row, stage);
                }
            return grid;
        });
        ok &= galleryPicture(*folder, look, "tree-sidebar", QSize(220, 640), [&] {
            GrowthTreeView::Options options;
            // Lower fixture opacity and ornament scale give the faint sidebar tree.
            options.fixtureOpacity = 0.22;
            options.ornamentScale = 0.7;
            auto* slot = new QWidget;
            auto* column = new QVBoxLayout(slot);
            column->setContentsMargins(8, 0, 8, 0);
            auto* tree = new GrowthTreeView(queue, queue, options, slot);
            tree->setGrowth(galleryGrowth(6), seeds[0]);
            column->addWidget(tree);
            return slot;
        });
        struct FieldFrame {
            const char* name;
            LiveBg bg;
        };
        // Each frame pairs an output name with a LiveBg; the second forState argument is true only
        // for the paused frame.
        for (const FieldFrame& f : {FieldFrame{"field-active", LiveBg::forState("active", false)}, FieldFrame{"field-muted", LiveBg::forState("stuck", false)},
                 FieldFrame{"field-paused", LiveBg::forState("active", true)}, FieldFrame{"field-still", LiveBg::forState("completed", false)}}) {
            // The second callback receives the built view and advances the virtual queue by 40 s,
            // so the field's clock has moved on.
            ok &= galleryPicture(
                *folder, look, f.name, QSize(900, 500), [&] { return new LiveFieldView(queue, queue, f.bg); },
                [&](QWidget*) { queue.advanceBy(40s); });
        }
        ok &= galleryPicture(*folder, look, "brand", QSize(520, 200), [&] {
            return new GalleryImages([](QPainter& p, const QWidget*) {
                // Two bands, light then dark: at y = 16 the band covers 8 to 96, then y steps by
                // 92 and the dark band covers 100 to 188 of the 200 height.
                int y = 16;
                for (const bool dark : {false, true}) {
                    p.fillRect(QRect(0, y - 8, 520, 88), dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf8, 0xf8, 0xf8));
                    p.drawImage(QRectF(16, y, 240, 48), Brand::lockup(dark));
                    p.drawImage(QRectF(280, y, 184, 48), Brand::wordmark(dark));
                    y += 92;
                }
            });
        });
        ok &= galleryPicture(*folder, look, "mark", QSize(420, 140), [&] {
            return new GalleryImages([](QPainter& p, const QWidget* w) {
                // The mark is tinted with the look's text colour, so it follows light and dark
                // looks.
                const QColor ink = KitStyle::color(Palette::Color::text, w);
                double x = 16;
                for (const auto state : {DMark::State::off, DMark::State::ready, DMark::State::active, DMark::State::drifting, DMark::State::fault}) {
                    const QSizeF points = DMark::size(state);
                    // Top row draws the 1× image at its point size; the bottom row draws the 2×
                    // image at double size. x steps 76 per state (16, 92, 168, 244, 320), and the
                    // widest state still ends inside 420.
                    p.drawImage(QRectF(x, 20, points.width(), points.height()), galleryTinted(DMark::image(state, 1), ink));
                    p.drawImage(QRectF(x, 60, points.width() * 2, points.height() * 2), galleryTinted(DMark::image(state, 2), ink));
                    x += 76;
                }
            });
        });
        ok &= galleryPicture(*folder, look, "logo", QSize(240, 120), [&] {
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            // The logo is centred in its box, so the picture's size does not stretch it.
            column->addWidget(new LogoMark(queue, 32, 1.2, box), 0, Qt::AlignCenter);
            return box;
        });
    }
    return ok ? 0 : 1;
}
