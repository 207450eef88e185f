/*
 * Lays out one alternative start mode: a fixed-width secondary pill that runs the given tap, and
 * beneath it a wrapping 13-point explanation, stacked with no margins and 2 points between.
 */
#include "start_closeout/ModeRow.h"

#include "kit/KitLabel.h"
#include "kit/PillButton.h"

#include <QVBoxLayout>

ModeRow::ModeRow(const QString& title, const QString& why, std::function<void()> tap, QWidget* parent)
    : QWidget(parent)
    , pill_(new PillButton(title, PillButton::Style::secondary, std::move(tap)))
{
    setObjectName("modeRow");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    pill_->setFixedWidth(kPillWidth);
    column->addWidget(pill_, 0, Qt::AlignLeft);
    auto* line = new KitLabel(why, Type::Role::body, Palette::Color::text2, this);
    line->setBaseSize(13, Type::Weight::regular);
    line->setWordWrap(true);
    column->addWidget(line);
}
