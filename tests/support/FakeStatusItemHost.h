#pragma once

#include "app/StatusItemHost.h"

// Keeps what the program last gave the tray, and counts the icons.
class FakeStatusItemHost final : public StatusItemHost {
public:
    bool available() const override { return trayPresent; }
    void setIcon(const QImage& image) override
    {
        icon = image;
        ++iconsSet;
    }
    void setToolTip(const std::string& text) override { toolTip = text; }
    void setMenu(MenuModel layout) override { menu = std::move(layout); }

    // The desktop opens the menu.
    void open()
    {
        if (onMenuOpening) onMenuOpening();
    }

    bool trayPresent = true;
    QImage icon;
    int iconsSet = 0;
    std::string toolTip;
    MenuModel menu;
};
