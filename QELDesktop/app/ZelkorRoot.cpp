#include "app/ZelkorRoot.h"

#include "app/StatusMenu.h"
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
    dashboard_ = makeDashboard();
    pages_->addWidget(signIn_);
    pages_->addWidget(dashboard_);
    layout->addWidget(pages_);
    changed_ = model_.changed.subscribe([this] { render(); });
    render();
}

bool ZelkorRoot::showsDashboard() const { return model_.status().signedIn && !model_.onboardingActive(); }

void ZelkorRoot::render()
{
    if (showsDashboard()) {
        pages_->setCurrentWidget(dashboard_);
        renderDashboard();
        return;
    }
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
