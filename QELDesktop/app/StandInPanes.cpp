#include "app/StandInPanes.h"

#include "kit/KitLabel.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

KitLabel* standInLine(QWidget* parent, const char* name, Type::Role role, Palette::Color ink = Palette::Color::text)
{
    auto* label = new KitLabel(QString(), role, ink, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QWidget* standInCard(const char* name, const QString& title, std::function<void()> dismiss)
{
    auto* card = new QWidget;
    card->setObjectName(name);
    card->setWindowTitle(title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    auto* heading = standInLine(card, "heading", Type::Role::cardTitle);
    heading->setText(title);
    column->addWidget(heading);
    auto* close = new QPushButton(QObject::tr("Done"), card);
    close->setObjectName("dismiss");
    QObject::connect(close, &QPushButton::clicked, card, [dismiss = std::move(dismiss)] {
        if (dismiss) dismiss();
    });
    column->addWidget(close, 0, Qt::AlignRight);
    card->setMinimumWidth(360);
    return card;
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
        case PanelModel::Section::insights: return nullptr; // drawn by the insights unit
        case PanelModel::Section::settings: return nullptr; // drawn by the settings unit
        }
        return nullptr;
    };
    hosted.helpCard = [](std::function<void()> dismiss) { return standInCard("helpCard", QObject::tr("Help"), std::move(dismiss)); };
    hosted.profileCard = [](std::function<void()> dismiss) { return standInCard("profileCard", QObject::tr("Profile"), std::move(dismiss)); };
    hosted.restorePrompt = [](const PanelModel::WorkspaceLive& live, std::function<void()> restore, std::function<void()> keep) -> QWidget* {
        auto* prompt = new WorkspaceRestorePrompt(live, std::move(restore), std::move(keep));
        prompt->setWindowTitle(QString::fromLatin1(WorkspaceRestorePrompt::kTitle));
        return prompt;
    };
    return hosted;
}

} // namespace StandInPanes
