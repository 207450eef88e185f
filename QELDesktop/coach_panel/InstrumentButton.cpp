/*
 * Factories over the kit's PillButton. make() maps the card's three styles onto the pill's live,
 * primary and secondary looks, and QuietChoice::make() builds a ghost pill. Each kind gets its own
 * fixed object name.
 */
#include "coach_panel/InstrumentButton.h"

#include "kit/KitStyle.h"
#include "kit/PillButton.h"

namespace {
constexpr double kTallHeight = 36;
} // namespace

namespace InstrumentButton {

PillButton* make(const QString& title, Style style, std::function<void()> action, QWidget* parent)
{
    const auto pill = style == Style::live     ? PillButton::Style::live
                      : style == Style::accent ? PillButton::Style::primary
                                               : PillButton::Style::secondary;
    auto* button = new PillButton(title, pill, std::move(action), parent);
    button->setObjectName(QStringLiteral("instrumentButton"));
    return button;
}

} // namespace InstrumentButton

namespace QuietChoice {

PillButton* make(const QString& label, bool tall, std::function<void()> tap, QWidget* parent)
{
    auto* button = new PillButton(label, PillButton::Style::ghost, std::move(tap), parent);
    button->setObjectName(QStringLiteral("quietChoice"));
    // The tall height of 36 goes through KitStyle::scaled for this button and becomes only a
    // minimum, so a larger label can still grow the button.
    if (tall) button->setMinimumHeight(KitStyle::scaled(kTallHeight, button));
    return button;
}

} // namespace QuietChoice
