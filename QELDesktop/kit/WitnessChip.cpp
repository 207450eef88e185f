/*
 * Draws a capsule chip holding the two-people symbol and the word. Whether the chip shows is
 * decided once, in the constructor. A hidden chip reports a zero size and paints nothing. The size
 * hint and the painter derive the glyph size and the micro-role font the same way, so the drawn
 * layout fits the hinted size.
 */
#include "kit/WitnessChip.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace {
const QString kWord = QStringLiteral("WITNESSED");
constexpr int kGap = 6;
constexpr int kPadX = 8;
constexpr int kPadY = 4;
} // namespace

WitnessChip::WitnessChip(const std::string& mode, bool witnessFeatureOn, QWidget* parent)
    : QWidget(parent)
    , shown_(witnessFeatureOn && mode == "contract")
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Witnessed"));
    if (!shown_) setVisible(false);
}

QSize WitnessChip::sizeHint() const
{
    if (!shown_) return {0, 0};
    const int glyph = KitStyle::scaled(Type::size(Type::Step::label), this);
    const QFontMetrics metrics(KitStyle::font(Type::Role::micro, this));
    // Width is the padding on both sides, plus the glyph, the gap and the word. Height is the
    // padding plus the taller of the glyph and the text line.
    return {2 * kPadX + glyph + kGap + metrics.horizontalAdvance(kWord), 2 * kPadY + std::max(glyph, metrics.height())};
}

void WitnessChip::paintEvent(QPaintEvent*)
{
    if (!shown_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(KitStyle::capsule(QRectF(rect())), KitStyle::color(Palette::Color::witnessTint, this));
    const QColor ink = KitStyle::color(Palette::Color::witnessInk, this);
    const int glyph = KitStyle::scaled(Type::size(Type::Step::label), this);
    const QImage people = Symbol::image("person.2", glyph, ink, Type::Weight::bold, devicePixelRatioF());
    // The symbol sits at the left padding, centred vertically; the word starts one gap past it.
    painter.drawImage(QPointF(kPadX, (height() - glyph) / 2.0), people);
    painter.setFont(KitStyle::font(Type::Role::micro, this));
    painter.setPen(ink);
    painter.drawText(QRectF(kPadX + glyph + kGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, kWord);
}
