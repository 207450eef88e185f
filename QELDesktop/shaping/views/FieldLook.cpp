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
        return false;
    }

private:
    void apply()
    {
        field_->setFont(KitStyle::systemFont(points_, Type::Weight::regular, field_));
        field_->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: %4px; padding: %5px;")
                                  .arg(KitStyle::color(fill_, field_).name(QColor::HexArgb), KitStyle::color(Palette::Color::text, field_).name(QColor::HexArgb),
                                      KitStyle::color(line_, field_).name(QColor::HexArgb))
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
    new FieldLookWatcher(field, points, fill, line, radius, padding);
}

} // namespace FieldLook
