/*
 * Lays out its children in one box layout that switches between left-to-right and top-to-bottom.
 * arrange() sums the children's preferred widths plus the row spacing, compares the total with the
 * given width, and picks the direction and spacing to match. It runs on each added child and on
 * each resize. The minimum hint is the widest child, so a parent may shrink the row down to the
 * point where it stacks.
 */
#include "coach_panel/FitRow.h"

#include <QBoxLayout>
#include <algorithm>

FitRow::FitRow(int rowSpacing, int stackSpacing, QWidget* parent)
    : QWidget(parent)
    , rowSpacing_(rowSpacing)
    , stackSpacing_(stackSpacing)
    , box_(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(rowSpacing_);
    box_->setAlignment(Qt::AlignHCenter);
    box_->setSizeConstraint(QLayout::SetNoConstraint); // the row's width must not become a minimum
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FitRow::addWidget(QWidget* child)
{
    // Fixed children keep their preferred sizes, which are what fits() adds up.
    child->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box_->addWidget(child, 0, Qt::AlignHCenter);
    arrange(width());
}

bool FitRow::fits(int width) const
{
    int total = 0;
    for (int i = 0; i < box_->count(); ++i) {
        // Example: children 80 and 100 wide with a row spacing of 8 total 188, so a width of 180
        // stacks them and a width of 188 keeps the row.
        if (auto* w = box_->itemAt(i)->widget()) total += w->sizeHint().width() + (i > 0 ? rowSpacing_ : 0);
    }
    return total <= width;
}

bool FitRow::stacked() const
{
    return box_->direction() == QBoxLayout::TopToBottom;
}

void FitRow::arrange(int width)
{
    // A width of zero or less, as before the first resize, keeps the side-by-side row.
    const bool row = width <= 0 || fits(width);
    box_->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    box_->setSpacing(row ? rowSpacing_ : stackSpacing_);
    updateGeometry();
}

QSize FitRow::sizeHint() const
{
    return box_->sizeHint();
}

QSize FitRow::minimumSizeHint() const
{
    int widest = 0;
    for (int i = 0; i < box_->count(); ++i) {
        if (auto* w = box_->itemAt(i)->widget()) widest = std::max(widest, w->sizeHint().width());
    }
    return {widest, box_->minimumSize().height()};
}

void FitRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wasStacked = stacked();
    arrange(width());
    if (wasStacked != stacked()) updateGeometry();
}
