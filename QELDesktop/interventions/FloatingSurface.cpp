#include "interventions/FloatingSurface.h"

#include "kit/KitStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <xcb/xcb.h>

#include <memory>
#include <string>

namespace FloatingSurface {

bool compositorPresent()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* c = x11->connection();
    // A compositing manager owns the _NET_WM_CM_S<screen> selection.
    const std::string name = "_NET_WM_CM_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr), &free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &free);
    return owner && owner->owner != XCB_NONE;
}

void paint(QPainter& painter, const QRectF& rect, const QWidget* widget, bool translucent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (translucent) {
        painter.fillPath(KitStyle::continuousRect(rect, kRadius), KitStyle::color(Palette::Color::card, widget, 0.94));
    } else {
        painter.fillRect(rect, KitStyle::color(Palette::Color::card, widget)); // the solid form ignores the shape
    }
    painter.restore();
}

} // namespace FloatingSurface
