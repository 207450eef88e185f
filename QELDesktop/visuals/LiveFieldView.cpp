/*
 * Paints the ambient field over a FieldClock. The shape layout and its per-place seeds are fixed
 * at construction. While the field is shown and animated, follow keeps a fresh FieldClock and a
 * 1/30 s ticker. Each tick advances the clock, stores its FieldTick and repaints. paintEvent
 * places each sprite through FieldMath from that tick, or fills a flat wash when not animated.
 * setBg retargets a running clock instead of restarting it.
 */
#include "visuals/LiveFieldView.h"

#include "kit/KitStyle.h"
#include "platform/MainQueue.h"
#include "visuals/OrnamentArt.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr Seconds kFieldFrame{1.0 / 30};
const QColor kFieldNeutral(140, 143, 130);
constexpr double kFieldWashOpacity = 0.05;

Palette::Color fieldSpriteColor(GrowthEngine::OrnamentShape shape)
{
    switch (shape) {
    case GrowthEngine::OrnamentShape::leaf: return Palette::Color::ornamentViolet;
    case GrowthEngine::OrnamentShape::toothed: return Palette::Color::primary;
    case GrowthEngine::OrnamentShape::blossom: return Palette::Color::blossomHue;
    }
    return Palette::Color::primary;
}

} // namespace

LiveFieldView::LiveFieldView(MainQueue& queue, const Clock& clock, LiveBg bg, QWidget* parent)
    : QWidget(parent)
    , queue_(queue)
    , clock_(clock)
    , bg_(bg)
    , layout_(GrowthEngine::shapeSequence(FieldMath::kLayoutPlaces, GrowthEngine::ornamentMix(), FieldMath::kLayoutSeed))
{
    setObjectName("liveField");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // One seed per layout place, index-aligned with layout_, so paint reads both by the same i.
    for (std::size_t i = 0; i < layout_.size(); ++i) seeds_.push_back(FieldMath::seed(static_cast<int>(i), layout_[i]));
}

bool LiveFieldView::animated() const { return !KitStyle::reduceMotion(this) && !occluded_ && bg_.intensity != LiveBgIntensity::still; }

double LiveFieldView::nowSeconds() const { return std::chrono::duration<double>(clock_.uptime().time_since_epoch()).count(); }

void LiveFieldView::setBg(const LiveBg& bg)
{
    if (bg == bg_) return;
    bg_ = bg;
    // A running field eases toward the new look from now. Without one, the next start takes bg_ in
    // the FieldClock constructor.
    if (field_) field_->retarget(bg_, nowSeconds());
    follow();
    update();
}

void LiveFieldView::setOccluded(bool occluded)
{
    if (occluded == occluded_) return;
    occluded_ = occluded;
    follow();
    update();
}

// The ticker runs only while the animated field is on screen; the wash
// and a hidden field run nothing, and the next start begins at t 0.
void LiveFieldView::follow()
{
    // Stopping drops the clock and clears the tick, so the next start begins at t 0 with a new
    // clock.
    if (!(isVisible() && animated())) {
        ticker_ = {};
        field_.reset();
        tick_ = {};
        return;
    }
    // Already running: keep the clock rather than restart it.
    if (ticker_.pending()) return;
    field_ = std::make_unique<FieldClock>(bg_);
    tick_ = {};
    ticker_ = queue_.every(kFieldFrame, [this] {
        const double now = nowSeconds();
        // The clock is advanced to now before the tick is read at the same time.
        field_->advance(now);
        tick_ = field_->tickAt(now);
        update();
    });
}

void LiveFieldView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void LiveFieldView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    follow();
}

void LiveFieldView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) follow();
}

void LiveFieldView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!animated()) {
        QColor wash = kFieldNeutral;
        wash.setAlphaF(kFieldWashOpacity);
        p.fillRect(rect(), wash);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double W = width(), H = height();
    // Bounding by seeds_ keeps the layout_ and seeds_ indexes in range, whatever count FieldMath
    // asks for at this size.
    const int n = std::min(FieldMath::count(W, H), static_cast<int>(seeds_.size()));
    for (int i = 0; i < n; ++i) {
        const auto shape = layout_[static_cast<std::size_t>(i)];
        const auto& s = seeds_[static_cast<std::size_t>(i)];
        const auto at = FieldMath::place(i, s, tick_.t, tick_.energy, tick_.colorMul, W, H);
        if (at.opacity <= 0) continue;
        // A grey session draws every shape in the neutral colour.
        const QColor color = bg_.colored ? KitStyle::color(fieldSpriteColor(shape), this) : kFieldNeutral;
        const QImage& sprite = OrnamentArt::tinted(shape, s.variant, color);
        p.save();
        p.setOpacity(std::min(at.opacity, 1.0));
        p.translate(at.x, at.y);
        p.rotate(at.rotation);
        p.scale(at.scale, at.scale);
        // The rect centres the sprite on the origin, so rotation and scale act about its middle.
        p.drawImage(QRectF(-s.size / 2, -s.size / 2, s.size, s.size), sprite);
        p.restore();
    }
}
