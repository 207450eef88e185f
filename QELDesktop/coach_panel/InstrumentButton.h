#pragma once

#include <QString>
#include <functional>

class PillButton;
class QWidget;

// The coach card's buttons: the kit's pill in the card's three looks
// (`live`, `accent` the strongest, `secondary`), and the low-emphasis text
// choice. Both run their action once per click and ignore clicks while
// disabled.
namespace InstrumentButton {

enum class Style { live, accent, secondary };

PillButton* make(const QString& title, Style style, std::function<void()> action, QWidget* parent = nullptr);

} // namespace InstrumentButton

namespace QuietChoice {

// `tall` gives the choice the height of a full button row.
PillButton* make(const QString& label, bool tall, std::function<void()> tap, QWidget* parent = nullptr);

} // namespace QuietChoice
