#pragma once

#include "kit/Hovering.h"
#include "panel/SettingsTab.h"

#include <QAbstractButton>
#include <functional>

// One chip of the settings tab strip: the tab's label in the callout role,
// on the accent while selected, on the soft accent while hovered; the
// rounded shape is its hit area and its tooltip the tab's longer name.
// Main thread.
class SettingsTabChip final : public Hovering<QAbstractButton> {
    Q_OBJECT
public:
    SettingsTabChip(SettingsTab tab, bool selected, std::function<void()> action, QWidget* parent = nullptr);
    SettingsTab tab() const { return tab_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    // The width a chip would take, measured without making one.
    static int widthFor(SettingsTab tab, bool selected, const QWidget* context);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    static QFont chipFont(bool selected, const QWidget* context);

    SettingsTab tab_;
    bool selected_;
};
