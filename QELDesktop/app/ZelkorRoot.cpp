#include "app/ZelkorRoot.h"

#include "app/PanelOnboardingHost.h"
#include "app/StatusMenu.h"
#include "kit/TextSized.h"
#include "onboarding/flow/OnboardingFlowModel.h"
#include "panel/PanelModel.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(QWidget* parent, const char* name, int points = 0)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (points) {
        QFont font = label->font();
        font.setPointSize(points);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    return label;
}

} // namespace

ZelkorRoot::ZelkorRoot(PanelModel& model, const Clock& clock, QWidget* parent) : QWidget(parent), model_(model), clock_(clock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    // Signed out, a service that cannot be reached is said above the flow.
    signInService_ = plainLabel(this, "signInServiceLine");
    signInService_->setContentsMargins(32, 12, 32, 0);
    layout->addWidget(signInService_);
    pages_ = new QStackedWidget(this);
    noFlow_ = new QWidget(this);
    noFlow_->setObjectName("onboarding");
    dashboard_ = makeDashboard();
    pages_->addWidget(noFlow_);
    pages_->addWidget(dashboard_);
    layout->addWidget(pages_);
    changed_ = model_.changed.subscribe([this] { render(); });
    render();
}

bool ZelkorRoot::showsDashboard() const { return model_.status().signedIn && !model_.onboardingActive(); }

ZelkorRoot::~ZelkorRoot()
{
    // The flow's model reaches the host: both go before the pages.
    delete flow_;
    flowModel_.reset();
}

void ZelkorRoot::setOnboarding(Onboarding onboarding)
{
    onboarding_.emplace(std::move(onboarding));
    flowHost_ = std::make_unique<PanelOnboardingHost>(model_, onboarding_->scale, onboarding_->browserGrant);
    dropFlow();
    render();
}

void ZelkorRoot::render()
{
    const auto& problem = model_.status().serviceProblem;
    signInService_->setText(QString::fromStdString(problem));
    signInService_->setVisible(!showsDashboard() && !problem.empty());
    if (showsDashboard()) {
        dropFlow();
        layout()->setContentsMargins(32, 32, 32, 32);
        pages_->setCurrentWidget(dashboard_);
        renderDashboard();
        return;
    }
    // The flow pads itself.
    layout()->setContentsMargins(0, 0, 0, 0);
    showFlow();
}

void ZelkorRoot::showFlow()
{
    if (!onboarding_) {
        pages_->setCurrentWidget(noFlow_);
        return;
    }
    if (flowModel_) {
        flowModel_->hostChanged();
        return;
    }
    flowModel_ = OnboardingFlowModel::make(*flowHost_, onboarding_->queue);
    // The text size rebuilds the view; the model, kept here, keeps the run.
    flow_ = new TextSized(onboarding_->scale, onboarding_->appearance,
        [model = flowModel_, links = onboarding_->links] { return new OnboardingFlow(model, links); }, pages_);
    pages_->addWidget(flow_);
    pages_->setCurrentWidget(flow_);
}

// The flow may be in the middle of its own step: its view goes later, and
// late answers find its model gone.
void ZelkorRoot::dropFlow()
{
    flowModel_.reset();
    if (!flow_) return;
    pages_->removeWidget(flow_);
    flow_->hide();
    flow_->deleteLater();
    flow_ = nullptr;
}

QWidget* ZelkorRoot::makeDashboard()
{
    auto* page = new QWidget(this);
    page->setObjectName("dashboard");
    auto* column = new QVBoxLayout(page);
    auto* heading = plainLabel(page, "heading", 26);
    heading->setText(tr("Today"));
    column->addWidget(heading);
    account_ = plainLabel(page, "account");
    // The status words; described by their role so that assistive tools
    // (and the end-to-end tests) can tell them apart from other text.
    headline_ = plainLabel(page, "headline", 17);
    headline_->setAccessibleDescription(QStringLiteral("headline"));
    detail_ = plainLabel(page, "detail");
    detail_->setAccessibleDescription(QStringLiteral("detail"));
    sessionLine_ = plainLabel(page, "sessionLine", 15);
    clockLine_ = plainLabel(page, "clockLine");
    serviceLine_ = plainLabel(page, "serviceLine");
    serviceLine_->setWordWrap(true);
    column->addWidget(serviceLine_);
    updateRow_ = new QPushButton(page);
    updateRow_->setObjectName("updateRow");
    connect(updateRow_, &QPushButton::clicked, this, [this] { model_.pressUpdateRow(); });
    for (QWidget* w : {static_cast<QWidget*>(account_), static_cast<QWidget*>(headline_), static_cast<QWidget*>(detail_), static_cast<QWidget*>(sessionLine_), static_cast<QWidget*>(clockLine_), static_cast<QWidget*>(updateRow_)})
        column->addWidget(w);
    column->addStretch(1);
    return page;
}

void ZelkorRoot::showSessionClock(const std::optional<SessionView::Active>& live, WallTime now)
{
    if (!clockLine_ || !live) return;
    clockLine_->setText(QString::fromStdString(StatusMenu::clockLine(*live, now)));
}

void ZelkorRoot::renderDashboard()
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
    const auto row = UpdateRow::state(model_.updatePhase(), status.session.active.has_value());
    updateRow_->setVisible(row.has_value());
    if (row) updateRow_->setText(QString::fromStdString(row->label()).replace('&', "&&"));
}
