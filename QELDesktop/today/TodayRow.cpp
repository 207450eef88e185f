/*
 * Turns one commitment row into a clickable widget. A left-button release inside the row calls
 * onOpen, and a right click builds a menu from menuItems whose picks go to onMenu. A card row
 * paints a rounded sheet behind its children. Each constructor installs an accessibility factory
 * that gives assistive tools a single button interface, and its press and named actions call the
 * same callbacks as the mouse. The owner sets the callbacks and menuItems after construction; an
 * unset callback makes its action do nothing.
 */
#include "today/TodayRow.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The row as one element: its children are read as part of its name, so
// they are not offered one by one.
class TodayRowAccessible final : public QAccessibleWidget {
public:
    explicit TodayRowAccessible(TodayRow* row)
        : QAccessibleWidget(row, QAccessible::Button, row->title())
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return row()->title();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override
    {
        // The press action comes first as the default, then Start and the ask action, each listed
        // only while its callback is set.
        QStringList names{pressAction()};
        names += row()->namedActions();
        return names;
    }
    void doAction(const QString& name) override
    {
        auto* r = row();
        // Names are matched against the same strings namedActions produces; an unknown name or an
        // unset callback does nothing.
        if (name == pressAction()) {
            if (r->onOpen) r->onOpen();
        } else if (name == QLatin1String(TodayRow::kStartAction)) {
            if (r->onStart) r->onStart();
        } else if (name == QLatin1String(TodayRow::kAskAction)) {
            if (r->onAsk) r->onAsk();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TodayRow* row() const { return static_cast<TodayRow*>(widget()); }
};

QAccessibleInterface* todayRowAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks each installed factory by class name; returning null for other objects lets Qt try
    // its other factories.
    if (className == QLatin1String("TodayRow") && object && object->isWidgetType()) return new TodayRowAccessible(static_cast<TodayRow*>(object));
    return nullptr;
}

} // namespace

QString todayMenuTitle(const std::string& title)
{
    // Doubling each & stops QMenu treating it as a mnemonic marker: "Q&A" becomes "Q&&A" and is
    // shown as Q&A.
    return QString::fromStdString(title).replace('&', QStringLiteral("&&"));
}

TodayRow::TodayRow(const QString& title, bool card, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , card_(card)
{
    // Installing again is a no-op: Qt keeps each factory once.
    QAccessible::installFactory(todayRowAccessibleFactory);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
}

QStringList TodayRow::namedActions() const
{
    QStringList names;
    if (onStart) names << QString::fromLatin1(kStartAction);
    if (onAsk) names << QString::fromLatin1(kAskAction);
    return names;
}

QMenu* TodayRow::buildMenu(const std::vector<TodayLook::MenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QColor ink = KitStyle::color(Palette::Color::text, this);
    for (const auto& item : items) {
        // A divider is never put at the top of the menu, so a leading dividerBefore adds nothing.
        if (item.dividerBefore && !menu->isEmpty()) menu->addSeparator();
        auto* action = menu->addAction(todayMenuTitle(item.title));
        action->setIcon(QIcon(QPixmap::fromImage(Symbol::image(item.symbol, 14, ink))));
        action->setEnabled(item.enabled);
        // The item's action is captured by value, so a pick does not depend on the items vector
        // still existing; with this as context the connection ends when the row is destroyed.
        QObject::connect(action, &QAction::triggered, this, [this, what = item.action] {
            if (onMenu) onMenu(what);
        });
    }
    return menu;
}

void TodayRow::paintEvent(QPaintEvent*)
{
    if (!card_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, KitStyle::color(Palette::Color::card, this),
        KitStyle::color(Palette::Color::line, this));
}

void TodayRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The open happens on release and only inside the rect, so a press dragged off the row opens
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen) onOpen();
    QWidget::mouseReleaseEvent(event);
}

void TodayRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (menuItems.empty()) return;
    QMenu* menu = buildMenu(menuItems, this);
    // popup returns at once, so the menu is freed by WA_DeleteOnClose when it closes rather than
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
