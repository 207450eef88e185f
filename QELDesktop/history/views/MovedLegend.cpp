/*
 * Draws the trend chart's legend as a row of two swatch-and-caption pairs, 12 points apart. Each
 * swatch is a small widget that paints a rounded bar in its tint.
 */
#include "history/views/MovedLegend.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "panel/InsightCharts.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

class MovedLegendSwatch final : public QWidget {
public:
    MovedLegendSwatch(InsightCharts::Tint tint, QWidget* parent)
        : QWidget(parent)
        , tint_(tint)
    {
        setFixedSize(14, 3);
    }

protected:
    // The tint's colour and opacity are looked up through KitStyle at each paint, filling the
    // whole 14 by 3 rect with corners of radius 2.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 2), KitStyle::color(tint_.color, this, tint_.opacity));
    }

private:
    InsightCharts::Tint tint_;
};

} // namespace

MovedLegend::MovedLegend(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The first pair is the accent at full opacity. The second uses the same stalled tint that
    // TrendChart gives its all-sessions line, so the legend matches the chart.
    const std::pair<InsightCharts::Tint, const char*> items[] = {{{Palette::Color::accent, 1.0}, "Moved the work"}, {InsightCharts::kTrendStalled, "All sessions"}};
    for (const auto& [color, caption] : items) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        item->addWidget(new MovedLegendSwatch(color, this), 0, Qt::AlignVCenter);
        auto* label = new KitLabel(QString::fromUtf8(caption), Type::Role::callout, Palette::Color::text3, this);
        item->addWidget(label, 0, Qt::AlignVCenter);
        row->addLayout(item);
    }
}
