/*
 * Builds the panel once from the lines and the open flag it is given, so a change to either needs
 * a new panel. With no lines it stays hidden and empty, closed it shows only the disclosure row,
 * and open it adds one wrapped, indented label per line.
 */
#include "coach_panel/AssistantWorkingPanel.h"

#include "kit/DisclosureRow.h"
#include "kit/KitLabel.h"

#include <QVBoxLayout>

AssistantWorkingPanel::AssistantWorkingPanel(const std::vector<std::string>& lines, bool expanded, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workingPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (lines.empty()) {
        hide();
        return;
    }
    column->addWidget(new DisclosureRow(QString::fromUtf8(kTitle), std::nullopt, expanded, std::move(toggle), this));
    if (!expanded) return;
    auto* facts = new QVBoxLayout;
    facts->setContentsMargins(12, 0, 0, 0);
    facts->setSpacing(2);
    for (const auto& line : lines) {
        auto* label = new KitLabel(QString::fromStdString(line), Type::Role::body, Palette::Color::text3, this);
        label->setBaseSize(12, Type::Weight::regular);
        label->setWordWrap(true);
        facts->addWidget(label);
    }
    column->addLayout(facts);
}
