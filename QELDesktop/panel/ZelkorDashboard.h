#pragma once

#include "kit/KitLabel.h"
#include "panel/DashboardHosted.h"
#include "panel/PanelModel.h"
#include "panel/SidebarView.h"
#include "shaping/DayDumpModel.h"
#include "shaping/ShapeConversationModel.h"
#include "platform/Signal.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <string>

class Appearance;
class Clock;
class MainQueue;
class TextScale;
class TextSized;
class UserDefaults;

// The main window's content once onboarding is over: the sidebar column
// (215 points × text scale) beside the selected section's pane over a line
// of hints, and one sheet at a time for help, putting the workspace back,
// starting a session or the profile. It adopts coach hand-offs and
// composer seeds into the Today composer as they arrive (one already
// waiting when the dashboard appears is taken then), and owns the shaping
// conversation of the Today composer and the one day dump model that the
// Today pane and the dump section share, so both outlive a switch of
// section. It acts only through the panel
// model and its actions, each looked up when it runs.
//
// Main thread. The sheet is a child window-modal dialog and ends with the
// dashboard; a start sheet that goes away without Start or Cancel cancels
// the start, so a later one is not refused.
class ZelkorDashboard final : public QWidget {
    Q_OBJECT
public:
    enum class Sheet { none, help, restore, start, profile };

    static constexpr double kSidebarWidth = 215;
    static constexpr const char* kNewCommitmentHint = "Ctrl+N  New commitment";
    static constexpr int kScrolledWidth = 720;

    ZelkorDashboard(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock, TextScale& scale,
        Appearance& appearance, DashboardHosted hosted, QWidget* parent = nullptr);
    ~ZelkorDashboard() override;

    // The hint footer's two lines for a snapshot; none when a hint is not shown.
    static std::optional<std::string> leftHint(const MacStatus& status);
    static std::optional<std::string> rightHint(const MacStatus& status);
    // The scrolling wrapper of the day-dump, insights and settings panes:
    // content at most 720 wide, padded 24 at the sides and bottom and `top`
    // above, centred in the pane.
    static QWidget* scrolled(int top, QWidget* content);

    // The main menu's New Commitment: Today, with the composer focused.
    void newCommitment();
    // Stops following the model and closes the sheet, for a dashboard that
    // leaves the window and is destroyed later.
    void retire();

    Sheet sheet() const { return sheetKind_; }
    QDialog* sheetDialog() const { return sheet_; }
    QWidget* pane() const { return pane_; }
    SidebarView* sidebar() const { return sidebar_; }
    const ShapeConversationModel& shape() const { return shape_; }
    ShapeConversationModel& shape() { return shape_; }
    const DayDumpModel& dayDump() const { return dayDump_; }
    DayDumpModel& dayDump() { return dayDump_; }
    ComposerProposalsState& composerState() { return composer_; }

private:
    QWidget* buildBody();
    void follow();
    void react();
    void renderDetail(bool force);
    void renderHints();
    void syncSheet();
    void openSheet(Sheet kind);
    void fillSheet();
    void closeSheet();
    void sheetFinished(Sheet kind);
    Sheet wantedSheet() const;
    StartSheetHooks startSheetHooks(const WorkspacePreflight& preflight);

    PanelModel& model_;
    const UserDefaults& defaults_;
    MainQueue& queue_;
    const Clock& clock_;
    TextScale& scale_;
    Appearance& appearance_;
    DashboardHosted hosted_;
    ShapeConversationModel shape_;
    DayDumpModel dayDump_;
    ComposerProposalsState composer_;

    TextSized* body_ = nullptr;
    QPointer<SidebarView> sidebar_;
    QPointer<QVBoxLayout> detailColumn_;
    QPointer<QWidget> pane_;
    QPointer<QWidget> hintRow_;
    QPointer<KitLabel> leftHint_;
    QPointer<KitLabel> rightHint_;
    std::optional<PanelModel::Section> paneSection_;

    QPointer<QDialog> sheet_;
    Sheet sheetKind_ = Sheet::none;
    std::optional<PanelModel::WorkspaceLive> shownRecovery_;
    std::optional<WorkspacePreflight> shownPreflight_;
    std::shared_ptr<std::any> startSheetKept_; // the shown start sheet's own state
    bool closingSheet_ = false;
    bool startAnswered_ = false;
    bool following_ = false;
    bool followAgain_ = false;
    bool retired_ = false;
    Subscription changed_;
};
