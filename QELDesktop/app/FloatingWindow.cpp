/*
 * A frameless, always-on-top tool window that hosts one content widget and tracks that widget's
 * size. An event filter on the content turns each layout request into at most one deferred
 * fitting-size report per event-loop turn, and only a changed size reaches `onFittingChange`.
 * Frames arrive y-up and are flipped against the primary screen's rectangle in `place` and
 * `frameUp`. On show, the window asks the X11 window manager to keep it on every desktop and off
 * the taskbar and pager. On close, `mayClose` may veto, and `onClose` runs only for an accepted
 * close.
 */
#include "app/FloatingWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstring>
#include <xcb/xcb.h>

FloatingWindow::FloatingWindow(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), content_(content)
{
    setObjectName("floatingCard");
    // Closing only hides the window; its owner decides when to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // No size constraint, so the layout never forces the window to the content's minimum; `place`
    // alone sets the geometry.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    content_->setParent(this);
    layout->addWidget(content_);
    // Lets `eventFilter` see the content's layout requests.
    content_->installEventFilter(this);
}

QSize FloatingWindow::fittingSize() const { return content_->sizeHint().expandedTo(QSize(0, 0)); }

QRect FloatingWindow::primaryGeometry()
{
    const auto* primary = QGuiApplication::primaryScreen();
    // Falls back to a fixed 1440 × 900 rectangle when no screen exists.
    return primary ? primary->geometry() : QRect(0, 0, 1440, 900);
}

namespace {

ScreenRect screenRectOf(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

} // namespace

void FloatingWindow::place(const FinishPlace::Rect& frame)
{
    // Converts the y-up frame to the toolkit's y-down coordinates against the primary screen, then
    // rounds to whole pixels.
    const ScreenRect down = frame.flipped(screenRectOf(primaryGeometry()));
    setGeometry(QRect(qRound(down.x), qRound(down.y), qRound(down.width), qRound(down.height)));
}

FinishPlace::Rect FloatingWindow::frameUp() const { return screenRectOf(geometry()).flipped(screenRectOf(primaryGeometry())); }

bool FloatingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::LayoutRequest) reportFitting();
    return QWidget::eventFilter(watched, event);
}

void FloatingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    askStickyOnEveryDesktop();
    // After the first layout the content tells its own size.
    reportFitting();
}

void FloatingWindow::closeEvent(QCloseEvent* event)
{
    // A false answer ignores the event, so the card stays up and `onClose` is not called.
    if (mayClose && !mayClose()) return event->ignore();
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose) {
        // The copy keeps the callback alive even if the call clears or replaces `onClose`.
        auto closed = onClose; // may destroy this window's owner state
        closed();
    }
}

void FloatingWindow::reportFitting()
{
    // Coalesces a burst of layout requests into one check on the next event-loop turn; `reported_`
    // drops sizes already sent.
    if (reportQueued_) return;
    reportQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        reportQueued_ = false;
        const QSize size = fittingSize();
        if (size == reported_) return;
        reported_ = size;
        if (onFittingChange) onFittingChange(size);
    });
}

// The window manager keeps the card on every desktop and off the taskbar.
void FloatingWindow::askStickyOnEveryDesktop()
{
    // Only on the X11 platform with a native window, since the request below needs a window id.
    if (QGuiApplication::platformName() != "xcb" || !windowHandle()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    auto atom = [c](const char* name) {
        // Interns an atom by name and waits for the reply, giving XCB_ATOM_NONE when there is
        // none.
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_window_t window = static_cast<xcb_window_t>(winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (const char* name : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = state;
        message.data.data32[0] = 1; // add
        message.data.data32[1] = atom(name);
        message.data.data32[3] = 1; // from an application
        // Each state goes as a _NET_WM_STATE client message to the root window with the
        // substructure masks, the form a window manager takes for a mapped window.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
    }
    xcb_flush(c);
}
