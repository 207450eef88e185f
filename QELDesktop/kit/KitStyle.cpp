/*
 * The kit's shared style helpers. They resolve the text factor, look and motion setting from a
 * widget's TextSized root, falling back to defaults when there is none. The helpers turn palette
 * names into colours, build scaled fonts and rounded shapes, wrap text into lines, paint focus
 * rings and sheets, and broadcast a custom look-changed event. Widgets call these at paint and
 * layout time, so a broadcast from refreshTree reaches every descendant, which then restyles and
 * re-measures.
 */
#include "kit/KitStyle.h"

#include "kit/TextSized.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>

namespace KitStyle {

namespace {

// Inter is drawn to sit where the desktop's interface font would on the
// original platform; where it is missing, the desktop's own face serves.
QString family(int points)
{
    // The font database is queried once, and the result is cached for the process.
    static const bool haveInter = QFontDatabase::families().contains(QStringLiteral("Inter"));
    static const bool haveDisplay = QFontDatabase::families().contains(QStringLiteral("Inter Display"));
    // Sizes of 20 and up use the display cut when it is installed.
    if (points >= 20 && haveDisplay) return QStringLiteral("Inter Display");
    if (haveInter) return QStringLiteral("Inter");
    return QFont().family();
}

QFont::Weight qtWeight(Type::Weight weight)
{
    switch (weight) {
    case Type::Weight::regular: return QFont::Normal;
    case Type::Weight::medium: return QFont::Medium;
    case Type::Weight::semibold: return QFont::DemiBold;
    case Type::Weight::bold: return QFont::Bold;
    case Type::Weight::heavy: return QFont::Black;
    }
    // Reached only for a value outside the enum's listed cases.
    return QFont::Normal;
}

// Walks the ancestors, so a widget anywhere under a marked plate counts as on the plate.
bool inSessionPlate(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property("onSessionPlate").toBool()) return true;
    }
    return false;
}

} // namespace

double textFactor(const QWidget* widget)
{
    const TextSized* root = TextSized::of(widget);
    // With no root, the factor is 1.0, so unscaled sizes apply.
    return root ? root->factor() : 1.0;
}

Palette::Look look(const QWidget* widget)
{
    const TextSized* root = TextSized::of(widget);
    Palette::Look look = root ? root->look() : Palette::Look{};
    if (inSessionPlate(widget)) look.dark = true; // the session plate is always dark
    return look;
}

bool reduceMotion(const QWidget* widget)
{
    const TextSized* root = TextSized::of(widget);
    return root && root->reduceMotion();
}

bool onSessionPlate(const QWidget* widget)
{
    return inSessionPlate(widget);
}

int scaled(double points, const QWidget* widget)
{
    return Type::scaled(points, textFactor(widget));
}

QColor color(Palette::Color name, Palette::Look look, double opacity)
{
    const Palette::Rgba rgba = Palette::resolve(name, look);
    QColor c = QColor::fromRgb(static_cast<QRgb>(rgba.rgb));
    // The palette's alpha is multiplied by the opacity and clamped. For example, an alpha of 0.5
    // at opacity 0.82 gives 0.41.
    c.setAlphaF(static_cast<float>(std::clamp(rgba.alpha * opacity, 0.0, 1.0)));
    return c;
}

QColor color(Palette::Color name, const QWidget* widget, double opacity)
{
    return color(name, look(widget), opacity);
}

QColor chromeMaterial(const QWidget* widget)
{
    return color(Palette::Color::bgAlt, widget, 0.82);
}

QFont font(int points, Type::Weight weight, double tracking)
{
    QFont f(family(points));
    // The size is set in pixels and kept at least 1.
    f.setPixelSize(std::max(points, 1));
    f.setWeight(qtWeight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont font(Type::Role role, const QWidget* widget, std::optional<Type::Weight> weight, std::optional<double> tracking)
{
    // An explicit weight or tracking overrides the role's defaults.
    return font(Type::pointSize(role, textFactor(widget)), weight.value_or(Type::defaultWeight(role)),
                tracking.value_or(Type::tracking(role)));
}

QFont systemFont(double base, Type::Weight weight, const QWidget* widget)
{
    return font(scaled(base, widget), weight);
}

QPainterPath continuousRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double limit = std::min(rect.width(), rect.height()) / 2;
    // A smooth corner reaches 1.53 radii along each edge; a rectangle too
    // small for that gets a plain rounded corner of the largest radius.
    constexpr double kReach = 1.528665;
    // A radius of zero or less gives plain square corners.
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // For example, a radius of 10 on a 40×26 rect has a limit of 13, and 10 × 1.53 is about 15.3,
    // so a plain rounded rect of radius 10 is drawn.
    if (radius * kReach > limit) {
        path.addRoundedRect(rect, std::min(radius, limit), std::min(radius, limit));
        return path;
    }
    const double r = radius;
    const double l = rect.left(), t = rect.top(), rr = rect.right(), b = rect.bottom();
    path.moveTo(l + kReach * r, t);
    path.lineTo(rr - kReach * r, t);
    path.cubicTo(rr - 1.08849296 * r, t, rr - 0.86840694 * r, t, rr - 0.63149399 * r, t + 0.07491176 * r);
    path.cubicTo(rr - 0.37282383 * r, t + 0.16905859 * r, rr - 0.16905859 * r, t + 0.37282383 * r, rr - 0.07491176 * r,
                 t + 0.63149399 * r);
    path.cubicTo(rr, t + 0.86840694 * r, rr, t + 1.08849296 * r, rr, t + kReach * r);
    path.lineTo(rr, b - kReach * r);
    path.cubicTo(rr, b - 1.08849296 * r, rr, b - 0.86840694 * r, rr - 0.07491176 * r, b - 0.63149399 * r);
    path.cubicTo(rr - 0.16905859 * r, b - 0.37282383 * r, rr - 0.37282383 * r, b - 0.16905859 * r, rr - 0.63149399 * r,
                 b - 0.07491176 * r);
    path.cubicTo(rr - 0.86840694 * r, b, rr - 1.08849296 * r, b, rr - kReach * r, b);
    path.lineTo(l + kReach * r, b);
    path.cubicTo(l + 1.08849296 * r, b, l + 0.86840694 * r, b, l + 0.63149399 * r, b - 0.07491176 * r);
    path.cubicTo(l + 0.37282383 * r, b - 0.16905859 * r, l + 0.16905859 * r, b - 0.37282383 * r, l + 0.07491176 * r,
                 b - 0.63149399 * r);
    path.cubicTo(l, b - 0.86840694 * r, l, b - 1.08849296 * r, l, b - kReach * r);
    path.lineTo(l, t + kReach * r);
    path.cubicTo(l, t + 1.08849296 * r, l, t + 0.86840694 * r, l + 0.07491176 * r, t + 0.63149399 * r);
    path.cubicTo(l + 0.16905859 * r, t + 0.37282383 * r, l + 0.37282383 * r, t + 0.16905859 * r, l + 0.63149399 * r,
                 t + 0.07491176 * r);
    path.cubicTo(l + 0.86840694 * r, t, l + 1.08849296 * r, t, l + kReach * r, t);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    // The radius is half the shorter side, so the ends are full semicircles.
    const double r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

void paintSheetFill(QPainter& painter, const QRectF& rect, double radius, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRect(rect, radius), fill);
    painter.restore();
}

void paintSheetSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& line)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRect(rect, radius);
    painter.fillPath(shape, fill);
    // A miter join with limit 10 keeps the outline's joins sharp.
    QPen pen(line, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.strokePath(shape, pen);
    painter.restore();
}

QStringList wrap(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Word-boundary-or-anywhere breaks a word longer than the width instead of letting it
    // overflow.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line width is held at 1 or more.
        line.setLineWidth(std::max(width, 1.0));
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // Breaking characters kept at a line's end are chopped so they are not drawn.
    for (auto& line : lines) {
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QChar::LineSeparator)) line.chop(1);
    }
    // Empty text still yields one empty line, so callers can count on at least one line.
    if (lines.isEmpty()) lines << QString();
    if (maxLines > 0 && lines.size() > maxLines) {
        QString last = lines.mid(maxLines - 1).join(QString());
        lines = lines.mid(0, maxLines - 1);
        lines << QFontMetricsF(font).elidedText(last.simplified(), Qt::ElideRight, width);
    }
    return lines;
}

bool byKeyboard(Qt::FocusReason reason)
{
    // Only tab, backtab and shortcut focus count as keyboard focus, so mouse focus shows no ring.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

void paintFocusRing(QPainter& painter, const QPainterPath& shape, const QColor& ring)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(shape, QPen(ring, 1.5));
    painter.restore();
}

QEvent::Type lookChangedEvent()
{
    // The type is registered once, on first use, and reused afterwards.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void refreshTree(QWidget* root)
{
    if (!root) return;
    QEvent event(lookChangedEvent());
    QCoreApplication::sendEvent(root, &event);
    root->update();
    // Every descendant gets the event directly. updateGeometry then makes layouts re-measure sizes
    // that depend on the text factor.
    for (QWidget* child : root->findChildren<QWidget*>()) {
        QEvent childEvent(lookChangedEvent());
        QCoreApplication::sendEvent(child, &childEvent);
        child->updateGeometry();
        child->update();
    }
}

} // namespace KitStyle
