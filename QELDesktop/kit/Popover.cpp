/*
 * Wraps a content widget in a frameless top-level window parented to the anchor's window and
 * positions it from the anchor's global geometry. An event filter on the anchor keeps it placed as
 * the anchor moves or resizes and hides it with the anchor. `present` sizes, places and shows the
 * popover in that order.
 */
#include "kit/Popover.h"

#include "kit/KitStyle.h"
#include "kit/Palette.h"

#include <QEvent>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kPopoverGap = 6;
constexpr double kPopoverRadius = 10;
}

Popover::Popover(Kind kind, QWidget* content, QWidget* anchor)
    : QWidget(anchor ? anchor->window() : nullptr, kind == Kind::closing ? Qt::Popup : (Qt::Tool | Qt::FramelessWindowHint))
    , kind_(kind)
    , content_(content)
    , anchor_(anchor)
{
    // Lets the area outside the rounded surface show what lies behind the popover.
    setAttribute(Qt::WA_TranslucentBackground);
    if (kind == Kind::nonGrabbing) setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(this);
    // One-point margins keep the content off the painted outline.
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(content);
    if (anchor) anchor->installEventFilter(this);
}

Popover::~Popover() = default;

void Popover::present()
{
    // Sized first, because `place` reads `sizeHint` and `size`.
    adjustSize();
    place();
    show();
    if (kind_ == Kind::closing) activateWindow();
}

void Popover::dismiss() { hide(); }

void Popover::place()
{
    if (!anchor_) return;
    const QPoint below = anchor_->mapToGlobal(QPoint(0, anchor_->height() + kPopoverGap));
    QRect frame(below, sizeHint().expandedTo(size()));
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        if (frame.right() > room.right()) frame.moveRight(room.right());
        if (frame.left() < room.left()) frame.moveLeft(room.left());
        // A popover that would pass the screen's bottom flips above the anchor: with the anchor's
        // top at 900, the popover's bottom edge moves to 894.
        if (frame.bottom() > room.bottom()) frame.moveBottom(anchor_->mapToGlobal(QPoint(0, -kPopoverGap)).y());
    }
    setGeometry(frame);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPopoverRadius,
        KitStyle::color(Palette::Color::card, this), KitStyle::color(Palette::Color::line, this));
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide of a non-grabbing popover, one the window system caused, does not count
    // as a close. Copying `onClosed` first lets the callback replace it while it runs.
    if (event->spontaneous() && kind_ == Kind::nonGrabbing) return;
    if (auto closed = onClosed) closed();
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anchor_ && isVisible()) {
        if (event->type() == QEvent::Hide) hide();
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) place();
    }
    return QWidget::eventFilter(watched, event);
}
