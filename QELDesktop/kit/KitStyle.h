#pragma once

#include "kit/Palette.h"
#include "kit/Type.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <optional>

class QPainter;
class QWidget;

// How the kit's widgets draw: fonts from the type scale, colours from the
// palette, both resolved for the widget's place in the window. A widget's
// text-size factor and look come from the `TextSized` root above it (1.0
// and light outside any); everything inside a `SessionCard` draws with the
// palette's dark values and its on-plate colours. Main thread only.
namespace KitStyle {

double textFactor(const QWidget* widget);
Palette::Look look(const QWidget* widget);
bool reduceMotion(const QWidget* widget);
// True below a view that sets the `onSessionPlate` property (the live
// session card does).
bool onSessionPlate(const QWidget* widget);

// `points` times the widget's text-size factor, rounded.
int scaled(double points, const QWidget* widget);

QColor color(Palette::Color color, const QWidget* widget, double opacity = 1.0);
QColor color(Palette::Color color, Palette::Look look, double opacity = 1.0);

// The program's typeface at a size in points, drawn one point per pixel
// like every other length of the kit.
QFont font(int points, Type::Weight weight, double tracking = 0);
// A role's font at the widget's text size: its weight unless one is named,
// its own letter spacing unless one is named.
QFont font(Type::Role role, const QWidget* widget, std::optional<Type::Weight> weight = std::nullopt,
           std::optional<double> tracking = std::nullopt);
// The system face at `base` points times the widget's text size.
QFont systemFont(double base, Type::Weight weight, const QWidget* widget);

// The thin translucent material behind the window chrome (the sidebar's
// column): the alternate backdrop, mostly opaque, so it reads as a surface
// of its own with or without a compositor behind it.
QColor chromeMaterial(const QWidget* widget);

// A rounded rectangle with continuous (smooth) corners; the radius is
// limited to what the rectangle can hold.
QPainterPath continuousRect(const QRectF& rect, double radius);
QPainterPath capsule(const QRectF& rect);

// The standard card surface: a continuous rounded rectangle filled with
// `fill`, outlined 1 point wide in `Palette.line` centred on its edge.
// Painted by the surface itself, the outline lies under its children: a
// surface whose content may reach its edge paints the fill alone and wears
// a `SheetOutline` over the content.
void paintSheetSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& line);
void paintSheetFill(QPainter& painter, const QRectF& rect, double radius, const QColor& fill);

// Text wrapped at word boundaries into lines no wider than `width`; with a
// `maxLines` limit the last kept line ends in an ellipsis when text was cut.
QStringList wrap(const QString& text, const QFont& font, double width, int maxLines = 0);

// Whether focus arrived from the keyboard, the only time the kit draws a
// focus ring.
bool byKeyboard(Qt::FocusReason reason);
void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QColor& ring);

// Sent to every widget below a root whose look or text size changed, so
// widgets that keep fonts or colours can take them afresh.
QEvent::Type lookChangedEvent();
// Sends `lookChangedEvent` to the widget and every widget below it, and
// repaints them.
void refreshTree(QWidget* root);

} // namespace KitStyle
