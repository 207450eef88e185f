/*
 * Turns MenuModel data into Qt menus. fill clears a QMenu and adds one action, separator or
 * submenu per item. update first checks with sameShape that the existing actions still line up
 * with the items. If they do, updateInPlace only retitles, rechecks and swaps closures. Each
 * closure lives in a RunHolder child of its action, so swapping one needs no reconnection.
 */
#include "app/MenuRenderer.h"

#include "kit/Symbol.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>

namespace MenuRenderer {

namespace {

using Kind = MenuModel::Item::Kind;

QString text(const MenuModel::Item& item)
{
    QString title = plainTitle(item.title);
    // The trailing text is joined with three spaces: "Open" and "2 new" give "Open   2 new".
    if (!item.trailing.empty()) title += "   " + plainTitle(item.trailing);
    return title;
}

void apply(QAction& action, const MenuModel::Item& item)
{
    action.setText(text(item));
    action.setEnabled(item.enabled());
    action.setCheckable(item.checked);
    action.setChecked(item.checked);
    action.setVisible(!item.hidden);
    QFont font = action.font();
    font.setBold(item.kind == Kind::header);
    action.setFont(font);
}

// The closure an action runs, kept on the action so an update can swap it.
struct RunHolder : QObject {
    std::function<void()> run;
};

void setRun(QAction& action, const MenuModel::Item& item)
{
    // The holder is looked up among the action's children, so a later call reuses the one
    // connection and only replaces run.
    auto* holder = action.findChild<RunHolder*>();
    if (!holder) {
        holder = new RunHolder;
        holder->setParent(&action);
        QObject::connect(&action, &QAction::triggered, holder, [holder] {
            // A copy: the closure may replace the menu, and with it this one.
            auto run = holder->run;
            if (run) run();
        });
    }
    holder->run = item.run;
}

void add(QMenu& menu, const MenuModel::Item& item)
{
    if (item.kind == Kind::separator) {
        menu.addSeparator();
        return;
    }
    if (item.kind == Kind::submenu) {
        // A submenu is filled recursively from a temporary model holding only its children. That
        // model's title is empty, so fill keeps the title given here.
        auto* sub = menu.addMenu(text(item));
        MenuModel inner;
        inner.items = item.children;
        fill(*sub, inner);
        if (!item.symbol.empty()) sub->setIcon(QIcon(QPixmap::fromImage(Symbol::image(item.symbol, 16, QApplication::palette().color(QPalette::Text)))));
        return;
    }
    auto* action = menu.addAction(text(item));
    apply(*action, item);
    if (!item.symbol.empty()) {
        const auto icon = Symbol::image(item.symbol, 16, QApplication::palette().color(QPalette::Text));
        // A symbol that yields a null image leaves the action without an icon.
        if (!icon.isNull()) action->setIcon(QIcon(QPixmap::fromImage(icon)));
    }
    action->setShortcut(shortcut(item));
    // Only action kinds get a closure; other kinds, such as info and header rows, get none.
    if (item.kind == Kind::action) setRun(*action, item);
}

} // namespace

// Qt reads a single & as a mnemonic marker, so doubling it shows the character itself: "Save &
// Quit" appears as typed.
QString plainTitle(const std::string& title) { return QString::fromStdString(title).replace('&', "&&"); }

QKeySequence shortcut(const MenuModel::Item& item)
{
    if (item.key.empty()) return {};
    QStringList parts;
    // command maps to Ctrl and control to Meta. Key "s" with command|control gives "Ctrl+Meta+S".
    // One-letter keys are uppercased; keys such as "," or "/" pass as typed.
    if (item.modifiers & MenuModel::command) parts << "Ctrl";
    if (item.modifiers & MenuModel::control) parts << "Meta";
    if (item.modifiers & MenuModel::option) parts << "Alt";
    if (item.modifiers & MenuModel::shift) parts << "Shift";
    QString key = QString::fromStdString(item.key);
    parts << (key.size() == 1 && key[0].isLetter() ? key.toUpper() : key);
    return QKeySequence::fromString(parts.join('+'), QKeySequence::PortableText);
}

void fill(QMenu& menu, const MenuModel& layout)
{
    menu.clear();
    if (!layout.title.empty()) menu.setTitle(plainTitle(layout.title));
    for (const auto& item : layout.items) add(menu, item);
}

namespace {

bool sameShape(const QMenu& menu, const std::vector<MenuModel::Item>& items)
{
    const auto actions = menu.actions();
    if (actions.size() != static_cast<qsizetype>(items.size())) return false;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& item = items[static_cast<std::size_t>(i)];
        const auto* action = actions[i];
        // A change in count, separators, submenu nesting, enabled state or shortcut counts as a
        // new shape, because updateInPlace never sets those.
        if (action->isSeparator() != (item.kind == Kind::separator)) return false;
        if ((action->menu() != nullptr) != (item.kind == Kind::submenu)) return false;
        if (item.kind == Kind::submenu && !sameShape(*action->menu(), item.children)) return false;
        if (item.kind != Kind::submenu && item.kind != Kind::separator && action->isEnabled() != item.enabled()) return false;
        if (item.kind != Kind::separator && action->shortcut() != shortcut(item)) return false;
    }
    return true;
}

void updateInPlace(QMenu& menu, const std::vector<MenuModel::Item>& items)
{
    const auto actions = menu.actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Relies on sameShape having matched the counts, which update checks before calling.
        const auto& item = items[static_cast<std::size_t>(i)];
        auto* action = actions[i];
        if (item.kind == Kind::separator) continue;
        if (item.kind == Kind::submenu) {
            action->setText(text(item));
            updateInPlace(*action->menu(), item.children);
            continue;
        }
        if (action->text() != text(item)) action->setText(text(item));
        // Checkable and checked are set together, and only when the checked state differs.
        if (action->isChecked() != item.checked) {
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
        if (item.kind == Kind::action) setRun(*action, item);
    }
}

} // namespace

bool update(QMenu& menu, const MenuModel& layout)
{
    // false tells the caller to rebuild with fill, as LiveStatusItemHost::setMenu does.
    if (!sameShape(menu, layout.items)) return false;
    updateInPlace(menu, layout.items);
    return true;
}

} // namespace MenuRenderer
