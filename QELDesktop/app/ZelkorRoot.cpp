#include "app/ZelkorRoot.h"

#include "app/StatusMenu.h"
#include "panel/ZelkorDashboard.h"
#include "panel/PanelModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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
    pages_ = new QStackedWidget(this);
    signIn_ = makeSignIn();
    dashboardPage_ = new QWidget(this);
    dashboardPage_->setObjectName("dashboardPage");
    auto* dashboardLayout = new QVBoxLayout(dashboardPage_);
    dashboardLayout->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(signIn_);
    pages_->addWidget(dashboardPage_);
    layout->addWidget(pages_);
    changed_ = model_.changed.subscribe([this] { render(); });
    render();
}

bool ZelkorRoot::showsDashboard() const { return model_.status().signedIn && !model_.onboardingActive(); }

void ZelkorRoot::render()
{
    if (showsDashboard()) {
        if (!dashboard_ && makeDashboard_) {
            dashboard_ = makeDashboard_(dashboardPage_);
            if (dashboard_) dashboardPage_->layout()->addWidget(dashboard_);
        }
        pages_->setCurrentWidget(dashboardPage_);
        layout()->setContentsMargins(0, 0, 0, 0);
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
    layout()->setContentsMargins(32, 32, 32, 32);
    pages_->setCurrentWidget(signIn_);
    const auto& problem = model_.status().serviceProblem;
    signInService_->setText(QString::fromStdString(problem));
    signInService_->setVisible(!problem.empty());
    // Signed in but still setting up: only the step that ends the setup.
    const bool settingUp = model_.status().signedIn;
    email_->setVisible(!settingUp);
    sendCode_->setVisible(!settingUp);
    code_->setVisible(!settingUp && code_->isEnabled());
    verify_->setVisible(!settingUp && code_->isEnabled());
    continue_->setVisible(settingUp && model_.onboarding.completeOnboarding != nullptr);
}

QWidget* ZelkorRoot::makeSignIn()
{
    auto* page = new QWidget(this);
    page->setObjectName("onboarding");
    auto* column = new QVBoxLayout(page);
    auto* heading = plainLabel(page, "heading", 26);
    heading->setText(tr("Sign in to Zelkor"));
    column->addWidget(heading);
    email_ = new QLineEdit(page);
    email_->setObjectName("email");
    email_->setPlaceholderText(tr("you@example.com"));
    sendCode_ = new QPushButton(tr("Send code"), page);
    sendCode_->setObjectName("sendCode");
    code_ = new QLineEdit(page);
    code_->setObjectName("code");
    code_->setPlaceholderText(tr("Code from the e-mail"));
    code_->setEnabled(false);
    verify_ = new QPushButton(tr("Sign in"), page);
    verify_->setObjectName("verifyCode");
    continue_ = new QPushButton(tr("Continue"), page);
    continue_->setObjectName("completeOnboarding");
    signInMessage_ = plainLabel(page, "signInMessage");
    signInService_ = plainLabel(page, "signInServiceLine");
    signInService_->setWordWrap(true);
    column->addWidget(signInService_);
    for (QWidget* w : {static_cast<QWidget*>(email_), static_cast<QWidget*>(sendCode_), static_cast<QWidget*>(code_), static_cast<QWidget*>(verify_),
                       static_cast<QWidget*>(continue_), static_cast<QWidget*>(signInMessage_)})
        column->addWidget(w);
    column->addStretch(1);

    // Enter sends what its field is for.
    connect(email_, &QLineEdit::returnPressed, sendCode_, &QPushButton::click);
    connect(code_, &QLineEdit::returnPressed, verify_, &QPushButton::click);

    // Answers may come after the page is gone: they check it first.
    connect(sendCode_, &QPushButton::clicked, this, [this] {
        auto& request = model_.onboarding.requestCode;
        if (!request) return;
        sendCode_->setEnabled(false);
        signInMessage_->clear();
        request(email_->text().trimmed().toStdString(), [page = QPointer<ZelkorRoot>(this)](std::optional<std::string> error) {
            if (!page) return;
            page->sendCode_->setEnabled(true);
            if (error) {
                page->signInMessage_->setText(QString::fromStdString(*error));
                return;
            }
            page->code_->setEnabled(true);
            page->signInMessage_->setText(tr("We sent a code to your e-mail."));
            page->render();
            page->code_->setFocus();
        });
    });
    connect(verify_, &QPushButton::clicked, this, [this] {
        auto& verify = model_.onboarding.verifyCode;
        if (!verify) return;
        verify_->setEnabled(false);
        verify(email_->text().trimmed().toStdString(), code_->text().trimmed().toStdString(), [page = QPointer<ZelkorRoot>(this)](std::optional<std::string> error) {
            if (!page) return;
            page->verify_->setEnabled(true);
            page->signInMessage_->setText(error ? QString::fromStdString(*error) : QString());
            if (!error) return;
            // Disabling the button moved the focus away: the code is what to mend.
            page->code_->setFocus();
            page->code_->selectAll();
        });
    });
    connect(continue_, &QPushButton::clicked, this, [this] {
        if (model_.onboarding.completeOnboarding) model_.onboarding.completeOnboarding();
    });
    return page;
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
