/*
 * Implements the row's remove cross as a button whose visibility is computed rather than toggled.
 * opacity() is 1 when the row is hovered (pushed in through setRowHovered), when the button itself
 * is hovered, or when it has focus. paintEvent draws nothing at 0, but the widget keeps its size
 * and its place in the focus chain. A click runs the tap callback, and fromWork picks the take-off
 * or leave-out wording for the tooltip and accessible name.
 */
#include "start_closeout/RowRemoveButton.h"

#include "kit/Copy.h"

#include <QPainter>

namespace {
constexpr double kRemoveRadius = 4;
constexpr double kRemoveGlyph = 12;
} // namespace

RowRemoveButton::RowRemoveButton(bool rowHovered, bool fromWork, std::function<void()> tap, QWidget* parent)
    : Hovering(parent)
    , rowHovered_(rowHovered)
    , tap_(std::move(tap))
{
    setObjectName("rowRemoveButton");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The Copy texts are string views, so each is converted from its data and size rather than
    // relying on a terminating null.
    setToolTip(QString::fromUtf8(fromWork ? Copy::startSheetTakeOffHelp.data() : Copy::startSheetLeaveOutHelp.data(),
        static_cast<qsizetype>(fromWork ? Copy::startSheetTakeOffHelp.size() : Copy::startSheetLeaveOutHelp.size())));
    const auto name = fromWork ? Copy::startSheetTakeOff : Copy::startSheetLeaveOut;
    setAccessibleName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
}

void RowRemoveButton::setRowHovered(bool hovered)
{
    // Repaints only when the row's hover state actually changes.
    if (rowHovered_ == hovered) return;
    rowHovered_ = hovered;
    update();
}

double RowRemoveButton::opacity() const { return rowHovered_ || hovering() || hasFocus() ? 1.0 : 0.0; }

QSize RowRemoveButton::sizeHint() const { return {kSide, kSide}; }

void RowRemoveButton::focusInEvent(QFocusEvent* event)
{
    // Repainted on focus in and out because opacity() reads hasFocus(); without this, a cross
    // reached by Tab would stay invisible.
    Hovering::focusInEvent(event);
    update();
}

void RowRemoveButton::focusOutEvent(QFocusEvent* event)
{
    Hovering::focusOutEvent(event);
    update();
}

void RowRemoveButton::paintEvent(QPaintEvent*)
{
    if (opacity() == 0.0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide);
    if (hovering()) painter.fillPath(KitStyle::continuousRect(box, kRemoveRadius), KitStyle::color(Palette::Color::card2, this));
    if (showsFocusRing())
        KitStyle::paintFocusRing(painter, KitStyle::continuousRect(box.adjusted(1, 1, -1, -1), kRemoveRadius), KitStyle::color(Palette::Color::accent, this, 0.85));
    const QColor ink = KitStyle::color(hovering() ? Palette::Color::text2 : Palette::Color::text3, this);
    // The cross spans 60% of the scaled glyph size. If scaled returns 12, each stroke covers 7.2
    // points across and down, centred in the 24-point box.
    const double side = KitStyle::scaled(kRemoveGlyph, this) * 0.6;
    const QPointF c = box.center();
    QPen pen(ink, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPointF(c.x() - side / 2, c.y() - side / 2), QPointF(c.x() + side / 2, c.y() + side / 2));
    painter.drawLine(QPointF(c.x() - side / 2, c.y() + side / 2), QPointF(c.x() + side / 2, c.y() - side / 2));
}
