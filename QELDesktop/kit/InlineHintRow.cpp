/*
 * Lays out a wrapping hint sentence and a "Got it" chip side by side on a rounded card with a
 * hairline border. The callback is handed straight to the chip, and text() reads back the label's
 * current text.
 */
#include "kit/InlineHintRow.h"

#include "kit/ChipButton.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr double kHintRowRadius = 10;
constexpr double kHintTextPoints = 12;
} // namespace

InlineHintRow::InlineHintRow(const QString& text, std::function<void()> gotIt, QWidget* parent)
    : QWidget(parent)
    , text_(new KitLabel(text, Type::Role::callout, Palette::Color::text2))
{
    // A fixed base size of 12 regular replaces the callout role's own size.
    text_->setBaseSize(kHintTextPoints, Type::Weight::regular);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    // A stretch of 1 gives the text all the spare width, so it wraps while the chip keeps its
    // size.
    row->addWidget(text_, 1);
    row->addSpacing(6);
    row->addWidget(new ChipButton(QStringLiteral("Got it"), ChipButton::Look::plain, std::move(gotIt)), 0,
                   Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
}

QString InlineHintRow::text() const
{
    return text_->text();
}

void InlineHintRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel border inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(card, kHintRowRadius);
    painter.fillPath(shape, KitStyle::color(Palette::Color::card, this));
    painter.setPen(QPen(KitStyle::color(Palette::Color::line, this), 1));
    painter.drawPath(shape);
}
