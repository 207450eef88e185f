#pragma once

#include "panel/PanelModel.h"
#include "panel/TodayBadge.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"

#include <QWidget>
#include <optional>
#include <vector>

class Clock;
class MainQueue;
class QListView;
class QSpacerItem;
class QVBoxLayout;
class QStandardItemModel;
class SidebarFooter;
class UserDefaults;

// The main window's left column: the lockup glyph, the sections (Today,
// Brain dump when the day dump is on, History, Insights) in a list of
// fixed height that never scrolls, with the Today badge, a spacer, and the
// footer. Choosing a row sets the model's section at once and a section
// set elsewhere moves the highlight. The list takes keyboard focus when
// shown and again after a section change, unless a composer focus request
// came with it.
//
// Main thread. The badge's one-second timer runs only while a session runs
// (not paused); it and the focus grab are members, cancelled with the view.
class SidebarView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeaderGlyph = 24;
    static constexpr Seconds kBadgeTick{1.0};

    // `factor` is the text size the view is built for; a new size builds a
    // new view.
    SidebarView(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock, double factor,
        QWidget* parent = nullptr);

    // (32 × text scale, rounded) × sections + 16.
    static int listHeight(double factor, int sections);

    QListView* sectionList() const { return list_; }
    const TodayBadge& todayBadge() const { return badge_; }
    bool badgeTicking() const { return tick_.pending(); }
    // One tick of the badge: read the clock, set the text, repaint the row.
    void tickBadge();
    // Puts `widget` in the middle, in place of the empty room there; it
    // takes all the height the sections and the footer leave.
    void setMiddle(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void fillRows();
    void selectSection();
    void showBadge(const TodayBadge& badge);

    PanelModel& model_;
    const UserDefaults& defaults_;
    MainQueue& queue_;
    const Clock& clock_;
    double factor_;
    QListView* list_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
    SidebarFooter* footer_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QSpacerItem* middleRoom_ = nullptr;
    std::vector<PanelModel::Section> listed_;
    TodayBadge badge_;
    std::optional<PanelModel::Section> lastSection_;
    std::int64_t seenComposerRequest_ = 0;
    bool selecting_ = false;
    TimerHandle tick_;
    TimerHandle focusGrab_;
    Subscription changed_;
};
