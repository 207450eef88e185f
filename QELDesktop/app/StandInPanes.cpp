#include "app/StandInPanes.h"

#include "kit/KitLabel.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

#include <QVBoxLayout>

namespace {

KitLabel* standInLine(QWidget* parent, const char* name, Type::Role role, Palette::Color ink = Palette::Color::text)
{
    auto* label = new KitLabel(QString(), role, ink, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QWidget* standInTitledPane(const char* name, const QString& title)
{
    auto* pane = new QWidget;
    pane->setObjectName(name);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = standInLine(pane, "heading", Type::Role::pageTitle);
    heading->setText(title);
    column->addWidget(heading);
    column->addStretch(1);
    return pane;
}

} // namespace

namespace StandInPanes {

DashboardHosted hosted(PanelModel&)
{
    DashboardHosted hosted;
    hosted.pane = [](PanelModel::Section section, ShapeConversationModel&, DayDumpModel&, ComposerProposalsState&) -> QWidget* {
        switch (section) {
        case PanelModel::Section::today: return nullptr;
        case PanelModel::Section::dump: return nullptr;
        case PanelModel::Section::history: return nullptr;
        case PanelModel::Section::insights: return standInTitledPane("insightsPane", QObject::tr("Insights"));
        case PanelModel::Section::settings: return nullptr; // drawn by the settings unit
        }
        return nullptr;
    };
    hosted.restorePrompt = [](const PanelModel::WorkspaceLive& live, std::function<void()> restore, std::function<void()> keep) -> QWidget* {
        auto* prompt = new WorkspaceRestorePrompt(live, std::move(restore), std::move(keep));
        prompt->setWindowTitle(QString::fromLatin1(WorkspaceRestorePrompt::kTitle));
        return prompt;
    };
    return hosted;
}

} // namespace StandInPanes
