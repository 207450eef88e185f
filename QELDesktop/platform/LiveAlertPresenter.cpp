#include "platform/LiveAlertPresenter.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

void LiveAlertPresenter::present(const Alert& alert, std::function<void(int button)> answer)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Zelkor"),
                                QString::fromStdString(alert.message));
    // Outside text (server sentences, titles) must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QString::fromStdString(alert.informative));
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);

    const std::vector<std::string> titles = alert.buttons.empty() ? std::vector<std::string>{"OK"} : alert.buttons;
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // Role order decides placement; AcceptRole for the first keeps it the default.
        const auto role = i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        QString title = QString::fromStdString(titles[i]);
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        buttons->push_back(box->addButton(title, role));
    }
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons->front()));
    box->setEscapeButton(buttons->back());

    auto answered = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [buttons, answered, answer](QAbstractButton* clicked) {
                         if (*answered) return;
                         for (std::size_t i = 0; i < buttons->size(); ++i) {
                             if ((*buttons)[i] == clicked) {
                                 *answered = true;
                                 if (answer) answer(int(i));
                                 return;
                             }
                         }
                     });
    // Closed some other way (the window manager's close): the escape answer.
    QObject::connect(box, &QMessageBox::finished, box, [buttons, answered, answer](int) {
        if (*answered) return;
        *answered = true;
        if (answer) answer(int(buttons->size()) - 1);
    });
    box->open();
    box->raise();
    box->activateWindow();
}
