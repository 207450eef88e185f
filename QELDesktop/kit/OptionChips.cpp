/*
 * Builds one OptionChip per option in a zero-margin column. Each chip's lambda holds its own
 * copies of `choose` and the option string, so the text passed back does not depend on the
 * `options` vector. An empty list leaves the widget hidden.
 */
#include "kit/OptionChips.h"

#include "kit/OptionChip.h"

#include <QVBoxLayout>

OptionChips::OptionChips(const std::vector<std::string>& options, bool disabled,
                         std::function<void(const std::string&)> choose, QWidget* parent, std::function<void()> cue)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const auto& option : options) {
        auto* chip = new OptionChip(QString::fromStdString(option), disabled, [choose, option] {
            if (choose) choose(option);
        }, cue);
        chip->setObjectName(QString::fromStdString(option));
        column->addWidget(chip);
    }
    if (options.empty()) setVisible(false);
}
