#pragma once

#include "platform/MenuModel.h"

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;

// Draws a MenuModel into Qt menus. Titles are plain text: "&" is doubled so
// nothing becomes a mnemonic. Command shows as Ctrl, Option as Alt and
// Control as Meta; section headers are disabled items, as trays show them.
namespace MenuRenderer {

QString plainTitle(const std::string& title);
QKeySequence shortcut(const MenuModel::Item& item);

// Empties `menu` and fills it from `layout`; triggered items run their
// closures.
void fill(QMenu& menu, const MenuModel& layout);

// Updates a menu filled from a layout of the same shape (same kinds in the
// same order, submenus included): texts, checks and closures. False, and
// nothing changed, when the shapes differ.
bool update(QMenu& menu, const MenuModel& layout);

} // namespace MenuRenderer
