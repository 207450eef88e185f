#include "kit/StuckHintContent.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/PillButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Lays out the stuck hint in one column: the fixed title, then a wrapping body whose text Copy
// builds from the optional minutes, then a row with a fixed-size "Got it" pill that runs done.
StuckHintContent::StuckHintContent(std::optional<int> minutes, std::function<void()> done, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("stuckHint");
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(new KitLabel(QString::fromUtf8(kTitle), Type::Role::headline, Palette::Color::text, this));
    auto* body = new KitLabel(QString::fromStdString(Copy::hintStuckBody(minutes)), Type::Role::callout, Palette::Color::text2, this);
    body->setObjectName("stuckHintBody");
    body->setWordWrap(true);
    column->addWidget(body);
    // The row's 4-point top margin adds to the column's 6-point spacing above the pill.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    // The stretch pushes the pill to the trailing edge of the row.
    row->addStretch(1);
    auto* gotIt = new PillButton(tr("Got it"), PillButton::Style::secondary, std::move(done), this);
    gotIt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(gotIt);
    column->addLayout(row);
}
