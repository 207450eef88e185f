/*
 * Keeps up to eight digits in a plain QLineEdit and paints them as eight separate boxes. The size,
 * each box's width and which box is marked as current all derive from kDigits and scaled gaps.
 */
#include "onboarding/screens/CodeField.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>

CodeField::CodeField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName("firstrun.code.field");
    setAccessibleName(QStringLiteral("Code"));
    setMaxLength(kDigits);
    // The pattern allows zero digits, so the field can be cleared, and it caps at eight like
    // setMaxLength.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CodeField::sizeHint() const
{
    const int box = KitStyle::scaled(40, this);
    const int gap = KitStyle::scaled(8, this);
    // At factor 1: 8 × 40 + 7 × 8 = 376 wide and 48 tall.
    return {kDigits * box + (kDigits - 1) * gap, KitStyle::scaled(48, this)};
}

void CodeField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // Focus waits one turn of the event loop, until the show is done; a field that is disabled by
    // then is left unfocused.
    QTimer::singleShot(0, this, [this] {
        if (isEnabled()) setFocus(Qt::OtherFocusReason);
    });
}

// The boxes are the field: its own text and frame are not drawn.
void CodeField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int gap = KitStyle::scaled(8, this);
    // Boxes share whatever width is left after the gaps, so a wider geometry widens the boxes.
    const double box = (width() - (kDigits - 1) * gap) / double(kDigits);
    painter.setFont(KitStyle::systemFont(22, Type::Weight::semibold, this));
    const QString digits = text();
    for (int i = 0; i < kDigits; ++i) {
        const QRectF cell(i * (box + gap) + 0.5, 0.5, box - 1, height() - 1);
        // The accent box is the next empty one, or the last once all eight are filled: min(8, 7) =
        // 7.
        const bool current = hasFocus() && i == std::min<int>(digits.size(), kDigits - 1);
        KitStyle::paintSheetSurface(painter, cell, 6, KitStyle::color(Palette::Color::card, this, isEnabled() ? 1.0 : 0.6),
            KitStyle::color(current ? Palette::Color::accent : Palette::Color::line, this));
        if (i < digits.size()) {
            painter.setPen(KitStyle::color(Palette::Color::text, this));
            painter.drawText(cell, Qt::AlignCenter, digits.mid(i, 1));
        }
    }
}
