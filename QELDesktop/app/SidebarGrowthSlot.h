#pragma once

#include "platform/Signal.h"

#include <QWidget>

class Clock;
class GrowthTreeView;
class MainQueue;
class PanelModel;

// The sidebar's middle: the signed-in user's growth tree, once a record is
// read and when the room is at least 560 points tall; otherwise empty
// room. The tree is faint (0.22), its ornaments at 0.7, inset 8 points at
// the sides, and sways while the window is key and not occluded. Main
// thread; its subscription dies with it.
class SidebarGrowthSlot final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 560;
    static constexpr int kInset = 8;
    static constexpr double kFixtureOpacity = 0.22;
    static constexpr double kOrnamentScale = 0.7;

    SidebarGrowthSlot(PanelModel& model, MainQueue& queue, const Clock& clock, QWidget* parent = nullptr);

    GrowthTreeView* tree() const { return tree_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    PanelModel& model_;
    GrowthTreeView* tree_ = nullptr;
    Subscription changed_;
};
