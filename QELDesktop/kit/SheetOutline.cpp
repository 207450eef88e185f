/*
 * Draws a hairline outline over a surface as a transparent child. The constructor sizes it to the
 * surface and filters the surface's events, so it follows resizes and raises itself again when a
 * child is added or the surface is shown.
 */
#include "kit/SheetOutline.h"

#include "kit/KitStyle.h"

#include <QEvent>
#include <QPainter>

SheetOutline::SheetOutline(double radius, QWidget* surface)
    : QWidget(surface)
    , radius_(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName({});
    surface->installEventFilter(this);
    setGeometry(surface->rect());
    raise();
}

bool SheetOutline::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // A child added later would otherwise paint over the outline.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Show) raise();
    }
    return QWidget::eventFilter(watched, event);
}

void SheetOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(KitStyle::color(Palette::Color::line, this), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // The half-pixel inset keeps the 1-point stroke on whole pixels inside the widget.
    painter.strokePath(KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_), pen);
}
