/*
 * Builds frameless top-level widgets that Qt keeps away from the window manager, with flags chosen
 * by the focus mode and a close handler that turns down every close request. On X11 it talks to
 * the display through Qt's own XCB connection: it sets the shape extension's input region, and it
 * asks who owns the compositing selection. Off X11, or with no application object, the connection
 * is null; the input region is then left alone and no compositor is reported.
 */
#include "kit/UnmanagedWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

xcb_connection_t* unmanagedWindowConnection()
{
    // nativeInterface gives null when the platform is not X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

Qt::WindowFlags unmanagedWindowFlags(UnmanagedWindow::Focus focus)
{
    // BypassWindowManagerHint is what makes the window override-redirect on X11.
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    if (focus == UnmanagedWindow::Focus::never) flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

} // namespace

UnmanagedWindow::UnmanagedWindow(const QString& name, Focus focus, Ground ground)
    : QWidget(nullptr, unmanagedWindowFlags(focus))
{
    setObjectName(name);
    // With this attribute off, a close never destroys the widget; the owner keeps it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (ground == Ground::translucent) setAttribute(Qt::WA_TranslucentBackground);
    else setAttribute(Qt::WA_OpaquePaintEvent);
    if (focus == Focus::never) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }
    setWindowTitle(QStringLiteral("Zelkor"));
}

void UnmanagedWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event refuses closes from the keyboard and the window system alike.
    event->ignore();
}

void UnmanagedWindow::setInputRegion(const std::vector<QRect>& rects)
{
    xcb_connection_t* c = unmanagedWindowConnection();
    if (!c) return;
    // Logical coordinates become device pixels. A rect at (10, 20) sized 100×30, at ratio 1.5,
    // becomes (15, 30) sized 150×45; std::lround rounds halves away from zero.
    const double ratio = devicePixelRatioF();
    std::vector<xcb_rectangle_t> shape;
    shape.reserve(rects.size());
    for (const QRect& r : rects) {
        shape.push_back({static_cast<int16_t>(std::lround(r.x() * ratio)), static_cast<int16_t>(std::lround(r.y() * ratio)),
            static_cast<uint16_t>(std::lround(r.width() * ratio)), static_cast<uint16_t>(std::lround(r.height() * ratio))});
    }
    // SO_SET replaces the whole input region. An empty list therefore leaves an empty region, and
    // every press passes through. winId() creates the native window if it does not exist yet.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(winId()), 0, 0,
        static_cast<uint32_t>(shape.size()), shape.data());
    // Without a flush the request could sit in XCB's buffer until some later write.
    xcb_flush(c);
}

bool UnmanagedWindow::compositorPresent()
{
    xcb_connection_t* c = unmanagedWindowConnection();
    if (!c) return false;
    // A compositing manager owns the _NET_WM_CM_S<screen> selection.
    const std::string name = "_NET_WM_CM_S0";
    // With only_if_exists set to 1, a missing atom comes back as XCB_ATOM_NONE and is not created;
    // that case reads as no compositor. Only screen 0's selection is checked.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr), &free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &free);
    return owner && owner->owner != XCB_NONE;
}
