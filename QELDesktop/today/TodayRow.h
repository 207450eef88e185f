#pragma once

#include "today/TodayLook.h"

#include <QWidget>
#include <functional>
#include <vector>

class QMenu;

// One commitment row of the Today pane (the next-up row or a day-list
// row): a click anywhere opens the commitment, a right click shows its
// menu. Assistive tools see the row as one button named by its title, its
// default action opening it and its named actions "Start" and "Ask Zelkor"
// when set. Optionally drawn as a card. Main thread.
class TodayRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kStartAction = "Start";
    static constexpr const char* kAskAction = "Ask Zelkor";

    TodayRow(const QString& title, bool card, QWidget* parent = nullptr);

    QString title() const { return title_; }
    // The menu for `items`, titles with "&" doubled; what a pick does goes
    // through `onMenu`.
    QMenu* buildMenu(const std::vector<TodayLook::MenuItem>& items, QWidget* parent);
    // The named actions offered now, in order, after the default one.
    QStringList namedActions() const;

    std::function<void()> onOpen;
    std::function<void()> onStart;
    std::function<void()> onAsk;
    std::function<void(TodayLook::MenuItem::Action)> onMenu;
    std::vector<TodayLook::MenuItem> menuItems;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString title_;
    bool card_;
};

// A menu title as a menu shows it literally.
QString todayMenuTitle(const std::string& title);
