#include "app/ZelkorRoot.h"

#include "app/PanelOnboardingHost.h"
#include "app/StatusMenu.h"
#include "kit/TextSized.h"
#include "onboarding/flow/OnboardingFlowModel.h"
#include "panel/PanelModel.h"
#include "panel/ZelkorDashboard.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ZelkorRoot::ZelkorRoot(PanelModel& model, const Clock& clock, QWidget* parent) : QWidget(parent), model_(model), clock_(clock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Signed out, a service that cannot be reached is said above the flow.
    signInService_ = plainLabel(this, "signInServiceLine");
    signInService_->setContentsMargins(32, 12, 32, 0);
    layout->addWidget(signInService_);
    pages_ = new QStackedWidget(this);
    noFlow_ = new QWidget(this);
    noFlow_->setObjectName("onboarding");
    dashboardPage_ = new QWidget(this);
    dashboardPage_->setObjectName("dashboardPage");
    auto* dashboardLayout = new QVBoxLayout(dashboardPage_);
    dashboardLayout->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(noFlow_);
    pages_->addWidget(dashboardPage_);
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
        if (!dashboard_ && makeDashboard_) {
            dashboard_ = makeDashboard_(dashboardPage_);
            if (dashboard_) dashboardPage_->layout()->addWidget(dashboard_);
        }
        pages_->setCurrentWidget(dashboardPage_);
        return;
    }
    // Leaving the window drops the dashboard with its drafts. Later, not
    // now: this may run inside one of the dashboard's own calls.
    if (dashboard_) {
        dashboard_->retire();
        dashboard_->hide();
        dashboard_->deleteLater();
        dashboard_ = nullptr;
    }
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

void ZelkorRoot::setDashboardMaker(DashboardMaker make)
{
    makeDashboard_ = std::move(make);
    delete dashboard_.data();
    render();
}

void ZelkorRoot::newCommitment()
{
    if (dashboard_ && showsDashboard()) dashboard_->newCommitment();
}

void ZelkorRoot::showSessionClock(const std::optional<SessionView::Active>& live, WallTime now)
{
    // The stand-in Today pane's clock line, read from the tray's own snapshot.
    if (!dashboard_ || !live) return;
    if (auto* line = dashboard_->findChild<QLabel*>("clockLine")) line->setText(QString::fromStdString(StatusMenu::clockLine(*live, now)));
}
