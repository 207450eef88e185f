#pragma once

#include "shaping/ComposerProposalsState.h"
#include "shaping/views/ComposerDecisions.h"
#include "shaping/views/ComposerField.h"
#include "today/TodayLook.h"
#include "today/TodayPane.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class CommitmentEditSheet;
class CommitmentSideColumn;
class KitLabel;
class Popover;
class PickTimePanel;
class QScrollArea;
class QVBoxLayout;

// The Today pane as drawn: the scrolling day (heading, calendar hint,
// attention strip, now zone, reveal, the rest of today, phone invite) over
// a divider and the composer band. It renders `TodayPane::look` and
// rebuilds only the sections whose part of it changed; every button and
// menu goes to the pane. The now zone's live-session slot is an empty
// place while a session runs. Main thread; the popover of pick-a-time is
// a child window and ends with the view.
class TodayPaneView final : public QWidget {
    Q_OBJECT
public:
    TodayPaneView(TodayPane::Deps deps, QWidget* parent = nullptr);
    ~TodayPaneView() override;

    TodayPane& pane() { return *pane_; }
    const TodayLook& shown() const { return shown_; }
    // Draws the look for now; sections equal to what is shown are kept.
    void render();
    ComposerField* composerField() const { return composerField_; }
    PickTimePanel* pickTimePanel() const;
    int composerCap() const { return composerCap_; }
    CommitmentSideColumn* inspector() const { return inspector_; }
    CommitmentEditSheet* editSheet() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeading();
    QWidget* buildCalendarHint();
    QWidget* buildStrip();
    QWidget* buildNowZone();
    QWidget* buildNextUp(const TodayLook::NextUp& next);
    QWidget* buildReveal();
    QWidget* buildList();
    QWidget* buildListRow(const TodayLook::ListRow& row);
    QWidget* buildPhoneInvite();
    QWidget* buildComposer();
    void replace(QPointer<QWidget>& slot, QVBoxLayout* column, int index, QWidget* made);
    void syncPickTime();
    void syncCommitment();
    void layoutComposer();
    ComposerProposalsState& composerState();
    // What the band shows: the conversation or the review, with or without
    // a pending invitation.
    int composerMode();
    QWidget* startButton(const std::string& commitmentId, const TodayLook::Start& look, int style, int width, QWidget* parent);

    std::unique_ptr<TodayPane> pane_;
    TodayLook shown_;
    bool drawn_ = false;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* dayColumn_ = nullptr;
    QVBoxLayout* contentColumn_ = nullptr;
    QVBoxLayout* bandColumn_ = nullptr;
    QWidget* dayRegion_ = nullptr;
    QPointer<QWidget> heading_;
    QPointer<QWidget> serviceLine_;
    std::string shownProblem_;
    QPointer<QWidget> calendarHint_;
    QPointer<QWidget> strip_;
    QPointer<QWidget> nowZone_;
    QPointer<QWidget> reveal_;
    QPointer<QWidget> list_;
    QPointer<QWidget> phoneInvite_;
    QPointer<QWidget> composer_;
    QPointer<ComposerField> composerField_;
    QPointer<QWidget> pickTimeButton_;
    QPointer<Popover> pickTime_;
    int composerCap_ = 0;
    CommitmentSideColumn* inspector_ = nullptr;
    QPointer<CommitmentEditSheet> editSheet_;
    QPointer<KitLabel> composerError_;
    int composerMode_ = -1;
    ComposerProposalsState ownComposer_;
    std::unique_ptr<ComposerDecisions> decisions_;
    Subscription shapeChanged_;
    Subscription composerChanged_;
    Subscription modelChanged_;
    Subscription paneChanged_;
};
