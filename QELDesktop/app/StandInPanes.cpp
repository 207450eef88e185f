#include "app/StandInPanes.h"

#include "app/StatusMenu.h"
#include "kit/KitLabel.h"
#include "platform/Clock.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

#include <QLineEdit>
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

// The Today pane until it is built: the lines the window showed before,
// kept current from the model, and the composer's draft.
class StandInTodayPane final : public QWidget {
public:
    StandInTodayPane(PanelModel& model, const Clock& clock, StandInShapeConversation& shape)
        : model_(model)
        , clock_(clock)
    {
        setObjectName("todayPane");
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(32, 24, 32, 24);
        column->setSpacing(8);
        auto* heading = standInLine(this, "heading", Type::Role::pageTitle);
        heading->setText(tr("Today"));
        column->addWidget(heading);
        composer_ = new QLineEdit(this);
        composer_->setObjectName("composer");
        composer_->setAccessibleName(tr("Composer"));
        composer_->setPlaceholderText(tr("What do you want to get done?"));
        composer_->setText(QString::fromStdString(shape.text));
        connect(composer_, &QLineEdit::textChanged, this, [&shape](const QString& text) { shape.text = text.toStdString(); });
        column->addWidget(composer_);
        proposals_ = standInLine(this, "proposals", Type::Role::callout, Palette::Color::text2);
        proposals_->setText(shape.proposals.empty() ? QString() : tr("%n proposal(s) from the coach", nullptr, static_cast<int>(shape.proposals.size())));
        proposals_->setVisible(!shape.proposals.empty());
        column->addWidget(proposals_);
        serviceLine_ = standInLine(this, "serviceLine", Type::Role::body, Palette::Color::dangerInk);
        account_ = standInLine(this, "account", Type::Role::body, Palette::Color::text2);
        // The status words, described by their role so that assistive tools
        // (and the end-to-end tests) tell them apart from other text.
        headline_ = standInLine(this, "headline", Type::Role::lead);
        headline_->setAccessibleDescription(QStringLiteral("headline"));
        detail_ = standInLine(this, "detail", Type::Role::body, Palette::Color::text2);
        detail_->setAccessibleDescription(QStringLiteral("detail"));
        sessionLine_ = standInLine(this, "sessionLine", Type::Role::sectionTitle);
        clockLine_ = standInLine(this, "clockLine", Type::Role::body, Palette::Color::text2);
        for (QWidget* w : {static_cast<QWidget*>(serviceLine_), static_cast<QWidget*>(account_), static_cast<QWidget*>(headline_),
                 static_cast<QWidget*>(detail_), static_cast<QWidget*>(sessionLine_), static_cast<QWidget*>(clockLine_)})
            column->addWidget(w);
        column->addStretch(1);
        changed_ = model_.changed.subscribe([this] { render(); });
        render();
    }

private:
    void render()
    {
        const auto& status = model_.status();
        account_->setText(tr("Signed in as %1").arg(QString::fromStdString(status.email)));
        headline_->setText(QString::fromStdString(model_.headline()));
        detail_->setText(QString::fromStdString(model_.detail()));
        serviceLine_->setText(QString::fromStdString(status.serviceProblem));
        serviceLine_->setVisible(!status.serviceProblem.empty());
        if (const auto& live = status.session.active) {
            sessionLine_->setText(QString::fromStdString(live->outcome));
            clockLine_->setText(QString::fromStdString(StatusMenu::clockLine(*live, clock_.now())));
            clockLine_->show();
        } else {
            sessionLine_->setText(status.paused ? tr("Paused. Nothing is being tracked.")
                                  : status.trackOnlyInSessions ? tr("Ready. Nothing is recorded until you start.")
                                                               : tr("Ready. Counting today\u2019s app time."));
            clockLine_->hide();
        }
        // Idle, the detail already says what this line would.
        sessionLine_->setVisible(sessionLine_->text() != detail_->text());
        if (model_.composerFocusPending()) {
            composer_->setFocus(Qt::OtherFocusReason);
            model_.setComposerFocusPending(false);
        }
    }

    PanelModel& model_;
    const Clock& clock_;
    QLineEdit* composer_ = nullptr;
    KitLabel* proposals_ = nullptr;
    KitLabel* serviceLine_ = nullptr;
    KitLabel* account_ = nullptr;
    KitLabel* headline_ = nullptr;
    KitLabel* detail_ = nullptr;
    KitLabel* sessionLine_ = nullptr;
    KitLabel* clockLine_ = nullptr;
    Subscription changed_;
};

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

DashboardHosted hosted(PanelModel& model, const Clock& clock)
{
    DashboardHosted hosted;
    hosted.pane = [&model, &clock](PanelModel::Section section, StandInShapeConversation& shape, StandInDayDump&) -> QWidget* {
        switch (section) {
        case PanelModel::Section::today: return new StandInTodayPane(model, clock, shape);
        case PanelModel::Section::dump: return standInTitledPane("dumpPane", QObject::tr("Brain dump"));
        case PanelModel::Section::history: return standInTitledPane("historyPane", QObject::tr("History"));
        case PanelModel::Section::insights: return standInTitledPane("insightsPane", QObject::tr("Insights"));
        case PanelModel::Section::settings: return standInTitledPane("settingsPane", QObject::tr("Settings"));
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
