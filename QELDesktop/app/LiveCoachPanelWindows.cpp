/*
 * Puts the coach card in a floating window and connects that window to the panel's callbacks. The
 * content is rebuilt inside a `TextSized` at each text-size change and wrapped in a
 * `CardHostingView`. Both the card and the host forward size changes to `events.fitting`. Size and
 * position calls work on y-up frames through `FloatingWindow`. With a compositor the window is
 * translucent and its shadow is painted; without one the window is masked to the card's rounded
 * shape. A window filter and an application-wide filter route keys, clicks, moves and resizes to
 * `Events`. `LiveCoachPanelWindows` opens each window with a dark-themed display.
 */
#include "app/LiveCoachPanelWindows.h"

#include "app/FloatingWindow.h"
#include "coach_panel/BarView.h"
#include "coach_panel/CardHostingView.h"
#include "interventions/FloatingSurface.h"
#include "kit/KitStyle.h"
#include "kit/TextSized.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QWindow>

namespace {

// Without a compositor, the mask trims this much off each side of the window.
constexpr double kCardWindowMargin = 18;

// Only Escape, Return and Enter are mapped; any other key is `other`, which the filter leaves to
// normal handling.
CoachPanelKeys::Key cardWindowKey(int key)
{
    switch (key) {
    case Qt::Key_Escape: return CoachPanelKeys::Key::escape;
    case Qt::Key_Return: return CoachPanelKeys::Key::returnKey;
    case Qt::Key_Enter: return CoachPanelKeys::Key::enter;
    default: return CoachPanelKeys::Key::other;
    }
}

// Where a press starts a drag: the card's surface and its plain text, not
// its controls or fields.
bool cardWindowBackground(QObject* object)
{
    // Matched by object name, so a surface renamed elsewhere stops starting drags.
    static const QStringList surfaces{"barView", "barColumn", "assistantCard", "interventionCard", "cardColumn", "floatingCard"};
    if (surfaces.contains(object->objectName())) return true;
    auto* label = qobject_cast<QLabel*>(object);
    // A selectable label keeps the press for text selection.
    return label && !(label->textInteractionFlags() & Qt::TextSelectableByMouse);
}

} // namespace

LiveCoachPanelWindow::LiveCoachPanelWindow(AssistantModel& model, TextScale& scale, Appearance& look,
    std::function<AssistantCardView::Parts()> parts, double pillWidth, Events events)
    : events_(std::move(events))
    , presence_(pillWidth)
    , compositor_(FloatingSurface::compositorPresent())
{
    // Compositor presence is read once, so the choice between translucency and masking is fixed
    // for the window's life.
    const bool translucent = compositor_;
    // The root is made again at each change of text size, after this
    // constructor has returned: everything it uses is held by value.
    auto build = [this, model = &model, parts, translucent]() -> QWidget* {
        auto p = parts();
        // `parts()` returns fresh parts at each build, so the presence pointer is set again each
        // time.
        p.presence = &presence_;
        // A default surface is painted only when the parts bring none of their own.
        if (!p.bar.surface) {
            p.bar.surface = [translucent](QPainter& painter, const QRectF& rect, const QWidget* widget) {
                // The shadow lies in the margin the compositor blends; a
                // shaped window cuts that margin away.
                if (translucent) FloatingSurface::paintShadow(painter, rect, BarView::kMargin);
                FloatingSurface::paint(painter, rect, widget, translucent);
            };
        }
        return new AssistantCardView(*model, std::move(p), [this](QSize size) {
            if (events_.fitting) events_.fitting(size.width(), size.height());
        });
    };
    sized_ = new TextSized(scale, look, std::move(build));
    host_ = new CardHostingView(sized_);
    host_->onFittingChange = [this](QSize size) {
        if (events_.fitting) events_.fitting(size.width(), size.height());
    };
    window_ = new FloatingWindow(host_);
    window_->setObjectName(QStringLiteral("coachPanel"));
    window_->setWindowTitle(QStringLiteral("Coach"));
    window_->setAccessibleName(QStringLiteral("Coach"));
    // Lets the compositor blend the margin where the shadow is painted.
    if (compositor_) window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->installEventFilter(this);
    // The application-wide filter sees key and mouse events for the card's child widgets;
    // `ownsWidget` narrows them to this window.
    qApp->installEventFilter(this);
}

LiveCoachPanelWindow::~LiveCoachPanelWindow()
{
    qApp->removeEventFilter(this);
    // Gone now, not later: its card listens to the coach model and calls
    // back into this window, so a change before a deferred delete would
    // reach freed memory. The panel closes its windows from the main
    // queue, never from inside one of their own events.
    if (window_) {
        window_->hide();
        delete window_.data();
    }
}

// The content changes with each rebuild, so the current card is looked up at every call.
AssistantCardView* LiveCoachPanelWindow::card() const { return sized_ ? qobject_cast<AssistantCardView*>(sized_->content()) : nullptr; }

std::pair<double, double> LiveCoachPanelWindow::fittingSize() const
{
    const QSize size = host_->sizeHint();
    return {double(size.width()), double(size.height())};
}

ScreenRect LiveCoachPanelWindow::frame() const { return window_ ? window_->frameUp() : ScreenRect{}; }

void LiveCoachPanelWindow::setContentSize(double width, double height)
{
    if (!window_) return;
    const ScreenRect f = window_->frameUp();
    // Keeps the top edge fixed. A frame at y 600, height 200 (top 800) given height 300 moves to y
    // 500, so the top stays at 800.
    window_->place({f.x, f.maxY() - height, width, height});
    shape();
}

void LiveCoachPanelWindow::setTopLeft(ScreenPoint topLeft)
{
    if (!window_) return;
    const ScreenRect f = window_->frameUp();
    // `topLeft` is y-up, so the frame's bottom is the top minus the current height.
    window_->place({topLeft.x, topLeft.y - f.height, f.width, f.height});
}

void LiveCoachPanelWindow::setShown(bool shown) { presence_.setShown(shown); }

void LiveCoachPanelWindow::present(bool takeKeyboard)
{
    if (!window_) return;
    // Without the keyboard, the window shows without activating and refuses focus.
    window_->setAttribute(Qt::WA_ShowWithoutActivating, !takeKeyboard);
    window_->setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takeKeyboard);
    window_->show();
    shape();
    if (takeKeyboard) this->takeKeyboard();
}

void LiveCoachPanelWindow::takeKeyboard()
{
    if (!window_) return;
    // The flag is also cleared on the native handle, which may already carry it from an earlier
    // `present`.
    if (QWindow* handle = window_->windowHandle()) handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    window_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    window_->raise();
    window_->activateWindow();
    if (auto* c = card(); c && c->bar()) {
        auto* field = c->bar()->composer()->field();
        // The composer field takes focus only when it can take input.
        if (field->isVisible() && field->isEnabled()) field->setFocus(Qt::ActiveWindowFocusReason);
    }
}

// The cursor position and a top-level window's geometry are both in global screen coordinates.
bool LiveCoachPanelWindow::pointerInside() const { return window_ && window_->isVisible() && window_->geometry().contains(QCursor::pos()); }

void LiveCoachPanelWindow::fadeOut(Seconds fade)
{
    if (!window_) return;
    auto* animation = new QPropertyAnimation(window_, "windowOpacity", window_);
    // Seconds to milliseconds, truncated: 0.25 s gives 250 ms.
    animation->setDuration(static_cast<int>(fade.count() * 1000));
    animation->setEasingCurve(QEasingCurve::InCubic);
    animation->setEndValue(0.0);
    // The animation deletes itself when done and only lowers the opacity.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LiveCoachPanelWindow::close()
{
    // The filter comes off first, even when the window is already gone.
    qApp->removeEventFilter(this);
    if (!window_) return;
    window_->hide();
    delete window_.data(); // at once, as in the destructor
}

void LiveCoachPanelWindow::invalidateShadow()
{
    // The compositor draws what lies in the margin; without one the shape
    // follows the card.
    shape();
}

void LiveCoachPanelWindow::shape()
{
    // With a compositor the window keeps its full rectangle and the margin is blended instead.
    if (compositor_ || !window_) return;
    const QRectF card = QRectF(window_->rect()).adjusted(kCardWindowMargin, kCardWindowMargin, -kCardWindowMargin, -kCardWindowMargin);
    // The rounded rectangle becomes a polygon, since the mask takes a region.
    window_->setMask(QRegion(KitStyle::continuousRect(card, FloatingSurface::kRadius).toFillPolygon().toPolygon()));
}

bool LiveCoachPanelWindow::ownsWidget(QObject* object) const
{
    if (!window_ || !object || !object->isWidgetType()) return false;
    // Any widget whose top-level window is the card counts as the card's.
    return static_cast<QWidget*>(object)->window() == window_;
}

bool LiveCoachPanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Only keys typed into the card's own window are the card's.
        if (!ownsWidget(watched) || !events_.key) break;
        auto* key = static_cast<QKeyEvent*>(event);
        const auto which = cardWindowKey(key->key());
        if (which == CoachPanelKeys::Key::other) break;
        // A true answer from the callback consumes the key; otherwise it goes on to the focused
        // widget.
        if (events_.key(CoachPanelKeys::fromX11(which, key->nativeModifiers()))) return true;
        break;
    }
    case QEvent::MouseButtonPress: {
        if (!ownsWidget(watched)) break;
        // A click into an uninvited card gives it the keyboard.
        if (QWindow* handle = window_->windowHandle(); handle && handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
            window_->activateWindow();
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && cardWindowBackground(watched) && window_->windowHandle()) {
            // The window manager carries the drag; `dragging_` records whether this press began a
            // system move, and `events_.moved` receives it.
            dragging_ = window_->windowHandle()->startSystemMove();
            if (dragging_) return true;
        }
        break;
    }
    case QEvent::Move:
        // Only moves and resizes of the window itself are reported, not those of its children.
        if (watched == window_ && events_.moved) events_.moved(dragging_);
        break;
    case QEvent::Resize:
        if (watched == window_ && events_.resized) events_.resized();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

LiveCoachPanelWindows::LiveCoachPanelWindows(AssistantModel& model, TextScale& scale, DisplayOptions& display,
    std::function<AssistantCardView::Parts()> parts)
    : model_(model)
    , scale_(scale)
    , display_(display)
    , dark_(display)
    , parts_(std::move(parts))
{
    dark_.applyTheme(ThemePref::dark); // the card is always dark
}

std::unique_ptr<CoachPanelWindow> LiveCoachPanelWindows::open(double pillWidth, CoachPanelWindow::Events events)
{
    // Each call builds a new window from the dark display; the caller owns it.
    return std::make_unique<LiveCoachPanelWindow>(model_, scale_, dark_, parts_, pillWidth, std::move(events));
}
