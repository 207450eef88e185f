/*
 * Draws the growth tree and runs its two animations. setGrowth and setBreeze store state and call
 * follow, which starts or stops the sway and settle timers. Each timer tick calls update, and
 * paintEvent rebuilds the whole geometry from growth_, seed_ and the widget size on every frame. A
 * stage of 0 or below draws only a seed glyph. Otherwise limbs and ornaments are grouped into
 * rings by depth, and each ring turns about the base by its share of the sway, while the settle
 * dims the whole tree and shifts it down.
 */
#include "visuals/GrowthTreeView.h"

#include "kit/KitStyle.h"
#include "platform/MainQueue.h"
#include "visuals/GrowthTreeLook.h"
#include "visuals/OrnamentArt.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

constexpr Seconds kTreeFrame{1.0 / GrowthTreeLook::kFramesPerSecond};

Palette::Color treeOrnamentColor(GrowthEngine::OrnamentShape shape)
{
    switch (shape) {
    case GrowthEngine::OrnamentShape::leaf: return Palette::Color::ornamentViolet;
    case GrowthEngine::OrnamentShape::toothed: return Palette::Color::primary;
    case GrowthEngine::OrnamentShape::blossom: return Palette::Color::blossomHue;
    }
    return Palette::Color::primary;
}

} // namespace

GrowthTreeView::GrowthTreeView(MainQueue& queue, const Clock& clock, Options options, QWidget* parent)
    : QWidget(parent)
    , queue_(queue)
    , clock_(clock)
    , options_(options)
{
    setObjectName("growthTree");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void GrowthTreeView::setGrowth(const Growth& growth, double seed)
{
    // The rise is judged against the previous stage before lastStage_ is overwritten below. It
    // needs a known earlier stage, a higher new one, motion allowed and the view shown.
    const bool rise = GrowthTreeLook::settlesOn(lastStage_, growth.stage, !motionAllowed()) && isVisible();
    // This only decides the repaint; follow runs either way.
    const bool changed = !(growth == growth_) || seed != seed_;
    growth_ = growth;
    seed_ = seed;
    given_ = true;
    // While hidden with no stage seen, lastStage_ stays -1. A record arriving then is adopted by
    // showEvent and never plays a settle. Once a stage is known, it tracks every record even while
    // hidden.
    if (isVisible() || lastStage_ >= 0) lastStage_ = growth.stage;
    if (rise) {
        settle_ = 0;
        // settleFrom_ is the base from which the settle timer measures elapsed time.
        settleFrom_ = clock_.uptime();
    }
    follow();
    if (changed) update();
}

void GrowthTreeView::setBreeze(bool on)
{
    if (breeze_ == on) return;
    breeze_ = on;
    follow();
    update();
}

void GrowthTreeView::holdAt(double seconds)
{
    heldAt_ = seconds;
    update();
}

bool GrowthTreeView::motionAllowed() const { return !KitStyle::reduceMotion(this); }

double GrowthTreeView::nowSeconds() const
{
    // A held time pins the breeze phase, so every paint draws the same moment.
    if (heldAt_) return *heldAt_;
    return std::chrono::duration<double>(clock_.uptime().time_since_epoch()).count();
}

// Starts or stops the two timers for what the view now is: the sway while
// the breeze blows on a shown tree, the settle while one is under way.
void GrowthTreeView::follow()
{
    const bool live = isVisible() && motionAllowed();
    if (live && breeze_ && growth_.stage > 0) {
        // A running timer is kept rather than replaced on each call.
        if (!sway_.pending()) sway_ = queue_.every(kTreeFrame, [this] { update(); });
    } else {
        // Resetting the handle ends the timer.
        sway_ = {};
    }
    if (!live && settle_ < 1) settle_ = 1; // nothing to watch: land at once
    if (live && settle_ < 1) {
        if (!settleTimer_.pending())
            settleTimer_ = queue_.every(kTreeFrame, [this] {
                // The settle is recomputed from elapsed time rather than counted in frames, so
                // late ticks do not stretch it. Once it reaches 1, after 1.4 s, the timer clears
                // itself.
                settle_ = GrowthTreeLook::settleAt(std::chrono::duration<double>(clock_.uptime() - settleFrom_).count());
                if (settle_ >= 1) settleTimer_ = {};
                update();
            });
    } else {
        settleTimer_ = {};
    }
}

void GrowthTreeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On first showing, the stage is adopted without a settle.
    if (given_ && lastStage_ < 0) lastStage_ = growth_.stage;
    follow();
}

void GrowthTreeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    follow();
}

void GrowthTreeView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // motionAllowed reads KitStyle for this widget, so a palette or style change can switch motion
    // on or off.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) follow();
}

void GrowthTreeView::paintEvent(QPaintEvent*)
{
    const double W = width(), H = height();
    if (W <= 0 || H <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // At settle 0 the tree draws at 0.35 × fixtureOpacity and 10 points lower. At settle 1 it
    // draws at full fixture opacity with no offset.
    p.setOpacity(GrowthTreeLook::settleOpacity(settle_, options_.fixtureOpacity));
    p.translate(0, GrowthTreeLook::settleOffset(settle_));
    const QColor ink = KitStyle::color(Palette::Color::text, this);

    if (growth_.stage <= 0) {
        // The seed is a lens 10 points wide, centred on 0.91 W and rising to about 13 points above
        // the ground line.
        const double g = options_.groundY.value_or(H);
        const double x0 = 0.91 * W - 5;
        QPainterPath seedPath;
        seedPath.moveTo(x0, g - 4);
        seedPath.quadTo(x0 + 5, g - 13, x0 + 10, g - 4);
        seedPath.quadTo(x0 + 5, g + 1, x0, g - 4);
        p.fillPath(seedPath, ink);
        return;
    }

    const auto geo = GrowthEngine::treeGeometry(growth_.stage, growth_.progress, seed_, W, H);
    const int D = geo.maxDepth;
    const int count = GrowthTreeLook::ornamentCount(geo.anchors.size(), growth_.vitality);
    const auto canopy = GrowthEngine::allocateCanopy(geo.anchors, GrowthEngine::ornamentMix(), count, seed_);
    const bool swaying = breeze_ && motionAllowed();
    // With no sway, every ring's turn is 0 and the rings stack unrotated.
    const double sway = swaying ? GrowthTreeLook::sway(nowSeconds()) : 0;
    const double amplitude = GrowthTreeLook::swayAmplitude(geo.reach);
    const QPointF pivot(0.91 * W, H);
    const auto fade = [&](double x, double y) { return GrowthTreeLook::fadeOpacity(x, y, W, options_.headingBottom); };

    // Each ornament of ring k is drawn after ring k's limbs and before deeper rings, so outer
    // rings paint over inner ones.
    for (int k = 0; k <= D; ++k) {
        p.save();
        const double turn = amplitude * sway * GrowthTreeLook::ringShare(k, D);
        // Translate, rotate, translate back turns the ring about the base point. QPainter takes
        // degrees, so the radian turn is converted.
        p.translate(pivot);
        p.rotate(turn * 180 / std::numbers::pi);
        p.translate(-pivot);
        for (const auto& limb : geo.limbs) {
            // Anything deeper than maxDepth is drawn with the last ring.
            if (std::min(D, limb.depth) != k) continue;
            QPainterPath path;
            path.moveTo(limb.p0.x, limb.p0.y);
            path.quadTo(limb.p1.x, limb.p1.y, limb.p2.x, limb.p2.y);
            QColor c = ink;
            // The fade scales the ink's own alpha rather than replacing it.
            c.setAlphaF(static_cast<float>(ink.alphaF() * fade(limb.mid.x, limb.mid.y)));
            p.setPen(QPen(c, limb.w, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(path);
        }
        for (std::size_t j = 0; j < canopy.size(); ++j) {
            const auto& place = canopy[j];
            if (std::min(D, place.at.depth) != k) continue;
            const int i = static_cast<int>(j);
            // The canopy index feeds the size noise, so an ornament's size follows its place in
            // allocateCanopy's order.
            const double size = GrowthTreeLook::ornamentSize(i, place.shape, seed_, options_.ornamentScale);
            const auto a = GrowthTreeLook::attachOf(place.shape);
            QColor c = KitStyle::color(treeOrnamentColor(place.shape), this);
            const QImage& sprite = OrnamentArt::tinted(place.shape, 0, c);
            p.save();
            p.translate(place.at.x, place.at.y);
            // Subtracting the picture's own axis lays that axis along the anchor's direction.
            p.rotate(place.at.angle * 180 / std::numbers::pi - a.deg);
            // This multiplies onto the settle opacity already set on the painter.
            p.setOpacity(p.opacity() * fade(place.at.x, place.at.y));
            // Offsetting by the attach fractions puts the picture's stem point on the anchor.
            p.drawImage(QRectF(-size * a.x, -size * a.y, size, size), sprite);
            p.restore();
        }
        p.restore();
    }
}
