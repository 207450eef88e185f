/*
 * Lays out label and meaning rows in one column, then the hint. The constructor builds the labels
 * and keeps each pair; fit then restyles them, fixes the label column to the scaled kLabelColumn
 * and lines up the first baselines. fit runs at construction, when the look changes and after a
 * reparent.
 */
#include "onboarding/screens/FieldGlossary.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kGlossarySpacing = 12;
constexpr int kGlossaryHintExtra = 4;
} // namespace

FieldGlossary::FieldGlossary(std::vector<Row> rows, const QString& hint, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGlossarySpacing);
    // Each row holds the label with no stretch and the wrapping meaning that takes the rest of the
    // width.
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(kGlossarySpacing);
        auto* label = new KitLabel(row.label, Type::Role::body, Palette::Color::accentInk, this);
        label->setRole(Type::Role::body, Type::Weight::medium, 0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* meaning = new KitLabel(row.meaning, Type::Role::callout, Palette::Color::text2, this);
        meaning->setRole(Type::Role::callout, Type::Weight::regular, 0);
        meaning->setWordWrap(true);
        meaning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(meaning, 1, Qt::AlignTop);
        column->addLayout(line);
        // Kept so fit can restyle and realign every row later.
        lines_.emplace_back(label, meaning);
    }
    // The hint sits 12 + 4 = 16 points below the last row.
    column->addSpacing(kGlossaryHintExtra);
    auto* closing = new KitLabel(hint, Type::Role::callout, Palette::Color::text3, this);
    closing->setRole(Type::Role::callout, Type::Weight::regular, 0);
    closing->setWordWrap(true);
    closing->setObjectName(QStringLiteral("hint"));
    column->addWidget(closing);
    fit();
}

bool FieldGlossary::event(QEvent* event)
{
    // A new parent or look can change the scale and fonts, so the widths and drops are taken
    // again.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange) fit();
    return QWidget::event(event);
}

void FieldGlossary::fit()
{
    for (auto [label, meaning] : lines_) {
        label->restyle();
        meaning->restyle();
        // The column width depends on the text size, so it is recomputed on each fit.
        label->setFixedWidth(KitStyle::scaled(kLabelColumn, this));
        // The two sizes share their first baseline: the smaller text drops
        // by the difference of the ascents.
        const int drop = std::max(0, QFontMetrics(label->font()).ascent() - QFontMetrics(meaning->font()).ascent());
        // E.g. a label ascent of 13 and a meaning ascent of 11 drop the meaning by 2 pixels; a
        // larger meaning font gives 0.
        meaning->setContentsMargins(0, drop, 0, 0);
    }
}
