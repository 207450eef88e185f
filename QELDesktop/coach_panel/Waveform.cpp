/*
 * Draws the level as kBars rounded bars centred across the widget. Each bar takes its height from
 * barHeight, a fixed profile scaled by the level, and all bars share one opacity from barOpacity.
 * The profile is built once and reused by every paint.
 */
#include "coach_panel/Waveform.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kWaveBarWidth = 4;
constexpr double kWaveSpacing = 6;
constexpr double kWaveHeight = 34;
constexpr double kWaveSteadyLevel = 0.32;

} // namespace

const std::array<double, Waveform::kBars>& Waveform::profile()
{
    static const auto bars = [] {
        std::array<double, kBars> p{};
        for (int i = 0; i < kBars; ++i) {
            // `edge` runs from -1 at the first bar to +1 at the last; 26 is kBars - 1.
            const double edge = 2.0 * i / 26.0 - 1.0;
            // A parabola 1 - edge² times a wobble between 0.64 and 1.0, with a floor of 0.18. The
            // end bars get 0 and are raised to 0.18, while the middle bar (i = 13) comes to about
            // 0.80.
            p[static_cast<std::size_t>(i)] = std::max(0.18, (0.82 + 0.18 * std::sin(1.7 * i)) * (1 - edge * edge));
        }
        return p;
    }();
    return bars;
}

double Waveform::barHeight(int index, double level, bool reduceMotion)
{
    const double l = reduceMotion ? kWaveSteadyLevel : level;
    // Heights run from 4 points up; at level 1 the middle bar is about 4 + 30 × 0.80 = 28.
    return 4 + 30 * profile()[static_cast<std::size_t>(index)] * l;
}

Waveform::Waveform(double level, QWidget* parent)
    : QWidget(parent)
    , level_(level)
{
    setObjectName(QStringLiteral("waveform"));
    setAccessibleName(QString()); // hidden from assistive technology
    setFixedHeight(static_cast<int>(kWaveHeight));
}

void Waveform::setLevel(double level)
{
    // Exact comparison: any new value repaints, and an equal one does not.
    if (level == level_) return;
    level_ = level;
    update();
}

QSize Waveform::sizeHint() const
{
    // 27 × 4 + 26 × 6 = 264 points wide.
    return {static_cast<int>(kBars * kWaveBarWidth + (kBars - 1) * kWaveSpacing), static_cast<int>(kWaveHeight)};
}

void Waveform::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool reduce = KitStyle::reduceMotion(this);
    const double total = kBars * kWaveBarWidth + (kBars - 1) * kWaveSpacing;
    double x = (width() - total) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(KitStyle::color(Palette::Color::liveInk, this, barOpacity(level_)));
    for (int i = 0; i < kBars; ++i) {
        const double h = barHeight(i, level_, reduce);
        // A corner radius of half the bar width gives each bar round ends.
        painter.drawRoundedRect(QRectF(x, (height() - h) / 2, kWaveBarWidth, h), kWaveBarWidth / 2, kWaveBarWidth / 2);
        x += kWaveBarWidth + kWaveSpacing;
    }
}
