#include "history/views/MovedLegend.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

class MovedLegendSwatch final : public QWidget {
public:
    MovedLegendSwatch(Palette::Color color, QWidget* parent)
        : QWidget(parent)
        , color_(color)
    {
        setFixedSize(14, 3);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 2), KitStyle::color(color_, this));
    }

private:
    Palette::Color color_;
};

} // namespace

MovedLegend::MovedLegend(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const std::pair<Palette::Color, const char*> items[] = {{Palette::Color::accent, "Moved the work"}, {Palette::Color::trendStalled, "All sessions"}};
    for (const auto& [color, caption] : items) {
        auto* item = new QHBoxLayout;
        item->setSpacing(6);
        item->addWidget(new MovedLegendSwatch(color, this), 0, Qt::AlignVCenter);
        auto* label = new KitLabel(QString::fromUtf8(caption), Type::Role::callout, Palette::Color::text3, this);
        item->addWidget(label, 0, Qt::AlignVCenter);
        row->addLayout(item);
    }
}
