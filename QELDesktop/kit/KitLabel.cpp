/*
 * A plain-text label that takes its font from either a fixed base size or a type role, and its
 * colour from a palette name. Every setter, and each look, parent or polish event, calls
 * restyle(), which resolves both against the widget's current place.
 */
#include "kit/KitLabel.h"

#include "kit/KitStyle.h"

#include <QEvent>

KitLabel::KitLabel(const QString& text, Type::Role role, Palette::Color ink, QWidget* parent)
    : QLabel(parent)
    , role_(role)
    , ink_(ink)
{
    setTextFormat(Qt::PlainText); // outside text must never render as markup
    setText(text);
    restyle();
}

void KitLabel::setBaseSize(double points, Type::Weight weight)
{
    basePoints_ = points;
    weight_ = weight;
    restyle();
}

void KitLabel::setRole(Type::Role role, std::optional<Type::Weight> weight, std::optional<double> tracking)
{
    role_ = role;
    weight_ = weight;
    tracking_ = tracking;
    // Clearing the base size makes the role's size apply again.
    basePoints_.reset();
    restyle();
}

void KitLabel::setInk(Palette::Color ink, double opacity)
{
    ink_ = ink;
    opacity_ = opacity;
    restyle();
}

void KitLabel::restyle()
{
    const QFont f = basePoints_ ? KitStyle::systemFont(*basePoints_, weight_.value_or(Type::Weight::regular), this)
                                : KitStyle::font(role_, this, weight_, tracking_);
    // Setting the font or palette only when it differs avoids needless change events and relayouts
    // on every restyle.
    if (font() != f) setFont(f);
    QPalette p = palette();
    const QColor c = KitStyle::color(ink_, this, opacity_);
    if (p.color(QPalette::WindowText) != c) {
        p.setColor(QPalette::WindowText, c);
        // Both WindowText and Text are set to the same colour.
        p.setColor(QPalette::Text, c);
        setPalette(p);
    }
}

bool KitLabel::event(QEvent* event)
{
    // A new parent or polish can place the label under a different root with another look or text
    // factor.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Polish) {
        restyle();
    }
    return QLabel::event(event);
}
