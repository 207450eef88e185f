/*
 * Draws a figure from drawn_ while the label's own text always holds the final value. setFigure
 * stores the new text and either starts an animation that rewrites drawn_ step by step or sets
 * drawn_ at once. The size comes from the final text through FixedDigits, so the widget does not
 * resize while counting.
 */
#include "history/views/RollingNumber.h"

#include "kit/KitStyle.h"
#include "panel/FixedDigits.h"
#include "panel/InsightCharts.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <optional>

namespace {

// Only a plain whole number parses. Text such as "1,204", "4.5" or an empty string gives nullopt,
// which turns counting off.
std::optional<long long> rollingWhole(const QString& text)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

RollingNumber::RollingNumber(double points, Type::Weight weight, Palette::Color ink, Qt::Alignment alignment, QWidget* parent)
    : QLabel(parent)
    , points_(points)
    , weight_(weight)
    , ink_(ink)
    , alignment_(alignment)
{
    setTextFormat(Qt::PlainText);
    // The duration constant is in seconds, and the animation wants milliseconds.
    roll_.setDuration(static_cast<int>(InsightCharts::kChangeDuration.count() * 1000));
    roll_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&roll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Every step is rounded to the nearest whole number, so a value of 3.6 is drawn as "4".
        drawn_ = QString::number(std::llround(value.toDouble()));
        update();
    });
}

void RollingNumber::setFigure(const QString& figure)
{
    if (figure == text()) return;
    const auto from = rollingWhole(text());
    const auto to = rollingWhole(figure);
    const bool hadText = !text().isEmpty();
    setText(figure);
    // Any running roll is stopped first, so it cannot overwrite drawn_ after the new figure lands.
    roll_.stop();
    // Counts only upward between two whole numbers, and only when there was text before. "3" to
    // "7" rolls; "7" to "3", "" to "5" and "5" to "5.5" land at once.
    if (hadText && from && to && *to > *from && !KitStyle::reduceMotion(this)) {
        roll_.setStartValue(static_cast<double>(*from));
        roll_.setEndValue(static_cast<double>(*to));
        roll_.start();
    } else {
        drawn_ = figure;
    }
    updateGeometry();
    update();
}

QFont RollingNumber::figureFont() const
{
    return KitStyle::font(KitStyle::scaled(points_, this), weight_);
}

QSize RollingNumber::sizeHint() const
{
    const QFont font = figureFont();
    const QFontMetricsF metrics(font);
    // The width is measured from the final text rather than drawn_, so the layout size stays fixed
    // during a roll.
    return {static_cast<int>(std::ceil(FixedDigits::width(text(), font))), static_cast<int>(std::ceil(metrics.height()))};
}

void RollingNumber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(KitStyle::color(ink_, this));
    const QFont font = figureFont();
    const QFontMetricsF metrics(font);
    const double width = FixedDigits::width(drawn_, font);
    double x = 0;
    // Left alignment is the default, at x 0. Right and centre alignment are placed using the width
    // of the drawn text.
    if (alignment_ & Qt::AlignRight) x = this->width() - width;
    else if (alignment_ & Qt::AlignHCenter) x = (this->width() - width) / 2;
    // Centres the line box vertically and puts the baseline one ascent below its top.
    const double y = (height() - metrics.height()) / 2 + metrics.ascent();
    FixedDigits::draw(painter, QPointF(x, y), drawn_, font);
}

bool RollingNumber::event(QEvent* event)
{
    // A look change can change the scaled font size, so the size hint and the drawing are
    // refreshed.
    if (event->type() == KitStyle::lookChangedEvent()) {
        updateGeometry();
        update();
    }
    return QLabel::event(event);
}
