/*
 * Makes the outlined card and the caption label that the Insights sheets share.
 */
#include "history/views/InsightsSheetParts.h"

#include "history/views/HistoryViewParts.h"

#include <QVBoxLayout>

namespace InsightsSheetParts {

// Returns the card and sets `column` to its layout, inset 12 on each side; callers add their rows
// to `column`.
QWidget* card(QWidget* parent, QVBoxLayout*& column, Palette::Color fill, int spacing)
{
    auto* frame = new HistoryCard(fill, true, parent);
    column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(spacing);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return frame;
}

KitLabel* caption(const std::string& text, QWidget* parent)
{
    return HistoryViewParts::label(text, Type::Role::label, Palette::Color::text3, parent, false);
}

} // namespace InsightsSheetParts
