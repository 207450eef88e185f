/*
 * Sizes and paints one reason pill. Its label comes from CoachSessionLook::pillLabel and is kept
 * at its natural size; the outline, fill and ink follow `on_`, and it is drawn at half opacity
 * when disabled. A click calls the given callback only if one was passed. `setOn` only repaints,
 * and only when the value changes.
 */
#include "today/StuckPill.h"

#include "kit/KitStyle.h"
#include "today/CoachSessionLook.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

StuckPill::StuckPill(StuckReason reason, bool on, bool disabled, std::function<void()> tap, QWidget* parent)
    : QAbstractButton(parent), reason_(reason), on_(on)
{
    const QString label = QString::fromStdString(CoachSessionLook::pillLabel(reason));
    setText(label);
    setAccessibleName(label);
    setEnabled(!disabled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // An empty `tap` is allowed: the click is then ignored.
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

void StuckPill::setOn(bool on)
{
    if (on_ == on) return;
    on_ = on;
    update();
}

QFont StuckPill::pillFont() const { return KitStyle::font(KitStyle::scaled(12, this), Type::Weight::medium); }

QSize StuckPill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    // The width is the text's advance plus 16 and the height is the font height plus 8, both
    // rounded up. An advance of 40.3 and a height of 15.2 give 57 × 24.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 16, static_cast<int>(std::ceil(metrics.height())) + 8);
}

void StuckPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    // Corner radius 4, inset half a point so the 1-point stroke stays inside the rect.
    const auto shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4);
    if (on_) painter.fillPath(shape, KitStyle::color(Palette::Color::accentSoft, this));
    painter.strokePath(shape, QPen(KitStyle::color(on_ ? Palette::Color::accent : Palette::Color::onSessionHair, this), 1));
    painter.setFont(pillFont());
    painter.setPen(KitStyle::color(on_ ? Palette::Color::accentInk : Palette::Color::text3, this));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
