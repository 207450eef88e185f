#pragma once

#include "app/StatusItemHost.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

// The tray icon through Qt: a StatusNotifierItem where a watcher runs,
// else the older XEmbed tray; a tray that appears later is picked up. A
// left click pops the menu up as a right click does. Where no tray exists
// the icon is kept and shows once one does.
class LiveStatusItemHost final : public QObject, public StatusItemHost {
    Q_OBJECT
public:
    LiveStatusItemHost();
    ~LiveStatusItemHost() override;

    bool available() const override;
    void setIcon(const QImage& icon) override;
    void setToolTip(const std::string& text) override;
    void setMenu(MenuModel menu) override;

private:
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon tray_;
};
