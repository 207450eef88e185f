/*
 * Presents the close-out on one of three surfaces and runs one shared close routine however it
 * ends. present begins the shared model, then shows the view on the floating card host or in a
 * reused CloseOutDialog. That dialog becomes a window-modal sheet on the main window or a centred
 * stand-alone window. A finished dialog and the card host's onClosed both lead to closeSteps.
 * Lambdas given to the model and host hold a weak pointer to alive_, which expires with this
 * object, so the model, which may outlive it, cannot call back into a destroyed window.
 */
#include "app/CloseOutWindow.h"

#include "app/FloatingCardHost.h"
#include "app/FloatingWindow.h"
#include "kit/KitStyle.h"
#include "kit/TextSized.h"
#include "start_closeout/CloseOutView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The close-out's own window. It refuses to close while an outcome is
// saving and has no Escape: leaving goes through the close-out's own ways
// out or the window's close button.
class CloseOutDialog final : public QDialog {
public:
    CloseOutDialog(std::function<bool()> mayClose) : mayClose_(std::move(mayClose)) {}

    void reject() override
    {
        // Refused while mayClose returns false; an empty mayClose allows it.
        if (mayClose_ && !mayClose_()) return;
        QDialog::reject();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape is accepted and dropped so QDialog's default handling, which would reject the
        // dialog, never runs.
        if (event->key() == Qt::Key_Escape) return event->accept();
        QDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (mayClose_ && !mayClose_()) return event->ignore();
        QDialog::closeEvent(event);
    }

private:
    std::function<bool()> mayClose_;
};

// The main window shows a sheet of its own (the dashboard's help, restore
// or start sheet) as a visible window-modal dialog.
bool closeOutParentHasSheet(QWidget* main, QWidget* ours)
{
    for (auto* dialog : main->findChildren<QDialog*>()) {
        // Any visible modal dialog other than ours counts, so the close-out is never stacked as a
        // second sheet.
        if (dialog != ours && dialog->isVisible() && dialog->windowModality() != Qt::NonModal) return true;
    }
    return false;
}

} // namespace

CloseOutWindow::CloseOutWindow(std::shared_ptr<CloseOutModel> model, FloatingCardHost& floating, TextScale& scale, Appearance& appearance, Hooks hooks)
    : model_(std::move(model)), floating_(floating), scale_(scale), appearance_(appearance), hooks_(std::move(hooks))
{
}

CloseOutWindow::~CloseOutWindow()
{
    *alive_ = false;
    // The host's callback captures this, so it is cleared to keep a later card close from reaching
    // a destroyed window.
    if (onCard_) floating_.onClosed = nullptr;
    // delete on the QPointer's data does nothing when the dialog was never made or is already
    // deleted.
    delete dialog_.data();
}

QWidget* CloseOutWindow::buildView()
{
    return new CloseOutView(model_, false, {hooks_.playCue, hooks_.visibleHeight, hooks_.now});
}

bool CloseOutWindow::isPresented() const
{
    if (dialog_ && dialog_->isVisible()) return true;
    return onCard_ && floating_.panel() && floating_.panel()->isVisible();
}

bool CloseOutWindow::isSheet() const { return dialog_ && dialog_->isVisible() && parentOfSheet_; }

QWidget* CloseOutWindow::window() const
{
    if (dialog_ && dialog_->isVisible()) return dialog_;
    return onCard_ ? floating_.panel() : nullptr;
}

void CloseOutWindow::present(const SessionView::Active& active, const std::string& series, const std::optional<std::string>& learnedLine,
    CloseOutModel::Complete complete, CloseOutModel::LoadRead loadRead, CloseOutModel::ReadAction sessionRead,
    std::function<void(const std::string&, const std::string&, bool)> answerAllow, std::optional<CloseOutModel::Guided> guided, const FinishPlace& place,
    std::function<void()> onClosed)
{
    // A close-out still up ends first, with its own close steps.
    if (isPresented()) dismiss();
    onClosed_ = std::move(onClosed);

    model_->begin(active, series, learnedLine, std::move(complete), std::move(loadRead), std::move(sessionRead));
    model_->answerAllow = std::move(answerAllow);
    model_->applyGuided(std::move(guided));
    const std::weak_ptr<bool> alive = alive_;
    model_->recapInFront = [this, alive] {
        return !alive.expired() && QGuiApplication::applicationState() == Qt::ApplicationActive && isPresented();
    };
    model_->onDone = [this, alive] {
        if (!alive.expired()) dismiss();
    };

    if (place.floating) {
        // On the card, recapInFront checks only the card's panel and ignores whether the
        // application is active.
        model_->recapInFront = [this, alive] { return !alive.expired() && onCard_ && floating_.panel() && floating_.panel()->isVisible(); };
        onCard_ = true;
        floating_.onClosed = [this, alive] {
            if (alive.expired()) return;
            // Cleared before closeSteps so isPresented already reports false to anything the close
            // steps call.
            onCard_ = false;
            closeSteps();
        };
        floating_.show([this] { return buildView(); }, *place.floating, kTitle);
        if (auto* panel = floating_.panel()) {
            // The card is held open the same way as the dialog; once the model is gone, closing is
            // allowed.
            panel->mayClose = [weak = std::weak_ptr<CloseOutModel>(model_)] {
                auto model = weak.lock();
                return !model || model->closable();
            };
        }
        return;
    }

    // Built once and reused by later presents; only its parent and modality change below.
    if (!dialog_) {
        auto* dialog = new CloseOutDialog([weak = std::weak_ptr<CloseOutModel>(model_)] {
            auto model = weak.lock();
            return !model || model->closable();
        });
        dialog->setObjectName(QStringLiteral("closeOutWindow"));
        dialog->setWindowTitle(QString::fromLatin1(kTitle));
        dialog->setAccessibleName(QString::fromLatin1(kTitle));
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize); // the window takes its content's size
        auto* root = new TextSized(scale_, appearance_, [this] { return buildView(); });
        layout->addWidget(root);
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, KitStyle::color(Palette::Color::bg, root));
        dialog->setPalette(palette);
        dialog->setAutoFillBackground(true);
        connect(dialog, &QDialog::finished, this, [this] { closeSteps(); });
        dialog_ = dialog;
    }
    QWidget* main = hooks_.mainWindow ? hooks_.mainWindow() : nullptr;
    // A sheet needs a visible main window not already showing a modal sheet of its own; otherwise
    // the dialog becomes its own window.
    if (main && main != dialog_ && main->isVisible() && !closeOutParentHasSheet(main, dialog_)) {
        parentOfSheet_ = main;
        dialog_->setParent(main, Qt::Dialog);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->open();
        return;
    }
    parentOfSheet_ = nullptr;
    // Reparenting to null with Qt::Dialog makes it top-level again after an earlier present used
    // it as a sheet.
    dialog_->setParent(nullptr, Qt::Dialog);
    dialog_->setWindowModality(Qt::NonModal);
    // Sized first so frameGeometry reflects the content before centring.
    dialog_->adjustSize();
    if (auto* screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog_->move(frame.topLeft());
    }
    dialog_->show();
    // Best effort: a window manager that prevents focus stealing may only
    // mark it as wanting attention.
    dialog_->raise();
    dialog_->activateWindow();
}

void CloseOutWindow::dismiss()
{
    if (onCard_ && floating_.panel() && floating_.panel()->isVisible()) {
        floating_.close(true); // runs the close steps
        return;
    }
    if (!dialog_) return;
    // Ends the sheet or the window alike; `finished` runs the close steps.
    if (dialog_->isVisible()) dialog_->done(QDialog::Accepted);
    // A dialog that is not visible runs no close steps here; only the sheet parent is forgotten.
    parentOfSheet_ = nullptr;
}

void CloseOutWindow::closeSteps()
{
    model_->closed();
    // Moved out and reset before the call, so it cannot run twice and a present made inside it
    // keeps its new onClosed_.
    auto closed = std::move(onClosed_);
    onClosed_ = nullptr;
    if (closed) closed();
}
