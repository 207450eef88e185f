/*
 * A wrapping layout that keeps a list of owned items. It measures and places them through one pure
 * function, flow(), which takes plain sizes. Every layout query first runs arrange(), which drops
 * empty items and collects the rest's size hints. sizeHint uses an unbounded width, while
 * heightForWidth and setGeometry use the width they are offered. setGeometry then places each
 * shown item at its rounded origin, at its own size hint.
 */
#include "kit/FlowRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

FlowRow::FlowRow(int spacing, int lineSpacing, QWidget* parent)
    : QLayout(parent)
    , spacing_(spacing)
    , lineSpacing_(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and deletes them on destruction. takeAt only detaches an item, so it
// is the destructor's delete that frees it.
FlowRow::~FlowRow()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowRow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowRow::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// Each line holds items until the next would pass the width. For example, with sizes 40×20, 50×30
// and 30×20, a width of 100, spacing 8 and lineSpacing 4, the origins are (0,0), (48,0) and
// (0,34), and the size is 98×54.
FlowRow::Flow FlowRow::flow(const std::vector<QSizeF>& sizes, std::optional<double> width, double spacing, double lineSpacing)
{
    const double available = width ? *width : std::numeric_limits<double>::infinity();
    Flow out;
    out.origins.reserve(sizes.size());
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    double widest = 0;
    for (const QSizeF& size : sizes) {
        // The x > 0 test means the first item of a line is always placed, even if wider than the
        // width.
        if (x > 0 && x + size.width() > available) {
            y += rowHeight + lineSpacing;
            x = 0;
            rowHeight = 0;
        }
        out.origins.emplace_back(x, y);
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // When no items are given, the size is 0×0, because min(infinity, 0) is 0.
    out.size = QSizeF(std::min(available, widest), y + rowHeight);
    return out;
}

FlowRow::Flow FlowRow::arrange(std::optional<double> width, std::vector<QLayoutItem*>* shown) const
{
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : items_) {
        // Skipping empty items in both lists keeps shown[i] paired with origins[i].
        if (item->isEmpty()) continue;
        sizes.emplace_back(item->sizeHint());
        if (shown) shown->push_back(item);
    }
    return flow(sizes, width, spacing_, lineSpacing_);
}

int FlowRow::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The inner width is clamped at zero so margins wider than the offered width cannot make it
    // negative.
    const double inner = std::max(0, width - margins.left() - margins.right());
    return static_cast<int>(std::ceil(arrange(inner, nullptr).size.height())) + margins.top() + margins.bottom();
}

QSize FlowRow::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = arrange(std::nullopt, nullptr).size;
    return QSize(static_cast<int>(std::ceil(size.width())) + margins.left() + margins.right(),
        static_cast<int>(std::ceil(size.height())) + margins.top() + margins.bottom());
}

// The minimum is the largest single item minimum, since flow can put each item on a line of its
// own.
QSize FlowRow::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowRow::setGeometry(const QRect& rect)
{
    // The base call records the rect that geometry() later returns.
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<QLayoutItem*> shown;
    const Flow placed = arrange(area.width(), &shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QPointF at = placed.origins[i];
        // Origins are rounded to whole pixels, and items keep their size hint rather than being
        // stretched.
        shown[i]->setGeometry(QRect(QPoint(area.x() + static_cast<int>(std::lround(at.x())), area.y() + static_cast<int>(std::lround(at.y()))),
            shown[i]->sizeHint()));
    }
}
