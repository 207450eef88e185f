// The progress rings and the status dot for review, in every gallery look:
// the session ring running and over, the moved ring bare and with its
// caption, and the dot still and live. Rings are drawn grown in. Then the
// flip clock, drawn twice its size: a card through its flip, the shelf in
// its states and the moment cards, in the light and dark looks and at the
// largest text.
#include "../kit/GalleryPicture.h"
#include "flip_timer/FlipClockPainter.h"
#include "flip_timer/FlipInk.h"
#include "flip_timer/FlipShelfMetrics.h"
#include "flip_timer/LiveFlipTextMeasure.h"
#include "flip_timer/MovedRing.h"
#include "flip_timer/SessionRing.h"
#include "flip_timer/StatusDot.h"
#include "kit/KitStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

#include <functional>

namespace {

// Lays the views out left to right with 16-point margins and 20-point gaps, each centered
// vertically. The trailing stretch keeps them packed at the left when the picture is wider than
// they are. The views become children of the returned row, and the caller takes the row.
QWidget* flipGalleryRow(std::initializer_list<QWidget*> views)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(20);
    for (auto* view : views) layout->addWidget(view, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

// Only plannedMinutes is set, to 25; every other field keeps its default. Each session ring in the
// gallery gets its own copy.
SessionView::Active flipGallerySession()
{
    SessionView::Active s;
    s.plannedMinutes = 25;
    return s;
}

// A sheet drawn by `paint`, `height` points tall.
class FlipGallerySheet final : public QWidget {
public:
    // The height is only a minimum. The painting function is moved in and run again on every
    // repaint.
    FlipGallerySheet(int height, std::function<void(QPainter&)> paint)
        : paint_(std::move(paint))
    {
        setMinimumHeight(height);
    }

protected:
    // A fresh antialiased painter is made for each paint event, so `paint_` must draw the whole
    // sheet each time and keep nothing between calls.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

// Sets just the four fields the gallery varies. `over` defaults to false, so only the overtime row
// passes true.
FlipReading flipGalleryReading(int minutes, FlipReading::Caption caption, FlipReading::Light light, bool over = false)
{
    FlipReading r;
    r.minutes = minutes;
    r.caption = caption;
    r.light = light;
    r.over = over;
    return r;
}

// Draws 11-pixel text in light grey on dark looks and dark grey on light ones. The save and
// restore keep this pen and font from reaching whatever is drawn next.
void flipGalleryLabel(QPainter& p, double x, double y, const QString& text, bool dark)
{
    p.save();
    p.setPen(dark ? QColor(200, 200, 200) : QColor(60, 60, 60));
    QFont font;
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(QPointF(x, y), text);
    p.restore();
}

// One card turning from "4" to "5", at 40 points, at each phase; the sign
// card and a reduced-motion cross-fade after them.
void flipGalleryCards(QPainter& p, bool dark)
{
    // `u` is the card size handed to paintCard. Each phase card sits 70 points right of the one
    // before. The phases -50, 200, 600 and 1040 ms cover a flip that has not started, the upper
    // flap falling, the lower flap falling and a finished flip.
    const double u = 40;
    double x = 20;
    for (const double phase : {-50.0, 200.0, 600.0, 1040.0}) {
        FlipClockPainter::paintCard(p, QPointF(x, 30), "4", "5", phase, false, FlipInk::digit, false, u);
        flipGalleryLabel(p, x, 20, QString::number(phase) + " ms", dark);
        x += 70;
    }
    // No phase means no flip, so the sign card stands still in overtime ink with an empty old
    // face. Only 50 points are left after it.
    FlipClockPainter::paintCard(p, QPointF(x, 30), "", "+", std::nullopt, false, FlipInk::digitOver, true, u);
    flipGalleryLabel(p, x, 20, "sign", dark);
    x += 50;
    // The same 200 ms phase as the second card, but the reduce flag is true, so the card
    // cross-fades instead of flipping.
    FlipClockPainter::paintCard(p, QPointF(x, 30), "4", "5", 200.0, true, FlipInk::digit, false, u);
    flipGalleryLabel(p, x, 20, "reduced 200 ms", dark);
}

// The pill in its states and the shelf beside a notch, twice their size.
void flipGalleryShelves(QPainter& p, bool dark, double factor)
{
    // Static, so one measure is built and then reused by every repaint and every look.
    static const LiveFlipTextMeasure measure;
    using Caption = FlipReading::Caption;
    using Light = FlipReading::Light;
    struct Row {
        const char* name;
        FlipClockPainter::Shelf shelf;
    };
    // Every row starts from this base: 24 minutes left, running, with text scaled by the look's
    // factor. `with` copies the base and applies one change to the copy, so the rows never affect
    // each other.
    FlipClockPainter::Shelf base;
    base.reading = flipGalleryReading(24, Caption::left, Light::running);
    base.textFactor = factor;
    auto with = [&base](auto change) {
        FlipClockPainter::Shelf s = base;
        change(s);
        return s;
    };
    // In the flipping row, the cards turn from 1, 0, 0 to the cards for 59 minutes, and the
    // picture is taken 300 ms into the flip. The notch row also widens the band to 32, which makes
    // its strip taller.
    const Row rows[] = {
        {"closed", with([](auto& s) { s.open = 0.35; s.contentOpacity = 0; })},
        {"grown", base},
        {"hovered", with([](auto& s) { s.hover = 1; })},
        {"shining", with([](auto& s) { s.shine = 0.45; })},
        {"over", with([](auto& s) { s.reading = flipGalleryReading(12, Caption::over, Light::over, true); })},
        {"held", with([](auto& s) { s.reading = flipGalleryReading(31, Caption::paused, Light::paused); })},
        {"notch", with([](auto& s) { s.notchWidth = 180; s.band = 32; })},
        {"flipping", with([](auto& s) { s.reading = flipGalleryReading(59, Caption::left, Light::running); s.from = FlipClockPainter::Cards{"", "1", "0", "0"}; s.flipMs = 300; })},
    };
    // Each row is drawn at double size. The band strip is 2 × band tall, the painter is moved to
    // (100, y) and scaled by 2, and y then moves down by the doubled band plus a 24-point gap.
    // With the notch row's band of 32, that is 64 + 24 = 88 points.
    double y = 10;
    for (const auto& row : rows) {
        flipGalleryLabel(p, 10, y + 14, row.name, dark);
        // A strip of the top band the shelf hangs from.
        p.fillRect(QRectF(90, y, 820, 2 * row.shelf.band), dark ? QColor(40, 40, 44) : QColor(225, 225, 230));
        p.save();
        p.translate(100, y);
        p.scale(2, 2);
        FlipClockPainter::paintShelf(p, row.shelf, measure);
        p.restore();
        y += 2 * row.shelf.band + 24;
    }
}

// Stacks the three moment cards at x = 24. Each card's width comes from the shelf metrics at this
// text factor, its height comes from the painter for that width, and 28 points separate the cards.
void flipGalleryMoments(QPainter& p, double factor)
{
    static const LiveFlipTextMeasure measure;
    double y = 16;
    for (const auto moment : {FlipMoments::Moment::fiveLeft, FlipMoments::Moment::timesUp, FlipMoments::Moment::backOnTask}) {
        const double width = FlipShelfMetrics::momentWidth(moment, factor, measure);
        FlipClockPainter::paintMoment(p, QPointF(24, y), moment, width, factor);
        y += FlipClockPainter::momentHeight(moment, width, factor) + 28;
    }
}

} // namespace

// Returns 2 when no output folder is found. `ok` collects the result of every picture, and main
// returns 1 if any of them failed. Looks with `contrast` set get only the three ring and dot
// pictures.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        // The session rings show progress 0.62, progress 0 and progress 1.0, and only the last has
        // its flag set. The ring pictures settle for 800 ms before capture and the dot picture for
        // 400 ms.
        ok &= galleryPicture(*folder, look, "session-ring", QSize(240, 0), [] {
            return flipGalleryRow({new SessionRing(flipGallerySession(), 0.62, false), new SessionRing(flipGallerySession(), 0.0, false),
                                   new SessionRing(flipGallerySession(), 1.0, true)});
        }, [](QWidget*) { gallerySettle(800); });
        ok &= galleryPicture(*folder, look, "moved-ring", QSize(360, 0), [] {
            return flipGalleryRow({new MovedRing(0.666, 4, 6, true), new MovedRing(0.4, 2, 5, false)});
        }, [](QWidget*) { gallerySettle(800); });
        ok &= galleryPicture(*folder, look, "status-dot", QSize(160, 0), [] {
            return flipGalleryRow({new StatusDot(KitStyle::color(Palette::Color::text3, Palette::Look{}), false),
                                   new StatusDot(KitStyle::color(Palette::Color::live, Palette::Look{}), true)});
        }, [](QWidget*) { gallerySettle(400); });
        if (look.contrast) continue;
        const bool dark = look.dark;
        const double factor = look.factor;
        // `dark` and `factor` are captured by value because the sheet paints after this loop pass
        // has ended. Each sheet therefore keeps the values of its own look.
        ok &= galleryPicture(*folder, look, "flip-cards", QSize(560, 120), [dark] {
            return new FlipGallerySheet(120, [dark](QPainter& p) { flipGalleryCards(p, dark); });
        });
        ok &= galleryPicture(*folder, look, "flip-shelf", QSize(940, 760), [dark, factor] {
            return new FlipGallerySheet(760, [dark, factor](QPainter& p) { flipGalleryShelves(p, dark, factor); });
        });
        ok &= galleryPicture(*folder, look, "flip-moments", QSize(420, 340), [factor] {
            return new FlipGallerySheet(340, [factor](QPainter& p) { flipGalleryMoments(p, factor); });
        });
    }
    return ok ? 0 : 1;
}
