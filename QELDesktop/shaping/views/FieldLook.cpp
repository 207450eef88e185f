/*
 * Styles an input field with a fill, border, radius, padding and system font, and keeps that style
 * current. The watcher is parented to the field, so it is deleted along with it. It reapplies the
 * style whenever the kit's look-changed event or a parent change reaches the field.
 */
#include "shaping/views/FieldLook.h"

#include "kit/KitStyle.h"

#include <QEvent>
#include <QWidget>

namespace {

class FieldLookWatcher final : public QObject {
public:
    FieldLookWatcher(QWidget* field, double points, Palette::Color fill, Palette::Color line, int radius, int padding)
        : QObject(field)
        , field_(field)
        , points_(points)
        , fill_(fill)
        , line_(line)
        , radius_(radius)
        , padding_(padding)
    {
        field->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_ && (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange)) apply();
        // Returning false lets the field still handle every event itself.
        return false;
    }

private:
    void apply()
    {
        // The font and colours are looked up for the field on each call rather than cached.
        field_->setFont(KitStyle::systemFont(points_, Type::Weight::regular, field_));
        // Named by the field's class, so a field with inner widgets (a
        // scrolling one's viewport and bar) keeps them out of the rule.
        field_->setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: %5px; padding: %6px; }")
                                  .arg(QString::fromLatin1(field_->metaObject()->className()), KitStyle::color(fill_, field_).name(QColor::HexArgb),
                                      KitStyle::color(Palette::Color::text, field_).name(QColor::HexArgb), KitStyle::color(line_, field_).name(QColor::HexArgb))
                                  .arg(radius_)
                                  .arg(padding_));
    }

    QWidget* field_;
    double points_;
    Palette::Color fill_;
    Palette::Color line_;
    int radius_;
    int padding_;
};

} // namespace

namespace FieldLook {

void install(QWidget* field, double points, Palette::Color fill, Palette::Color line, int radius, int padding)
{
    // Ownership passes to the field through the QObject parent, so the result is not kept;
    // installing twice adds a second watcher.
    new FieldLookWatcher(field, points, fill, line, radius, padding);
}

} // namespace FieldLook
