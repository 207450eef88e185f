/*
 * Draws a label and its wrapped value side by side, with the label in the accent ink on the first
 * value line's baseline. The value's left edge is the widest label column among the fact lines
 * that share a parent, plus a fixed gap, so stacked lines align. Wrapping, height-for-width and
 * painting all go through linesAt(), so the measured height and the drawn lines agree for a given
 * width. The fonts are re-derived on every call, so a text-size change takes effect at the next
 * layout or paint.
 */
#include "kit/FactLine.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int kGap = 8;
constexpr double kTextSize = 13;
} // namespace

FactLine::FactLine(const QString& label, const QString& value, QWidget* parent, double labelWidth,
                   Palette::Color valueInk, std::optional<int> lineLimit)
    : QWidget(parent)
    , label_(label)
    , value_(value)
    , labelWidth_(labelWidth)
    , valueInk_(valueInk)
    , lineLimit_(lineLimit)
{
    // Height-for-width lets a parent layout give the line more height when a narrow width makes
    // the value wrap.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(label + QStringLiteral(": ") + value);
}

// The medium weight matches the font the label is painted in, so the column always fits the label.
// For example, labelWidth 76 at factor 1 with a 90-pixel label gives a column of 90.
int FactLine::ownColumn() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::medium, this));
    return std::max(metrics.horizontalAdvance(label_), KitStyle::scaled(std::ceil(labelWidth_), this));
}

// findChildren on the parent includes this widget itself, so a lone fact line still gets its own
// column plus the gap.
int FactLine::valueLeft() const
{
    int column = ownColumn();
    if (const auto* parent = parentWidget())
        for (const auto* sibling : parent->findChildren<FactLine*>(Qt::FindDirectChildrenOnly))
            column = std::max(column, sibling->ownColumn());
    return column + kGap;
}

// A lineLimit of none becomes 0, which wrap treats as no limit.
QStringList FactLine::linesAt(int width) const
{
    return KitStyle::wrap(value_, KitStyle::systemFont(kTextSize, Type::Weight::regular, this), width - valueLeft(),
                          lineLimit_.value_or(0));
}

QStringList FactLine::valueLines() const
{
    return linesAt(width());
}

// wrap returns at least one line even for an empty value, so the height is never below one line
// spacing.
int FactLine::heightForWidth(int width) const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::regular, this));
    return static_cast<int>(linesAt(width).size()) * metrics.lineSpacing();
}

// Asks for the whole value on one line.
QSize FactLine::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::regular, this));
    return {valueLeft() + metrics.horizontalAdvance(value_), metrics.lineSpacing()};
}

// One pixel past the column keeps some room for the value while allowing it to wrap as narrow as
// layouts need.
QSize FactLine::minimumSizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::regular, this));
    return {valueLeft() + 1, metrics.lineSpacing()};
}

void FactLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont labelFont = KitStyle::systemFont(kTextSize, Type::Weight::medium, this);
    const QFont valueFont = KitStyle::systemFont(kTextSize, Type::Weight::regular, this);
    const QFontMetrics metrics(valueFont);
    // The label font's ascent sets the baseline for both the label and the first value line, so
    // they share one baseline.
    const double baseline = QFontMetrics(labelFont).ascent();
    painter.setFont(labelFont);
    painter.setPen(KitStyle::color(Palette::Color::accentInk, this));
    painter.drawText(QPointF(0, baseline), label_);
    painter.setFont(valueFont);
    painter.setPen(KitStyle::color(valueInk_, this));
    double y = baseline;
    for (const auto& line : valueLines()) {
        painter.drawText(QPointF(valueLeft(), y), line);
        y += metrics.lineSpacing();
    }
}
