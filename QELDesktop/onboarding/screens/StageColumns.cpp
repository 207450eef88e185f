/*
 * Lays out one or two stage columns centred in a row, choosing two only when the given width fits
 * both at the text scale.
 */
#include "onboarding/screens/StageColumns.h"

#include <QHBoxLayout>
#include <cmath>

StageColumns::StageColumns(double width, double textScale, Qt::Alignment alignment, QWidget* left, QWidget* right, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("firstrun.stage.group");
    // Rounds a scaled base; for example, 300 at scale 1.25 gives 375.
    auto points = [textScale](double base) { return static_cast<int>(std::round(base * textScale)); };
    const int total = points(kLeft) + points(kGap) + points(kRight);
    two_ = width >= total;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(points(kGap));
    // Stretches on both sides centre the fixed-width columns.
    row->addStretch(1);
    left->setParent(this);
    if (two_) {
        left->setFixedWidth(points(kLeft));
        row->addWidget(left, 0, alignment);
        right->setParent(this);
        right->setObjectName("firstrun.stage.rail");
        right->setFixedWidth(points(kRight));
        row->addWidget(right, 0, alignment);
    } else {
        left->setFixedWidth(static_cast<int>(std::min(width, static_cast<double>(points(kSingle)))));
        row->addWidget(left, 0, alignment);
        // The one-column layout deletes the right widget, so callers must not keep that pointer.
        delete right;
    }
    row->addStretch(1);
}
