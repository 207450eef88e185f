#include "onboarding/views/PermissionsWindow.h"

#include "kit/KitStyle.h"
#include "kit/TextSized.h"
#include "onboarding/screens/PermissionsModel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

// The top-level window. Closing only hides it: the window and its content
// stay for the next showing.
class PermissionsWindow::Frame final : public QWidget {
public:
    explicit Frame(std::function<void()> closed)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), closed_(std::move(closed))
    {
        setObjectName(QStringLiteral("permissionsWindow"));
        setWindowTitle(QStringLiteral("Permissions"));
        setAccessibleName(QStringLiteral("Permissions"));
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (closed_) closed_();
    }

private:
    std::function<void()> closed_;
};

PermissionsWindow::PermissionsWindow(PermissionsModel& model, TextScale& scale, Appearance& appearance, Actions actions)
    : model_(model), scale_(scale), appearance_(appearance), actions_(std::move(actions))
{
}

PermissionsWindow::~PermissionsWindow()
{
    model_.changed = nullptr;
    model_.onDone = nullptr;
    model_.stopTicking();
    onDone_ = nullptr; // destruction is not the end of a showing
    frame_.reset();
}

bool PermissionsWindow::requested(const std::vector<std::string>& arguments, bool storedSwitch)
{
    return std::find(arguments.begin(), arguments.end(), kArgument) != arguments.end() || storedSwitch;
}

QWidget* PermissionsWindow::window() const { return frame_.get(); }

bool PermissionsWindow::isVisible() const { return frame_ && frame_->isVisible(); }

void PermissionsWindow::present(std::function<void()> onDone)
{
    onDone_ = std::move(onDone);
    if (!frame_) {
        frame_ = std::make_unique<Frame>([this] { closed(); });
        auto* layout = new QVBoxLayout(frame_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize); // the window takes its content's size
        auto* root = new TextSized(scale_, appearance_, [this] {
            view_ = new PermissionsView(model_, actions_);
            return view_.data();
        });
        layout->addWidget(root);
        QPalette palette = frame_->palette();
        palette.setColor(QPalette::Window, KitStyle::color(Palette::Color::bg, root));
        frame_->setPalette(palette);
        frame_->setAutoFillBackground(true);
        // The window is a member's: these end with it, so they may use `this`.
        model_.changed = [this] {
            if (view_) view_->rebuild();
        };
        model_.onDone = [this] {
            if (frame_) frame_->close();
        };
    }
    model_.startTicking();
    frame_->adjustSize();
    if (auto* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frame_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        frame_->move(frame.topLeft());
    }
    frame_->show();
    // Best effort: a window manager that prevents focus stealing may only
    // mark it as wanting attention.
    frame_->raise();
    frame_->activateWindow();
}

void PermissionsWindow::closed()
{
    model_.stopTicking();
    if (onDone_) onDone_();
}
