#pragma once

#include "kit/Palette.h"

#include <string>

class KitLabel;
class QVBoxLayout;
class QWidget;

// The pieces every Insights sheet shares: the card frame (12 points of
// padding on the card surface, full width) and the caption in sentence
// case. Main thread.
namespace InsightsSheetParts {

// A card on `fill` whose column (8 points between, unless told) is returned
// through `column`.
QWidget* card(QWidget* parent, QVBoxLayout*& column, Palette::Color fill = Palette::Color::card, int spacing = 8);
// The caption as given, already in sentence case, in the `label` role.
KitLabel* caption(const std::string& text, QWidget* parent);

} // namespace InsightsSheetParts
