/*
 * Draws a glyph and a word in an outlined rounded rectangle, and calls `tap_` on click unless the
 * button is busy. `setBusy` disables the button and switches the glyph to an ellipsis. Colours
 * come from `lit()`, and the sizes from the `callout` step scaled by the widget's text size. A
 * look change calls `updateGeometry`, so layouts ask `sizeHint` again at the new size.
 */
#include "kit/MoveDoneButton.h"

#include "kit/Copy.h"
#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <algorithm>
#include <cmath>
#include <QPainter>

using Palette::Color;

namespace {
constexpr double kSpacing = 6;
constexpr double kPadX = 8;
constexpr double kPadY = 4;
constexpr double kRadius = 4;
} // namespace

MoveDoneButton::MoveDoneButton(std::function<void()> tap, QWidget* parent) : Hovering(parent), tap_(std::move(tap))
{
    // The string is built from the view's data and explicit length, so it does not depend on a
    // terminating null.
    const QString word = QString::fromUtf8(Copy::moveDone.data(), qsizetype(Copy::moveDone.size()));
    setText(word);
    setAccessibleName(word);
    setAccessibleDescription(QStringLiteral("Mark this step finished"));
    setToolTip(QStringLiteral("Mark this step finished"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A missing `tap_` or a busy state turns the click into nothing.
        if (tap_ && !busy_) tap_();
    });
}

void MoveDoneButton::setBusy(bool busy)
{
    if (busy_ == busy) return;
    busy_ = busy;
    // Disabling blocks presses while the completion is in flight, and the repaint shows the
    // ellipsis glyph.
    setEnabled(!busy);
    update();
}

int MoveDoneButton::points() const { return KitStyle::scaled(Type::size(Type::Step::callout), this); }

QColor MoveDoneButton::glyphColor() const { return KitStyle::color(lit() ? Color::accentInk : Color::text3, this); }
QColor MoveDoneButton::wordColor() const { return KitStyle::color(lit() ? Color::text : Color::text2, this); }
QColor MoveDoneButton::fill() const { return lit() ? KitStyle::color(Color::onSessionInk, this, 0.1) : QColor(Qt::transparent); }
QColor MoveDoneButton::stroke() const { return KitStyle::color(Color::onSessionHair, this, lit() ? 1.0 : 0.7); }

QSize MoveDoneButton::sizeHint() const
{
    const QFont word = KitStyle::font(points(), Type::Weight::medium, 0.0);
    const QFontMetricsF metrics(word);
    // Width is glyph + spacing + word + both pads; for example, at 12 points with a 30.2-wide
    // word: 12 + 6 + 31 + 16 = 65.
    const double width = points() + kSpacing + std::ceil(metrics.horizontalAdvance(text())) + 2 * kPadX;
    // Height is the taller of glyph and text line plus the pads, but never below `kMinHeight`; for
    // example, a 15-high line gives 15 + 8 = 23, raised to 24.
    const double height = std::max(kMinHeight, std::max(double(points()), metrics.height()) + 2 * kPadY);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void MoveDoneButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-point stroke inside the widget and on pixel centres.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    painter.fillPath(shape, fill());
    painter.strokePath(shape, QPen(stroke(), 1.0));

    const int size = points();
    // The image is rendered at the device pixel ratio, so it stays sharp when drawn into the
    // `size`-point square.
    const QImage symbol = Symbol::image(glyph(), size, glyphColor(), Type::Weight::regular, devicePixelRatioF());
    const double glyphY = (height() - size) / 2.0;
    painter.drawImage(QRectF(kPadX, glyphY, size, size), symbol);

    painter.setFont(KitStyle::font(size, Type::Weight::medium, 0.0));
    painter.setPen(wordColor());
    // The text starts after the left pad, glyph and spacing, and runs to the right pad.
    const QRectF textArea(kPadX + size + kSpacing, 0, width() - (kPadX + size + kSpacing) - kPadX + 1, height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, text());
}

bool MoveDoneButton::event(QEvent* event)
{
    // A new text size changes `sizeHint`, so the layout must be told to query it again.
    if (event->type() == KitStyle::lookChangedEvent()) updateGeometry();
    return QAbstractButton::event(event);
}
