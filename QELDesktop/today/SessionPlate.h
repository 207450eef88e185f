#pragma once

#include "panel/PanelModel.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "today/SessionPlateLook.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class OnceHintState;
class PillButton;
class Popover;
class SessionClockRow;
class StuckCardView;
class QVBoxLayout;

// The live session plate in the Today pane's now zone: the dark card with
// the state badge, the outcome, the clock row, the step line, the workspace
// question and notice, one help card, the control pills and the session
// details. It owns no data: it draws the panel model's live session, its
// published fields and the stuck flow, and every click goes to a panel
// slot, a panel model method or the stuck flow. Each row is rebuilt only
// when its part of the look changed; the clock row ticks on its own.
//
// Main thread. Subscriptions, the card hold's release timer and the
// hint's state are members and end with the plate.
class SessionPlate final : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        PanelModel& model;
        const Clock& clock;
        MainQueue& queue;
        std::function<bool()> witnessOn = [] { return false; };
    };
    // A card's click holds its pills this long at most when nothing
    // reports back (an extension the server refused, a cancelled alert).
    static constexpr Seconds kCardHoldLimit{10.0};

    explicit SessionPlate(Deps deps, QWidget* parent = nullptr);
    ~SessionPlate() override;

    // Draws the model's live session now; nothing without one.
    void render();

    const SessionPlateLook::Plate& shown() const { return shown_; }
    bool showingDetails() const { return showingDetails_; }
    void toggleDetails();
    bool hintOpen() const;
    Popover* hint() const;
    SessionClockRow* clockRow() const { return clockRow_; }
    StuckCardView* stuckCard() const;
    // The help card whose pills wait for the snapshot their click changes.
    bool cardHeld() const { return held_.has_value(); }

private:
    enum Row { header, outcome, clock, step, question, notice, card, controls, detailsRow, details, rowCount };
    struct Hold {
        SessionPlateLook::Card card;
        bool overtime;
        bool stallOffer;
        SessionView::Active active;
    };

    void fill(Row row, QWidget* made);
    QWidget* buildHeader() const;
    QWidget* buildStep(const SessionPlateLook::StepLine& line);
    QWidget* buildQuestion();
    QWidget* buildCard(const SessionView::Active& active);
    QWidget* buildControls();
    QWidget* buildDetailsRow();
    QWidget* buildDetails(const SessionView::Active& active);
    void hold(SessionPlateLook::Card card);
    void updateHold();
    void syncHint();
    void showHint(bool open);
    void openEditor();

    Deps deps_;
    QVBoxLayout* column_ = nullptr;
    std::array<QWidget*, rowCount> rows_{};
    SessionClockRow* clockRow_ = nullptr;
    QPointer<StuckCardView> stuckCard_;
    QPointer<PillButton> stuckPill_;
    QPointer<Popover> hint_;
    std::unique_ptr<OnceHintState> hintState_;

    bool drawn_ = false;
    std::optional<SessionView::Active> active_;
    SessionPlateLook::Plate shown_;
    std::optional<SessionPlateLook::StepLine> shownStep_;
    SessionPlateLook::RecoveringCard shownRecovering_;
    std::optional<PanelModel::WorkspaceLive> shownLive_;
    bool shownHeld_ = false;
    bool showingDetails_ = false;
    std::optional<Hold> held_;
    TimerHandle holdLimit_; // releases a hold nothing answered; captures this
    Subscription modelChanged_;
    Subscription flowChanged_;
};
