/*
 * Puts up full-screen unmanaged block plates on X11 screens and keeps the keyboard on them while
 * any plate is up. putUp builds each window around a text-size-aware block view and registers the
 * plate; the first plate of a block remembers which window had the input focus. While plates
 * exist, each focus change away from them schedules one delayed retake, and retakes are counted
 * over a sliding window until the factory gives up for the rest of that block. When the last plate
 * is destroyed, plateDown stops watching and hands the focus back to the remembered window, also
 * through the window manager when that window is managed. Plates keep a reference to the factory,
 * so each must be destroyed before it.
 */
#include "interventions/LiveOverlayPanelFactory.h"

#include "interventions/BlockView.h"
#include "kit/TextSized.h"
#include "kit/UnmanagedWindow.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace {

using namespace std::chrono_literals;

// Together with the pending check in focusMoved, only one retake is queued at a time, each a
// quarter second after the focus left.
constexpr Seconds kRetakeDelay = 0.25s; // at most four times a second
// Eight recorded retakes within any five-second span make the factory stop retaking until a new
// block starts.
constexpr std::size_t kRetakeLimit = 8;
constexpr Seconds kRetakeWindow = 5s; // more than the limit within this: stop

// Holds an XCB reply, which must be released with free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

xcb_connection_t* connection()
{
    // The native interface yields null when the application is not on X11, so every XCB helper
    // below then returns its empty or false result.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<xcb_window_t> inputFocus()
{
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &free);
    // No focus, or focus that follows the pointer, leaves nothing to remember or restore.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return std::nullopt;
    return focus->focus;
}

// Whether `window` or the top-level window holding it is unmanaged.
bool unmanaged(xcb_window_t window)
{
    xcb_connection_t* c = connection();
    if (!c) return false;
    // Walks up at most 16 levels, and override_redirect on any of them means unmanaged. Reaching a
    // top-level window without it, or a failed query, gives false.
    for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
        if (!attributes) return false;
        if (attributes->override_redirect) return true;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
        if (!tree || tree->parent == tree->root) return false;
        window = tree->parent;
    }
    return false;
}

bool exists(xcb_window_t window)
{
    xcb_connection_t* c = connection();
    if (!c) return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
    // Only a mapped, viewable window counts, so an unmapped or destroyed window is not given the
    // focus back.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QScreen* qscreen(const BarGeometry::Screen& screen)
{
    for (QScreen* candidate : QGuiApplication::screens()) {
        // Matches by the screen's name and returns null when no Qt screen has it.
        if (candidate->name().toStdString() == screen.name) return candidate;
    }
    return nullptr;
}

// Copies the overlay content into view values; the context becomes the remaining text, and the
// back and override callbacks are moved in.
BlockView::Values values(const BlockOverlay::Content& content, OverlayPanelFactory::Actions actions)
{
    BlockView::Values v;
    v.commitment = QString::fromStdString(content.commitment);
    if (content.firstMove) v.firstMove = QString::fromStdString(*content.firstMove);
    v.remaining = QString::fromStdString(content.context);
    v.message = QString::fromStdString(content.message);
    v.witness = QString::fromStdString(content.witness);
    v.overrideHold = content.overrideHold;
    v.onBack = std::move(actions.back);
    v.onOverride = std::move(actions.override);
    return v;
}

} // namespace

class LiveOverlayPanelFactory::Plate final : public OverlayPlate {
public:
    // `values` are what the plate's view is built from, again after a text
    // size change too; `sized` holds the view.
    Plate(LiveOverlayPanelFactory& owner, QWidget* window, bool takesFocus, std::shared_ptr<BlockView::Values> values, TextSized* sized)
        : owner_(owner)
        , window_(window)
        , takesFocus_(takesFocus)
        , values_(std::move(values))
        , sized_(sized)
    {
    }

    void setContext(const std::string& context) override
    {
        // The shared values are updated first, so a view rebuilt after a text size change also
        // shows the new context; the live view is updated in place when it is a BlockView.
        values_->remaining = QString::fromStdString(context);
        if (auto* view = qobject_cast<BlockView*>(sized_->content())) view->setRemaining(values_->remaining);
    }

    ~Plate() override
    {
        // The plate is unregistered before its window hides, so the last plate's departure
        // restores the focus first.
        owner_.plateDown(this);
        // A plate may go from inside one of its own buttons: let the event
        // loop delete the window once that press has returned.
        window_->hide();
        window_->deleteLater();
    }

    QWidget* window() const { return window_; }
    bool takesFocus() const { return takesFocus_; }

private:
    LiveOverlayPanelFactory& owner_;
    QWidget* window_;
    bool takesFocus_;
    std::shared_ptr<BlockView::Values> values_;
    TextSized* sized_; // a child of the window
};

LiveOverlayPanelFactory::LiveOverlayPanelFactory(MainQueue& queue, const Clock& clock, TextScale& scale,
                                                 Appearance& appearance)
    : queue_(queue)
    , clock_(clock)
    , scale_(scale)
    , appearance_(appearance)
{
}

LiveOverlayPanelFactory::~LiveOverlayPanelFactory()
{
    QObject::disconnect(focusWatch_);
}

std::unique_ptr<OverlayPlate> LiveOverlayPanelFactory::putUp(const BarGeometry::Screen& screen,
                                                             const BlockOverlay::Content& content, bool takesFocus,
                                                             Actions actions)
{
    QScreen* target = qscreen(screen);
    if (!target) return nullptr; // a screen that went away since it was listed

    auto* window = new UnmanagedWindow(QStringLiteral("blockPlate"), UnmanagedWindow::Focus::takes, UnmanagedWindow::Ground::opaque);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto blockValues = std::make_shared<BlockView::Values>(values(content, std::move(actions)));
    // A fresh BlockView is built from the shared values each time this factory is called, so later
    // changes to those values carry over to the rebuilt view.
    auto* sized = new TextSized(scale_, appearance_, [this, blockValues] { return new BlockView(*blockValues, queue_); });
    layout->addWidget(sized);
    window->setScreen(target);
    window->setGeometry(target->geometry());

    // Only the first plate of a block records the focus to restore and resets the retake history
    // and the give-up flag; later plates keep them as they are.
    if (plates_.empty()) {
        previousFocus_ = inputFocus();
        retakes_.clear();
        gaveUp_ = false;
    }
    auto plate = std::make_unique<Plate>(*this, window, takesFocus, blockValues, sized);
    plateUp(plate.get());
    window->show();
    window->raise();
    if (takesFocus) {
        window->activateWindow();
        window->windowHandle()->requestActivate(); // an unmanaged window takes the focus directly
    }
    return plate;
}

void LiveOverlayPanelFactory::plateUp(Plate* plate)
{
    plates_.push_back(plate);
    // One connection serves all plates: it is made for the first plate and dropped when the last
    // one goes.
    if (!focusWatch_) {
        focusWatch_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                                       [this](QWindow*) { focusMoved(); });
    }
}

void LiveOverlayPanelFactory::plateDown(Plate* plate)
{
    std::erase(plates_, plate);
    // While other plates are still up, the focus watch and the remembered window stay.
    if (!plates_.empty()) return;
    QObject::disconnect(focusWatch_);
    focusWatch_ = {};
    retake_.cancel();
    // The block is over: the keyboard goes back where it was, if that
    // window is still there and nothing else took it meanwhile.
    const auto had = std::exchange(previousFocus_, std::nullopt);
    xcb_connection_t* c = connection();
    if (!c || !had || !exists(*had)) return;
    const auto now = inputFocus();
    // The focus goes back only when nothing holds it or one of this application's own top-level
    // windows does; a window elsewhere that took the keyboard is left alone.
    const bool ours = !now || [&] {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->winId() == *now) return true;
        }
        return false;
    }();
    if (!ours) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, *had, XCB_CURRENT_TIME);
    // A managed window is also handed back through the window manager, so
    // its idea of the active window agrees and it does not move the focus on.
    if (!unmanaged(*had)) {
        const char* name = "_NET_ACTIVE_WINDOW";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (atom && screen) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = *had;
            event.type = atom->atom;
            event.data.data32[0] = 2; // from a pager: the user asked for it
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        }
    }
    // Flushes so the focus change and the client message reach the server now.
    xcb_flush(c);
}

void LiveOverlayPanelFactory::focusMoved()
{
    // A queued retake, or a block that has given up, makes further focus changes do nothing.
    if (plates_.empty() || gaveUp_ || retake_.pending()) return;
    QWindow* focused = QGuiApplication::focusWindow();
    for (Plate* plate : plates_) {
        if (plate->window()->windowHandle() == focused) return; // still ours
    }
    retake_ = queue_.after(kRetakeDelay, [this] { retakeFocus(); });
}

void LiveOverlayPanelFactory::retakeFocus()
{
    if (plates_.empty() || gaveUp_) return;
    Plate* keyboard = nullptr;
    for (Plate* plate : plates_) {
        if (plate->window()->windowHandle() == QGuiApplication::focusWindow()) return; // it came back by itself
        if (plate->takesFocus()) keyboard = plate;
    }
    // The keyboard goes to the last plate that takes focus, or to the first plate when none does.
    if (!keyboard) keyboard = plates_.front();
    // The ownership check applies only when the current focus is on an unmanaged window; a managed
    // window holding it is always retaken from.
    if (const auto now = inputFocus(); now && unmanaged(*now)) {
        bool ours = false;
        for (Plate* plate : plates_) ours = ours || plate->window()->winId() == *now;
        if (!ours) return; // another unmanaged window (a locker, a menu): never fight it
    }
    const MonoTime now = clock_.uptime();
    while (!retakes_.empty() && now - retakes_.front() > kRetakeWindow) retakes_.pop_front();
    if (retakes_.size() >= kRetakeLimit) {
        gaveUp_ = true;
        Log::line("block", "something keeps taking the keyboard from the block; leaving it there");
        return;
    }
    retakes_.push_back(now);
    // Raises and activates through both the widget and the window handle, as putUp does for a
    // plate that takes focus.
    keyboard->window()->raise();
    keyboard->window()->activateWindow();
    keyboard->window()->windowHandle()->requestActivate();
}
