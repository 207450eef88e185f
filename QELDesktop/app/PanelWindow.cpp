/*
 * Runs the main window. The constructor restores any saved frame, sizes the window on first run,
 * then subscribes to the model so that title, search field and toolbar follow its section and
 * sign-in state. Show, close, activation and expose events report visibility, occlusion and key
 * state back to the model. The menu bar is built once from the main menu's layouts, with the
 * standard editing and window commands bound here.
 */
#include "app/PanelWindow.h"

#include "app/Measure.h"
#include "app/MenuRenderer.h"
#include "app/ZelkorRoot.h"
#include "app/ZelkorToolbar.h"
#include "panel/PanelModel.h"
#include "platform/UserDefaults.h"
#include "platform/X11Desktop.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

PanelWindow::PanelWindow(PanelModel& model, UserDefaults& defaults, const Clock& clock, QWidget* parent)
    : QMainWindow(parent), model_(model), defaults_(defaults)
{
    setObjectName("ZelkorMainWindow");
    setWindowTitle(tr("Today"));
    // The root widget is parented to the window and lives as long as it does.
    root_ = new ZelkorRoot(model_, clock, this);
    setCentralWidget(root_);
    // Search text goes straight into the model's commitment query; there is no sidebar toggle.
    toolbar_ = new ZelkorToolbar({.search = [this](const std::string& text) { model_.setCommitmentQuery(text); }, .toggleSidebar = nullptr}, this);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    setMinimumSize(kMinWidth, kMinHeight);

    // A saved frame is restored before applyFirstSize, which leaves it in place on every run after
    // the first.
    if (auto saved = defaults_.string(kFrameKey)) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*saved)));
    applyFirstSize();

    // The first follow calls run immediately because the last-seen values start empty, so the
    // window matches the model before any change arrives.
    modelChanged_ = model_.changed.subscribe([this] {
        followSection();
        followChrome();
    });
    followSection();
    followChrome();
    // Application-wide active state changes are reported too, not just this window's activation.
    appState_ = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { reportFront(); });
}

PanelWindow::~PanelWindow() { disconnect(appState_); }

void PanelWindow::applyFirstSize()
{
    // The flag is set before sizing, so the default size is applied once per installation even if
    // a later step fails.
    if (defaults_.boolReading(std::string(kDefaultSizeKey))) return;
    defaults_.set(kDefaultSizeKey, true);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the default size is computed from the no-screen size and the window is
    // not centred.
    const Measure::Size visible = screen ? Measure::Size{double(screen->availableGeometry().width()), double(screen->availableGeometry().height())}
                                         : Measure::kNoScreen;
    const auto size = Measure::defaultContentSize(visible);
    resize(static_cast<int>(size.width), static_cast<int>(size.height));
    if (screen) {
        QRect frame(QPoint(), this->size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Saving right away means the next run restores this size rather than sizing again.
    saveFrame();
}

void PanelWindow::saveFrame() { defaults_.set(kFrameKey, saveGeometry().toBase64().toStdString()); }

void PanelWindow::followSection()
{
    const auto section = model_.section();
    // Only a real section change touches the toolbar and title, because the model notifies on
    // every change.
    if (lastSection_ == static_cast<int>(section)) return;
    lastSection_ = static_cast<int>(section);
    // The search field is shown only in the history section.
    toolbar_->setSearchVisible(section == PanelModel::Section::history);
    setWindowTitle(QString::fromStdString(MainMenu::sectionName(section)));
}

void PanelWindow::followChrome()
{
    // The toolbar belongs only to a signed-in user who is past onboarding.
    const bool chrome = model_.status().signedIn && !model_.onboardingActive();
    if (lastChrome_ == chrome) return;
    lastChrome_ = chrome;
    if (chrome) {
        addToolBar(Qt::TopToolBarArea, toolbar_);
        // Shown explicitly after re-adding, since the toolbar may have been hidden while it was
        // out of the window.
        toolbar_->show();
    } else {
        removeToolBar(toolbar_);
    }
}

// Parent, area and hidden state are all checked, because a removed toolbar can still report one of
// them as set.
bool PanelWindow::hasToolbar() const { return toolbar_->parentWidget() == this && toolBarArea(toolbar_) != Qt::NoToolBarArea && !toolbar_->isHidden(); }

void PanelWindow::showWindow(const std::string& activationToken)
{
    // Reports true only when the window was hidden, so raising a visible window does not report
    // again.
    if (!isVisible() && onVisibilityChange) onVisibilityChange(true);
    if (isMinimized()) showNormal();
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    // Wayland's activation reads the token from the environment once.
    if (!activationToken.empty() && !x11) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    show();
    raise();
    activateWindow();
    // On X11 the startup id is sent after show(), once the window has a native id to present.
    if (!activationToken.empty() && x11) {
        if (auto desktop = X11Desktop::connect()) desktop->presentWithStartupId(static_cast<X11Desktop::Window>(winId()), activationToken);
    }
    // The native handle may exist only after show(); removing the filter before installing it
    // keeps repeated calls from stacking duplicate filters.
    if (auto* handle = windowHandle()) {
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
}

void PanelWindow::closeEvent(QCloseEvent* event)
{
    // The frame is saved on every close, so the next run restores where the window was last.
    saveFrame();
    if (onVisibilityChange) onVisibilityChange(false);
    QMainWindow::closeEvent(event);
}

void PanelWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) reportFront();
    // A missing native handle counts as occluded, like a minimized window.
    if (event->type() == QEvent::WindowStateChange) model_.setWindowOccluded(isMinimized() || !windowHandle() || !windowHandle()->isExposed());
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Expose events on the native window update occlusion when the window is covered or uncovered
    // without a state change.
    if (watched == windowHandle() && event->type() == QEvent::Expose) model_.setWindowOccluded(isMinimized() || !windowHandle()->isExposed());
    return QMainWindow::eventFilter(watched, event);
}

void PanelWindow::reportFront()
{
    model_.setAppActive(QGuiApplication::applicationState() == Qt::ApplicationActive);
    model_.setWindowKey(isActiveWindow());
}

MainMenu::Standard PanelWindow::standardCommands(std::function<void()> quit)
{
    // Editing goes to the focused text field, as the standard commands do.
    auto onField = [](auto lineEdit, auto textEdit) {
        return [lineEdit, textEdit] {
            auto* focus = QApplication::focusWidget();
            if (auto* line = qobject_cast<QLineEdit*>(focus)) lineEdit(*line);
            else if (auto* text = qobject_cast<QTextEdit*>(focus)) textEdit(*text);
        };
    };
    MainMenu::Standard s;
    s.about = [this] {
        // open(), not exec(): a nested event loop would re-enter the program.
        auto* box = new QMessageBox(QMessageBox::Information, tr("About Zelkor"), tr("Zelkor %1").arg(QCoreApplication::applicationVersion()),
                                    QMessageBox::Ok, this);
        box->setObjectName("aboutZelkor");
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The box sizes itself to its short text; a window manager then cuts
        // the title. Wide enough for the title with room for its buttons.
        const int titleRoom = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 200;
        box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(std::max(titleRoom, 280)));
        box->open();
        // Raises the main window so the about box, which is its child, comes forward with it.
        showWindow();
    };
    s.hide = [this] { close(); };
    s.quit = std::move(quit);
    s.close = [this] {
        // Closes the active window, which may be a dialog such as the about box, and closes the
        // main window only when no window is active.
        if (auto* window = QApplication::activeWindow()) window->close();
        else close();
    };
    s.undo = onField([](QLineEdit& l) { l.undo(); }, [](QTextEdit& t) { t.undo(); });
    s.redo = onField([](QLineEdit& l) { l.redo(); }, [](QTextEdit& t) { t.redo(); });
    s.cut = onField([](QLineEdit& l) { l.cut(); }, [](QTextEdit& t) { t.cut(); });
    s.copy = onField([](QLineEdit& l) { l.copy(); }, [](QTextEdit& t) { t.copy(); });
    s.paste = onField([](QLineEdit& l) { l.paste(); }, [](QTextEdit& t) { t.paste(); });
    // A text edit has no delete command, so the selection is removed through its cursor.
    s.remove = onField([](QLineEdit& l) { l.del(); }, [](QTextEdit& t) { t.textCursor().removeSelectedText(); });
    s.selectAll = onField([](QLineEdit& l) { l.selectAll(); }, [](QTextEdit& t) { t.selectAll(); });
    s.fullScreen = [this] { isFullScreen() ? showNormal() : showFullScreen(); };
    s.minimize = [this] { showMinimized(); };
    s.zoom = [this] { isMaximized() ? showNormal() : showMaximized(); };
    s.bringAllToFront = [this] { showWindow(); };
    return s;
}

void PanelWindow::installMenu(const MainMenu::Actions& actions, bool dayDump, std::function<void()> quit)
{
    // Later calls return at once, so menus are never added twice.
    if (menuInstalled_) return;
    menuInstalled_ = true;
    for (const auto& layout : MainMenu::menus(actions, standardCommands(std::move(quit)), dayDump)) {
        auto* menu = menuBar()->addMenu(MenuRenderer::plainTitle(layout.title));
        MenuRenderer::fill(*menu, layout);
    }
}
