#pragma once

#include "platform/MenuModel.h"

#include <QImage>
#include <functional>
#include <string>

// The program's item in the desktop's tray: its icon, its tool tip (also
// what assistive technology reads) and its menu. Main thread. Where the
// desktop has no tray, `available()` answers false and the rest is kept
// but shows nowhere.
class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;

    virtual bool available() const = 0;
    virtual void setIcon(const QImage& icon) = 0;
    // Plain text; the host escapes it for trays that read markup.
    virtual void setToolTip(const std::string& text) = 0;
    // Replaces the menu. A menu of the same shape as the one shown is
    // updated in place, so an open menu stays open as its clock line moves.
    virtual void setMenu(MenuModel menu) = 0;

    // Called just before the menu opens, on hosts that say so; the owner
    // hands it a fresh menu then.
    std::function<void()> onMenuOpening;
};
